// Pulse planning of the ping task: depths, sample counts, bandwidths and power of each ping.
// Runs on the ping task, once per command.
#include "sonar/t_n_pingplan.h"

#include <algorithm>
#include <cmath>

#include "drivers/h_coproc.h"
#include "sonar/s_transducer.h"
#include "sonar/u_ping.h"
#include "system/fourcharid.h"
#include "system/h_database.h"

namespace {

constexpr double METRES_PER_FOOT = 0.3048;
constexpr double METRES_PER_FATHOM = 1.8288;

// Shallowest base depth, and the lower range assumed without a displayed range.
constexpr float BASE_ICE = 1.0f;
// Also stands in for the bottom when none is known, so outside ice mode no plan starts from less
// than 10 m.
constexpr float BASE_OPEN = 10.0f;
// A lost bottom is searched from 60 m on, 5 m deeper each ping.
constexpr float SEARCH_START_METRES = 60.0f;
constexpr float SEARCH_STEP_METRES = 5.0f;
// Below this base the listen depth gets the extra factor.
constexpr float SHALLOW_BASE_METRES = 80.0f;
constexpr U8 ICE_WIDE_BAND_TRANSDUCER = 27;

// Floor for the ping depth only; the listen depth is floored at PLAN_MINIMUM_DEPTH_METRES even in
// ice mode.
float s_fMinimumPingDepth(const PING_PLAN_SETTINGS* p) {
  return p->bIceMode ? BASE_ICE : PLAN_MINIMUM_DEPTH_METRES;
}

// The deepest the settings allow: the user's maximum, or the transducer's range when it is
// automatic.
float s_fMaximumDepth(const PING_PLAN_SETTINGS* p) {
  return T_N_PING_bAutoDepthRange(p->fMaximumDepthMetres, p->u32DepthUnits) ? p->fTransducerMaximumRange
                                                                            : p->fMaximumDepthMetres;
}

// Step 1 and 2: the bottom to plan for, and the shared depth state.
float s_fTrackBottom(const PING_PLAN_SETTINGS* p, PING_PLAN_STATE* s) {
  // Stays 0 on an invalid depth, which the caller takes as a lost bottom from the very first miss,
  // even while the known count is still kept.
  float fDepth = 0.0f;
  if (p->bDepthValid) {
    s->u32InvalidDepthCount = 0;
    ++s->u32DepthKnownCount;
    fDepth = p->fDepthMetres;
  } else if (++s->u32InvalidDepthCount > 3) {
    // Three invalid pings in a row leave the known count standing; the fourth clears it, so a
    // short dropout doesn't restart the count.
    s->u32DepthKnownCount = 0;
  }
  s->fCurrentDepth = fDepth;
  // The fifth known ping ends the deep-water search. The caller's test for fewer than 5 matches
  // this limit, so that same ping is already planned normally.
  if (s->u32DepthKnownCount > 4) s->bDeepWaterMode = FALSE;
  return fDepth;
}

float s_fListenFactor(const PING_PLAN_SETTINGS* p, float fBase, float f) {
  if (p->bIceMode && p->u8Transducer == ICE_WIDE_BAND_TRANSDUCER) return fBase * (f + 0.3f);
  if (fBase < SHALLOW_BASE_METRES &&
      (p->s32CurrentView == PLAN_VIEW_DUAL_BEAM || p->s32CurrentView == PLAN_VIEW_DUAL_BEAM_ICE))
    return fBase * (f + 1.55f);
  if (fBase < SHALLOW_BASE_METRES) return fBase * (1.0f + f);
  return fBase * f;
}

// The planner's own counters, shared by all ping paths for the whole run (ping task only).
PING_PLAN_STATE s_PlanState{};

}  // namespace

// The planner wraps its index with a literal 16, so the table length and that number must change
// together.
const float fNewPingDepth[16] = {1.294f, 1.345f, 1.385f, 1.228f, 1.263f, 1.338f, 1.322f, 1.279f,
                                 1.326f, 1.307f, 1.221f, 1.245f, 1.398f, 1.251f, 1.273f, 1.306f};

// The setting stays in metres and is converted before the test, so the limit depends on the unit:
// 1.5 m is automatic in fathoms (0.82) but not in feet (4.92) or metres.
BOOLEAN T_N_PING_bAutoDepthRange(float fLowerDepthSetting, U32 DepthUnits) {
  switch (DepthUnits) {
    case PLAN_UNITS_METRES: return fLowerDepthSetting < 1.0f;
    case PLAN_UNITS_FEET: return fLowerDepthSetting / METRES_PER_FOOT < 2.0;
    case PLAN_UNITS_FATHOMS: return fLowerDepthSetting / METRES_PER_FATHOM < 1.0;
    default: return FALSE;
  }
}

// Advances the counters in the state on each call, so it must run once per ping; a second call
// would count the same bottom twice and use up a factor.
float T_N_PING_fPlanDepthToPing(const PING_PLAN_SETTINGS* p, PING_PLAN_STATE* s,
                                float* pfDepthToListen) {
  const float fDepth = s_fTrackBottom(p, s);

  // Deep-water search: listen as deep as the transducer reaches until the bottom is known.
  if (s->u32DepthKnownCount < 5 && s->bDeepWaterMode) {
    *pfDepthToListen = p->fTransducerMaximumRange;
    // Leaves before the factor index and search step are touched, and the user's maximum depth
    // isn't applied here.
    return std::max(p->fTransducerMaximumRange, s_fMinimumPingDepth(p));
  }

  float fBase = std::max(fDepth, p->bIceMode ? BASE_ICE : BASE_OPEN);
  float fLower = p->bIceMode ? BASE_ICE : BASE_OPEN;
  if (p->bLowerDisplayedPresent) {
    // The displayed range can only deepen the base, whereas fLower takes it as it is, even below
    // the usual minimum.
    fBase = std::max(fBase, p->fLowerDisplayedMetres);
    fLower = p->fLowerDisplayedMetres;
  }
  // Catches the 0 of an invalid depth and also a valid reading under 5 cm.
  if (std::fabs(fDepth) < 0.05f) {
    // With 20 m displayed, successive lost pings use 60, 65, 70 m; with 100 m displayed, 100, 105,
    // 110 m. The base itself has no upper limit here; the maximum is applied to the results below.
    fBase = std::max(fBase, std::max(fLower, SEARCH_START_METRES) + SEARCH_STEP_METRES * s->u16SearchStep);
    ++s->u16SearchStep;
  } else {
    s->u16SearchStep = 0;
  }

  float fListen = s_fListenFactor(p, fBase, fNewPingDepth[s->u32FactorIndex % 16]);
  s->u32FactorIndex = (s->u32FactorIndex + 1) % 16;

  // The cap comes before the floors, so a floor wins over a smaller maximum. For a 30 m bottom,
  // first factor, no displayed range, an ordinary view and an ample maximum, listen depth is 30 x
  // 2.294 = 68.82 m and ping depth 37.5 m.
  const float fMaximum = s_fMaximumDepth(p);
  fListen = std::min(fListen, fMaximum);
  *pfDepthToListen = std::max(fListen, PLAN_MINIMUM_DEPTH_METRES);
  return std::max(std::min(fBase * 1.25f, fMaximum), s_fMinimumPingDepth(p));
}

void T_N_PING_vLimitPingDepth(const PING_PLAN_SETTINGS* p, float* pfDepthToPing,
                              float* pfDepthToListen) {
  float fRange = p->fLowerRangeForDisplay;
  // Written as a negated condition so that a NaN range or depth also leaves both depths alone. The
  // range is 0 unless the caller has filled it in after reading the settings.
  if (!(fRange > 0.0f && p->bDepthValid && p->fDepthMetres > 0.0f)) return;
  if (!p->bIceMode && fRange < 10.0f) {
    *pfDepthToPing = std::min(*pfDepthToPing, 12.0f);
    *pfDepthToListen = std::min(*pfDepthToListen, 12.0f);
    return;
  }
  // With a manual maximum of 50 m, a displayed range of 47 m limits both depths to 49 m, while 48
  // m or more changes nothing.
  if (T_N_PING_bAutoDepthRange(p->fMaximumDepthMetres, p->u32DepthUnits) ||
      fRange < p->fMaximumDepthMetres - 2.0f) {
    fRange += 2.0f;
    *pfDepthToPing = std::min(*pfDepthToPing, fRange);
    *pfDepthToListen = std::min(*pfDepthToListen, fRange);
  }
}

U8 T_N_PING_u8Bandwidth(const PING_PLAN_SETTINGS* p, BEAM beam) {
  switch (beam) {
    case BEAM_LOW_FREQUENCY:
      if (p->u8Bandwidth1 != 0) return p->u8Bandwidth1;
      // The displayed depth plays no part above 60 kHz; the choices below apply to lower
      // frequencies only.
      if (p->u32LowFrequencykHz > 60) return (p->bTvgView && p->bIceMode) ? 2 : 1;
      if (p->bAutoLowerRange) return 3;
      return p->fLowerDisplayedMetres > 350.0f ? 2 : 3;
    case BEAM_HIGH_FREQUENCY:
      if (p->u8Bandwidth2 != 0) return p->u8Bandwidth2;
      return p->bTvgView ? 3 : 1;
    case BEAM_FLANKVIEW_LEFT:
    case BEAM_FLANKVIEW_RIGHT:
    case BEAM_PLUMBVIEW:
      if (p->u8Bandwidth3 != 0) return p->u8Bandwidth3;
      switch (p->u8Transducer) {
        case 5: case 9: case 10: case 16: case 25: case 26: case 31: case 34: return 2;
        default: return 3;
      }
    default:
      return 3;
  }
}

// Unlike the other paths, the low-frequency beam follows the third bandwidth setting here, not the
// first.
U8 T_N_PING_u8PVBandwidth(const PING_PLAN_SETTINGS* p, BEAM beam, U32 u32FrequencyHertz) {
  switch (beam) {
    case BEAM_LOW_FREQUENCY:
    case BEAM_FLANKVIEW_LEFT:
      return p->u8Bandwidth3 != 0 ? p->u8Bandwidth3 : 1;
    case BEAM_HIGH_FREQUENCY:
      if (p->u8Bandwidth2 != 0) return p->u8Bandwidth2;
      return p->bTvgView ? 3 : 1;
    case BEAM_FLANKVIEW_RIGHT:
    case BEAM_PLUMBVIEW:
      if (p->u8Bandwidth3 != 0) return p->u8Bandwidth3;
      return u32FrequencyHertz == 800000 ? 3 : 1;
    default:
      return 3;
  }
}

TXPOWER T_N_PING_eTransmitPower(const PING_PLAN_SETTINGS* p, float fPingDepth) {
  // Tested first, so burn-in overrides even a fixed power setting.
  if (p->bBurnIn) return TXPOWER_MED;
  if (p->eFixedPower != TXPOWER_AUTO) return p->eFixedPower;
  return H_XMITPOWER_eSelectTransmitPower(fPingDepth, p->bIceMode);
}

U32 T_N_PING_u32SampleCount(float fListenDepthMetres, U32 u32SpeedOfSound) {
  // Guards the division against a zero speed; the negated comparison also turns a NaN depth into 0
  // samples.
  if (u32SpeedOfSound == 0 || !(fListenDepthMetres > 0.0f)) return 0;
  const double dMicroseconds = double{fListenDepthMetres} * 2000000.0 / u32SpeedOfSound;
  // Beyond the cap the exact figure does not matter; stop before the U32 conversion can wrap.
  if (dMicroseconds >= double{COPROC_MAX_SAMPLES} * COPROC_SAMPLE_PERIOD_US) return COPROC_MAX_SAMPLES;
  // Adding half of the 26 us period rounds to the nearest sample. For 100 m at 1500 m/s the echo
  // takes 133,333 us, and 133,346 / 26 gives 5128 samples.
  const U32 u32Samples = (static_cast<U32>(dMicroseconds) + 13) / COPROC_SAMPLE_PERIOD_US;
  return std::min(u32Samples, COPROC_MAX_SAMPLES);
}

U32 T_N_PING_u32SampleCountForBeam(BEAM beam, float fListenDepthMetres, U32 u32SpeedOfSound) {
  if (beam == BEAM_HIGH_FREQUENCY)
    fListenDepthMetres = std::min(fListenDepthMetres, PLAN_HIGH_FREQUENCY_LISTEN_CAP_METRES);
  return T_N_PING_u32SampleCount(fListenDepthMetres, u32SpeedOfSound);
}

namespace {

// The settings a ping task holds, and how deep its holds go (per thread).
thread_local PING_PLAN_SETTINGS t_HeldSettings;
thread_local U32 t_u32Holds = 0;

void s_vReadPlanSettingsFromStore(PING_PLAN_SETTINGS* p) {
  *p = PING_PLAN_SETTINGS{};
  BOOLEAN bValid = FALSE;
  p->bDepthValid = H_DATABASE_bFetchFloat(FCID_IDEP, &p->fDepthMetres, &bValid, nullptr) && bValid;
  p->bLowerDisplayedPresent = H_DATABASE_bFetchFloat(FCID_CSLD, &p->fLowerDisplayedMetres, nullptr, nullptr);
  H_DATABASE_bFetchFloat(FCID_SSMD, &p->fMaximumDepthMetres, nullptr, nullptr);
  // Set ahead of the fetch, whose result is ignored, as the default unit.
  p->u32DepthUnits = PLAN_UNITS_FEET;
  H_DATABASE_bFetchU32(FCID_SUDP, &p->u32DepthUnits, nullptr, nullptr);
  H_DATABASE_bFetchBoolean(FCID_SICE, &p->bIceMode, nullptr, nullptr);
  U32 u32Transducer = 0;
  H_DATABASE_bFetchU32(FCID_SSTS, &u32Transducer, nullptr, nullptr);
  p->u8Transducer = static_cast<U8>(u32Transducer);
  p->s32CurrentView = U_PING_layeridGetCurrentView();
  p->fTransducerMaximumRange = S_TRANSDUCER_fMaximumDepthRangeMetres();
  H_DATABASE_bFetchU32(FCID_CSFL, &p->u32LowFrequencykHz, nullptr, nullptr);
  p->bTvgView = TRUE;  // on unless the setting says otherwise
  H_DATABASE_bFetchBoolean(FCID_STVG, &p->bTvgView, nullptr, nullptr);
  float fLowerSetting = 0.0f;
  // Needs the depth units fetched above, since they decide which settings count as automatic. A
  // missing setting counts as automatic too.
  p->bAutoLowerRange = !H_DATABASE_bFetchFloat(FCID_SSLD, &fLowerSetting, nullptr, nullptr) ||
                       T_N_PING_bAutoDepthRange(fLowerSetting, p->u32DepthUnits);
  U32 u32Code = 0;
  if (H_DATABASE_bFetchU32(FCID_SSW1, &u32Code, nullptr, nullptr)) p->u8Bandwidth1 = static_cast<U8>(u32Code);
  u32Code = 0;
  if (H_DATABASE_bFetchU32(FCID_SSW2, &u32Code, nullptr, nullptr)) p->u8Bandwidth2 = static_cast<U8>(u32Code);
  u32Code = 0;
  if (H_DATABASE_bFetchU32(FCID_SSW3, &u32Code, nullptr, nullptr)) p->u8Bandwidth3 = static_cast<U8>(u32Code);
  p->bBurnIn = U_PING_eGetSystemState() == 2;
  U32 u32Power = 0;
  H_DATABASE_bFetchU32(FCID_SSTP, &u32Power, nullptr, nullptr);
  p->eFixedPower = static_cast<TXPOWER>(u32Power);
}

}  // namespace

void T_N_PING_vReadPlanSettings(PING_PLAN_SETTINGS* p) {
  if (t_u32Holds != 0) {
    *p = t_HeldSettings;
    return;
  }
  s_vReadPlanSettingsFromStore(p);
}

void T_N_PING_vHoldPlanSettings(void) {
  // Only the outermost hold reads the store. Each hold needs its own release: after two holds and
  // one release the old settings are still served.
  if (t_u32Holds++ == 0) s_vReadPlanSettingsFromStore(&t_HeldSettings);
}

void T_N_PING_vReleasePlanSettings(void) {
  // An unmatched release is ignored; without the test the unsigned count would wrap and leave
  // stale settings held.
  if (t_u32Holds != 0) --t_u32Holds;
}

// Clears the local copies of the shared depth state as well, but fLocalFindDepthToPing reloads the
// known count and deep-water mode before planning.
void T_N_PING_vResetPlanState(void) { s_PlanState = PING_PLAN_STATE{}; }

// Loads the shared state, plans, then writes it back, so changes made elsewhere between pings are
// honoured. The factor index, invalid count and search step live only in s_PlanState.
float fLocalFindDepthToPing(float* pfDepthToListen) {
  PING_PLAN_SETTINGS settings;
  T_N_PING_vReadPlanSettings(&settings);
  s_PlanState.u32DepthKnownCount = U_PING_u32GetDepthKnownCnt();
  s_PlanState.bDeepWaterMode = U_PING_bGetDeepWaterMode();
  const float fPingDepth = T_N_PING_fPlanDepthToPing(&settings, &s_PlanState, pfDepthToListen);
  U_PING_vSetDepthKnownCnt(s_PlanState.u32DepthKnownCount);
  U_PING_vSetDeepWaterMode(s_PlanState.bDeepWaterMode);
  U_PING_vSetCurrentDepth(s_PlanState.fCurrentDepth);
  return fPingDepth;
}

U8 u8FetchBandwidth(BEAM beam) {
  PING_PLAN_SETTINGS settings;
  T_N_PING_vReadPlanSettings(&settings);
  return T_N_PING_u8Bandwidth(&settings, beam);
}

U8 u8FetchPVBandwidth(BEAM beam, U32 u32Frequency) {
  PING_PLAN_SETTINGS settings;
  T_N_PING_vReadPlanSettings(&settings);
  return T_N_PING_u8PVBandwidth(&settings, beam, u32Frequency);
}
