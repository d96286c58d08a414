// Fish identification and fish history. The scan and the merge into the accumulators run
// on the processing task; the history updates, the drawing and the alarm run inside the
// history's column intake (processing task) and in the view task's draw callbacks.
// RES_FISHID serialises them; it may be taken while an accumulator mutex is held, and
// nothing here takes an accumulator mutex.
#include "sonar/s_fishid.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

#include "graphics/g_box.h"
#include "graphics/g_fonts.h"
#include "graphics/g_icons.h"
#include "graphics/g_string.h"
#include "sonar/s_transducer.h"
#include "system/error.h"
#include "system/u_reset.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_sema.h"
#include "ui/t_info.h"
#include "util/u_convert.h"
#include "util/u_wstring.h"

// Three sizes per beam, in beam order: s_pFishIcon indexes with beam * 3 + size, so entries must
// not be moved.
const ICON* const FishIconsHorizontal[12] = {
    &SmfishClr_icon, &MedfishClr_icon, &LrgfishClr_icon, &Smfish_icon,   &Medfish_icon,   &Lrgfish_icon,
    &fish_scl_icon,  &fish_mcl_icon,   &fish_lcl_icon,   &fish_scr_icon, &fish_mcr_icon, &fish_lcr_icon,
};
// Same layout as the horizontal table, but both flank beams share one set of icons.
const ICON* const FishIconsVertical[12] = {
    &SmfishClr_icon,  &MedfishClr_icon, &LrgfishClr_icon, &Smfish_icon,    &Medfish_icon,    &Lrgfish_icon,
    &VertFishS_icon,  &VertFishM_icon,  &VertFishL_icon,  &VertFishS_icon, &VertFishM_icon, &VertFishL_icon,
};

namespace {

// ---- Thresholds ----------------------------------------------------------------------

typedef struct tag_FISH_SIZE_THRESHOLD {
  // A peak above u8Large is a large fish, above u8Medium a medium one, otherwise small. u8Small is
  // not a size limit by itself: three quarters of it is the weakest peak the scan accepts.
  U8 u8Small, u8Medium, u8Large;
} FISH_SIZE_THRESHOLD;

// One row per fish sensitivity 0..10 ('SSFS').
typedef struct tag_FISH_SIZING_TABLE {
  // Five quarters of this, at most 255, is the level an echo must stay below: 175 gives 218, while
  // 208 would give 260 and is held at 255.
  U8 u8MaxPeak;
  FISH_SIZE_THRESHOLD Table[11];
} FISH_SIZING_TABLE;

// In the threshold tables the levels fall from row to row, so a higher sensitivity accepts weaker
// echoes and also sizes the same echo larger.
constexpr FISH_SIZING_TABLE FishThresholdTable50kHzSalt = {208, {{120, 128, 136}, {109, 117, 125}, {99, 107, 115}, {89, 97, 105}, {79, 87, 95}, {69, 77, 85}, {58, 66, 74}, {48, 56, 64}, {38, 46, 54}, {28, 36, 44}, {18, 26, 34}}};
constexpr FISH_SIZING_TABLE FishThresholdTable83kHzSaltODII = {178, {{109, 117, 125}, {99, 107, 115}, {89, 97, 105}, {79, 87, 95}, {69, 77, 85}, {58, 66, 74}, {48, 56, 64}, {38, 46, 54}, {28, 36, 44}, {17, 25, 33}, {7, 15, 23}}};
constexpr FISH_SIZING_TABLE FishThresholdTable83kHzSalt = {208, {{130, 138, 146}, {120, 128, 136}, {109, 117, 125}, {99, 107, 115}, {89, 97, 105}, {79, 87, 95}, {69, 77, 85}, {58, 66, 74}, {48, 56, 64}, {38, 46, 54}, {28, 36, 44}}};
constexpr FISH_SIZING_TABLE FishThresholdTable200kHzSaltODII = {198, {{164, 178, 194}, {152, 170, 188}, {140, 158, 178}, {124, 146, 168}, {108, 132, 156}, {92, 118, 144}, {78, 102, 128}, {66, 88, 110}, {56, 76, 94}, {41, 68, 94}, {28, 55, 83}}};
constexpr FISH_SIZING_TABLE FishThresholdTable200kHzSalt = {208, {{180, 192, 204}, {176, 188, 200}, {164, 178, 194}, {152, 170, 188}, {140, 158, 178}, {124, 146, 168}, {108, 132, 156}, {92, 118, 144}, {78, 102, 128}, {66, 88, 110}, {56, 76, 94}}};
constexpr FISH_SIZING_TABLE FishThresholdTableLatevo455kHzSalt = {208, {{176, 188, 200}, {164, 178, 194}, {152, 170, 188}, {140, 158, 178}, {124, 146, 168}, {108, 132, 156}, {92, 118, 144}, {78, 102, 128}, {66, 88, 110}, {56, 76, 94}, {48, 64, 80}}};
constexpr FISH_SIZING_TABLE FishThresholdTableZiveZize455kHzSalt = FishThresholdTableLatevo455kHzSalt;
constexpr FISH_SIZING_TABLE FishThresholdTableZiveZize455kHzFresh = {175, {{106, 122, 138}, {102, 118, 134}, {98, 114, 130}, {90, 106, 122}, {82, 98, 114}, {74, 90, 106}, {66, 82, 98}, {60, 76, 92}, {56, 72, 88}, {52, 68, 84}, {48, 64, 80}}};
constexpr FISH_SIZING_TABLE FishThresholdTableLatevo455kHzFresh = FishThresholdTableZiveZize455kHzFresh;
constexpr FISH_SIZING_TABLE FishThresholdTable200kHzFresh = {175, {{114, 130, 146}, {110, 126, 142}, {106, 122, 138}, {102, 118, 134}, {98, 114, 130}, {90, 106, 122}, {82, 98, 114}, {74, 90, 106}, {66, 82, 98}, {60, 76, 92}, {56, 72, 88}}};
constexpr FISH_SIZING_TABLE FishThresholdTable200kHzFreshODII = {166, {{106, 122, 138}, {102, 118, 134}, {98, 114, 130}, {90, 106, 122}, {82, 98, 114}, {74, 90, 106}, {66, 82, 98}, {60, 76, 92}, {56, 72, 88}, {50, 66, 82}, {44, 60, 76}}};
constexpr FISH_SIZING_TABLE FishThresholdTable83kHzFresh = {175, {{82, 89, 98}, {77, 84, 93}, {72, 79, 88}, {66, 74, 82}, {61, 69, 77}, {55, 63, 71}, {50, 58, 66}, {45, 53, 61}, {39, 47, 55}, {34, 42, 50}, {28, 36, 44}}};
constexpr FISH_SIZING_TABLE FishThresholdTable83kHzFreshODII = {157, {{72, 79, 88}, {66, 74, 82}, {61, 69, 77}, {55, 63, 71}, {50, 58, 66}, {45, 53, 61}, {39, 47, 55}, {34, 42, 50}, {28, 36, 44}, {23, 31, 39}, {18, 26, 34}}};
constexpr FISH_SIZING_TABLE FishThresholdTable50kHzFresh = {175, {{72, 80, 88}, {66, 74, 82}, {61, 69, 77}, {55, 63, 71}, {50, 58, 66}, {45, 53, 61}, {39, 47, 55}, {34, 42, 50}, {28, 36, 44}, {23, 31, 39}, {18, 26, 34}}};

// The rise per sample that starts an echo, valid below the given sample.
typedef struct tag_SLOPETESTVALUE {
  U8 u8MinimumSlope;
  U32 u32ValidUntilSample;
} SLOPETESTVALUE;

// The first row whose limit lies above the sample applies, so the limits must rise. Sample 239
// needs a rise of more than 5, sample 240 of more than 4.
constexpr SLOPETESTVALUE FishSlopeTestValues[] = {{5, 240}, {4, 800}, {3, 2240}, {2, 0xFFFFFFFFu}};

constexpr U32 s_u32MaxCandidates = 12;
constexpr U32 s_u32NearbySamples = 16;  // a fish this much deeper than its match is a new one
constexpr U32 s_u32LinkAges = 12;       // columns looked back for an earlier instance

// One echo found by the scan.
typedef struct tag_FISH_CANDIDATE {
  U32 u32StartIndex;
  U32 u32PeakIndex;
  // Length of the echo from its first sample to the first one below the starting level, in whole
  // sample periods.
  U32 u32ElongationMicroSeconds;
  U8 u8Peak;
} FISH_CANDIDATE;

typedef struct tag_POTENTIAL_FISH_TARGET_LIST {
  U8 u8NumberOfTargets;
  FISH_TARGET target[s_u32MaxCandidates];
} POTENTIAL_FISH_TARGET_LIST;

// Scratch list shared by all scans. It is filled, sorted and copied out under a single hold of
// RES_FISHID; letting go in between would allow another scan to overwrite it.
POTENTIAL_FISH_TARGET_LIST ListOfPotentialTargets;

// Holds RES_FISHID for one scope.
class FishLock {
 public:
  // The public functions take the lock once and then call helpers that do not lock. Keep new
  // helpers that way, and do not call one public function from another while holding it.
  FishLock() { L_MUTEX_LockWait(RES_FISHID); }
  ~FishLock() { L_MUTEX_Unlock(RES_FISHID); }
  FishLock(const FishLock&) = delete;
  FishLock& operator=(const FishLock&) = delete;
};

// Compares first, because the plain unsigned difference would wrap to a huge value when b is
// larger.
U32 s_u32Distance(U32 a, U32 b) { return a > b ? a - b : b - a; }

// Samples of the two-way time of x micrometres of depth: (x / c + 13) / 26.
U32 s_u32SamplesOfMicrometres(U32 u32Micrometres) {
  // A sound speed of 0 is replaced by 1 to avoid a division by zero.
  const U32 c = std::max<U32>(g_u32SpeedOfSoundInWater, 1);
  // The argument works as the whole path there and back, so 304,800 stands for 0.1524 m of depth.
  // Adding 13 rounds to the nearest 26 us sample: at 1500 m/s, 203 + 13 = 216 gives 8 samples.
  return (u32Micrometres / c + 13) / 26;
}

U8 s_u8MinimumSlope(U32 u32Sample) {
  for (const SLOPETESTVALUE& row : FishSlopeTestValues)
    if (u32Sample < row.u32ValidUntilSample) return row.u8MinimumSlope;
  return FishSlopeTestValues[std::size(FishSlopeTestValues) - 1].u8MinimumSlope;
}

const FISH_SIZING_TABLE& s_SizingTable(const PING_DESCRIPTOR* pReturn, bool bSalt) {
  const U8 t = pReturn->u8Transducer;
  switch (pReturn->Beam) {
    case BEAM_LOW_FREQUENCY:
      // Only an exact 50,000 Hz selects the 50 kHz tables, and it does so before the transducer
      // type is looked at.
      if (pReturn->u32TransmitFrequencyHertz == 50000) return bSalt ? FishThresholdTable50kHzSalt : FishThresholdTable50kHzFresh;
      if (t == 11) return bSalt ? FishThresholdTable83kHzSaltODII : FishThresholdTable83kHzFreshODII;
      return bSalt ? FishThresholdTable83kHzSalt : FishThresholdTable83kHzFresh;
    case BEAM_HIGH_FREQUENCY:
      if (t == 11) return bSalt ? FishThresholdTable200kHzSaltODII : FishThresholdTable200kHzFreshODII;
      return bSalt ? FishThresholdTable200kHzSalt : FishThresholdTable200kHzFresh;
    case BEAM_FLANKVIEW_LEFT:
    case BEAM_FLANKVIEW_RIGHT:
      // Both pairs of tables hold equal numbers at present, so this choice changes the result only
      // once one of them is edited.
      if (t == 3) return bSalt ? FishThresholdTableLatevo455kHzSalt : FishThresholdTableLatevo455kHzFresh;
      return bSalt ? FishThresholdTableZiveZize455kHzSalt : FishThresholdTableZiveZize455kHzFresh;
    default:
      return bSalt ? FishThresholdTableZiveZize455kHzSalt : FishThresholdTableZiveZize455kHzFresh;
  }
}

// Transmit duration in microseconds of the return's first pulse.
U32 s_u32TransmitDuration(const PING_DESCRIPTOR* pReturn) {
  double dCycle = 0.0;
  switch (pReturn->Beam) {
    case BEAM_HIGH_FREQUENCY:
      dCycle = 5.0;
      break;
    case BEAM_FLANKVIEW_LEFT:
    case BEAM_FLANKVIEW_RIGHT:
      dCycle = 2.2026432;
      break;
    case BEAM_LOW_FREQUENCY:
    case BEAM_PLUMBVIEW: {
      const U32 u32Hz = S_TRANSDUCER_u32LFBeamFrequencyHertz();
      // A duration of 0 makes the longest accepted echo 0 as well, so the scan then finds no fish
      // at all.
      dCycle = u32Hz != 0 ? 1000000.0 / u32Hz : 0.0;  // no low frequency known: no pulse length
      break;
    }
    default:
      ERROR_error(__FILE__, __LINE__, "Invalid beam");
      U_RESET_vReset(0, 0);
  }
  // Cycle length times cycle count, cut to whole microseconds: 10 cycles of 5.0 us give 50.
  return U32(dCycle * pReturn->u8TransmitCycles);
}

// Reads eight samples from u32First on. The callers choose u32First so that the window ends no
// later than the bottom sample.
bool s_bZeros(const U8* pu8, U32 u32First) {
  for (U32 i = u32First; i < u32First + 8; ++i)
    if (pu8[i] != 0) return false;
  return true;
}

// Start of the search: past the transmit pulse and the surface clutter.
U32 s_u32SearchStart(const U8* pu8, U32 b) {
  // Too shallow for a window of eight samples, so the search starts at the very first one.
  if (b <= 7) return 0;
  // Eight zero samples in a row mark the first quiet water below the surface. The window ends
  // before the bottom sample b: for b = 100 the last one tried covers samples 92 to 99.
  for (U32 s = 0; s + 7 < b; ++s)
    if (s_bZeros(pu8, s)) return s;
  // With no quiet stretch anywhere, just the last few samples above the bottom are left to search.
  return b - 7;
}

// End of the search: the upper edge of the bottom echo.
U32 s_u32SearchEnd(const U8* pu8, U32 b) {
  if (b <= 7) return b;
  // Walks up from the bottom until eight zero samples lie directly above the echo, and returns the
  // deepest of them. Clutter joined to the bottom without such a gap is thus left out of the
  // search.
  for (U32 i = b; i >= 8; --i)
    if (s_bZeros(pu8, i - 7)) return i;
  // No gap was found. For all but very shallow bottoms this lies above the search start, so
  // nothing is searched.
  return 7;
}

// New candidates go first (the energies are all equal), so a full list drops the one
// found first.
void s_vAddCandidate(FISH_CANDIDATE* pList, U32* pu32Count, const FISH_CANDIDATE& c) {
  // At most 11 entries are kept, so with 12 in the list the last one is overwritten by the shift
  // and the count stays 12.
  const U32 u32Keep = std::min(*pu32Count, s_u32MaxCandidates - 1);
  // Source and target overlap by all but one entry, so the copy has to run from the back.
  std::copy_backward(pList, pList + u32Keep, pList + u32Keep + 1);
  pList[0] = c;
  *pu32Count = u32Keep + 1;
}

void vExtractFishFromReturnIntoList(const PING_DESCRIPTOR* pReturn, U32 u32SearchMicroSeconds,
                                    bool bSalt, U8 u8FishSensitivity) {
  // Emptied before the early return below, so that an unusable return yields no fish instead of
  // those of the scan before.
  ListOfPotentialTargets.u8NumberOfTargets = 0;
  const U32 D = s_u32TransmitDuration(pReturn);
  const U32 T = pReturn->u32SamplePeriodMicroSeconds;
  const U32 n = std::min(pReturn->u32NumberOfSamples, U32(33000));
  const U8* const pu8 = pReturn->pu8TvgdData;
  if (T == 0 || n == 0 || pu8 == nullptr) return;

  // Pulse length times ten, rounded up to whole sample periods. With D = 50 and T = 26 the longest
  // hold is 20 * 26 = 520 us and the shortest 75 + 25 = 100 us.
  const U32 u32MaxHold = (10 * D + T - 1) / T * T;
  const U32 u32MinHold = U32(1.5 * D + T - 1);
  // The scan accepts a quarter less and a quarter more than the holds. In the example that is 75
  // to 650 us, or echoes of 3 to 25 samples. The exact holds are applied later, when the list
  // enters the history.
  const U32 u32ShortestEcho = (u32MinHold * 3) >> 2, u32LongestEcho = (u32MaxHold * 5) >> 2;
  const FISH_SIZING_TABLE& table = s_SizingTable(pReturn, bSalt);
  // The tables have eleven rows, so a sensitivity above 10 uses the last one.
  const FISH_SIZE_THRESHOLD& row = table.Table[std::min<U8>(u8FishSensitivity, 10)];
  // Three quarters of the small level, so 90 lets peaks from 68 up pass. Echoes between this and
  // u8Small count as small fish.
  const U8 u8MinPeak = U8((3 * row.u8Small) >> 2);
  const U8 u8MaxPeak = U8(std::min((5 * table.u8MaxPeak) >> 2, 255));

  // A bottom past the return searches to its last sample.
  const U32 b = std::min((u32SearchMicroSeconds + T / 2) / T, n - 1);
  // Start and end are found separately and may cross in a return without quiet water. The loop
  // below then ends at once.
  U32 s = s_u32SearchStart(pu8, b);
  const U32 u32End = s_u32SearchEnd(pu8, b);

  FISH_CANDIDATE aCandidates[s_u32MaxCandidates];
  U32 u32Candidates = 0;
  // Each pass finds one echo. It starts where a sample exceeds the one before by more than the
  // minimum slope: at sample 100, a step from 40 to 45 is passed over and one from 40 to 46 starts
  // an echo. Reading one sample ahead stays inside the return, as u32End never exceeds its last
  // sample.
  while (true) {
    while (s < u32End && pu8[s] + s_u8MinimumSlope(s) >= pu8[s + 1]) ++s;
    if (s >= u32End) break;
    const U32 p = s + 1;
    // The level just after the rise is the reference: the echo lasts as long as the samples do not
    // fall below it.
    const U8 L = pu8[p];
    U32 u32PeakIndex = p;
    U8 u8Peak = L;
    U32 e = p + 1;
    for (; e < u32End && pu8[e] >= L; ++e) {
      // Only a higher sample moves the peak, so on a flat top the first of the equal samples is
      // taken as the depth.
      if (pu8[e] > u8Peak) u8Peak = pu8[e], u32PeakIndex = e;
    }
    // An echo that has not ended at the search limit has no known length and may belong to the
    // bottom, so it is dropped.
    if (e >= u32End) break;
    const U32 u32Length = (e - p) * T;
    // Position of the peak in tenths of the echo length. In an echo of 5 samples a peak at offset
    // 2 gives 25 / 5 = 5 and passes; at offset 0 it gives 1 and fails.
    const U32 u32Centre = ((u32PeakIndex - p) * 10 + 5) / (e - p);
    // A peak of 0 can never exceed u8MinPeak, so the test below rejects the echo.
    if (u32Centre < 4 || u32Centre > 6) u8Peak = 0;  // the maximum must lie near the middle
    if (u8Peak > u8MinPeak && u8Peak < u8MaxPeak && u32Length >= u32ShortestEcho && u32Length <= u32LongestEcho)
      s_vAddCandidate(aCandidates, &u32Candidates, {p, u32PeakIndex, u32Length, u8Peak});
    // Goes on behind the echo, whether it was accepted or not, so that a second rise within it is
    // not counted as another fish.
    s = e;
  }

  const BEAM beam = pReturn->Beam;
  for (U32 i = 0; i < u32Candidates; ++i) {
    const FISH_CANDIDATE& c = aCandidates[i];
    FISH_TARGET& f = ListOfPotentialTargets.target[i];
    f = FISH_TARGET{};
    // The depth is that of the strongest sample, not of the start of the echo.
    f.u32DepthInSamples = c.u32PeakIndex;
    // The limits are exclusive: a peak equal to u8Large is still a medium fish.
    f.u8Size = c.u8Peak > row.u8Large ? 2 : (c.u8Peak > row.u8Medium ? 1 : 0);
    f.u8Peak = c.u8Peak;
    f.beam = beam;
    f.bIgnoreThisFish = FALSE;
    // Fish of the flank beams are drawn without a depth label.
    f.bGlyphPlusThisFish = (beam == BEAM_FLANKVIEW_LEFT || beam == BEAM_FLANKVIEW_RIGHT) ? FALSE : TRUE;
    // The limits travel with the fish, because the history checks them later, when the return and
    // its pulse length are no longer at hand. The peak limits are those of the scan, the length
    // limits are tighter.
    f.criteria = {u8MinPeak, u8MaxPeak, FALSE, u32MinHold, u32MaxHold, c.u32ElongationMicroSeconds};
    f.pPreviousInstance = nullptr;
  }
  ListOfPotentialTargets.u8NumberOfTargets = U8(u32Candidates);
}

// Strongest first, so that cutting the sorted list to FISH_TARGETS_PER_LIST drops the weakest
// echoes. The order among equal peaks is not defined.
bool iCompareTargets(const FISH_TARGET& a, const FISH_TARGET& b) { return a.u8Peak > b.u8Peak; }

// Peak limits are exclusive and length limits inclusive. For a fish from the scan just the length
// can fail here, for example 78 us against a shortest hold of 100 us.
bool s_bFailsCriteria(const FISH_TARGET& f) {
  const FISH_CRITERIA& c = f.criteria;
  return !(f.u8Peak > c.u8MinPeakAmplitude && f.u8Peak < c.u8MaxPeakAmplitude) ||
         c.u32ElongationUs < c.u32MinElongationUs || c.u32ElongationUs > c.u32MaxElongationUs;
}

// The history is a ring: the column after the last is 0, and the one before 0 is the last.
U16 s_u16Next(U16 u16Index) { return u16Index + 1u >= FISH_HISTORY_COLUMNS ? 0 : U16(u16Index + 1); }
U16 s_u16Previous(U16 u16Index) { return u16Index == 0 ? U16(FISH_HISTORY_COLUMNS - 1) : U16(u16Index - 1); }

// Links each unlinked new fish to the same fish in one older column.
void s_vLinkToColumn(FISH_TARGET_LIST* pList, FISH_TARGET_LIST* pOlder, U32 u32Allowed) {
  for (U32 i = 0; i < pList->u8NumberOfTargets; ++i) {
    FISH_TARGET& f = pList->target[i];
    // A fish linked to a newer column keeps that link. Because the caller goes from new to old,
    // the most recent match wins.
    if (f.pPreviousInstance != nullptr || f.bIgnoreThisFish) continue;
    FISH_TARGET* pMatch = nullptr;
    for (U32 j = 0; j < pOlder->u8NumberOfTargets; ++j) {
      FISH_TARGET& o = pOlder->target[j];
      if (o.criteria.bRemovedFish || s_u32Distance(o.u32DepthInSamples, f.u32DepthInSamples) >= u32Allowed) continue;
      // A hidden older fish matches only when it lies shallower than the new one. The loop does
      // not stop at the first match, so the last suitable entry of the column is used.
      if (!o.bIgnoreThisFish || o.u32DepthInSamples < f.u32DepthInSamples) pMatch = &o;
    }
    if (pMatch == nullptr) continue;
    // Points into the ring, whose slots are reused after a full turn. The code here only tests the
    // link for null; following it later could reach a different fish.
    f.pPreviousInstance = pMatch;
    // The high-frequency beam is passed on along the track, so the icon does not change when
    // another beam picks up the same fish.
    if (pMatch->beam == BEAM_HIGH_FREQUENCY) f.beam = BEAM_HIGH_FREQUENCY;
    const U8 u8Larger = std::max(f.u8Size, pMatch->u8Size);
    // Leaves one visible icon per track. A match that is already hidden hides the new fish too.
    // Otherwise, if the new fish is more than 16 samples deeper, the older one stays visible, and
    // if not, the new one takes over. With the older fish at depth 100, a new one at 110 replaces
    // it and one at 120 is hidden. The visible one gets the larger size.
    if (pMatch->bIgnoreThisFish) {
      f.bIgnoreThisFish = TRUE;
    } else if (f.u32DepthInSamples > pMatch->u32DepthInSamples + s_u32NearbySamples) {
      f.bIgnoreThisFish = TRUE;
      pMatch->u8Size = u8Larger;
    } else {
      pMatch->bIgnoreThisFish = TRUE;
      f.u8Size = u8Larger;
    }
  }
}

// ---- Drawing ------------------------------------------------------------------------

const ICON* s_pFishIcon(const ICON* const* ppTable, const FISH_TARGET& f, U8 u8Size) {
  // Beam 4 (and anything else past 3) has no icons: its fish are kept but not drawn.
  if (f.beam > BEAM_FLANKVIEW_RIGHT || u8Size > 2) return nullptr;
  // Beam 2 with size 1 gives entry 7.
  return ppTable[f.beam * 3 + u8Size];
}

void s_vPutIcon(BITMAP* pBmp, const ICON* pIcon, S32 x, S32 y) {
  const POINT pt = {x, y};
  G_ICON_vPut(pBmp, pIcon, &pt);
}

// Depth labels: the 14-pixel bold face of the language, on a box of the sonar picture's
// text background blended over the picture.
constexpr COLOR LABEL_BACKGROUND = 0x3A08;
constexpr U32 LABEL_ALPHA_VECTOR = 0x333333;
constexpr S32 LABEL_BOX_EXTRA_WIDTH = 5;
constexpr S32 LABEL_BOX_HEIGHT = 23;  // less the face's ascender
constexpr S32 LABEL_INSET = 2;

const FONT_DEF* s_pLabelFont() {
  return U_WSTRING_bIsUnicodeLanguage() ? arialuni_size14_font_def_ptr : myriad_pro_bold_size14_font_def_ptr;
}

// Metres of a depth (or a height) in samples of the 26 us column store.
double s_dSampleMetres(double dSamples) {
  // 5e-7 turns microseconds into seconds and halves the path there and back. At 1500 m/s one
  // sample is 0.0195 m, so 1000 samples are 19.5 m.
  return static_cast<double>(g_u32SpeedOfSoundInWater) * 5e-7 * 26.0 * dSamples;
}

// The label text of a depth in metres shown in Units: one decimal below 9.95, none from
// there up (so 9.96 reads "10", never "10.0").
void s_vLabelText(char* pcOut, std::size_t size, double dMetres, UNIT_TYPE Units) {
  // The limit is tested after the conversion, so it applies to the number as shown, whatever the
  // unit.
  const double dValue = dGenericConvert(dMetres, U_METRES, Units);
  std::snprintf(pcOut, size, dValue < 9.95 ? "%.1f" : "%.0f", dValue);
}

// Draws the label of a fish centred under its icon, whose lower-left corner is (x, y): the
// box's top row lies right under the icon.
void s_vDrawLabel(BITMAP* pBmp, const ICON* pIcon, S32 x, S32 y, double dMetres, UNIT_TYPE Units, COLOR NumberColor) {
  char acText[24];
  // Two bytes per character plus room for a two-byte terminator.
  char acWide[2 * sizeof acText + 2];
  s_vLabelText(acText, sizeof acText, dMetres, Units);
  U_WSTRING_vAscii2Unicode(acWide, acText, 0, FALSE);
  const FONT_DEF* pFont = s_pLabelFont();
  const S32 s32TextWidth = S32(G_STRING_u32GetWidth(pFont, acWide));
  const S32 s32BoxWidth = s32TextWidth + LABEL_BOX_EXTRA_WIDTH;
  // A tall face could bring the height to 0 or below, so at least one row is kept.
  const S32 s32BoxHeight = std::max<S32>(LABEL_BOX_HEIGHT - S32(G_FONTS_u32GetAscenderHeight(pFont)), 1);
  const S32 s32Centre = x + S32(G_ICON_u32GetWidth(pIcon) / 2);
  // Screen rows count upward here, so subtracting the height puts the box below the icon.
  const POINT box = {s32Centre - s32BoxWidth / 2, y - s32BoxHeight};
  G_BOX_vDrawFilledAlpha(pBmp, LABEL_BACKGROUND, &box, U32(s32BoxWidth), U32(s32BoxHeight),
                         T_INFO_u8ConvertAlphaVector(LABEL_ALPHA_VECTOR));
  POINT text = {box.x + LABEL_INSET, box.y + LABEL_INSET};
  G_STRING_vPut(pBmp, NumberColor, &text, pFont, acWide);
}

// Can only shrink the clip area already set. The top is the larger coordinate, which is why it
// takes the minimum and the bottom the maximum.
void s_vNarrowClip(BITMAP* pBmp, PIXEL left, PIXEL top, PIXEL right, PIXEL bottom) {
  pBmp->s32ClipLeft = std::max(pBmp->s32ClipLeft, left);
  pBmp->s32ClipRight = std::min(pBmp->s32ClipRight, right);
  pBmp->s32ClipTop = std::min(pBmp->s32ClipTop, top);
  pBmp->s32ClipBottom = std::max(pBmp->s32ClipBottom, bottom);
}

}  // namespace

void S_FISHID_vScanForFish(FISH_TARGET_LIST* pFishTargetList, const PING_DESCRIPTOR* pReturn,
                           WATER_TYPE eWaterType, U8 u8FishSensitivity) {
  if (pFishTargetList == nullptr || pReturn == nullptr) return;
  // Anything that is not fresh water uses the salt tables.
  const bool bSalt = eWaterType != WATER_FRESH;
  // For the deep salt-water case below, 50 m is searched to 40 m, while 35 m would give 28 m and
  // is held at 30 m.
  float fDepth = pReturn->fDepthMetres;
  // Deep low-frequency salt-water bottoms stretch upward; search above them.
  if (bSalt && pReturn->Beam == BEAM_LOW_FREQUENCY && fDepth >= 30.0f) fDepth = std::max(0.8f * fDepth, 30.0f);
  const U32 c = std::max<U32>(g_u32SpeedOfSoundInWater, 1);
  // Two-way travel time to the search depth: 15 m at 1500 m/s gives 20,000 us. A depth of 0 or
  // less gives 0, which leaves nothing to search.
  const U32 u32SearchMicroSeconds = fDepth > 0.0f ? U32(double(fDepth) * 2000000.0 / c) : 0;

  FishLock lock;
  vExtractFishFromReturnIntoList(pReturn, u32SearchMicroSeconds, bSalt, u8FishSensitivity);
  FISH_TARGET* const pFirst = ListOfPotentialTargets.target;
  std::sort(pFirst, pFirst + ListOfPotentialTargets.u8NumberOfTargets, iCompareTargets);
  const U8 u8Keep = std::min(ListOfPotentialTargets.u8NumberOfTargets, FISH_TARGETS_PER_LIST);
  pFishTargetList->bSimulatedFishList = FALSE;
  pFishTargetList->u8NumberOfTargets = u8Keep;
  std::copy(pFirst, pFirst + u8Keep, pFishTargetList->target);
}

void S_FISHID_vMergeFishTargetLists(FISH_TARGET_LIST* pExistingFish, const FISH_TARGET_LIST* pNewFish) {
  if (pExistingFish == nullptr || pNewFish == nullptr) return;
  FishLock lock;
  // Fish closer than this count as the same one. At 1500 m/s it is 8 samples, and a distance of
  // exactly 8 is already too far.
  const U32 u32Near = s_u32SamplesOfMicrometres(304800);  // 0.1524 m
  const U32 u32New = std::min(pNewFish->u8NumberOfTargets, FISH_TARGETS_PER_LIST);
  for (U32 i = 0; i < u32New; ++i) {
    const FISH_TARGET& f = pNewFish->target[i];
    bool bMerged = false;
    // A hidden fish is never merged, only appended while there is room.
    if (pExistingFish->u8NumberOfTargets > 0 && !f.bIgnoreThisFish) {
      // Stops at the first visible neighbour, which takes over the larger size but keeps its own
      // depth, beam and links. Entries added earlier in this call are compared too, so close fish
      // within the new list also merge.
      for (U32 j = 0; j < pExistingFish->u8NumberOfTargets && !bMerged; ++j) {
        FISH_TARGET& e = pExistingFish->target[j];
        if (e.bIgnoreThisFish || s_u32Distance(e.u32DepthInSamples, f.u32DepthInSamples) >= u32Near) continue;
        e.u8Size = std::max(e.u8Size, f.u8Size);
        bMerged = true;
      }
    }
    if (!bMerged && pExistingFish->u8NumberOfTargets < FISH_TARGETS_PER_LIST)
      pExistingFish->target[pExistingFish->u8NumberOfTargets++] = f;
  }
  // Set but never cleared here, so one simulated list marks the accumulated list until it is reset
  // elsewhere.
  if (pNewFish->bSimulatedFishList) pExistingFish->bSimulatedFishList = TRUE;
}

void S_FISHID_vCopyFishTargetList(FISH_TARGET_LIST* pDestination, const FISH_TARGET_LIST* pSource) {
  if (pDestination == nullptr || pSource == nullptr) return;
  FishLock lock;
  const U8 u8Count = std::min(pSource->u8NumberOfTargets, FISH_TARGETS_PER_LIST);
  pDestination->u8NumberOfTargets = u8Count;
  pDestination->bSimulatedFishList = pSource->bSimulatedFishList;
  // The entries are copied as they are, so links to previous instances still point to the same
  // fish as in the source.
  std::copy(pSource->target, pSource->target + u8Count, pDestination->target);
}

void S_FISHID_vInitialiseHistory(FISH_TARGET_HISTORY* pHistory) {
  if (pHistory == nullptr) return;
  FishLock lock;
  pHistory->u16IndexToMostRecentTargets = 0;
  // Setting the counts to 0 is enough, because readers stop at the count and never reach the old
  // entries.
  for (FISH_TARGET_LIST& l : pHistory->Items) l.u8NumberOfTargets = 0, l.bSimulatedFishList = FALSE;
}

void S_FISHID_vAddFishTargetListToHistory(FISH_TARGET_HISTORY* pHistory, FISH_TARGET_LIST* pList) {
  if (pHistory == nullptr || pList == nullptr) return;
  FishLock lock;
  // Limits the caller's own count, since the loops and the copy below rely on it to stay within
  // the arrays.
  pList->u8NumberOfTargets = std::min(pList->u8NumberOfTargets, FISH_TARGETS_PER_LIST);
  bool abUnlinkedFailure[FISH_TARGETS_PER_LIST] = {};
  // Simulated fish are neither linked nor checked, and are stored just as they were given.
  if (!pList->bSimulatedFishList) {
    const U32 u32Step = s_u32SamplesOfMicrometres(304800);  // 0.1524 m per column of age
    const U32 u32Cap = s_u32SamplesOfMicrometres(914400);   // 0.4572 m
    U16 u16Column = pHistory->u16IndexToMostRecentTargets;
    // Starts at the newest column and goes back twelve. The allowed depth change grows with age up
    // to the cap: at 1500 m/s it is 8, 16 and then 23 samples. This must run before the new list
    // takes its slot, or the fish would match themselves.
    for (U32 a = 0; a < s_u32LinkAges; ++a, u16Column = s_u16Previous(u16Column))
      s_vLinkToColumn(pList, &pHistory->Items[u16Column], std::min(u32Step * (a + 1), u32Cap));
    for (U32 i = 0; i < pList->u8NumberOfTargets; ++i) {
      FISH_TARGET& f = pList->target[i];
      // The strict limits apply only to fish without an earlier instance. A doubtful echo that
      // continues a track is kept, one that stands alone is removed.
      if (f.pPreviousInstance != nullptr || !s_bFailsCriteria(f)) continue;
      f.bIgnoreThisFish = TRUE;
      f.criteria.bRemovedFish = TRUE;
      abUnlinkedFailure[i] = true;
    }
  }
  // The slot after the newest holds the oldest column, which is overwritten here.
  const U16 u16Slot = s_u16Next(pHistory->u16IndexToMostRecentTargets);
  FISH_TARGET_LIST& slot = pHistory->Items[u16Slot];
  slot.u8NumberOfTargets = pList->u8NumberOfTargets;
  slot.bSimulatedFishList = pList->bSimulatedFishList;
  // Copied after linking and checking, so the ring receives the final flags, sizes and links.
  std::copy(pList->target, pList->target + pList->u8NumberOfTargets, slot.target);
  // A removed loner's link is only a mark that keeps it from being linked again; it points
  // at the fish's own entry in the ring, never into the caller's list.
  for (U32 i = 0; i < pList->u8NumberOfTargets; ++i) {
    if (!abUnlinkedFailure[i]) continue;
    pList->target[i].pPreviousInstance = &pList->target[i];
    slot.target[i].pPreviousInstance = &slot.target[i];
  }
  // Moved last, once the slot is complete, and still under the lock, so a drawing task never sees
  // a half-filled column.
  pHistory->u16IndexToMostRecentTargets = u16Slot;
}

void S_FISHID_vDuplicateFishTargetListInHistory(FISH_TARGET_HISTORY* pHistory) {
  if (pHistory == nullptr) return;
  FishLock lock;
  const U16 u16Source = pHistory->u16IndexToMostRecentTargets;
  const U16 u16Slot = s_u16Next(u16Source);
  FISH_TARGET_LIST& source = pHistory->Items[u16Source];
  FISH_TARGET_LIST& slot = pHistory->Items[u16Slot];
  slot.u8NumberOfTargets = std::min(source.u8NumberOfTargets, FISH_TARGETS_PER_LIST);
  slot.bSimulatedFishList = source.bSimulatedFishList;
  for (U32 i = 0; i < slot.u8NumberOfTargets; ++i) {
    // Copied before the source is hidden, so that the copy keeps the source's earlier visibility.
    slot.target[i] = source.target[i];
    // The link tells the alarm that this is not a new fish, and hiding the source moves the icon
    // to the newest column without drawing it twice.
    slot.target[i].pPreviousInstance = &source.target[i];
    source.target[i].bIgnoreThisFish = TRUE;
  }
  pHistory->u16IndexToMostRecentTargets = u16Slot;
}

void S_FISHID_vAddEmptyFishTargetListToHistory(FISH_TARGET_HISTORY* pHistory) {
  if (pHistory == nullptr) return;
  FishLock lock;
  // A column without fish still takes a slot, because the drawing steps back one slot per picture
  // column. Leaving it out would shift older fish against the picture.
  const U16 u16Slot = pHistory->u16IndexToMostRecentTargets > FISH_HISTORY_COLUMNS - 2
                          ? 0
                          : U16(pHistory->u16IndexToMostRecentTargets + 1);
  pHistory->Items[u16Slot].u8NumberOfTargets = 0;
  pHistory->Items[u16Slot].bSimulatedFishList = FALSE;
  pHistory->u16IndexToMostRecentTargets = u16Slot;
}

void S_FISHID_vDrawStandardFishHistory(BITMAP* pBmp, const FISH_TARGET_HISTORY* pTargetHistory,
                                       PIXEL OldestColumn, PIXEL NewestColumn, PIXEL BottomPixel,
                                       PIXEL TopPixel, U32 u32UpperSamples, U32 u32LowerSamples,
                                       UNIT_TYPE DepthUnits, COLOR NumberColor, BOOLEAN bSlanted) {
  if (pBmp == nullptr || pTargetHistory == nullptr || u32LowerSamples <= u32UpperSamples) return;
  FishLock lock;
  const S32 s32Columns = std::abs(OldestColumn - NewestColumn);
  // A copy of the bitmap header, so the narrower clip does not outlast this call.
  BITMAP bmp = *pBmp;
  s_vNarrowClip(&bmp, std::min(OldestColumn, NewestColumn), TopPixel, std::max(OldestColumn, NewestColumn),
                bSlanted ? BottomPixel - s32Columns : BottomPixel);
  // The walk goes from the newest column to the oldest, in whichever direction that lies on the
  // screen.
  const S32 s32Step = OldestColumn < NewestColumn ? -1 : 1;
  const S64 s64Span = S64(u32LowerSamples) - u32UpperSamples;
  U16 u16Slot = pTargetHistory->u16IndexToMostRecentTargets;
  PIXEL top = TopPixel, bottom = BottomPixel;
  for (PIXEL column = NewestColumn;; column += s32Step, u16Slot = s_u16Previous(u16Slot)) {
    const FISH_TARGET_LIST& list = pTargetHistory->Items[u16Slot];
    for (U32 i = 0; i < std::min(list.u8NumberOfTargets, FISH_TARGETS_PER_LIST); ++i) {
      const FISH_TARGET& f = list.target[i];
      if (f.bIgnoreThisFish || f.u32DepthInSamples <= u32UpperSamples || f.u32DepthInSamples >= u32LowerSamples)
        continue;
      const ICON* pIcon = s_pFishIcon(FishIconsHorizontal, f, f.u8Size);
      if (pIcon == nullptr) continue;
      // Shallow fish lie at the top, where y is largest. With top 400, bottom 1 and a range of 0
      // to 1000 samples, a fish at 500 gets 401 - 500 * 400 / 1000 = 201.
      const S32 y = S32(top + 1 - (S64(f.u32DepthInSamples) - u32UpperSamples) * (top - bottom + 1) / s64Span);
      const S32 x = column - S32(G_ICON_u32GetWidth(pIcon) / 2);
      s_vPutIcon(&bmp, pIcon, x, y + 1);
      if (f.bGlyphPlusThisFish)
        s_vDrawLabel(&bmp, pIcon, x, y + 1, s_dSampleMetres(f.u32DepthInSamples), DepthUnits, NumberColor);
    }
    // Tested after drawing, so the oldest column is included and equal limits draw a single
    // column.
    if (column == OldestColumn) break;
    // Each older column lies one pixel lower. Both edges move together, so the depth scale stays
    // the same.
    if (bSlanted) --top, --bottom;
  }
}

void S_FISHID_vDrawBottomLockFishHistory(BITMAP* pBmp, const FISH_TARGET_HISTORY* pTargetHistory,
                                         const FULL_SCREEN_TSU* pTSUStore, PIXEL LeftHandEdgePixel,
                                         PIXEL RightHandEdgePixel, U32 u32DisplayHeight,
                                         U32 u32UpperSamples, U32 u32LowerSamples,
                                         UNIT_TYPE DepthUnits, COLOR NumberColor) {
  if (pBmp == nullptr || pTargetHistory == nullptr || pTSUStore == nullptr) return;
  if (u32UpperSamples + u32LowerSamples == 0) return;
  FishLock lock;
  BITMAP bmp = *pBmp;
  s_vNarrowClip(&bmp, LeftHandEdgePixel, G_SCREEN_HEIGHT - 1, RightHandEdgePixel,
                G_SCREEN_HEIGHT - S32(u32DisplayHeight));
  U16 u16Slot = pTargetHistory->u16IndexToMostRecentTargets;
  // The newest column is the one before the next free one. Adding TSU_COLUMNS first avoids an
  // unsigned wrap: a next free column of 0 gives the last one.
  U32 u32Store = (pTSUStore->u32NextFreeColumn % TSU_COLUMNS + TSU_COLUMNS - 1) % TSU_COLUMNS;
  for (PIXEL column = RightHandEdgePixel; column >= LeftHandEdgePixel; --column) {
    // The bottom depth is read per column, as fish are placed relative to the bottom under them
    // and not to the surface.
    const S64 B = pTSUStore->aTsuStore[u32Store].u32SmoothedDepthInSamples;
    const FISH_TARGET_LIST& list = pTargetHistory->Items[u16Slot];
    for (U32 i = 0; i < std::min(list.u8NumberOfTargets, FISH_TARGETS_PER_LIST); ++i) {
      const FISH_TARGET& f = list.target[i];
      const S64 d = f.u32DepthInSamples;
      if (f.bIgnoreThisFish || !(B - S64(u32UpperSamples) < d && d < B + S64(u32LowerSamples))) continue;
      const ICON* pIcon = s_pFishIcon(FishIconsHorizontal, f, f.u8Size);
      if (pIcon == nullptr) continue;
      // The bottom always lands on the same row. With a height of 200, 300 samples above and 100
      // below, a fish at the bottom depth lies 200 * 300 / 400 = 150 rows under the top edge.
      const S32 y = S32(G_SCREEN_HEIGHT - S64(u32DisplayHeight) * (d + u32UpperSamples - B) /
                                              S64(u32UpperSamples + u32LowerSamples));
      const S32 x = column - S32(G_ICON_u32GetWidth(pIcon) / 2);
      s_vPutIcon(&bmp, pIcon, x, y + 1);
      // Over the bottom the label tells the height above it.
      if (f.bGlyphPlusThisFish)
        s_vDrawLabel(&bmp, pIcon, x, y + 1, s_dSampleMetres(double(B - d)), DepthUnits, NumberColor);
    }
    // History and column store step back together, so each fish is compared with the bottom of its
    // own column.
    u16Slot = s_u16Previous(u16Slot);
    u32Store = u32Store == 0 ? TSU_COLUMNS - 1 : u32Store - 1;
  }
}

void S_FISHID_vDrawVerticalFishHistory(const FISH_TARGET_HISTORY* pTargetHistory, BITMAP* pBmp,
                                       const POINT* pDeepestOldest, const POINT* pShallowestYoungest,
                                       U32 u32LowerSamples, UNIT_TYPE /*DepthUnits*/, BOOLEAN bLatevoActive) {
  if (pBmp == nullptr || pTargetHistory == nullptr || pDeepestOldest == nullptr ||
      pShallowestYoungest == nullptr || u32LowerSamples == 0)
    return;
  FishLock lock;
  const S32 s32Rows = std::abs(pDeepestOldest->y - pShallowestYoungest->y) + 1;
  const S32 s32Span = std::abs(pDeepestOldest->x - pShallowestYoungest->x) + 1;
  const bool bGrowsRight = pShallowestYoungest->x <= pDeepestOldest->x;
  const S32 s32RowStep = pDeepestOldest->y < pShallowestYoungest->y ? -1 : 1;
  U16 u16Slot = pTargetHistory->u16IndexToMostRecentTargets;
  // Ends after one full turn of the ring, so a tall picture does not show old fish a second time.
  for (S32 r = 0; r < s32Rows && r < S32(FISH_HISTORY_COLUMNS); ++r, u16Slot = s_u16Previous(u16Slot)) {
    const S32 row = pShallowestYoungest->y + r * s32RowStep;
    // Rows below the screen are skipped, but the ring still moves on, which keeps the later rows
    // matched to their fish.
    if (row < 0) continue;
    const FISH_TARGET_LIST& list = pTargetHistory->Items[u16Slot];
    const U32 u32Count = std::min(list.u8NumberOfTargets, FISH_TARGETS_PER_LIST);
    // With bLatevoActive only the first entry of the column is drawn, and with the medium icon
    // whatever its size.
    for (U32 i = 0; i < (bLatevoActive ? std::min<U32>(u32Count, 1) : u32Count); ++i) {
      const FISH_TARGET& f = list.target[i];
      if (f.bIgnoreThisFish || f.u32DepthInSamples >= u32LowerSamples) continue;
      const ICON* pIcon = s_pFishIcon(FishIconsVertical, f, bLatevoActive ? 1 : f.u8Size);
      if (pIcon == nullptr) continue;
      // Multiplied in 64 bits before dividing, so a large span and depth do not overflow. A span
      // of 300 with a fish halfway down gives 150.
      const S32 dx = S32(S64(s32Span) * f.u32DepthInSamples / u32LowerSamples);
      // In both directions the icon ends at the fish's depth and extends towards the shallow side.
      const S32 x = bGrowsRight ? pShallowestYoungest->x + dx - S32(G_ICON_u32GetWidth(pIcon))
                                : pShallowestYoungest->x - dx + 1;
      s_vPutIcon(pBmp, pIcon, x, row - S32(G_ICON_u32GetHeight(pIcon) / 2));
    }
  }
}

void S_FISHID_vCheckAlarm(const FISH_TARGET_HISTORY* pTargetHistory, FISH_SIZE_ALARM eAlarm) {
  if (pTargetHistory == nullptr || eAlarm == FISH_SIZE_ALARM_OFF) return;
  U32 au32New[3] = {};
  {
    // The lock covers just the counting and is released before a semaphore is signalled.
    FishLock lock;
    const FISH_TARGET_LIST& list = pTargetHistory->Items[pTargetHistory->u16IndexToMostRecentTargets];
    for (U32 i = 0; i < std::min(list.u8NumberOfTargets, FISH_TARGETS_PER_LIST); ++i) {
      const FISH_TARGET& f = list.target[i];
      // New means visible and without a link, so followed and duplicated fish raise no second
      // alarm. The size test also protects the array index.
      if (!f.bIgnoreThisFish && f.pPreviousInstance == nullptr && f.u8Size <= 2) ++au32New[f.u8Size];
    }
  }
  // At most one signal is given per call, for the largest new fish that the setting allows. A new
  // large fish counts with each setting except off.
  if (au32New[2] > 0) {
    L_SEMA_Signal(SEMA_FISH_ALARM_LARGE);
  } else if (eAlarm != FISH_SIZE_ALARM_L && au32New[1] > 0) {
    L_SEMA_Signal(SEMA_FISH_ALARM_MEDIUM);
  } else if (eAlarm == FISH_SIZE_ALARM_SML && au32New[0] > 0) {
    L_SEMA_Signal(SEMA_FISH_ALARM_SMALL);
  }
}
