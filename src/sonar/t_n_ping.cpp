// Ping task (task 12): plans each ping, commands the sonar coprocessor (or plays the sonar
// recording in simulation and shop demo) and hands the returns to the processing task. All
// of its state is file-static and used on its own thread, except what resource
// RES_SONAR_SHARE guards (run state, simulation switch, selected beam and view, transducer
// switch) and the standby flag, which the display task writes.
#include "sonar/t_n_ping.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>

#include "drivers/h_coproc.h"
#include "screen/t_display.h"
#include "sonar/s_coproc.h"
#include "sonar/s_demultiplex.h"
#include "sonar/s_synthsim.h"
#include "sonar/s_transducer.h"
#include "sonar/s_txcycles.h"
#include "sonar/s_water.h"
#include "sonar/t_n_pingplan.h"
#include "sonar/t_n_pingpool.h"
#include "sonar/u_ping.h"
#include "system/data_types.h"
#include "system/error.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/lm_log.h"
#include "system/lm_options.h"
#include "system/system_state.h"
#include "system/u_reset.h"
#include "system/u_shutdown.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_clock.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_queue.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "tasklayer/l_timer.h"

namespace {

constexpr U32 PRIO_FORCED = 2;
constexpr U32 PRIO_DEFAULT = 15;
constexpr U32 PRIO_WEAK = 16;
constexpr U8 BASEBAND_POWER = 236;
constexpr U32 NOISE_BYTES = COPROC_NOISE_SAMPLES;
constexpr U8 ICE_NOISE_LEVEL = 20;
constexpr TICKS FAILED_PING_PAUSE_MS = 40;
constexpr TICKS IDLE_POLL_MS = 2;
// The longest pause after a simulated return: a live return lasts at most 33,000 x 26 us.
constexpr U64 MAX_SIMULATED_PAUSE_MS = 1000;
// Exit status that restarts the program in the other fishing mode.
constexpr int ICE_MODE_RESTART_STATUS = 25;

// ---- Settings mirrors and task state (ping task; RES_SONAR_SHARE where said).
U32 s_u32TransducerSelect = 0;  // 'SSTS'
BOOLEAN s_bSonarEnabled = TRUE;  // 'SSEN'
float s_fMaximumDepth = 0.0f;   // 'SSMD', 0 automatic
U32 s_u32FixedCycles = 0;       // 'SSTC'
U32 s_u32FixedPower = 0;        // 'SSTP'
U32 s_u32DepthUnits = 11;       // 'SUDP', feet
BOOLEAN s_bJiggingMode = FALSE;  // 'SJIG'
BOOLEAN s_bTvgView = TRUE;       // 'STVG'
BOOLEAN s_bImagingTvgView = TRUE;  // 'SIPL'
BOOLEAN s_bIceMode = FALSE;      // 'SICE'
U32 s_u32InterferenceRejection = 0;  // 'SICR'
U32 s_u32ConeAngle = 0;          // 'SICA'
U32 s_u32FlankviewOrientation = 0;  // 'SFVO'
U32 s_u32NoiseFilter = 0;        // 'SSNF'
U32 s_u32WaterType = 0;          // 'SSWA'
U32 s_u32LowFrequencyDelay = 0;  // 'SLFD'
BOOLEAN s_bAutoLowerRange = FALSE;  // from 'SSLD'

BOOLEAN s_bSimulateCoprocessor = FALSE;  // RES_SONAR_SHARE
BOOLEAN s_bSystemPinging = FALSE;
BOOLEAN s_bBurnInMode = FALSE;
BOOLEAN s_bICEModeChanged = FALSE;
BOOLEAN s_bShutDown = FALSE;
std::atomic<BOOLEAN> s_bStandby{FALSE};

// How to read the lower range the sonar views show; none until they register.
std::atomic<PING_DISPLAY_RANGE_READER> s_pfDisplayRange{nullptr};

// One ping path's own state.
struct PathState {
  U8 u8CountDown = 0;        // pings left of the last command
  U8 u8LastSequences = 0;    // sequences of the last command
  BOOLEAN bLimitToggle = FALSE;  // alternate pings limited to the displayed range
  std::array<U8, NOISE_BYTES> au8Noise{};
};
PathState s_Path2D, s_PathFlankview, s_PathPlumbview, s_PathAllBeams;

// The command being built; the returns are read into the coprocessor's shared block.
MULTI_TX s_Command;

[[noreturn]] void s_vFatal(U32 u32Line, const char* pcText) {
  ERROR_error(__FILE__, u32Line, pcText);
  U_RESET_vReset(FALSE, FALSE);
}

class SonarShareLock {
 public:
  SonarShareLock() { L_MUTEX_LockWait(RES_SONAR_SHARE); }
  ~SonarShareLock() { L_MUTEX_Unlock(RES_SONAR_SHARE); }
  SonarShareLock(const SonarShareLock&) = delete;
  SonarShareLock& operator=(const SonarShareLock&) = delete;
};

// RAII hold of the plan settings for one ping: its paths read them once.
class PlanSettingsHold {
 public:
  PlanSettingsHold() { T_N_PING_vHoldPlanSettings(); }
  ~PlanSettingsHold() { T_N_PING_vReleasePlanSettings(); }
  PlanSettingsHold(const PlanSettingsHold&) = delete;
  PlanSettingsHold& operator=(const PlanSettingsHold&) = delete;
};

// The frequency (kHz) of an imaging choice item, which holds the key of a frequency item.
U32 s_u32ImagingFrequency(FOURCHARID idChoice) {
  const FOURCHARID idKey = H_DATABASE_u32FetchOr(idChoice, FCID_SSF4);
  return H_DATABASE_u32FetchOr(idKey, H_DATABASE_u32FetchOr(FCID_SSF4, 462));
}

BOOLEAN s_bTransducerDetected() {
  U32 v = 0;
  BOOLEAN bValid = FALSE;
  return H_DATABASE_bFetchU32(FCID_ITXD, &v, &bValid, nullptr) && bValid && v != 0 && v != 0xFFFFFFFFu;
}

// ---- Registration.

U32 s_u32HighFrequencykHz() {
  const U8 t = static_cast<U8>(s_u32TransducerSelect);
  const BOOLEAN bIceTransducer =
      t == 28 || t == 29 || t == 30 || t == 31 || t == 33 || t == 34 || t == 35 || (t == 27 && s_bIceMode);
  if (!bIceTransducer) return 200;
  return s_u32ConeAngle == 1 ? 170 : 210;
}

void s_vCreate(FOURCHARID id, U32 u32Value, U32 u32Prio, DATA_TYPE eType = D_UNKNOWN) {
  H_DATABASE_bUpdateEverythingU32(id, u32Value, u32Prio, eType, nullptr, DB_NEVER_STALE);
}
void s_vCreateFloat(FOURCHARID id, float fValue, U32 u32Prio, DATA_TYPE eType) {
  H_DATABASE_bUpdateEverythingFloat(id, fValue, u32Prio, eType, nullptr, DB_NEVER_STALE);
}

void vRegisterDatabaseItems(BOOLEAN bForceFactoryDefaults) {
  const U32 p = bForceFactoryDefaults ? PRIO_FORCED : PRIO_DEFAULT;
  s_vCreate(FCID_CSFL, 83, p);
  s_vCreate(FCID_CSF2, 200, p);
  for (FOURCHARID id : {FCID_SSW1, FCID_SSW2, FCID_SSW3}) s_vCreate(id, 0, p);
  s_vCreate(FCID_SSEN, TRUE, p);
  s_vCreate(FCID_ISEN, TRUE, p);
  s_vCreateFloat(FCID_SSMD, 0.0f, p, D_DEPTH);
  s_vCreate(FCID_SSTC, 0, p);
  s_vCreate(FCID_SSTP, 0, p);
  s_vCreate(FCID_SUDP, 11, PRIO_WEAK, D_UNITS);
  s_vCreateFloat(FCID_SSSR, 10.0f, PRIO_DEFAULT, D_DEPTH);
  s_vCreateFloat(FCID_SASR, 10.0f, PRIO_DEFAULT, D_DEPTH);
  s_vCreate(FCID_SSF5, 812, p);
  s_vCreate(FCID_SSF4, 462, p);
  s_vCreate(FCID_SSF3, 262, p);
  s_vCreate(FCID_SSF1, 1210, p);
  s_vCreate(FCID_SSSF, FCID_SSF4, p);
  s_vCreate(FCID_YSSF, FCID_SSF4, p);
  log_me("[%d]%s: update SPVF & SFVF to SSSF with priority %d", __LINE__, "vRegisterDatabaseItems",
         static_cast<int>(p));
  s_vCreate(FCID_SPVF, FCID_SSF4, p);
  s_vCreate(FCID_YPVF, FCID_SSF4, p);
  s_vCreate(FCID_SFVF, FCID_SSF4, p);
  s_vCreate(FCID_YFVF, FCID_SSF4, p);
  for (FOURCHARID id : {FCID_CSPD, FCID_CSSD, FCID_CFVR}) s_vCreateFloat(id, 0.0f, PRIO_FORCED, D_DEPTH);
  for (FOURCHARID id : {FCID_SCFE, FCID_SCIE, FCID_SCJE}) s_vCreate(id, FALSE, PRIO_FORCED);
  s_vCreate(FCID_SFVA, TRUE, p);
  s_vCreate(FCID_YFVA, TRUE, p);
  s_vCreate(FCID_YFVO, 0, p);
  s_vCreate(FCID_SFVO, 0, p);
  s_vCreate(FCID_SLFD, s_u32LowFrequencyDelay, PRIO_FORCED);
  s_vCreate(FCID_CSIC, FALSE, PRIO_FORCED);

  BOOLEAN b = TRUE;
  if (H_DATABASE_bFetchBoolean(FCID_SSEN, &b, nullptr, nullptr)) s_bSonarEnabled = b;
  s_u32TransducerSelect = H_DATABASE_u32FetchOr(FCID_SSTS, s_u32TransducerSelect);
  if (H_DATABASE_bFetchBoolean(FCID_SJIG, &b, nullptr, nullptr)) s_bJiggingMode = b;
  s_bTvgView = TRUE;
  H_DATABASE_bFetchBoolean(FCID_STVG, &s_bTvgView, nullptr, nullptr);
  s_bImagingTvgView = TRUE;
  H_DATABASE_bFetchBoolean(FCID_SIPL, &s_bImagingTvgView, nullptr, nullptr);
  if (H_DATABASE_bFetchBoolean(FCID_SICE, &b, nullptr, nullptr)) s_bIceMode = b;
  s_u32InterferenceRejection = H_DATABASE_u32FetchOr(FCID_SICR, s_u32InterferenceRejection);
  s_u32ConeAngle = H_DATABASE_u32FetchOr(FCID_SICA, s_u32ConeAngle);
  s_vCreate(FCID_CSF2, s_u32HighFrequencykHz(), PRIO_FORCED);
  s_u32FlankviewOrientation = H_DATABASE_u32FetchOr(FCID_SFVO, s_u32FlankviewOrientation);
  s_u32NoiseFilter = H_DATABASE_u32FetchOr(FCID_SSNF, s_u32NoiseFilter);
}

void s_vRegisterForChanges() {
  constexpr FOURCHARID aIds[] = {
      FCID_SSCL, FCID_SSSF, FCID_SPVF, FCID_SFVF, FCID_CVEW, FCID_SSEN, FCID_SSMD, FCID_SSSV, FCID_SSTC, FCID_SSTP,
      FCID_SUDP, FCID_SSTS, FCID_SSES, FCID_SSSR, FCID_SASR, FCID_SJIG, FCID_SICA, FCID_STVG, FCID_CCST, FCID_SIPL,
      FCID_YFVA, FCID_SFVO, FCID_SSWA, FCID_SSLD, FCID_CLDC, FCID_SLFD, FCID_CSIC, FCID_SSNF};
  for (FOURCHARID id : aIds) H_DATABASE_bRegisterForDataWithConditions(id, M_PING, TRUE, FALSE, FALSE);
  if (s_bIceMode) H_DATABASE_bRegisterForDataWithConditions(FCID_ITXD, M_PING, TRUE, FALSE, FALSE);
  H_DATABASE_vSendMailboxAllRegisteredItems(M_PING);
}

// ---- Run state.

BOOLEAN bShouldSystemPing() {
  const SYSTEM_STATE eState = U_PING_eGetSystemState();
  if (eState == STATE_SIMULATION || eState == STATE_POINT_OF_SALE) return TRUE;
  BOOLEAN bFake = FALSE, bValid = FALSE;
  if (H_DATABASE_bFetchBoolean(FCID_SFEF, &bFake, &bValid, nullptr) && bValid && bFake && !s_bTransducerDetected())
    return FALSE;
  if (eState == 0 || eState == STATE_PC_CONNECT) return FALSE;
  return TRUE;
}

void vUpdateSystemState(U32 u32State) {
  SonarShareLock lock;
  const SYSTEM_STATE eNew = static_cast<SYSTEM_STATE>(u32State);
  if (eNew != U_PING_eGetSystemState()) {
    if (eNew == STATE_SIMULATION || eNew == STATE_POINT_OF_SALE) {
      s_bSimulateCoprocessor = TRUE;
      H_DATABASE_bUpdateEverythingFloat(FCID_IDE2, 0.0f, PRIO_FORCED, D_DEPTH, nullptr, DB_NEVER_STALE);
      H_DATABASE_bUpdateEverythingFloat(FCID_IDE8, 0.0f, PRIO_FORCED, D_DEPTH, nullptr, DB_NEVER_STALE);
    } else {
      s_bSimulateCoprocessor = FALSE;
    }
    H_COPROC_vSimulate(s_bSimulateCoprocessor);
    U_PING_vSetSystemState(eNew);
  }
  s_bSystemPinging = bShouldSystemPing();
  s_bBurnInMode = eNew == STATE_BURN_IN ? TRUE : FALSE;
}

// Empties the device after start: one receive of whatever it holds.
void s_vInitialiseDevice() {
  H_COPROC_vInitialize();
  if (gpu8NonCachedDataBlock == nullptr) return;
  std::memset(gpu8NonCachedDataBlock, 0, COPROC_COMMAND_BYTES);
  H_COPROC_s32Transfer(gpu8NonCachedDataBlock, H_COPROC_DATA_BLOCK_BYTES, RECEIVE_FROM_COPROC);
}

void s_vRunSystem() {
  U32 u32State = 0;
  if (H_DATABASE_bFetchU32(FCID_CCST, &u32State, nullptr, nullptr)) {
    vUpdateSystemState(u32State);
    if (s_bSystemPinging) s_vInitialiseDevice();
  } else if (s_bSystemPinging) {
    s_vInitialiseDevice();
  }
  H_DATABASE_bRegisterForDataWithConditions(FCID_CCST, M_PING, TRUE, FALSE, FALSE);
}

void s_vRunStateChanged(U32 u32State) {
  vUpdateSystemState(u32State);
  BOOLEAN bFake = FALSE;
  H_DATABASE_bFetchBoolean(FCID_SFEF, &bFake, nullptr, nullptr);
  const BOOLEAN bReread = u32State == STATE_SIMULATION || u32State == STATE_POINT_OF_SALE ||
                          ((u32State == STATE_BURN_IN || u32State == STATE_NORMAL_RUN) && !bFake);
  if (bReread) s_u32TransducerSelect = H_DATABASE_u32FetchOr(FCID_SSTS, s_u32TransducerSelect);
  if (u32State != STATE_NORMAL_RUN)
    H_DATABASE_bUpdateEverythingU32(FCID_ITXD, TRUE, PRIO_FORCED, D_UNKNOWN, nullptr, DB_NEVER_STALE);
}

void s_vDeepWaterOn() {
  U_PING_vSetDeepWaterMode(TRUE);
  U_PING_vSetDepthKnownCnt(0);
}

// ---- Change notices.

void vHandleNewData(const MESSAGE_NEW_DATA* pNew) {
  const U32 v = pNew->dbValue.u32Val;
  switch (pNew->FourCharId) {
    case FCID_SSTS: {
      SonarShareLock lock;
      s_u32TransducerSelect = v;
      S_TRANSDUCER_vEnable(static_cast<U8>(v));
      break;
    }
    case FCID_ITXD:
      if (s_bIceMode) {
        SonarShareLock lock;
        S_TRANSDUCER_vEnable(static_cast<U8>(s_u32TransducerSelect));
      }
      break;
    case FCID_CCST: s_vRunStateChanged(v); break;
    case FCID_SSSV: {
      SonarShareLock lock;
      U_PING_vSetBeamSelected(static_cast<BEAM>(v));
      if (s_u32WaterType == WATER_SALT_DEEP) s_vDeepWaterOn();
      break;
    }
    case FCID_CVEW: {
      SonarShareLock lock;
      U_PING_vSetCurrentView(static_cast<LAYER_ID>(v));
      const LAYER_ID view = static_cast<LAYER_ID>(v);
      if (s_u32WaterType == WATER_SALT_DEEP && (view == PLAN_VIEW_DUAL_BEAM || view == PLAN_VIEW_DUAL_BEAM_ICE) &&
          U_PING_beamGetBeamSelected() == BEAM_HIGH_FREQUENCY)
        s_vDeepWaterOn();
      break;
    }
    case FCID_SSWA:
      s_u32WaterType = v;
      if (v == WATER_SALT_DEEP) s_vDeepWaterOn();
      break;
    case FCID_SSLD: {
      const float f = pNew->dbValue.fVal;
      s_bAutoLowerRange = T_N_PING_bAutoDepthRange(f, s_u32DepthUnits);
      break;
    }
    case FCID_SSMD: {
      const float f = pNew->dbValue.fVal;
      s_fMaximumDepth = f < 0.6096f ? 0.0f : f;
      break;
    }
    case FCID_SICA:
      s_u32ConeAngle = v;
      log_me("[%d]%s: Cone Angle = %d", __LINE__, "vHandleNewData", static_cast<int>(v));
      H_DATABASE_bUpdateValueU32(FCID_CSF2, s_u32HighFrequencykHz(), PRIO_FORCED);
      break;
    case FCID_CLDC:
      if (v != FALSE) H_DATABASE_bUpdateValueBoolean(FCID_CLDC, FALSE, PRIO_FORCED);
      break;
    case FCID_CSIC: s_bICEModeChanged = v != 0 ? TRUE : FALSE; break;
    case FCID_SSTC: s_u32FixedCycles = v; break;
    case FCID_SSTP: s_u32FixedPower = v; break;
    case FCID_SUDP: s_u32DepthUnits = v; break;
    case FCID_SJIG: s_bJiggingMode = v != 0 ? TRUE : FALSE; break;
    case FCID_STVG: s_bTvgView = v != 0 ? TRUE : FALSE; break;
    case FCID_SIPL: s_bImagingTvgView = v != 0 ? TRUE : FALSE; break;
    case FCID_SSEN: s_bSonarEnabled = v != 0 ? TRUE : FALSE; break;
    case FCID_SFVO: s_u32FlankviewOrientation = v; break;
    case FCID_SLFD: s_u32LowFrequencyDelay = v; break;
    case FCID_SSNF: s_u32NoiseFilter = v; break;
    default: break;
  }
}

// ---- Pieces shared by the ping paths.

TXPOWER s_eDownPower(float fPingDepth) {
  if (s_bBurnInMode) return TXPOWER_MED;
  if (s_u32FixedPower != 0) return static_cast<TXPOWER>(s_u32FixedPower);
  return H_XMITPOWER_eSelectTransmitPower(fPingDepth, s_bIceMode);
}

// Power of an imaging pulse: medium in burn-in, the fixed setting, else high.
TXPOWER s_eImagingPower() {
  if (s_bBurnInMode) return TXPOWER_MED;
  if (s_u32FixedPower != 0) return static_cast<TXPOWER>(s_u32FixedPower);
  return TXPOWER_HI;
}

U8 s_u8Cycles(BEAM beam, float fPingDepth) {
  if (s_u32FixedCycles != 0) return static_cast<U8>(s_u32FixedCycles & 0xFF);
  return S_TXCYCLES_u8CalculateTxCycles(beam, fPingDepth, 0.0f, s_u32TransducerSelect);
}

// Ping and listen depth; bLimit limits them to the displayed range.
float s_fPlanDepths(float* pfListen, BOOLEAN bLimit) {
  float fPing = fLocalFindDepthToPing(pfListen);
  if (bLimit) T_N_PING_vModifyPingDepth(&fPing, pfListen);
  return fPing;
}

// Every second ping of a path is limited.
BOOLEAN s_bToggleLimit(PathState& path) {
  path.bLimitToggle = !path.bLimitToggle;
  return path.bLimitToggle;
}

void s_vWritePlannedDepths(float fPingDepth, float fAcquire) {
  H_DATABASE_bUpdateValueFloat(FCID_CSPD, fPingDepth, PRIO_FORCED);
  H_DATABASE_bUpdateValueFloat(FCID_CSSD, fAcquire, PRIO_FORCED);
}

// Remembers the command's sequences and sends it when the coprocessor is live.
void s_vSendCommand(PathState& path) {
  path.u8LastSequences = s_Command.u8NumberOfSequences;
  if (!s_bSimulateCoprocessor) {
    H_COPROC_vInitialize();
    H_COPROC_s32Transfer(reinterpret_cast<U8*>(&s_Command), COPROC_COMMAND_BYTES, SEND_TO_COPROC);
  }
}

// A command of n sequences serves n pings.
void s_vCountDown(PathState& path) {
  if (path.u8CountDown > 0) {
    --path.u8CountDown;
  } else if (path.u8LastSequences > 0) {
    path.u8CountDown = static_cast<U8>(path.u8LastSequences - 1);
  }
}

void s_vStamp(PING_DESCRIPTOR* p) {
  T_N_PINGPOOL_vFetchLocation(&p->Location);
  p->u32TimeStampMilliSeconds = static_cast<U32>(L_CLOCK_qwGetTimeInMillis());
}

// One return block from the device; the bytes read (< 1: nothing).
S32 s_s32Receive() {
  if (gpu8NonCachedDataBlock == nullptr) return -1;
  return H_COPROC_s32Transfer(gpu8NonCachedDataBlock, H_COPROC_DATA_BLOCK_BYTES, RECEIVE_FROM_COPROC);
}

// Noise and sample counts of a return, bounded by the descriptor and by the bytes read, so a
// short block never yields stale samples.
void s_vCounts(const TX_SEQUENCE& echo, S32 s32Got, U16* pu16Noise, U32* pu32Samples) {
  const U32 u32Frames = s32Got > static_cast<S32>(COPROC_RETURN_DATA_OFFSET)
                            ? (static_cast<U32>(s32Got) - COPROC_RETURN_DATA_OFFSET) / COPROC_FRAME_BYTES
                            : 0;
  const U16 u16Noise = static_cast<U16>(std::min<U32>({echo.u16NoiseSamples, NOISE_BYTES, u32Frames}));
  *pu16Noise = u16Noise;
  *pu32Samples = std::min<U32>({echo.u16Samples, COPROC_MAX_SAMPLES, u32Frames - u16Noise});
}

// Extracts one channel into the descriptor and sets its noise levels (mean and maximum).
void s_vExtract(PathState& path, PING_DESCRIPTOR* p, const U8* pStart, U8 u8Channel, U16 u16Noise, U32 u32Samples,
                BOOLEAN bIceNoise) {
  path.au8Noise.fill(0);
  S_DEMULTIPLEX_vGetExtractRxData(pStart, u8Channel, u16Noise, u32Samples, path.au8Noise.data(), p->pu8RawSonarData);
  p->u32NumberOfSamples = u32Samples;
  if (bIceNoise) {
    p->u8NoiseLevel = ICE_NOISE_LEVEL;
    p->u8PeakNoiseLevel = ICE_NOISE_LEVEL;
    return;
  }
  U32 u32Sum = 0;
  U8 u8Max = 0;
  for (U32 i = 0; i < NOISE_BYTES; ++i) {
    u32Sum += path.au8Noise[i];
    u8Max = std::max(u8Max, path.au8Noise[i]);
  }
  p->u8NoiseLevel = static_cast<U8>(u32Sum / NOISE_BYTES);
  p->u8PeakNoiseLevel = u8Max;
}

// Fills a descriptor from the recording; the simulated delay of the return in us (64 bits:
// the product of two 32-bit fields).
U64 s_u64FillSimulated(PING_DESCRIPTOR* p) {
  S_SYNTHSIM_fSynthesizeReturn(p);
  p->u8NoiseLevel = 0;
  p->u8PeakNoiseLevel = 0;
  // Played-back returns carry the transducer in use, as classified live returns do.
  p->u8Transducer = static_cast<U8>(s_u32TransducerSelect);
  return static_cast<U64>(p->u32SamplePeriodMicroSeconds) * p->u32NumberOfSamples;
}

// After simulated returns: their duration, but never less than the failed-ping pause when
// nothing was filled (no recording), so the ping and processing tasks do not spin, and never
// more than MAX_SIMULATED_PAUSE_MS, so no recorded return can hold the sonar blank.
void s_vSimulatedPause(U64 u64DelayMicroSeconds) {
  const U64 u64Ms = std::min<U64>(u64DelayMicroSeconds / 1000, MAX_SIMULATED_PAUSE_MS);
  L_CLOCK_Sleep(u64DelayMicroSeconds == 0 ? FAILED_PING_PAUSE_MS : static_cast<TICKS>(u64Ms));
}

void s_vSleeper() {
  if (opt_sleeper > 0) usleep(static_cast<useconds_t>(opt_sleeper));
}

void s_vGiveBack(PING_DESCRIPTOR* const* ap, int n) {
  for (int i = 0; i < n; ++i) T_N_PING_vReturnDescriptor(ap[i]);
}

// Live path of the three-return pings: receives the block and hands each return of receive
// channels 0, 1 and 2 to the processing task; a missing block gives the three descriptors
// back and pauses, a return without a beam or with a failed transmit goes back alone. Each
// return takes the beam of the echo; with bSideChannels an imaging ping through the down
// imaging element (beam 4) brings the left and right side elements on channels 1 and 2
// (swapped by the flankview orientation).
void s_vReceiveThreeReturns(PathState& path, PING_DESCRIPTOR* const* ap, U8 u8ListSize, BOOLEAN bSideChannels) {
  const S32 s32Got = (u8ListSize == 0 || path.u8LastSequences == 0) ? 0 : s_s32Receive();
  if (s32Got < 1) {
    s_vGiveBack(ap, 3);
    L_CLOCK_Sleep(FAILED_PING_PAUSE_MS);
    return;
  }
  TX_SEQUENCE echo;
  const U8* pStart = nullptr;
  S_DEMULTIPLEX_bExtractTxSequence(gpu8NonCachedDataBlock, &echo, &pStart);
  U16 u16Noise = 0;
  U32 u32Samples = 0;
  s_vCounts(echo, s32Got, &u16Noise, &u32Samples);
  for (U8 c = 0; c < 3; ++c) {
    vConvertSideScanTxSequenceToPingDescriptor(&echo, ap[c]);
    if (bSideChannels && c > 0 && ap[c]->Beam == BEAM_PLUMBVIEW) {
      const BOOLEAN bLeft = (c == 1) == (s_u32FlankviewOrientation != 1);
      ap[c]->Beam = bLeft ? BEAM_FLANKVIEW_LEFT : BEAM_FLANKVIEW_RIGHT;
    }
    if (ap[c]->Beam == BEAM_NONE || echo.bTxFail != 0) {
      T_N_PING_vReturnDescriptor(ap[c]);
      continue;
    }
    s_vExtract(path, ap[c], pStart, c, u16Noise, u32Samples, FALSE);
    T_N_PING_bPostDescriptor(ap[c]);
  }
}

// Live path of the one-return pings: receives the block and hands the return of receive
// channel 0, classified by pvConvert, to the processing task. A missing block gives the
// descriptor back and pauses; a return without a beam (or, with bRefuseTxFail, with a failed
// transmit) goes back unposted. bIceNoise gives the return the fixed ice noise levels.
void s_vReceiveOneReturn(PathState& path, PING_DESCRIPTOR* p, U8 u8ListSize,
                         void (*pvConvert)(const TX_SEQUENCE*, PING_DESCRIPTOR*), bool bRefuseTxFail,
                         BOOLEAN bIceNoise) {
  const S32 s32Got = (u8ListSize == 0 || path.u8LastSequences == 0) ? 0 : s_s32Receive();
  if (s32Got < 1) {
    T_N_PING_vReturnDescriptor(p);
    L_CLOCK_Sleep(FAILED_PING_PAUSE_MS);
    return;
  }
  TX_SEQUENCE echo;
  const U8* pStart = nullptr;
  S_DEMULTIPLEX_bExtractTxSequence(gpu8NonCachedDataBlock, &echo, &pStart);
  pvConvert(&echo, p);
  if (p->Beam == BEAM_NONE || (bRefuseTxFail && echo.bTxFail != 0)) {
    T_N_PING_vReturnDescriptor(p);
    return;
  }
  U16 u16Noise = 0;
  U32 u32Samples = 0;
  s_vCounts(echo, s32Got, &u16Noise, &u32Samples);
  s_vExtract(path, p, pStart, 0, u16Noise, u32Samples, bIceNoise);
  T_N_PING_bPostDescriptor(p);
}

// ---- The 2-D path: one return per ping.
void vPerform2DPing() {
  PathState& path = s_Path2D;
  U8 u8BwHigh = u8FetchBandwidth(BEAM_HIGH_FREQUENCY);
  U8 u8BwLow = u8FetchBandwidth(BEAM_LOW_FREQUENCY);
  U8 u8ListSize = 0;
  const BEAM beam = T_N_PING_beamNextFromPingList(&u8ListSize);
  const float fRange = H_DATABASE_fFetchOr(FCID_SSSR, 10.0f);
  const U32 u32High = H_DATABASE_u32FetchOr(FCID_CSF2, 200);
  const U32 u32Low = H_DATABASE_u32FetchOr(FCID_CSFL, 83);
  PING_DESCRIPTOR* p = T_N_PING_pTakeDescriptor();

  BOOLEAN bLimit = FALSE;
  if (s_bIceMode) bLimit = s_bToggleLimit(path);
  else if (s_bJiggingMode) bLimit = TRUE;
  float fListen = 0.0f;
  const float fPing = s_fPlanDepths(&fListen, bLimit);

  if (u8BwLow == 0) u8BwLow = 2;
  if (s_u32TransducerSelect == 19 || s_u32TransducerSelect == 20) u8BwHigh = u8BwLow;
  else if (u8BwHigh == 0) u8BwHigh = 1;

  if (path.u8CountDown == 0) {
    s_Command = MULTI_TX{};
    const TXPOWER power = s_eDownPower(fPing);
    const U8 u8CyclesHigh = s_u8Cycles(BEAM_HIGH_FREQUENCY, fPing);
    const U8 u8CyclesLow = s_u8Cycles(BEAM_LOW_FREQUENCY, fPing);
    s_vWritePlannedDepths(fPing, fRange);
    if (beam == BEAM_LOW_FREQUENCY) {
      S_COPROC_vBuildTxSequenceForSingleDown(&s_Command, u8CyclesLow, power, u8BwLow,
                                             T_N_PING_u32SampleCount(fListen, g_u32SpeedOfSoundInWater),
                                             static_cast<U16>(u32Low), 0, s_bSimulateCoprocessor, BASEBAND_POWER, 0);
    } else if (beam == BEAM_HIGH_FREQUENCY) {
      S_COPROC_vBuildTxSequenceForSingleDown(
          &s_Command, u8CyclesHigh, power, u8BwHigh,
          T_N_PING_u32SampleCountForBeam(BEAM_HIGH_FREQUENCY, fListen, g_u32SpeedOfSoundInWater),
          static_cast<U16>(u32High), 1, s_bSimulateCoprocessor, BASEBAND_POWER, 0);
    }
    s_vSendCommand(path);
  }
  s_vCountDown(path);
  s_vStamp(p);

  if (!s_bSimulateCoprocessor) {
    s_vReceiveOneReturn(path, p, u8ListSize, vConvertSideScanTxSequenceToPingDescriptor, false, s_bIceMode);
    return;
  }
  const U64 u64Delay = s_u64FillSimulated(p);
  T_N_PING_bPostDescriptor(p);
  s_vSimulatedPause(u64Delay);
}

// Bandwidth codes of the three-return pulses; a code not set (0) gives 1 for the 200 kHz pulse
// and 2 for the low-frequency and imaging pulses.
struct ThreeBandwidths {
  U8 u8High, u8Low, u8Imaging;
};

ThreeBandwidths s_ThreeReturnBandwidths() {
  const U8 u8High = u8FetchBandwidth(BEAM_HIGH_FREQUENCY);
  const U8 u8Low = u8FetchBandwidth(BEAM_LOW_FREQUENCY);
  const U8 u8Imaging = u8FetchBandwidth(BEAM_FLANKVIEW_RIGHT);
  return {u8High != 0 ? u8High : U8{1}, u8Low != 0 ? u8Low : U8{2}, u8Imaging != 0 ? u8Imaging : U8{2}};
}

// The imaging beams' acquire range: 'SSSR' (10 when absent), overridden by a positive 'CFVR'.
float s_fImagingAcquireRange() {
  const float fOverride = H_DATABASE_fFetchOr(FCID_CFVR, 0.0f);
  return fOverride > 0.0f ? fOverride : H_DATABASE_fFetchOr(FCID_SSSR, 10.0f);
}

// ---- The all-beams path: three returns per ping (transducers 26 and 31).
// A down beam of the ping list gets its own 2-D ping, whose three returns are that beam. An
// imaging beam (2, 3 or 4) gets one imaging ping through the down imaging element, at the
// plumbview frequency for beam 4 and the flankview frequency for the sides, long enough for
// the listen depth and the side range: the transducer hears its down element on receive
// channel 0 and its left and right elements on channels 1 and 2, so one ping feeds the
// plumbview and both side views.
void vPerformAllBeamsPing() {
  PathState& path = s_PathAllBeams;
  const ThreeBandwidths bw = s_ThreeReturnBandwidths();
  U8 u8ListSize = 0;
  const BEAM beam = T_N_PING_beamNextFromPingList(&u8ListSize);
  const U32 u32Flankview = s_u32ImagingFrequency(FCID_SFVF);
  const U32 u32Plumbview = s_u32ImagingFrequency(FCID_SPVF);
  const float fAcquire = s_fImagingAcquireRange();
  const U32 u32High = H_DATABASE_u32FetchOr(FCID_CSF2, 200);
  const U32 u32Low = H_DATABASE_u32FetchOr(FCID_CSFL, 83);
  PING_DESCRIPTOR* ap[3];
  for (PING_DESCRIPTOR*& p : ap) p = T_N_PING_pTakeDescriptor();

  const BOOLEAN bLimit = (s_bJiggingMode || s_bIceMode) ? s_bToggleLimit(path) : FALSE;
  float fListen = 0.0f;
  const float fPing = s_fPlanDepths(&fListen, bLimit);

  if (path.u8CountDown == 0) {
    s_Command = MULTI_TX{};
    const TXPOWER downPower = s_eDownPower(fPing);
    s_vWritePlannedDepths(fPing, fAcquire);
    if (beam == BEAM_LOW_FREQUENCY) {
      S_COPROC_vBuildTxSequenceForSingleDown(&s_Command, s_u8Cycles(BEAM_LOW_FREQUENCY, fPing), downPower, bw.u8Low,
                                             T_N_PING_u32SampleCount(fListen, g_u32SpeedOfSoundInWater),
                                             static_cast<U16>(u32Low), 0, s_bSimulateCoprocessor, BASEBAND_POWER, 0);
    } else if (beam == BEAM_HIGH_FREQUENCY) {
      S_COPROC_vBuildTxSequenceForSingleDown(
          &s_Command, s_u8Cycles(BEAM_HIGH_FREQUENCY, fPing), downPower, bw.u8High,
          T_N_PING_u32SampleCountForBeam(BEAM_HIGH_FREQUENCY, fListen, g_u32SpeedOfSoundInWater),
          static_cast<U16>(u32High), 1, s_bSimulateCoprocessor, BASEBAND_POWER, 0);
    } else if (beam >= BEAM_FLANKVIEW_LEFT && beam <= BEAM_PLUMBVIEW) {
      const U32 u32Samples = std::max(T_N_PING_u32SampleCount(fAcquire, g_u32SpeedOfSoundInWater),
                                      T_N_PING_u32SampleCount(fListen, g_u32SpeedOfSoundInWater));
      S_COPROC_vBuildSingleBeamSSPing455kHzLR(
          &s_Command, BEAM_PLUMBVIEW, s_u8Cycles(BEAM_FLANKVIEW_LEFT, fPing), s_eImagingPower(), bw.u8Imaging,
          std::min<U32>(u32Samples, COPROC_MAX_SAMPLES),
          static_cast<U16>(beam == BEAM_PLUMBVIEW ? u32Plumbview : u32Flankview), s_bSimulateCoprocessor);
    }
    s_vSendCommand(path);
  }
  s_vCountDown(path);
  for (PING_DESCRIPTOR* p : ap) s_vStamp(p);

  if (!s_bSimulateCoprocessor) {
    s_vReceiveThreeReturns(path, ap, u8ListSize, TRUE);
    return;
  }
  U64 u64Delay = 0;
  for (PING_DESCRIPTOR* p : ap) {
    s_vSleeper();
    u64Delay = s_u64FillSimulated(p);
    if (s_u32FlankviewOrientation == 1 && (p->Beam == BEAM_FLANKVIEW_LEFT || p->Beam == BEAM_FLANKVIEW_RIGHT))
      p->Beam = p->Beam == BEAM_FLANKVIEW_LEFT ? BEAM_FLANKVIEW_RIGHT : BEAM_FLANKVIEW_LEFT;
    T_N_PING_bPostDescriptor(p);
  }
  s_vSimulatedPause(u64Delay);
}

// ---- The flankview path: three returns per ping (side-looking transducers).
void vPerformSideScanPing() {
  PathState& path = s_PathFlankview;
  const ThreeBandwidths bw = s_ThreeReturnBandwidths();
  U8 u8ListSize = 0;
  const BEAM beam = T_N_PING_beamNextFromPingList(&u8ListSize);
  const U32 u32Flankview = s_u32ImagingFrequency(FCID_SFVF);
  const float fAcquire = s_fImagingAcquireRange();
  const U32 u32High = H_DATABASE_u32FetchOr(FCID_CSF2, 200);
  const U32 u32Low = H_DATABASE_u32FetchOr(FCID_CSFL, 83);
  PING_DESCRIPTOR* ap[3];
  for (PING_DESCRIPTOR*& p : ap) p = T_N_PING_pTakeDescriptor();

  const BOOLEAN bLimit = (s_bJiggingMode || s_bIceMode) ? s_bToggleLimit(path) : FALSE;
  float fListen = 0.0f;
  const float fPing = s_fPlanDepths(&fListen, bLimit);

  if (path.u8CountDown == 0) {
    s_Command = MULTI_TX{};
    const TXPOWER downPower = s_eDownPower(fPing);
    const TXPOWER imagingPower = s_eImagingPower();
    const U8 u8CyclesHigh = s_u8Cycles(BEAM_HIGH_FREQUENCY, fPing);
    const U8 u8CyclesLow = s_u8Cycles(BEAM_LOW_FREQUENCY, fPing);
    const U8 u8CyclesImaging = s_u8Cycles(BEAM_FLANKVIEW_LEFT, fPing);
    s_vWritePlannedDepths(fPing, fAcquire);
    if (beam == BEAM_LOW_FREQUENCY) {
      S_COPROC_vBuildTxSequenceForSingleDown(&s_Command, u8CyclesLow, downPower, bw.u8Low,
                                             T_N_PING_u32SampleCount(fListen, g_u32SpeedOfSoundInWater),
                                             static_cast<U16>(u32Low), 0, s_bSimulateCoprocessor, BASEBAND_POWER, 0);
    } else if (beam == BEAM_HIGH_FREQUENCY) {
      S_COPROC_vBuildTxSequenceForSingleDown(
          &s_Command, u8CyclesHigh, downPower, bw.u8High,
          T_N_PING_u32SampleCountForBeam(BEAM_HIGH_FREQUENCY, fListen, g_u32SpeedOfSoundInWater),
          static_cast<U16>(u32High), 1, s_bSimulateCoprocessor, BASEBAND_POWER, 0);
    } else if (beam >= BEAM_FLANKVIEW_LEFT && beam <= BEAM_PLUMBVIEW) {
      S_COPROC_vBuildSingleBeamSSPing455kHzLR(&s_Command, beam, u8CyclesImaging, imagingPower, bw.u8Imaging,
                                              T_N_PING_u32SampleCount(fAcquire, g_u32SpeedOfSoundInWater),
                                              static_cast<U16>(u32Flankview), s_bSimulateCoprocessor);
    }
    s_vSendCommand(path);
  }
  s_vCountDown(path);
  for (PING_DESCRIPTOR* p : ap) s_vStamp(p);

  if (!s_bSimulateCoprocessor) {
    s_vReceiveThreeReturns(path, ap, u8ListSize, FALSE);
    return;
  }
  U64 u64Delay = 0;
  for (PING_DESCRIPTOR* p : ap) {
    s_vSleeper();
    const U64 u64This = s_u64FillSimulated(p);
    if (s_u32FlankviewOrientation == 1 && (p->Beam == BEAM_FLANKVIEW_LEFT || p->Beam == BEAM_FLANKVIEW_RIGHT))
      p->Beam = p->Beam == BEAM_FLANKVIEW_LEFT ? BEAM_FLANKVIEW_RIGHT : BEAM_FLANKVIEW_LEFT;
    if (p->Beam == BEAM_PLUMBVIEW) {
      T_N_PING_vReturnDescriptor(p);
      continue;
    }
    u64Delay = u64This;
    T_N_PING_bPostDescriptor(p);
  }
  s_vSimulatedPause(u64Delay);
}

// ---- The plumbview path: one return per ping (down-looking imaging transducers).
void vPerformPVPing() {
  PathState& path = s_PathPlumbview;
  const U8 u8BwHigh = u8FetchPVBandwidth(BEAM_HIGH_FREQUENCY, 200000);
  const U8 u8Bw455 = u8FetchPVBandwidth(BEAM_FLANKVIEW_LEFT, 455000);
  const U32 u32Plumbview = s_u32ImagingFrequency(FCID_SPVF);
  const U8 u8BwPlumbview = u8FetchPVBandwidth(BEAM_FLANKVIEW_RIGHT, u32Plumbview * 1000);
  // The low-frequency pulse takes the 200 kHz pulse's code (1 when the beam-0 code is 0).
  const U8 u8BwLow = u8FetchBandwidth(BEAM_LOW_FREQUENCY) != 0 ? u8BwHigh : 1;
  const U8 u8BwHighUsed = u8BwHigh != 0 ? u8BwHigh : 2;
  U8 u8ListSize = 0;
  const BEAM beam = T_N_PING_beamNextFromPingList(&u8ListSize);
  const float fRange = H_DATABASE_fFetchOr(FCID_SSSR, 10.0f);
  const U32 u32High = H_DATABASE_u32FetchOr(FCID_CSF2, 200);
  const BOOLEAN bTransducer15 = s_u32TransducerSelect == 15;
  const U32 u32Low = bTransducer15 ? 462 : H_DATABASE_u32FetchOr(FCID_CSFL, 83);
  float fLower = 0.0f;
  const BOOLEAN bLowerPresent = H_DATABASE_bFetchFloat(FCID_CSLD, &fLower, nullptr, nullptr);
  PING_DESCRIPTOR* p = T_N_PING_pTakeDescriptor();

  float fListen = 0.0f;
  const float fPing = s_fPlanDepths(&fListen, s_bIceMode);

  U8 u8CyclesPlumbview;
  if (u32Plumbview == 812 || u32Plumbview == 1210) {
    u8CyclesPlumbview = 28;
  } else {
    float d = fPing;
    if (!(fPing > 12.5f) && bLowerPresent && fLower < (s_bIceMode ? 1.0f : 10.0f)) d = fLower;
    u8CyclesPlumbview = S_TXCYCLES_u8CalculateTxCycles(BEAM_FLANKVIEW_RIGHT, d, 0.0f, s_u32TransducerSelect);
  }

  if (path.u8CountDown == 0) {
    s_Command = MULTI_TX{};
    TXPOWER downPower = s_eDownPower(fPing);
    if (bTransducer15) downPower = TXPOWER_LOW;
    const TXPOWER pvPower = s_eImagingPower();
    const U8 u8CyclesLow = s_u8Cycles(BEAM_LOW_FREQUENCY, fPing);
    const U8 u8CyclesHigh = s_u8Cycles(BEAM_HIGH_FREQUENCY, fPing);
    const U8 u8Cycles455 = s_u8Cycles(BEAM_FLANKVIEW_LEFT, fPing);
    s_vWritePlannedDepths(fPing, fRange);
    const U32 u32Samples = T_N_PING_u32SampleCount(fListen, g_u32SpeedOfSoundInWater);
    if (beam == BEAM_LOW_FREQUENCY || beam == BEAM_FLANKVIEW_LEFT) {
      if (bTransducer15) {
        S_COPROC_vBuildSingleBeamSSPing455kHzLR(&s_Command, beam, u8Cycles455, downPower, u8Bw455, u32Samples, 462,
                                                s_bSimulateCoprocessor);
      } else {
        S_COPROC_vBuildTxSequenceForSingleDown(&s_Command, u8CyclesLow, downPower, u8BwLow, u32Samples,
                                               static_cast<U16>(u32Low), 0, s_bSimulateCoprocessor, BASEBAND_POWER, 0);
      }
    } else if (beam == BEAM_HIGH_FREQUENCY) {
      S_COPROC_vBuildTxSequenceForSingleDown(
          &s_Command, u8CyclesHigh, downPower, u8BwHighUsed,
          T_N_PING_u32SampleCountForBeam(BEAM_HIGH_FREQUENCY, fListen, g_u32SpeedOfSoundInWater),
          static_cast<U16>(u32High), 1, s_bSimulateCoprocessor, BASEBAND_POWER, 0);
    } else if (beam == BEAM_FLANKVIEW_RIGHT || beam == BEAM_PLUMBVIEW) {
      S_COPROC_vBuildSingleBeamSSPing455kHzLR(&s_Command, beam, u8CyclesPlumbview, pvPower, u8BwPlumbview,
                                              u32Samples, static_cast<U16>(u32Plumbview), s_bSimulateCoprocessor);
    }
    s_vSendCommand(path);
  }
  s_vCountDown(path);
  s_vStamp(p);

  if (!s_bSimulateCoprocessor) {
    s_vReceiveOneReturn(path, p, u8ListSize, vConvertPVTxSequenceToPingDescriptor, true, FALSE);
    return;
  }
  s_vSleeper();
  const U64 u64Delay = s_u64FillSimulated(p);
  T_N_PING_bPostDescriptor(p);
  s_vSimulatedPause(u64Delay);
}

// One descriptor without pinging: the free-descriptor semaphore is signalled again by the
// put, so an idle task polls every 2 ms.
void s_vIdleStep() {
  const SYSTEM_STATE eState = U_PING_eGetSystemState();
  if (eState == STATE_NORMAL_RUN || eState == STATE_BURN_IN) H_COPROC_vReadAdcInputs();
  PING_DESCRIPTOR* p = nullptr;
  if (L_QUEUE_Get(Q_PING, &p) == 0 && p != nullptr) T_N_PING_vReturnDescriptor(p);
  L_CLOCK_Sleep(IDLE_POLL_MS);
}

void s_vDispatch() {
  const SYSTEM_STATE eState = U_PING_eGetSystemState();
  switch (s_u32TransducerSelect) {
    case 1: case 4: case 11: case 19: case 20: case 21: case 22: case 23: case 24: case 27: case 29:
      vPerform2DPing();
      return;
    case 2: case 5: case 9: case 10: case 25: case 34:
      vPerformSideScanPing();
      return;
    case 26: case 31:
      vPerformAllBeamsPing();
      return;
    case 15: case 17: case 18: case 28: case 30: case 33: case 35:
      vPerformPVPing();
      return;
    case 16:
      // Outside simulation and shop demo there is nothing to ping: the idle step keeps the
      // task polling instead of waiting for a descriptor that never comes back.
      if (eState == STATE_SIMULATION || eState == STATE_POINT_OF_SALE) vPerformSideScanPing();
      else s_vIdleStep();
      return;
    default:
      s_vIdleStep();
      return;
  }
}

void s_vOnFreeDescriptor() {
  if (!s_bSystemPinging || !s_bSonarEnabled) {
    s_vIdleStep();
    return;
  }
  const SYSTEM_STATE eState = U_PING_eGetSystemState();
  const BOOLEAN bPing = (s_bTransducerDetected() && eState == STATE_NORMAL_RUN) || eState == STATE_SIMULATION ||
                        eState == STATE_POINT_OF_SALE || eState == STATE_BURN_IN;
  if (bPing) {
    PlanSettingsHold hold;
    s_vDispatch();
  } else {
    s_vIdleStep();
  }
}

// Drains the mailbox; FALSE once the task is to end.
BOOLEAN s_bDrainMailbox() {
  while (void* pv = L_MBOX_Receive(M_PING)) {
    auto* pMsg = static_cast<GENERIC_MESSAGE*>(pv);
    switch (pMsg->Cmd) {
      case CMD_ID_SHUTDOWN: s_bShutDown = TRUE; break;
      case CMD_ID_NEW_DATA:
        if (!s_bShutDown) vHandleNewData(static_cast<MESSAGE_NEW_DATA*>(pv));
        break;
      case CMD_ID_RESET_POS: vRegisterDatabaseItems(TRUE); break;
      case CMD_ID_RUN_SYSTEM: s_vRunSystem(); break;
      default: break;
    }
    H_MEMORY_vDumpMail(pv);
  }
  return !s_bShutDown;
}

void s_vIceModeRestart() {
  static constexpr FOURCHARID aSpared[] = {FCID_TPCC, FCID_TVUE, FCID_TDSP, 0};
  U_SHUTDOWN_vShutdown(aSpared);
  lm_exit(__FILE_NAME__, __LINE__, ICE_MODE_RESTART_STATUS);
}

}  // namespace

void T_N_PING_vSonarStandbyMode(BOOLEAN bOn) { s_bStandby = bOn ? TRUE : FALSE; }
BOOLEAN T_N_PING_bSonarStandbyMode(void) { return s_bStandby; }

void T_N_PING_vModifyPingDepth(float* pfDepthToPing, float* pfDepthToListen) {
  PING_PLAN_SETTINGS settings;
  T_N_PING_vReadPlanSettings(&settings);
  const PING_DISPLAY_RANGE_READER pfRange = s_pfDisplayRange.load(std::memory_order_acquire);
  settings.fLowerRangeForDisplay = pfRange != nullptr ? pfRange() : 0.0f;  // 0: no limit
  T_N_PING_vLimitPingDepth(&settings, pfDepthToPing, pfDepthToListen);
}

void T_N_PING_vRegisterDisplayRange(PING_DISPLAY_RANGE_READER pfLowerRangeForDisplay) {
  s_pfDisplayRange.store(pfLowerRangeForDisplay, std::memory_order_release);
}

void T_N_PING_vSendString(const U8* pu8String) {
  for (const U8* p = pu8String; p != nullptr && *p != 0; ++p) L_QUEUE_PutWait(Q_TRANSMIT_UART1, p);
}

void T_N_PING_vSetSideBeamRange(float) {}
void T_N_PING_vRecordPlayback(void) {}

namespace {

// The task's own run state back to its load values: a start never goes on from the paths, the
// command or a shutdown of an earlier run. (The settings are read again below; the ping list
// and standby belong to the sonar view, which may set them before the task starts.)
void s_vResetTaskState() {
  SonarShareLock lock;
  s_bSimulateCoprocessor = FALSE;
  s_bSystemPinging = FALSE;
  s_bBurnInMode = FALSE;
  s_bICEModeChanged = FALSE;
  s_bShutDown = FALSE;
  s_Path2D = s_PathFlankview = s_PathPlumbview = s_PathAllBeams = PathState{};
  s_Command = MULTI_TX{};
  T_N_PING_vResetPlanState();
}

}  // namespace

void T_N_PING_vMain(void) {
  s_vResetTaskState();
  T_DISPLAY_vRegisterStandbyNotice(T_N_PING_vSonarStandbyMode);
  log_me("[%d]%s: LWP ID %ld", __LINE__, "T_N_PING_vMain", static_cast<long>(syscall(SYS_gettid)));
  vRegisterDatabaseItems(FALSE);
  if (H_DATABASE_bUpdateEverythingU32(FCID_TPNG, M_PING, PRIO_FORCED, D_MAILBOX, nullptr, DB_NEVER_STALE))
    s_vFatal(__LINE__, "Somebody else registered the Ping Task Mailbox");
  s_vRegisterForChanges();
  T_N_PING_vInitDescriptorPool();
  H_DATABASE_vWaitForItem(FCID_TSMG);
  if (L_TIMER_Allocate() == nullptr) s_vFatal(__LINE__, "No timers available");

  const SEMA asWait[] = {SEMA_MBOX_PING, SEMA_PING_QNE, 0};
  for (;;) {
    if (s_bICEModeChanged) s_vIceModeRestart();
    {
      SonarShareLock lock;
      const SYSTEM_STATE eState = U_PING_eGetSystemState();
      const BOOLEAN bSimState = eState == STATE_SIMULATION || eState == STATE_POINT_OF_SALE;
      s_bSimulateCoprocessor = (s_bSonarEnabled && !bSimState) ? FALSE : TRUE;
      H_COPROC_vSimulate(s_bSimulateCoprocessor);
      if (bSimState) H_DATABASE_bUpdateValueBoolean(FCID_ISEN, TRUE, PRIO_FORCED);
    }
    const S32 s32Sema = L_SEMA_WaitMultiple(asWait);
    if (s32Sema == SEMA_MBOX_PING) {
      if (!s_bDrainMailbox()) return;
    } else if (s32Sema == SEMA_PING_QNE) {
      if (!s_bShutDown) s_vOnFreeDescriptor();
    } else {
      s_vFatal(__LINE__, "RTXC Fault");
    }
  }
}
