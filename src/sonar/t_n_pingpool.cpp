// The ping descriptor pool and the ping list. The pool is built and drawn from by the ping
// task; the processing task puts descriptors back; the history task rebuilds the ping list
// whenever the beams on screen change.
#include "sonar/t_n_pingpool.h"

#include <array>

#include "system/error.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/u_reset.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_clock.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_queue.h"
#include "tasklayer/l_tables.h"

namespace {

// Descriptors sharing one block of sample memory, and that block's size.
constexpr U32 DESCRIPTORS_PER_BLOCK = 6;
constexpr U32 BLOCK_BYTES = DESCRIPTORS_PER_BLOCK * 2 * PING_SAMPLE_BUFFER_BYTES;  // 396,000
// Pause of a ping taken from an empty list, ms.
constexpr TICKS EMPTY_LIST_PAUSE_MS = 100;

std::array<PING_DESCRIPTOR, PING_DESCRIPTOR_COUNT> s_aDescriptors;

// Guarded by RES_PINGLIST.
std::array<BEAM, PING_LIST_ENTRIES> s_PingList = [] {
  std::array<BEAM, PING_LIST_ENTRIES> list{};
  list.fill(BEAM_NONE);
  return list;
}();
U8 s_u8PingListSize = 0;
U8 s_u8PingListIndex = 0;

[[noreturn]] void s_vFatal(U32 u32Line, const char* pcText) {
  ERROR_error(__FILE__, u32Line, pcText);
  U_RESET_vReset(0, 0);
}

// RAII hold of the ping list's resource.
class PingListLock {
 public:
  PingListLock() { L_MUTEX_LockWait(RES_PINGLIST); }
  ~PingListLock() { L_MUTEX_Unlock(RES_PINGLIST); }
  PingListLock(const PingListLock&) = delete;
  PingListLock& operator=(const PingListLock&) = delete;
};

}  // namespace

void T_N_PING_vInitDescriptorPool() {
  // The queue carries descriptor addresses, one pointer-width word each.
  if (L_QUEUE_Define(Q_PING, sizeof(PING_DESCRIPTOR*), PING_DESCRIPTOR_COUNT, nullptr, 0) != 0)
    s_vFatal(__LINE__, "Couldn't define queue");
  L_QUEUE_DefineSema(Q_PING, SEMA_PING_QNE, QNE);

  // The sample memory is taken once per process; a later build (a new start of the ping task)
  // reuses it rather than taking three more blocks each time.
  static U8* s_apu8Blocks[(PING_DESCRIPTOR_COUNT + DESCRIPTORS_PER_BLOCK - 1) / DESCRIPTORS_PER_BLOCK] = {};
  U8* pu8Block = nullptr;
  for (U32 k = 0; k < PING_DESCRIPTOR_COUNT; ++k) {
    if (k % DESCRIPTORS_PER_BLOCK == 0) {
      U8*& pu8Kept = s_apu8Blocks[k / DESCRIPTORS_PER_BLOCK];
      if (pu8Kept == nullptr) pu8Kept = static_cast<U8*>(H_MEMORY_pvMalloc(BLOCK_BYTES));
      pu8Block = pu8Kept;
    }
    PING_DESCRIPTOR* pPing = &s_aDescriptors[k];
    *pPing = PING_DESCRIPTOR{};
    pPing->pu8RawSonarData = pu8Block + 2 * PING_SAMPLE_BUFFER_BYTES * (k % DESCRIPTORS_PER_BLOCK);
    pPing->pu8TvgdData = pPing->pu8RawSonarData + PING_SAMPLE_BUFFER_BYTES;
    pPing->u16MilliSecondsBetweenPings = 0;
    pPing->u16MilliSecondsBeforeNextPing = 0;
    if (L_QUEUE_Put(Q_PING, &pPing) != 0) s_vFatal(__LINE__, "Queue initialization failure");
  }
}

PING_DESCRIPTOR* T_N_PING_pTakeDescriptor() {
  PING_DESCRIPTOR* pPing = nullptr;
  L_QUEUE_GetWait(Q_PING, &pPing);
  return pPing;
}

void T_N_PING_vReturnDescriptor(PING_DESCRIPTOR* pPing) { L_QUEUE_PutWait(Q_PING, &pPing); }

BOOLEAN T_N_PING_bPostDescriptor(PING_DESCRIPTOR* pPing) {
  auto* pMsg = static_cast<PING_MESSAGE*>(H_MEMORY_pvMalloc(sizeof(PING_MESSAGE)));
  pMsg->Header.Cmd = CMD_ID_SONAR_PROCESS_PING;
  pMsg->pReturnDescriptor = pPing;
  if (L_MBOX_Send(M_PROCESS, pMsg, NORMAL_PRIORITY, 0) != 0) {
    // Nobody will process it: keep both the message and the descriptor from being lost.
    H_MEMORY_vFree(pMsg);
    T_N_PING_vReturnDescriptor(pPing);
    return FALSE;
  }
  return TRUE;
}

BOOLEAN T_N_PING_bAddBeamToPingList(BEAM Beam, BOOLEAN /*bFromNetwork*/) {
  PingListLock lock;
  if (s_u8PingListSize >= PING_LIST_ENTRIES) return FALSE;
  s_PingList[s_u8PingListSize++] = Beam;
  return TRUE;
}

void T_N_PING_vClearPingList(BOOLEAN /*bFromNetwork*/) {
  PingListLock lock;
  for (U8 i = 0; i < s_u8PingListSize && i < PING_LIST_ENTRIES; ++i) s_PingList[i] = BEAM_NONE;
  s_u8PingListSize = 0;
}

void T_N_PING_vResetPingListForTests(void) {
  PingListLock lock;
  s_PingList.fill(BEAM_NONE);
  s_u8PingListSize = 0;
  s_u8PingListIndex = 0;
}

BEAM T_N_PING_beamNextFromPingList(U8* pu8ListSize) {
  BEAM beam = BEAM_HIGH_FREQUENCY;
  U8 u8Size;
  {
    PingListLock lock;
    u8Size = s_u8PingListSize;
    if (u8Size == 0) {
      s_u8PingListIndex = 0;
    } else {
      if (s_u8PingListIndex >= u8Size) s_u8PingListIndex = 0;
      beam = s_PingList[s_u8PingListIndex++];
    }
  }
  if (pu8ListSize != nullptr) *pu8ListSize = u8Size;
  if (u8Size == 0) L_CLOCK_Sleep(EMPTY_LIST_PAUSE_MS);
  return beam;
}

void T_N_PINGPOOL_vFetchLocation(SONAR_PING_LOCATION* pLocation) {
  S32 s32Lat = 0, s32Lon = 0;
  BOOLEAN bLatValid = FALSE, bLonValid = FALSE;
  const BOOLEAN bLat = H_DATABASE_bFetchS32(FCID_ILAT, &s32Lat, &bLatValid, nullptr);
  const BOOLEAN bLon = H_DATABASE_bFetchS32(FCID_ILON, &s32Lon, &bLonValid, nullptr);
  pLocation->bPositionValid = (bLat && bLon && bLatValid && bLonValid) ? TRUE : FALSE;
  pLocation->s32LatitudeMM = s32Lat;
  pLocation->s32LongitudeMM = s32Lon;
}
