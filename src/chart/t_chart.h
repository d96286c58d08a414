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

// Highway (perspective) view: fills its pane with the highway background until it is built.
void T_CHART_vDrawHighwayView(BITMAP* pBitmap, WINDOW_SPECIFICATION* psWindowSpec);
