// Saved-track operations of the navigation store: save, rename and delete tracks, and their
// appearance settings (visibility in 'SNTV'/'SNV2', style in 'SNS1'..'SNS8', colour in
// 'SNC1'..'SNC8', a 4-bit nibble per track). Run on the caller's thread.
#pragma once

#include "nav/nav_records.h"
#include "system/types.h"

typedef enum tag_TRACK_STYLE {
  TRACK_STYLE_BREADCRUMBS = 0,
  TRACK_STYLE_SHORT_DASHED_LINE = 1,
  TRACK_STYLE_THIN_LINE = 2,
  TRACK_STYLE_WIDE_LINE = 3,
} TRACK_STYLE;

// What an absent style or colour key reads as.
inline constexpr U32 TRACK_STYLE_ABSENT = 4;
inline constexpr U32 TRACK_COLOR_ABSENT = 16;

// Saves the track into the first free entry under RES_NAV_DATA: sets its time and name (the
// given one, at most 20 bytes with byte 19 NUL, or the entry number "%02d"), writes its file
// and gives it the default style, colour ('SNRC' 16: a random colour 0..14) and visibility.
// 0xFFFF when all 50 entries are in use (nothing written).
U16 T_NAV_nAddTrack(TRACK* pTrack, U32 u32Time, const char* pcName, BOOLEAN bOverridePointOfSale);
// Renames a saved track: its file is read, renamed and written back. Nothing from 50 on.
void T_NAV_vRenameTrack(U16 u16Index, const char* pcName);
// Deletes a saved track and its file; the freed entry starts visible. Nothing from 50 on.
void T_NAV_vDeleteTrack(U16 u16Index, BOOLEAN bOverridePointOfSale);

// The track's visibility bit (TRUE when its key is absent); FALSE from 50 on.
BOOLEAN T_NAV_bGetTrackVisibility(U16 u16Index);
// Sets or clears the bit (in all ones when the key is absent). Nothing from 50 on.
void T_NAV_vSetTrackVisibility(U16 u16Index, BOOLEAN bVisible);
// The style nibble; TRACK_STYLE_ABSENT when the key is absent or the index is 50 or more.
U32 T_NAV_nGetTrackStyle(U16 u16Index);
// Puts the low 4 bits into the track's nibble (in 0 when the key is absent) and writes the
// key. Indexes of 50 and more are refused.
void T_NAV_bSetTrackStyle(U16 u16Index, U32 u32Style);
// The colour nibble; TRACK_COLOR_ABSENT when the key is absent or the index is 50 or more.
U32 T_NAV_nGetTrackColor(U16 u16Index);
// As T_NAV_bSetTrackStyle for the colour.
void T_NAV_bSetTrackColor(U16 u16Index, U32 u32Color);

// Iterator over visible tracks whose bounding box meets the square of half-width nClip
// around the centre (x wrapped across the meridian); start with *pnIndex = -1. No lock: the
// caller holds RES_NAV_DATA. A free entry is not skipped.
BOOLEAN T_NAV_bScanVisibleTracks(const POINT* pCentre, S32 nClip, S32* pnIndex, const TRACK_HEADER** ppHeader);
