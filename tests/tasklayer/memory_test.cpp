// Memory partitions and maps: the choice and fall-back rules, waiting when full, the fatal
// request, realloc and calloc, alignment, refused frees and the dump.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <map>
#include <regex>
#include <vector>

#include "tasklayer/h_memory.h"
#include "tasklayer/l_clock.h"
#include "tasklayer/l_mem.h"
#include "tasklayer/l_task.h"
#include "tl_fixture.h"

namespace {
// Exercises the block allocator through the H_MEMORY calls and the lower L_MEM maps beneath it.
// The helpers find the partition behind an allocation by comparing free counts parsed from the
// text of two dumps, so the block counts in this table must stay distinct and equal to the real
// ones. Tests on the fixture start with all blocks free. The map tests run in a fresh process
// instead, because they depend on what has not been set up yet.
constexpr U32 BLOCKS[] = {4050, 1500, 120, 600, 250, 15, 10, 8};  // partitions 1..8

// Free blocks per partition (1..8), read from the dump; partitions are known by block count.
std::map<int, int> freeBlocks() {
  // The log is emptied first so that only this dump is parsed; a caller loses whatever was logged
  // before.
  tl_clearLog();
  L_MEM_Debug();
  std::map<int, int> result;
  const std::regex line(R"(  \d\d : available (\d+) size \d+ max (\d+) mutex\.lock \d+)");
  for (const std::string &text : tl_logLines()) {
    std::smatch m;
    // The whole line has to match, so the header and the "owned by" lines are skipped.
    if (!std::regex_match(text, m, line)) continue;
    for (int p = 0; p < 8; ++p)
      if (std::stoul(m[2]) == BLOCKS[p]) result[p + 1] = std::stoi(m[1]);
  }
  return result;
}

// The partition (1..8) a fresh allocation of size came from.
int partitionOf(size_t size, void **out = nullptr) {
  const auto before = freeBlocks();
  void *p = H_MEMORY_pvMalloc(size);
  const auto after = freeBlocks();
  if (out != nullptr) *out = p;
  // The source is the partition whose free count fell by one; 0 means that none did. The block
  // stays allocated unless the caller takes it through out and frees it.
  for (const auto &[partition, count] : before)
    if (after.at(partition) == count - 1) return partition;
  return 0;
}

// There is no TearDown: tests may end with blocks still held, and the next SetUp releases them.
class Memory : public ::testing::Test {
 protected:
  void SetUp() override {
    tl_initLayer();
    H_MEMORY_vFreeAllForTests();  // the partitions made, every block free: an earlier test's too
  }
};
}  // namespace

// The sizes come in pairs around each limit: 60 is the last size served by partition 1 and 61 the
// first served by partition 2. A request for 0 bytes still yields a block of its own.
TEST_F(Memory, SmallestFittingPartition) {
  const struct {
    size_t size;
    int partition;
  } cases[] = {{0, 1}, {1, 1}, {60, 1}, {61, 2}, {340, 2}, {341, 3}, {1024, 3}, {1025, 4},
               {4096, 4}, {4097, 5}, {8796, 5}, {8797, 6}, {16384, 6}, {16385, 7}, {131076, 7},
               {131077, 8}, {409696, 8}};
  for (const auto &c : cases) {
    void *p = nullptr;
    EXPECT_EQ(partitionOf(c.size, &p), c.partition) << c.size;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u) << c.size;
    memset(p, 0xA5, c.size);  // the whole usable size is the caller's
    H_MEMORY_vFree(p);
  }
}

TEST_F(Memory, TooLargeRequestIsFatal) {
  // The threadsafe style runs the test binary again for the child instead of going on from a bare
  // fork, which matters once the process has several threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // 409697 is one byte above the largest size served. The expected text holds the source file name
  // and the number 520, so a change to either one breaks this check.
  EXPECT_EXIT(H_MEMORY_pvMalloc(409697), ::testing::ExitedWithCode(10),
              "error: Requesting a partition that is too large in .*h_memory.cpp at 520");
  // The product does not fit in size_t. Reduced modulo 2^64 it is 2^64 - 4, still far above
  // 409696, so the request has to end as too large.
  EXPECT_EXIT(H_MEMORY_pvCalloc(SIZE_MAX / 2, 4), ::testing::ExitedWithCode(10), "too large");
}

TEST_F(Memory, FullPartitionFallsBackUpward) {
  std::vector<void *> held;
  for (U32 i = 0; i < BLOCKS[0]; ++i) held.push_back(H_MEMORY_pvMalloc(10));
  EXPECT_EQ(freeBlocks()[1], 0);
  EXPECT_EQ(partitionOf(10), 2);
  EXPECT_NE(H_MEMORY_pvMallocNoWait(10), nullptr);
  // One block back in partition 1 is enough for the next request to use it again: falling back
  // upward is decided anew for each request.
  H_MEMORY_vFree(held.back());
  EXPECT_EQ(partitionOf(10), 1);
}

// Sizes above 131076 fit partition 8 alone, so eight held blocks leave nothing to fall back to,
// and the no-wait call answers null.
TEST_F(Memory, NoWaitGivesNoneWhenEverythingAboveIsFull) {
  std::vector<void *> held;
  for (U32 i = 0; i < BLOCKS[7]; ++i) held.push_back(H_MEMORY_pvMalloc(409696));
  EXPECT_EQ(H_MEMORY_pvMallocNoWait(200000), nullptr);
}

TEST_F(Memory, FreeWakesAWaitingTask) {
  std::vector<void *> held;
  for (U32 i = 0; i < BLOCKS[7]; ++i) held.push_back(H_MEMORY_pvMalloc(300000));
  std::atomic<void *> got{nullptr};
  tl_setTaskBody(3, [&] { got = H_MEMORY_pvMalloc(300000); });
  ASSERT_EQ(L_TASK_Start(3), 0);
  // Gives task 3 time to reach its wait before the check that it has received nothing.
  L_CLOCK_Sleep(100);
  EXPECT_EQ(got.load(), nullptr);  // still waiting
  H_MEMORY_vFree(held[3]);
  // Exactly one block is free, so the task must get that address. Waiting for it also keeps the
  // local got alive until the task has written it.
  EXPECT_TRUE(tl_waitFor([&] { return got.load() == held[3]; }));
}

TEST_F(Memory, ReallocStaysOrMoves) {
  U8 *p = static_cast<U8 *>(H_MEMORY_pvMalloc(100));
  for (int i = 0; i < 100; ++i) p[i] = static_cast<U8>(i);
  // 100 and 200 bytes both belong to partition 2 (61 to 340), so the block stays where it is.
  EXPECT_EQ(H_MEMORY_pvRealloc(p, 200), p);
  const auto before = freeBlocks();
  // 50 bytes belong to partition 1, so shrinking moves the data down and frees the old block, as
  // the two counts show.
  U8 *q = static_cast<U8 *>(H_MEMORY_pvRealloc(p, 50));
  ASSERT_NE(q, p);
  const auto after = freeBlocks();
  EXPECT_EQ(after.at(1), before.at(1) - 1);
  EXPECT_EQ(after.at(2), before.at(2) + 1);
  // 60 bytes are checked although 50 were requested: the copy fills the usable size of the smaller
  // block.
  for (int i = 0; i < 60; ++i) EXPECT_EQ(q[i], i);
  U8 *r = static_cast<U8 *>(H_MEMORY_pvRealloc(q, 1000));
  for (int i = 0; i < 60; ++i) EXPECT_EQ(r[i], i);
  EXPECT_EQ(partitionOf(0), 1);  // q's block is free again
  void *fresh = H_MEMORY_pvRealloc(nullptr, 20);
  EXPECT_NE(fresh, nullptr);
}

// The block is dirtied and freed first, so zeros found later must come from calloc. 3 * 20 = 60
// uses the block to its last byte.
TEST_F(Memory, CallocZeroFills) {
  U8 *dirty = static_cast<U8 *>(H_MEMORY_pvMalloc(60));
  memset(dirty, 0xFF, 60);
  H_MEMORY_vFree(dirty);
  U8 *p = static_cast<U8 *>(H_MEMORY_pvCalloc(3, 20));
  EXPECT_EQ(p, dirty);  // the lowest free block again
  for (int i = 0; i < 60; ++i) EXPECT_EQ(p[i], 0) << i;
}

TEST_F(Memory, RefusedFreesChangeNothing) {
  void *a = H_MEMORY_pvMalloc(30);
  H_MEMORY_vFree(a);
  tl_clearLog();
  H_MEMORY_vFree(a);  // twice
  int local = 0;
  H_MEMORY_vFree(&local);  // not from the partitions
  void *b = H_MEMORY_pvMalloc(30);
  void *c = H_MEMORY_pvMalloc(30);
  EXPECT_EQ(b, a);
  EXPECT_NE(c, a);  // the double free did not hand the block out twice
  H_MEMORY_vFree(static_cast<U8 *>(b) + 4);  // inside a block
  // One line for each refused free: the repeated one, the local variable and the address inside b.
  EXPECT_EQ(tl_logLines().size(), 3u);
  // Blocks are handed out from the lowest address. With b at X and c at X + S, the next one must
  // be X + 2S; getting b again would mean that the free at b + 4 had released it.
  EXPECT_EQ(H_MEMORY_pvMalloc(30), static_cast<U8 *>(c) + (static_cast<U8 *>(c) - static_cast<U8 *>(b)));
}

TEST(MemoryMaps, LowerLayerMaps) {
  // Uses up every map, and needs all of them unused: the allocator's partitions are made on
  // its first use, which in this process an earlier test may have made.
  tl_expectInFreshProcess([] {
    tl_initLayer();
    alignas(16) static U8 area[4 * 32];
    // A block size of zero and a null area are both refused, and neither gives a map number.
    EXPECT_EQ(L_MEM_Create(area, 0, 4), -lsMAP_INVALID);
    EXPECT_EQ(L_MEM_Create(nullptr, 32, 4), -lsMAP_INVALID);
    const S32 map = L_MEM_Create(area, 32, 4);
    ASSERT_GT(map, 0);
    EXPECT_EQ(L_MEM_GetBlockSize(map), 32);
    EXPECT_EQ(L_MEM_GetBlockSize(99), -lsMAP_INVALID);
    void *blocks[4];
    for (void *&b : blocks) b = L_MEM_Allocate(map);
    EXPECT_EQ(blocks[0], area);
    EXPECT_EQ(blocks[3], area + 96);
    EXPECT_EQ(L_MEM_Allocate(map), nullptr);
    const U64 before = L_CLOCK_qwGetTimeInTicks();
    EXPECT_EQ(L_MEM_AllocateWaitTicks(map, 50), nullptr);
    EXPECT_GE(L_CLOCK_qwGetTimeInTicks() - before, 50u);
    // The three refusals differ: an address inside a block, the address just past the 128-byte
    // area, and a map number that is not valid.
    EXPECT_EQ(L_MEM_Free(map, area + 5), -lsMAP_CROSSED);
    EXPECT_EQ(L_MEM_Free(map, area + 4 * 32), -lsMAP_CROSSED);
    EXPECT_EQ(L_MEM_Free(0, area), -lsMAP_INVALID);
    EXPECT_EQ(L_MEM_Free(map, blocks[2]), 0);
    EXPECT_EQ(L_MEM_Free(map, blocks[2]), -lsMAP_CROSSED);
    // The block freed above is available, so the unlimited wait returns at once. With a bad map
    // number it must return null instead of waiting.
    EXPECT_EQ(L_MEM_AllocateWait(map), blocks[2]);
    EXPECT_EQ(L_MEM_AllocateWait(77), nullptr);
    for (int i = 0; i < 7; ++i) L_MEM_Create(area, 32, 4);  // the allocator's partitions take the rest
    EXPECT_EQ(L_MEM_Create(area, 32, 4), -lsMAP_NONE_AVAIL);
  });
}

TEST(MemoryUninit, CreateBeforeInit) {
  // A fresh process is needed because tl_initLayer in an earlier test would already have
  // initialised the layer. The arguments are valid, so the refusal comes from the missing
  // initialisation alone.
  tl_expectInFreshProcess([] {
    alignas(16) static U8 area[64];
    EXPECT_EQ(L_MEM_Create(area, 32, 2), -lsMAP_NO_MEMORY);
  });
}

TEST_F(Memory, DumpFormat) {
  H_MEMORY_pvMalloc(8);
  H_MEMORY_pvMalloc(100);
  tl_clearLog();
  L_MEM_Debug();
  const auto lines = tl_logLines();
  // One header, eight partitions and two owner lines make 11. An owner line follows its partition,
  // which moves partition 2 to index 3.
  ASSERT_GE(lines.size(), 11u);
  EXPECT_EQ(lines[0], "memory block information (0 static 8 dynamic)");
  EXPECT_TRUE(std::regex_match(lines[1], std::regex(R"(  01 : available 4049 size \d+ max 4050 mutex\.lock 0)"))) << lines[1];
  EXPECT_EQ(lines[2], "    blk #1 owned by task #72 (MAINTHREAD)");
  EXPECT_TRUE(std::regex_match(lines[3], std::regex(R"(  02 : available 1499 size \d+ max 1500 mutex\.lock 0)"))) << lines[3];
}
