// Saved tracks of the navigation store: copies of the current track kept under a name, their
// headers in the store's table and their points in files, and the per-track appearance
// settings in the data store. Runs on the caller's thread (navigation task, waypoint
// manager, view task for the scan) under RES_NAV_DATA; renaming also holds RES_STATIC_TRACK,
// always taken after RES_NAV_DATA.
#include "nav/t_nav_twr_track.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "nav/t_nav_nvram_movinand.h"
#include "nav/t_nav_twr.h"
#include "nav/t_nav_twr_state.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "util/u_wstring.h"

using namespace nav_twr;

namespace {

// Keeps saved tracks in two places that have to agree: a header table in memory, where a point
// count of 0 marks a free entry, and a file per entry. Adding takes the lowest free entry,
// renaming goes through the file to get the points back, and deleting empties both. Style, colour
// and visibility are packed by entry number into data-store words, so they belong to the entry
// rather than to the track, and adding writes all three afresh. The scan joins both sources: the
// visibility bit first, then the header's bounding box.
constexpr size_t TRACK_NAME_BYTES = sizeof(TRACK_HEADER::sName);
// One above the largest nibble value, so it cannot collide with a storable colour 0..15.
constexpr U32 RANDOM_COLOR = 16;

// Keys by name: one key holds the nibbles of eight tracks.
constexpr FOURCHARID s_aStyleKeys[] = {FCID_SNS1, FCID_SNS2, FCID_SNS3, FCID_SNS4,
                                       FCID_SNS5, FCID_SNS6, FCID_SNS7, FCID_SNS8};
// Same layout as the style keys: track 49 is nibble 1 of the seventh key (49 / 8 = 6, 49 % 8 = 1).
constexpr FOURCHARID s_aColorKeys[] = {FCID_SNC1, FCID_SNC2, FCID_SNC3, FCID_SNC4,
                                       FCID_SNC5, FCID_SNC6, FCID_SNC7, FCID_SNC8};
static_assert(std::size(s_aStyleKeys) * 8 >= NAV_MAX_TRACKS);

// Track 40, for example, is bit 8 of the second word.
FOURCHARID s_idVisibility(U16 u16Index) { return u16Index < 32 ? FCID_SNTV : FCID_SNV2; }

// Replaces one nibble and keeps the other seven. Index 10 with value 3 shifts by 8, so 0x120
// becomes 0x320; a value above 15 loses its high bits.
U32 s_u32WithNibble(U32 u32Key, U16 u16Index, U32 u32Value) {
  const U32 nShift = 4 * (u16Index % 8);
  return (u32Key & ~(0xFu << nShift)) | ((u32Value & 0xFu) << nShift);
}

void s_vSetNibble(const FOURCHARID* pKeys, U16 u16Index, U32 u32Value) {
  if (u16Index >= NAV_MAX_TRACKS) return;
  const FOURCHARID id = pKeys[u16Index / 8];
  H_DATABASE_bUpdateValueU32(id, s_u32WithNibble(H_DATABASE_u32FetchOr(id, 0), u16Index, u32Value),
                             NAV_WRITER_PRIORITY);
}

// Absence is per key, not per track: once one of the eight tracks has been written, the other
// seven read 0 instead of u32Absent.
U32 s_u32GetNibble(const FOURCHARID* pKeys, U16 u16Index, U32 u32Absent) {
  if (u16Index >= NAV_MAX_TRACKS) return u32Absent;
  U32 u32Key = 0;
  if (!H_DATABASE_bFetchU32(pKeys[u16Index / 8], &u32Key, nullptr, nullptr)) return u32Absent;
  return (u32Key >> (4 * (u16Index % 8))) & 0xFu;
}

void s_vSetVisibility(U16 u16Index, bool bVisible) {
  const FOURCHARID id = s_idVisibility(u16Index);
  // An absent word starts as all ones, so hiding one track leaves the other 31 of that word
  // visible.
  U32 u32Bits = H_DATABASE_u32FetchOr(id, 0xFFFFFFFFu);
  const U32 u32Bit = 1u << (u16Index % 32);
  u32Bits = bVisible ? (u32Bits | u32Bit) : (u32Bits & ~u32Bit);
  H_DATABASE_bUpdateValueU32(id, u32Bits, NAV_WRITER_PRIORITY);
}

void s_vSetName(TRACK_HEADER* pHeader, const char* pcName) {
  // The whole field is cleared first, so nothing of a longer former name stays behind the new one
  // in the table or the file.
  std::memset(pHeader->sName, 0, TRACK_NAME_BYTES);
  U_WSTRING_vw_strncpy(pHeader->sName, pcName, TRACK_NAME_BYTES, FALSE);
  pHeader->sName[TRACK_NAME_BYTES - 1] = '\0';
}

}  // namespace

U16 T_NAV_nAddTrack(TRACK* pTrack, U32 u32Time, const char* pcName, BOOLEAN bOverridePointOfSale) {
  if (pTrack == nullptr) return NAV_ID_NONE;
  NavLock lock;
  U16 u16Index = NAV_ID_NONE;
  for (U16 n = 0; n < NAV_MAX_TRACKS; ++n) {
    if (rTrackHeader(n).u16Count == 0) {
      u16Index = n;
      break;
    }
  }
  if (u16Index == NAV_ID_NONE) return NAV_ID_NONE;

  pTrack->sHeader.u32DateTime = u32Time;
  if (pcName != nullptr) {
    s_vSetName(&pTrack->sHeader, pcName);
  } else {
    std::memset(pTrack->sHeader.sName, 0, TRACK_NAME_BYTES);
    // Entry 0 is named "01" and entry 49 "50".
    std::snprintf(pTrack->sHeader.sName, TRACK_NAME_BYTES, "%02d", u16Index + 1);
  }
  vStoreTrackHeader(u16Index, pTrack->sHeader);
  T_NAV_NVRAM_vSaveTrack(pTrack, u16Index, bOverridePointOfSale);

  // Without a stored default, 4 goes into the nibble, which reads back the same as an absent
  // style.
  const U32 u32Style = H_DATABASE_u32FetchOr(FCID_SNDS, TRACK_STYLE_ABSENT);
  U32 u32Color = H_DATABASE_u32FetchOr(FCID_SNRC, RANDOM_COLOR);
  const U32 u32Visible = H_DATABASE_u32FetchOr(FCID_SNDV, 1);
  // This has to happen before the nibble is written: 16 cut to 4 bits would be stored as colour 0.
  if (u32Color == RANDOM_COLOR) u32Color = static_cast<U32>(std::rand() % 15);
  s_vSetNibble(s_aStyleKeys, u16Index, u32Style);
  s_vSetNibble(s_aColorKeys, u16Index, u32Color);
  s_vSetVisibility(u16Index, (u32Visible & 0xFFu) != 0);
  return u16Index;
}

void T_NAV_vRenameTrack(U16 u16Index, const char* pcName) {
  if (u16Index >= NAV_MAX_TRACKS || pcName == nullptr) return;
  NavLock lock;
  // The table holds only headers, so the points must come from the file before it can be written
  // again. The loaded track is in use until the release below.
  TRACK* pTrack = T_NAV_NVRAM_pLoadTrack(u16Index);
  s_vSetName(&pTrack->sHeader, pcName);
  vStoreTrackHeader(u16Index, pTrack->sHeader);
  T_NAV_NVRAM_vSaveTrack(pTrack, u16Index, FALSE);
  T_NAV_NVRAM_vReleaseTrack();
}

void T_NAV_vDeleteTrack(U16 u16Index, BOOLEAN bOverridePointOfSale) {
  if (u16Index >= NAV_MAX_TRACKS) return;
  NavLock lock;
  // The count decides whether there is a file to remove, so it is read before the header is
  // cleared.
  if (rTrackHeader(u16Index).u16Count != 0) T_NAV_NVRAM_vDeleteTrack(u16Index, bOverridePointOfSale);
  vClearTrackHeader(u16Index);
  s_vSetVisibility(u16Index, true);
}

BOOLEAN T_NAV_bGetTrackVisibility(U16 u16Index) {
  if (u16Index >= NAV_MAX_TRACKS) return FALSE;
  return (H_DATABASE_u32FetchOr(s_idVisibility(u16Index), 0xFFFFFFFFu) >> (u16Index % 32)) & 1u ? TRUE : FALSE;
}

void T_NAV_vSetTrackVisibility(U16 u16Index, BOOLEAN bVisible) {
  if (u16Index >= NAV_MAX_TRACKS) return;
  s_vSetVisibility(u16Index, bVisible != FALSE);
}

U32 T_NAV_nGetTrackStyle(U16 u16Index) { return s_u32GetNibble(s_aStyleKeys, u16Index, TRACK_STYLE_ABSENT); }

void T_NAV_bSetTrackStyle(U16 u16Index, U32 u32Style) { s_vSetNibble(s_aStyleKeys, u16Index, u32Style); }

U32 T_NAV_nGetTrackColor(U16 u16Index) { return s_u32GetNibble(s_aColorKeys, u16Index, TRACK_COLOR_ABSENT); }

void T_NAV_bSetTrackColor(U16 u16Index, U32 u32Color) { s_vSetNibble(s_aColorKeys, u16Index, u32Color); }

BOOLEAN T_NAV_bScanVisibleTracks(const POINT* pCentre, S32 nClip, S32* pnIndex, const TRACK_HEADER** ppHeader) {
  if (pCentre == nullptr || pnIndex == nullptr || ppHeader == nullptr) return FALSE;
  // The index is advanced before the test, so the caller passes the last result back unchanged to
  // continue. After the end it stays at 50 or above and further calls return FALSE.
  for (++*pnIndex; *pnIndex >= 0 && *pnIndex < NAV_MAX_TRACKS; ++*pnIndex) {
    const U16 u16Index = static_cast<U16>(*pnIndex);
    U32 u32Bits = 0;
    if (H_DATABASE_bFetchU32(s_idVisibility(u16Index), &u32Bits, nullptr, nullptr) &&
        ((u32Bits >> (u16Index % 32)) & 1u) == 0) {
      continue;
    }
    const TRACK_HEADER& h = rTrackHeader(u16Index);
    const S64 nLowX = nWrapDx(h.ptLowerLeft.x - pCentre->x);
    const S64 nHighX = nWrapDx(h.ptUpperRight.x - pCentre->x);
    const S64 nLowY = static_cast<S64>(h.ptLowerLeft.y) - pCentre->y;
    const S64 nHighY = static_cast<S64>(h.ptUpperRight.y) - pCentre->y;
    // Two ranges overlap when each starts before the other ends; touching counts. With nClip 100,
    // a box from 50 to 300 relative to the centre meets the square in x, one from 101 to 300 does
    // not.
    if (nLowX <= nClip && nLowY <= nClip && nHighX >= -nClip && nHighY >= -nClip) {
      *ppHeader = T_NAV_pGetTrackHeader(u16Index);
      return TRUE;
    }
  }
  if (*pnIndex < 0) *pnIndex = NAV_MAX_TRACKS;
  return FALSE;
}
