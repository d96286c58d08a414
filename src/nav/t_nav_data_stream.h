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

// Starts an import: deletes every track, waypoint, group slot and route (overriding the
// shop-demo rule), allocates the receive buffer, takes RES_NAV_DATA (waiting) and sets the
// bulk-waypoint flag. An import still running is ended first.
void T_NAV_DATA_vSaveBufferInit(void);
// Takes the u32Count bytes of a received block (0: end of transfer, nothing done). Each
// record is stored as soon as it is complete; records may span blocks. A record whose
// type, version and size are not a known combination is skipped; a size below 8, or 0
// on anything but a version-3 track, abandons the rest of the block.
void T_NAV_DATA_vSaveBufferSegment(const U8* pBlock, U32 u32Count);
// Ends an import: restores the store's counters, hashes, group root, partition bounds and
// waypoint name counter, clears the bulk-waypoint flag (rebuilding the declutter table),
// releases RES_NAV_DATA and frees the buffer. An incomplete last record is dropped; the
// records stored so far stay. Nothing when no import is running.
void T_NAV_DATA_vSaveBufferFree(void);
