// Navigation-data stream: the PC link's export and import of every track, waypoint, group
// slot and route as one byte stream of records in network order, produced and consumed one
// transfer block at a time. Runs on the PC-link task. RES_NAV_DATA is held from the start
// of an export to its end, and for an import only while its staged records replace the store; a track's copy also takes RES_STATIC_TRACK (after
// RES_NAV_DATA) through the track buffer.
#include "nav/t_nav_data_stream.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "nav/t_nav_data.h"
#include "nav/t_nav_data_space.h"
#include "nav/t_nav_nvram_movinand.h"
#include "nav/t_nav_twr.h"
#include "system/lm_log.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_tables.h"

namespace {

constexpr U32 HEADER_BYTES = sizeof(NAV_DATA_STRUCTURE_HEADER);
constexpr U8 FLAT_ICON_LIMIT = 30;

// Export order: tracks, then slots, then routes, then nothing.
enum FILL_STATE : S32 { FILL_FINISHED = 0, FILL_TRACKS = 1, FILL_SLOTS = 2, FILL_ROUTES = 3 };

// ---- Export state.
std::unique_ptr<U8[]> s_pFillBuffer;  // one whole record in network order
FILL_STATE s_eFillBufferState = FILL_FINISHED;
U32 s_nFillIndex = 0;     // next table index to look at
U32 s_nFillPosition = 0;  // bytes of the record already sent
U32 s_nFillLength = 0;    // bytes of the record

// ---- Import state: the staging area and the record being stored at the end.
std::unique_ptr<U8[]> s_pStaging;  // NAV_DATA_IMPORT_MAX_BYTES, pages touched only as used
U32 s_u32Staged = 0;
std::vector<U32> s_au32SegmentEnds;  // where each staged block ends (records are framed per block)
bool s_bStagingSpoiled = false;    // more bytes came than a full store gives
std::unique_ptr<U8[]> s_pSaveBuffer;
U32 s_nSaveBufferPosition = 0;   // record bytes held (header included)
S32 s_nSaveBufferExpecting = 0;  // body bytes to come; 0 none; -1 header incomplete
U32 s_nSaveBufferSkipping = 0;   // bytes of an unknown record still to pass over

// The header as sent: size and index big-endian.
void s_vPutHeader(U8* p, U8 u8Type, U16 u16Size, U16 u16Index) {
  NAV_DATA_STRUCTURE_HEADER header{};
  header.u8Type = u8Type;
  header.u8Version = NAV_RECORD_VERSION;
  header.u16Size = u16Size;
  header.u16Index = u16Index;
  std::memcpy(p, &header, HEADER_BYTES);
}

// What an export reads: the live store, or a space (the selected export) whose tracks are
// headers of the live tracks at the same index.
const NAV_DATA_SPACE* s_pFillSpace = nullptr;

bool s_bPrepareTrack(U32 u32Index) {
  const TRACK_HEADER* pHeader = T_NAV_pGetTrackHeaderEX(s_pFillSpace, static_cast<U16>(u32Index));
  if (pHeader == nullptr || pHeader->u16Count == 0) return false;
  const TRACK_HEADER header = *pHeader;
  const TRACK* pTrack = T_NAV_NVRAM_pLoadTrack(static_cast<U16>(u32Index));
  // A space holds no points: they come from the live track, which must still be the one
  // the header was taken from.
  const bool bPoints = pTrack != nullptr && (s_pFillSpace == nullptr ||
                                             (pTrack->sHeader.u16Count == header.u16Count &&
                                              pTrack->sHeader.u16FirstDelta == header.u16FirstDelta));
  if (!bPoints) {
    T_NAV_NVRAM_vReleaseTrack();
    return false;
  }
  // A version-3 track does not fit the 16-bit size: it travels with size 0.
  s_vPutHeader(s_pFillBuffer.get(), NAV_TYPE_TRACK, 0, static_cast<U16>(u32Index));
  std::memcpy(s_pFillBuffer.get() + HEADER_BYTES, pTrack, sizeof(TRACK));
  if (s_pFillSpace != nullptr) std::memcpy(s_pFillBuffer.get() + HEADER_BYTES, &header, sizeof header);
  T_NAV_NVRAM_vReleaseTrack();
  s_nFillLength = NAV_DATA_RECORD_MAX;
  return true;
}

bool s_bPrepareSlot(U32 u32Slot, bool bFlat) {
  WAYPOINT wp;
  if (s_pFillSpace == nullptr) {
    T_NAV_vCopyWaypoint(static_cast<U16>(u32Slot), &wp);
  } else {
    const WAYPOINT* pSlot = T_NAV_pGetWaypointEX(s_pFillSpace, static_cast<U16>(u32Slot));
    if (pSlot == nullptr) return false;
    wp = *pSlot;
  }
  const U8 u8Status = wp.u8Status;
  const bool bWaypoint = u8Status == WPT_STATUS_WAYPOINT || u8Status == WPT_STATUS_MOB;
  const bool bGroup = u8Status == WPT_STATUS_GROUP_HEADER || u8Status == WPT_STATUS_GROUP_BODY;
  if (!bWaypoint && !(bGroup && !bFlat)) return false;
  if (bFlat) {
    wp.bHide = 0;
    if (wp.u8Icon > FLAT_ICON_LIMIT) wp.u8Icon = 0;
  }
  s_vPutHeader(s_pFillBuffer.get(), NAV_TYPE_SLOT, HEADER_BYTES + sizeof(WAYPOINT), static_cast<U16>(u32Slot));
  std::memcpy(s_pFillBuffer.get() + HEADER_BYTES, &wp, sizeof wp);
  s_nFillLength = HEADER_BYTES + sizeof(WAYPOINT);
  return true;
}

bool s_bPrepareRoute(U32 u32Index) {
  ROUTE route;
  std::memset(&route, 0, sizeof route);
  if (s_pFillSpace == nullptr) {
    T_NAV_vCopyRoute(static_cast<U16>(u32Index), &route);
  } else if (const ROUTE* pRoute = T_NAV_pGetRouteEX(s_pFillSpace, static_cast<U16>(u32Index))) {
    route = *pRoute;
  }
  if (route.nCount == 0 && route.u32DateTime == 0) return false;
  s_vPutHeader(s_pFillBuffer.get(), NAV_TYPE_ROUTE, HEADER_BYTES + sizeof(ROUTE), static_cast<U16>(u32Index));
  std::memcpy(s_pFillBuffer.get() + HEADER_BYTES, &route, sizeof route);
  s_nFillLength = HEADER_BYTES + sizeof(ROUTE);
  return true;
}

// Prepares the next record in the fill buffer; false when the export has nothing left.
bool s_bPrepareNextRecord(bool bFlat) {
  s_nFillPosition = 0;
  s_nFillLength = 0;
  while (s_eFillBufferState != FILL_FINISHED) {
    bool bFound = false;
    switch (s_eFillBufferState) {
      case FILL_TRACKS:
        if (s_nFillIndex >= NAV_MAX_TRACKS) {
          s_eFillBufferState = FILL_SLOTS;
          s_nFillIndex = 0;
          continue;
        }
        bFound = s_bPrepareTrack(s_nFillIndex++);
        break;
      case FILL_SLOTS:
        if (s_nFillIndex >= NAV_MAX_SLOTS) {
          s_eFillBufferState = FILL_ROUTES;
          s_nFillIndex = 0;
          continue;
        }
        bFound = s_bPrepareSlot(s_nFillIndex++, bFlat);
        break;
      default:
        if (s_nFillIndex >= NAV_MAX_ROUTES) {
          s_eFillBufferState = FILL_FINISHED;
          continue;
        }
        bFound = s_bPrepareRoute(s_nFillIndex++);
        break;
    }
    if (bFound) {
      auto* pHeader = reinterpret_cast<NAV_DATA_STRUCTURE_HEADER*>(s_pFillBuffer.get());
      T_NAV_DATA_vHostToBigEndian(pHeader, pHeader + 1);
      return true;
    }
  }
  return false;
}

U32 s_u32FillSegment(U8* pSegment, bool bFlat) {
  if (!s_pFillBuffer || pSegment == nullptr) return 0;
  U32 u32Placed = 0;
  while (u32Placed < NAV_DATA_SEGMENT_BYTES) {
    if (s_nFillPosition == s_nFillLength && !s_bPrepareNextRecord(bFlat)) break;
    U32 n = s_nFillLength - s_nFillPosition;
    if (n > NAV_DATA_SEGMENT_BYTES - u32Placed) n = NAV_DATA_SEGMENT_BYTES - u32Placed;
    std::memcpy(pSegment + u32Placed, s_pFillBuffer.get() + s_nFillPosition, n);
    s_nFillPosition += n;
    u32Placed += n;
  }
  if (u32Placed == 0) T_NAV_DATA_vFillBufferAbort();  // the end: free and unlock
  return u32Placed;
}

void s_vSaveReset() {
  s_nSaveBufferPosition = 0;
  s_nSaveBufferExpecting = 0;
  s_nSaveBufferSkipping = 0;
}

// Decides what follows a complete header: the body length, a record to skip, or (false)
// the rest of the block to abandon.
bool s_bStartBody() {
  const U8* p = s_pSaveBuffer.get();
  const U8 u8Type = p[0];
  const U8 u8Version = p[1];
  const U32 u32Size = U_ACCESSORY_vExtractBigendianU16(p + 2);
  const bool bLongTrack = u8Type == NAV_TYPE_TRACK && u8Version == NAV_RECORD_VERSION;
  if (u32Size == 0 && !bLongTrack) return false;
  if (u32Size != 0 && u32Size < HEADER_BYTES) return false;
  const U32 u32Length = u32Size == 0 ? NAV_DATA_RECORD_MAX : u32Size;
  // Only the known combinations of type, version and size are taken: a version-3 track
  // with size 0, every other known record with its exact size.
  const U32 u32Known = T_NAV_DATA_u32RecordBytes(u8Type, u8Version);
  const bool bKnown = u32Known != 0 && (bLongTrack ? u32Size == 0 : u32Size == HEADER_BYTES + u32Known);
  if (!bKnown) {
    s_nSaveBufferPosition = 0;
    s_nSaveBufferExpecting = 0;
    s_nSaveBufferSkipping = u32Length - HEADER_BYTES;
    return true;
  }
  s_nSaveBufferExpecting = static_cast<S32>(u32Length - HEADER_BYTES);
  return true;
}

void s_vStoreRecord() {
  T_NAV_vConvertAndSaveItem(s_pSaveBuffer.get(), s_nSaveBufferPosition);
  s_nSaveBufferPosition = 0;
  s_nSaveBufferExpecting = 0;
}

// Stores the records of one segment of the staged stream; records may span segments.
void s_vStoreSegment(const U8* pBlock, U32 u32Count) {
  U32 u32Used = 0;
  while (u32Used < u32Count) {
    const U32 u32Left = u32Count - u32Used;
    if (s_nSaveBufferSkipping > 0) {
      const U32 n = u32Left < s_nSaveBufferSkipping ? u32Left : s_nSaveBufferSkipping;
      s_nSaveBufferSkipping -= n;
      u32Used += n;
      continue;
    }
    if (s_nSaveBufferExpecting > 0) {
      U32 n = static_cast<U32>(s_nSaveBufferExpecting);
      if (n > u32Left) n = u32Left;
      std::memcpy(s_pSaveBuffer.get() + s_nSaveBufferPosition, pBlock + u32Used, n);
      s_nSaveBufferPosition += n;
      s_nSaveBufferExpecting -= static_cast<S32>(n);
      u32Used += n;
      if (s_nSaveBufferExpecting == 0) s_vStoreRecord();
      continue;
    }
    // A record's header, begun here or in an earlier block.
    U32 n = HEADER_BYTES - s_nSaveBufferPosition;
    if (n > u32Left) n = u32Left;
    std::memcpy(s_pSaveBuffer.get() + s_nSaveBufferPosition, pBlock + u32Used, n);
    s_nSaveBufferPosition += n;
    u32Used += n;
    if (s_nSaveBufferPosition < HEADER_BYTES) {
      s_nSaveBufferExpecting = -1;
      break;
    }
    s_nSaveBufferExpecting = 0;
    if (!s_bStartBody()) {
      // The rest of the block cannot be framed; the next block starts a record.
      s_vSaveReset();
      break;
    }
  }
}

// ---- Checking a staged stream before it may replace the store.

constexpr U8 PAD_BYTE = 0x1A;  // the transfer's padding of its last block

// Why a record is not acceptable (nullptr: it is). The record is in host order.
const char* s_pcRecordFault(const NAV_DATA_STRUCTURE_HEADER& header, const U8* pRecord) {
  switch (header.u8Type) {
    case NAV_TYPE_SLOT: {
      if (header.u16Index >= NAV_MAX_SLOTS) return "slot index out of range";
      WAYPOINT wp;
      std::memcpy(&wp, pRecord, sizeof wp);
      return T_NAV_NVRAM_bSlotAccepted(&wp) ? nullptr : "slot status or position out of range";
    }
    case NAV_TYPE_ROUTE: {
      if (header.u16Index >= NAV_MAX_ROUTES) return "route index out of range";
      U32 nCount = 0;
      U32 nStored = 0;
      const U16* pu16Points = nullptr;
      ROUTE route;
      ROUTE_V1 old;
      if (header.u8Version == NAV_RECORD_VERSION) {
        std::memcpy(&route, pRecord, sizeof route);
        nCount = route.nCount;
        nStored = NAV_MAX_ROUTE_POINTS;
        pu16Points = route.anWaypoint;
      } else {
        std::memcpy(&old, pRecord, sizeof old);
        nCount = old.nCount;
        nStored = sizeof old.anWaypoint / sizeof old.anWaypoint[0];
        pu16Points = old.anWaypoint;
      }
      if (nCount > NAV_MAX_ROUTE_POINTS) return "route point count out of range";
      for (U32 i = 0; i < nCount && i < nStored; ++i) {
        if (pu16Points[i] >= NAV_MAX_SLOTS) return "route point id out of range";
      }
      return nullptr;
    }
    case NAV_TYPE_TRACK: {
      if (header.u16Index >= NAV_MAX_TRACKS) return "track index out of range";
      TRACK_HEADER h{};
      U32 u32MaxCount = TRACK_MAX_COUNT;
      if (header.u8Version == NAV_RECORD_VERSION) {
        std::memcpy(&h, pRecord, sizeof h);
      } else {
        // Older layouts: count, first delta, time, first and last point, then their ring.
        std::memcpy(&h, pRecord, offsetof(TRACK_V1, aDelta));
        u32MaxCount = (header.u8Version == 2 ? TRACK_V2_RING : TRACK_V1_RING) + 1u;
      }
      if (h.u16Count == 0) return nullptr;
      if (h.u16Count > u32MaxCount) return "track point count out of range";
      const U16 u16Count = h.u16Count;
      if (header.u8Version == NAV_RECORD_VERSION) {
        T_NAV_NVRAM_vSanitizeTrackHeader(&h);
      } else if (h.u16FirstDelta >= u32MaxCount - 1 || !T_NAV_NVRAM_bPointInRange(h.ptFirst) ||
                 !T_NAV_NVRAM_bPointInRange(h.ptLast)) {
        h.u16Count = 0;
      }
      return h.u16Count == u16Count ? nullptr : "track ring or position out of range";
    }
    default:
      return "unknown record type";
  }
}

// Checks the whole staged stream: records back to back, each of a known type, version and
// size with its ids and counts in range, the last one complete, and after it nothing but the
// transfer's padding (less than one block). A record that would end in a padding byte is
// refused too: it cannot be told from a stream cut short whose padding completed it. FALSE
// with the cause and its byte offset when the stream is not acceptable.
bool s_bStagedStreamValid(const char** ppcFault, U32* pu32At) {
  const U8* p = s_pStaging.get();
  const U32 u32End = s_u32Staged;
  std::vector<U8> record(NAV_DATA_RECORD_MAX);
  U32 u32Pos = 0;
  *ppcFault = nullptr;
  while (u32Pos < u32End) {
    *pu32At = u32Pos;
    // Only padding left: the stream has ended.
    const U8* pRest = p + u32Pos;
    if (std::all_of(pRest, p + u32End, [](U8 b) { return b == PAD_BYTE; })) {
      if (u32End - u32Pos >= NAV_DATA_SEGMENT_BYTES) *ppcFault = "more padding than one block";
      break;
    }
    if (u32End - u32Pos < HEADER_BYTES) {
      *ppcFault = "record header cut short";
      break;
    }
    const U8 u8Type = pRest[0];
    const U8 u8Version = pRest[1];
    const U32 u32Size = U_ACCESSORY_vExtractBigendianU16(pRest + 2);
    const U32 u32Known = T_NAV_DATA_u32RecordBytes(u8Type, u8Version);
    const bool bLongTrack = u8Type == NAV_TYPE_TRACK && u8Version == NAV_RECORD_VERSION;
    if (u32Known == 0) {
      *ppcFault = "unknown record type or version";
      break;
    }
    if (bLongTrack ? u32Size != 0 : u32Size != HEADER_BYTES + u32Known) {
      *ppcFault = "record size does not match its type";
      break;
    }
    const U32 u32Length = HEADER_BYTES + u32Known;
    if (u32End - u32Pos < u32Length) {
      *ppcFault = "last record cut short";
      break;
    }
    if (pRest[u32Length - 1] == PAD_BYTE &&
        std::all_of(pRest + u32Length, p + u32End, [](U8 b) { return b == PAD_BYTE; })) {
      *ppcFault = "last record cut short (completed by padding)";
      break;
    }
    std::memcpy(record.data(), pRest, u32Length);
    auto* pHeader = reinterpret_cast<NAV_DATA_STRUCTURE_HEADER*>(record.data());
    T_NAV_DATA_vBigEndianToHost(pHeader, pHeader + 1, u32Known);
    if (pHeader->u8Type == 0) {
      *ppcFault = "unknown record";
      break;
    }
    *ppcFault = s_pcRecordFault(*pHeader, record.data() + HEADER_BYTES);
    if (*ppcFault != nullptr) break;
    u32Pos += u32Length;
  }
  return *ppcFault == nullptr;
}

}  // namespace

void T_NAV_DATA_vFillBufferInit(void) {
  T_NAV_DATA_vFillBufferAbort();
  s_pFillBuffer = std::make_unique<U8[]>(NAV_DATA_RECORD_MAX);
  s_eFillBufferState = FILL_TRACKS;
  s_nFillIndex = 0;
  s_nFillPosition = 0;
  s_nFillLength = 0;
  L_MUTEX_LockWait(RES_NAV_DATA);
}

U32 T_NAV_DATA_u32FillBufferSegment(U8* pSegment) { return s_u32FillSegment(pSegment, false); }

U32 T_NAV_DATA_u32FillNoGroupBufferSegment(U8* pSegment) { return s_u32FillSegment(pSegment, true); }

U32 T_NAV_DATA_u32FillSelectedBufferSegment(const NAV_DATA_SPACE* pData, U8* pSegment) {
  if (pData == nullptr) return 0;
  s_pFillSpace = pData;
  const U32 u32Placed = s_u32FillSegment(pSegment, false);
  s_pFillSpace = nullptr;
  return u32Placed;
}

void T_NAV_DATA_vFillBufferAbort(void) {
  if (!s_pFillBuffer) return;
  s_pFillBuffer.reset();
  s_eFillBufferState = FILL_FINISHED;
  s_nFillPosition = 0;
  s_nFillLength = 0;
  L_MUTEX_Unlock(RES_NAV_DATA);
}

void T_NAV_DATA_vHostToBigEndian(NAV_DATA_STRUCTURE_HEADER* pHeader, void* pRecord) {
  if (pHeader == nullptr) return;
  const U8 u8Type = pHeader->u8Type;
  auto* p = reinterpret_cast<U8*>(pHeader);
  for (U32 i = 2; i < HEADER_BYTES; i += 2) std::swap(p[i], p[i + 1]);
  if (pRecord != nullptr) T_NAV_DATA_vGNDHostToBigEndian(u8Type, pRecord);
}

void T_NAV_DATA_vSaveBufferInit(void) {
  T_NAV_DATA_vSaveBufferAbort();
  // Default-initialised: a staging area the size of a full store costs only what is received.
  s_pStaging.reset(new U8[NAV_DATA_IMPORT_MAX_BYTES]);
}

void T_NAV_DATA_vSaveBufferSegment(const U8* pBlock, U32 u32Count) {
  if (!s_pStaging || pBlock == nullptr || u32Count == 0) return;
  if (u32Count > NAV_DATA_IMPORT_MAX_BYTES - s_u32Staged) {
    s_bStagingSpoiled = true;
    return;
  }
  std::memcpy(s_pStaging.get() + s_u32Staged, pBlock, u32Count);
  s_u32Staged += u32Count;
  s_au32SegmentEnds.push_back(s_u32Staged);
}

U8* T_NAV_DATA_pu8SaveBufferStaging(S32* ps32Room) {
  if (!s_pStaging) {
    if (ps32Room != nullptr) *ps32Room = 0;
    return nullptr;
  }
  if (ps32Room != nullptr) *ps32Room = static_cast<S32>(NAV_DATA_IMPORT_MAX_BYTES - s_u32Staged);
  return s_pStaging.get() + s_u32Staged;
}

void T_NAV_DATA_vSaveBufferStaged(U32 u32Count) {
  if (!s_pStaging) return;
  if (u32Count > NAV_DATA_IMPORT_MAX_BYTES - s_u32Staged) {
    s_bStagingSpoiled = true;
    return;
  }
  // Written by a transfer: whole segments.
  const U32 u32End = s_u32Staged + u32Count;
  while (s_u32Staged < u32End) {
    s_u32Staged = std::min(s_u32Staged + NAV_DATA_SEGMENT_BYTES, u32End);
    s_au32SegmentEnds.push_back(s_u32Staged);
  }
}

NAV_IMPORT_RESULT T_NAV_DATA_eSaveBufferApply(void) {
  if (!s_pStaging) return NAV_IMPORT_NONE;
  const char* pcFault = nullptr;
  U32 u32At = 0;
  if (s_bStagingSpoiled) {
    pcFault = "longer than a full store";
    u32At = NAV_DATA_IMPORT_MAX_BYTES;
  } else {
    (void)s_bStagedStreamValid(&pcFault, &u32At);
  }
  if (pcFault != nullptr) {
    log_me("nav: import refused, not a valid navigation stream (%s at byte %u of %u); the store is unchanged",
           pcFault, u32At, s_u32Staged);
    T_NAV_DATA_vSaveBufferAbort();
    return NAV_IMPORT_REFUSED;
  }
  L_MUTEX_LockWait(RES_NAV_DATA);
  // The new items are written beside the store's files and switched in whole, or dropped
  // with the tables put back as they were.
  if (!T_NAV_NVRAM_bBeginImport()) {
    T_NAV_DATA_vSaveBufferAbort();
    L_MUTEX_Unlock(RES_NAV_DATA);
    return NAV_IMPORT_FAILED;
  }
  T_NAV_TWR_vKeepSnapshot();
  T_NAV_vDeleteAllTracksWaypointsRoutes(TRUE);
  T_NAV_TWR_vSetMultiWaypointFlag(TRUE);
  s_pSaveBuffer = std::make_unique<U8[]>(NAV_DATA_RECORD_MAX);
  s_vSaveReset();
  // Block by block, as they were received.
  U32 u32Pos = 0;
  for (U32 u32End : s_au32SegmentEnds) {
    s_vStoreSegment(s_pStaging.get() + u32Pos, u32End - u32Pos);
    u32Pos = u32End;
  }
  T_NAV_TWR_vRestoreAfterImport();
  NAV_IMPORT_RESULT eResult = NAV_IMPORT_APPLIED;
  if (T_NAV_NVRAM_bCommitImport()) {
    T_NAV_TWR_vDropSnapshot();
  } else {
    // Rebuilding the old tables may save group slots: those writes go to the import's
    // folders, which are dropped with it.
    T_NAV_NVRAM_bBeginImport();
    T_NAV_TWR_vRestoreSnapshot();
    T_NAV_NVRAM_vAbortImport();
    log_me("nav: import not stored, the new items could not be written; the store is unchanged");
    eResult = NAV_IMPORT_FAILED;
  }
  T_NAV_TWR_vSetMultiWaypointFlag(FALSE);
  s_pSaveBuffer.reset();
  s_vSaveReset();
  T_NAV_DATA_vSaveBufferAbort();  // drops the staging
  L_MUTEX_Unlock(RES_NAV_DATA);
  return eResult;
}

void T_NAV_DATA_vSaveBufferFree(void) { (void)T_NAV_DATA_eSaveBufferApply(); }

void T_NAV_DATA_vSaveBufferAbort(void) {
  s_pStaging.reset();
  s_u32Staged = 0;
  s_au32SegmentEnds.clear();
  s_bStagingSpoiled = false;
}
