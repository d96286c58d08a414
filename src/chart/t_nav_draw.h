// Figures of the chart overlay drawn by the navigation module on the view task: the own
// boat, the AIS targets, and the rings and zones around the boat and the route. Each draws
// into the pane of *pNVI through its bitmap and its chart kit context, and leaves the kit's
// pen tool and size at STD_PEN, 1 after a figure drawn with the brush.
#pragma once

#include "chart/t_chart.h"
#include "nav/nav_records.h"
#include "system/types.h"

// The own boat: resting symbol, or the symbol turned to the heading with the course
// projection line (SCCP), the heading line and, with the cursor active, the cursor line.
// Locks nothing.
void T_NAV_vRenderBoat(NAV_VIEW_INFO* pNVI);

// Every target of the AIS pool near the pane: ship icon by class and state, course line,
// CPA vectors of a target in alarm, label. The caller holds RES_AIS_DATA (after RES_NAV_DATA).
void T_NAV_vRenderAisTargets(NAV_VIEW_INFO* pNVI);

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

// A polyline of points relative to the pane centre (Mercator metres) with the kit's current
// pen; nothing for fewer than 2 points.
void T_NAV_vRenderPolyLineMM(POINT* pPoints, S32 nCount, NAV_VIEW_INFO* pNVI);
