// Storage faults at start through the real program: damaged settings files, a folder in a
// file's place and a data folder that cannot be used start the unit on defaults with the
// cause in the log and a notice, never with the power-off status; an on/off setting stored
// as 0x100 starts once, without the ice-mode restart.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <ostream>
#include <string>
#include <thread>

#include "e2e_helpers.h"
#include "system/data_types.h"
#include "system/fourcharid.h"
#include "system/h_nvram.h"
#include "system/u_setting_check.h"
#include "unit_process.h"

namespace {

using namespace std::chrono_literals;

void Cut(const std::string& path, off_t size) { ASSERT_EQ(truncate(path.c_str(), size), 0) << path; }

void ReplaceByFolder(const std::string& path) {
  ASSERT_EQ(unlink(path.c_str()), 0) << path;
  ASSERT_EQ(mkdir(path.c_str(), 0777), 0) << path;
}

struct FaultCase {
  const char* name;
  void (*make)(const std::string& dataDir);
  const char* cause;  // part of the log line naming the cause
  bool bNormalRun;    // the serial number survives: normal run rather than a first boot
};

const FaultCase kFaults[] = {
    {"BitmapFourBytesShort", [](const std::string& d) { Cut(d + "/nvr_statbit.dat", 5832); },
     "nvr_statbit.dat has 5832 bytes", true},
    {"EntriesEmpty", [](const std::string& d) { Cut(d + "/nvr_entries.dat", 0); }, "nvr_entries.dat has 0 bytes", true},
    {"EntriesCutTo1001Bytes", [](const std::string& d) { Cut(d + "/nvr_entries.dat", 1001); },
     "nvr_entries.dat has 1001 bytes", true},
    {"EntriesHalf", [](const std::string& d) { Cut(d + "/nvr_entries.dat", 46658 * 2); },
     "nvr_entries.dat has 93316 bytes", true},
    {"BitmapIsAFolder", [](const std::string& d) { ReplaceByFolder(d + "/nvr_statbit.dat"); },
     "nvr_statbit.dat is not a regular file", true},
    {"EntriesIsAFolder", [](const std::string& d) { ReplaceByFolder(d + "/nvr_entries.dat"); },
     "nvr_entries.dat is not a regular file", true},
    {"DataFolderIsAFile",
     [](const std::string& d) {
       ASSERT_EQ(system(("rm -rf '" + d + "' && touch '" + d + "'").c_str()), 0);
     },
     "cannot be used: Not a directory", false},
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class StorageFaultE2e : public ::testing::TestWithParam<FaultCase> {};

// A set-up unit that has run once keeps its identity (model, serial number) through every
// damage of the settings files, and so starts in normal run with its serial number and the
// storage notice, never in the factory's burn-in (the other settings a damage took start on
// their defaults); only a data folder that cannot be used at all starts it on the defaults.
TEST_P(StorageFaultE2e, StartsWithTheCauseAndANoticeNeverPoweringOff) {
  const FaultCase& c = GetParam();
  UnitProcess unit;
  SettingsFiles files = SettingsFiles::SetUpUnit();
  files.write(unit.dataDir());
  unit.start({"fake_transducer"});
  ASSERT_TRUE(unit.waitForLine("STARTUP: system start, run state 3")) << unit.stdoutText();
  unit.signal(SIGTERM);
  ASSERT_EQ(unit.waitExit(), 2) << unit.stdoutText();
  c.make(unit.dataDir());
  unit.start({"nodisclaimer"});  // the owner's transducer plugged in
  ASSERT_TRUE(unit.waitForLine(c.cause)) << unit.stdoutText();
  ASSERT_TRUE(unit.waitForLine("settings files kept aside, running on") ||
              unit.waitForLine("cannot be used, running on defaults"))
      << unit.stdoutText();
  ASSERT_TRUE(unit.waitForLine(c.bNormalRun ? "STARTUP: system start, run state 3" : "STARTUP: system start, run state"))
      << unit.stdoutText();
  if (c.bNormalRun) {
    std::string line;
    EXPECT_EQ(Unitctl(unit, "item SENU", &line), 0);
    EXPECT_NE(line.find(" 1234 "), std::string::npos) << line;
  }
  // Still running well after the start: no power-off, no restart.
  std::this_thread::sleep_for(3s);
  unit.signal(SIGTERM);
  EXPECT_EQ(unit.waitExit(), 2) << unit.stdoutText();  // ended by the signal, not by a power-off (10)
}

INSTANTIATE_TEST_SUITE_P(Cases, StorageFaultE2e, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// Fill colour of a message box (RGB565), and a point the box covers in the middle of the
// screen (screen rows from the top).
constexpr uint16_t kBoxFill = 0x5ACB;
bool ShowsABox(const Shot& s) { return s.w == 800 && s.top(400, 190) == kBoxFill && s.top(250, 200) == kBoxFill; }

// The owner's notice is a box in the middle of the screen once the views are up.
bool WaitForTheNotice(const UnitProcess& unit) {
  const auto end = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < end) {
    if (ShowsABox(Screenshot(unit, "notice.png"))) return true;
    std::this_thread::sleep_for(500ms);
  }
  return false;
}

// The damaged file is kept for a service engineer, the owner sees a notice, and the next
// start is a normal one without it.
TEST(StorageFaultE2e, DamagedFilesAreKeptAsideAndTheNextStartIsNormal) {
  UnitProcess unit;
  SettingsFiles files = SettingsFiles::SetUpUnit();
  files.write(unit.dataDir());
  Cut(unit.dataDir() + "/nvr_statbit.dat", 5832);
  unit.start({"fake_transducer"});
  ASSERT_TRUE(unit.waitForLine("STARTUP: system start, run state 3")) << unit.stdoutText();
  EXPECT_TRUE(WaitForTheNotice(unit));
  EXPECT_EQ(unit.readDataFile("nvr_statbit.dat.bad").size(), 5832u);
  ASSERT_TRUE(unit.pressKey("POWER", 4000ms));
  ASSERT_EQ(unit.waitExit(), 10) << unit.stdoutText();

  unit.start({"fake_transducer"});
  ASSERT_TRUE(unit.waitForLine("STARTUP: system start, run state 3")) << unit.stdoutText();
  EXPECT_EQ(unit.stdoutText().find("NVRAM - "), std::string::npos) << unit.stdoutText();
  std::this_thread::sleep_for(3s);
  EXPECT_FALSE(ShowsABox(Screenshot(unit, "clean.png")));
  unit.signal(SIGTERM);
  EXPECT_EQ(unit.waitExit(), 2);
}

// An ice-mode setting of 0x100 reads as on to some modules and as off to others; it is not
// loaded, so the unit starts once on the default instead of restarting for ever.
TEST(StorageFaultE2e, IceModeOf0x100StartsOnceWithoutARestart) {
  UnitProcess unit;
  SettingsFiles files = SettingsFiles::SetUpUnit();
  files.set(FCID_SICE, 0x100);
  files.write(unit.dataDir());
  unit.start({"fake_transducer"});
  ASSERT_TRUE(unit.waitForLine("SICE = 0x100 refused")) << unit.stdoutText();
  ASSERT_TRUE(unit.waitForLine("STARTUP: system start, run state 3")) << unit.stdoutText();
  std::this_thread::sleep_for(4s);  // the restart came about 2 s into the start
  unit.signal(SIGTERM);
  EXPECT_EQ(unit.waitExit(), 2) << unit.stdoutText();
}

// A settings file with ids this program does not define and values outside their settings'
// kinds (a depth unit without a text, a language past the table): the unknown ids are dropped
// with a log line, the bad values leave the defaults, the rest loads and the unit runs. At
// the save every setting the running program made is one that it registers, so all of them
// load at the next start; the bad values are replaced in the file by the defaults.
TEST(StorageFaultE2e, ForeignIdsAndValuesOutsideTheirKindAreNotLoaded) {
  UnitProcess unit;
  SettingsFiles files = SettingsFiles::SetUpUnit();
  files.set(FOURCHARID_MAKE("SZZZ"), 7);
  files.set(FOURCHARID_MAKE("S4AB"), 8);
  files.set(FCID_SUDP, 99);
  files.set(FCID_SLNG, 4000);
  files.set(FCID_SUDS, U_NAUT_MILES_M);
  files.write(unit.dataDir());
  unit.start({"fake_transducer"});
  ASSERT_TRUE(unit.waitForLine("settings load: SZZZ (slot 46655) is no setting of this program, dropped"))
      << unit.stdoutText();
  ASSERT_TRUE(unit.waitForLine("SUDP = 0x63 refused")) << unit.stdoutText();
  ASSERT_TRUE(unit.waitForLine("SLNG = 0xFA0 refused")) << unit.stdoutText();
  ASSERT_TRUE(unit.waitForLine("STARTUP: system start, run state 3")) << unit.stdoutText();
  std::this_thread::sleep_for(3s);  // the views draw the depth and its unit
  EXPECT_NE(Unitctl(unit, "item SZZZ"), 0);
  EXPECT_EQ(Unitctl(unit, "item SUDS"), 0);
  ASSERT_TRUE(unit.pressKey("POWER", 4000ms));
  ASSERT_EQ(unit.waitExit(), 10) << unit.stdoutText();  // the orderly power-off, with its save
  EXPECT_EQ(unit.stdoutText().find("is no registered setting"), std::string::npos) << unit.stdoutText();
  U32 u32 = 0;
  ASSERT_TRUE(StoredValue(unit, FCID_SUDP, &u32));
  EXPECT_EQ(u32, static_cast<U32>(U_FEET));
  ASSERT_TRUE(StoredValue(unit, FCID_SLNG, &u32));
  EXPECT_EQ(u32, 0u);
  ASSERT_TRUE(StoredValue(unit, FCID_SUDS, &u32));
  EXPECT_EQ(u32, static_cast<U32>(U_NAUT_MILES_M));
}

// A settings file in which every setting the program defines holds one hostile value (but
// the few that make a set-up unit): the registry keeps out what the program cannot compute
// with (split shares, depth-line counts, A-scope widths, units ... once ended the unit at
// every start or at the first menu), and the unit starts into normal run and stays up while
// its menus and views are walked. Keys are not waited on one by one: the walk only has to
// reach many menus and views, the check is that nothing ends the unit.
class HostileSettingsE2e : public ::testing::TestWithParam<U32> {};

TEST_P(HostileSettingsE2e, EverySettingAtOneValueStillRuns) {
  UnitProcess unit;
  SettingsFiles files;
  for (U32 n = 0; n < U_SETTING_u32Count(); ++n) files.set(U_SETTING_idAt(n), GetParam());
  const SettingsFiles setUp = SettingsFiles::SetUpUnit();
  for (FOURCHARID id : {FCID_SENU, FCID_SQCD, FCID_SDEN}) files.set(id, setUp.entries[H_NVRAM_u32XlatID(id)]);
  files.write(unit.dataDir());
  unit.start({"fake_transducer"});
  ASSERT_TRUE(unit.waitForLine("STARTUP: system start, run state 3")) << unit.stdoutText();
  std::this_thread::sleep_for(3s);  // the views draw with what was loaded
  auto press = [&](const char* pcKey, std::chrono::milliseconds pause) {
    Key(unit, pcKey);
    std::this_thread::sleep_for(pause);
  };
  press("MENU", 700ms);  // the hot menu
  press("MENU", 700ms);  // the main menu
  for (int tab = 0; tab < 9; ++tab) {
    for (int row = 0; row < 14; ++row) press("DOWN", 150ms);
    for (const char* pcKey : {"RIGHT", "RIGHT", "LEFT", "EXIT", "RIGHT"}) press(pcKey, 300ms);
  }
  for (int view = 0; view < 6; ++view) {
    press("EXIT", 0ms);
    press("VIEW", 1500ms);
  }
  EXPECT_EQ(unit.stdoutText().find("error:"), std::string::npos) << unit.stdoutText();
  unit.signal(SIGTERM);
  EXPECT_EQ(unit.waitExit(), 2) << unit.stdoutText() << unit.stderrText();  // still running: no fatal error
}

INSTANTIATE_TEST_SUITE_P(Values, HostileSettingsE2e, ::testing::Values(0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu, 1000u));

// ---- A read-only and a full data folder, where this machine lets a test mount one.

// This test process in a mount namespace of its own (the unit it starts inherits it); FALSE
// where the machine allows none.
bool OwnMountNamespace() {
  return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// Unmounts the data folder before the unit's folders are removed.
struct Unmount {
  std::string path;
  ~Unmount() {
    if (!path.empty()) umount2(path.c_str(), MNT_DETACH);
  }
};

// Settings that load but can never be saved: the unit runs on them, says why each save
// fails (the errno text) and tells the owner, and never powers off.
void RunWithUnwritableSettings(UnitProcess& unit, const char* pcErrnoText) {
  unit.start({"fake_transducer"});
  ASSERT_TRUE(unit.waitForLine("STARTUP: system start, run state 3")) << unit.stdoutText();
  ASSERT_TRUE(unit.waitForLine(std::string("settings not saved: cannot write nvr_entries.dat (") + pcErrnoText))
      << unit.stdoutText();
  EXPECT_TRUE(WaitForTheNotice(unit));
  std::this_thread::sleep_for(2s);
  unit.signal(SIGTERM);
  EXPECT_EQ(unit.waitExit(), 2) << unit.stdoutText();
}

TEST(StorageFaultE2e, AReadOnlyDataFolderRunsTheUnitWithANotice) {
  if (!OwnMountNamespace()) GTEST_SKIP() << "no mount namespace here";
  UnitProcess unit;
  SettingsFiles::SetUpUnit().write(unit.dataDir());
  Unmount guard;
  ASSERT_EQ(mount(unit.dataDir().c_str(), unit.dataDir().c_str(), nullptr, MS_BIND, nullptr), 0);
  guard.path = unit.dataDir();
  ASSERT_EQ(mount(nullptr, unit.dataDir().c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0);
  RunWithUnwritableSettings(unit, "Read-only file system");
}

TEST(StorageFaultE2e, AFullDataFolderRunsTheUnitWithANotice) {
  if (!OwnMountNamespace()) GTEST_SKIP() << "no mount namespace here";
  UnitProcess unit;
  Unmount guard;
  if (mount("tmpfs", unit.dataDir().c_str(), "tmpfs", 0, "size=1m") != 0) GTEST_SKIP() << "no tmpfs mount here";
  guard.path = unit.dataDir();
  SettingsFiles::SetUpUnit().write(unit.dataDir());
  const int fd = open((unit.dataDir() + "/filler").c_str(), O_WRONLY | O_CREAT, 0666);
  static char block[4096];
  while (write(fd, block, sizeof block) > 0) {
  }
  close(fd);
  RunWithUnwritableSettings(unit, "No space left on device");
  // The files it started on are still whole.
  EXPECT_EQ(unit.readDataFile("nvr_statbit.dat").size(), 5836u);
  EXPECT_EQ(unit.readDataFile("nvr_entries.dat").size(), 46658u * 4);
}

}  // namespace
