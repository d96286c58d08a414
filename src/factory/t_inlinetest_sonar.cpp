// Factory sonar ping tests, on the factory test task's thread: one-beam pings through the
// coprocessor device and its shared block (the ping task is stopped while a station is
// connected), judged for test 7 on every test tick, listed for test 21 at once. The judged
// values the test screen draws are written under RES_INLINETEST.
#include "factory/t_inlinetest_sonar.h"

#include <cstdio>
#include <cstring>

#include "drivers/h_coproc.h"
#include "factory/t_inlinetest.h"
#include "factory/t_inlinetest_hw.h"
#include "factory/t_inlinetest_state.h"
#include "sonar/s_coproc.h"
#include "sonar/s_demultiplex.h"
#include "sonar/s_pingdesc.h"
#include "system/data_types.h"
#include "system/error.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/lm_log.h"
#include "system/u_reset.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "tasklayer/l_timer.h"

const BEAM_ORDER aBeamOrder[INLINETEST_BEAM_SLOTS] = {
    {BEAM_HIGH_FREQUENCY, " KHz ", "Switch #2 ", 0},
    {BEAM_LOW_FREQUENCY, " KHz ", "Switch #2 ", 0},
    {BEAM_FLANKVIEW_LEFT, " KHz Down ", "Switch #2 ", 1},
    {BEAM_FLANKVIEW_LEFT, " KHz Left ", "Switch #3 ", 1},
    {BEAM_FLANKVIEW_RIGHT, " KHz Right ", "Switch #4 ", 2},
    {BEAM_PLUMBVIEW, " KHz PV ", "Switch #6 ", 2},
};

namespace {

constexpr TICKS kFirstPingTicks = 15;
constexpr U16 kDescriptorPingGapMs = 100;
// Imaging frequencies from here on are set as the upper side frequency.
constexpr S16 kUpperSideFrequencykHz = 800;
// The return the device is asked for: the echoed sequence and the frames of the noise and
// the samples (the read takes what the command asked for, within the shared block).
constexpr U32 kReceiveBytes = H_COPROC_DATA_BLOCK_BYTES;

}  // namespace

static PING_DESCRIPTOR s_sonarPing;
static PING_DESCRIPTOR s_noisePing;
static U8 s_au8RawSonarData[INLINETEST_PING_SAMPLES];
static U8 s_au8RawNoiseData[INLINETEST_NOISE_SAMPLES];
static char s_strSonarResult[52];
// Judged pings since the last verdict; only a verdict resets it, so it carries over when a
// test 7 is replaced before its verdict.
static S32 timeoutCnt = 0;

static INLINETEST_STATE& S() { return T_INLINETEST_sState(); }

static const V3_BEAM_DATA& s_slot() { return S().testParams.aBeamData[S().u8CurrentBeam]; }

static bool s_bSlotValid(int nSlot) { return nSlot >= 0 && nSlot < INLINETEST_BEAM_SLOTS; }
static bool s_bReceiverValid(int nReceiver) { return nReceiver >= 0 && nReceiver < INLINETEST_RECEIVERS; }

const U8* T_INLINETEST_pu8SonarReturn(void) { return s_au8RawSonarData; }
const U8* T_INLINETEST_pu8SonarNoise(void) { return s_au8RawNoiseData; }

U32 T_INLINETEST_u32FindPeak(const U8* pu8Samples, U8* pu8Value) {
  U32 u32Index = 0;
  U8 u8Peak = 0;
  for (U32 i = INLINETEST_PEAK_FIRST_SAMPLE; i < INLINETEST_PING_SAMPLES; ++i) {
    if (pu8Samples[i] > u8Peak) {  // strictly larger: of equal peaks the earliest counts
      u8Peak = pu8Samples[i];
      u32Index = i;
    }
  }
  *pu8Value = u8Peak;
  return u32Index;
}

// ---- One ping ----------------------------------------------------------------------------------

static void s_vDescribe(PING_DESCRIPTOR* pPing, BEAM beam, U8* pu8Buffer, U32 u32Samples, U8 u8Power, U8 u8Cycles) {
  std::memset(pu8Buffer, 0, u32Samples);
  pPing->Beam = beam;
  pPing->pu8RawSonarData = pu8Buffer;
  pPing->u32NumberOfSamples = u32Samples;
  pPing->u32SamplePeriodMicroSeconds = INLINETEST_SAMPLE_PERIOD_US;
  pPing->u8TransmitPower = u8Power;
  pPing->u8TransmitCycles = u8Cycles;
  pPing->u16MilliSecondsBetweenPings = kDescriptorPingGapMs;
  pPing->u16MilliSecondsBeforeNextPing = 0;
}

[[noreturn]] static void s_vCoprocessorFailed() {
  ERROR_error(__FILE__, __LINE__, "Failed to communicate with coprocessor");
  U_RESET_vReset(FALSE, FALSE);
}

void T_INLINETEST_vPingForSonarTestData(BEAM beam) {
  const V3_BEAM_DATA& slot = s_slot();
  const U8 u8Cycles = static_cast<U8>(S().s32TxCycles);
  const TXPOWER power = static_cast<TXPOWER>(S().s32TxPower);
  s_vDescribe(&s_sonarPing, beam, s_au8RawSonarData, INLINETEST_PING_SAMPLES, static_cast<U8>(power), u8Cycles);
  s_vDescribe(&s_noisePing, beam, s_au8RawNoiseData, INLINETEST_NOISE_SAMPLES, 0, 0);
  if (beam == BEAM_FLANKVIEW_RIGHT) {
    const FOURCHARID side = slot.s16TransmitFrequency >= kUpperSideFrequencykHz ? FCID_SSF5 : FCID_SSF4;
    H_DATABASE_bUpdateEverythingU32(FCID_SSSF, side, P_TESTMODE, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  }
  U8* pu8Block = gpu8NonCachedDataBlock;
  if (pu8Block == nullptr) s_vCoprocessorFailed();  // the device was never opened
  auto* pCommand = reinterpret_cast<MULTI_TX*>(pu8Block);
  const U16 u16Frequency = static_cast<U16>(slot.s16TransmitFrequency);
  const U8 u8Bandwidth = static_cast<U8>(slot.s16Bandwidth);
  const U8 u8Receiver = static_cast<U8>(slot.s16RecieverNumber);
  if (beam == BEAM_LOW_FREQUENCY || beam == BEAM_HIGH_FREQUENCY) {
    S_COPROC_vBuildTxSequenceForSingleDown(pCommand, u8Cycles, power, u8Bandwidth, INLINETEST_PING_SAMPLES,
                                           u16Frequency, u8Receiver, FALSE, 0, 0);
  } else {
    S_COPROC_vBuildSingleBeamSSPing455kHzLR(pCommand, beam, u8Cycles, power, u8Bandwidth, INLINETEST_PING_SAMPLES,
                                            u16Frequency, FALSE);
  }
  if (H_COPROC_s32Transfer(pu8Block, COPROC_COMMAND_BYTES, SEND_TO_COPROC) < 1 ||
      H_COPROC_s32Transfer(pu8Block, kReceiveBytes, RECEIVE_FROM_COPROC) < 1) {
    s_vCoprocessorFailed();
  }
  TX_SEQUENCE echo{};
  const U8* pu8Frames = nullptr;
  S_DEMULTIPLEX_bExtractTxSequence(pu8Block, &echo, &pu8Frames);
  S_DEMULTIPLEX_vGetExtractRxData(pu8Frames, u8Receiver, INLINETEST_NOISE_SAMPLES, INLINETEST_PING_SAMPLES,
                                  s_au8RawNoiseData, s_au8RawSonarData);
}

// ---- Test 7 ------------------------------------------------------------------------------------

void T_INLINETEST_vStartSonarTest(U8* pU8Buffer) {
  const int* pFields = scan_ints(reinterpret_cast<char*>(pU8Buffer));
  pU8Buffer[0] = 0;  // the reply is empty; the verdict follows on its own line
  // A slot past the table or a receiver the coprocessor does not have would ping with
  // another beam's parameters: nothing is started.
  if (!s_bSlotValid(pFields[1]) || !s_bReceiverValid(pFields[3])) {
    log_me("[%d]%s: slot %d receiver %d refused", __LINE__, __func__, pFields[1], pFields[3]);
    return;
  }
  L_TIMER_Stop(S().pUpdateTimer);
  {
    INLINETEST_LOCK lock;
    S().u8CurrentBeam = static_cast<U8>(pFields[1]);
    V3_BEAM_DATA& slot = S().testParams.aBeamData[S().u8CurrentBeam];
    slot.s16TransmitFrequency = static_cast<S16>(pFields[2]);
    slot.s16RecieverNumber = static_cast<S16>(pFields[3]);
    slot.s16Bandwidth = static_cast<S16>(pFields[4]);
    slot.s16MinSignalLevel = static_cast<S16>(pFields[5]);
    slot.s16MaxSignalLevel = static_cast<S16>(pFields[6]);
    slot.s16MinDepth = static_cast<S16>(pFields[7]);
    slot.s16MaxDepth = static_cast<S16>(pFields[8]);
    slot.s16NoiseFloor = static_cast<S16>(pFields[9]);
    S().s32BeamTimeoutms = pFields[10];
    S().eCurrentTest = static_cast<TEST_TYPE>(pFields[0]);
  }
  // Power, interval and cycles stay for later pings; each needs the ones before it.
  if (pFields[11] > 0) {
    S().s32TxPower = pFields[11];
    if (pFields[12] > 0) {
      S().s32timeBetweenPingsMs = pFields[12];
      if (pFields[13] > 0) S().s32TxCycles = pFields[13];
    }
  }
  {
    INLINETEST_LOCK lock;
    S().eTestResult = PENDING;
    S().bReturnPingResults = TRUE;
    S().sonarDisplay.bDepthPass = FALSE;
    S().sonarDisplay.bSignalPass = FALSE;
    S().sonarDisplay.bNoisePass = FALSE;
  }
  const TICKS period = S().s32BeamTimeoutms != 0 ? static_cast<TICKS>(S().s32timeBetweenPingsMs) : 0;
  L_TIMER_Start(S().pUpdateTimer, kFirstPingTicks, period, SEMA_TIMER_SONAR_TEST);
}

void T_INLINETEST_vCheckSonarTestResults(void) {
  ++timeoutCnt;
  U8 u8Peak = 0;
  const U32 u32PeakIndex = T_INLINETEST_u32FindPeak(s_au8RawSonarData, &u8Peak);
  // The echo time is kept in 16 bits, so depths read 0 to 157 feet.
  const U16 u16EchoUs = static_cast<U16>(u32PeakIndex * INLINETEST_SAMPLE_PERIOD_US);
  U32 u32NoiseSum = 0;
  for (U8 u8 : s_au8RawNoiseData) u32NoiseSum += u8;
  const V3_BEAM_DATA& slot = s_slot();
  INLINETEST_LOCK lock;
  SONAR_DISPLAY_DATA& d = S().sonarDisplay;
  d.u16Signal = u8Peak;
  d.u16Depth = static_cast<U16>(u16EchoUs / INLINETEST_US_PER_FOOT);
  d.u16Noise = static_cast<U16>(u32NoiseSum / INLINETEST_NOISE_SAMPLES);
  d.bSignalPass = slot.s16MinSignalLevel <= d.u16Signal && d.u16Signal <= slot.s16MaxSignalLevel;
  d.bDepthPass = slot.s16MinDepth <= d.u16Depth && d.u16Depth <= slot.s16MaxDepth;
  d.bNoisePass = d.u16Noise <= slot.s16NoiseFloor;
  if (d.bSignalPass && d.bDepthPass && d.bNoisePass) {
    timeoutCnt = 0;
    S().eTestResult = PASS;
  } else if (static_cast<S64>(timeoutCnt) * S().s32timeBetweenPingsMs >= S().s32BeamTimeoutms) {
    timeoutCnt = 0;
    S().eTestResult = FAIL;
  }
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

void T_INLINETEST_vSonarTestStep(void) {
  T_INLINETEST_vPingForSonarTestData(aBeamOrder[S().u8CurrentBeam].sonarBeamEnum);
  if (S().eTestResult == PENDING) {
    T_INLINETEST_vCheckSonarTestResults();
  } else if (S().bReturnPingResults) {
    const SONAR_DISPLAY_DATA& d = S().sonarDisplay;
    std::snprintf(s_strSonarResult, sizeof s_strSonarResult, "Sonar Test %s,%d,%d,%d",
                  S().eTestResult == PASS ? "Pass" : "Fail", d.u16Signal, d.u16Depth, d.u16Noise);
    S().testParams.u8NumberSonarBeams = static_cast<U8>(S().testParams.u8NumberSonarBeams + 1);
    T_INLINETEST_vSendString(s_strSonarResult);
    S().bReturnPingResults = FALSE;
  }
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

// ---- Test 21 -----------------------------------------------------------------------------------

// The centre sample of a ping depth, and whether its listing window lies inside the return.
static bool s_bTuneWindow(int nDepthFeet, S64* pCentre) {
  *pCentre = static_cast<S64>(nDepthFeet) * INLINETEST_US_PER_FOOT / INLINETEST_SAMPLE_PERIOD_US;
  return *pCentre - INLINETEST_TUNE_HALF_WINDOW >= 0 &&
         *pCentre + INLINETEST_TUNE_HALF_WINDOW < static_cast<S64>(INLINETEST_PING_SAMPLES);
}

void T_INLINETEST_vRunSonarTuneTest(U8* pU8Buffer) {
  const int* pFields = scan_ints(reinterpret_cast<char*>(pU8Buffer));
  char* pcReply = reinterpret_cast<char*>(pU8Buffer);
  pcReply[0] = '\0';
  const bool bListing = pFields[6] >= 100;
  S64 centre = 0;
  if (!s_bSlotValid(pFields[1]) || !s_bReceiverValid(pFields[3]) || (bListing && !s_bTuneWindow(pFields[5], &centre))) {
    log_me("[%d]%s: slot %d receiver %d depth %d refused", __LINE__, __func__, pFields[1], pFields[3], pFields[5]);
    return;
  }
  {
    INLINETEST_LOCK lock;
    S().eCurrentTest = static_cast<TEST_TYPE>(pFields[0]);
    S().u8CurrentBeam = static_cast<U8>(pFields[1]);
    V3_BEAM_DATA& slot = S().testParams.aBeamData[S().u8CurrentBeam];
    slot.s16TransmitFrequency = static_cast<S16>(pFields[2]);
    slot.s16RecieverNumber = static_cast<S16>(pFields[3]);
    slot.s16Bandwidth = static_cast<S16>(pFields[4]);
    S().eTestResult = PENDING;
  }
  T_INLINETEST_vPingForSonarTestData(aBeamOrder[S().u8CurrentBeam].sonarBeamEnum);
  if (bListing) {
    size_t at = 0;
    for (S64 i = centre - INLINETEST_TUNE_HALF_WINDOW; i <= centre + INLINETEST_TUNE_HALF_WINDOW; ++i) {
      const int nValue = s_au8RawSonarData[i];
      at += static_cast<size_t>(std::snprintf(pcReply + at, INLINETEST_BUFFER_SIZE - at,
                                              i == centre ? ">> %d << " : "%d, ", nValue));
    }
  } else {
    U8 u8Peak = 0;
    T_INLINETEST_u32FindPeak(s_au8RawSonarData, &u8Peak);
    const int nValue = u8Peak > 0 ? u8Peak : s_au8RawSonarData[0];
    std::snprintf(pcReply, INLINETEST_BUFFER_SIZE, "%d", nValue);
  }
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
}
