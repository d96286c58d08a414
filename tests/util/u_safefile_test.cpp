// Safe replacement of files: a replacement lands whole, a failed one keeps the old file and
// leaves no temporary file, damaged files are moved aside, and the checked writer reports a
// short medium.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "util/u_safefile.h"
#include "util_fixture.h"

namespace {

size_t g_nAllowed = 0;  // bytes the stand-in lets through before the medium is full

// Behaves like write() on a filling medium: the call that reaches the limit returns a short count,
// and only the next one fails with ENOSPC.
ssize_t FillsAfter(int fd, const void* p, size_t n) {
  if (g_nAllowed == 0) {
    errno = ENOSPC;
    return -1;
  }
  const size_t nNow = n < g_nAllowed ? n : g_nAllowed;
  const ssize_t done = write(fd, p, nNow);
  // A failed write returns -1, which as size_t would wrap and raise the allowance by one instead
  // of lowering it.
  if (done > 0) g_nAllowed -= static_cast<size_t>(done);
  return done;
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

TEST(USafeFile, ReplacementLandsWholeAndAFailureKeepsTheOldFile) {
  const std::string dir = util_tempDir();
  const std::string path = dir + "/item";
  ASSERT_TRUE(U_SAFEFILE_bReplace(path.c_str(), "head", 4, "body", 4));
  EXPECT_EQ(util_readFile(path), "headbody");
  ASSERT_TRUE(U_SAFEFILE_bReplace(path.c_str(), "new", 3));
  EXPECT_EQ(util_readFile(path), "new");

  const std::string big = util_pattern(100000);
  // The medium fills before the first byte, after one byte, part-way through, and one byte short
  // of the 100000 needed.
  for (size_t nAllowed : {size_t{0}, size_t{1}, size_t{65536}, size_t{99999}}) {
    g_nAllowed = nAllowed;
    U_SAFEFILE_vSetWriteStandIn(FillsAfter);
    EXPECT_FALSE(U_SAFEFILE_bReplace(path.c_str(), big.data(), big.size())) << nAllowed;
    // errno is checked before the helpers below make system calls that could change it. It must
    // still hold the write error after U_SAFEFILE_bReplace has removed its temporary file.
    EXPECT_EQ(errno, ENOSPC) << nAllowed;
    U_SAFEFILE_vSetWriteStandIn(nullptr);
    EXPECT_EQ(util_readFile(path), "new") << nAllowed;
    EXPECT_FALSE(Exists(path + ".tmp")) << nAllowed;
  }
  // The same data now lands, so the failed attempts left nothing behind that blocks a later one.
  ASSERT_TRUE(U_SAFEFILE_bReplace(path.c_str(), big.data(), big.size()));
  EXPECT_EQ(util_readFile(path), big);
}

TEST(USafeFile, AMissingFolderOrAFolderInTheFilesPlaceFails) {
  const std::string dir = util_tempDir();
  EXPECT_FALSE(U_SAFEFILE_bReplace((dir + "/none/item").c_str(), "x", 1));
  EXPECT_EQ(errno, ENOENT);
  ASSERT_EQ(mkdir((dir + "/item").c_str(), 0777), 0);
  // The parent folder exists this time, so a temporary file could be created beside the target;
  // the next check makes sure none stays.
  EXPECT_FALSE(U_SAFEFILE_bReplace((dir + "/item").c_str(), "x", 1));
  EXPECT_FALSE(Exists(dir + "/item.tmp"));
}

TEST(USafeFile, DamagedFilesAndFoldersAreMovedAsideAndRecognised) {
  const std::string dir = util_tempDir();
  util_writeFile(dir + "/7", "torn");
  ASSERT_TRUE(U_SAFEFILE_bSetAside((dir + "/7").c_str(), "cut short"));
  EXPECT_FALSE(Exists(dir + "/7"));
  EXPECT_EQ(util_readFile(dir + "/7.bad"), "torn");
  util_writeFile(dir + "/7", "again");  // a later damage replaces the older copy
  ASSERT_TRUE(U_SAFEFILE_bSetAside((dir + "/7").c_str(), "cut short"));
  EXPECT_EQ(util_readFile(dir + "/7.bad"), "again");
  ASSERT_EQ(mkdir((dir + "/8").c_str(), 0777), 0);
  EXPECT_TRUE(U_SAFEFILE_bSetAside((dir + "/8").c_str(), "a folder"));
  // With nothing to move, the call reports failure.
  EXPECT_FALSE(U_SAFEFILE_bSetAside((dir + "/9").c_str(), "missing"));

  EXPECT_TRUE(U_SAFEFILE_bIsSetAside("7.bad"));
  EXPECT_TRUE(U_SAFEFILE_bIsTemporary("/usr/tessil/wpts/7.tmp"));
  EXPECT_FALSE(U_SAFEFILE_bIsTemporary("tmp"));
  EXPECT_FALSE(U_SAFEFILE_bIsSetAside("7"));
}

TEST(USafeFile, TheCheckedWriterGoesOnAfterShortWritesAndReportsAFullMedium) {
  const std::string dir = util_tempDir();
  const int fd = open((dir + "/log").c_str(), O_WRONLY | O_CREAT, 0666);
  ASSERT_GE(fd, 0);
  g_nAllowed = 10;
  // Capping each call at 3 bytes makes the first text go out as 3 + 3 + 2, leaving 2 of the 10
  // allowed bytes.
  U_SAFEFILE_vSetWriteStandIn([](int f, const void* p, size_t n) { return FillsAfter(f, p, n < 3 ? n : 3); });
  EXPECT_TRUE(U_SAFEFILE_bWriteAll(fd, "abcdefgh", 8));  // three short writes
  EXPECT_FALSE(U_SAFEFILE_bWriteAll(fd, "ijklmnop", 8));  // two bytes left
  EXPECT_EQ(errno, ENOSPC);
  U_SAFEFILE_vSetWriteStandIn(nullptr);
  close(fd);
  // Unlike a replacement, a failed checked write keeps what already went out: "ij" follows the
  // first eight letters.
  EXPECT_EQ(util_readFile(dir + "/log"), "abcdefghij");
}

}  // namespace
