// The plumbview view through the real program: in normal run with the unit's own imaging
// transducer (the host coprocessor answers its imaging pings with the down-looking element)
// the view shows the imaging picture in the plumbview palette, and it scrolls.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "e2e_helpers.h"
#include "sonarview/s_sonarpalette.h"

namespace {

using namespace std::chrono_literals;

// Settings files of a set-up unit in normal run that starts in the plumbview view with the
// true-plumbview transducer 15 and the default (amber) plumbview palette.
void WriteSetUpUnit(const std::string& dir) {
  SettingsFiles files = SettingsFiles::SetUpUnit();
  files.set(FCID_SSTS, 15);
  files.set(FCID_SDSC, 0);  // amber, unlike any 2-D palette
  files.set(FCID_SVEW, 23);
  files.write(dir);
}

// The newest columns, clear of the depth scale: x 620 .. 749, rows 40 .. 459 (top first).
constexpr int X0 = 620, X1 = 750, R0 = 40, R1 = 460;

// Share of the pixels of the newest columns whose colour is one of the given palette's.
double PaletteShare(const Shot& s, const COLOR* pPalette) {
  size_t inPalette = 0, all = 0;
  for (int r = R0; r < R1; ++r)
    for (int x = X0; x < X1; ++x, ++all)
      for (U32 k = 0; k < SONAR_PALETTE_COLORS; ++k)
        if (s.top(x, r) == pPalette[k]) {
          ++inPalette;
          break;
        }
  return static_cast<double>(inPalette) / static_cast<double>(all);
}

// Distinct colours of the newest columns.
size_t Colours(const Shot& s) {
  std::vector<bool> seen(65536);
  size_t n = 0;
  for (int r = R0; r < R1; ++r)
    for (int x = X0; x < X1; ++x)
      if (!seen[s.top(x, r)]) seen[s.top(x, r)] = true, ++n;
  return n;
}

// The oldest of the newest columns holds a picture already: more shades than the empty
// history's water colour and the depth lines over it.
bool Filled(const Shot& s) {
  if (s.px.size() != 800u * 480u) return false;
  std::vector<bool> seen(65536);
  size_t n = 0;
  for (int r = R0; r < R1; ++r)
    if (!seen[s.top(X0, r)]) seen[s.top(X0, r)] = true, ++n;
  return n > 3;
}

TEST(PlumbviewE2e, PlumbviewViewShowsTheImagingPicture) {
  UnitProcess unit;
  WriteSetUpUnit(unit.dataDir());
  unit.start({"fake_transducer", "nodisclaimer"});
  ASSERT_TRUE(unit.waitForLine("STARTUP: system start, run state 3"));
  // Imaging pings are long: wait (generously) until the newest 180 columns hold a picture.
  Shot first;
  for (int i = 0; i < 40; ++i) {
    std::this_thread::sleep_for(2s);
    first = Screenshot(unit, "plumbview1.png");
    if (Filled(first)) break;
  }
  std::this_thread::sleep_for(2s);
  const Shot second = Screenshot(unit, "plumbview2.png");
  ASSERT_EQ(first.px.size(), 800u * 480u);
  ASSERT_EQ(second.px.size(), first.px.size());
  // The picture is drawn in the plumbview palette with many of its shades, which the 2-D
  // palette does not hold.
  EXPECT_GT(Colours(second), 8u);
  EXPECT_GT(PaletteShare(second, S_SONARPALETTE_pcPlumbviewPalette(0)), 0.9);
  EXPECT_LT(PaletteShare(second, S_SONARPALETTE_pc2DPalette(1)), 0.5);
  // New columns keep arriving.
  EXPECT_NE(first.px, second.px);
  EXPECT_EQ(unit.waitExit(100ms), -1);
}

// Right after the start most of the history holds no column yet. That part shows the water
// of the view's own palette: not the white of the 2-D background in the plumbview, and not the
// black left in the bitmaps before the palette was loaded in the 2-D view on a white palette.
TEST(PlumbviewE2e, HistoryNotYetFilledShowsThePalettesWater) {
  struct Case {
    U32 view;
    const COLOR* pPalette;  // the palette of the view's picture
    uint16_t foreign;       // the colour the unfilled history must not show
  } cases[] = {
      {23, S_SONARPALETTE_pcPlumbviewPalette(0), 0xFFFF},
      {21, S_SONARPALETTE_pc2DPalette(1), 0x0000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view);
    UnitProcess unit;
    SettingsFiles files = SettingsFiles::SetUpUnit();
    files.set(FCID_SSTS, 15);
    files.set(FCID_SDSC, 0);
    files.set(FCID_SSPL, 1);  // white background
    files.set(FCID_SVEW, c.view);
    files.write(unit.dataDir());
    unit.start({"fake_transducer", "nodisclaimer"});
    ASSERT_TRUE(unit.waitForLine("STARTUP: system start, run state 3"));
    // Wait (generously) until the view is drawn: its newest columns in its palette.
    Shot shot;
    const bool bDrawn = WaitUntil([&] {
      shot = Screenshot(unit, "unfilled.png");
      return shot.px.size() == 800u * 480u && PaletteShare(shot, c.pPalette) > 0.9;
    }, 60s);
    ASSERT_TRUE(bDrawn) << "the view never showed its picture";
    // The older part of the history, clear of the digits, labels and depth scale: whether or
    // not columns reached it yet, hardly any pixel has the foreign colour.
    size_t foreign = 0, all = 0;
    for (int r = 40; r < 300; ++r)
      for (int x = 200; x < 500; ++x, ++all) foreign += shot.top(x, r) == c.foreign;
    EXPECT_LT(static_cast<double>(foreign) / static_cast<double>(all), 0.3);
    EXPECT_EQ(unit.waitExit(100ms), -1);
  }
}

}  // namespace
