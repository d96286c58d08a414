// Chart info boxes: the render functions of the navigation task's readout boxes (158 x 94
// at the lower-left corner *ppt, y up) that the information layer calls on the view task's
// thread when a data-box slot holds one of their items, the large-digit clock box, and the
// AM/PM suffix of the clock texts.
#pragma once

#include <ctime>

#include "graphics/g_bitmap.h"
#include "screen/t_view.h"
#include "system/fourcharid.h"
#include "system/types.h"
#include "ui/t_info.h"

// Direction that moves the anchor of the waypoint-over-time-to-go box one box to the right.
inline constexpr VIB_DIRECTION VIBD_RIGHT = static_cast<VIB_DIRECTION>(2);

// Clears the 20-byte buffer and, unless SITF is missing or 4 (24-hour clock), writes the
// suffix of the hour: "AM" (0..11) or "PM" in the 8-bit languages, the language's "am" or
// "pm" (at most 20 bytes with its zero unit) in the wide ones.
void IBRF_vAddAmPm(char* pcBuffer, const struct tm* pTime);
// Draws the clock box of the large-digit view in the rectangle (lower-left *ppt).
void IBRF_vRenderTimeOnlyMegaInfoBox(BITMAP* pBitmap, POINT* ppt, U32 nLang, S32 nWidth, S32 nHeight);

// 'BPOS': latitude over longitude ('ILTD', 'ILND'); an invalid position blinks, and a
// position never written leaves the slot empty.
void IBRF_vRenderPositionInfoBox(BITMAP* pBitmap, POINT* ppt, VIB_DIRECTION eDirection, U32 nLang);
// 'BTIM': time with seconds and AM/PM over the date ('IDTM').
void IBRF_vRenderTimeDateInfoBox(BITMAP* pBitmap, POINT* ppt, VIB_DIRECTION eDirection, U32 nLang);
// 'BTMO': large time with its label.
void IBRF_vRenderTimeOnlyInfoBox(BITMAP* pBitmap, POINT* ppt, VIB_DIRECTION eDirection, U32 nLang);
// 'BSUN': today's sunrise over sunset at the boat's position. Nothing without a valid
// position and time.
void IBRF_vRenderSunriseSunsetInfoBox(BITMAP* pBitmap, POINT* ppt, VIB_DIRECTION eDirection, U32 nLang);
// 'BMPH': dates of the next new moon, first quarter, full moon and last quarter. Nothing
// without a valid position and time.
void IBRF_vRenderMoonPhaseInfoBox(BITMAP* pBitmap, POINT* ppt, VIB_DIRECTION eDirection, U32 nLang);
// Two leg values, blank unless navigating: 'QCTD' IXTE/IDTG, 'QTSP' ITTG/ISPD, 'QCOS'
// ICMG/ISMG, 'QTOC' ITRK/ICMG.
void IBRF_vRenderCrossTrackOverErrorDistanceToGoInfoBox(BITMAP* pBitmap, POINT* ppt, VIB_DIRECTION eDirection,
                                                        U32 nLang);
void IBRF_vRenderTimeToGoOverSpeedInfoBox(BITMAP* pBitmap, POINT* ppt, VIB_DIRECTION eDirection, U32 nLang);
void IBRF_vRenderCourseMadeGoodOverSpeedMadeGoodInfoBox(BITMAP* pBitmap, POINT* ppt, VIB_DIRECTION eDirection,
                                                        U32 nLang);
void IBRF_vRenderCurrentTrackOverCourseMadeGoodInfoBox(BITMAP* pBitmap, POINT* ppt, VIB_DIRECTION eDirection,
                                                       U32 nLang);
// 'QWTG': the destination's name over the time to go; VIBD_RIGHT moves *ppt right by 158.
void IBRF_vRenderWayPointOverTimeToGoInfoBox(BITMAP* pBitmap, POINT* ppt, VIB_DIRECTION eDirection, U32 nLang);
// Three rows, the waypoint in the middle ("NEXT": the one steered to, "END": the route's
// last; "---" when not navigating): 'QDTG' ITTG/IDTG, 'QETA' IETA/IDTG, 'QDTF' ITTF/IDTF,
// 'QETF' IETF/IDTF.
void IBRF_vRenderDistanceToGoOverTimeToGoInfoBox(BITMAP* pBitmap, POINT* ppt, VIB_DIRECTION eDirection, U32 nLang);
void IBRF_vRenderDistanceToGoOverEstimatedTimeArrivalInfoBox(BITMAP* pBitmap, POINT* ppt, VIB_DIRECTION eDirection,
                                                             U32 nLang);
void IBRF_vRenderDistanceToGoOverTimeToGoFinalInfoBox(BITMAP* pBitmap, POINT* ppt, VIB_DIRECTION eDirection,
                                                      U32 nLang);
void IBRF_vRenderDistanceToGoOverEstimatedTimeArrivalFinalInfoBox(BITMAP* pBitmap, POINT* ppt,
                                                                  VIB_DIRECTION eDirection, U32 nLang);

// The shared layouts: two values, and three rows with a waypoint in the middle.
void T_NAV_INFOBOX_vRenderDualInfoBox2(BITMAP* pBitmap, POINT* ppt, U32 nLang, FOURCHARID fcidUpper,
                                       FOURCHARID fcidLower);
void IBRF_vRender3RowWaypointInfoBox955(BITMAP* pBitmap, POINT* ppt, U32 nLang, const char* pMiddleRowLabelText,
                                        const char* pWaypointName, BOOLEAN bShowWaypointIcon, FOURCHARID TopFcid,
                                        FOURCHARID BottomFcid, U8 u8Icon);
