// Sonar coprocessor device and ADC inputs: the board layer under the sonar engine. Transfers
// and ADC refreshes run on the caller's thread (the ping task, the simulator, the transducer
// detection, the in-line factory test) without a lock; opening the devices is serialised by
// resource RES_COPROC_INIT. The ADC task only empties its mailbox.
#include "drivers/h_coproc.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <fcntl.h>
#include <unistd.h>

#include "drivers/h_board.h"
#include "platform/plat_coproc.h"
#include "platform/plat_dev.h"
#include "platform/plat_fs.h"
#include "system/data_types.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/lm_log.h"
#include "system/lm_options.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_clock.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_tables.h"

// Commands go out to the sonar device and sample blocks come back, with each command setting how
// many bytes the next receive asks for. H_COPROC_vInitialize must have opened the device first,
// otherwise a transfer returns -1. A receive that brings in enough data also triggers the ADC
// refresh, which reads three inputs, scales them and writes them to the database at a limited
// rate. The model calls go to the platform on the host only.
U8* gpu8NonCachedDataBlock = nullptr;

namespace {

constexpr U32 s_kCommandBytes = 247;
// Six sequences of 41 bytes fill bytes 0 to 245, which puts the count byte at 246 and makes the
// command 247 bytes long.
constexpr U32 s_kSequenceBytes = 41;
constexpr U32 s_kSamplesAt = 33;   // inside a sequence
constexpr U32 s_kNoiseAt = 35;
constexpr U32 s_kCountAt = 246;    // number of sequences in the command
constexpr U8 s_kMaxSequences = 6;
constexpr U32 s_kReturnHeaderBytes = 45;
constexpr ssize_t s_kAdcRefreshAfterBytes = 8;  // a receive of more bytes refreshes the ADC items
constexpr U64 s_kAdcPeriodMs = 500;

constexpr U32 s_kAdcItemPriority = 2;
constexpr U32 s_kAdcItemTimeOutSeconds = 4000;
// The items of ainput0, ainput1, ainput2.
constexpr std::array<FOURCHARID, 3> s_aAdcItems = {FCID_AD05, FCID_AD00, FCID_AD02};

constexpr std::array<const char*, 3> s_apcAdcDevices = {"/dev/ainput0", "/dev/ainput1",
                                                       "/dev/ainput2"};

// Handles count as open only when above 0, so 0 stands for not open yet.
int s_iSonarFileHandle = 0;
std::array<int, 3> s_aiAdcFileHandles = {0, 0, 0};
// Largest noise size seen in any command so far; it only grows until H_COPROC_vCloseForTests
// clears it.
U16 s_u16NoiseSampleSize = 0;
U32 s_u32SampleSize = 0;
// The last raw readings: supply voltage, external temperature, transducer temperature.
U16 u16BatteryVoltage = 0;
U16 u16ExternalTemp = 0;
U16 u16TransducerTemp = 0;
bool s_bAdcRead = false;
U64 s_u64AdcReadMs = 0;
std::array<U32, 3> s_au32AdcWritten{};  // AD05, AD00, AD02
bool s_bAdcWritten = false;

// Low byte first: bytes 0x34, 0x12 give 0x1234.
U16 s_u16At(const U8* p) { return static_cast<U16>(p[0] | (p[1] << 8)); }

// Writes one ADC item: U32, priority 2, no unit, no label, stale after 4,000 s.
void s_vWriteAdcItem(int index, U32 u32Value) {
  // The copy kept here is what H_COPROC_bGetAdcValues returns, so that call needs no database
  // access.
  s_au32AdcWritten[index] = u32Value;
  s_bAdcWritten = true;
  H_DATABASE_bUpdateEverythingU32(s_aAdcItems[index], u32Value, s_kAdcItemPriority, D_UNKNOWN, nullptr,
                                  s_kAdcItemTimeOutSeconds);
}

void s_vReadAdc(int device, U16& u16Value) {
  U8 au8[2];
  // A failed read keeps the previous value.
  if (PLAT_devRead(s_aiAdcFileHandles[device], au8, 2) == 2) u16Value = s_u16At(au8);
}

S32 s_s32Send(const U8* pau8Data) {
  // A larger count is cut to 6, which keeps the loop inside the 247 bytes.
  U8 count = std::min(pau8Data[s_kCountAt], s_kMaxSequences);
  // A command without sequences is still sent, but leaves the receive size of the previous one in
  // force.
  if (count > 0) {
    // The sample maximum starts afresh with each command, while the noise maximum carries on from
    // earlier ones.
    U16 samples = 0;
    U16 noise = s_u16NoiseSampleSize;
    for (U8 k = 0; k < count; ++k) {
      const U8* pSequence = pau8Data + s_kSequenceBytes * k;
      samples = std::max(samples, s_u16At(pSequence + s_kSamplesAt));
      noise = std::max(noise, s_u16At(pSequence + s_kNoiseAt));
    }
    s_u16NoiseSampleSize = noise;
    // With 1000 samples and 50 noise samples this is 45 + 3 x 1050 = 3195 bytes.
    s_u32SampleSize = s_kReturnHeaderBytes + 3 * (static_cast<U32>(samples) + noise);
  }
  return static_cast<S32>(PLAT_devWrite(s_iSonarFileHandle, pau8Data, s_kCommandBytes));
}

S32 s_s32Receive(U8* pau8Data, U32 u32TransferSize) {
  // Never more than the caller's buffer holds, whatever the commands asked for.
  U32 size = std::min({s_u32SampleSize, u32TransferSize, H_COPROC_DATA_BLOCK_BYTES});
  ssize_t got = PLAT_devRead(s_iSonarFileHandle, pau8Data, size);
  // A failed or very short read skips the refresh. The ADC inputs are therefore read in step with
  // arriving returns, on the receiving thread.
  if (got > s_kAdcRefreshAfterBytes) H_COPROC_vReadAdcInputs();
  return static_cast<S32>(got);
}

}  // namespace

void H_COPROC_vInitialize(void) {
  L_MUTEX_LockWait(RES_COPROC_INIT);
  // When everything is open the call changes nothing. After a partial failure, a repeated call
  // tries only the devices still closed.
  bool bAllOpen = s_iSonarFileHandle > 0 &&
                  std::all_of(s_aiAdcFileHandles.begin(), s_aiAdcFileHandles.end(),
                              [](int fd) { return fd > 0; });
  if (!bAllOpen) {
    // The block outlives the test closes, so it is allocated only if there is none yet.
    if (gpu8NonCachedDataBlock == nullptr) {
      gpu8NonCachedDataBlock =
          reinterpret_cast<U8*>(H_MMU_pu32AllocateNonCachedArea(H_COPROC_DATA_BLOCK_BYTES));
    }
    if (s_iSonarFileHandle <= 0) s_iSonarFileHandle = PLAT_devOpen("/dev/sonar0", O_RDWR);
    for (size_t i = 0; i < s_aiAdcFileHandles.size(); ++i) {
      if (s_aiAdcFileHandles[i] <= 0) s_aiAdcFileHandles[i] = PLAT_devOpen(s_apcAdcDevices[i], O_RDONLY);
    }
    for (int fd : s_aiAdcFileHandles) {
      if (fd > 0) continue;
      log_me("%s(): Could not open adc input dev files, disabling adc input\n", "H_COPROC_vInitialize");
      // One input that fails to open turns off reading of all three.
      opt_noadc = TRUE;
    }
  }
  L_MUTEX_Unlock(RES_COPROC_INIT);
}

S32 H_COPROC_s32Transfer(U8* pau8Data, U32 u32TransferSize, COPROC_DATA_DIRECTION eDirection) {
  if (s_iSonarFileHandle <= 0 || pau8Data == nullptr) return -1;
  switch (eDirection) {
    case SEND_TO_COPROC: return s_s32Send(pau8Data);
    case RECEIVE_FROM_COPROC: return s_s32Receive(pau8Data, u32TransferSize);
    default: return -1;
  }
}

// This looks only at the handle; the device itself is not asked.
BOOLEAN H_COPROC_bCoprocessorReady(void) { return s_iSonarFileHandle > 0 ? TRUE : FALSE; }

void H_COPROC_vReadAdcInputs(void) {
  if (opt_noadc) return;
  U64 now = L_CLOCK_qwGetTimeInMillis();
  // The flag lets the first call through whatever the clock says. After a read at 10,000 ms, a
  // call at 10,499 returns and one at 10,500 reads again.
  if (s_bAdcRead && now - s_u64AdcReadMs < s_kAdcPeriodMs) return;
  s_vReadAdc(0, u16BatteryVoltage);
  s_vReadAdc(1, u16ExternalTemp);
  s_vReadAdc(2, u16TransducerTemp);
  // Widened to U32 because the product can exceed 16 bits: 65,535 x 16 is 1,048,560. If the read
  // failed, the previous value is written again.
  s_vWriteAdcItem(0, static_cast<U32>(u16BatteryVoltage) * 16);
  s_vWriteAdcItem(2, static_cast<U32>(u16TransducerTemp) * 16);
  s_vWriteAdcItem(1, static_cast<U32>(u16ExternalTemp) * 16);
  s_bAdcRead = true;
  s_u64AdcReadMs = now;
}

void H_COPROC_vCloseAdcForTests(void) {
  L_MUTEX_LockWait(RES_COPROC_INIT);
  for (int& fd : s_aiAdcFileHandles) {
    if (fd > 0) PLAT_devClose(fd);
    // Zero marks the input as closed, so the next H_COPROC_vInitialize opens it again.
    fd = 0;
  }
  u16BatteryVoltage = u16ExternalTemp = u16TransducerTemp = 0;
  s_bAdcRead = false;
  s_u64AdcReadMs = 0;
  s_au32AdcWritten = {};
  s_bAdcWritten = false;
  L_MUTEX_Unlock(RES_COPROC_INIT);
}

void H_COPROC_vCloseForTests(void) {
  // This takes and releases RES_COPROC_INIT itself, so it runs before the lock is taken below.
  H_COPROC_vCloseAdcForTests();
  L_MUTEX_LockWait(RES_COPROC_INIT);
  if (s_iSonarFileHandle > 0) PLAT_devClose(s_iSonarFileHandle);
  s_iSonarFileHandle = 0;
  s_u16NoiseSampleSize = 0;
  s_u32SampleSize = 0;
  L_MUTEX_Unlock(RES_COPROC_INIT);
}

void H_COPROC_vSimulate(BOOLEAN) {}

void H_COPROC_vRefresh(void) {}

// The size is given before H_COPROC_s32Transfer caps it to the caller's buffer and the block size.
U32 H_COPROC_u32ReceiveSize(void) { return s_u32SampleSize; }

BOOLEAN H_COPROC_bGetAdcValues(U32 au32Values[3]) {
  if (!s_bAdcWritten) return FALSE;
  for (int i = 0; i < 3; ++i) au32Values[i] = s_au32AdcWritten[i];
  return TRUE;
}

BOOLEAN H_COPROC_bModelAvailable(void) { return PLAT_bIsHost() ? TRUE : FALSE; }

void H_COPROC_vSetModelScene(H_COPROC_SCENE pfScene) {
  if (PLAT_bIsHost()) PLAT_COPROC_vSetScene(pfScene);
}

void H_COPROC_vRenderModelBeam(U8 u8Beam, U32 u32FrequencyHertz, U8 u8Cycles, U32 u32SceneCount, U32 u32Samples,
                               U8* pu8Raw, U32* pu32Random) {
  if (!PLAT_bIsHost()) {
    // The caller gets a defined buffer on the board too; the random state is left unchanged.
    std::fill(pu8Raw, pu8Raw + u32Samples, U8{0});
    return;
  }
  PLAT_COPROC_vRenderBeam(u8Beam, u32FrequencyHertz, u8Cycles, u32SceneCount, u32Samples, pu8Raw, pu32Random);
}

// Ice mode moves to higher power at shallower depths: 10 m gives low normally but medium in ice
// mode. A depth that is not a number fails both comparisons and gives medium.
TXPOWER H_XMITPOWER_eSelectTransmitPower(float fDepthInMetres, BOOLEAN bIceMode) {
  if (bIceMode) {
    double depth = fDepthInMetres;
    if (depth < 3.048) return TXPOWER_LOW;
    if (depth > 18.288) return TXPOWER_HI;
    return TXPOWER_MED;
  }
  if (fDepthInMetres < 15.0f) return TXPOWER_LOW;
  if (fDepthInMetres > 55.0f) return TXPOWER_HI;
  return TXPOWER_MED;
}

void T_ADC_vMain(void) {
  log_me("[%d]%s: LWP ID %ld", __LINE__, "T_ADC_vMain", static_cast<long>(gettid()));
  for (;;) {
    // A wait that ends without a message returns null and the loop simply waits again; the task
    // never returns.
    void* pMsg = L_MBOX_ReceiveWaitTicks(M_ADC, 1000);
    // Releasing a message acknowledges it (a shutdown waits for that).
    if (pMsg != nullptr) H_MEMORY_vDumpMail(pMsg);
  }
}
