// Chart task (task 13, CHARTTASK) and the chart panes: the chart palettes, the pane geometry
// every chart, popup and highway renderer receives, the chart view's draw callback with its
// saved background, vessel offset, auto range and GPS error states, and the grid and scale
// bar of the pane background.
#pragma once

#include "graphics/g_bitmap.h"
#include "graphics/g_fonts.h"
#include "platform/chartkit/chartkit.h"
#include "screen/t_view.h"
#include "system/types.h"

// Geometry of one chart pane, built on the stack for each draw.
typedef struct tag_NAV_VIEW_INFO {
  BITMAP* pBitmap;          // the frame bitmap, clip set to the pane
  GR_CONTEXT GrContext;     // chart kit context over the same pixels
  POINT ptBoatMM;           // boat, Mercator metres
  float fBoatHeading;       // degrees
  POINT ptCenterMM;         // position drawn at CenterOffset
  POINT CenterOffset;       // pixel (y up) of ptCenterMM
  float fHeading;           // boat heading, or the cursor's heading while the cursor is active
  S32 nChartRotation;       // whole degrees 0..359, 0 north up
  GP_ROTCONTEXT RotContext; // set to nChartRotation
  S32 nWindowWidth;
  S32 nWindowHeight;
  S32 nChartScale;          // 9..23
  S32 nPixelsPerMMM;        // 2^(32 - scale): pixels per Mercator metre, 20 fraction bits
  S32 nEyeOffsetMM;         // highway view only
  S32 nHorizonMM;           // perspective drawings only
  BOOLEAN bCursorActive;
  BOOLEAN bOldEyes;
  U32 u32BackgroundDraw;    // the pane's background under the overlay: a number that changes with
                            // every fresh draw of it; 0 when unknown (the overlay compares its pixels)
  void (*pfnPendingBackground)(BITMAP*);  // set while the pane's saved background is not yet in the
                                          // frame: the overlay restores it through this before it
                                          // draws, or covers the pane with its kept layer
} NAV_VIEW_INFO;

// Chart scale steps and the scale a setting read from the store is brought into.
constexpr S32 CHART_SCALE_MIN = 9;
constexpr S32 CHART_SCALE_MAX = 23;
S32 T_CHART_nClampScale(S32 nScale);

// Width of the data-box column at the left edge with the data box option "Boxes".
constexpr S32 CHART_DATA_BOX_WIDTH = 160;
// Data box option SDBO.
constexpr U32 CHART_DATA_BOX_OFF = 0;
constexpr U32 CHART_DATA_BOX_OVERLAY = 1;
constexpr U32 CHART_DATA_BOX_BOXES = 2;

// Task body of task 13.
void T_CHART_vMain(void);

// Background draw callback of the chart layers.
void T_CHART_vDrawChartView(BITMAP* pBitmap, WINDOW_SPECIFICATION* psWindowSpec);

// Updates the GPS state, fetches the boat position and heading; TRUE when the pane may be drawn.
BOOLEAN T_CHART_bCheckErrorConditions(S32* pnBoatLat, S32* pnBoatLon, float* pfBoatHeading);
// TRUE when a receiver reports but its fix is unusable.
BOOLEAN T_CHART_bGPSNoFix(void);
// Scale step that shows both points in a pane of xSize x ySize pixels.
S32 T_CHART_sGetAutoRangeScale(POINT* pptBoatMM, POINT* pptWaypoint, U32 xSize, U32 ySize);
// The next draw repaints the background.
void T_CHART_vReRenderAll(void);
// No base-map buffer exists here: returns null.
void* T_CHART_vpAlloc(void);
// The data box option the chart task holds (SDBO).
U32 T_CHART_u32DataBoxOption(void);

// Auto zoom by speed (nothing in the running system changes the scale through it).
S32 T_CHART_s32GetSpeedRange(float fSpeedOverGroundMPH);
S32 T_CHART_s32GetAutoZoomScale(void);
BOOLEAN T_CHART_bCrossSpeedRange(void);
S32 T_CHART_s32GetChartOrientationAngle(BOOLEAN bCursorActive);

// Grid and scale bar of the pane background.
void T_CHART_vRenderLatLonLines(NAV_VIEW_INFO* pNVI);
BOOLEAN T_CHART_bRenderLatLonPair(NAV_VIEW_INFO* pNVI, S32 nLimitsMM, U32 Datum, double WLatDeg,
                                  double WLonDeg);
void T_CHART_vRenderChartScale(NAV_VIEW_INFO* pNVI, S32 nXPosition, S32 nYPosition,
                               const FONT_DEF* pFont);
void T_CHART_vRenderChartScaleOnRight(NAV_VIEW_INFO* pNVI, S32 nXPosition, S32 nYPosition,
                                      const FONT_DEF* pFont);
// Kit colour of a grid line at a latitude or longitude: 16 whole degree, 17 whole minute, 18 other.
S32 T_CHART_nGridLineColor(double dDegrees);
// Grid spacing in degrees for a scale step (clamped to 9..23).
double T_CHART_dGridSpacing(S32 nChartScale);

// Highway (perspective) view: the water ahead seen from behind and above the boat, heading
// up. Draw callback of the bird's-eye panes (view task).
void T_CHART_vDrawHighwayView(BITMAP* pBitmap, WINDOW_SPECIFICATION* psWindowSpec);
// Sets CenterOffset, nEyeOffsetMM and nPixelsPerMMM of the highway pane from nChartScale and
// the pane's columns, and publishes them (IBCX, IBCY, IBEO, IBPM) with the right edge (IBCR).
void T_CHART_vCalculateHighwayParameters(NAV_VIEW_INFO* pNVI, S32 s32ClipLeft, S32 s32ClipRight, LAYER_ID eView);
// The part of the line y = nY (x = nX), Mercator metres from the centre, that lies in the
// visible region of the highway view; TRUE when it is not empty.
BOOLEAN T_CHART_bPerspectiveLimitsX(S32 nY, S32* nMinX, S32* nMaxX, GP_ROTCONTEXT* pRotContext, S32 nEyeOffsetMM);
BOOLEAN T_CHART_bPerspectiveLimitsY(S32 nX, S32* nMinY, S32* nMaxY, GP_ROTCONTEXT* pRotContext, S32 nEyeOffsetMM);
// Eye offset 2^(scale - 6) Mercator metres and pixel scale ((859 - x0) / 60) x 2^(32 - scale).
S32 T_CHART_nCalculateHighwayEyeOffsetMM(S32 nChartScale);
S32 T_CHART_nCalculateHighwayPixelsPerMMM(S32 nChartScale);
// The 17 latitude and 17 longitude lines around the centre, in perspective.
void T_CHART_vRenderHighwayGrid(NAV_VIEW_INFO* pNVI);
// The sky band (rows 375..479) across the bitmap's clip columns, with its gap above the
// horizon around nCenterX.
void T_CHART_vRenderHighwaySky(BITMAP* pBitmap, S32 nCenterX);

// The small chart of the editors' and the waypoint manager's preview: turned on while a window
// shows one, and drawn into the window's preview pane centred on pChartCenterPosition with the
// navigation items listed in pTwrItemsToShow (ended by 0xFFFF).
void T_CHART_vEnableChartInPopupWindow(BOOLEAN bEnable);
void T_CHART_vDrawChartInPopupWindow(BITMAP* pBitmap, WINDOW_SPECIFICATION* psWindowSpec, POINT* pChartCenterPosition,
                                     U16* pTwrItemsToShow);
