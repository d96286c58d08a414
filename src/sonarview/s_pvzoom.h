// Plumbview zoom window: the magnified picture around the sonar cursor in a down-looking
// imaging pane. Every zoom column is rebuilt from the raw stored columns of the imaging beams
// (interpolated between the two stored pings either side of the wanted position), combined,
// sharpened and coloured like the full-size picture, into a zoom bitmap; the information
// layer then places that bitmap beside the cursor with its frame and cursor ticks.
//
// View task only: the plumbview draw callbacks rebuild the bitmap and the active-cursor layer
// draws it, both on the view task's thread, so PvZoomWin needs no lock of its own. The
// rebuild holds RES_S_INFO (28) and takes RES_TSU (27) inside it for each stored column read:
// the view lock first, then the store's.
#pragma once

#include "graphics/g_bitmap.h"
#include "sonarview/s_grayscale.h"
#include "system/layer_id.h"
#include "system/types.h"

struct tag_WINDOW_SPECIFICATION;

// Size of the zoom bitmap at start, and the bytes of the buffer it is re-created over: a
// zoom of half an 800 x 480 pane (392 x 232) fits.
inline constexpr U32 PV_ZOOM_WIDTH = 320;
inline constexpr U32 PV_ZOOM_HEIGHT = 240;
inline constexpr U32 PV_ZOOM_BUFFER_BYTES = 192000;

// The zoom window. Edges are screen pixels, y upward; ptWindow is the lower-left corner of the
// zoom picture on the screen. Bitmap row j (counted from the top of its buffer) holds the zoom
// row j counted from the window's lower edge, so pixel (i, j) goes to screen (x + i, y + j).
typedef struct tag_FV_ZOOM_WINDOW_TYPE {
  BOOLEAN bActive;       // a zoom picture is valid
  BOOLEAN bForceUpdate;  // rebuild on the next call even if nothing moved
  S32 s32Width;          // size of the plumbview pane
  S32 s32Height;
  S32 s32LeftEdge;
  S32 s32RightEdge;
  S32 s32TopEdge;
  S32 s32TopOffset;      // set by the draw callback
  S32 s32BottomEdge;
  S32 s32ZoomWidth;      // size of the zoom bitmap
  S32 s32ZoomHeight;
  S32 s32ZoomFactor;     // 2, 4 or 6
  POINT ptWindow;
  POINT ptCursor;        // the cursor, in the plumbview part of the pane
  BITMAP* pBitmap;
  LAYER_ID eView;
  const GRAYSCALE_TABLE* pGrayScaleTable;
} FV_ZOOM_WINDOW_TYPE;

extern FV_ZOOM_WINDOW_TYPE PvZoomWin;

// Creates the 320 x 240 zoom bitmap over the zoom buffer in colour-table entry 0, marks the
// window inactive and asks for a rebuild. Called by the history task at its start.
void S_PVZOOM_vCreate(void);

// Resamples stored column u32Index of the imaging stores into zoom columns of s32WindowHeight
// bytes: left and right from the plumbview store (beam 4) on a true-plumbview transducer, else
// from the side stores (beams 2 and 3), and the down column from beam 1 when u32PVXducer is
// 34. Depth bounds are raw samples; the store's sample factor divides them. The columns are
// cleared first (the last byte of the right column stays 0) and stay cleared when a store is
// missing. Takes RES_TSU (27).
void T_N_HISTORY_vBuildPvZoomColumn(U32 u32Index, U8* pu8ZoomColumnL, U8* pu8ZoomColumnR, U8* pu8ZoomColumnD,
                                    S32 s32WindowHeight, S32 s32MinDepthL, S32 s32MaxDepthL, S32 s32MinDepthR,
                                    S32 s32MaxDepthR, U32 u32PVXducer);

// After a plumbview pane is drawn: when the cursor is active ('ICAC'), a zoom is chosen
// ('IPVZ' 1..3 for 2x, 4x, 6x) and the pane is a plumbview pane, rebuilds the zoom bitmap
// around the cursor unless nothing changed, and returns TRUE; otherwise marks the window
// inactive and returns FALSE. View task.
BOOLEAN T_N_HISTORY_bUpdatePvZoomWindow(struct tag_WINDOW_SPECIFICATION* psWindowSpec);

// When the down-looking imaging zoom window is open in this pane: draws the zoom window with
// its frame and cursor ticks, writes the zoom factor (and the top offset when asked) and
// returns TRUE; otherwise writes zeros and returns FALSE. Draws the cursor icon in the lower
// half of the chart + 2-D + plumbview right pane either way. Either pointer may be null.
BOOLEAN T_N_HISTORY_bDrawPvZoomWindow(BITMAP* pBitmap, struct tag_WINDOW_SPECIFICATION* psWindowSpec,
                                      S32* ps32ZoomFactor, S32* ps32TopOffset);
