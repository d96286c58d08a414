// Record versions and byte order of navigation items: conversion of older record layouts to
// the current one, the start-up rewrite of slot files of another version, the comparison of
// track headers and the host/network byte-order helpers. Plain calls; callers hold
// RES_NAV_DATA.
#pragma once

#include "nav/nav_records.h"
#include "system/types.h"

// Fills pDest as a version-3 record from pSource (a stream header and its record, host
// order). When pDestHeader is given it receives the source's type, version 3 (0 for an
// unknown type), the version-3 size (36, 136, 0 for a track), the index and reserved word.
// Counts are clamped to what was converted and the result passes the store's record
// checks: a route keeps at most 50 valid point ids, an invalid track header is emptied.
// Returns the number of record bytes written (0 for an unknown type or version).
S32 T_NAV_DATA_nConvertRecord(NAV_DATA_STRUCTURE_HEADER* pDestHeader, void* pDest, const void* pSource);

// Notes the version of the file a slot was read from (slot 2999 and below), for the
// start-up rewrite.
void T_NAV_DATA_vFixBadStayfixIcon(U16 u16Slot, U8 u8FileVersion);

// Writes again, as version 3 and overriding the shop-demo state, every slot read from a file
// of a version other than 0 and 3 whose status is in use and not temporary; then forgets the
// noted versions.
void T_NAV_DATA_vRewriteFlaggedWaypoints(const WAYPOINT* pWaypoints);

// TRUE when the two track headers agree in points, box, count, first delta, time and name.
BOOLEAN T_NAV_DATA_bTrackCompareEX(const TRACK_HEADER* pTrack1, const TRACK_HEADER* pTrack2);

// Convert a record (no stream header) in place between host and network order. Data types:
// 1 track (version 3), 2 slot (by its status), 3 route (version 3), 16 group header and 17
// group body (by the type, whatever the status byte says).
void T_NAV_DATA_vGNDHostToBigEndian(U8 u8DataType, void* pRecord);
void T_NAV_DATA_vGNDBigEndianToHost(U8 u8Version, U8 u8DataType, void* pRecord);

// Converts a stream header and its record from network to host order in place, for the
// accepted versions; an unknown record gets type 0. nRecordBytes is what the buffer holds
// after the header; a record longer than that is marked unknown too.
void T_NAV_DATA_vBigEndianToHost(NAV_DATA_STRUCTURE_HEADER* pHeader, void* pRecord, U32 nRecordBytes);

// The record size (after the header) of an accepted type and version, 0 when unknown.
U32 T_NAV_DATA_u32RecordBytes(U8 u8Type, U8 u8Version);

// Big-endian U16 and U32 at the address.
U16 U_ACCESSORY_vExtractBigendianU16(const U8* pData);
U32 U_ACCESSORY_vExtractBigendianU32(const U8* pData);

// Convert a 28-byte slot record in network order to host order in place, as a waypoint, a
// group header or a group body whatever its status byte says.
void U_ACCESSORY_vReverseGroupWaypoint(U8* pSlot);
void U_ACCESSORY_vReverseGroupHeader(U8* pSlot);
void U_ACCESSORY_vReverseGroupBody(U8* pSlot);

// Splits the text at each '#' (replaced by NUL) into at most nMaxPieces pieces, walking at
// most nMaxLength bytes; returns the number of pieces (1 when nothing can be split).
S32 T_NAV_DATA_nSplitString(char* pcText, char** ppcPieces, S32 nMaxLength, S32 nMaxPieces);
