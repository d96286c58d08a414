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

// Table sizes of the store.
inline constexpr U16 NAV_MAX_SLOTS = 3000;
inline constexpr U16 NAV_MAX_ROUTES = 50;
inline constexpr U16 NAV_MAX_TRACKS = 50;
inline constexpr U16 NAV_MAX_ROUTE_POINTS = 50;
inline constexpr U16 NAV_ID_NONE = 0xFFFF;

// Slot status codes (bits 0-5 of a slot's first byte).
enum : U8 {
  WPT_STATUS_FREE = 0,
  WPT_STATUS_WAYPOINT = 1,
  WPT_STATUS_TEMPORARY = 2,
  WPT_STATUS_MOB = 3,
  WPT_STATUS_GROUP_HEADER = 16,
  WPT_STATUS_GROUP_BODY = 17,
  WPT_STATUS_GROUP_CLAIMED = 63,
};

// One slot of the slot table: a waypoint, or a group slot of the same size (28 bytes).
typedef struct tag_WAYPOINT {
  U8 u8Status : 6;      // slot status
  U8 bHide : 1;         // hidden on the chart
  U8 bWpNotShared : 1;  // kept local; 0 = shared
  U8 u8Icon;            // icon number
  U16 u16Depth;         // centimetres
  U32 u32DateTime;      // seconds since 1970; 0 = not set
  POINT pt;             // Mercator metres
  char sName[12];       // 8-bit text or UTF-16BE, NUL-ended when shorter
} WAYPOINT;

// A route (128 bytes). In use when nCount or u32DateTime is not 0.
typedef struct tag_ROUTE {
  U32 nCount : 30;       // waypoints, 0..50
  U32 bHide : 1;         // hidden on the chart
  U32 bRtNotShared : 1;  // kept local; 0 = shared
  U32 u32DateTime;       // seconds since 1970
  char sName[20];
  U16 anWaypoint[NAV_MAX_ROUTE_POINTS];  // slot indexes in travel order
} ROUTE;

// A set of item tables that stands in for the live store (an export image, items read
// from a card). Operations that take one act on the live store when it is null.
typedef struct tag_NAV_DATA_SPACE {
  WAYPOINT* pWaypoint;         // slot table (waypoints and group slots)
  ROUTE* pRoute;               // route table
  TRACK_HEADER* pTrackHeader;  // track headers (no track points)
  U16 u16WaypointCount;        // slots in pWaypoint
  U16 u16RouteCount;
  U16 u16TrackCount;
} NAV_DATA_SPACE;

// Header of every item file on flash (8 bytes, little-endian).
typedef struct tag_FILE_HEADER {
  U32 U32FSVersion;  // NAV_FILE_MAGIC
  U8 u8Type;         // NAV_TYPE_*
  U8 u8Version;      // 3 when written
  U16 u16Index;      // slot 0..2999, route or track 0..49
} FILE_HEADER;

// Header of a record of the navigation-data stream (host order once converted).
typedef struct tag_NAV_DATA_STRUCTURE_HEADER {
  U8 u8Type;
  U8 u8Version;
  U16 u16Size;
  U16 u16Index;
  U16 u16Reserved;
} NAV_DATA_STRUCTURE_HEADER;

inline constexpr U32 NAV_FILE_MAGIC = 147984;
inline constexpr U8 NAV_RECORD_VERSION = 3;
enum : U8 { NAV_TYPE_TRACK = 1, NAV_TYPE_SLOT = 2, NAV_TYPE_ROUTE = 3 };

// Older record layouts accepted from the stream: routes of versions 1 and 2, tracks of
// versions 0 to 2 (rings of 699 and 1,999 plain steps).
typedef struct tag_TRACK_DELTA_PAIR {
  S16 x;
  S16 y;
} TRACK_DELTA_PAIR;

typedef struct tag_ROUTE_V1 {
  U32 nCount : 30;
  U32 bHide : 1;
  U32 bRtNotShared : 1;
  U32 u32DateTime;
  U16 anWaypoint[20];
  char sName[20];
} ROUTE_V1;

inline constexpr U16 TRACK_V1_RING = 699;
inline constexpr U16 TRACK_V2_RING = 1999;

template <U16 N>
struct TRACK_OLD {
  U16 u16Count;
  U16 u16FirstDelta;
  U32 u32DateTime;
  POINT ptFirst;
  POINT ptLast;
  TRACK_DELTA_PAIR aDelta[N];
  char sName[20];
};
typedef TRACK_OLD<TRACK_V1_RING> TRACK_V1;
typedef TRACK_OLD<TRACK_V2_RING> TRACK_V2;

static_assert(sizeof(WAYPOINT) == 28);
static_assert(sizeof(ROUTE) == 128);
static_assert(sizeof(FILE_HEADER) == 8);
static_assert(sizeof(NAV_DATA_STRUCTURE_HEADER) == 8);
static_assert(sizeof(ROUTE_V1) == 68);
static_assert(sizeof(TRACK_V1) == 2840);
static_assert(sizeof(TRACK_V2) == 8040);
