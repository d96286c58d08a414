// Power cuts during safe replacements: at every operation of a run of saves the power goes,
// and what the disk holds afterwards is each file's old or new content, never a torn one,
// and never older than the last save reported done. The stand-in itself is shown to catch a
// save that skips a flush or flushes in the wrong order.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "util/power_cut.h"
#include "util/u_safefile.h"
#include "util_fixture.h"

namespace {

// Version v of file f: distinct content of varying length, so a torn or mixed file shows.
std::string Version(int f, int v) { return "file" + std::to_string(f) + "-v" + std::to_string(v) + util_pattern(100 * v + f); }

// Runs three rounds of saves of two files with the power going after nCut operations;
// returns the rounds reported done. The folder then holds what the disk kept.
int SaveRounds(const std::string& dir, unsigned long long nCut) {
  PowerCut& cut = PowerCut::Get();
  cut.Arm({dir}, nCut);
  int nDone = 0;
  for (int v = 1; v <= 3; ++v) {
    bool bOk = true;
    for (int f = 0; f < 2; ++f) {
      const std::string data = Version(f, v);
      bOk = U_SAFEFILE_bReplace((dir + "/f" + std::to_string(f)).c_str(), data.data(), data.size()) && bOk;
    }
    if (!bOk) break;
    nDone = v;
  }
  cut.Apply();
  return nDone;
}

TEST(PowerCut, EveryCutLeavesEachFileOldOrNewAndKeepsWhatWasReportedDone) {
  const std::string dir = util_tempDir();
  auto reset = [&] {
    for (int f = 0; f < 2; ++f) util_writeFile(dir + "/f" + std::to_string(f), Version(f, 0));
  };
  reset();
  PowerCut::Get().Arm({dir}, ~0ull);  // how many operations the three rounds take
  for (int v = 1; v <= 3; ++v)
    for (int f = 0; f < 2; ++f) {
      const std::string data = Version(f, v);
      ASSERT_TRUE(U_SAFEFILE_bReplace((dir + "/f" + std::to_string(f)).c_str(), data.data(), data.size()));
    }
  const unsigned long long nOps = PowerCut::Get().Ops();
  PowerCut::Get().Disarm();
  ASSERT_EQ(nOps, 6u * 6);  // per save: open, write, flush, rename, open and flush the folder
  for (unsigned long long nCut = 0; nCut <= nOps; ++nCut) {
    SCOPED_TRACE("power cut after " + std::to_string(nCut) + " operations");
    reset();
    const int nDone = SaveRounds(dir, nCut);
    EXPECT_EQ(nDone, nCut == nOps ? 3 : nDone);
    for (int f = 0; f < 2; ++f) {
      const std::string now = util_readFile(dir + "/f" + std::to_string(f));
      int v = -1;
      for (int c = 0; c <= 3; ++c)
        if (now == Version(f, c)) v = c;
      ASSERT_GE(v, nDone) << "file " << f << " holds " << now.size() << " bytes";
      ASSERT_LE(v, nDone + 1);
    }
  }
}

// Saves done by hand through the stand-in's operations, each with a flaw; a cut at the
// wrong moment loses a save that was reported done, and the stand-in shows it.
TEST(PowerCut, TheStandInCatchesAMissingOrMisorderedFlush) {
  const std::string dir = util_tempDir();
  const std::string path = dir + "/item", temp = path + ".tmp";
  const U_SAFEFILE_FILE_OPS& ops = PowerCut::FileOps();
  auto write = [&](const std::string& target) {
    const int fd = ops.pfnOpen(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(ops.pfnWrite(fd, "new", 3), 3);
    return fd;
  };
  auto syncFolder = [&] {
    const int fd = ops.pfnOpen(dir.c_str(), O_RDONLY | O_DIRECTORY, 0);
    EXPECT_EQ(ops.pfnSync(fd), 0);
    ops.pfnClose(fd);
  };
  struct Flaw {
    const char* what;
    std::function<void()> save;
    unsigned long long nCut;  // operations before the power goes (after the save's own)
  } flaws[] = {
      {"in place, no flush",
       [&] { ops.pfnClose(write(path)); }, 99},
      {"no flush of the data before the rename",
       [&] {
         ops.pfnClose(write(temp));
         ops.pfnRename(temp.c_str(), path.c_str());
         syncFolder();
       },
       99},
      {"no flush of the folder",
       [&] {
         const int fd = write(temp);
         ops.pfnSync(fd);
         ops.pfnClose(fd);
         ops.pfnRename(temp.c_str(), path.c_str());
       },
       99},
      {"folder flushed before the data, cut in between",
       [&] {
         const int fd = write(temp);
         ops.pfnRename(temp.c_str(), path.c_str());
         syncFolder();
         ops.pfnSync(fd);  // the power is gone by now
         ops.pfnClose(fd);
       },
       5},  // open, write, rename, open and flush the folder
  };
  for (const Flaw& flaw : flaws) {
    SCOPED_TRACE(flaw.what);
    util_writeFile(path, "old");
    ::unlink(temp.c_str());
    PowerCut::Get().Arm({dir}, flaw.nCut);
    flaw.save();
    EXPECT_EQ(util_readFile(path), "new");  // looks saved while the power is on
    PowerCut::Get().Apply();
    EXPECT_NE(util_readFile(path), "new");  // the save did not survive the cut
  }
  // The same save done right survives.
  util_writeFile(path, "old");
  PowerCut::Get().Arm({dir}, 99);
  ASSERT_TRUE(U_SAFEFILE_bReplace(path.c_str(), "new", 3));
  PowerCut::Get().Apply();
  EXPECT_EQ(util_readFile(path), "new");
}

}  // namespace
