// Processing task (task 11): filters every return, applies the gain passes, shifts it by the
// depth offset, removes noise, finds the bottom and publishes the depth items, scans for
// fish, merges the return into its beam's accumulator, gives the descriptor back to the pool
// and paces new columns into the sonar history (on this task's thread) by the chart speed.
// It owns the processing settings; all its state is file-static and touched only by this
// task, but for the accumulators (their own mutexes) and the best-depth counters.
#include "sonar/t_n_process.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "lang_messages.h"
#include "sonar/s_demultiplex.h"
#include "sonar/s_depth.h"
#include "sonar/s_depthalarm.h"
#include "sonar/s_filter.h"
#include "sonar/s_fishid.h"
#include "sonar/s_transducer.h"
#include "sonar/s_tvg.h"
#include "sonar/s_water.h"
#include "sonar/t_n_accumulator.h"
#include "sonar/t_n_bestdepth.h"
#include "sonar/t_n_pingpool.h"
#include "system/data_types.h"
#include "system/error.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/lm_log.h"
#include "system/model.h"
#include "system/system_state.h"
#include "system/u_reset.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/h_tick.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_queue.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"

namespace {

constexpr U32 BEAMS = 5;
// One byte per sample. The static buffers below and the clamps in the offset and noise steps use
// this limit, so it must stay equal to PING_SAMPLE_BUFFER_BYTES, the size of each buffer a
// descriptor points to.
constexpr U32 MAX_SAMPLES = 33000;        // the descriptors' sample buffers
constexpr U32 SAMPLE_PERIOD_US = 26;      // live returns; also stands in for a recorded 0
constexpr U32 EXP_AVG_COUNT_MAX = 13;     // depth-gated counter of the second pass
constexpr U32 EXP_AVG_COUNT_ON = 6;
constexpr float EXP_AVG_DEPTH_M = 50.0f;  // deeper than this the average feeds the second pass
constexpr float OFFSET_DEAD_BAND_M = 0.03f;
constexpr float FEET_PER_METRE = 3.2808333f;
// The averages in vUpdatePingRateMeasure divide with shifts of 6 and 7, which fit only a ring of
// 64 entries. Change the shifts together with this number.
constexpr U32 PING_RATE_ENTRIES = 64;
// Marks a beam not yet seen in a cycle. It lies outside the valid beams 0 to 4, so it can't be
// mistaken for a stored beam number.
constexpr U8 SEQ_EMPTY = 255;

// ---- Settings (written by the change handler, read per ping).
BOOLEAN s_bIceModeOn = FALSE;
BOOLEAN bMinFilter = FALSE;
U32 s_u32SystemState = STATE_NORMAL_RUN;
// Holds the value after the ice-mode reduction, not the stored one. The filter stage receives
// both.
U32 s_u32NoiseFilterValue = 25;
U32 db_u32WaterType = WATER_FRESH;
U32 db_u32FishSensitivity = 5;
U8 u8FishIDCutOffThreshold83kHz = 100;
U8 u8FishIDCutOffThreshold50kHz = 80;
U8 u8FishIDCutOffThreshold200kHz = 160;
U8 u8FishIDCutOffThreshold455kHz = 255;
U32 s_u32ExpAverageFactor = 3;
BOOLEAN s_bJiggingModeOn = FALSE;
BOOLEAN s_bSourceChirpOn = FALSE;  // 'SCFE'; the only part of the chirp settings read here
float s_fLowerDepth = 0.0f;
float db_fDepthAlarm = 0.0f;
U32 s_u32Selected2DTransducer = 15;
BOOLEAN s_bUseEngergyAboveThreshold = TRUE;
BOOLEAN s_bSelectTvgView = TRUE;
BOOLEAN s_bSelectImagingTvgView = TRUE;
U32 s_u32DigitalDepthSource = 1;
U8 s_BeamSelected = 1;
S32 s_CurrentView = -2;
BOOLEAN s_bSonarEnabled = TRUE;
FOURCHARID s_fcidPVFreq = FCID_SSF4;
U32 s_u32SupportedBeams = 0;
BOOLEAN s_bTerrainMode = FALSE;

// ---- Per-ping state and buffers (nothing is allocated per ping).
U32 s_u32ThresholdCntForExpAvg[BEAMS];
// Five rows of 33,000 bytes. s_FilterState keeps a pointer to each row, so the rows must live as
// long as the state does.
U8 s_u8PreviousRawData[BEAMS][MAX_SAMPLES];
U8 s_u8TemporaryStore[MAX_SAMPLES];
U8 s_u8ExpAveragedData[MAX_SAMPLES];
// Output of the second gain pass. The offset step shifts it, noise removal rewrites it in place,
// and for the two down beams it goes on to the accumulator.
U8 s_u8TmpTvgData[MAX_SAMPLES];
FILTER_STAGE_STATE s_FilterState = {{},
                                     TRUE,
                                     {s_u8PreviousRawData[0], s_u8PreviousRawData[1], s_u8PreviousRawData[2],
                                      s_u8PreviousRawData[3], s_u8PreviousRawData[4]},
                                     s_u8TemporaryStore,
                                     s_u8ExpAveragedData};
// One list reused for each return. s_vFish refills or empties it before the accumulator reads it,
// so fish of the previous return don't carry over.
FISH_TARGET_LIST s_FishList;
BOOLEAN bNoiseTooHighFlag[BEAMS];

// Ping rate of the 200 kHz beam.
U32 s_au32LastPeriod[PING_RATE_ENTRIES];
// Slot of the oldest period, which the next ping overwrites.
U8 s_u8NextPeriod = 0;
U32 s_u32LastPingMs = 0;
// Running sum of the ring, kept equal to the total of its entries so that no ping has to add up
// all 64.
U32 s_u32PeriodSum = 0;

// Column pacing and the ping-sequence tracker.
U32 su32PingCnt[BEAMS];
// Columns already given to each beam since its counters last went to zero. Together with
// su32PingCnt it carries the fraction of a column left over between pings.
U32 su32ColumnCnt[BEAMS];
U32 s_u32ChartSpeed = 0;
// A slot holds the beam's own number once the beam was seen in the first of two compared cycles,
// otherwise SEQ_EMPTY. bBeamSeq2 does the same for the second cycle.
U16 bBeamSeq1[BEAMS];
U16 bBeamSeq2[BEAMS];
U8 u8SequenceCnt = 0;
U8 u8SeqStartBeam = 0;
BOOLEAN bFirst = TRUE;
// Used in jigging mode only: a processed high-frequency ping opens the way for the flankview
// columns, and the right flankview beam closes it again.
BOOLEAN s_bHFBeamProcessed = FALSE;

// The notices the sonar views registered: where paced columns go, and who hears of 'SDDS'.
std::atomic<void (*)(U32, U8, U8)> s_pfAddColumns{nullptr};
std::atomic<void (*)(U32)> s_pfDigitalDepthSourceChanged{nullptr};

// Does nothing while no receiver is registered. The pointer is loaded once, so the null test and
// the call see the same value even if another thread registers in between.
void s_vAddColumns(U32 u32NumColumns, BEAM Beam, U8 u8Transducer) {
  if (const auto pf = s_pfAddColumns.load(std::memory_order_acquire); pf != nullptr)
    pf(u32NumColumns, Beam, u8Transducer);
}

// Noise history of the down beams.
struct NoiseRing {
  // The last five noise levels of one beam. u8Count stops at 5 and tells whether the ring has been
  // filled yet.
  U8 au8Level[5];
  U8 u8Index;
  U8 u8Count;
};
NoiseRing s_NoiseHF, s_NoiseLF;
U32 s_u32HighNoiseReturns = 0;
U32 s_u32LowNoiseReturns = 0;

// Noise-too-high flags.
constexpr U8 s_au8NoiseThreshold[BEAMS] = {145, 255, 255, 255, 0};
float s_afDampedNoise[BEAMS];
U32 s_au32NoiseStamp[BEAMS];

// ---- Small helpers.

bool s_bFetchU32(FOURCHARID id, U32* pu32) { return H_DATABASE_bFetchU32(id, pu32, nullptr, nullptr) != FALSE; }
bool s_bFetchFloat(FOURCHARID id, float* pf) { return H_DATABASE_bFetchFloat(id, pf, nullptr, nullptr) != FALSE; }

// The fallback of 1463 m/s keeps the divisions by this value defined while the global speed is
// still 0.
U32 s_u32SpeedOfSound() { return g_u32SpeedOfSoundInWater != 0 ? g_u32SpeedOfSoundInWater : 1463; }
// Converts a distance to the echo's travel time there and back, rounded down. For 10 m at 1463
// m/s: 10 * 2,000,000 / 1463 = 13,670 us.
U32 s_u32TwoWayMicros(float fMetres) {
  return static_cast<U32>(static_cast<double>(fMetres) * 2000000.0 / s_u32SpeedOfSound());
}

bool s_bFlankviewTransducer(U32 u) {
  return u == 5 || u == 9 || u == 10 || u == 16 || u == 25 || u == 26 || u == 31 || u == 34;
}
// The range test comes before the cast, since a number such as 256 would otherwise turn into
// transducer 0.
bool s_bPlumbviewTransducer(U32 u) { return u <= 255 && S_DEMULTIPLEX_bPlumbviewTransducer(static_cast<U8>(u)); }

// Hands over the whole group of settings at once. Call it after changing one of these variables;
// vHandleNewData does so after each message and s_vStart once before the first.
void s_vPushBestDepthSettings() {
  const BEST_DEPTH_SETTINGS s{static_cast<WATER_TYPE>(db_u32WaterType), s_fLowerDepth, s_BeamSelected,
                              s_CurrentView, s_u32DigitalDepthSource, s_u32SystemState, db_fDepthAlarm};
  T_N_PROCESS_vSetBestDepthSettings(&s);
}

// ---- Settings.

void vRegisterDatabaseItems(BOOLEAN bForceFactoryDefaults) {
  // At a start the settings are written with P_DEFAULT_SETTING, on CMD_ID_RESET_POS with P_NORMAL.
  // 'CSRB', 'BDEP' and 'TSNR' have a fixed priority of their own in both cases.
  const U32 p = bForceFactoryDefaults ? P_NORMAL : P_DEFAULT_SETTING;
  H_DATABASE_bUpdateEverythingFloat(FCID_SSDA, 0.0f, p, D_DEPTH, Depth_Alarm, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(FCID_SSCL, 5, p, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(FCID_SSNF, 25, p, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingFloat(FCID_SDPO, 0.0f, p, D_DEPTH, Depth_Offset, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(FCID_SSZC, 0, p, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(FCID_SSWA, 0, p, D_UNKNOWN, Water_Type, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(FCID_SDBW, 2, p, D_UNKNOWN, Plumbview_Beam_Width, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(FCID_SSFS, 5, p, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(FCID_SSN8, 100, p, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(FCID_SSN5, 80, p, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(FCID_SSN2, 160, p, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(FCID_SSN4, 255, p, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(FCID_CSRB, BEAM_NONE, P_UNOWNED, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(FCID_BDEP, FCID_IDEP, P_NORMAL, D_FCID, Depth, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingS32(FCID_SSDB, 1637, p, D_SIGNED32, nullptr, DB_NEVER_STALE);
  // One foot expressed in metres, about 0.3048.
  H_DATABASE_bUpdateEverythingFloat(FCID_SSSD, 1.0f / FEET_PER_METRE, p, D_DEPTH, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingS32(FCID_SSMB, 3, p, D_SIGNED32, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(FCID_TSNR, M_PROCESS, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
  // The clear 2-D gain is the default but for the demonstration states of an open-water model.
  U32 u32State = STATE_NORMAL_RUN;
  s_bFetchU32(FCID_CCST, &u32State);
  const bool bDemo = u32State == STATE_SIMULATION || u32State == STATE_POINT_OF_SALE;
  H_DATABASE_bUpdateEverythingBoolean(FCID_STVG, (bDemo && !MODEL_bIceModel()) ? FALSE : TRUE, p, D_UNKNOWN,
                                      nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingBoolean(FCID_SIPL, TRUE, p, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingBoolean(FCID_SEAS, TRUE, p, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(FCID_SEAF, 3, p, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingBoolean(FCID_SJIG, FALSE, p, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(FCID_SDDS, 1, p, D_UNKNOWN, nullptr, DB_NEVER_STALE);

  for (FOURCHARID id : {FCID_CCST, FCID_SSDA, FCID_SSTS, FCID_SSNF, FCID_SSWA, FCID_SDBW, FCID_SSFS, FCID_SSN8,
                        FCID_SSN5, FCID_SSN2, FCID_SSN4, FCID_SSEN, FCID_STVG, FCID_SIPL, FCID_SEAS, FCID_SEAF,
                        FCID_FVTM, FCID_SJIG, FCID_SDDS, FCID_SSSV, FCID_SPVF, FCID_SSLD, FCID_CVEW}) {
    H_DATABASE_bRegisterForDataWithConditions(id, M_PROCESS, TRUE, FALSE, FALSE);
  }
  // The values come back as ordinary messages in this task's own mailbox, so they take effect only
  // once the main loop runs, after s_vStart has finished.
  H_DATABASE_vSendMailboxAllRegisteredItems(M_PROCESS);
}

// In ice mode a non-zero noise filter is used 25 lower than stored.
U32 s_u32AdjustedNoiseFilter(U32 u32Stored) {
  // In ice mode 75 becomes 50 and 25 becomes 0. A value below 25 also gives 0 instead of wrapping
  // around as an unsigned difference would.
  return (s_bIceModeOn && u32Stored != 0) ? (u32Stored >= 25 ? u32Stored - 25 : 0) : u32Stored;
}

// Depends on the selected transducer and on the already adjusted filter value, so both must be set
// before the call.
BOOLEAN s_bEnergyCriterionAtStart() {
  return (s_u32Selected2DTransducer == 15 || s_u32NoiseFilterValue == 75) ? FALSE : TRUE;
}

// Value 0 favours the low-frequency depth when it is a plain beam number. With chirp on, the
// values 11 and 12 do so instead.
void s_vBeamSelect(U32 u32Value, bool bChirp) {
  s_BeamSelected = static_cast<U8>(u32Value);
  if ((!bChirp && u32Value == 0) || (bChirp && (u32Value == 11 || u32Value == 12)))
    T_N_PROCESS_vFavourLowFrequencyDepth();
}

// A frequency whose support bit is missing is ignored and the previous choice stays. Only
// FCID_SSF3 and FCID_SSF5 are tested; other ids are taken as they come.
void s_vPlumbviewFrequency(FOURCHARID id) {
  if (id == FCID_SSF3 && (s_u32SupportedBeams & 0x1000) == 0) return;
  if (id == FCID_SSF5 && (s_u32SupportedBeams & 0x800) == 0) return;
  s_fcidPVFreq = id;
}

// Runs on the processing task between two pings, so a return is worked through with one unchanging
// set of these variables. The id decides which member of the value union is valid.
void vHandleNewData(const MESSAGE_NEW_DATA* pMsg) {
  const DB_DATA_TYPE v = pMsg->dbValue;
  const U32 u = v.u32Val;
  switch (pMsg->FourCharId) {
    case FCID_CCST: s_u32SystemState = u; break;
    case FCID_SSDA: db_fDepthAlarm = v.fVal; break;
    case FCID_SSTS:
      s_u32Selected2DTransducer = u;
      // Transducer 15 turns the energy criterion off. Another transducer turns it on, except at a
      // noise filter of 75, where the flag stays as it was.
      if (u == 15) s_bUseEngergyAboveThreshold = FALSE;
      else if (s_u32NoiseFilterValue != 75) s_bUseEngergyAboveThreshold = TRUE;
      S_DEPTH_vSetEnergyCriteriaFlag(s_bUseEngergyAboveThreshold);
      break;
    case FCID_SSNF:
      s_u32NoiseFilterValue = s_u32AdjustedNoiseFilter(u);
      s_bUseEngergyAboveThreshold = s_bEnergyCriterionAtStart();
      break;
    case FCID_SSWA: db_u32WaterType = u; break;
    case FCID_SSFS: db_u32FishSensitivity = u; break;
    // Limited before the narrowing cast: 300 becomes 255, where a bare cast would give 44. The
    // other three thresholds are treated the same way.
    case FCID_SSN8: u8FishIDCutOffThreshold83kHz = static_cast<U8>(std::min<U32>(u, 255)); break;
    case FCID_SSN5: u8FishIDCutOffThreshold50kHz = static_cast<U8>(std::min<U32>(u, 255)); break;
    case FCID_SSN2: u8FishIDCutOffThreshold200kHz = static_cast<U8>(std::min<U32>(u, 255)); break;
    case FCID_SSN4: u8FishIDCutOffThreshold455kHz = static_cast<U8>(std::min<U32>(u, 255)); break;
    case FCID_SSEN:
      // Only the low byte of the union carries a boolean, so the other bytes are masked off here
      // and in the cases below.
      s_bSonarEnabled = (u & 0xFF) != 0 ? TRUE : FALSE;
      // With the sonar off, returns go back to the pool unprocessed and nothing here would renew
      // the depth, so the last one is removed instead of being left on show.
      if (!s_bSonarEnabled) H_DATABASE_vDeleteEntry(FCID_IDEP);
      break;
    case FCID_STVG:
      s_bSelectTvgView = (u & 0xFF) != 0 ? TRUE : FALSE;
      S_TVG_TvgRawSonarSet2DMode(s_bSelectTvgView);
      break;
    case FCID_SIPL:
      s_bSelectImagingTvgView = (u & 0xFF) != 0 ? TRUE : FALSE;
      S_TVG_TvgRawSonarSetImagingMode(s_bSelectImagingTvgView);
      break;
    case FCID_SEAS: {
      const BOOLEAN bOn = (u & 0xFF) != 0 ? TRUE : FALSE;
      // Only the change from off to on restarts the average. A repeated TRUE must not throw away
      // what has been collected so far.
      if (bOn && !s_FilterState.bExpAverageSelect) S_FILTER_vInitExponentialAverageData();
      s_FilterState.bExpAverageSelect = bOn;
      break;
    }
    case FCID_SEAF: s_u32ExpAverageFactor = u; break;
    case FCID_FVTM: s_bTerrainMode = (u & 0xFF) != 0 ? TRUE : FALSE; break;
    case FCID_SJIG: s_bJiggingModeOn = (u & 0xFF) != 0 ? TRUE : FALSE; break;
    case FCID_SDDS:
      s_u32DigitalDepthSource = u;
      if (const auto pf = s_pfDigitalDepthSourceChanged.load(std::memory_order_acquire); pf != nullptr) pf(u);
      break;
    case FCID_SSSV:
      // The meaning of this item depends on the chirp setting: with chirp on it is a frequency id,
      // otherwise a beam number.
      if (s_bSourceChirpOn) s_vPlumbviewFrequency(static_cast<FOURCHARID>(u));
      else s_vBeamSelect(u, false);
      break;
    case FCID_SPVF: s_vPlumbviewFrequency(static_cast<FOURCHARID>(u)); break;
    case FCID_SSLD: s_fLowerDepth = v.fVal; break;
    case FCID_SCFE: s_bSourceChirpOn = (u & 0xFF) != 0 ? TRUE : FALSE; break;
    case FCID_SCFT:
      if (s_bSourceChirpOn) s_vBeamSelect(u, true);
      break;
    case FCID_CVEW: s_CurrentView = v.s32Val; break;
    default: break;
  }
  s_vPushBestDepthSettings();
}

// ---- The pipeline.

// Filter stage: the filtered return into s_u8TemporaryStore, the average of beams 0 and 1,
// and the damped noise cut-off.
void vFilterSonarData(PING_DESCRIPTOR* pReturn, U32* pu32NoiseCutoff) {
  // Both items are fetched for each return: 'SSZC' isn't handled in vHandleNewData, and the filter
  // needs the stored 'SSNF' beside the ice-adjusted copy.
  U32 u32Stored = 25;
  U32 u32Floor = 0;
  s_bFetchU32(FCID_SSNF, &u32Stored);
  s_bFetchU32(FCID_SSZC, &u32Floor);
  const FILTER_STAGE_SETTINGS s{s_u32NoiseFilterValue, u32Stored, u32Floor, s_u32ExpAverageFactor, bMinFilter, TRUE};
  S_FILTER_vFilterStage(&s, &s_FilterState, pReturn, pu32NoiseCutoff);
}

// True for a flankview or plumbview return when the transducer now selected is of that kind. Such
// a return skips the second gain pass and the fish scan, and overwrites its accumulator instead of
// being merged.
bool s_bSinglePass(const PING_DESCRIPTOR* p) {
  const U8 u8Current = S_TRANSDUCER_u8CurrentTransducer();
  return ((p->Beam == BEAM_FLANKVIEW_LEFT || p->Beam == BEAM_FLANKVIEW_RIGHT) && s_bFlankviewTransducer(u8Current)) ||
         (p->Beam == BEAM_PLUMBVIEW && s_bPlumbviewTransducer(u8Current));
}

// Gain passes; returns whether the return took one pass only.
bool s_bGainPasses(PING_DESCRIPTOR* p, U8 u8SuppressionLevel) {
  const BEAM b = p->Beam;
  const bool bDown = b <= BEAM_HIGH_FREQUENCY;
  const bool bAverage = s_FilterState.bExpAverageSelect && bDown;
  const WATER_TYPE eWater = static_cast<WATER_TYPE>(db_u32WaterType);
  // Only the down beams may use the averaged data; the side and plumbview beams take the filtered
  // return itself. The result goes to the descriptor's own buffer.
  U8* pu8First = bAverage ? s_u8ExpAveragedData : s_u8TemporaryStore;
  S_TVG_TvgRawSonar(p, pu8First, p->pu8TvgdData, u8SuppressionLevel, bDown ? TRUE : FALSE, eWater, 0);
  if (s_bSinglePass(p)) return true;

  U32& u32Count = s_u32ThresholdCntForExpAvg[b];
  if (T_N_PROCESS_fCurrentDepth() > EXP_AVG_DEPTH_M) u32Count = std::min(u32Count + 1, EXP_AVG_COUNT_MAX);
  else if (u32Count > 0) --u32Count;
  if (u32Count < EXP_AVG_COUNT_ON) u32Count = 0;
  U8* pu8Second = (bAverage && u32Count >= EXP_AVG_COUNT_ON) ? s_u8ExpAveragedData : s_u8TemporaryStore;
  // Stays 0 unless the clear 2-D gain is switched off and the beam looks down. The first pass uses
  // 0 in all cases.
  U32 u32Scale = 0;
  if (!s_bSelectTvgView && bDown) u32Scale = b == BEAM_LOW_FREQUENCY ? 308 : 1;
  S_TVG_TvgRawSonar(p, pu8Second, s_u8TmpTvgData, u8SuppressionLevel, bDown ? TRUE : FALSE, eWater, u32Scale);
  return false;
}

// Shifts the raw, gain-corrected and second-pass buffers by the depth offset; returns the
// samples moved (positive deeper, negative shallower).
S32 s_s32ApplyDepthOffset(PING_DESCRIPTOR* p) {
  float fOffset = 0.0f;
  if (!s_bFetchFloat(FCID_SDPO, &fOffset)) return 0;
  // Recorded before the dead-band test, so an offset of 0.02 m is still noted in the descriptor
  // although no sample moves. A negative offset is noted as 0.
  p->fDepthOffsetFeet = fOffset > 0.0f ? fOffset * FEET_PER_METRE : 0.0f;
  if (fOffset <= OFFSET_DEAD_BAND_M && fOffset >= -OFFSET_DEAD_BAND_M) return 0;
  const U32 u32Period = p->u32SamplePeriodMicroSeconds;
  // Adding half a period rounds to the nearest sample. For 1 m at 1463 m/s and 26 us: (1367 + 13)
  // / 26 = 53 samples. The period must not be 0, which s_vProcessReturn has made sure of.
  const U32 n = (s_u32TwoWayMicros(fOffset > 0.0f ? fOffset : -fOffset) + u32Period / 2) / u32Period;
  // All three buffers move by the same amount, so one index means the same depth in each of them
  // for the noise, bottom and fish steps.
  U8* const apBuf[3] = {p->pu8RawSonarData, p->pu8TvgdData, s_u8TmpTvgData};
  const U32 u32Count = std::min(p->u32NumberOfSamples, MAX_SAMPLES);
  if (fOffset > 0.0f) {
    // An offset longer than the buffer pushes out the whole return and leaves a full-length one of
    // zeros.
    if (n >= MAX_SAMPLES) {
      for (U8* pb : apBuf) std::memset(pb, 0, MAX_SAMPLES);
      p->u32NumberOfSamples = MAX_SAMPLES;
      return static_cast<S32>(n);
    }
    for (U8* pb : apBuf) {
      // Source and target overlap, hence memmove, and the gap at the top is cleared only after the
      // move. With n = 53 and a full buffer, 32,947 samples are kept and the deepest 53 drop out.
      std::memmove(pb + n, pb, std::min(u32Count, MAX_SAMPLES - n));
      std::memset(pb, 0, n);
    }
    p->u32NumberOfSamples = std::min(u32Count + n, MAX_SAMPLES);
    return static_cast<S32>(n);
  }
  if (n >= MAX_SAMPLES) {
    for (U8* pb : apBuf) std::memset(pb, 0, MAX_SAMPLES);
    p->u32NumberOfSamples = 0;
  } else if (n < u32Count) {
    for (U8* pb : apBuf) {
      // The first n samples lie above the surface and are dropped. The freed tail is zeroed and
      // the count shrinks, so old samples aren't read twice.
      std::memmove(pb, pb + n, u32Count - n);
      std::memset(pb + u32Count - n, 0, n);
    }
    p->u32NumberOfSamples = u32Count - n;
  } else {
    // The offset covers the whole return: nothing is left below the surface, and the count of 0
    // tells the later steps so.
    for (U8* pb : apBuf) std::memset(pb, 0, u32Count);
    p->u32NumberOfSamples = 0;
  }
  return -static_cast<S32>(std::min<U32>(n, MAX_SAMPLES));
}

void vUpdatePingRateMeasure() {
  // The unsigned difference stays right when the millisecond timer wraps past its maximum.
  const U32 u32Now = H_TICK_u32ReadFreeRunningTimerInMilliSeconds();
  const U32 u32Period = u32Now - s_u32LastPingMs;
  s_u32LastPingMs = u32Now;
  // The oldest period leaves the sum before its slot is overwritten; the other way round the sum
  // would drift away from the ring.
  s_u32PeriodSum = s_u32PeriodSum - s_au32LastPeriod[s_u8NextPeriod] + u32Period;
  s_au32LastPeriod[s_u8NextPeriod] = u32Period;
  // A period far from the average (a pause, a new ping list) restarts the measure from it.
  if (u32Period > ((s_u32PeriodSum >> 6) * 3 >> 1) || u32Period < (s_u32PeriodSum >> 7)) {
    // Reached above one and a half times the average or below half of it. With 64 periods of 100
    // ms, a period of 200 gives a sum of 6500, an average of 101 and a limit of 151, so all
    // entries become 200.
    std::fill(std::begin(s_au32LastPeriod), std::end(s_au32LastPeriod), u32Period);
    s_u32PeriodSum = PING_RATE_ENTRIES * u32Period;
  }
  H_DATABASE_bUpdateEverythingU32(FCID_CSPT, s_u32PeriodSum >> 6, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  s_u8NextPeriod = static_cast<U8>((s_u8NextPeriod + 1) % PING_RATE_ENTRIES);
}

// Two-way time before which the bottom may not be found.
U32 s_u32MinimumBottomTime(const PING_DESCRIPTOR* p) {
  const U32 c = s_u32SpeedOfSound();
  // The constant is twice 0.6096 m in micrometres, so dividing by metres per second gives
  // microseconds: 833 us at 1463 m/s.
  if (db_u32WaterType != WATER_SALT_DEEP) return 1219200 / c;  // two feet
  // Five per cent of the lower depth, at most 22 m, a limit reached at 440 m. A lower depth of 100
  // m gives 5 m, or 6835 us.
  if (s_fLowerDepth > 0.0f) return s_u32TwoWayMicros(std::min(0.05f * s_fLowerDepth, 22.0f));
  const U32 u32Duration = p->u32NumberOfSamples * p->u32SamplePeriodMicroSeconds;
  // The long-return limit is about 61 m of depth. At 1463 m/s it is 83,397 us, so at 26 us per
  // sample 3208 samples or more use the ten-foot minimum of 4166 us.
  return u32Duration > 122010112 / c ? 6096000 / c : 1219200 / c;  // ten feet in long returns
}

// Bottom of a down-looking return: its own depth item, then the best depth and 'IDEP'.
void s_vDownDepth(PING_DESCRIPTOR* p, FOURCHARID key) {
  float fDepth;
  if (!p->bSimulated) {
    // The samples have already been shifted by the depth offset, so the time found includes it and
    // nothing is added afterwards.
    const U32 u32Time = S_DEPTH_u32FindDepth(p, s_u32MinimumBottomTime(p),
                                             p->u32NumberOfSamples * p->u32SamplePeriodMicroSeconds);
    // Half of the two-way time in seconds multiplied by the speed: 13,670 us at 1463 m/s gives 10
    // m.
    fDepth = static_cast<float>(s_u32SpeedOfSound() * 5e-7 * u32Time);
  } else {
    float fOffset = 0.0f;
    s_bFetchFloat(FCID_SDPO, &fOffset);
    // A simulated depth comes from the descriptor and not from the shifted samples, so the offset
    // has to be added here.
    fDepth = fOffset + p->fDepthMetres;
  }
  H_DATABASE_bUpdateEverythingFloat(key, fDepth, P_NORMAL, D_DEPTH, nullptr, 2);
  // From here on the descriptor carries the selected best depth, which may differ from what this
  // beam found. The fish scan and the accumulator receive that value.
  p->fDepthMetres = fSelectBestDepth();
  T_N_PROCESS_vUpdateDepthInDatabase(p->fDepthMetres);
}

void s_vDepth(PING_DESCRIPTOR* p) {
  const bool bPlumbviewDigital = s_bPlumbviewTransducer(p->u8Transducer) && s_u32DigitalDepthSource == 0;
  if (p->Beam == BEAM_HIGH_FREQUENCY) {
    s_vDownDepth(p, FCID_IDE2);
    // Only this beam drives the measure, so 'CSPT' is the average time between high-frequency
    // returns and not between pings in general.
    vUpdatePingRateMeasure();
  } else if (p->Beam == BEAM_LOW_FREQUENCY) {
    s_vDownDepth(p, bPlumbviewDigital ? FCID_IDE4 : FCID_IDE8);
  } else if (p->Beam == BEAM_PLUMBVIEW && bPlumbviewDigital) {
    s_vDownDepth(p, FCID_IDE4);
  } else {
    // The remaining beams find and publish no bottom of their own; they borrow the best depth.
    p->fDepthMetres = fSelectBestDepth();
  }
}

U8 s_u8FishCutoff(const PING_DESCRIPTOR* p) {
  if (p->Beam == BEAM_LOW_FREQUENCY)
    return p->u32TransmitFrequencyHertz == 50000 ? u8FishIDCutOffThreshold50kHz : u8FishIDCutOffThreshold83kHz;
  if (p->Beam == BEAM_HIGH_FREQUENCY) return u8FishIDCutOffThreshold200kHz;
  // Flankview and plumbview returns share this threshold. s_vFish scans only when the peak noise
  // is strictly below the threshold.
  return u8FishIDCutOffThreshold455kHz;
}

void s_vFish(const PING_DESCRIPTOR* p, bool bSinglePass, S32 s32Shift) {
  if (p->bSimulated) {
    // The simulator's fish move with the samples; those shifted above the surface are gone.
    S_FISHID_vCopyFishTargetList(&s_FishList, &p->SimulatedFishList);
    U8 n = 0;
    // The list is compacted in place: n never passes i, so no unread target is overwritten. With a
    // shift of -53, a target at sample 100 moves to 47 and one at 40 is dropped.
    for (U8 i = 0; i < s_FishList.u8NumberOfTargets && i < FISH_TARGETS_PER_LIST; ++i) {
      FISH_TARGET t = s_FishList.target[i];
      const S64 s64Depth = static_cast<S64>(t.u32DepthInSamples) + s32Shift;
      if (s64Depth < 0) continue;
      t.u32DepthInSamples = static_cast<U32>(s64Depth);
      s_FishList.target[n++] = t;
    }
    s_FishList.u8NumberOfTargets = n;
    return;
  }
  if (!bSinglePass && p->u8PeakNoiseLevel < s_u8FishCutoff(p)) {
    S_FISHID_vScanForFish(&s_FishList, p, static_cast<WATER_TYPE>(db_u32WaterType),
                          static_cast<U8>(std::min<U32>(db_u32FishSensitivity, 255)));
  } else {
    // Emptied explicitly, or the fish of an earlier return would be merged into this beam.
    s_FishList.u8NumberOfTargets = 0;
  }
}

void s_vProcessReturn(PING_DESCRIPTOR* p) {
  // A recording may say 0 us per sample: it was sampled like a live return.
  if (p->u32SamplePeriodMicroSeconds == 0) p->u32SamplePeriodMicroSeconds = SAMPLE_PERIOD_US;
  U32 u32Level = 5;
  s_bFetchU32(FCID_SSCL, &u32Level);
  U32 u32Cutoff = 0;
  vFilterSonarData(p, &u32Cutoff);
  const bool bSinglePass = s_bGainPasses(p, static_cast<U8>(std::min<U32>(u32Level, 255)));
  // Must follow the gain passes, whose outputs it moves, and come before the noise, bottom and
  // fish steps, which rely on shifted samples and on the changed sample count.
  const S32 s32Shift = s_s32ApplyDepthOffset(p);
  if (u32Cutoff != 0) {
    const U32 n = std::min(p->u32NumberOfSamples, MAX_SAMPLES);
    // Reads and writes the second-pass buffer in place. The length is taken after the shift, since
    // an offset can lengthen or shorten the return.
    S_FILTER_vNoiseRemoval(n, p->pu8RawSonarData, s_u8TmpTvgData, s_u8TmpTvgData,
                           static_cast<U8>(std::min<U32>(u32Cutoff, 255)));
  }
  s_vDepth(p);
  s_vFish(p, bSinglePass, s32Shift);
  const BEAM b = p->Beam;
  if (bSinglePass) {
    vOverwriteAccumulator(b, p, bNoiseTooHighFlag[b]);
  } else {
    vPlaceInAccumulator(b, p, &s_FishList, b <= BEAM_HIGH_FREQUENCY ? s_u8TmpTvgData : nullptr,
                        bNoiseTooHighFlag[b]);
  }
  U32 u32LpwBeam = BEAM_NONE;
  // Signalled only after the return is in the accumulator, so a task woken by it finds the new
  // data there. 'CSRB' names the beam being waited for; BEAM_NONE is its initial value.
  if (s_bFetchU32(FCID_CSRB, &u32LpwBeam) && u32LpwBeam == b) L_SEMA_Signal(SEMA_LPW);
}

void s_vGiveBack(PING_DESCRIPTOR* p) {
  if (p == nullptr) return;
  // The queue was defined with room for all 18 descriptors, so a failing put means that the
  // hand-over itself is broken, and the system is reset. The address of p is passed because the
  // queue carries the pointer's value.
  if (L_QUEUE_Put(Q_PING, &p) != 0) {
    ERROR_error(__FILE__, __LINE__, "Couldn't return descriptor to queue");
    U_RESET_vReset(FALSE, FALSE);
  }
}

// ---- Column pacing.

void vDuplicatePingSequence(BEAM Beam, U32 u32NewColumns, U8 u8Transducer) {
  // Compares two cycles of the ping list. For pings 0, 1, 0, 2, 0 the first cycle holds beams 0
  // and 1, the second 0 and 2. At the third ping of beam 0, beams 1 and 2 each differ and get that
  // ping's columns.
  if (Beam >= BEAMS) return;
  if (bFirst) {
    bFirst = FALSE;
    u8SeqStartBeam = Beam;
  } else if (Beam == u8SeqStartBeam) {
    ++u8SequenceCnt;
  } else if (u8SequenceCnt == 0) {
    // A beam that repeats before the start beam returns also ends the first cycle, so the
    // comparison goes on when the start beam has left the ping list. The ping is noted as the
    // first of the second cycle.
    if (bBeamSeq1[Beam] != SEQ_EMPTY) {
      u8SequenceCnt = 1;
      bBeamSeq2[Beam] = Beam;
      return;
    }
    bBeamSeq1[Beam] = Beam;
  } else if (bBeamSeq2[Beam] != SEQ_EMPTY) {
    ++u8SequenceCnt;
  }
  if (u8SequenceCnt >= 2) {
    // A beam seen in one cycle but not the other gets the same columns, so every beam of
    // an uneven ping list keeps pace with the others.
    for (BEAM b = 0; b < BEAMS; ++b)
      if (bBeamSeq1[b] != bBeamSeq2[b]) s_vAddColumns(u32NewColumns, b, u8Transducer);
    // Both cycles are forgotten and the current ping opens the next first cycle.
    std::fill(std::begin(bBeamSeq1), std::end(bBeamSeq1), SEQ_EMPTY);
    std::fill(std::begin(bBeamSeq2), std::end(bBeamSeq2), SEQ_EMPTY);
    u8SequenceCnt = 0;
    bBeamSeq1[Beam] = Beam;
  } else if (u8SequenceCnt == 0) {
    bBeamSeq1[Beam] = Beam;
  } else {
    bBeamSeq2[Beam] = Beam;
  }
}

void vAddNewColumns(BEAM Beam, U8 u8Transducer) {
  if (s_bJiggingModeOn && s_u32Selected2DTransducer != 0 &&
      (Beam == BEAM_FLANKVIEW_LEFT || Beam == BEAM_FLANKVIEW_RIGHT)) {
    // Without a high-frequency ping since the last pair, flankview returns give no columns. The
    // right beam clears the flag, so the left one must come before it to be counted.
    if (!s_bHFBeamProcessed) return;
    if (Beam == BEAM_FLANKVIEW_RIGHT) s_bHFBeamProcessed = FALSE;
  }
  U32 u32Speed = 0;
  s_bFetchU32(FCID_SSSP, &u32Speed);
  // The counters are totals at one speed. Kept across a change, the old pings would be counted at
  // the new speed and cause a jump or a gap.
  if (u32Speed != s_u32ChartSpeed) {
    s_u32ChartSpeed = u32Speed;
    std::fill(std::begin(su32PingCnt), std::end(su32PingCnt), 0u);
    std::fill(std::begin(su32ColumnCnt), std::end(su32ColumnCnt), 0u);
  }
  const U32 u32Pings = ++su32PingCnt[Beam];
  const U32 u = u32Pings * s_u32ChartSpeed;
  // A column is due for each 5 units of pings times speed. At speed 3, pings 1 to 5 give 0, 1, 0,
  // 1 and 1 columns: three in five pings.
  const double dNew = static_cast<double>(static_cast<float>(u) * 0.2f) - static_cast<double>(su32ColumnCnt[Beam]);
  const U32 u32New = dNew > 0.0 ? static_cast<U32>(dNew) : 0;
  if (u32New > 0) {
    // At a multiple of 5 no fraction is left over, so both counters can restart without losing
    // anything, which also keeps them small.
    if (u % 5 == 0) {
      su32PingCnt[Beam] = 0;
      su32ColumnCnt[Beam] = 0;
    } else {
      su32ColumnCnt[Beam] += u32New;
    }
    s_vAddColumns(u32New, Beam, u8Transducer);
  }
  if (!s_bJiggingModeOn) vDuplicatePingSequence(Beam, u32New, u8Transducer);
}

}  // namespace

void T_N_PROCESS_vRegisterNotices(const PROCESS_NOTICES& notices) {
  // The release store pairs with the acquire load at the call, so what the registering thread
  // prepared beforehand is visible to the processing task. The two notices are stored one after
  // the other, not as a single step.
  s_pfAddColumns.store(notices.pfAddColumns, std::memory_order_release);
  s_pfDigitalDepthSourceChanged.store(notices.pfDigitalDepthSourceChanged, std::memory_order_release);
}

// One CMD_ID_SONAR_PROCESS_PING.
void T_N_PROCESS_vProcessPing(PING_DESCRIPTOR* p) {
  if (p == nullptr) return;
  if (!s_bSonarEnabled) {
    s_vGiveBack(p);
    return;
  }
  // The beam indexes the per-beam arrays, so an unknown one must not get past this point. A return
  // without transmit cycles is skipped too and adds no columns.
  const bool bProcess = p->u8TransmitCycles != 0 && p->Beam < BEAMS;
  if (bProcess) s_vProcessReturn(p);
  if (s_bJiggingModeOn && p->Beam == BEAM_HIGH_FREQUENCY) s_bHFBeamProcessed = TRUE;
  // Copied before the descriptor goes back: from then on the ping task may take and refill it, so
  // p must not be read any more.
  const BEAM b = p->Beam;
  const U8 u8Transducer = p->u8Transducer;
  const U8 u8Cycles = p->u8TransmitCycles;
  s_vGiveBack(p);
  // Comes after the give-back, so the descriptor is already free while the history does its work,
  // and after the accumulator holds this return.
  if (b < BEAMS && u8Cycles != 0) vAddNewColumns(b, u8Transducer);
}

namespace {

// Gives null for other commands. Both users of the result accept null, so the drain can pass in
// whatever message arrives.
PING_DESCRIPTOR* s_pDescriptor(GENERIC_MESSAGE* pMsg) {
  return pMsg->Cmd == CMD_ID_SONAR_PROCESS_PING ? reinterpret_cast<PING_MESSAGE*>(pMsg)->pReturnDescriptor : nullptr;
}

// The settings and the per-ping state back to their load values: a start takes the settings
// the data store sends it, and a setting it is not sent is as at load, not as an earlier run
// of the task left it.
void s_vResetTaskState() {
  s_bIceModeOn = FALSE;
  bMinFilter = FALSE;
  s_u32SystemState = STATE_NORMAL_RUN;
  s_u32NoiseFilterValue = 25;
  db_u32WaterType = WATER_FRESH;
  db_u32FishSensitivity = 5;
  u8FishIDCutOffThreshold83kHz = 100;
  u8FishIDCutOffThreshold50kHz = 80;
  u8FishIDCutOffThreshold200kHz = 160;
  u8FishIDCutOffThreshold455kHz = 255;
  s_u32ExpAverageFactor = 3;
  s_bJiggingModeOn = FALSE;
  s_bSourceChirpOn = FALSE;
  s_fLowerDepth = 0.0f;
  db_fDepthAlarm = 0.0f;
  s_u32Selected2DTransducer = 15;
  s_bUseEngergyAboveThreshold = TRUE;
  s_bSelectTvgView = TRUE;
  s_bSelectImagingTvgView = TRUE;
  s_u32DigitalDepthSource = 1;
  s_BeamSelected = 1;
  s_CurrentView = -2;
  s_bSonarEnabled = TRUE;
  s_fcidPVFreq = FCID_SSF4;
  s_u32SupportedBeams = 0;
  s_bTerrainMode = FALSE;
  s_FishList = FISH_TARGET_LIST{};
  std::fill(std::begin(bNoiseTooHighFlag), std::end(bNoiseTooHighFlag), FALSE);
  std::fill(std::begin(s_au32LastPeriod), std::end(s_au32LastPeriod), 0u);
  s_u8NextPeriod = 0;
  s_u32LastPingMs = 0;
  s_u32PeriodSum = 0;
  s_u32ChartSpeed = 0;
  u8SequenceCnt = 0;
  u8SeqStartBeam = 0;
  bFirst = TRUE;
  s_bHFBeamProcessed = FALSE;
  s_u32HighNoiseReturns = 0;
  s_u32LowNoiseReturns = 0;
  std::fill(std::begin(s_afDampedNoise), std::end(s_afDampedNoise), 0.0f);
  std::fill(std::begin(s_au32NoiseStamp), std::end(s_au32NoiseStamp), 0u);
  // The two-ping filter compares with the previous return: none yet.
  std::memset(s_u8PreviousRawData, 0, sizeof s_u8PreviousRawData);
  std::memset(s_u8TemporaryStore, 0, sizeof s_u8TemporaryStore);
  std::memset(s_u8ExpAveragedData, 0, sizeof s_u8ExpAveragedData);
  // Only the damped values and the select flag are reset; the buffer pointers in the state keep
  // their load values.
  std::fill(std::begin(s_FilterState.afDampedCutoff), std::end(s_FilterState.afDampedCutoff), 0.0f);
  s_FilterState.bExpAverageSelect = TRUE;
  S_FILTER_vInitExponentialAverageData();
}

void s_vStart() {
  s_vResetTaskState();
  std::fill(std::begin(su32PingCnt), std::end(su32PingCnt), 0u);
  std::fill(std::begin(su32ColumnCnt), std::end(su32ColumnCnt), 0u);
  std::fill(std::begin(bBeamSeq1), std::end(bBeamSeq1), SEQ_EMPTY);
  std::fill(std::begin(bBeamSeq2), std::end(bBeamSeq2), SEQ_EMPTY);
  s_NoiseHF = s_NoiseLF = NoiseRing{};
  log_me("[%d]%s: LWP ID %ld", __LINE__, "T_N_PROCESS_vMain", static_cast<long>(syscall(SYS_gettid)));

  BOOLEAN bIce = FALSE;
  H_DATABASE_bFetchBoolean(FCID_SICE, &bIce, nullptr, nullptr);
  // Ice mode must be known before the noise filter is read below, because s_u32AdjustedNoiseFilter
  // depends on it.
  s_bIceModeOn = bMinFilter = bIce ? TRUE : FALSE;
  S_TVG_vSetIceMode(s_bIceModeOn);
  U32 u32 = 0;
  // Assigned only when the fetch succeeds, so a missing item keeps the value that the reset has
  // just set.
  if (s_bFetchU32(FCID_SSTS, &u32)) s_u32Selected2DTransducer = u32;
  if (s_bFetchU32(FCID_SSNF, &u32)) s_u32NoiseFilterValue = s_u32AdjustedNoiseFilter(u32);
  S_DEPTH_vReset();
  s_bUseEngergyAboveThreshold = s_bEnergyCriterionAtStart();
  S_DEPTH_vSetEnergyCriteriaFlag(s_bUseEngergyAboveThreshold);
  s_u32SupportedBeams = S_TRANSDUCER_u32GetBeamsSupportedByModel();
  T_N_PROCESS_vInitBeamDepthHistory();
  s_vPushBestDepthSettings();
  vRegisterDatabaseItems(FALSE);

  vInitializeAccumulators();
  std::fill(std::begin(s_u32ThresholdCntForExpAvg), std::end(s_u32ThresholdCntForExpAvg), 0u);
  S_DEPTHALARM_vInitDepthAlarms();
  // Holds the task here until the semaphore is signalled; no message, and so no ping, is handled
  // before that.
  L_SEMA_Wait(SEMA_TNHIST_WAIT);
}

// After shutdown: every descriptor still arriving only goes back, so the ping task never
// starves; the task ends when the mailbox is empty.
void s_vDrain() {
  while (void* pv = L_MBOX_Receive(M_PROCESS)) {
    // The descriptor pointer is read out of the message before the message is freed on the next
    // line.
    s_vGiveBack(s_pDescriptor(static_cast<GENERIC_MESSAGE*>(pv)));
    H_MEMORY_vDumpMail(pv);
  }
}

}  // namespace

void T_N_PROCESS_vMain(void) {
  s_vStart();
  for (;;) {
    auto* pMsg = static_cast<GENERIC_MESSAGE*>(L_MBOX_ReceiveWait(M_PROCESS));
    if (pMsg == nullptr) continue;
    switch (pMsg->Cmd) {
      case CMD_ID_SHUTDOWN:
        // This path returns without reaching the release at the end of the loop, so the message is
        // freed here.
        H_MEMORY_vDumpMail(pMsg);
        s_vDrain();
        return;
      case CMD_ID_NEW_DATA: vHandleNewData(reinterpret_cast<MESSAGE_NEW_DATA*>(pMsg)); break;
      case CMD_ID_RESET_POS: vRegisterDatabaseItems(TRUE); break;
      case CMD_ID_SONAR_PROCESS_PING: T_N_PROCESS_vProcessPing(s_pDescriptor(pMsg)); break;
      default: break;
    }
    // Each handled message is freed here, so a handler must neither free it nor keep a pointer
    // into it.
    H_MEMORY_vDumpMail(pMsg);
  }
}

void vAddToNoiseHistory(const PING_DESCRIPTOR* pReturn) {
  if (pReturn == nullptr || pReturn->Beam > BEAM_HIGH_FREQUENCY) return;
  NoiseRing& r = pReturn->Beam == BEAM_HIGH_FREQUENCY ? s_NoiseHF : s_NoiseLF;
  // Both down beams fill a ring of their own, but only the high-frequency beam goes on to switch
  // the energy criterion.
  r.au8Level[r.u8Index] = pReturn->u8NoiseLevel;
  r.u8Index = static_cast<U8>((r.u8Index + 1) % 5);
  if (r.u8Count < 5) ++r.u8Count;
  if (pReturn->Beam != BEAM_HIGH_FREQUENCY) return;
  U32 u32Sum = 0;
  for (U8 u8 : r.au8Level) u32Sum += u8;
  // The division rounds down, so the sum must reach 255 to count as high noise. Until five levels
  // are present, a return counts as low noise.
  if (r.u8Count == 5 && u32Sum / 5 > 50) {
    // Once one counter has reached six, each further return of its kind clears the other.
    // Switching over then takes six returns of the opposite kind in a row; only after a start may
    // they be mixed.
    if (++s_u32HighNoiseReturns >= 6) {
      s_bUseEngergyAboveThreshold = TRUE;
      S_DEPTH_vSetEnergyCriteriaFlag(TRUE);
      s_u32LowNoiseReturns = 0;
    }
  } else if (++s_u32LowNoiseReturns >= 6) {
    s_bUseEngergyAboveThreshold = FALSE;
    S_DEPTH_vSetEnergyCriteriaFlag(FALSE);
    s_u32HighNoiseReturns = 0;
  }
}

void T_N_PROCESS_vUpdateNoiseTooHighFlags(BEAM Beam, U8 u8NoiseMeasure) {
  if (Beam >= BEAMS) return;
  const U32 u32Now = H_TICK_u32ReadFreeRunningTimerInMilliSeconds();
  float& f = s_afDampedNoise[Beam];
  // A louder measure is taken over at once. A quieter one only lets the old value decay and isn't
  // mixed in itself.
  if (u8NoiseMeasure > f) {
    f = u8NoiseMeasure;
  } else {
    const U32 e = u32Now - s_au32NoiseStamp[Beam];
    // Avoids dividing by zero for two calls in the same millisecond; the factor 5/6 equals the
    // decay of 100 ms.
    if (e == 0) {
      f = f * 5.0f / 6.0f;
    } else {
      const float k = 500.0f / static_cast<float>(e);
      // Works out as f * 500 / (500 + e), so the value halves in 500 ms: 160 falls to 80.
      f = k * f / (k + 1.0f);
    }
  }
  s_au32NoiseStamp[Beam] = u32Now;
  const float fThreshold = s_au8NoiseThreshold[Beam];
  // The gap of 25 prevents flicker. Beam 0 is flagged from 170 and cleared at 145, and keeps its
  // state in between. Beams 1 to 3 would need 280, which an 8-bit measure can't reach, so their
  // flags stay FALSE.
  if (f >= fThreshold + 25.0f) bNoiseTooHighFlag[Beam] = TRUE;
  else if (f <= fThreshold) bNoiseTooHighFlag[Beam] = FALSE;
}

// A beam out of range reads as not noisy instead of indexing past the array.
BOOLEAN T_N_PROCESS_bNoiseTooHigh(BEAM Beam) { return Beam < BEAMS ? bNoiseTooHighFlag[Beam] : FALSE; }

BOOLEAN T_N_PROCESS_bUseEnergyAboveThreshold(void) { return s_bUseEngergyAboveThreshold; }
