// Fish identification and fish history. The returns are synthetic, built here: a surface
// clutter, clear water, fish echoes and a bottom echo; a fish arch is the same echo moving
// up and down over successive pings.
#include "sonar/s_fishid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "graphics/g_icon.h"
#include "graphics/g_fonts.h"
#include "graphics/g_icons.h"
#include "graphics/g_string.h"
#include "platform/host_root.h"
#include "platform/plat_board.h"
#include "services/t_tone.h"
#include "system/task_layer_env.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_task.h"
#include "util/u_wstring.h"

namespace {

constexpr U32 kSamples = 1200;
constexpr float kBottomMetres = 20.0f;  // sample 1051 at 1463 m/s
constexpr U8 kEchoShape[10] = {0, 20, 40, 70, 90, 70, 40, 20, 0, 0};  // added to the base level

// One return of the 200 kHz beam (transmit 20 cycles of 5 us: 100 us).
class SyntheticReturn {
 public:
  SyntheticReturn() : data(33000, 0) {
    ping.Beam = BEAM_HIGH_FREQUENCY;
    ping.u8TransmitCycles = 20;
    ping.u32NumberOfSamples = kSamples;
    ping.pu8TvgdData = data.data();
    ping.pu8RawSonarData = data.data();
    ping.u32SamplePeriodMicroSeconds = 26;
    ping.fDepthMetres = kBottomMetres;
    ping.u32TransmitFrequencyHertz = 200000;
    for (U32 i = 0; i < 30; ++i) data[i] = 200;            // transmit pulse and clutter
    for (U32 i = 1051; i < kSamples; ++i) data[i] = 250;   // the bottom
  }
  // An echo rising to level `low` at `start` with its peak `peak` five samples later.
  SyntheticReturn& Echo(U32 start, U8 peak, U8 low = 60) {
    for (U32 k = 0; k < 9; ++k) data[start + k] = U8(low + (peak - low) * kEchoShape[k] / 90);
    data[start + 4] = peak;
    return *this;
  }
  PING_DESCRIPTOR ping{};
  std::vector<U8> data;
};

void Clear(BITMAP* pBmp) {
  for (S32 y = 0; y < pBmp->pixels_high; ++y)
    for (S32 x = 0; x < pBmp->pixels_wide; ++x) *G_PIXEL_pAddress(pBmp, x, y) = 0;
}

class FishTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitTaskLayerAndDatabase();
    g_u32SpeedOfSoundInWater = 1463;
    S_FISHID_vInitialiseHistory(&history);
  }
  FISH_TARGET_LIST Scan(SyntheticReturn& r, WATER_TYPE water = WATER_FRESH, U8 sensitivity = 5) {
    FISH_TARGET_LIST list{};
    S_FISHID_vScanForFish(&list, &r.ping, water, sensitivity);
    return list;
  }
  static FISH_TARGET Fish(U32 depth, U8 size, BEAM beam = BEAM_HIGH_FREQUENCY) {
    FISH_TARGET f{};
    f.u32DepthInSamples = depth;
    f.u8Size = size;
    f.u8Peak = 150;
    f.beam = beam;
    f.bGlyphPlusThisFish = TRUE;
    f.criteria = {67, 218, FALSE, 175, 1014, 260};
    return f;
  }
  static FISH_TARGET_LIST List(std::vector<FISH_TARGET> fish) {
    FISH_TARGET_LIST l{};
    for (const FISH_TARGET& f : fish) l.target[l.u8NumberOfTargets++] = f;
    return l;
  }
  static void AgeBy(U32 columns) {
    for (U32 k = 0; k < columns; ++k) S_FISHID_vAddEmptyFishTargetListToHistory(&history);
  }
  const FISH_TARGET_LIST& Newest() const { return history.Items[history.u16IndexToMostRecentTargets]; }
  static FISH_TARGET_HISTORY history;
};
FISH_TARGET_HISTORY FishTest::history;

TEST_F(FishTest, EchoesAreSizedAgainstTheThresholdRow) {
  // Fresh 200 kHz, sensitivity 5: small 90, medium 106, large 122; peaks between 67 and 218.
  struct {
    U8 peak;
    int size;  // -1: no fish
  } cases[] = {{66, -1}, {68, 0}, {106, 0}, {107, 1}, {122, 1}, {123, 2}, {217, 2}, {218, -1}};
  for (const auto& c : cases) {
    SyntheticReturn r;
    r.Echo(500, c.peak, 40);
    const FISH_TARGET_LIST list = Scan(r);
    if (c.size < 0) {
      EXPECT_EQ(list.u8NumberOfTargets, 0) << int(c.peak);
      continue;
    }
    ASSERT_EQ(list.u8NumberOfTargets, 1) << int(c.peak);
    const FISH_TARGET& f = list.target[0];
    EXPECT_EQ(f.u8Size, c.size) << int(c.peak);
    EXPECT_EQ(f.u32DepthInSamples, 504u);
    EXPECT_EQ(f.u8Peak, c.peak);
    EXPECT_EQ(f.beam, BEAM_HIGH_FREQUENCY);
    EXPECT_TRUE(f.bGlyphPlusThisFish);
    EXPECT_FALSE(f.bIgnoreThisFish);
    EXPECT_EQ(f.pPreviousInstance, nullptr);
    // Holds of a 100 us pulse at 26 us samples: 1.5 x 100 + 25 and 1000 rounded up to 1014.
    EXPECT_EQ(f.criteria.u32MinElongationUs, 175u);
    EXPECT_EQ(f.criteria.u32MaxElongationUs, 1014u);
    EXPECT_EQ(f.criteria.u32ElongationUs, 9u * 26);  // nine samples at or above the first level
    EXPECT_EQ(f.criteria.u8MinPeakAmplitude, 67);
    EXPECT_EQ(f.criteria.u8MaxPeakAmplitude, 218);
  }
}

TEST_F(FishTest, TheThresholdTableFollowsWaterAndTransducer) {
  struct {
    WATER_TYPE water;
    U8 transducer;
    U8 sensitivity;
    U8 peak;
    int size;
  } cases[] = {
      {WATER_FRESH, 0, 5, 80, 0},         // 200kHzFresh: minimum peak 67
      {WATER_SALT_DEEP, 0, 5, 80, -1},    // 200kHzSalt: minimum peak 93
      {WATER_SALT_SHALLOW, 0, 5, 150, 1}, // 200kHzSalt: medium 146, large 168
      {WATER_FRESH, 11, 5, 60, 0},        // 200kHzFreshODII: minimum peak 55
      {WATER_FRESH, 11, 5, 107, 2},       // large 106
      {WATER_FRESH, 0, 10, 44, 0},        // row 10: small 56, minimum peak 42
      {WATER_FRESH, 0, 0, 84, -1},        // row 0: small 114, minimum peak 85
      {WATER_FRESH, 0, 200, 44, 0},       // a sensitivity past 10 reads row 10
  };
  for (const auto& c : cases) {
    SyntheticReturn r;
    r.ping.u8Transducer = c.transducer;
    r.Echo(500, c.peak, 30);
    const FISH_TARGET_LIST list = Scan(r, c.water, c.sensitivity);
    if (c.size < 0) {
      EXPECT_EQ(list.u8NumberOfTargets, 0) << int(c.peak);
    } else {
      ASSERT_EQ(list.u8NumberOfTargets, 1) << int(c.peak);
      EXPECT_EQ(list.target[0].u8Size, c.size) << int(c.peak);
    }
  }
}

TEST_F(FishTest, OnlyCentredEchoesOfFishLengthInClearWaterCount) {
  SyntheticReturn r;
  // Peak at the start of its echo: not a fish.
  r.data[300] = 60;
  for (U32 k = 1; k < 10; ++k) r.data[300 + k] = U8(160 - 10 * k);
  // Too short (3 samples, 78 us < 131 us) and too long (60 samples > 1267 us).
  r.data[400] = 100, r.data[401] = 150, r.data[402] = 100;
  for (U32 k = 0; k < 60; ++k) r.data[600 + k] = U8(100 + (k < 30 ? k : 60 - k));
  EXPECT_EQ(Scan(r).u8NumberOfTargets, 0);
  // Without eight clear samples above the bottom there is nothing to search.
  SyntheticReturn murky;
  for (U32 i = 0; i < 1051; ++i) murky.data[i] = U8(i % 2 ? 5 : 20);
  murky.Echo(500, 150, 40);
  EXPECT_EQ(Scan(murky).u8NumberOfTargets, 0);
  // An echo in the bottom or below it is not a fish.
  SyntheticReturn deep;
  deep.ping.fDepthMetres = 10.0f;  // sample 526
  deep.data.assign(33000, 0);
  for (U32 i = 526; i < kSamples; ++i) deep.data[i] = 250;
  deep.Echo(700, 150, 40);
  EXPECT_EQ(Scan(deep).u8NumberOfTargets, 0);
}

TEST_F(FishTest, TheSixStrongestAreKeptStrongestFirst) {
  SyntheticReturn r;
  const U8 peaks[8] = {100, 180, 120, 90, 170, 110, 160, 130};
  for (U32 i = 0; i < 8; ++i) r.Echo(100 + 100 * i, peaks[i], 40);
  const FISH_TARGET_LIST list = Scan(r);
  ASSERT_EQ(list.u8NumberOfTargets, 6);
  const U8 want[6] = {180, 170, 160, 130, 120, 110};
  for (U32 i = 0; i < 6; ++i) EXPECT_EQ(list.target[i].u8Peak, want[i]) << i;
  EXPECT_FALSE(list.bSimulatedFishList);
}

TEST_F(FishTest, MergeRaisesNearFishAndDropsTheSeventh) {
  // 0.1524 m at 1463 m/s: (304800 / 1463 + 13) / 26 = 8 samples.
  FISH_TARGET_LIST acc = List({Fish(500, 0), Fish(600, 1)});
  FISH_TARGET_LIST fresh = List({Fish(507, 2), Fish(608, 0), Fish(700, 0)});
  S_FISHID_vMergeFishTargetLists(&acc, &fresh);
  ASSERT_EQ(acc.u8NumberOfTargets, 4);
  EXPECT_EQ(acc.target[0].u8Size, 2);  // raised by the fish 7 samples away
  EXPECT_EQ(acc.target[2].u32DepthInSamples, 608u);
  EXPECT_EQ(acc.target[3].u32DepthInSamples, 700u);
  FISH_TARGET_LIST more = List({Fish(100, 0), Fish(200, 0), Fish(300, 0)});
  more.bSimulatedFishList = TRUE;
  S_FISHID_vMergeFishTargetLists(&acc, &more);
  EXPECT_EQ(acc.u8NumberOfTargets, 6);
  EXPECT_EQ(acc.target[5].u32DepthInSamples, 200u);
  EXPECT_TRUE(acc.bSimulatedFishList);
}

// A fish arch: one fish that rises and sinks again over eleven pings. Every ping is
// scanned, merged into an accumulator column and added to the history; only the newest
// instance stays shown, with the largest size seen.
TEST_F(FishTest, AnArchIsFoundOnEachPingAndDrawnOnceAtItsNewestPosition) {
  const U32 starts[11] = {530, 525, 521, 518, 516, 515, 516, 518, 521, 525, 530};
  const U8 peaks[11] = {100, 110, 120, 130, 140, 150, 140, 130, 120, 110, 100};
  for (U32 ping = 0; ping < 11; ++ping) {
    SyntheticReturn r;
    r.Echo(starts[ping], peaks[ping], 40);
    FISH_TARGET_LIST found = Scan(r);
    ASSERT_EQ(found.u8NumberOfTargets, 1) << ping;
    FISH_TARGET_LIST column{};
    S_FISHID_vMergeFishTargetLists(&column, &found);
    S_FISHID_vAddFishTargetListToHistory(&history, &column);
  }
  U32 shown = 0;
  for (U32 age = 0; age < 11; ++age) {
    const FISH_TARGET_LIST& l = history.Items[(history.u16IndexToMostRecentTargets + 820 - age) % 820];
    ASSERT_EQ(l.u8NumberOfTargets, 1);
    if (!l.target[0].bIgnoreThisFish) ++shown;
    EXPECT_EQ(l.target[0].pPreviousInstance == nullptr, age == 10) << age;
  }
  EXPECT_EQ(shown, 1u);
  EXPECT_FALSE(Newest().target[0].bIgnoreThisFish);
  EXPECT_EQ(Newest().target[0].u32DepthInSamples, 534u);
  EXPECT_EQ(Newest().target[0].u8Size, 2);  // the large size of the arch's top

  // Drawn once, around the newest column, at the fish's depth.
  std::array<COLOR, 16> palette;
  palette.fill(0xFFFF);
  G_ICON_vSetIconPalette(palette.data());
  BITMAP* pBmp = G_BUFFERS_pCreateBitmap(200, 120, nullptr, nullptr);
  Clear(pBmp);
  S_FISHID_vDrawStandardFishHistory(pBmp, &history, 10, 150, 0, 119, 0, 1200, U_NONE, 0, FALSE);
  // One large icon (20 x 11) centred on column 150, its lower edge at y + 1 with
  // y = 120 - 534 x 120 / 1200 = 67; the clip ends at the newest column. Its depth label
  // hangs under it.
  S32 left = 1000, right = -1, low = 1000, high = -1, labelLeft = 1000, labelTop = -1;
  for (S32 y = 0; y < 120; ++y) {
    for (S32 x = 0; x < 200; ++x) {
      if (*G_PIXEL_pAddress(pBmp, x, y) == 0) continue;
      if (y < 68) {
        labelLeft = std::min(labelLeft, x), labelTop = std::max(labelTop, y);
        continue;
      }
      left = std::min(left, x), right = std::max(right, x), low = std::min(low, y), high = std::max(high, y);
    }
  }
  EXPECT_GE(left, 140);
  EXPECT_LE(left, 142);
  EXPECT_EQ(right, 150);
  EXPECT_GE(low, 68);
  EXPECT_LE(high, 78);
  EXPECT_GE(high - low, 6);
  EXPECT_EQ(labelTop, 67);
  EXPECT_GE(labelLeft, 130);
  G_BUFFERS_vFreeBitmap(pBmp);
}

TEST_F(FishTest, LinksReachTwelveColumnsBack) {
  for (U32 empties : {11u, 12u}) {
    S_FISHID_vInitialiseHistory(&history);
    FISH_TARGET_LIST first = List({Fish(500, 1)});
    S_FISHID_vAddFishTargetListToHistory(&history, &first);
    for (U32 k = 0; k < empties; ++k) S_FISHID_vAddEmptyFishTargetListToHistory(&history);
    FISH_TARGET_LIST again = List({Fish(505, 0)});
    S_FISHID_vAddFishTargetListToHistory(&history, &again);
    EXPECT_EQ(Newest().target[0].pPreviousInstance != nullptr, empties == 11) << empties;
  }
}

TEST_F(FishTest, LinkingRulesForDeeperIgnoredAndHighFrequencyMatches) {
  FISH_TARGET_LIST older = List({Fish(500, 2, BEAM_HIGH_FREQUENCY)});
  S_FISHID_vAddFishTargetListToHistory(&history, &older);
  FISH_TARGET* const pOld = &history.Items[history.u16IndexToMostRecentTargets].target[0];
  // Step 8 samples per column of age; the cap is (914400 / 1463 + 13) / 26 = 24. A fish at
  // the same place on the low beam links, takes beam 1 and the larger size.
  FISH_TARGET_LIST next = List({Fish(503, 0, BEAM_LOW_FREQUENCY)});
  S_FISHID_vAddFishTargetListToHistory(&history, &next);
  EXPECT_EQ(Newest().target[0].pPreviousInstance, pOld);
  EXPECT_EQ(Newest().target[0].beam, BEAM_HIGH_FREQUENCY);
  EXPECT_EQ(Newest().target[0].u8Size, 2);
  EXPECT_TRUE(pOld->bIgnoreThisFish);
  // More than 16 samples deeper than its (not ignored) match: the new one is ignored and the
  // older one keeps the larger size. Three columns back (age 2) the allowed distance is 24.
  S_FISHID_vInitialiseHistory(&history);
  for (U32 k = 0; k < 3; ++k) S_FISHID_vAddEmptyFishTargetListToHistory(&history);
  FISH_TARGET_LIST shallow = List({Fish(480, 0)});
  S_FISHID_vAddFishTargetListToHistory(&history, &shallow);
  S_FISHID_vAddEmptyFishTargetListToHistory(&history);
  S_FISHID_vAddEmptyFishTargetListToHistory(&history);
  FISH_TARGET_LIST deeper = List({Fish(500, 2)});  // 20 samples deeper
  S_FISHID_vAddFishTargetListToHistory(&history, &deeper);
  const FISH_TARGET& f = Newest().target[0];
  ASSERT_NE(f.pPreviousInstance, nullptr);
  EXPECT_TRUE(f.bIgnoreThisFish);
  EXPECT_EQ(f.pPreviousInstance->u8Size, 2);
  EXPECT_FALSE(f.pPreviousInstance->bIgnoreThisFish);
}

TEST_F(FishTest, AnUnlinkedFishThatFailsItsCriteriaIsRemovedAtOnce) {
  FISH_TARGET weak = Fish(500, 0);
  weak.criteria.u32ElongationUs = 150;  // accepted by the scan (>= 131) but below 175
  FISH_TARGET fine = Fish(700, 1);
  FISH_TARGET_LIST list = List({weak, fine});
  S_FISHID_vAddFishTargetListToHistory(&history, &list);
  const FISH_TARGET& removed = Newest().target[0];
  EXPECT_TRUE(removed.bIgnoreThisFish);
  EXPECT_TRUE(removed.criteria.bRemovedFish);
  // Its link is only a mark, on its own ring entry.
  EXPECT_EQ(removed.pPreviousInstance, &removed);
  EXPECT_FALSE(Newest().target[1].bIgnoreThisFish);
  EXPECT_EQ(Newest().target[1].pPreviousInstance, nullptr);
  // Removed fish are never linked to.
  FISH_TARGET_LIST again = List({Fish(502, 0)});
  S_FISHID_vAddFishTargetListToHistory(&history, &again);
  EXPECT_EQ(Newest().target[0].pPreviousInstance, nullptr);
}

TEST_F(FishTest, DuplicateMovesTheFishAndEmptyColumnsWrap) {
  FISH_TARGET_LIST list = List({Fish(500, 1), Fish(600, 2)});
  S_FISHID_vAddFishTargetListToHistory(&history, &list);
  const U16 source = history.u16IndexToMostRecentTargets;
  S_FISHID_vDuplicateFishTargetListInHistory(&history);
  ASSERT_EQ(Newest().u8NumberOfTargets, 2);
  for (U32 i = 0; i < 2; ++i) {
    EXPECT_EQ(Newest().target[i].pPreviousInstance, &history.Items[source].target[i]);
    EXPECT_TRUE(history.Items[source].target[i].bIgnoreThisFish);
    EXPECT_FALSE(Newest().target[i].bIgnoreThisFish);
  }
  history.u16IndexToMostRecentTargets = 819;
  S_FISHID_vAddEmptyFishTargetListToHistory(&history);
  EXPECT_EQ(history.u16IndexToMostRecentTargets, 0);
  history.u16IndexToMostRecentTargets = 819;
  S_FISHID_vDuplicateFishTargetListInHistory(&history);
  EXPECT_EQ(history.u16IndexToMostRecentTargets, 0);
}

// The extent of what was drawn below row `below` (exclusive): left, right, lowest, highest.
struct Extent {
  S32 left = 100000, right = -1, low = 100000, high = -1;
  S32 Width() const { return right - left + 1; }
  S32 Height() const { return high - low + 1; }
};
Extent DrawnBelow(BITMAP* pBmp, S32 below) {
  Extent e;
  for (S32 y = 0; y < below; ++y)
    for (S32 x = 0; x < pBmp->pixels_wide; ++x)
      if (*G_PIXEL_pAddress(pBmp, x, y) != 0)
        e.left = std::min(e.left, x), e.right = std::max(e.right, x), e.low = std::min(e.low, y), e.high = std::max(e.high, y);
  return e;
}

// The text engine with the Latin faces, for the labels.
void InitText() {
  ASSERT_TRUE(G_TRUETYPE_bInit());
  G_TRUETYPE_vSelectFontSet(0);
}
const FONT_DEF* LabelFont() { return myriad_pro_bold_size14_font_def_ptr; }
S32 TextWidth(const char* pc) {
  char wide[64];
  U_WSTRING_vAscii2Unicode(wide, pc, 0, FALSE);
  return S32(G_STRING_u32GetWidth(LabelFont(), wide));
}

// A labelled fish is drawn with a box under its icon as wide as its text and five pixels
// more: the text is the depth in the display unit, one decimal below 9.95.
TEST_F(FishTest, LabelsShowTheDepthInTheDisplayUnitUnderTheIcon) {
  std::array<COLOR, 16> palette;
  palette.fill(0xFFFF);
  G_ICON_vSetIconPalette(palette.data());
  InitText();
  ASSERT_GT(TextWidth("10"), 0);
  ASSERT_NE(TextWidth("9.9"), TextWidth("10"));
  struct {
    U32 depth;  // samples: 0.019019 m each at 1463 m/s
    UNIT_TYPE units;
    const char* text;
  } cases[] = {
      {523, U_METRES, "9.9"},  // 9.947 m
      {524, U_METRES, "10"},   // 9.966 m
      {100, U_FEET, "6.2"},    // 1.902 m
      {523, U_FEET, "33"},     // 32.63 ft
  };
  const S32 boxHeight = 23 - S32(G_FONTS_u32GetAscenderHeight(LabelFont()));
  for (const auto& k : cases) {
    S_FISHID_vInitialiseHistory(&history);
    FISH_TARGET_LIST list = List({Fish(k.depth, 1)});
    S_FISHID_vAddFishTargetListToHistory(&history, &list);
    AgeBy(50);  // column 50: clear of the clip at the newest column
    BITMAP* pBmp = G_BUFFERS_pCreateBitmap(200, 240, nullptr, nullptr);
    Clear(pBmp);
    // 0..1200 samples onto rows 239..0: the icon's lower edge at 240 - depth / 5 + 1.
    S_FISHID_vDrawStandardFishHistory(pBmp, &history, 0, 100, 0, 239, 0, 1200, k.units, 0x07E0, FALSE);
    const S32 iconLow = 240 - S32(k.depth) / 5 + 1;
    const Extent label = DrawnBelow(pBmp, iconLow);
    EXPECT_EQ(label.Width(), TextWidth(k.text) + 5) << k.text;
    EXPECT_EQ(label.Height(), boxHeight) << k.text;
    EXPECT_EQ(label.high, iconLow - 1) << k.text;          // right under the icon
    EXPECT_NEAR((label.left + label.right) / 2.0, 50, 2) << k.text;  // centred on the column
    G_BUFFERS_vFreeBitmap(pBmp);
  }
  // Without the label flag (the side beams' fish) only the icon is drawn.
  S_FISHID_vInitialiseHistory(&history);
  FISH_TARGET plain = Fish(500, 1);
  plain.bGlyphPlusThisFish = FALSE;
  FISH_TARGET_LIST list = List({plain});
  S_FISHID_vAddFishTargetListToHistory(&history, &list);
  AgeBy(50);
  BITMAP* pBmp = G_BUFFERS_pCreateBitmap(200, 240, nullptr, nullptr);
  Clear(pBmp);
  S_FISHID_vDrawStandardFishHistory(pBmp, &history, 0, 100, 0, 239, 0, 1200, U_METRES, 0x07E0, FALSE);
  EXPECT_EQ(DrawnBelow(pBmp, 240 - 100 + 1).right, -1);
  G_BUFFERS_vFreeBitmap(pBmp);
}

// Over a locked bottom the label tells the fish's height above that column's bottom.
TEST_F(FishTest, BottomLockLabelsShowTheHeightAboveTheBottom) {
  std::array<COLOR, 16> palette;
  palette.fill(0xFFFF);
  G_ICON_vSetIconPalette(palette.data());
  InitText();
  static FULL_SCREEN_TSU store{};
  store.u32NextFreeColumn = 5;
  for (TSU_STORE_COLUMN& c : store.aTsuStore) c.u32SmoothedDepthInSamples = 1000;
  FISH_TARGET_LIST list = List({Fish(900, 1)});  // 100 samples: 1.9 m above the bottom
  S_FISHID_vAddFishTargetListToHistory(&history, &list);
  AgeBy(50);
  BITMAP* pBmp = G_BUFFERS_pCreateBitmap(200, 480, nullptr, nullptr);
  Clear(pBmp);
  // 200 samples above and 40 below the bottom onto the lowest 240 rows: the fish lies at
  // 480 - 240 x (900 + 200 - 1000) / 240 = 380, its icon from row 381 up.
  S_FISHID_vDrawBottomLockFishHistory(pBmp, &history, &store, 0, 100, 240, 200, 40, U_METRES, 0x07E0);
  const Extent label = DrawnBelow(pBmp, 381);
  EXPECT_EQ(label.Width(), TextWidth("1.9") + 5);
  EXPECT_EQ(label.high, 380);
  G_BUFFERS_vFreeBitmap(pBmp);
}

TEST_F(FishTest, PlumbviewFishAreKeptButNotDrawn) {
  FISH_TARGET_LIST list = List({Fish(500, 2, BEAM_PLUMBVIEW)});
  S_FISHID_vAddFishTargetListToHistory(&history, &list);
  EXPECT_EQ(Newest().u8NumberOfTargets, 1);
  BITMAP* pBmp = G_BUFFERS_pCreateBitmap(100, 100, nullptr, nullptr);
  Clear(pBmp);
  S_FISHID_vDrawStandardFishHistory(pBmp, &history, 0, 50, 0, 99, 0, 1200, U_NONE, 0, FALSE);
  const POINT a = {50, 50}, b = {99, 99};
  S_FISHID_vDrawVerticalFishHistory(&history, pBmp, &a, &b, 1200, U_NONE, FALSE);
  for (S32 y = 0; y < 100; ++y)
    for (S32 x = 0; x < 100; ++x) ASSERT_EQ(*G_PIXEL_pAddress(pBmp, x, y), 0) << x << "," << y;
  G_BUFFERS_vFreeBitmap(pBmp);
}

TEST_F(FishTest, TheAlarmSignalsOneToneForTheSizesAsked) {
  struct {
    FISH_SIZE_ALARM alarm;
    std::vector<U8> sizes;
    SEMA want;  // 0: none
  } cases[] = {
      {FISH_SIZE_ALARM_OFF, {2}, 0},
      {FISH_SIZE_ALARM_L, {2, 1, 0}, SEMA_FISH_ALARM_LARGE},
      {FISH_SIZE_ALARM_L, {1, 0}, 0},
      {FISH_SIZE_ALARM_ML, {1, 0}, SEMA_FISH_ALARM_MEDIUM},
      {FISH_SIZE_ALARM_ML, {0}, 0},
      {FISH_SIZE_ALARM_SML, {0}, SEMA_FISH_ALARM_SMALL},
      {FISH_SIZE_ALARM_SML, {}, 0},
  };
  const SEMA all[] = {SEMA_FISH_ALARM_LARGE, SEMA_FISH_ALARM_MEDIUM, SEMA_FISH_ALARM_SMALL};
  for (const auto& c : cases) {
    S_FISHID_vInitialiseHistory(&history);
    std::vector<FISH_TARGET> fish;
    for (U32 i = 0; i < c.sizes.size(); ++i) fish.push_back(Fish(200 + 100 * i, c.sizes[i]));
    FISH_TARGET_LIST list = List(fish);
    S_FISHID_vAddFishTargetListToHistory(&history, &list);
    S_FISHID_vCheckAlarm(&history, c.alarm);
    for (SEMA s : all) {
      EXPECT_EQ(L_SEMA_GetWaitingTaskID(s) == -5, s == c.want) << c.alarm << " sema " << s;
      L_SEMA_SetPending(s);
    }
  }
  // A fish linked to an earlier instance is not new.
  S_FISHID_vInitialiseHistory(&history);
  FISH_TARGET_LIST first = List({Fish(500, 2)}), second = List({Fish(502, 2)});
  S_FISHID_vAddFishTargetListToHistory(&history, &first);
  S_FISHID_vAddFishTargetListToHistory(&history, &second);
  S_FISHID_vCheckAlarm(&history, FISH_SIZE_ALARM_SML);
  for (SEMA s : all) EXPECT_EQ(L_SEMA_GetWaitingTaskID(s), -4);
}

}  // namespace

// ---- The alarm heard: the tone task plays the fish tones on the host buzzer, whose log
// holds one line per frequency written (0: the buzzer closed).

namespace {

// The tone task is reached only through its slot's weak entry: link its module in.
__attribute__((used)) void (*const kToneEntry)(void) = T_TONE_vMain;

std::vector<int> BuzzerFrequencies() {
  std::vector<int> hz;
  std::istringstream in(TEST_sReadFile(PLAT_BOARD_sBuzzerLog()));
  unsigned long long ms = 0;
  int f = 0;
  while (in >> ms >> f) hz.push_back(f);
  return hz;
}

// Waits until the log holds n entries and stays so for a while (the burst is over).
bool BuzzerSettled(size_t n) {
  using namespace std::chrono_literals;
  const auto end = std::chrono::steady_clock::now() + 5s;
  while (BuzzerFrequencies().size() < n) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(5ms);
  }
  std::this_thread::sleep_for(300ms);
  return BuzzerFrequencies().size() == n;
}

class FishAlarmTone : public FishTest {
 protected:
  void SetUp() override {
    TEST_sUseFreshRoot();
    FishTest::SetUp();
    L_MBOX_DefineSema(M_TONE, SEMA_MBOX_TONE);
  }
  void TearDown() override { EXPECT_EQ(TEST_nEndTasks(), 0); }
};

}  // namespace

TEST_F(FishAlarmTone, ANewFishSoundsItsToneOnTheBuzzer) {
  ASSERT_EQ(L_TASK_Start(TONETASK), 0);
  ASSERT_TRUE(BuzzerSettled(2));  // the start tone
  std::remove(PLAT_BOARD_sBuzzerLog().c_str());

  // A large fish found in a return, new in the newest column: the large-fish tone, four
  // times.
  SyntheticReturn first;
  first.Echo(500, 150, 40);
  FISH_TARGET_LIST found = Scan(first);
  ASSERT_EQ(found.u8NumberOfTargets, 1);
  ASSERT_EQ(found.target[0].u8Size, 2);
  S_FISHID_vAddFishTargetListToHistory(&history, &found);
  S_FISHID_vCheckAlarm(&history, FISH_SIZE_ALARM_L);
  ASSERT_TRUE(BuzzerSettled(8));
  EXPECT_EQ(BuzzerFrequencies(), (std::vector<int>{2090, 0, 2090, 0, 2090, 0, 2090, 0}));
  std::remove(PLAT_BOARD_sBuzzerLog().c_str());

  // The same fish on the next ping is linked to it: silence.
  SyntheticReturn second;
  second.Echo(502, 150, 40);
  FISH_TARGET_LIST again = Scan(second);
  S_FISHID_vAddFishTargetListToHistory(&history, &again);
  S_FISHID_vCheckAlarm(&history, FISH_SIZE_ALARM_SML);
  EXPECT_TRUE(BuzzerSettled(0));

  // A new medium fish elsewhere, with the alarm for medium and large: the smaller fish tone.
  SyntheticReturn third;
  third.Echo(502, 150, 40).Echo(300, 110, 40);
  FISH_TARGET_LIST more = Scan(third);
  S_FISHID_vAddFishTargetListToHistory(&history, &more);
  S_FISHID_vCheckAlarm(&history, FISH_SIZE_ALARM_ML);
  ASSERT_TRUE(BuzzerSettled(4));
  const std::vector<int> hz = BuzzerFrequencies();
  EXPECT_NE(hz[0], 2090);
  EXPECT_EQ(hz[1], 0);
  EXPECT_EQ(hz[2], hz[0]);
}
