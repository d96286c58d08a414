// Start-up through the real program: the splash in "screen.png", the first-boot factory
// reset and the unit header in the settings files, the run state about 8 s after the start,
// the splash removed, the no-transducer notice removed by the first 2 s poll in the shop
// demo, a second start on the same files that does not restore the defaults again, and the
// system-status view chosen from the start-up menu of a fresh unit.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "graphics/g_bitmap.h"
#include "graphics/g_color.h"
#include "graphics/g_icon.h"
#include "graphics/g_icons.h"
#include "platform/plat_png.h"
#include "system/fourcharid.h"
#include "system/h_nvram.h"
#include "e2e_helpers.h"
#include "unit_process.h"

namespace {

using namespace std::chrono_literals;

// Points of the start-up picture that neither the prompt nor a notice covers (logical, y up).
constexpr POINT kSplashPoints[] = {{20, 470}, {780, 420}, {60, 120}, {740, 110}, {400, 465}};

// TRUE when the screen shot shows the start-up picture at every sample point.
bool ShowsSplash(const std::string& png) {
  static BITMAP* s_pSplash = [] {
    BITMAP* p = G_BUFFERS_pCreateFullScreenBitmap();
    const POINT origin{0, 0};
    G_ICON_vPut(p, &StartupSplash_icon, &origin);
    return p;
  }();
  std::vector<uint16_t> pixels;
  int width = 0, height = 0;
  if (!PLAT_PNG_bReadRgb565(png, pixels, width, height) || width != 800 || height != 480) return false;
  for (const POINT& pt : kSplashPoints) {
    if (pixels[static_cast<size_t>((479 - pt.y) * 800 + pt.x)] != G_PIXEL_colorGetLogicalPixelProtected(s_pSplash, pt.x, pt.y))
      return false;
  }
  return true;
}

// Waits (generously) until the screen shot shows or no longer shows the splash.
bool WaitForSplash(const UnitProcess& unit, bool bShown) {
  const auto end = std::chrono::steady_clock::now() + UnitProcess::kDeadline;
  while (std::chrono::steady_clock::now() < end) {
    if (ShowsSplash(unit.unitRoot() + "/screen.png") == bShown) return true;
    std::this_thread::sleep_for(100ms);
  }
  return false;
}

TEST(StartupE2e, FirstBootShowsTheSplashCompletesTheHeaderAndStartsInBurnIn) {
  UnitProcess unit;
  unit.start({"fake_transducer"});
  ASSERT_TRUE(unit.waitForLine("STARTUP: first boot, restoring the factory defaults"));
  EXPECT_TRUE(WaitForSplash(unit, true));
  // The unit header is stored at once, before any save of the settings.
  ASSERT_TRUE(unit.waitForLine("STARTUP: system start, run state 2"));
  U32 u32 = 0;
  EXPECT_TRUE(StoredValue(unit, FCID_SMDL, &u32));
  EXPECT_EQ(u32, 593u);
  EXPECT_TRUE(StoredValue(unit, FCID_SENU, &u32));
  EXPECT_EQ(u32, 0xFFFFFFFFu);
  // About 8 s after the start-up task began (the timer starts early in its initialisation).
  const double dSplash = LogTime(unit, "T_STARTUP_vMain: LWP ID");
  const double dStart = LogTime(unit, "STARTUP: system start");
  EXPECT_GE(dStart - dSplash, 7.5);
  EXPECT_LE(dStart - dSplash, 40.0);
  EXPECT_TRUE(WaitForSplash(unit, false));
  unit.signal(SIGTERM);
  EXPECT_EQ(unit.waitExit(), 2);
}

// scripts/run's first-run step (unitctl first-run) on a fresh unit root: the unit out of the
// box starts in normal run with its transducer, shows the splash, then the quick setup, and
// after EXIT the 2-D sonar scrolls. The factory-new variant starts in burn-in.
TEST(StartupE2e, FirstRunStepGivesTheUnitOutOfTheBox) {
  UnitProcess unit;
  ASSERT_EQ(Unitctl(unit, "first-run"), 0);
  U32 u32 = 0;
  EXPECT_TRUE(StoredValue(unit, FCID_SENU, &u32));
  EXPECT_NE(u32, 0xFFFFFFFFu);
  EXPECT_TRUE(StoredValue(unit, FCID_SMDL, &u32));
  EXPECT_EQ(u32, 593u);
  // A second first-run leaves the settings alone.
  EXPECT_EQ(Unitctl(unit, "first-run factory-new"), 3);
  EXPECT_TRUE(StoredValue(unit, FCID_SENU, &u32));

  unit.start({"nodisclaimer"});
  EXPECT_TRUE(WaitForSplash(unit, true));
  ASSERT_TRUE(unit.waitForLine("STARTUP: system start, run state 3")) << unit.stdoutText();
  EXPECT_TRUE(unit.waitForLine("transducer detected"));
  // The owner's first-start menu (quick setup) is open.
  auto deadline = std::chrono::steady_clock::now() + UnitProcess::kDeadline;
  while (ReadItem(unit, "CMNU").value != "1" && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(200ms);
  ASSERT_EQ(ReadItem(unit, "CMNU").value, "1");
  Key(unit, "EXIT");
  deadline = std::chrono::steady_clock::now() + UnitProcess::kDeadline;
  while (ReadItem(unit, "CMNU").value != "0" && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(200ms);
  ASSERT_EQ(ReadItem(unit, "CMNU").value, "0");
  // The sonar history moves on: the right-hand column changes from one capture to a later one.
  const Shot first = SettledScreenshot(unit, "first.png");
  bool bScrolled = false;
  deadline = std::chrono::steady_clock::now() + 30s;
  while (!bScrolled && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(500ms);
    const Shot later = Screenshot(unit, "later.png");
    for (int r = 100; r < 400 && !bScrolled; ++r) {
      for (int x = 740; x < 790 && !bScrolled; ++x) bScrolled = later.top(x, r) != first.top(x, r);
    }
  }
  EXPECT_TRUE(bScrolled);
  EXPECT_EQ(unit.stdoutText().find("run state 2"), std::string::npos);
  unit.signal(SIGTERM);
  EXPECT_EQ(unit.waitExit(), 2);

  UnitProcess factoryNew;
  ASSERT_EQ(Unitctl(factoryNew, "first-run factory-new"), 0);
  factoryNew.start({"nodisclaimer"});
  EXPECT_TRUE(factoryNew.waitForLine("STARTUP: system start, run state 2")) << factoryNew.stdoutText();
  factoryNew.signal(SIGTERM);
  EXPECT_EQ(factoryNew.waitExit(), 2);
}

// The start-up menu warns "Transducer not connected" (orange text above the title box) only
// when the detector found none: a factory-new unit in burn-in with its transducer found has
// no warning.
TEST(StartupE2e, StartupMenuWarnsOnlyWithoutATransducer) {
  struct Case {
    std::vector<std::string> args;
    bool bWarning;
  };
  for (const Case& c : {Case{{"nodisclaimer"}, false}, Case{{"fake_transducer", "nodisclaimer"}, true}}) {
    UnitProcess unit;
    ASSERT_EQ(Unitctl(unit, "first-run factory-new"), 0);
    const KeptFolders kept(unit);
    // A unit whose key task is starved past the menu's idle time starts the system while the
    // test reads the menu, whatever the hold: it is then started again (four tries at most).
    Shot s;
    bool bRead = false;
    for (int nTry = 0; nTry < 4 && !bRead; ++nTry) {
      if (nTry > 0) {
        ASSERT_TRUE(kept.restore(unit));
      }
      HeldStartupMenu menu(unit, c.args, kept);
      ASSERT_TRUE(menu.open()) << c.args[0];
      // The menu may open before the start-up task has looked for the transducer (the notice
      // item ITXD leaves its start value then); until it has, the menu warns.
      const auto deadline = std::chrono::steady_clock::now() + UnitProcess::kDeadline;
      std::string txd = ReadItem(unit, "ITXD").value;
      while (txd != "0" && txd != "1" && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(200ms);
        txd = ReadItem(unit, "ITXD").value;
      }
      ASSERT_TRUE(txd == "0" || txd == "1") << "ITXD " << txd;
      s = SettledScreenshot(unit, "menu.png");
      bRead = unit.stdoutText().find("STARTUP: system start") == std::string::npos;
    }
    ASSERT_TRUE(bRead) << "four tries, and the start-up menu closed each time before it was read";
    bool bText = false;
    for (int r = 45; r < 90; ++r) {
      for (int x = 260; x < 600; ++x) bText = bText || s.top(x, r) != 0;
    }
    EXPECT_EQ(bText, c.bWarning) << c.args[0];
    EXPECT_EQ(c.bWarning, unit.stdoutText().find("transducer detected") == std::string::npos);
    unit.signal(SIGTERM);
    EXPECT_EQ(unit.waitExit(), 2);
  }
}

// "System Status" from the start-up menu of a unit on its first start (whose start asks for the
// factory defaults once more): the status view shows and stays, and the restore is still due.
TEST(StartupE2e, SystemStatusFromTheStartupMenuShowsAndStaysOnAFreshUnit) {
  UnitProcess unit;
  ASSERT_EQ(Unitctl(unit, "first-run"), 0);
  // UP UP onto Normal, the first line, then DOWN DOWN onto System Status.
  ASSERT_TRUE(StartFromStartupMenu(unit, {"UP", "UP", "DOWN", "DOWN"}, 7, {"nodisclaimer"})) << unit.stdoutText();
  // The view's body and its title band, right of any readout column.
  const COLOR body = gCOLOR_pcolColorTable[238], band = gCOLOR_pcolColorTable[237];
  auto shows = [&](const Shot& s) { return s.at(700, 100) == body && s.at(700, 470) == band; };
  EXPECT_TRUE(shows(ScreenshotUntil(unit, "status.png", shows))) << "the status view never showed";
  // It stays while the tasks take their start (a restore of the defaults would move the view
  // and hide it at once).
  const auto until = std::chrono::steady_clock::now() + 6s;
  while (std::chrono::steady_clock::now() < until) {
    ASSERT_EQ(ReadItem(unit, "CVEW").integer(), DIAGNOSTIC_SELF_TEST) << unit.stdoutText();
    ASSERT_EQ(ReadItem(unit, "SVST").integer(), 1);
    std::this_thread::sleep_for(300ms);
  }
  EXPECT_TRUE(shows(Screenshot(unit, "status-later.png")));
  EXPECT_EQ(ReadItem(unit, "SSRD").integer(), 1) << "the factory defaults are no longer due";
  unit.signal(SIGTERM);
  EXPECT_EQ(unit.waitExit(), 2);
}

TEST(StartupE2e, ShopDemoDropsTheNoTransducerNoticeAtTheFirstPoll) {
  UnitProcess unit;
  SettingsFiles files;
  files.set(FCID_SENU, 1234);
  files.set(FCID_SQCD, 1);
  files.write(unit.dataDir());
  unit.start({"fake_transducer"});
  ASSERT_TRUE(unit.waitForLine("STARTUP: system start, run state 6"));
  ASSERT_TRUE(unit.waitForLine("STARTUP: no-transducer notice removed"));
  const double dDelay = LogTime(unit, "notice removed") - LogTime(unit, "STARTUP: system start");
  EXPECT_GE(dDelay, 1.5);
  EXPECT_LE(dDelay, 30.0);
  EXPECT_EQ(unit.stdoutText().find("first boot"), std::string::npos);
  unit.signal(SIGTERM);
  EXPECT_EQ(unit.waitExit(), 2);
}

TEST(StartupE2e, SecondStartOnTheSameFilesDoesNotRestoreTheDefaults) {
  UnitProcess unit;
  SettingsFiles files;
  files.set(FCID_SENU, 1234);
  files.set(FCID_SDEN, 0);  // demo off: normal run, so every setting is saved at power-off
  files.write(unit.dataDir());
  unit.start({"fake_transducer"});
  ASSERT_TRUE(unit.waitForLine("STARTUP: first boot, restoring the factory defaults"));
  ASSERT_TRUE(unit.waitForLine("STARTUP: system start, run state 3"));
  // Power off: hold POWER until the key task shuts the unit down (settings saved).
  ASSERT_TRUE(unit.pressKey("POWER", 4000ms));
  ASSERT_EQ(unit.waitExit(), 10) << unit.stdoutText();
  U32 u32 = 1;
  ASSERT_TRUE(StoredValue(unit, FCID_SQCD, &u32));
  EXPECT_EQ(u32, 0u);  // quick configuration still due, but the unit has been set up once
  ASSERT_TRUE(StoredValue(unit, FCID_SSRD, &u32));
  EXPECT_EQ(u32, 0u);  // the reset of the first start is done

  unit.start({"fake_transducer"});
  ASSERT_TRUE(unit.waitForLine("STARTUP: system start, run state 3"));
  EXPECT_EQ(unit.stdoutText().find("first boot"), std::string::npos) << unit.stdoutText();
  unit.signal(SIGTERM);
  EXPECT_EQ(unit.waitExit(), 2);
}

}  // namespace
