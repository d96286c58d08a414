// The store demo through the real program in the shop-demo run state: the default cycle of
// a language without a script and its pace, a customer's key pausing it, the English
// tutorial and EXIT, and a script on SD card 0 whose photo reaches the screen.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "e2e_helpers.h"
#include "platform/plat_png.h"
#include "util/language.h"

namespace {

using namespace std::chrono_literals;

// A unit set up before (no first boot) without a transducer: it starts in shop demo.
void StartShopDemo(UnitProcess& unit, U32 u32Language) {
  SettingsFiles files;
  files.set(FCID_SENU, 1234);
  files.set(FCID_SQCD, 1);
  files.set(FCID_SLNG, u32Language);
  files.write(unit.dataDir());
  unit.start({"fake_transducer"});
  ASSERT_TRUE(unit.waitForLine("STARTUP: system start, run state 6"));
}

bool Logged(const UnitProcess& unit, const std::string& text) {
  return unit.stdoutText().find(text) != std::string::npos;
}

TEST(DemoE2e, OtherLanguagesCycleTheSonarViewsAtTheirPace) {
  UnitProcess unit;
  StartShopDemo(unit, LANGUAGE_FRENCH);
  ASSERT_TRUE(unit.waitForLine("POS: no script in language 4, playing the default cycle"));
  ASSERT_TRUE(unit.waitForLine("POS: default cycle step 0, view 21, next in 5000 ms"));
  ASSERT_TRUE(unit.waitForLine("POS: default cycle step 1, view 21, next in 25000 ms"));
  ASSERT_TRUE(unit.waitForLine("POS: default cycle step 2, view 33, next in 15000 ms", 90s));
  const double d01 = LogTime(unit, "cycle step 1") - LogTime(unit, "cycle step 0");
  const double d12 = LogTime(unit, "cycle step 2") - LogTime(unit, "cycle step 1");
  EXPECT_GE(d01, 4.9);
  EXPECT_LE(d01, 15.0);
  EXPECT_GE(d12, 24.9);
  EXPECT_LE(d12, 45.0);
  unit.signal(SIGTERM);
  EXPECT_EQ(unit.waitExit(), 2);
}

TEST(DemoE2e, CustomerKeyPausesTheCycle) {
  UnitProcess unit;
  StartShopDemo(unit, LANGUAGE_GERMAN);
  ASSERT_TRUE(unit.waitForLine("POS: default cycle step 0"));
  ASSERT_TRUE(unit.pressKey("MENU"));
  ASSERT_TRUE(unit.waitForLine("POS: customer key, demo paused"));
  // Step 1 was due 5 s after step 0; paused, nothing comes for three minutes.
  std::this_thread::sleep_for(12s);
  EXPECT_FALSE(Logged(unit, "cycle step 1")) << unit.stdoutText();
  unit.signal(SIGTERM);
  EXPECT_EQ(unit.waitExit(), 2);
}

TEST(DemoE2e, EnglishPlaysTheBuiltInTutorialAndExitLeavesIt) {
  UnitProcess unit;
  StartShopDemo(unit, LANGUAGE_ENGLISH);
  ASSERT_TRUE(unit.waitForLine("POS: playing the built-in script"));
  std::this_thread::sleep_for(1s);  // the tutorial's key registration reaches the key task
  ASSERT_TRUE(unit.pressKey("EXIT"));
  ASSERT_TRUE(unit.waitForLine("POS: EXIT, the tutorial starts again in 180 s"));
  unit.signal(SIGTERM);
  EXPECT_EQ(unit.waitExit(), 2);
}

TEST(DemoE2e, ScriptOnTheCardShowsItsPhoto) {
  UnitProcess unit;
  const std::string card = unit.unitRoot() + "/mnt/mmc0";
  std::filesystem::create_directories(card);
  std::ofstream(card + "/POSDemo.txt") << "CHAPTER CARD\r\nPHOTO photo28.bmp\r\nWAIT 100\r\n";
  {
    std::ofstream bmp(card + "/PHOTO28.BMP", std::ios::binary);  // magenta, B G R
    bmp << std::string(54, '\0');
    for (int i = 0; i < 800 * 480; ++i) bmp << '\xF8' << '\x00' << '\xF8';
  }
  StartShopDemo(unit, LANGUAGE_ENGLISH);
  ASSERT_TRUE(unit.waitForLine("POS: playing /mnt/mmc0/POSDemo.txt"));
  // After the six opening VIEW presses (10 s apart) the script shows the photo.
  const auto end = std::chrono::steady_clock::now() + 150s;
  bool bShown = false;
  while (!bShown && std::chrono::steady_clock::now() < end) {
    std::vector<uint16_t> pixels;
    int width = 0, height = 0;
    if (PLAT_PNG_bReadRgb565(unit.unitRoot() + "/screen.png", pixels, width, height) && width == 800) {
      bShown = pixels[240 * 800 + 400] == 0xF81F && pixels[10 * 800 + 10] == 0xF81F;
    }
    if (!bShown) std::this_thread::sleep_for(500ms);
  }
  EXPECT_TRUE(bShown);
  unit.signal(SIGTERM);
  EXPECT_EQ(unit.waitExit(), 2);
}

}  // namespace
