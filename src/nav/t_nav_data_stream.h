// Navigation-data stream of the PC link: every track, slot and route as records (an 8-byte
// header and the record, multi-byte fields big-endian) cut into transfer blocks, and the
// import that stores such a stream. Runs on the PC-link task; holds RES_NAV_DATA from the
// start of a transfer to its end.
#pragma once

#include "nav/nav_records.h"
#include "system/types.h"

// Bytes of one transfer segment and of the largest record (a version-3 track and header).
inline constexpr U32 NAV_DATA_SEGMENT_BYTES = 1024;
inline constexpr U32 NAV_DATA_RECORD_MAX = sizeof(NAV_DATA_STRUCTURE_HEADER) + sizeof(TRACK);

// Starts an export: tracks first, allocates the record buffer and takes RES_NAV_DATA
// (waiting). An export still running is aborted first.
void T_NAV_DATA_vFillBufferInit(void);
// Fills pSegment (NAV_DATA_SEGMENT_BYTES) with the next bytes of the grouped export (tracks,
// then waypoints and group slots, then routes). Returns the bytes placed: the full segment
// while records remain, fewer for the last one, 0 when nothing is left; the call that
// returns 0 ends the export (buffer freed, RES_NAV_DATA released). 0 without an export.
U32 T_NAV_DATA_u32FillBufferSegment(U8* pSegment);
// The same for the flat export: no group slots, waypoints sent with the hide bit clear and
// icons above 30 as 0 (the store is not changed).
U32 T_NAV_DATA_u32FillNoGroupBufferSegment(U8* pSegment);
// The grouped export of a space (the selected export) instead of the live store, started
// with T_NAV_DATA_vFillBufferInit: its track headers with a count (the points are the live
// track's at the same index, sent only while that track still matches the header), its
// waypoints and group slots, its routes. 0 for a null space.
U32 T_NAV_DATA_u32FillSelectedBufferSegment(const NAV_DATA_SPACE* pData, U8* pSegment);
// Ends an export that the transfer gave up: frees the buffer and releases RES_NAV_DATA.
// Nothing when no export is running.
void T_NAV_DATA_vFillBufferAbort(void);

// Converts a stream header and its version-3 record from host to network order in place.
void T_NAV_DATA_vHostToBigEndian(NAV_DATA_STRUCTURE_HEADER* pHeader, void* pRecord);

// Largest stream a full store gives (every track full, every slot and route in use), rounded
// up to whole transfer segments: the bound of a staged import.
inline constexpr U32 NAV_DATA_IMPORT_MAX_BYTES =
    ((NAV_MAX_TRACKS * NAV_DATA_RECORD_MAX + NAV_MAX_SLOTS * (sizeof(NAV_DATA_STRUCTURE_HEADER) + sizeof(WAYPOINT)) +
      NAV_MAX_ROUTES * (sizeof(NAV_DATA_STRUCTURE_HEADER) + sizeof(ROUTE)) + NAV_DATA_SEGMENT_BYTES - 1) /
     NAV_DATA_SEGMENT_BYTES) *
    NAV_DATA_SEGMENT_BYTES;

// An import is staged: the received bytes are kept apart until the transfer has ended well,
// and only then replace the store, in one step under RES_NAV_DATA. A failed or cancelled
// transfer leaves every item as it was.

// Starts a staged import (an import still staged is dropped first). The store is not touched
// and not locked.
void T_NAV_DATA_vSaveBufferInit(void);
// Stages the u32Count bytes of a received block after those staged so far (0: nothing). Bytes
// past NAV_DATA_IMPORT_MAX_BYTES spoil the import: its end then keeps the store as it is.
void T_NAV_DATA_vSaveBufferSegment(const U8* pBlock, U32 u32Count);
// The free part of the staging area, for a receiver that writes into it directly, and its room
// in *ps32Room (nullptr and 0 without a staged import); T_NAV_DATA_vSaveBufferStaged then
// counts what was written.
U8* T_NAV_DATA_pu8SaveBufferStaging(S32* ps32Room);
void T_NAV_DATA_vSaveBufferStaged(U32 u32Count);
// Ends a staged import that succeeded: under RES_NAV_DATA deletes every track, waypoint, group
// slot and route (overriding the shop-demo rule), stores the staged records (each known
// record; a record whose type, version and size are not a known combination is skipped; a
// size below 8, or 0 on anything but a version-3 track, abandons the rest of that segment;
// an incomplete last record is dropped), restores the store's counters, hashes, group root,
// partition bounds and waypoint name counter, and drops the staging. A spoiled import is
// dropped without touching the store. Nothing when no import is staged.
void T_NAV_DATA_vSaveBufferFree(void);
// Drops a staged import (a failed, cancelled or timed-out transfer): the store stays exactly
// as it was. Nothing when no import is staged.
void T_NAV_DATA_vSaveBufferAbort(void);
