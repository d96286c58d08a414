// Buffered file I/O: block bounds, seeks inside and outside the buffered block, append, and
// short or missing files.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "util/u_mmc.h"
#include "util_fixture.h"

namespace {

// Member initialisers run when the fixture object is built, so dir is requested before SetUp runs,
// and again for each test. path() returns a temporary string: a c_str() taken from it is valid
// only until the end of the full expression it appears in.
struct MmcTest : testing::Test {
  void SetUp() override { util_initTaskLayer(); }
  std::string dir = util_tempDir();
  std::string path(const char* pcName) const { return dir + "/" + pcName; }
};

}  // namespace

TEST_F(MmcTest, SmallReadsEndWithTheFileTail) {
  std::string data = util_pattern(1000);
  util_writeFile(path("f"), data);
  BUFFERED_IO_CONTROL* p = U_MMC_psBufferedOpen(path("f").c_str(), "rb", nullptr, 0);
  ASSERT_NE(p, nullptr);
  // A size of 0 together with a null buffer selects a block of 512 bytes; the reads below rely on
  // that size to cross a block boundary.
  EXPECT_EQ(p->numBufferSize, 512);
  std::string got;
  int nLast = 0;
  for (;;) {
    char ac[3];
    // 3 does not divide 512, so the 171st call needs bytes 510 and 511 from one block and byte 512
    // from the next, and must still return 3.
    int n = U_MMC_nBufferedRead(ac, 3, p);
    if (n == 0) break;
    got.append(ac, n);
    nLast = n;
    // Only the last read may come back short: 333 full reads give 999 bytes, which leaves 1 for
    // the next call, and the call after that returns 0.
    if (n != 3) {
      EXPECT_EQ(got.size(), 1000u);
    }
  }
  EXPECT_EQ(nLast, 1);
  EXPECT_EQ(got, data);
  EXPECT_EQ(U_MMC_nBufferedTell(p), 1000);
  EXPECT_EQ(U_MMC_nBufferedClose(p), 0);
}

TEST_F(MmcTest, SeekInsideTheBlockNeedsNoFileAccess) {
  std::string data = util_pattern(40000);
  util_writeFile(path("f"), data);
  std::vector<char> buffer(16384);
  BUFFERED_IO_CONTROL* p = U_MMC_psBufferedOpen(path("f").c_str(), "r", buffer.data(), 16384);
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(p->bAllocated);
  char ac[100];
  ASSERT_EQ(U_MMC_nBufferedRead(ac, 100, p), 100);
  EXPECT_EQ(U_MMC_nBufferedTell(p), 100);
  // The stream's own position serves as a probe: it moves when a block is loaded, while the
  // logical position from U_MMC_nBufferedTell moves with every byte handed out.
  long nStream = std::ftell(p->pFile);
  ASSERT_EQ(U_MMC_nBufferedSeek(p, 50, 0), 0);
  EXPECT_EQ(std::ftell(p->pFile), nStream);  // no file access
  EXPECT_EQ(U_MMC_nBufferedTell(p), 50);
  ASSERT_EQ(U_MMC_nBufferedRead(ac, 1, p), 1);
  EXPECT_EQ(ac[0], data[50]);

  // 20000 lies in the block from 16,384 to 32,767, outside the one held so far. Loading that block
  // whole leaves the stream at 32,768, not at 20000.
  ASSERT_EQ(U_MMC_nBufferedSeek(p, 20000, 0), 0);
  EXPECT_EQ(std::ftell(p->pFile), 32768);  // the block at 16,384 was read
  ASSERT_EQ(U_MMC_nBufferedRead(ac, 1, p), 1);
  EXPECT_EQ(ac[0], data[20000]);

  // Origin 1 counts from the logical position, which the one-byte read moved to 20001, giving
  // 19991. Counting from the stream position would land on 32,758.
  ASSERT_EQ(U_MMC_nBufferedSeek(p, -10, 1), 0);
  ASSERT_EQ(U_MMC_nBufferedRead(ac, 1, p), 1);
  EXPECT_EQ(ac[0], data[19991]);
  // Origin 2 counts from the end of the file: 40000 - 1 = 39999, so one byte is left and the
  // request for 5 returns 1.
  ASSERT_EQ(U_MMC_nBufferedSeek(p, -1, 2), 0);
  ASSERT_EQ(U_MMC_nBufferedRead(ac, 5, p), 1);
  EXPECT_EQ(ac[0], data[39999]);
  EXPECT_EQ(U_MMC_nBufferedClose(p), 0);
}

TEST_F(MmcTest, SeekErrorsAndTargetsPastTheEnd) {
  util_writeFile(path("f"), util_pattern(700));
  BUFFERED_IO_CONTROL* p = U_MMC_psBufferedOpen(path("f").c_str(), "rb", nullptr, 512);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(U_MMC_nBufferedSeek(p, -1, 0), -1);   // before the start
  EXPECT_EQ(U_MMC_nBufferedSeek(p, 0, 3), -1);    // no such origin
  // With 512-byte blocks the target's block starts at 4608, beyond the 700 bytes of the file.
  EXPECT_EQ(U_MMC_nBufferedSeek(p, 5000, 0), -1); // nothing in the target's block
  char ac[8];
  // Past the end inside the last (short) block: nothing to read, never stale bytes.
  ASSERT_EQ(U_MMC_nBufferedSeek(p, 600, 0), 0);
  // 1000 shares the block from 512 to 1023 with the file's last 188 bytes, so this seek succeeds
  // although it passes the end; the read then has to report 0.
  ASSERT_EQ(U_MMC_nBufferedSeek(p, 1000, 0), 0);
  EXPECT_EQ(U_MMC_nBufferedRead(ac, 8, p), 0);
  EXPECT_EQ(U_MMC_nBufferedClose(p), 0);
}

TEST_F(MmcTest, OpenRefusesBadModesAndMissingFiles) {
  util_writeFile(path("f"), "x");
  // The file exists, so only the mode can cause the refusal here and in the next line, and only
  // the negative size in the one after.
  EXPECT_EQ(U_MMC_psBufferedOpen(path("f").c_str(), "r+", nullptr, 0), nullptr);
  EXPECT_EQ(U_MMC_psBufferedOpen(path("f").c_str(), "rw", nullptr, 0), nullptr);
  EXPECT_EQ(U_MMC_psBufferedOpen(path("f").c_str(), "r", nullptr, -5), nullptr);
  EXPECT_EQ(U_MMC_psBufferedOpen(path("missing").c_str(), "rb", nullptr, 0), nullptr);
  EXPECT_EQ(U_MMC_nBufferedClose(nullptr), -1);
}

TEST_F(MmcTest, ReadAndWriteOnlyInTheirModes) {
  util_writeFile(path("f"), "abc");
  BUFFERED_IO_CONTROL* pRead = U_MMC_psBufferedOpen(path("f").c_str(), "r", nullptr, 0);
  const U8 au8[3] = {1, 2, 3};
  // A read or write in the wrong mode returns a count of 0, while a seek on a file open for
  // writing returns -1. A write of length 0 also returns 0, so a caller cannot tell it from a
  // refused one.
  EXPECT_EQ(U_MMC_nBufferedWrite(au8, 3, pRead), 0);
  EXPECT_EQ(U_MMC_nBufferedClose(pRead), 0);
  BUFFERED_IO_CONTROL* pWrite = U_MMC_psBufferedOpen(path("g").c_str(), "wb", nullptr, 0);
  char ac[3];
  EXPECT_EQ(U_MMC_nBufferedRead(ac, 3, pWrite), 0);
  EXPECT_EQ(U_MMC_nBufferedSeek(pWrite, 0, 0), -1);
  EXPECT_EQ(U_MMC_nBufferedWrite(au8, 0, pWrite), 0);
  EXPECT_EQ(U_MMC_nBufferedClose(pWrite), 0);
}

TEST_F(MmcTest, WritesGoOutInWholeBlocks) {
  std::string data = util_pattern(1300);
  BUFFERED_IO_CONTROL* p = U_MMC_psBufferedOpen(path("w").c_str(), "w", nullptr, 512);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(U_MMC_nBufferedWrite(reinterpret_cast<const U8*>(data.data()), 700, p), 700);
  // Flushing empties the C library's own buffer, so the size on disk shows what was passed to the
  // stream. The other 188 of the 700 bytes are still held in the block buffer.
  std::fflush(p->pFile);
  EXPECT_EQ(util_readFile(path("w")).size(), 512u);  // one whole block so far
  EXPECT_EQ(U_MMC_nBufferedTell(p), 700);
  ASSERT_EQ(U_MMC_nBufferedWrite(reinterpret_cast<const U8*>(data.data()) + 700, 600, p), 600);
  // 1300 bytes are two blocks and 276 bytes; the comparison below holds only if closing writes out
  // that partial block.
  EXPECT_EQ(U_MMC_nBufferedClose(p), 0);
  EXPECT_EQ(util_readFile(path("w")), data);
}

TEST_F(MmcTest, AppendGrowsByExactlyTheBytesWritten) {
  std::string data = util_pattern(1000);
  util_writeFile(path("a"), data);
  BUFFERED_IO_CONTROL* p = U_MMC_psBufferedOpen(path("a").c_str(), "ab", nullptr, 512);
  ASSERT_NE(p, nullptr);
  // The position starts at the old size. 1000 is not a multiple of 512, so padding to a whole
  // block or rewriting the tail would show in the final comparison.
  EXPECT_EQ(U_MMC_nBufferedTell(p), 1000);
  std::string extra = "0123456789";
  ASSERT_EQ(U_MMC_nBufferedWrite(reinterpret_cast<const U8*>(extra.data()), 10, p), 10);
  EXPECT_EQ(U_MMC_nBufferedClose(p), 0);
  EXPECT_EQ(util_readFile(path("a")), data + extra);

  // Appending to a missing file creates it; a long append crosses block boundaries.
  std::string more = util_pattern(1500);
  p = U_MMC_psBufferedOpen(path("new").c_str(), "a", nullptr, 512);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(U_MMC_nBufferedWrite(reinterpret_cast<const U8*>(more.data()), 1500, p), 1500);
  EXPECT_EQ(U_MMC_nBufferedClose(p), 0);
  EXPECT_EQ(util_readFile(path("new")), more);
}

TEST_F(MmcTest, CommandInterface) {
  std::string data = util_pattern(300);
  util_writeFile(path("c"), data);
  BUFFERED_IO_CONTROL control{};
  FILE* pFile = std::fopen(path("c").c_str(), "rb");
  // The caller owns the control structure here and passes the open stream only when initialising;
  // later commands get a null file and work from the structure.
  ASSERT_TRUE(U_MMC_bBufferedIO(INITIALIZE_READ, &control, nullptr, 128, pFile));
  char ac[300];
  EXPECT_TRUE(U_MMC_bBufferedIO(BUFFERED_READ, &control, ac, 250, nullptr));
  EXPECT_EQ(std::string(ac, 250), data.substr(0, 250));
  // Success means the full count was delivered, so a partial read is reported as failure, unlike
  // U_MMC_nBufferedRead, which returns the shorter count.
  EXPECT_FALSE(U_MMC_bBufferedIO(BUFFERED_READ, &control, ac, 100, nullptr));  // only 50 left
  EXPECT_TRUE(U_MMC_bBufferedIO(CLOSE_READ, &control, nullptr, 0, nullptr));
  EXPECT_FALSE(U_MMC_bBufferedIO(BUFFERED_READ, &control, ac, 1, nullptr));  // no buffer

  util_writeFile(path("empty"), "");
  BUFFERED_IO_CONTROL empty{};
  EXPECT_FALSE(U_MMC_bBufferedIO(INITIALIZE_READ, &empty, nullptr, 0,
                                 std::fopen(path("empty").c_str(), "rb")));
  U_MMC_bBufferedIO(CLOSE_READ, &empty, nullptr, 0, nullptr);

  BUFFERED_IO_CONTROL out{};
  char acBuffer[64];
  // The 64-byte buffer belongs to the caller and has to outlive CLOSE_WRITE: 300 bytes are four
  // blocks and 44 bytes that do not fill a fifth.
  ASSERT_TRUE(U_MMC_bBufferedIO(INITIALIZE_WRITE, &out, acBuffer, 64,
                                std::fopen(path("o").c_str(), "wb")));
  EXPECT_TRUE(U_MMC_bBufferedIO(BUFFERED_WRITE, &out, data.data(), 300, nullptr));
  EXPECT_TRUE(U_MMC_bBufferedIO(CLOSE_WRITE, &out, nullptr, 0, nullptr));
  EXPECT_EQ(util_readFile(path("o")), data);
}
