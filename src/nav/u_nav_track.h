// The track point encoding: the first and last points of a track kept absolutely, every
// other point as a 16-bit step from the one before, in a ring that drops the oldest
// steps when full. A gap is a pair of marker entries. No lock is taken here: users of a
// shared track hold RES_NAV_DATA around these calls.
#pragma once

#include "nav/nav_records.h"
#include "system/types.h"

typedef enum tag_TRACKPOINT_TYPE {
  TRACKPOINT_INVALID = 0,  // no more points
  TRACKPOINT_NORMAL = 1,
  TRACKPOINT_GAP = 2,  // the point follows a gap: no line is drawn to it
} TRACKPOINT_TYPE;

// Empties a track: u16Count and u16FirstDelta become 0; the points and the bounding box
// keep their values until the next point starts the track.
void U_NAV_vClearTrack(TRACK_HEADER *pHeader);

// Appends ptNew (Mercator metres) with its depth in centimetres; bGapPoint marks the
// point as following a gap. Steps too long for 16 bits are split at midpoints; a full
// ring drops its oldest point (and a gap with it).
void U_NAV_vAddTrackPoint(TRACK *pTrack, POINT ptNew, U16 u16Depth, BOOLEAN bGapPoint);

// TRUE when the ring entry nDeltaIndex is the first marker of a gap pair (the next ring
// entry being the second) and the track holds at least one step.
BOOLEAN U_NAV_bTrackDeltaIsGapPoint(const TRACK *pTrack, U16 nDeltaIndex);

// Walks the track from its oldest point: *pu16Iterator starts at 0; *ppt holds the
// previous point on entry and receives the next one, *pu16Depth its depth (0 for the
// first point). TRACKPOINT_INVALID after the newest point.
TRACKPOINT_TYPE U_NAV_eScanTrack(const TRACK *pTrack, U16 *pu16Iterator, POINT *ppt,
                                 U16 *pu16Depth);

// Up to nMax steps of that walk at once: the points and their kinds into aPoints and
// aTypes, and *pu16Iterator, *ppt and *pu16Depth as that many calls of U_NAV_eScanTrack
// leave them. Returns how many points; fewer than nMax only where the walk ends (after the
// call that returned TRACKPOINT_INVALID, as it left them).
U16 U_NAV_u16ScanTrackPoints(const TRACK *pTrack, U16 *pu16Iterator, POINT *ppt, U16 *pu16Depth, POINT *aPoints,
                             TRACKPOINT_TYPE *aTypes, U16 nMax);

// Cuts the track back to just before the newest step whose span contains ptRemove on
// both axes: that step's point and all newer ones go. TRUE when something was cut.
BOOLEAN U_NAV_bRemoveTrackPoint(TRACK *pTrack, POINT ptRemove);
