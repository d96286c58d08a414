// The circular flasher through the real program: a unit set up for ice fishing, started in
// the full-screen flasher view over the simulated coprocessor, shows the dial with the water
// column in the ring, and the ring changes from one frame to the next with the returns.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "e2e_helpers.h"

namespace {

using namespace std::chrono_literals;

// The pixels on the ring (radius 190 .. 228 about the dial centre (400, 240)) and their colours.
struct DialColours {
  std::set<uint16_t> ring;
  std::vector<uint16_t> ringPixels;
};

DialColours Dial(const Shot& s) {
  DialColours d;
  for (int i = 0; i < 720; ++i) {
    const double a = i * M_PI / 360.0;
    for (int r = 190; r <= 228; r += 6) {
      const uint16_t c = s.at(400 + static_cast<int>(r * std::sin(a)), 240 + static_cast<int>(r * std::cos(a)));
      d.ring.insert(c);
      d.ringPixels.push_back(c);
    }
  }
  return d;
}

// Colours on the dial's face between the scale circles (radius 150, clear of the labels): the
// background picture's one colour once the dial shows.
size_t FaceColours(const Shot& s) {
  std::set<uint16_t> face;
  for (int i = 0; i < 72; ++i) {
    const double a = i * M_PI / 36.0 + 0.05;
    face.insert(s.at(400 + static_cast<int>(150 * std::sin(a)), 240 + static_cast<int>(150 * std::cos(a))));
  }
  return face.size();
}

TEST(FlasherViewE2e, FlasherShowsTheDialWithTheWaterColumnInItsRing) {
  UnitProcess unit;
  SettingsFiles files = SettingsFiles::SetUpUnit();
  files.set(FCID_SICE, 1);   // ice fishing
  files.set(FCID_SVEW, 62);  // the view shown at the start: the full-screen flasher
  files.write(unit.dataDir());
  unit.start({"fake_transducer", "nodisclaimer"});
  ASSERT_TRUE(unit.waitForLine("STARTUP: system start, run state 3")) << unit.stdoutText();
  // The dial shows (the machines are shared: give the first frames time).
  bool bDial = false;
  for (int i = 0; i < 40 && !bDial; ++i) {
    std::this_thread::sleep_for(1s);
    bDial = FaceColours(Screenshot(unit, "flasher0.png")) <= 2;
  }
  ASSERT_TRUE(bDial);
  // The ring shows the return in several palette colours, and it follows the pings: some
  // pair of pictures a second apart differs on the ring.
  std::this_thread::sleep_for(3s);
  DialColours first, second;
  bool bChanged = false;
  for (int attempt = 0; attempt < 5 && !bChanged; ++attempt) {
    first = Dial(Screenshot(unit, "flasher1.png"));
    std::this_thread::sleep_for(1s);
    second = Dial(Screenshot(unit, "flasher2.png"));
    bChanged = first.ringPixels != second.ringPixels;
  }
  EXPECT_GE(second.ring.size(), 4u);
  EXPECT_TRUE(bChanged);
  EXPECT_EQ(unit.waitExit(100ms), -1);
}

}  // namespace
