// Fixed-point 3-D renderer, drawing half: clipping of textured quads and line strips, scan
// conversion into the display's scan table, the textured span filler and the line drawer.
// The drawing calls use the vertices of the last tsDisplay_ProcessVertices and the matrices
// of the last tsDisplay_CombineMatrices. Pixels go to the 16-bit back buffer (row r starts
// RenderPitch x r bytes into it); nothing outside Width x Height is ever written.
#pragma once

#include "graphics/3d/ts_display.h"

// Draws count / 4 quads; each takes four entries of indices into TVerts/SVerts, textured
// with CurTexturePtr (tiled 512 x 512 RGB565; nothing is drawn without one). A quad whose
// indices lie outside the vertex arrays is skipped.
void tsDisplay_DrawTextureQuad(tsDisplay* d, S32 count, const S32* indices);

// Draws the line strip through count entries of indices (count - 1 segments) in the low 16
// bits of CurColor. A segment with an index outside the vertex arrays is skipped.
void tsDisplay_DrawLineStrip(tsDisplay* d, S32 count, const S32* indices);

// Records the polygon edge v0-v1 (screen vertices) in the scan table.
void tsDisplay_CalcScans(tsDisplay* d, const tsVertex* v0, const tsVertex* v1);

// Fills every recorded row that has two crossings or more, then empties the table.
void tsDisplay_DrawScans(tsDisplay* d);

// Draws a line from (x0, y0) to (x1, y1), 16.16 pixels held inside the target; the second
// end itself is not written.
void tsDisplay_DrawLine(tsDisplay* d, S32 x0, S32 y0, S32 x1, S32 y1, U32 color);
