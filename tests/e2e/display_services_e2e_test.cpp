// Display task, battery, temperature and alarm tasks through the real program: a short POWER
// press opens the power-key menu on the screen, a 7 V supply shuts the unit down, and water
// crossing the alarm set point sounds the general alert on the buzzer.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "graphics/g_color.h"
#include "platform/plat_png.h"
#include "services/t_temp.h"
#include "system/fourcharid.h"
#include "system/h_nvram.h"
#include "e2e_helpers.h"
#include "unit_process.h"

namespace {

using namespace std::chrono_literals;

void WriteReading(const UnitProcess& unit, const char* device, U32 reading) {
  std::ofstream(unit.unitRoot() + "/dev/" + device) << reading << "\n";
}

// The logical pixel (y up) of the last screen shot; false when it cannot be read.
bool ScreenPixel(const UnitProcess& unit, S32 x, S32 y, uint16_t* pPixel) {
  std::vector<uint16_t> pixels;
  int width = 0, height = 0;
  if (!PLAT_PNG_bReadRgb565(unit.unitRoot() + "/screen.png", pixels, width, height) || width != 800 ||
      height != 480) {
    return false;
  }
  *pPixel = pixels[static_cast<size_t>((479 - y) * 800 + x)];
  return true;
}

int Count2070(const UnitProcess& unit) {
  std::ifstream in(unit.unitRoot() + "/buzzer.log");
  std::string line;
  int n = 0;
  while (std::getline(in, line)) n += line.size() > 5 && line.substr(line.size() - 5) == " 2070";
  return n;
}

template <typename Pred>
bool WaitFor(Pred pred, std::chrono::milliseconds limit = UnitProcess::kDeadline) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (pred()) return true;
    std::this_thread::sleep_for(100ms);
  }
  return false;
}

TEST(DisplayE2e, ShortPowerPressOpensThePowerKeyMenuWhoseLightAndStandbyDriveTheBacklight) {
  UnitProcess unit;
  SettingsFiles files = SettingsFiles::SetUpUnit();
  files.write(unit.dataDir());
  unit.start({"fake_transducer"});
  ASSERT_TRUE(unit.waitForLine("STARTUP: system start, run state 3"));
  std::this_thread::sleep_for(1500ms);
  ASSERT_TRUE(unit.pressKey("POWER"));
  // The menu's body (colour 237) hangs from the top of the screen, centred right of the
  // readout column: a point inside its first row, clear of the texts.
  COLOR_vSetStandardPalette();
  const uint16_t body = gCOLOR_pcolColorTable[237];
  EXPECT_TRUE(WaitFor([&] {
    uint16_t px = 0;
    return ScreenPixel(unit, 480, 428, &px) && px == body;
  })) << unit.stdoutText();
  // Light one step down writes the brightness file; Standby switches the backlight off and
  // POWER on again.
  const std::string brightness = unit.unitRoot() + "/sys/class/backlight/pwm-backlight/brightness";
  const std::string run = unit.unitRoot() + "/sys/class/pwm/ehrpwm.2:0/run";
  const std::string before = e2e_readFile(brightness);
  // Each press is released and the pad left alone for a few key polls before the next, or
  // the key task would see a pad moved while held.
  auto press = [&](const char* key) {
    EXPECT_TRUE(unit.pressKey(key));
    std::this_thread::sleep_for(200ms);
  };
  press("DOWN");
  press("LEFT");
  EXPECT_TRUE(WaitFor([&] { return e2e_readFile(brightness) != before; })) << unit.stdoutText();
  press("DOWN");
  press("DOWN");
  press("RIGHT");
  EXPECT_TRUE(WaitFor([&] { return e2e_readFile(run).rfind("0", 0) == 0; }));
  press("POWER");
  EXPECT_TRUE(WaitFor([&] { return e2e_readFile(run).rfind("1", 0) == 0; }));
  unit.signal(SIGTERM);
  EXPECT_EQ(unit.waitExit(), 2);
}

TEST(DisplayE2e, SevenVoltSupplyShutsTheUnitDown) {
  UnitProcess unit;
  SettingsFiles files = SettingsFiles::SetUpUnit();
  files.write(unit.dataDir());
  unit.start({"fake_transducer"});
  ASSERT_TRUE(unit.waitForLine("STARTUP: system start, run state 3"));
  std::this_thread::sleep_for(3s);  // a while on the 12.01 V default supply
  WriteReading(unit, "ainput0", 1108);  // 7.00 V
  EXPECT_EQ(unit.waitExit(), 10) << unit.stdoutText();
  EXPECT_NE(unit.stdoutText().find("low supply, shutdown requested"), std::string::npos);
}

TEST(DisplayE2e, WaterCrossingTheSetPointSoundsTheAlarm) {
  UnitProcess unit;
  SettingsFiles files = SettingsFiles::SetUpUnit();
  float fSetPoint = 20.0f;
  U32 u32Bits = 0;
  std::memcpy(&u32Bits, &fSetPoint, 4);
  files.set(FCID_SATM, u32Bits);
  files.write(unit.dataDir());
  U32 warm = 0;
  for (U32 i = 0; i < 1024; ++i) {
    const float t = T_TEMP_fLookup(i * 64);
    if (t >= 20.0f && t <= 20.4f) warm = i * 4;  // within the window in either unit
  }
  ASSERT_NE(warm, 0u);
  unit.start({"fake_transducer"});
  ASSERT_TRUE(unit.waitForLine("STARTUP: system start, run state 3"));
  std::this_thread::sleep_for(6s);  // past the temperature task's 5 s start delay
  EXPECT_EQ(Count2070(unit), 0);
  WriteReading(unit, "ainput2", warm);
  // The general alert: three 2070 Hz pulses at normal pitch.
  EXPECT_TRUE(WaitFor([&] { return Count2070(unit) >= 3; })) << unit.stdoutText();
  std::this_thread::sleep_for(2s);
  EXPECT_EQ(Count2070(unit), 3);  // raised once
  unit.signal(SIGTERM);
  EXPECT_EQ(unit.waitExit(), 2);
}

}  // namespace
