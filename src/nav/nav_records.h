// Records of the navigation store that the navigation math works on. Their layout is the
// layout of the item files on flash (little-endian there), so sizes are checked here.
#pragma once

#include "system/types.h"

// Number of entries of a track's delta ring, and the largest u16Count (first point plus
// every ring entry).
inline constexpr U16 TRACK_RING_SIZE = 21835;
inline constexpr U16 TRACK_MAX_COUNT = TRACK_RING_SIZE + 1;

// Header of a saved or current track (60 bytes).
typedef struct tag_TRACK_HEADER {
  U16 u16Count;       // points plus gap-marker entries (1 + used ring entries); 0 = empty
  U16 u16FirstDelta;  // ring index of the oldest used entry
  U32 u32DateTime;    // time of saving, seconds since 1970
  POINT ptFirst;      // oldest point, Mercator metres
  POINT ptLast;       // newest point
  POINT ptLowerLeft;  // bounding box of the points appended since the track started
  POINT ptUpperRight;
  char sName[20];
} TRACK_HEADER;

// One ring entry: the step from the previous point (Mercator metres) and the depth at
// the new point (centimetres, 0 when unknown).
typedef struct tag_TRACK_DELTA_DEPTH_TRIPLE {
  S16 x;
  S16 y;
  U16 u16Depth;
} TRACK_DELTA_DEPTH_TRIPLE;

// A whole track record (131,072 bytes).
typedef struct tag_TRACK {
  TRACK_HEADER sHeader;
  TRACK_DELTA_DEPTH_TRIPLE aDelta[TRACK_RING_SIZE];
  U16 u16Reserved;
} TRACK;
typedef TRACK TRACK_V3;

static_assert(sizeof(TRACK_HEADER) == 60);
static_assert(sizeof(TRACK_DELTA_DEPTH_TRIPLE) == 6);
static_assert(sizeof(TRACK) == 131072);
