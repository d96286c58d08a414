// The chart kit's graphics layer: the drawing operations the chart panes and the navigation
// overlays use. A graphics context draws into a 16-bit RGB565 buffer whose logical
// coordinates have y growing upward (logical row y is buffer row height - 1 - y), clipped
// to an inclusive clip area. Colours are kit palette entries (the palette is a window of
// the colour table set with gr_SetColorPalette) or direct RGB565 values with bit 31 set.
// Line patterns and palette bitmaps are registered once by number and then printed or used
// by any context. The rotation context carries an angle with its sine and cosine x 1024.
//
// Every operation returns GR_SUCCESS or an error code; on an error the context keeps its
// previous state. A context belongs to one thread; the registrations and the palette
// pointer may be set from another thread.
#pragma once

#include <cstdint>

typedef std::uint32_t GR_RESULT;
constexpr GR_RESULT GR_SUCCESS = 0x80000000u;
constexpr GR_RESULT GR_ERR_PARAM = 0x00000001u;           // an argument out of its range
constexpr GR_RESULT GR_ERR_NOT_REGISTERED = 0x00000002u;  // no pattern or bitmap under that number

// Drawing tools (gr_SetDrawingTool).
constexpr std::int32_t STD_PEN = 0;  // one-pixel lines
constexpr std::int32_t BRUSH = 1;    // lines drawn with a square brush of the pixel size

// Number of kit palette entries (colour-table entries 148..195 on this unit).
constexpr std::int32_t GR_PALETTE_SIZE = 48;
// Pattern numbers 0..GR_MAX_PATTERNS-1 and bitmap numbers 0..GR_MAX_BITMAPS-1 may be registered.
constexpr std::int32_t GR_MAX_PATTERNS = 64;
constexpr std::int32_t GR_MAX_BITMAPS = 16;
// Largest registered bitmap side.
constexpr std::int32_t GR_MAX_BITMAP_SIDE = 64;

// Rotation context: the angle (degrees in -180..180, and radians) and its integer sine and
// cosine scaled by 1024, truncated toward zero. The navigation math reads only the two
// integer fields.
typedef struct tag_GP_ROTCONTEXT {
  std::int32_t IntSinAngle;
  std::int32_t IntCosAngle;
  double AngleDeg = 0.0;
  double AngleRad = 0.0;
} GP_ROTCONTEXT;

// Graphics context over one pixel buffer. Fields are the kit's own; callers use the
// operations below.
typedef struct tag_GR_CONTEXT {
  std::uint16_t* pBuffer;
  std::int32_t nWidth;   // also the row pitch in pixels
  std::int32_t nHeight;
  std::int32_t nClipLeft, nClipBottom, nClipRight, nClipTop;  // inclusive, logical
  std::int32_t nPenX, nPenY;
  std::int32_t nColor;        // as given to gr_SetColor
  std::int32_t nTool;         // STD_PEN or BRUSH
  std::int32_t nPixelSize;    // 1..3
  std::uint8_t bPattern;  // patterned lines on
  std::int32_t nPatternType;
  std::int32_t nPatternIndex;  // phase the pattern restarts at
  std::uint32_t u32Phase;       // phase of the next pixel, 0..63
  std::int32_t nBitmapZoomX, nBitmapZoomY;
  std::int32_t nBitmapDirection;
  std::uint8_t bTransparent;
  std::int32_t nTranspIndex;
} GR_CONTEXT;

// ---- Kit-wide set-up ------------------------------------------------------------------

// Points the kit palette at pPalette (GR_PALETTE_SIZE entries, read at each draw, so a
// rewritten colour table shows at the next line). Null detaches it: palette colours then
// draw as 0.
GR_RESULT gr_SetColorPalette(const std::uint16_t* pPalette);

// Registers the 8 x 8 line pattern nType: au8Rows[r] bit 7 - c is phase 8r + c; a 1 draws
// the pixel. Re-registering a number replaces it.
GR_RESULT gr_InitPattern(std::int32_t nType, const std::uint8_t au8Rows[8]);

// Registers a palette bitmap under nNumber: nWidth x nHeight kit palette indices, row by
// row from the top row. Sides 1..GR_MAX_BITMAP_SIDE. Re-registering replaces it.
GR_RESULT gr_InitBitmap(std::int32_t nNumber, std::int32_t nWidth, std::int32_t nHeight, const std::uint8_t* pu8Indices);

// Removes every registered pattern and bitmap (tests).
void gr_ClearRegistrations(void);

// ---- Graphics context -----------------------------------------------------------------

// Draws into pu16Buffer of nWidth x nHeight pixels (pitch nWidth): clip area the whole
// buffer, pen at (0, 0), pen tool of size 1, colour 0, patterns off at phase 0, bitmaps 1:1
// upright, transparency off with index 15.
GR_RESULT gr_InitGC(GR_CONTEXT* pGC, std::int32_t nWidth, std::int32_t nHeight, std::uint16_t* pu16Buffer);

// Clip area nLeft..nLeft+nWidth-1 by nBottom..nBottom+nHeight-1, cut to the buffer. An
// empty result is GR_ERR_PARAM and leaves the area unchanged.
GR_RESULT gr_SetClipArea(GR_CONTEXT* pGC, std::int32_t nLeft, std::int32_t nBottom, std::int32_t nWidth, std::int32_t nHeight);
// The clip area in force: inclusive left, bottom, right and top.
GR_RESULT gr_GetClipArea(const GR_CONTEXT* pGC, std::int32_t* pnLeft, std::int32_t* pnBottom, std::int32_t* pnRight, std::int32_t* pnTop);

// k >= 0: kit palette entry k (0..GR_PALETTE_SIZE-1); negative (bit 31 set): the RGB565
// value in the low 16 bits.
GR_RESULT gr_SetColor(GR_CONTEXT* pGC, std::int32_t nColor);

GR_RESULT gr_SetDrawingTool(GR_CONTEXT* pGC, std::int32_t nTool);   // STD_PEN or BRUSH
GR_RESULT gr_SetPixelSize(GR_CONTEXT* pGC, std::int32_t nSize);     // 1..3

GR_RESULT gr_SetPatternStatus(GR_CONTEXT* pGC, std::int32_t nOn);   // 0 off, 1 on
GR_RESULT gr_SetPatternType(GR_CONTEXT* pGC, std::int32_t nType);   // a registered pattern
// Phase (0..63) the pattern starts at; also restarts the pattern there.
GR_RESULT gr_SetPatternIndex(GR_CONTEXT* pGC, std::int32_t nIndex);
// The next line starts the pattern again at its index. Without a reset the phase runs on
// across consecutive lines, so a polyline keeps one continuous pattern.
GR_RESULT gr_ResetPattern(GR_CONTEXT* pGC);

GR_RESULT gr_SetBitmapZoom(GR_CONTEXT* pGC, std::int32_t nZoomX, std::int32_t nZoomY);  // 1..8 each
GR_RESULT gr_SetBitmapDirection(GR_CONTEXT* pGC, std::int32_t nDirection);     // 0 (upright) only
// Transparency on (1) or off (0); with it on, pixels of index nIndex are not printed.
GR_RESULT gr_SetTranspAttr(GR_CONTEXT* pGC, std::int32_t nOn, std::int32_t nIndex);

GR_RESULT gr_SetAbsPenPos(GR_CONTEXT* pGC, std::int32_t nX, std::int32_t nY);

// Line from the pen to (nX, nY), both ends included, in the current colour, tool, size and
// pattern, clipped to the clip area; the pen ends at (nX, nY). Ends far outside the buffer
// are clipped analytically before the line is rasterised. A solid one-pixel line lands on
// exactly the pixels G_LINE_vDraw draws between the same points.
GR_RESULT gr_DrawAbsLine(GR_CONTEXT* pGC, std::int32_t nX, std::int32_t nY);

// Prints registered bitmap nNumber with its lower-left corner at the pen, zoomed, clipped.
// nType is reserved (0).
GR_RESULT gr_PrintBitmapWithType(GR_CONTEXT* pGC, std::int32_t nNumber, std::int32_t nType);

// ---- Rotation -------------------------------------------------------------------------

// Angle 0: sine 0, cosine 1024.
GR_RESULT gr_ResetRotationContext(GP_ROTCONTEXT* pRot);

// Sets the angle dDegrees, folded into -180..180; the integer sine and cosine are the
// double values x 1024 truncated toward zero (30 degrees gives 511 and 886).
GR_RESULT gr_SetRotationAngle(GP_ROTCONTEXT* pRot, double dDegrees);

// Turns the point (*pnX, *pnY) back by the context's angle: the inverse of the rotation the
// chart applies (x cos + y sin, y cos - x sin, rounded, 64-bit products). A screen offset
// becomes the north-up offset it shows.
GR_RESULT gr_PutStraightPoint(const GP_ROTCONTEXT* pRot, std::int32_t* pnX, std::int32_t* pnY);
