// The colour table: 256 RGB565 entries that every screen names colours by. Sections of it
// are rewritten at run time by their owners to switch palettes (sonar 0..31, icon palette
// 80..95, chart 96..111 and 148..195, information 128..131, imaging 200..231); drawing
// looks the colours up when it draws, so a redraw shows the new palette. No lock guards
// the table: each section has a single writer task.
#pragma once

#include "system/types.h"

// The first entry of the table; read colours as gCOLOR_pcolColorTable[index].
extern COLOR* const gCOLOR_pcolColorTable;

// Values of the palette setting SPAL.
typedef enum {
  PALETTE1 = 1,
  PALETTE2 = 2,
  PALETTE3 = 3,
  PALETTE4 = 4,
  DEFAULT_PALETTE = PALETTE1,
} COLOR_PALETTE_ID;

// One entry that differs between the standard and the shop-demo palette.
typedef struct tag_POS_COLOR_VARIATION {
  U32 u32Index;
  COLOR colorStandard;
  COLOR colorPOS;
} POS_COLOR_VARIATION;

// Table entries of the sections named by their owners.
constexpr U32 COLOR_INDEX_SONAR = 0;        // 32 entries
constexpr U32 COLOR_INDEX_ICON_PALETTE = 80;  // 16 entries
constexpr U32 COLOR_INDEX_CHART = 96;       // 16 entries
constexpr U32 COLOR_INDEX_INFO = 128;       // 4 entries
constexpr U32 COLOR_INDEX_CHART_KIT = 148;  // 48 entries
constexpr U32 COLOR_INDEX_IMAGING = 200;    // 32 entries

// Copies u32Count colours from pcolorSource into entries u32StartIndex.. in increasing
// order; a count of 0 does nothing. Start + count must not pass 256.
void COLOR_vSetColorTableSection(U32 u32StartIndex, U32 u32Count, const COLOR* pcolorSource);

// Copies entries u32StartIndex .. u32StartIndex + u32Count - 1 to pcolorDest.
void COLOR_vFetchColorTableSection(U32 u32StartIndex, U32 u32Count, COLOR* pcolorDest);

// Copies u32Count entries inside the table, entry by entry in increasing index order (an
// overlapping destination above the source therefore repeats the first entries).
void COLOR_vCopyColorTableSection(U32 u32SourceIndex, U32 u32DestinationIndex, U32 u32Count);

// Writes the shop-demo value of every row of the variation table.
void COLOR_vSetPOSPalette(void);

// Writes the standard value of every row of the variation table.
void COLOR_vSetStandardPalette(void);

// The initial value of entry u32Index (what the table holds at program load).
COLOR COLOR_colorInitialEntry(U32 u32Index);

// Puts every entry back to its initial colour (for tests: a test starts from the table the
// program starts with, whatever an earlier test of the process installed).
void COLOR_vRestoreInitialTable(void);
