// The transducer plugged into the host's sonar gives every view the unit registers for it a
// picture: a set-up unit with the transducer selected and plugged in, its views stepped
// through with VIEW (until the first comes round again), each shows sonar returns within a
// bounded time; and a transducer plugged in while the unit runs is taken the same way.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <numeric>
#include <set>
#include <utility>
#include <string>
#include <thread>
#include <vector>

#include "e2e_helpers.h"
#include "graphics/g_bitmap.h"
#include "graphics/g_color.h"
#include "graphics/g_truetype.h"
#include "sonarview/s_depthscale.h"
#include "system/h_database.h"
#include "system/task_layer_env.h"
#include "util/language.h"
#include "util/u_wstring.h"
#include "unit_process.h"

namespace {

using namespace std::chrono_literals;

// Pixels outside the screen's eight commonest colours: the speckle and shading of sonar
// returns. A pane without returns is a few flat fills and the edges of its labels (under
// 3,000 such pixels); a view with returns has well over 10,000 once its history has filled.
// The colour bar at the right edge of the 2-D views is left out: it has as many colours as
// returns and would pass a view with none.
size_t ReturnPixels(const Shot& s) {
  std::vector<size_t> counts(65536);
  for (size_t i = 0; i < s.px.size(); ++i)
    if (s.w <= 0 || static_cast<int>(i % static_cast<size_t>(s.w)) < s.w - 40) ++counts[s.px[i]];
  std::partial_sort(counts.begin(), counts.begin() + 8, counts.end(), std::greater<>());
  return std::accumulate(counts.begin() + 8, counts.end(), size_t{0});
}
constexpr size_t kPicture = 8000;

// A label text as the sonar views draw it: the pixels (column, row from the top) the text
// colour covers, and the pixels around them that the text leaves untouched. Anti-aliased
// edge pixels belong to neither, so the mask does not depend on what lies under the label.
// They are kept as one list of probes (column, row, whether it is a stroke), strokes and gaps
// taken in turn, so that a place is given up after a few probes whether it lies on the plain
// ground or on a patch of the text colour (the 2-D view's water is one). Empty when the text
// drew no stroke.
struct TextMask {
  struct Probe {
    int dx, dy;
    bool bStroke;
  };
  std::vector<Probe> probes;
  size_t nInkGapsAllowed = 0;  // one gap in twenty may be inked
  int w = 0, h = 0;
};

TextMask MaskOf(const std::string& text, U32 u32FontSize) {
  // The text engine of this process, in the unit's language (English) at every call: another
  // test of the process may have drawn in another language's font set since.
  static const bool s_bText = [] {
    InitTaskLayerAndDatabase();
    return G_TRUETYPE_bInit() != FALSE;
  }();
  EXPECT_TRUE(s_bText);
  G_TRUETYPE_vSelectFontSet(0);
  H_DATABASE_bUpdateValueU32(FCID_SLNG, LANGUAGE_ENGLISH, P_NORMAL);
  U_WSTRING_vUpdateCurrentLanguage();
  constexpr int W = 320, H = 48;
  constexpr COLOR GROUND = 0x0841;
  BITMAP* pBitmap = G_BUFFERS_pCreateBitmap(W, H, nullptr, nullptr);
  COLOR* px = reinterpret_cast<COLOR*>(pBitmap->pBuffer);
  const int pitch = static_cast<int>(pBitmap->__u32PixelWidthOfBuffer);
  for (int r = 0; r < H; ++r) std::fill(px + r * pitch, px + r * pitch + W, GROUND);
  S_DEPTHSCALE_vPutText(pBitmap, 4, 12, S_DEPTHSCALE_pBoldFont(u32FontSize), text.c_str());
  const COLOR ink = gCOLOR_pcolColorTable[35];
  int x0 = W, x1 = -1, r0 = H, r1 = -1;
  for (int r = 0; r < H; ++r)
    for (int x = 0; x < W; ++x)
      if (px[r * pitch + x] != GROUND) x0 = std::min(x0, x), x1 = std::max(x1, x), r0 = std::min(r0, r), r1 = std::max(r1, r);
  std::vector<TextMask::Probe> strokes, gaps;
  for (int r = r0; r <= r1; ++r)
    for (int x = x0; x <= x1; ++x) {
      const COLOR c = px[r * pitch + x];
      if (c == ink) strokes.push_back({x - x0, r - r0, true});
      if (c == GROUND) gaps.push_back({x - x0, r - r0, false});
    }
  G_BUFFERS_vFreeBitmap(pBitmap);
  TextMask m;
  m.w = x1 - x0 + 1;
  m.h = r1 - r0 + 1;
  if (strokes.empty()) return m;
  m.nInkGapsAllowed = gaps.size() / 20;
  for (size_t i = 0; i < std::max(strokes.size(), gaps.size()); ++i) {
    if (i < strokes.size()) m.probes.push_back(strokes[i]);
    if (i < gaps.size()) m.probes.push_back(gaps[i]);
  }
  return m;
}

// Whether the text stands somewhere on the screen: every pixel of its strokes in the text
// colour and (almost) none of the pixels between them, so a patch of strong returns in the
// same colour does not pass for it.
bool ShowsText(const Shot& s, const TextMask& m) {
  const COLOR ink = gCOLOR_pcolColorTable[35];
  if (m.probes.empty()) return false;
  for (int r = 0; r + m.h <= s.h; ++r)
    for (int x = 0; x + m.w <= s.w; ++x) {
      const uint16_t* pPlace = s.px.data() + static_cast<ptrdiff_t>(r) * s.w + x;
      size_t nInkGaps = 0;
      bool bShown = true;
      for (const auto& [dx, dy, bStroke] : m.probes) {
        const bool bInk = pPlace[dy * s.w + dx] == ink;
        if (bStroke ? !bInk : (bInk && ++nInkGaps > m.nInkGapsAllowed)) {
          bShown = false;
          break;
        }
      }
      if (bShown) return true;
    }
  return false;
}

// The labels a view of the transducer must show (text, font size): the frequency label of
// each beam it draws and, over a down-looking picture, the depth scale's upper range 0. The 2-D
// frequency is that of the 200 kHz class beam (210 kHz on the wide-band transducers), or
// of the low-frequency beam in the dual-beam view's low pane; the imaging views show
// their 462 kHz element as "455 kHz".
std::vector<std::pair<std::string, U32>> LabelsOf(U32 u32Transducer, const std::string& view) {
  const bool bWideBand = u32Transducer >= 27 && u32Transducer <= 35 && u32Transducer != 32;
  const std::string high = std::string(bWideBand ? "210" : "200") + " kHz";
  const std::string low = u32Transducer == 15 ? "455 kHz" : "83 kHz";
  // The wide-band imaging transducers' label may read as the sweep band of the element,
  // by the ping-mode transducer items; their imaging labels are not checked here.
  const bool bWideBandImaging = u32Transducer == 30 || u32Transducer == 31 || u32Transducer == 35;
  const std::string imaging = "455 kHz";
  const std::pair<std::string, U32> scale = {"0", 21};
  if (view == "21") return {{high, 17}, scale};
  if (view == "22") return {scale};  // no frequency label without the A-scope column
  if (view == "32") return {{high, 17}};
  if (view == "33") return {{low, 14}, {"200 kHz", 14}, scale};  // the dual-beam view's small top labels
  if (bWideBandImaging && view == "23") return {scale};
  if (bWideBandImaging && view == "24") return {};
  if (bWideBandImaging && view == "26") return {{high, 17}, scale};
  if (view == "23") return {{imaging, 17}, scale};
  if (view == "24") return {{imaging, 17}};
  if (view == "26") return {{high, 17}, {imaging, 17}, scale};
  return {};
}

// Waits (at most 90 s: the sanitizer build pings slowly on a loaded machine, and a range
// change starts the history afresh) until the view on screen shows returns and every label
// it must show; what is still missing then, empty when nothing is.
std::string MissingFromView(const UnitProcess& unit, const std::string& name,
                            const std::vector<std::pair<std::string, U32>>& labels) {
  std::vector<TextMask> masks;
  for (const auto& [text, size] : labels) masks.push_back(MaskOf(text, size));
  const auto deadline = std::chrono::steady_clock::now() + 90s;
  std::string missing;
  while (std::chrono::steady_clock::now() < deadline) {
    const Shot shot = Screenshot(unit, name);
    missing = ReturnPixels(shot) >= kPicture ? "" : " returns";
    for (size_t i = 0; i < labels.size(); ++i)
      if (!ShowsText(shot, masks[i])) missing += " label \"" + labels[i].first + "\"";
    if (missing.empty()) return "";
    std::this_thread::sleep_for(500ms);
  }
  return missing;
}

// Steps through every view with VIEW and checks each one; the views seen.
std::vector<std::string> CheckEveryView(const UnitProcess& unit, U32 u32Transducer, const std::string& tag) {
  std::vector<std::string> views;
  const std::string first = ReadItem(unit, "CVEW").value;
  EXPECT_NE(first, "");
  std::string view = first;
  for (int i = 0; i < 12; ++i) {
    views.push_back(view);
    EXPECT_EQ(MissingFromView(unit, "xdcr" + tag + "-view" + view + ".png", LabelsOf(u32Transducer, view)), "")
        << "transducer " << tag << " view " << view;
    Key(unit, "VIEW");
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    std::string next = ReadItem(unit, "CVEW").value;
    while (next == view && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(200ms);
      next = ReadItem(unit, "CVEW").value;
    }
    if (next == first || next == view) break;
    view = next;
  }
  return views;
}

// Starts a set-up unit with transducer `selected` chosen in its settings and `plugged` in the
// sonar ("none" or an id).
void StartWith(UnitProcess& unit, U32 u32Selected, const std::string& plugged) {
  SettingsFiles files = SettingsFiles::SetUpUnit();
  files.set(FCID_SSTS, u32Selected);
  files.set(FCID_SVSS, 1);  // the dual-beam view takes part in the VIEW cycle
  files.write(unit.dataDir());
  setenv("UNIT_TRANSDUCER", plugged.c_str(), 1);
  unit.start({"nodisclaimer"});
  unsetenv("UNIT_TRANSDUCER");
  ASSERT_TRUE(unit.waitForLine("STARTUP: system start, run state 3"));
}

// Whether the unit reads a depth now (IDEP valid) equals bWant within 60 s.
bool DepthBecomes(const UnitProcess& unit, bool bWant) {
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  for (;;) {
    std::string line;
    Unitctl(unit, "item IDEP", &line);
    if ((line.find(" valid") != std::string::npos) == bWant) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(500ms);
  }
}

// One transducer of each kind with the views the unit registers for it: 1, 2-D 200/83 kHz
// only; 10, 2-D with side imaging (its plumbview drawn from the sides); 15, the default, 2-D
// 200/455 kHz with down imaging; 26, 2-D with side and down imaging; 27, the ice transducer;
// 31, wide-band 2-D with side and down imaging.
// The 2-D views are the full view (21), zoom (32), large digits (22) and, with a second 2-D
// beam, the dual beam (33); the imaging views are plumbview (23), plumbview beside 2-D (26)
// and flankview (24).
using ViewSet = std::set<std::string>;
class TransducerViews : public ::testing::TestWithParam<std::pair<U32, ViewSet>> {};
INSTANTIATE_TEST_SUITE_P(Kinds, TransducerViews,
                         ::testing::Values(std::pair<U32, ViewSet>{1, {"21", "32", "22", "33"}},
                                           std::pair<U32, ViewSet>{10, {"21", "32", "22", "33", "23", "26", "24"}},
                                           std::pair<U32, ViewSet>{15, {"21", "32", "22", "33", "23", "26"}},
                                           std::pair<U32, ViewSet>{26, {"21", "32", "22", "33", "23", "26", "24"}},
                                           std::pair<U32, ViewSet>{27, {"21", "32", "22"}},
                                           std::pair<U32, ViewSet>{31, {"21", "32", "22", "23", "26", "24"}}),
                         [](const auto& info) { return "Transducer" + std::to_string(info.param.first); });

TEST_P(TransducerViews, EveryViewOfThePluggedTransducerHasAPicture) {
  const auto [u32Transducer, expected] = GetParam();
  UnitProcess unit;
  ASSERT_NO_FATAL_FAILURE(StartWith(unit, u32Transducer, std::to_string(u32Transducer)));
  // the digital depth comes from the plugged transducer's own pings
  EXPECT_TRUE(DepthBecomes(unit, true)) << "transducer " << u32Transducer << ": no depth";
  const std::vector<std::string> views = CheckEveryView(unit, u32Transducer, std::to_string(u32Transducer));
  EXPECT_EQ(std::set<std::string>(views.begin(), views.end()), expected) << "transducer " << u32Transducer;
  unit.signal(SIGTERM);
  EXPECT_EQ(unit.waitExit(), 2);
}

// A unit out of the box knows only its default transducer (its quick set-up offers that one
// alone), whatever is plugged in: with the ice transducer, a 2-D one, its first view is one
// that transducer feeds, with returns and the default transducer's labels.
TEST(TransducerViewsNewUnitE2e, FirstViewIsOneThePluggedTransducerFeeds) {
  UnitProcess unit;
  ASSERT_EQ(Unitctl(unit, "first-run"), 0);
  setenv("UNIT_TRANSDUCER", "27", 1);
  unit.start({"nodisclaimer"});
  unsetenv("UNIT_TRANSDUCER");
  ASSERT_TRUE(unit.waitForLine("STARTUP: system start, run state 3"));
  // The quick set-up opens over the first view; EXIT closes it.
  ASSERT_TRUE(WaitUntil([&] { return ReadItem(unit, "CMNU").value == "1"; }, 60s)) << "no quick set-up";
  Key(unit, "EXIT");
  ASSERT_TRUE(WaitUntil([&] { return ReadItem(unit, "CMNU").value == "0"; }, 60s)) << "the quick set-up stays";
  const std::string view = ReadItem(unit, "CVEW").value;
  EXPECT_EQ(view, "21");
  EXPECT_EQ(MissingFromView(unit, "new-unit-xdcr27-view" + view + ".png", LabelsOf(15, view)), "");
  unit.signal(SIGTERM);
  EXPECT_EQ(unit.waitExit(), 2);
}

// Started with nothing plugged in, the unit finds no depth; the transducer plugged in while
// it runs gives it one and its views their returns, and unplugging it again loses the depth.
TEST(TransducerSwapE2e, PluggedInWhileRunning) {
  UnitProcess unit;
  ASSERT_NO_FATAL_FAILURE(StartWith(unit, 1, "none"));
  std::this_thread::sleep_for(5s);
  EXPECT_TRUE(DepthBecomes(unit, false));
  ASSERT_EQ(Unitctl(unit, "transducer 1"), 0);
  EXPECT_TRUE(DepthBecomes(unit, true));
  CheckEveryView(unit, 1, "1-plugged");
  ASSERT_EQ(Unitctl(unit, "transducer none"), 0);
  EXPECT_TRUE(DepthBecomes(unit, false));
  EXPECT_EQ(Unitctl(unit, "transducer banana"), 2);
  unit.signal(SIGTERM);
  EXPECT_EQ(unit.waitExit(), 2);
}

}  // namespace
