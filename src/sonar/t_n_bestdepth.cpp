// Best depth and the depth items, on the processing task: the run-length counters that keep
// one dropped reading from flipping the depth to another beam, the choice among the beams'
// depths, and 'IDEP' with the depth-alarm check. The history task's re-render reads the
// counters through a copy; a lost update between the two threads only delays a switch.
#include "sonar/t_n_bestdepth.h"

#include <cmath>

#include "lang_messages.h"
#include "screen/t_view.h"
#include "sonar/s_demultiplex.h"
#include "sonar/s_depthalarm.h"
#include "sonar/s_transducer.h"
#include "system/data_types.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/layer_id.h"
#include "system/system_state.h"
#include "tasklayer/h_tick.h"
#include "util/u_convert.h"

namespace {

// 200 kHz depths beyond this are trusted only while the 200 kHz beam alone is shown; low-
// frequency depths count as valid only beyond it.
constexpr float s_fDeepLimit = 150.0f;
constexpr float s_fShortTxLimit = 6.0f;  // short-transmit depths are valid up to 6 m
constexpr float s_fLowerRangeLimit = 350.0f;
constexpr U32 s_u32IdepHoldMs = 250;
constexpr U32 s_u32IdepTimeOutSeconds = 6;

BEAM_DEPTH_HISTORY BeamDepthHistory = {1, 0, 0, 0, 0, 0, 0, 0};
// In force until the first T_N_PROCESS_vSetBestDepthSettings call.
BEST_DEPTH_SETTINGS s_Settings = {WATER_FRESH, 0.0f, 1, -2, 1, STATE_NORMAL_RUN, 0.0f};
U8 u8Invalid455kHzCnt = 0;
U32 s_TimeStamp = 0;
BOOLEAN s_bWritten = FALSE;  // no 'IDEP' yet: the first depth is published at once
float s_fCurrentDepth = 0.0f;
U32 (*s_pfnNow)(void) = H_TICK_u32ReadFreeRunningTimerInMilliSeconds;

bool s_bDualBeamView(S32 s32View) {
  return s32View == SONAR_DUAL_BEAM_VIEW_PRIORITY || s32View == SONAR_DUAL_BEAM_ICE_VIEW_PRIORITY;
}

// A valid flag and a run: valid count + 1 and invalid count 0, or the reverse.
void s_vCount(bool bValid, U32* pu32Valid, U32* pu32Invalid) {
  // One reading of the other kind ends a run, so each count is a number of consecutive readings.
  if (bValid) {
    ++*pu32Valid;
    *pu32Invalid = 0;
  } else {
    *pu32Valid = 0;
    ++*pu32Invalid;
  }
}

// Works in three steps: update the runs, let the runs decide which beams may take part, then pick
// one depth from those. The history comes by reference so that a caller can pass a copy and leave
// the live runs alone. A result of 0 means no depth.
float s_fSelect(BEAM_DEPTH_HISTORY& h, const BEST_DEPTH_SETTINGS& st, float f200, float fLF, float fShort) {
  const bool ok200 = f200 > 0.0f;
  const bool okLF = fLF > 0.0f;
  const bool okShort = fShort > 0.0f;

  s_vCount(okShort && fShort <= s_fShortTxLimit, &h.u32ShortTxBeamValidCnt, &h.u32ShortTxBeamInValidCnt);
  // A 200 kHz depth beyond 150 m moves neither counter unless that beam is selected and the view
  // is not a dual-beam one.
  if (f200 <= 0.0f) {
    s_vCount(false, &h.u32HFBeamValidCnt, &h.u32HFBeamInValidCnt);
  } else if (f200 <= s_fDeepLimit) {
    s_vCount(true, &h.u32HFBeamValidCnt, &h.u32HFBeamInValidCnt);
  } else if (st.BeamSelected == 1 && !s_bDualBeamView(st.s32CurrentView)) {
    s_vCount(true, &h.u32HFBeamValidCnt, &h.u32HFBeamInValidCnt);
  }
  // A low-frequency depth of 120 m counts as invalid here, yet okLF stays true, so it can still
  // take part below.
  s_vCount(fLF > s_fDeepLimit, &h.u32LFBeamValidCnt, &h.u32LFBeamInValidCnt);

  bool use200, useLF, useShort;
  // The tests run from the short-transmit beam over 200 kHz to low frequency, and the first match
  // decides. More than 7 invalid readings rule a beam out, more than 5 valid ones give it sole
  // use. In this first branch the runs of the other two beams are not consulted; whichever has a
  // depth takes part.
  if (h.u32ShortTxBeamInValidCnt > 7) {
    useShort = false, useLF = okLF, use200 = ok200;
  } else if (h.u32ShortTxBeamValidCnt > 5) {
    useShort = okShort, useLF = false, use200 = false;
  } else if (h.u32HFBeamInValidCnt > 7) {
    use200 = false, useLF = okLF, useShort = okShort;
  } else if (h.u32HFBeamValidCnt > 5) {
    use200 = f200 >= 0.0f, useLF = false, useShort = false;
  } else if (h.u32LFBeamInValidCnt > 7) {
    useLF = false, use200 = ok200, useShort = okShort;
  } else if (h.u32LFBeamValidCnt <= 5) {
    // No beam has a long enough run either way, so every beam with a depth takes part.
    useLF = okLF, use200 = ok200, useShort = okShort;
  } else {
    useLF = okLF, use200 = false, useShort = false;
  }

  const bool bDeepSalt = st.eWaterType == WATER_SALT_DEEP;
  // A short-transmit depth beyond 6 m is passed over, and the other beams decide.
  if (useShort && fShort <= s_fShortTxLimit) return fShort;
  if (use200 && useLF) {
    if (bDeepSalt) {
      if (st.fLowerDepth > s_fLowerRangeLimit || f200 > s_fDeepLimit) return fLF;
      // Within 10 percent the 200 kHz depth wins: 100 m against 108 m gives 100. Against 120 m it
      // still wins, because the low-frequency depth is under 150 m; against 200 m the
      // low-frequency depth is taken.
      if (std::fabs(f200 - fLF) <= 0.1f * f200) return f200;
      return fLF < s_fDeepLimit ? f200 : fLF;
    }
    if (st.fLowerDepth > s_fLowerRangeLimit) return fLF;
    // With both depths present, 200 kHz is kept up to 175 m, further than the 150 m used for the
    // counters.
    return f200 <= 175.0f ? f200 : fLF;
  }
  if (use200) return f200;
  if (bDeepSalt) return useLF ? fLF : 0.0f;
  // Outside deep salt water, a low-frequency depth of 150 m or less gives no depth when it stands
  // alone.
  return useLF && fLF > s_fDeepLimit ? fLF : 0.0f;
}

// Keeps no runs, so the result depends only on the two depths and the settings.
float s_fPlumbviewRule(const BEST_DEPTH_SETTINGS& st, float f200, float f455) {
  if (f200 > 0.0f && f455 > 0.0f) {
    if (st.eWaterType == WATER_SALT_DEEP) {
      if (std::fabs(f200 - f455) < 0.1f * f200) return f200;
      return st.fLowerDepth > s_fLowerRangeLimit ? f455 : f200;
    }
    // Shallow water favours the 455 kHz beam: 28 m at 200 kHz and 27 m at 455 kHz give 27.
    return f455 < 30.0f ? f455 : f200;
  }
  if (f200 > 0.0f) return f200;
  return f455 > 0.0f ? f455 : 0.0f;
}

// A depth item: whether it exists, its value (0 when absent) and whether it is valid (not
// stale and positive).
struct DepthItem {
  bool bFetched;
  float fValue;
  bool bValid;
};

// The value is returned even when the item is stale, because fSelectBestDepth uses some depths as
// read; callers must check bValid where that matters.
DepthItem s_Read(FOURCHARID id) {
  float f = 0.0f;
  BOOLEAN bValid = FALSE;
  const bool bFetched = H_DATABASE_bFetchFloat(id, &f, &bValid, nullptr) != FALSE;
  if (!bFetched) f = 0.0f;
  return {bFetched, f, bFetched && bValid && f > 0.0f};
}

bool s_bIsPlumbview(U32 u32Transducer) {
  // The range test comes before the narrowing cast, so 256 and above cannot wrap onto a real
  // transducer number.
  return u32Transducer <= 255 && S_DEMULTIPLEX_bPlumbviewTransducer(static_cast<U8>(u32Transducer));
}

float s_fMetresFromSamples(U32 u32Samples) {
  // Inverse of the rounding to samples: 26 us per sample, and 5e-7 halves the two-way path and
  // converts microseconds. 526 samples at 1463 m/s give about 10.0 m.
  return static_cast<float>(static_cast<double>(u32Samples) * 26.0 * g_u32SpeedOfSoundInWater * 5e-7);
}

}  // namespace

void T_N_PROCESS_vInitBeamDepthHistory(void) {
  BeamDepthHistory = BEAM_DEPTH_HISTORY{1, 0, 0, 0, 0, 0, 0, 0};
  u8Invalid455kHzCnt = 0;
  s_bWritten = FALSE;
}

// Six is just above the threshold of 5, as if the low-frequency beam had already had its run. The
// next reading must still be beyond 150 m, or the count falls back to 0.
void T_N_PROCESS_vFavourLowFrequencyDepth(void) {
  BeamDepthHistory.u32HFBeamValidCnt = 0;
  BeamDepthHistory.u32LFBeamValidCnt = 6;
}

void T_N_PROCESS_vSetBestDepthSettings(const BEST_DEPTH_SETTINGS* pSettings) {
  if (pSettings != nullptr) s_Settings = *pSettings;
}

BEAM_DEPTH_HISTORY T_N_PROCESS_GetBeamDepthHistory(void) { return BeamDepthHistory; }

float T_N_PROCESS_fSelectBestDepthInMeters(float f200depth, float fLFdepth, float fShortTxDepth) {
  return s_fSelect(BeamDepthHistory, s_Settings, f200depth, fLFdepth, fShortTxDepth);
}

float T_N_PROCESS_fSelectBestDepthInMetersPVModels(float f200depth, float f455depth) {
  return s_fPlumbviewRule(s_Settings, f200depth, f455depth);
}

float fSelectBestDepth(void) {
  const DepthItem i200 = s_Read(FCID_IDE2);
  const DepthItem iShort = s_Read(FCID_IDES);
  const U8 u8Transducer = S_TRANSDUCER_u8CurrentTransducer();
  // Returns before any counter is touched.
  if (u8Transducer == 19 || u8Transducer == 20) return 0.0f;

  const U8 b = s_Settings.BeamSelected;
  const S32 s32View = static_cast<S32>(U_VIEW_eCurrentView());
  // With these selections the 200 kHz value is used even if it is stale.
  const bool b200AsRead = b == 1 || b == 5 || b == 15 || b == 16 || s_bDualBeamView(s32View);
  bool b200Taken = b200AsRead || i200.bValid;
  float f200 = b200Taken ? i200.fValue : 0.0f;
  const float fShort = iShort.bValid ? iShort.fValue : 0.0f;

  // On this path the low-frequency depth is passed as 0, so each call also counts as an invalid
  // low-frequency reading.
  if (!(s_Settings.u32DigitalDepthSource == 0 && s_bIsPlumbview(u8Transducer)))
    return T_N_PROCESS_fSelectBestDepthInMeters(f200, 0.0f, fShort);

  const DepthItem i455 = s_Read(FCID_IDE4);
  float f455 = i455.bValid ? i455.fValue : 0.0f;
  if (f455 < 5.0f && (!b200Taken || f200 < 5.0f) && u8Invalid455kHzCnt <= 5) {
    // After six invalid 455 kHz readings in a row the count is 6, and the seventh call takes the
    // else branch, where the 200 kHz depth counts again and the count restarts.
    u8Invalid455kHzCnt = i455.bValid ? 0 : static_cast<U8>(u8Invalid455kHzCnt + 1);
    const U32 u32State = s_Settings.u32SystemState;
    if (u32State != STATE_SIMULATION && u32State != STATE_POINT_OF_SALE) {
      // Very shallow: the short 455 kHz pulse sees the bottom the 200 kHz beam misses.
      f455 = i455.fValue;
      b200Taken = false;
      // With the 200 kHz depth at 0, the rule below can only return the 455 kHz value or 0.
      f200 = 0.0f;
    }
  } else {
    u8Invalid455kHzCnt = 0;
  }
  return s_fPlumbviewRule(s_Settings, f200, f455);
}

U32 T_N_PROCESS_u32SelectBestDepthInSamples(U32 u32DepthSamples200, U32 u32DepthSamplesLF) {
  const float f200 = s_fMetresFromSamples(u32DepthSamples200);
  const float fLF = s_fMetresFromSamples(u32DepthSamplesLF);
  const U8 u8Transducer = S_TRANSDUCER_u8CurrentTransducer();
  float fDepth;
  if (u8Transducer == 19 || u8Transducer == 20) {
    fDepth = fLF;
  } else if (u8Transducer != 26 && s_bIsPlumbview(u8Transducer)) {
    // The second depth takes the place of the 455 kHz depth in this rule.
    fDepth = s_fPlumbviewRule(s_Settings, f200, fLF);
  } else {
    // The copy keeps a re-render from advancing the live runs, which should count processed
    // readings only.
    BEAM_DEPTH_HISTORY copy = BeamDepthHistory;
    fDepth = s_fSelect(copy, s_Settings, f200, fLF, 0.0f);
  }
  if (fDepth <= 0.0f) return 0;
  const U32 c = g_u32SpeedOfSoundInWater != 0 ? g_u32SpeedOfSoundInWater : 1;
  const U32 u32Micros = static_cast<U32>(static_cast<double>(fDepth) * 2000000.0 / c);
  return (u32Micros + 13) / 26;
}

void T_N_PROCESS_vUpdateDepthInDatabase(float fDepthInMetres) {
  const U32 u32Now = s_pfnNow();
  // The unsigned difference stays right when the millisecond timer wraps.
  if (s_bWritten && u32Now - s_TimeStamp <= s_u32IdepHoldMs) return;
  const bool bPlayback = s_Settings.u32SystemState == STATE_PLAYBACK;
  // Outside playback the hold starts even if the depth turns out not to be positive. In playback
  // it starts only after a publish, so an empty reading does not delay the next good one.
  if (!bPlayback) s_TimeStamp = u32Now, s_bWritten = TRUE;
  const float fDepth = static_cast<float>(dConvertToInternal(fDepthInMetres, D_DEPTH, U_METRES));
  // Written this way it also rejects NaN. The item keeps its last value, which goes stale by its
  // own time-out.
  if (!(fDepth > 0.0f)) return;
  H_DATABASE_bUpdateEverythingFloat(FCID_IDEP, fDepth, P_NORMAL, D_DEPTH, Depth,
                                    bPlayback ? DB_NEVER_STALE : s_u32IdepTimeOutSeconds);
  if (bPlayback) s_TimeStamp = u32Now, s_bWritten = TRUE;
  s_fCurrentDepth = fDepth;
  // Reached only for published depths, so the alarm check runs at the same limited rate.
  S_DEPTHALARM_vCompareNewDepthAgainstAlarmSetPoint(DEPTH_SOURCE_LOCAL_DEPTH, fDepth, s_Settings.fDepthAlarm);
}

// The last published depth in the internal unit; T_N_PROCESS_vInitBeamDepthHistory does not reset
// it.
float T_N_PROCESS_fCurrentDepth(void) { return s_fCurrentDepth; }

void T_N_PROCESS_vSetBestDepthClock(U32 (*pfnNowMs)(void)) {
  s_pfnNow = pfnNowMs != nullptr ? pfnNowMs : H_TICK_u32ReadFreeRunningTimerInMilliSeconds;
}
