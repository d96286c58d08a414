// Sonar palettes and gray-scale tables of the sonar views: the 2-D palette ('SSPL') in
// colour-table entries 0..31 with the background colour of every sonar view, the plumbview
// palette ('SDSC') in entries 200..231, and the gray-scale tables that map sample levels to
// colours (the standard table of the 2-D beams, the flankview and plumbview families).
//
// The palettes and tables are rebuilt by the history task's setting reactions and read by the
// column intake (processing thread) and the draw callbacks (view task) without a lock: each
// section and table has that single writer.
#pragma once

#include "graphics/g_color.h"
#include "graphics/g_icon.h"
#include "sonarview/s_grayscale.h"
#include "system/fourcharid.h"
#include "system/types.h"

// Entries of a palette: the background (entry 0) and 31 colours from weak to strong.
inline constexpr U32 SONAR_PALETTE_COLORS = 32;
// Tables in each imaging family.
inline constexpr U32 IMAGING_GRAYSCALE_TABLES = 75;

// Loads the 2-D palette that 'SSPL' names (the argument is not used; 0, 1 and any value
// without a palette of its own give acSonarPalette1WhiteBG) into entries 0..31 and sets the
// background colour (0xFFFF on white-background palettes, 0x0000 on black ones) and the
// frequency indicator's colour (0x4208 on white, 0x8410 on black).
void T_N_HISTORY_vSet2DColorTable(COLOR_PALETTE_ID ePalette);

// Loads the plumbview palette u32Color (the value of 'SDSC'; 0, 6 and any value without a
// palette of its own give acSideScanPaletteAmber1) into entries 200..231.
void T_N_HISTORY_vSetSonarColorTable(U32 u32Color);

// The 32 colours of 2-D palette u32Palette ('SSPL' value) and of plumbview palette u32Color
// ('SDSC' value), with the same fallbacks as the loads above.
const COLOR* S_SONARPALETTE_pc2DPalette(U32 u32Palette);
const COLOR* S_SONARPALETTE_pcPlumbviewPalette(U32 u32Color);

// Thumbnails of the palettes for the colour selectors of the sonar menus: a 96 x 20 strip of
// the palette's colours from weak to strong (a 2-D palette begins with its background), in a
// grey frame. Built on first use; the same fallbacks as the loads above.
inline constexpr S32 PALETTE_THUMBNAIL_WIDTH = 96;
inline constexpr S32 PALETTE_THUMBNAIL_HEIGHT = 20;
const ICON* S_SONARPALETTE_pThumbnail2D(U32 u32Palette);
const ICON* S_SONARPALETTE_pThumbnailPlumbview(U32 u32Color);

// The background colour of every sonar view and the frequency indicator's colour, as last set
// by T_N_HISTORY_vSet2DColorTable (white background until then).
COLOR S_SONARPALETTE_colorBackGround(void);
COLOR S_SONARPALETTE_colorFrequencyIndicator(void);

// The gray-scale tables: the standard table of the 2-D beams (its index table attached at
// start) and entry n (0..74) of the flankview and plumbview families (null above). The column
// intake, the total redraw and the plumbview zoom use entry 0 of each family.
GRAYSCALE_TABLE* S_SONARPALETTE_pStandardTable(void);
GRAYSCALE_TABLE* S_SONARPALETTE_pSidescanTable(U32 n);
GRAYSCALE_TABLE* S_SONARPALETTE_pPlumbviewTable(U32 n);

// Attaches the standard table's index table and clears the families' index-table pointers.
// Called by the history task at start, before the first rebuild.
void S_SONARPALETTE_vInitTables(void);

// Tests only: the gray-scale tables empty and the colours of the white background, as a fresh
// process has them.
void S_SONARPALETTE_vResetForTests(void);

// Rebuilds the standard table: 2-D sensitivity, gamma ('S2SG'), contrast, bottom view and
// white-line level, flags 0.
void S_SONARPALETTE_vRebuildStandardTable(U8 u8Sensitivity, U8 u8Gamma, U8 u8Contrast,
                                          POST_PROCESS_MODE eBottomView, U8 u8WhiteLineLevel);

// Rebuilds all 75 tables of a family in side-scan mode, one per dynamic level k, from the
// signed sensitivity s (-10..20; start scale s + 10, or 0 below -10) and the family's gamma
// and contrast; flags 4 for flankview, 5 for plumbview. Returns TRUE.
BOOLEAN T_N_HISTORY_bCalculateFlankviewGrayScaleTable(S32 s32Sensitivity, U8 u8Gamma, U8 u8Contrast);
BOOLEAN T_N_HISTORY_bCalculatePlumbviewGrayScaleTable(S32 s32Sensitivity, U8 u8Gamma, U8 u8Contrast);

// The imaging rebuilds of the setting reactions. With frequency 'SSF1' the whole family is
// rebuilt with the family's own gamma and contrast; with any other frequency entry 0 alone,
// with sensitivity (s + 10) mod 256, the flankview gamma and contrast, flags 3 (flankview) or
// 2 (plumbview).
void S_SONARPALETTE_vRebuildSideScanTables(FOURCHARID fcidFrequency, S32 s32Sensitivity, U8 u8FvGamma,
                                           U8 u8FvContrast);
void S_SONARPALETTE_vRebuildPlumbviewTables(FOURCHARID fcidFrequency, S32 s32Sensitivity, U8 u8PvGamma,
                                            U8 u8PvContrast, U8 u8FvGamma, U8 u8FvContrast);
