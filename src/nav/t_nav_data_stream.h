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
// What the end of a staged import did.
enum NAV_IMPORT_RESULT : S32 {
  NAV_IMPORT_NONE = 0,     // no import was staged
  NAV_IMPORT_APPLIED = 1,  // the stream replaced the store
  NAV_IMPORT_REFUSED = 2,  // not a valid stream: logged, the store unchanged
  NAV_IMPORT_FAILED = 3,   // the new items could not be written: logged, the store unchanged
};

// Ends a staged import whose transfer succeeded. The whole staged stream is checked first:
// only records back to back, each of a known type, version and size with its index, counts,
// point ids and positions in range, the last one complete and followed by nothing but the
// transfer's padding (less than one block), may replace the store. Anything else is refused
// with a log line and leaves every item as it was. A valid stream replaces the store under
// RES_NAV_DATA: every track, waypoint, group slot and route is deleted (overriding the
// shop-demo rule), the records are stored (the same index twice keeps the later record), and
// the store's counters, hashes, group root, partition bounds and waypoint name counter are
// restored. The staging is dropped in every case.
NAV_IMPORT_RESULT T_NAV_DATA_eSaveBufferApply(void);
// The same without the result (callers that only need the end of the import).
void T_NAV_DATA_vSaveBufferFree(void);
// Drops a staged import (a failed, cancelled or timed-out transfer): the store stays exactly
// as it was. Nothing when no import is staged.
void T_NAV_DATA_vSaveBufferAbort(void);
