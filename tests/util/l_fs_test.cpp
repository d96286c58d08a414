// File-system helpers: listings, size and attribute queries, end-of-file test, the sync
// thread's batching.
#include <chrono>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <thread>

#include "util/l_fs.h"
#include "util_fixture.h"

TEST(LFs, ListingGivesFullNamesSizesAndTheDirectoryFlag) {
  util_initTaskLayer();
  std::string dir = util_tempDir();
  util_writeFile(dir + "/a", "12345");
  util_writeFile(dir + "/b", "");
  util_writeFile(dir + "/.hidden", "x");
  mkdir((dir + "/d").c_str(), 0777);
  TESSIL_DIR* pDir = FS_OpenDir(dir.c_str());
  ASSERT_NE(pDir, nullptr);
  // Keyed by name because a directory is listed in no fixed order; the pair holds size and
  // attributes.
  std::map<std::string, std::pair<U32, U8>> seen;
  for (int pass = 0; pass < 2; ++pass) {
    seen.clear();
    while (TESSIL_DIRENT* pEntry = FS_ReadDir(pDir)) {
      char acName[256];
      FS_DirEnt2Name(pEntry, acName);
      EXPECT_EQ(std::string(pEntry->full_name), dir + "/" + acName);
      // A starting value that no entry should have, so an attribute call that leaves it untouched
      // is noticed.
      U8 u8Attr = 0xEE;
      FS_DirEnt2Attr(pEntry, &u8Attr);
      seen[acName] = {FS_DirEnt2Size(pEntry), u8Attr};
    }
    FS_RewindDir(pDir);  // the second pass lists the same entries again
    // The four are a, b, .hidden and d. The entries "." and ".." must be left out, while other
    // names with a leading dot stay in.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen["a"], (std::pair<U32, U8>{5, 0}));
    EXPECT_EQ(seen["b"].first, 0u);
    EXPECT_EQ(seen["d"].second, FS_ATTR_DIRECTORY);
    EXPECT_EQ(seen.count(".hidden"), 1u);
  }
  FS_CloseDir(pDir);
  FS_CloseDir(nullptr);
  EXPECT_EQ(FS_ReadDir(nullptr), nullptr);
  EXPECT_EQ(FS_OpenDir((dir + "/missing").c_str()), nullptr);
  // 300 characters are more than the 255 a single file name may usually have; the call must return
  // null, not cut the name short.
  EXPECT_EQ(FS_OpenDir(std::string(300, 'x').c_str()), nullptr);
}

TEST(LFs, SizeAttributesAndEndOfFile) {
  std::string dir = util_tempDir();
  util_writeFile(dir + "/f", util_pattern(100));
  util_writeFile(dir + "/e", "");
  FILE* pFile = std::fopen((dir + "/f").c_str(), "rb");
  // Moves off the start first, so the check below shows that asking for the size puts the position
  // back to 10.
  std::fseek(pFile, 10, SEEK_SET);
  EXPECT_EQ(FS_GetFileSize(pFile), 100u);
  EXPECT_EQ(std::ftell(pFile), 10);
  std::fseek(pFile, 0, SEEK_SET);
  EXPECT_EQ(LS_feof(pFile), 0);
  // The end-of-file test must not use up a byte: the first one is still there to be read.
  EXPECT_EQ(std::fgetc(pFile), static_cast<unsigned char>(util_pattern(1)[0]));
  EXPECT_EQ(LS_fclose(pFile), 0);
  FILE* pEmpty = std::fopen((dir + "/e").c_str(), "rb");
  // Unlike the standard feof, which turns true only after a read has failed, this reports the end
  // of an empty file before anything is read.
  EXPECT_EQ(LS_feof(pEmpty), 1);
  LS_fclose(pEmpty);

  EXPECT_EQ(FS_GetFileAttributes((dir + "/f").c_str()), 0);
  EXPECT_EQ(FS_GetFileAttributes(dir.c_str()), FS_ATTR_DIRECTORY);
  // 0xFF marks a missing path, since 0 is already the answer for an ordinary file.
  EXPECT_EQ(FS_GetFileAttributes((dir + "/missing").c_str()), 0xFF);
  EXPECT_EQ(FS_Remove((dir + "/f").c_str()), 0);
  EXPECT_EQ(FS_GetFileAttributes((dir + "/f").c_str()), 0xFF);
}

TEST(LFs, ManyClosesMakeOneFlush) {
  util_initTaskLayer();
  std::string dir = util_tempDir();
  // All 20 closes come before the sync thread starts, so their requests are waiting together when
  // it first looks.
  for (int i = 0; i < 20; ++i) {
    std::string name = dir + "/n" + std::to_string(i);
    FILE* pFile = std::fopen(name.c_str(), "wb");
    std::fputs("item", pFile);
    LS_fclose(pFile);
  }
  LS_sync_vInit();
  LS_sync_vInit();  // a second start does nothing
  // The limit of 30 s turns a flush that never comes into a failed check below instead of an
  // endless loop.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (LS_u32SyncCount() == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(LS_u32SyncCount(), 1u);
  // Past the 5 s pause with nothing asked: still the one flush.
  std::this_thread::sleep_for(std::chrono::milliseconds(6500));
  EXPECT_EQ(LS_u32SyncCount(), 1u);
}
