// Sonar palettes and gray-scale tables of the sonar views. The palettes are constant data;
// the history task's setting reactions load them into the colour table and rebuild the
// tables, which the column intake and the draw callbacks then read.
#include "sonarview/s_sonarpalette.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <initializer_list>

#include "system/h_database.h"

namespace {

// A value type, so the constexpr builders below can copy a finished palette, change entries in the
// copy and leave the source untouched. The colour-table loads take SONAR_PALETTE_COLORS entries
// from data(), so the size and the loads stay in step.
typedef std::array<COLOR, SONAR_PALETTE_COLORS> PALETTE;

struct Rgb {
  int r, g, b;  // 0..255
};

// Packs to 5-6-5 bits by dropping the low 3 bits of red and blue and the low 2 of green: 255, 160,
// 0 gives 31, 40, 0 and so 0xFD00. The channels must lie in 0..255, as nothing is masked and a
// larger green would run into the red bits.
constexpr COLOR s_Pack(int r, int g, int b) {
  return static_cast<COLOR>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// A palette whose 31 ramp entries run evenly through the key colours (weak to strong), with
// the background in entry 0.
template <size_t N>
constexpr PALETTE s_Ramp(COLOR colorBackground, const Rgb (&keys)[N]) {
  // Value-initialised because a constexpr function may not leave the array unset; each entry is
  // then written once below.
  PALETTE p{};
  p[0] = colorBackground;
  for (U32 i = 1; i < SONAR_PALETTE_COLORS; ++i) {
    // Works in thirtieths of a key interval to stay in integers. Entry 1 gives t = 0, the first
    // key, and entry 31 gives t = 30 * (N - 1), the last key with f = 0. With three keys, entry 16
    // gives t = 30 and hits the middle key exactly.
    const int t = static_cast<int>(i - 1) * static_cast<int>(N - 1);  // position x 30
    const size_t k = static_cast<size_t>(t / 30);
    const int f = t % 30;
    const Rgb a = keys[k];
    // At entry 31 k is already N - 1, so the upper key is clamped to the last one instead of
    // reading past the array; f is 0 there, so its value has no effect.
    const Rgb b = keys[k + 1 < N ? k + 1 : k];
    // Multiplies before dividing so the fraction is not lost, and in signed int because a channel
    // may fall along the ramp. For keys 224 and 40 at entry 16, f is 15 and the channel is 224 -
    // 184 * 15 / 30 = 132.
    p[i] = s_Pack(a.r + (b.r - a.r) * f / 30, a.g + (b.g - a.g) * f / 30, a.b + (b.b - a.b) * f / 30);
  }
  return p;
}

// Takes the palette by value, so entries 1..31 are those of the source and only the copy's
// background changes. A change to a white-background palette thus carries over to its black twin.
constexpr PALETTE s_WithBackground(PALETTE p, COLOR colorBackground) {
  p[0] = colorBackground;
  return p;
}

// Banded flasher palette: entries from..to (inclusive) of each band take its colour.
constexpr PALETTE s_Bands(std::initializer_list<std::array<U32, 3>> bands) {
  // Entries that no band covers stay 0, which is black. The flasher palettes rely on this for
  // entry 0, since their bands start at 1.
  PALETTE p{};
  // Bands are applied in list order, so where two overlap the later one wins. The upper bound is
  // inclusive and must not exceed 31.
  for (const auto& band : bands)
    for (U32 i = band[0]; i <= band[1]; ++i) p[i] = static_cast<COLOR>(band[2]);
  return p;
}

constexpr COLOR WHITE = 0xFFFF;
constexpr COLOR BLACK = 0x0000;

// ---- 2-D palettes (entries 0..31). A white-background palette and its black twin differ
// only in entry 0.
constexpr PALETTE acSonarPalette1WhiteBG = {
    0xFFFF, 0x0000, 0x0007, 0x0009, 0x000C, 0x100F, 0x2812, 0x3812, 0x5012, 0x6012, 0x780F,
    0x880B, 0xA007, 0xB003, 0xC800, 0xD800, 0xF000, 0xF880, 0xF8E0, 0xF960, 0xF9E0, 0xFA60,
    0xFB60, 0xFBE0, 0xFC60, 0xFCE0, 0xFD60, 0xFDE0, 0xFE60, 0xFEE0, 0xFF60, 0xFFE0};
// Five keys lie 7.5 entries apart, so only keys 0, 2 and 4 land exactly on an entry (1, 16 and
// 31). Keys 1 and 3 fall between two entries and appear only as blends close to them.
constexpr PALETTE acSonarPalette2WhiteBG =
    s_Ramp(WHITE, {Rgb{160, 200, 255}, Rgb{0, 64, 255}, Rgb{0, 200, 80}, Rgb{255, 255, 0}, Rgb{255, 0, 0}});
// Seven keys lie exactly 5 entries apart, so each appears unblended, at entries 1, 6, 11 and so on
// to 31.
constexpr PALETTE acSonarPalette3WhiteBG = s_Ramp(
    WHITE, {Rgb{0, 0, 96}, Rgb{0, 96, 255}, Rgb{0, 224, 224}, Rgb{0, 200, 0}, Rgb{255, 255, 0}, Rgb{255, 96, 0},
            Rgb{224, 0, 0}});
constexpr PALETTE acSonarPaletteOriginalWhiteBG =
    s_Ramp(WHITE, {Rgb{128, 192, 255}, Rgb{0, 0, 255}, Rgb{0, 160, 0}, Rgb{255, 224, 0}, Rgb{255, 0, 0}, Rgb{128, 48, 0}});
constexpr PALETTE acSonarPaletteGrayWhiteBG = s_Ramp(WHITE, {Rgb{224, 224, 224}, Rgb{40, 40, 40}});
constexpr PALETTE acSonarPaletteGrayInvWhiteBG = s_Ramp(WHITE, {Rgb{24, 24, 24}, Rgb{240, 240, 240}});
constexpr PALETTE acSonarPaletteGreenWhiteBG = s_Ramp(WHITE, {Rgb{200, 255, 200}, Rgb{0, 224, 0}, Rgb{0, 64, 0}});
constexpr PALETTE acSonarPalette1BlackBG = s_WithBackground(acSonarPalette1WhiteBG, BLACK);
constexpr PALETTE acSonarPalette2BlackBG = s_WithBackground(acSonarPalette2WhiteBG, BLACK);
constexpr PALETTE acSonarPalette3BlackBG = s_WithBackground(acSonarPalette3WhiteBG, BLACK);
constexpr PALETTE acSonarPaletteOriginalBlackBG = s_WithBackground(acSonarPaletteOriginalWhiteBG, BLACK);
constexpr PALETTE acSonarPaletteGrayBlackBG = s_WithBackground(acSonarPaletteGrayWhiteBG, BLACK);
constexpr PALETTE acSonarPaletteGrayInvBlackBG = s_WithBackground(acSonarPaletteGrayInvWhiteBG, BLACK);
constexpr PALETTE acSonarPaletteGreenBlackBG = s_WithBackground(acSonarPaletteGreenWhiteBG, BLACK);
constexpr PALETTE acSonarPaletteAmber1 = s_Ramp(BLACK, {Rgb{48, 24, 0}, Rgb{255, 160, 0}, Rgb{255, 240, 160}});
constexpr PALETTE acSonarPaletteAmber2 = s_Ramp(BLACK, {Rgb{64, 16, 0}, Rgb{224, 96, 0}, Rgb{255, 200, 0}});
constexpr PALETTE acSonarPaletteRedGreenYellow =
    s_Ramp(BLACK, {Rgb{96, 0, 0}, Rgb{255, 0, 0}, Rgb{0, 224, 0}, Rgb{255, 255, 0}});
constexpr PALETTE acSonarPaletteBlueGreenYellowWhiteBG =
    s_Ramp(WHITE, {Rgb{0, 0, 160}, Rgb{0, 160, 255}, Rgb{0, 224, 64}, Rgb{255, 255, 0}});
constexpr PALETTE acSonarPaletteBlueGreenYellowBlackBG = s_WithBackground(acSonarPaletteBlueGreenYellowWhiteBG, BLACK);
constexpr PALETTE acFlasherSonarPalette1 = s_Bands({{1, 10, 0x07E0}, {11, 20, 0xFFE0}, {21, 31, 0xF800}});
constexpr PALETTE acFlasherSonarPalette2 = s_Bands({{1, 10, 0xFFE0}, {11, 20, 0x07E0}, {21, 31, 0xF800}});
// Six bands over 31 entries: the first takes 6 entries and the other five take 5 each.
constexpr PALETTE acFlasherSonarPalette3 = s_Bands(
    {{1, 6, 0x01FF}, {7, 11, 0x07FE}, {12, 16, 0x0FE0}, {17, 21, 0xFFE0}, {22, 26, 0xFC80}, {27, 31, 0xF800}});

// A palette with its background kind. The flag is not derived from the colours, so it must agree
// with entry 0 of the palette: the background colour that the views read comes from the flag,
// while the colour table gets entry 0.
struct PALETTE_2D {
  const PALETTE* pPalette;
  bool bWhiteBackground;
};

// Indexed by 'SSPL'; values without a row of their own use row 1.
constexpr PALETTE_2D a2DPalettes[] = {
    {&acSonarPalette1WhiteBG, true},        {&acSonarPalette1WhiteBG, true},
    {&acSonarPalette2WhiteBG, true},        {&acSonarPalette3WhiteBG, true},
    {&acSonarPaletteOriginalWhiteBG, true}, {&acSonarPaletteGrayWhiteBG, true},
    {&acSonarPaletteGrayInvWhiteBG, true},  {&acSonarPaletteGreenWhiteBG, true},
    {&acSonarPalette1BlackBG, false},       {&acSonarPalette2BlackBG, false},
    {&acSonarPalette3BlackBG, false},       {&acSonarPaletteOriginalBlackBG, false},
    {&acSonarPaletteGrayBlackBG, false},    {&acSonarPaletteGrayInvBlackBG, false},
    {&acSonarPaletteGreenBlackBG, false},   {&acSonarPaletteAmber1, false},
    {&acSonarPaletteAmber2, false},         {&acSonarPaletteRedGreenYellow, false},
    {&acSonarPaletteBlueGreenYellowWhiteBG, true}, {&acSonarPaletteBlueGreenYellowBlackBG, false},
    {&acFlasherSonarPalette1, false},       {&acFlasherSonarPalette2, false},
    {&acFlasherSonarPalette3, false},
};
constexpr U32 PALETTES_2D = sizeof a2DPalettes / sizeof a2DPalettes[0];
// The row number is the stored setting value, so a row inserted in the middle would give existing
// settings another palette. The assertion makes a change in the number of rows deliberate.
static_assert(PALETTES_2D == 23);

// ---- Plumbview palettes (entries 200..231), from the weakest return to the strongest.
constexpr PALETTE s_Gray() {
  PALETTE p{};
  // Green has 6 bits against 5 for red and blue, so its level is doubled to keep the grey neutral.
  // The same formula for i = 31 would give green 62 of 63 (0xFFDF), which is why the last entry is
  // set to full white apart from the loop.
  for (U32 i = 0; i < SONAR_PALETTE_COLORS - 1; ++i) p[i] = static_cast<COLOR>(i << 11 | (2 * i) << 5 | i);
  p[SONAR_PALETTE_COLORS - 1] = 0xFFFF;
  return p;
}
template <size_t N>
constexpr PALETTE s_FullRamp(const Rgb (&keys)[N]) {
  // The 0 passed as background is only a placeholder that is replaced below. In these palettes
  // entry 0 is a colour for a return, not a background: with a first key of 0, 32, 0, entry 0
  // becomes 0x0080 and entry 1 is 0x0100.
  PALETTE p = s_Ramp(0, keys);
  // Entry 0 is the weakest return, one step before the first ramp colour.
  p[0] = s_Pack(keys[0].r / 2, keys[0].g / 2, keys[0].b / 2);
  return p;
}

constexpr PALETTE acSideScanPaletteInv = s_FullRamp({Rgb{255, 255, 255}, Rgb{128, 128, 128}, Rgb{0, 0, 0}});
constexpr PALETTE acSideScanPaletteGray = s_Gray();
constexpr PALETTE acSideScanPaletteGreen = s_FullRamp({Rgb{0, 32, 0}, Rgb{0, 160, 32}, Rgb{200, 255, 200}});
constexpr PALETTE acSideScanPaletteBrown = s_FullRamp({Rgb{32, 16, 0}, Rgb{140, 80, 24}, Rgb{255, 224, 176}});
constexpr PALETTE acSideScanPaletteBlue = s_FullRamp({Rgb{0, 0, 40}, Rgb{0, 96, 200}, Rgb{200, 232, 255}});
constexpr PALETTE acSideScanPaletteAmber1 = s_FullRamp({Rgb{24, 8, 0}, Rgb{200, 112, 0}, Rgb{255, 232, 144}});
constexpr PALETTE acSideScanPaletteAmber2 = s_FullRamp({Rgb{40, 16, 0}, Rgb{240, 128, 0}, Rgb{255, 255, 224}});
constexpr PALETTE acSideScanPaletteGreenRed = s_FullRamp({Rgb{0, 40, 0}, Rgb{0, 200, 0}, Rgb{255, 255, 0}, Rgb{255, 0, 0}});
constexpr PALETTE acSideScanPaletteGreenBlue = s_FullRamp({Rgb{0, 48, 0}, Rgb{0, 192, 96}, Rgb{0, 128, 255}, Rgb{224, 240, 255}});
constexpr PALETTE acSideScanPaletteOrangeRedPurple =
    s_FullRamp({Rgb{48, 16, 0}, Rgb{255, 128, 0}, Rgb{224, 0, 0}, Rgb{160, 0, 200}});
constexpr PALETTE acSideScanPaletteRedYellowBlue =
    s_FullRamp({Rgb{64, 0, 0}, Rgb{255, 0, 0}, Rgb{255, 255, 0}, Rgb{0, 96, 255}});
constexpr PALETTE acSideScanPaletteBlueYellow = s_FullRamp({Rgb{0, 0, 64}, Rgb{0, 96, 255}, Rgb{255, 255, 0}});

// Indexed by 'SDSC'; 0, 6 and values without a row give Amber1.
constexpr const PALETTE* aPlumbviewPalettes[] = {
    &acSideScanPaletteAmber1,    &acSideScanPaletteInv,        &acSideScanPaletteGray,
    &acSideScanPaletteGreen,     &acSideScanPaletteBrown,      &acSideScanPaletteBlue,
    &acSideScanPaletteAmber1,    &acSideScanPaletteAmber2,     &acSideScanPaletteGreenRed,
    &acSideScanPaletteGreenBlue, &acSideScanPaletteOrangeRedPurple, &acSideScanPaletteRedYellowBlue,
    &acSideScanPaletteBlueYellow,
};
// Bounds the lookups by 'SDSC', so a palette added at the end of the array becomes selectable
// without another change here.
constexpr U32 PALETTES_PLUMBVIEW = sizeof aPlumbviewPalettes / sizeof aPlumbviewPalettes[0];

constexpr COLOR FREQUENCY_INDICATOR_ON_WHITE = 0x4208;
constexpr COLOR FREQUENCY_INDICATOR_ON_BLACK = 0x8410;

// Set together by T_N_HISTORY_vSet2DColorTable and read through the getters from other tasks. Each
// is atomic by itself, not as a pair, so a reader may briefly see the new background with the old
// indicator colour.
std::atomic<COLOR> s_BackGroundColor{WHITE};
std::atomic<COLOR> s_colorFrequencyIndicator{FREQUENCY_INDICATOR_ON_WHITE};

// Static storage, so the pointers that the table getters hand out stay valid for the whole run; a
// rebuild changes the contents in place.
GRAYSCALE_TABLE StandardBeamGrayScaleTable;
S32 StandardBeamGrayScaleIndexTable[256];
// Entry 0 has two sources: the family rebuild writes it as level 0 and the single rebuild
// overwrites it alone. Entries 1..74 then keep what the last family rebuild left in them.
GRAYSCALE_TABLE SidescanGrayScaleTable[IMAGING_GRAYSCALE_TABLES];
GRAYSCALE_TABLE PlumbviewGrayScaleTable[IMAGING_GRAYSCALE_TABLES];

// Passed through as the last argument of the gray-scale calculation. Family and single rebuilds
// use different values for the same view, so they are not interchangeable.
constexpr U8 FLAGS_FLANKVIEW_FAMILY = 4;
constexpr U8 FLAGS_PLUMBVIEW_FAMILY = 5;
constexpr U8 FLAGS_FLANKVIEW_SINGLE = 3;
constexpr U8 FLAGS_PLUMBVIEW_SINGLE = 2;

// Start scale of a family rebuild: s + 10, or 0 below -10.
U8 s_u8FamilyStart(S32 s) { return s < -10 ? 0 : static_cast<U8>(s + 10); }

// All tables of the family share start scale, gamma and contrast and differ only in k, which goes
// into the argument that the standard table uses for its white-line level. A sensitivity of -10
// starts at 0 and one of 20 at 30.
void s_vRebuildFamily(GRAYSCALE_TABLE* pFamily, S32 s, U8 u8Gamma, U8 u8Contrast, U8 u8Flags) {
  const U8 u8Start = s_u8FamilyStart(s);
  for (U32 k = 0; k < IMAGING_GRAYSCALE_TABLES; ++k)
    S_GRAYSCALE_vRecalulateGrayScaleTable(&pFamily[k], u8Start, u8Gamma, u8Contrast, POST_PROCESS_SIDESCAN,
                                          static_cast<U8>(k), u8Flags);
}

// The single rebuild: entry 0 with (s + 10) mod 256.
void s_vRebuildSingle(GRAYSCALE_TABLE* pTable, S32 s, U8 u8Gamma, U8 u8Contrast, U8 u8Flags) {
  S_GRAYSCALE_vRecalulateGrayScaleTable(pTable, static_cast<U8>((s + 10) & 0xFF), u8Gamma, u8Contrast,
                                        POST_PROCESS_SIDESCAN, 0, u8Flags);
}

}  // namespace

// Returns constant data of 32 entries that the caller must not free. A value of 23 or more falls
// back to row 1, so the result is never null.
const COLOR* S_SONARPALETTE_pc2DPalette(U32 u32Palette) {
  return a2DPalettes[u32Palette < PALETTES_2D ? u32Palette : 1].pPalette->data();
}

// As for the 2-D palettes, but the fallback is row 0: a value of 13 or more gives Amber1.
const COLOR* S_SONARPALETTE_pcPlumbviewPalette(U32 u32Color) {
  return aPlumbviewPalettes[u32Color < PALETTES_PLUMBVIEW ? u32Color : 0]->data();
}

void T_N_HISTORY_vSet2DColorTable(COLOR_PALETTE_ID) {
  // Row 0 is used when the fetch leaves the variable unwritten; it holds the same palette as the
  // fallback row 1.
  U32 u32Palette = 0;
  H_DATABASE_bFetchU32(FCID_SSPL, &u32Palette, nullptr, nullptr);
  const PALETTE_2D& p = a2DPalettes[u32Palette < PALETTES_2D ? u32Palette : 1];
  // Loads the colours first and then sets the two single colours from the same row, so all three
  // agree once the function returns. Changing the palette any other way would leave the background
  // of the views behind.
  COLOR_vSetColorTableSection(COLOR_INDEX_SONAR, SONAR_PALETTE_COLORS, p.pPalette->data());
  s_BackGroundColor = p.bWhiteBackground ? WHITE : BLACK;
  s_colorFrequencyIndicator = p.bWhiteBackground ? FREQUENCY_INDICATOR_ON_WHITE : FREQUENCY_INDICATOR_ON_BLACK;
}

void T_N_HISTORY_vSetSonarColorTable(U32 u32Color) {
  COLOR_vSetColorTableSection(COLOR_INDEX_IMAGING, SONAR_PALETTE_COLORS, S_SONARPALETTE_pcPlumbviewPalette(u32Color));
}

namespace {

constexpr S32 THUMB_W = PALETTE_THUMBNAIL_WIDTH, THUMB_H = PALETTE_THUMBNAIL_HEIGHT;
constexpr COLOR THUMB_FRAME = 0x8410;

// One thumbnail: an RGBA image stream (rows from the bottom, every pixel plain and opaque).
struct Thumbnail {
  // The icon points into this object's own pixel array. A Thumbnail must therefore be built where
  // it will stay: a copy or move would leave the icon pointing at the old pixels.
  std::array<U8, THUMB_W * THUMB_H * 4> au8Pixels{};
  ICON icon{};
};

// The strip: 3 columns of each of the 32 colours inside a 1-pixel frame.
void s_vBuildThumbnail(Thumbnail& t, const COLOR* pColors) {
  for (S32 row = 0; row < THUMB_H; ++row) {
    for (S32 x = 0; x < THUMB_W; ++x) {
      // The frame overlays the strip and does not add to it, so it covers column 0 and column 95.
      // The first and last colours therefore show two columns each and the others three.
      const bool bFrame = row == 0 || row == THUMB_H - 1 || x == 0 || x == THUMB_W - 1;
      // 96 columns divided by 3 give indices 0..31 exactly; the minimum keeps the index inside the
      // palette should the width ever grow.
      const COLOR c = bFrame ? THUMB_FRAME : pColors[std::min<S32>(x / 3, SONAR_PALETTE_COLORS - 1)];
      // Four bytes per pixel, row by row: row 1, column 5 starts at byte (96 + 5) * 4 = 404 and
      // shows colour 5 / 3 = 1.
      U8* p = &t.au8Pixels[static_cast<size_t>(row * THUMB_W + x) * 4];
      // Shifts the 5-6-5 channels back up to 8 bits with the low bits left at 0, so white comes
      // out as 248, 252, 248 and not as 255 throughout.
      p[0] = static_cast<U8>(((c >> 11) & 0x1F) << 3);
      p[1] = static_cast<U8>(((c >> 5) & 0x3F) << 2);
      p[2] = static_cast<U8>((c & 0x1F) << 3);
      p[3] = 255;
    }
  }
  // Set from the address of t itself, which is why the callers build directly in the final array.
  t.icon = ICON{t.au8Pixels.data(), nullptr, THUMB_W, THUMB_H, ICON_PNG_IMAGE32};
}

}  // namespace

const ICON* S_SONARPALETTE_pThumbnail2D(U32 u32Palette) {
  // The static initialiser runs once, on the first call, and C++ makes other threads wait for it.
  // It builds the thumbnails of all rows then, so later calls are a plain lookup.
  static const std::array<Thumbnail, PALETTES_2D>* s_pThumbs = [] {
    // Allocated once and never freed, so the icon pointers given to menus stay valid until the
    // process ends, whatever the order of static destruction.
    auto* p = new std::array<Thumbnail, PALETTES_2D>;
    for (U32 k = 0; k < PALETTES_2D; ++k) s_vBuildThumbnail((*p)[k], a2DPalettes[k].pPalette->data());
    return p;
  }();
  return &(*s_pThumbs)[u32Palette < PALETTES_2D ? u32Palette : 1].icon;
}

const ICON* S_SONARPALETTE_pThumbnailPlumbview(U32 u32Color) {
  // Same scheme as the 2-D thumbnails: built in place and kept for the whole run. Rows 0 and 6
  // name the same palette but get a thumbnail each, so the index needs no mapping.
  static const std::array<Thumbnail, PALETTES_PLUMBVIEW>* s_pThumbs = [] {
    auto* p = new std::array<Thumbnail, PALETTES_PLUMBVIEW>;
    for (U32 k = 0; k < PALETTES_PLUMBVIEW; ++k) s_vBuildThumbnail((*p)[k], aPlumbviewPalettes[k]->data());
    return p;
  }();
  return &(*s_pThumbs)[u32Color < PALETTES_PLUMBVIEW ? u32Color : 0].icon;
}

COLOR S_SONARPALETTE_colorBackGround(void) { return s_BackGroundColor; }
COLOR S_SONARPALETTE_colorFrequencyIndicator(void) { return s_colorFrequencyIndicator; }

GRAYSCALE_TABLE* S_SONARPALETTE_pStandardTable(void) { return &StandardBeamGrayScaleTable; }
GRAYSCALE_TABLE* S_SONARPALETTE_pSidescanTable(U32 n) {
  // An index of 75 or more gives null and not entry 0, so a caller with a computed level has to
  // test the result.
  return n < IMAGING_GRAYSCALE_TABLES ? &SidescanGrayScaleTable[n] : nullptr;
}
GRAYSCALE_TABLE* S_SONARPALETTE_pPlumbviewTable(U32 n) {
  return n < IMAGING_GRAYSCALE_TABLES ? &PlumbviewGrayScaleTable[n] : nullptr;
}

void S_SONARPALETTE_vInitTables(void) {
  // Only the standard table has an index table here; the imaging families run with a null pointer.
  // The pointer is attached once and the rebuild functions in this file do not set it again, so
  // this must come before the first of them.
  StandardBeamGrayScaleTable.ps32IndexTable = StandardBeamGrayScaleIndexTable;
  for (GRAYSCALE_TABLE& t : SidescanGrayScaleTable) t.ps32IndexTable = nullptr;
  for (GRAYSCALE_TABLE& t : PlumbviewGrayScaleTable) t.ps32IndexTable = nullptr;
}

void S_SONARPALETTE_vResetForTests(void) {
  // Emptying the tables also drops the attached index table, so a test that needs it must call
  // S_SONARPALETTE_vInitTables again.
  StandardBeamGrayScaleTable = {};
  for (S32& s : StandardBeamGrayScaleIndexTable) s = 0;
  for (GRAYSCALE_TABLE& t : SidescanGrayScaleTable) t = {};
  for (GRAYSCALE_TABLE& t : PlumbviewGrayScaleTable) t = {};
  s_BackGroundColor = WHITE;
  s_colorFrequencyIndicator = FREQUENCY_INDICATOR_ON_WHITE;
}

void S_SONARPALETTE_vRebuildStandardTable(U8 u8Sensitivity, U8 u8Gamma, U8 u8Contrast, POST_PROCESS_MODE eBottomView,
                                          U8 u8WhiteLineLevel) {
  // Unlike the imaging rebuilds, which fix the mode to side-scan, this passes on the caller's
  // bottom view and white-line level and uses the sensitivity as it is, without the offset of 10.
  S_GRAYSCALE_vRecalulateGrayScaleTable(&StandardBeamGrayScaleTable, u8Sensitivity, u8Gamma, u8Contrast, eBottomView,
                                        u8WhiteLineLevel, 0);
}

BOOLEAN T_N_HISTORY_bCalculateFlankviewGrayScaleTable(S32 s32Sensitivity, U8 u8Gamma, U8 u8Contrast) {
  s_vRebuildFamily(SidescanGrayScaleTable, s32Sensitivity, u8Gamma, u8Contrast, FLAGS_FLANKVIEW_FAMILY);
  return TRUE;
}

BOOLEAN T_N_HISTORY_bCalculatePlumbviewGrayScaleTable(S32 s32Sensitivity, U8 u8Gamma, U8 u8Contrast) {
  s_vRebuildFamily(PlumbviewGrayScaleTable, s32Sensitivity, u8Gamma, u8Contrast, FLAGS_PLUMBVIEW_FAMILY);
  return TRUE;
}

void S_SONARPALETTE_vRebuildSideScanTables(FOURCHARID fcidFrequency, S32 s32Sensitivity, U8 u8FvGamma,
                                           U8 u8FvContrast) {
  // The frequency decides how much is refreshed: one value rebuilds every level, any other touches
  // entry 0 only. Readers of entry 0 are current after either branch.
  if (fcidFrequency == FCID_SSF1)
    T_N_HISTORY_bCalculateFlankviewGrayScaleTable(s32Sensitivity, u8FvGamma, u8FvContrast);
  else
    s_vRebuildSingle(&SidescanGrayScaleTable[0], s32Sensitivity, u8FvGamma, u8FvContrast, FLAGS_FLANKVIEW_SINGLE);
}

void S_SONARPALETTE_vRebuildPlumbviewTables(FOURCHARID fcidFrequency, S32 s32Sensitivity, U8 u8PvGamma,
                                            U8 u8PvContrast, U8 u8FvGamma, U8 u8FvContrast) {
  // u8FvGamma and u8FvContrast count only in the single rebuild and the plumbview pair only in the
  // family rebuild, so a caller must supply all four whichever frequency is set.
  if (fcidFrequency == FCID_SSF1)
    T_N_HISTORY_bCalculatePlumbviewGrayScaleTable(s32Sensitivity, u8PvGamma, u8PvContrast);
  else  // the single table takes the flankview gamma and contrast
    s_vRebuildSingle(&PlumbviewGrayScaleTable[0], s32Sensitivity, u8FvGamma, u8FvContrast, FLAGS_PLUMBVIEW_SINGLE);
}
