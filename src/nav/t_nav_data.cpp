// Record versions and byte order of navigation items. Items reach the store from the PC
// link, from item files of an older firmware and from the alternate data spaces, possibly
// in an older layout; this module converts them to the current layout, checks what they
// claim (counts, point ids, ranges), and converts records between host order
// (little-endian, as on flash) and network order. Runs on the caller's thread under
// RES_NAV_DATA.
#include "nav/t_nav_data.h"

#include <cstring>
#include <memory>

#include "nav/nv_math.h"
#include "nav/t_nav_nvram_movinand.h"
#include "util/u_wstring.h"

namespace {

// Highest file version seen per slot while the item files were read; made on first use.
std::unique_ptr<U8[]> s_u8RewriteWaypointFlags;

U8* s_pBytes(void* p) { return static_cast<U8*>(p); }

// The swaps work on single bytes, so the record needs no particular alignment.
void s_vSwap16(U8* p) { std::swap(p[0], p[1]); }

void s_vSwap32(U8* p) {
  std::swap(p[0], p[3]);
  std::swap(p[1], p[2]);
}

void s_vSwap16Run(U8* p, U32 n) {
  for (U32 i = 0; i < n; ++i) s_vSwap16(p + 2 * i);
}

void s_vSwap32Run(U8* p, U32 n) {
  for (U32 i = 0; i < n; ++i) s_vSwap32(p + 4 * i);
}

// Copied with memcpy because the bytes may not be aligned for a 32-bit read.
U32 s_u32Host(const U8* p) {
  U32 u;
  std::memcpy(&u, p, 4);
  return u;
}

// The count bits (0-29) of a route's first word, in host order.
U32 s_u32RouteCount(const U8* p) { return s_u32Host(p) & 0x3FFFFFFFu; }

// The 28-byte slot layouts; each swap is its own inverse.
void s_vSwapWaypoint(U8* p) {
  // Bytes 0 and 1 are single-byte values and stay. The 16-bit value at 2 and the three 32-bit
  // values up to byte 15 are swapped; the last 12 bytes are left as they are.
  s_vSwap16(p + 2);
  s_vSwap32Run(p + 4, 3);
}

void s_vSwapGroupHeader(U8* p) {
  s_vSwap16(p + 2);
  s_vSwap32(p + 4);
  s_vSwap16Run(p + 8, 4);
}

// Thirteen 16-bit values fill bytes 2 to 27, the whole slot after its two leading bytes.
void s_vSwapGroupBody(U8* p) { s_vSwap16Run(p + 2, 13); }

void s_vSwapSlot(U8* p) {
  // The status sits in the low six bits of the first byte, which no swap moves, so the layout can
  // be told in either byte order.
  switch (p[0] & 0x3F) {
    case WPT_STATUS_FREE: return;
    case WPT_STATUS_GROUP_HEADER: s_vSwapGroupHeader(p); return;
    case WPT_STATUS_GROUP_BODY: s_vSwapGroupBody(p); return;
    default: s_vSwapWaypoint(p); return;
  }
}

// Route of version 3; bToNetwork reads the count before the swap, else after it.
void s_vSwapRoute(U8* p, bool bToNetwork) {
  // The count is readable only in host order, so it must be taken before the first word is swapped
  // on the way out and after it on the way in.
  U32 nCount = bToNetwork ? s_u32RouteCount(p) : 0;
  s_vSwap32Run(p, 2);
  if (!bToNetwork) nCount = s_u32RouteCount(p);
  // A damaged count must not drive the swap past the end of the waypoint array.
  if (nCount > NAV_MAX_ROUTE_POINTS) nCount = NAV_MAX_ROUTE_POINTS;
  s_vSwap16Run(p + offsetof(ROUTE, anWaypoint), nCount);
}

void s_vSwapTrack(U8* p) {
  s_vSwap16Run(p, 2);
  s_vSwap32Run(p + 4, 9);
  // The whole ring is swapped whatever the count says, three 16-bit values per step, so this works
  // unchanged in both directions.
  s_vSwap16Run(p + offsetof(TRACK, aDelta), 3u * TRACK_RING_SIZE);
}

void s_vSwapRouteV1(U8* p) {
  s_vSwap32Run(p, 2);
  // Read after the swap, so this function only converts from network to host order.
  U32 nCount = s_u32RouteCount(p);
  if (nCount > 20) nCount = 20;
  s_vSwap16Run(p + offsetof(ROUTE_V1, anWaypoint), nCount);
}

template <U16 N>
void s_vSwapTrackOld(U8* p) {
  s_vSwap16Run(p, 2);
  s_vSwap32Run(p + 4, 5);
  // Old steps hold two 16-bit values instead of three, and their header has five 32-bit words
  // instead of nine.
  s_vSwap16Run(p + offsetof(TRACK_OLD<N>, aDelta), 2u * N);
}

// Corrects by one turn only, which is enough for a point that left the range by a small step:
// 20,038,301 becomes -20,038,299.
S32 s_nWrapX(S32 x) {
  if (x > NV_MM_MAX_X) return x - NV_MM_CIRCUMFERENCE;
  if (x < -NV_MM_MAX_X) return x + NV_MM_CIRCUMFERENCE;
  return x;
}

// Latitude has no wrap-around, so y is held at the limit that nv_MeterToDegr still accepts.
S32 s_nClampY(S32 y) { return y > NV_MM_MAX_Y ? NV_MM_MAX_Y : (y < -NV_MM_MAX_Y ? -NV_MM_MAX_Y : y); }

POINT s_ptInRange(POINT pt) { return {s_nWrapX(pt.x), s_nClampY(pt.y)}; }

void s_vWiden(TRACK_HEADER* pHeader, const POINT& pt) {
  if (pt.x < pHeader->ptLowerLeft.x) pHeader->ptLowerLeft.x = pt.x;
  if (pt.y < pHeader->ptLowerLeft.y) pHeader->ptLowerLeft.y = pt.y;
  if (pt.x > pHeader->ptUpperRight.x) pHeader->ptUpperRight.x = pt.x;
  if (pt.y > pHeader->ptUpperRight.y) pHeader->ptUpperRight.y = pt.y;
}

// An old track becomes an unwrapped version-3 ring of the steps it holds.
template <U16 N>
void s_vConvertTrackOld(TRACK* pDest, const TRACK_OLD<N>& src) {
  // Clearing everything first sets the new ring's start index to 0 and leaves the unused steps at
  // zero.
  std::memset(pDest, 0, sizeof(TRACK));
  TRACK_HEADER& h = pDest->sHeader;
  const U16 u16Steps = src.u16Count < N ? src.u16Count : N;
  h.u16Count = u16Steps;  // never more than the steps that exist
  h.u32DateTime = src.u32DateTime;
  h.ptFirst = s_ptInRange(src.ptFirst);
  h.ptLast = s_ptInRange(src.ptLast);
  std::memcpy(h.sName, src.sName, sizeof h.sName);
  // The old layout has no bounding box, so one is rebuilt: it starts as the first point and grows
  // with each step walked below.
  h.ptLowerLeft = h.ptUpperRight = h.ptFirst;
  POINT pt = h.ptFirst;
  // The modulo keeps a damaged start index inside the ring.
  U16 u16Source = src.u16FirstDelta % N;
  // Copies the steps from the stored start index onwards and wraps at the ring's end: in a ring of
  // 5 starting at 3, entries 3, 4, 0, 1, 2 land at 0 to 4. Each step is relative to the point
  // before, so this order must be kept.
  for (U16 i = 0; i < u16Steps; ++i) {
    const TRACK_DELTA_PAIR& d = src.aDelta[u16Source];
    pDest->aDelta[i] = {d.x, d.y, 0};
    pt = s_ptInRange({pt.x + d.x, pt.y + d.y});
    s_vWiden(&h, pt);
    u16Source = static_cast<U16>((u16Source + 1) % N);
  }
}

}  // namespace

// Zero means that the type or version is unknown. A track of version 0 is read as version 1, while
// a route of version 0 is unknown; a slot has the same size in every version.
U32 T_NAV_DATA_u32RecordBytes(U8 u8Type, U8 u8Version) {
  switch (u8Type) {
    case NAV_TYPE_SLOT:
      return sizeof(WAYPOINT);
    case NAV_TYPE_ROUTE:
      return u8Version == 1 || u8Version == 2 ? sizeof(ROUTE_V1) : (u8Version == 3 ? sizeof(ROUTE) : 0);
    case NAV_TYPE_TRACK:
      if (u8Version <= 1) return sizeof(TRACK_V1);
      return u8Version == 2 ? sizeof(TRACK_V2) : (u8Version == 3 ? sizeof(TRACK) : 0);
    default:
      return 0;
  }
}

// The source is a header directly followed by its record. Returns the bytes written to pDest, or 0
// for an unknown type or version, in which case pDest is untouched.
S32 T_NAV_DATA_nConvertRecord(NAV_DATA_STRUCTURE_HEADER* pDestHeader, void* pDest, const void* pSource) {
  NAV_DATA_STRUCTURE_HEADER src;
  std::memcpy(&src, pSource, sizeof src);
  const U8* pRecord = static_cast<const U8*>(pSource) + sizeof src;
  S32 nWritten = 0;
  U16 u16Size = 0;
  switch (src.u8Type) {
    case NAV_TYPE_SLOT:
      std::memcpy(pDest, pRecord, sizeof(WAYPOINT));
      nWritten = sizeof(WAYPOINT);
      u16Size = sizeof(FILE_HEADER) + sizeof(WAYPOINT);
      break;
    case NAV_TYPE_ROUTE: {
      ROUTE* pRoute = static_cast<ROUTE*>(pDest);
      if (src.u8Version == 1 || src.u8Version == 2) {
        ROUTE_V1 old;
        std::memcpy(&old, pRecord, sizeof old);
        // Only 20 points exist in the old layout: the count follows what was converted.
        pRoute->nCount = old.nCount < 20 ? old.nCount : 20;
        pRoute->u32DateTime = old.u32DateTime;
        std::memcpy(pRoute->sName, old.sName, sizeof pRoute->sName);
        std::memcpy(pRoute->anWaypoint, old.anWaypoint, sizeof old.anWaypoint);
        // The old layout fills just the first 20 entries; the rest are cleared so that no leftover
        // content of pDest looks like waypoints.
        std::memset(pRoute->anWaypoint + 20, 0, sizeof(U16) * (NAV_MAX_ROUTE_POINTS - 20));
      } else if (src.u8Version == 3) {
        std::memcpy(pRoute, pRecord, sizeof(ROUTE));
      } else {
        break;
      }
      T_NAV_NVRAM_vSanitizeRoute(pRoute);
      nWritten = sizeof(ROUTE);
      u16Size = sizeof(FILE_HEADER) + sizeof(ROUTE);
      break;
    }
    case NAV_TYPE_TRACK: {
      TRACK* pTrack = static_cast<TRACK*>(pDest);
      if (src.u8Version <= 1) {
        // Held on the heap to keep a complete track ring off the caller's stack.
        auto pOld = std::make_unique<TRACK_V1>();
        std::memcpy(pOld.get(), pRecord, sizeof(TRACK_V1));
        s_vConvertTrackOld(pTrack, *pOld);
      } else if (src.u8Version == 2) {
        auto pOld = std::make_unique<TRACK_V2>();
        std::memcpy(pOld.get(), pRecord, sizeof(TRACK_V2));
        s_vConvertTrackOld(pTrack, *pOld);
      } else if (src.u8Version == 3) {
        std::memcpy(pTrack, pRecord, sizeof(TRACK));
      } else {
        break;
      }
      T_NAV_NVRAM_vSanitizeTrackHeader(&pTrack->sHeader);
      // Unlike slots and routes, a track leaves u16Size at 0, so its length must be taken from the
      // return value.
      nWritten = sizeof(TRACK);
      break;
    }
    default:
      break;
  }
  if (pDestHeader != nullptr) {
    pDestHeader->u8Type = src.u8Type;
    // Version 0 in the header tells the receiver that nothing was converted.
    pDestHeader->u8Version = nWritten != 0 ? NAV_RECORD_VERSION : 0;
    pDestHeader->u16Size = u16Size;
    pDestHeader->u16Index = src.u16Index;
    pDestHeader->u16Reserved = src.u16Reserved;
  }
  return nWritten;
}

void T_NAV_DATA_vFixBadStayfixIcon(U16 u16Slot, U8 u8FileVersion) {
  if (u16Slot >= NAV_MAX_SLOTS) return;
  if (!s_u8RewriteWaypointFlags) s_u8RewriteWaypointFlags = std::make_unique<U8[]>(NAV_MAX_SLOTS);
  // Keeps the highest version, so a slot found in both an old file and a current one is not saved
  // again later.
  if (s_u8RewriteWaypointFlags[u16Slot] < u8FileVersion) s_u8RewriteWaypointFlags[u16Slot] = u8FileVersion;
}

// Meant to run once the item files have been read and the slots are in memory. A null pointer
// returns early and keeps the flags for a later call.
void T_NAV_DATA_vRewriteFlaggedWaypoints(const WAYPOINT* pWaypoints) {
  if (!s_u8RewriteWaypointFlags || pWaypoints == nullptr) return;
  for (U16 u16Slot = 0; u16Slot < NAV_MAX_SLOTS; ++u16Slot) {
    const U8 u8Version = s_u8RewriteWaypointFlags[u16Slot];
    const U8 u8Status = pWaypoints[u16Slot].u8Status;
    // Zero means that no file was seen for the slot, and the current version needs no rewriting.
    if (u8Version == 0 || u8Version == NAV_RECORD_VERSION) continue;
    if (u8Status == WPT_STATUS_FREE || u8Status == WPT_STATUS_TEMPORARY) continue;
    T_NAV_NVRAM_vSaveWaypoint(&pWaypoints[u16Slot], u16Slot, TRUE);
  }
  // Releasing the flags makes a second call do nothing until new files are recorded.
  s_u8RewriteWaypointFlags.reset();
}

// Compares the headers only; two tracks with equal headers but different steps count as equal.
BOOLEAN T_NAV_DATA_bTrackCompareEX(const TRACK_HEADER* p1, const TRACK_HEADER* p2) {
  auto same = [](const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; };
  if (!same(p1->ptFirst, p2->ptFirst) || !same(p1->ptLast, p2->ptLast) || !same(p1->ptLowerLeft, p2->ptLowerLeft) ||
      !same(p1->ptUpperRight, p2->ptUpperRight)) {
    return FALSE;
  }
  if (p1->u16Count != p2->u16Count || p1->u16FirstDelta != p2->u16FirstDelta || p1->u32DateTime != p2->u32DateTime) {
    return FALSE;
  }
  return U_WSTRING_s32w_strncmp(p1->sName, p2->sName, sizeof p1->sName) == 0 ? TRUE : FALSE;
}

// Takes either a record type or one of the two group statuses, which selects the slot layout
// directly without looking at the status byte. Other values leave the record unchanged.
void T_NAV_DATA_vGNDHostToBigEndian(U8 u8DataType, void* pRecord) {
  U8* p = s_pBytes(pRecord);
  switch (u8DataType) {
    case NAV_TYPE_TRACK: s_vSwapTrack(p); break;
    case NAV_TYPE_SLOT: s_vSwapSlot(p); break;
    case NAV_TYPE_ROUTE: s_vSwapRoute(p, true); break;
    case WPT_STATUS_GROUP_HEADER: s_vSwapGroupHeader(p); break;
    case WPT_STATUS_GROUP_BODY: s_vSwapGroupBody(p); break;
    default: break;
  }
}

void T_NAV_DATA_vGNDBigEndianToHost(U8, U8 u8DataType, void* pRecord) {
  U8* p = s_pBytes(pRecord);
  if (u8DataType == NAV_TYPE_ROUTE) {
    s_vSwapRoute(p, false);
  } else {
    T_NAV_DATA_vGNDHostToBigEndian(u8DataType, pRecord);  // the other swaps are their own inverse
  }
}

void T_NAV_DATA_vBigEndianToHost(NAV_DATA_STRUCTURE_HEADER* pHeader, void* pRecord, U32 nRecordBytes) {
  U8* pH = s_pBytes(pHeader);
  // Type and version are single bytes; only the size, index and reserved fields after them need
  // swapping.
  s_vSwap16Run(pH + 2, 3);
  U8* p = s_pBytes(pRecord);
  const U32 nNeeded = T_NAV_DATA_u32RecordBytes(pHeader->u8Type, pHeader->u8Version);
  bool bKnown = nNeeded != 0 && nNeeded <= nRecordBytes;
  // A slot newer than the current version is accepted only when it is a group header or body; the
  // status byte can be read before the swap.
  if (bKnown && pHeader->u8Type == NAV_TYPE_SLOT && pHeader->u8Version > NAV_RECORD_VERSION) {
    const U8 u8Status = p[0] & 0x3F;
    bKnown = u8Status == WPT_STATUS_GROUP_HEADER || u8Status == WPT_STATUS_GROUP_BODY;
  }
  if (!bKnown) {
    // Type 0 marks the item as refused. By then the header is in host order, but the record has
    // not been touched.
    pHeader->u8Type = 0;
    return;
  }
  switch (pHeader->u8Type) {
    case NAV_TYPE_SLOT: s_vSwapSlot(p); break;
    case NAV_TYPE_ROUTE:
      if (pHeader->u8Version == 3) s_vSwapRoute(p, false);
      else s_vSwapRouteV1(p);
      break;
    // Only tracks get here, as the size lookup has already refused unknown types.
    default:
      if (pHeader->u8Version == 3) s_vSwapTrack(p);
      else if (pHeader->u8Version == 2) s_vSwapTrackOld<TRACK_V2_RING>(p);
      else s_vSwapTrackOld<TRACK_V1_RING>(p);
      break;
  }
}

U16 U_ACCESSORY_vExtractBigendianU16(const U8* pData) { return static_cast<U16>((pData[0] << 8) | pData[1]); }

// Each byte is widened before shifting, because a byte of 0x80 or more shifted by 24 would not fit
// a signed int.
U32 U_ACCESSORY_vExtractBigendianU32(const U8* pData) {
  return (static_cast<U32>(pData[0]) << 24) | (static_cast<U32>(pData[1]) << 16) | (static_cast<U32>(pData[2]) << 8) |
         pData[3];
}

// Cuts the text in place at each '#', and the pieces point into pcText, so it must stay alive and
// writable. "a#b##c" gives "a", "b", an empty piece and "c". When nMaxPieces is reached the last
// piece keeps the rest: "a#b#c" with 2 gives "a" and "b#c".
S32 T_NAV_DATA_nSplitString(char* pcText, char** ppcPieces, S32 nMaxLength, S32 nMaxPieces) {
  ppcPieces[0] = pcText;
  if (nMaxPieces < 2 || nMaxLength < 1 || pcText[0] == '\0') return 1;
  S32 nPieces = 1;
  for (S32 i = 0; i < nMaxLength && pcText[i] != '\0' && nPieces < nMaxPieces; ++i) {
    if (pcText[i] == '#') {
      pcText[i] = '\0';
      ppcPieces[nPieces++] = &pcText[i + 1];
    }
  }
  return nPieces;
}

// The swap is its own inverse, so this serves both directions, as do the two functions below.
void U_ACCESSORY_vReverseGroupWaypoint(U8* pSlot) {
  if (pSlot != nullptr) s_vSwapWaypoint(pSlot);
}

void U_ACCESSORY_vReverseGroupHeader(U8* pSlot) {
  if (pSlot != nullptr) s_vSwapGroupHeader(pSlot);
}

void U_ACCESSORY_vReverseGroupBody(U8* pSlot) {
  if (pSlot != nullptr) s_vSwapGroupBody(pSlot);
}
