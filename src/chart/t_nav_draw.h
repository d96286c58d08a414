// Figures of the chart overlay drawn by the navigation module on the view task: the own
// boat, the AIS targets, the rings and zones around the boat and the route, tracks and
// routes, and the waypoint symbols. Each draws into the pane of *pNVI through its bitmap and
// its chart kit context, and leaves the kit's pen tool and size at STD_PEN, 1 after a figure
// drawn with the brush (except the highway polyline).
#pragma once

#include <cstddef>
#include <vector>

#include "chart/t_chart.h"
#include "graphics/g_icon.h"
#include "nav/nav_records.h"
#include "nav/t_nmea_ais.h"
#include "system/types.h"

// The own boat: resting symbol, or the symbol turned to the heading with the course
// projection line (SCCP), the heading line and, with the cursor active, the cursor line.
// Locks nothing.
void T_NAV_vRenderBoat(NAV_VIEW_INFO* pNVI);
// The radius in pixels of a disc round the boat's pixel that the boat symbol, as
// T_NAV_vRenderBoat would draw it now, covers with opaque pixels; 0 when it covers none (the
// moving or no-fix symbol, a compass, the boat outside the pane). Locks nothing.
S32 T_NAV_nBoatCoverRadius(const NAV_VIEW_INFO* pNVI);

// Every target of the AIS pool near the pane: ship icon by class and state, course line,
// CPA vectors of a target in alarm, label. The caller holds RES_AIS_DATA (after RES_NAV_DATA).
void T_NAV_vRenderAisTargets(NAV_VIEW_INFO* pNVI);
// The eight classes of AIS target icons, by the ITU-R M.1371 ship-and-cargo type.
enum AIS_SHIP_CLASS : U8 {
  AIS_SHIP_DREDGE, AIS_SHIP_CARGO, AIS_SHIP_PASSENGER, AIS_SHIP_TUG,
  AIS_SHIP_LAW, AIS_SHIP_TOW, AIS_SHIP_SAIL, AIS_SHIP_UNKNOWN, AIS_SHIP_CLASS_COUNT
};
AIS_SHIP_CLASS T_NAV_eAisShipClass(U8 u8Type);
// An AIS target's icon as received, stale (not heard for over ten minutes) and in alarm.
struct AIS_TARGET_ICONS {
  const ICON* pNormal;
  const ICON* pGrey;
  const ICON* pRed;
};
// The icon for the target's state: red in alarm, grey when stale, else the normal one.
const ICON* T_NAV_pAisTargetIcon(const AIS_TARGET_ICONS& icons, const ais_DeviceInfo* pTarget);

// The three labelled range rings around the position *pptWaypointMM.
void T_NAV_vRenderRangeRings(NAV_VIEW_INFO* pNVI, const POINT* pptWaypointMM);
// The ground area that the bird's-eye pane shows, from its published geometry.
void T_NAV_vRenderBirdsEyeOutline(NAV_VIEW_INFO* pNVI);
// The drift circle of radius fDistance metres around *pptCentreMM.
void T_NAV_vRenderDriftCircle(NAV_VIEW_INFO* pNVI, float fDistance, const POINT* pptCentreMM);
// The arrival circle (fArrival metres, 0 off) and the off-course corridor (fOffCourse
// metres, 0 off) of the current leg, which ends at route point u32Inip. Nothing while the
// continuous navigation flag CCNC is set. The caller holds RES_NAV_DATA.
void T_NAV_vRenderArrivalAndOffCourse(NAV_VIEW_INFO* pNVI, float fArrival, float fOffCourse, U32 u32Inip);

// ---- Line work (t_nav_route_render.cpp). The caller holds RES_NAV_DATA.

// A polyline of points relative to the pane centre (Mercator metres) in the kit's current
// colour and tool, clipped to the square of 800 pixels around the centre; a point back
// inside after leaving it only moves the pen.
void T_NAV_vRenderPolyLineMM(POINT* pPoints, S32 nCount, NAV_VIEW_INFO* pNVI);
// The same in the highway view: clipped to the visible region, drawn with the brush at
// pixel size 2, which it leaves set.
void T_NAV_vRenderPerspectivePolyLineMM(POINT* pPoints, S32 nCount, NAV_VIEW_INFO* pNVI);
// One track, flat and in the highway view: style 0 points, 1 patterned, 2 solid, 3 two
// pixels wide; u32Color a kit palette entry, swapped for the palette SPAL. The current
// track is hidden while SCTV is FALSE and runs on to the boat.
void T_NAV_vRenderTrack(TRACK* pTrack, NAV_VIEW_INFO* pNVI, BOOLEAN bCurrentTrack, U32 u32Style, U32 u32Color);
// Where the last T_NAV_vRenderTrack of a current track began its line to the boat (pixel);
// FALSE when that draw drew no such line. View task.
BOOLEAN T_NAV_bCurrentTrackRunStart(POINT* pStart);
// What T_NAV_vRenderTrack draws of the current track pTrack in style u32Style in the flat
// pane, but for the line to the boat: its kit operations (x, y and kind each), then whether
// that line would follow and the pixel it would start from. Equal figures draw the same
// pixels in the same pane and style (a point added on the pixel of the one before draws
// nothing new). Kept while the track, the pane and the style stay the same; view task,
// under RES_NAV_DATA.
const std::vector<S32>& T_NAV_vecCurrentTrackFigure(const TRACK* pTrack, const NAV_VIEW_INFO* pNVI, U32 u32Style);
void T_NAV_vRenderPerspectiveTrack(TRACK* pTrack, NAV_VIEW_INFO* pNVI, BOOLEAN bCurrentTrack, U32 u32Style,
                                   U32 u32Color);
// Saved track u16Index, flat, as T_NAV_vRenderTrack draws it once loaded; the track is
// loaded and projected again only when its file, its style or the pane changed since the
// last time. Nothing for a track without points.
void T_NAV_vRenderSavedTrack(U16 u16Index, NAV_VIEW_INFO* pNVI, U32 u32Style, U32 u32Color);
// Saved track u16Index in the highway view, as T_NAV_vRenderPerspectiveTrack draws it once
// loaded, kept the same way (its file, its style, the pane and the eye distance).
void T_NAV_vRenderSavedPerspectiveTrack(U16 u16Index, NAV_VIEW_INFO* pNVI, U32 u32Style, U32 u32Color);
// The route being navigated: skipped and passed legs, the current leg and the legs ahead,
// or only the direct line once a continuous navigation reached its end; with the cursor
// active, a dashed line from the destination to the pane centre.
void T_NAV_vRenderRoute(NAV_VIEW_INFO* pNVI);
// In the highway view, the legs of the travelled saved route that the active route skips.
void T_NAV_vRenderPerspectiveSkipedLeg(const ROUTE* pRoute, NAV_VIEW_INFO* pNVI);
// A saved route with the name of the newest route starting at its first waypoint.
void T_NAV_vRenderSavedRoute(const ROUTE* pRoute, NAV_VIEW_INFO* pNVI, BOOLEAN bHighlightedRoute);
// A route in the chart popup window.
void T_NAV_vRenderRouteForPopupWindow(const ROUTE* pRoute, NAV_VIEW_INFO* pNVI);

// ---- Point symbols (t_nav_wpt_render.cpp). The caller holds RES_NAV_DATA.

// One waypoint (slot nIndex) of kind waypoint, temporary or man overboard: its icon (the
// decluttered symbol when s32DeclutterWaypoint is -1 and decluttering is on, the start
// symbol for the first waypoint of the active route), casting rings and name, shortened to
// the room s32DeclutterWaypoint leaves (Mercator metres; 0 or 0x7FFFFFFF no limit). With
// proximity flags on, adds it to the proximity list at scale 16 or finer and 15 m/s or less.
void T_NAV_vRenderWaypoint(S32 nIndex, const WAYPOINT* pWaypoint, NAV_VIEW_INFO* pNVI, S32 s32DeclutterWaypoint);
// The label of a waypoint name (its shown bytes, ended) for a room of W pixels (0 no
// limit) beside an icon nIconWidth wide, in the size-14 face: the whole name, the longest
// start that fits followed by "...", or nothing (empty) when not even "..." fits.
void T_NAV_vWaypointLabel(const char* pName, S32 W, S32 nIconWidth, char* pOut, size_t nOut);
// Casting rings (SNCR metres) around the pixel *pt, at scale 12 and finer.
void T_NAV_vDrawCastingRings(NAV_VIEW_INFO* pNVI, POINT* pt);
// The 6 x 6 grid of scale-bar cells around the grid waypoint IGWP, turned by SNGA.
void T_NAV_vRenderWaypointGrid(NAV_VIEW_INFO* pNVI);
// A flag at the pixel *pt showing WP_Dist metres in the distance units SUDS.
void T_NAV_vDrawProximityFlag(NAV_VIEW_INFO* pNVI, POINT* pt, float WP_Dist);
// The flag's text for WP_Dist metres (narrow).
void T_NAV_vFormatProximityDistance(float WP_Dist, char* pcOut, size_t nOut);

// The proximity list the waypoints fill during one overlay draw: cleared before the
// waypoints are drawn; the ids listed so far and their count.
void T_NAV_vClearProximityList(void);
U32 T_NAV_u32GetProximityList(const U16** ppu16Ids);
// Keeps only the first u32Count entries (the flags actually drawn).
void T_NAV_vCutProximityList(U32 u32Count);

// One waypoint of the proximity list, as the overlay sorts them.
typedef struct tag_NAV_PROXIMITY_RECORD {
  float fBoatDistance;    // metres from the boat
  float fCenterDistance;  // metres from the pane centre
  S32 x;                  // the waypoint's pixel
  S32 y;
} NAV_PROXIMITY_RECORD;

// qsort comparisons of proximity records by distance from the boat and from the pane centre,
// ascending: -1, 0 or 1, and -1 when either distance is not a number.
S32 T_NAV_iProximitySortBoat(const void* a, const void* b);
S32 T_NAV_iProximitySortCenter(const void* a, const void* b);
