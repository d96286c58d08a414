// Text over the sonar pictures: the depth scale (upper and lower range at the window's top
// and bottom corners, with a mark for a range set by hand), the evenly spaced depth lines
// with their labels, and the labels naming the operating frequency of the beam shown.
// Labels sit in half-transparent dark boxes. Drawn by the sonar draw callbacks on the view
// task's thread, after the history picture has been copied.
#pragma once

#include "graphics/g_bitmap.h"
#include "graphics/g_truetype.h"
#include "sonar/s_transducer.h"
#include "system/types.h"

// Colour of the label boxes and the alpha vector of their transparency.
inline constexpr COLOR SONAR_LABEL_BOX_COLOR = 0x3A08;
inline constexpr U32 SONAR_LABEL_ALPHA_VECTOR = 0x333333;

// The bold face of the given pixel size in the current language's form (the Unicode face in
// the UTF-16 languages).
const FONT_DEF* S_DEPTHSCALE_pBoldFont(U32 u32Size);

// A label box: (u32Width x u32Height) from its lower-left corner, colour 0x3A08 blended at
// the label alpha.
void S_DEPTHSCALE_vDrawLabelBox(BITMAP* pBitmap, S32 x, S32 y, U32 u32Width, U32 u32Height);

// Draws an ASCII text (widened in the UTF-16 languages) in colour-table entry 35 with its
// baseline-left corner at (x, y); returns nothing. S_DEPTHSCALE_u32TextWidth measures it.
void S_DEPTHSCALE_vPutText(BITMAP* pBitmap, S32 x, S32 y, const FONT_DEF* pFont, const char* pcAscii);
U32 S_DEPTHSCALE_u32TextWidth(const FONT_DEF* pFont, const char* pcAscii);

// The depth scale of a window whose picture occupies u32LeftPixel .. u32RightPixel and the
// top u32Height rows (less u32TopOffset): the upper and lower digits in label boxes at the
// right (or, with bDrawOnLeft, the left) edge, a three-line divider at the right edge unless
// suppressed or at x 799, and the manual-range mark. Records the boxes' left edge
// (S_DEPTHSCALE_u32ScaleBoxLeft) and, on the left, the x right of the upper box
// (S_DEPTHSCALE_u32Flasher2DZoomIconX).
void vDrawDepthScale(BITMAP* pBitmap, U32 u32LeftPixel, U32 u32RightPixel, U32 u32UpperDigits, U32 u32LowerDigits,
                     U32 u32Height, U32 u32TopOffset, BOOLEAN bManualFlag, BOOLEAN bSuppressDivider,
                     BOOLEAN bDrawOnLeft);

// u32DepthLines evenly spaced lines between the upper and lower digits (nothing when there
// are none or upper >= lower), each a line with a shadow row above and below and a label in
// tenths of the unit (whole units when the range has more units than half the height has
// pixels), on the right or with bDrawOnLeft on the left.
void vDrawDepthLines(BITMAP* pBitmap, U32 u32DepthLines, U32 u32LeftPixel, U32 u32RightPixel, U32 u32Height,
                     U32 u32TopOffset, U32 u32UpperDigits, U32 u32LowerDigits, BOOLEAN bDrawOnLeft);

// The variant for the combined plumbview window: single-row lines in entry 35 (entry 32 on
// the gray plumbview palette), labels on the right only.
void vDrawDepthLinesWhite(BITMAP* pBitmap, U32 u32DepthLines, U32 u32LeftPixel, U32 u32RightPixel, U32 u32Height,
                          U32 u32TopOffset, U32 u32UpperDigits, U32 u32LowerDigits);

// The value (in tenths of the unit) of depth line i (0 the deepest) of N between U and L
// whole units over a window u32Height high, and its label text ("12.5", "3", "0.5").
U32 S_DEPTHSCALE_u32DepthLineTenths(U32 i, U32 N, U32 U, U32 L, U32 u32Height);
void S_DEPTHSCALE_vFormatTenths(U32 u32Tenths, char* pcText, U32 u32Size);

// The 2-D frequency text for the selected transducer ('SSTS') and 2-D beam ('SSSV'), such as
// "83/200" or "200", with " kHz" when bAddUnits; empty when the beam choice has no frequency
// (then 'CCLO' is written FALSE) or a local chirp of another type is on. sFreq holds at
// least 64 bytes; nothing is written to a null sFreq.
void T_N_HISTORY_vGet2DFreqencyString(char* sFreq, U32 u32ChirpType, BOOLEAN bAddUnits);

// Draws the 2-D frequency label with its box's lower-left corner at (u32x, u32y) when the
// frequency label is on ('SCFB') and it ends at least 10 pixels before u32xEnd; writes
// 'CCLO' TRUE when drawn, FALSE when it did not fit.
void T_N_HISTORY_vDrawSonar2DFreqency(BITMAP* pBitmap, U32 u32x, U32 u32y, U32 u32xEnd, U32 u32ChirpType);

// The same for the imaging beams: the plumbview ('SPVF', 'YST2') or flankview ('SFVF',
// 'YST3') frequency, as a band on the wide-band transducers while 'SMPV' is 0.
void T_N_HISTORY_vDrawImagingFreqency(BITMAP* pBitmap, U32 u32x, U32 u32y, U32 u32xEnd, NET_SOURCE_TYPE eSourceType);

// The imaging label text that T_N_HISTORY_vDrawImagingFreqency draws (empty: none).
void S_DEPTHSCALE_vImagingFrequencyString(char* pcText, U32 u32Size, NET_SOURCE_TYPE eSourceType);

// The left edge of the last depth-scale boxes (frequency labels end there) and the x just
// right of the upper box of a scale drawn on the left.
U32 S_DEPTHSCALE_u32ScaleBoxLeft(void);
U32 S_DEPTHSCALE_u32Flasher2DZoomIconX(void);
