// Circular flasher view: the dial's ring of 1024 sectors, the zoom band, the cursor and the
// depth values the dial's labels and readouts show. The draw callback itself,
// T_N_HISTORY_vDrawCircularFlasher, is declared with the other view callbacks in
// s_sonarviewsdraw.h.
#pragma once

#include <atomic>

#include "graphics/g_bitmap.h"
#include "system/types.h"

// Sectors around the dial, clockwise from 12 o'clock.
constexpr U32 FLASHER_SECTORS = 1024;

// Cursor state shared by the history task's key handling (which sets the held key and
// clears key and counter on release) and the view task's draw (which moves the cursor).
extern std::atomic<U16> s_u16FlasherCursorPos;      // 0..1023
extern std::atomic<U8> s_u8FlasherCursorPressed;    // 1 back, 5 forward, 0 none
extern std::atomic<U8> s_u8cursor_counter;          // frames the key has been held

// One frame of cursor movement while a key is held: 1 sector per frame for the first 10
// frames, then 10 sectors on every third frame; fast moves stop at 1 and 1023.
void S_FLASHER_vMoveCursor(void);

// Picks the dial's 1024 values out of 2048 zoom values for zoom position u8Pos (0..10): the
// band of 512 values starting at floor(pos * 768 / 5) (even) at full resolution, the rest
// every third value.
void S_FLASHER_vZoomSelect(const U8* pu8Values2048, U8* pu8Dial1024, U8 u8Pos);

// Radial extent of each sector in the A-scope style, from its colour and gray level: the
// whole ring for the marker colour 0xA8EF, else a bar centred in the ring by gray level.
struct FLASHER_EXTENT {
  U16 inner;
  U16 outer;
};
void S_FLASHER_vAScopeExtents(const COLOR* pColors, const S32* pGray, U32 r0, U32 r1,
                              FLASHER_EXTENT* pExtents);

// Sets every pixel at a distance d from (cx, cy) with rInner <= d < rOuter, inside the clip.
void S_FLASHER_vClearBand(BITMAP* pBitmap, PIXEL cx, PIXEL cy, U32 rInner, U32 rOuter, COLOR color);

// As S_FLASHER_vClearBand, but leaves out the pixels that S_FLASHER_vDrawSectors without
// extents writes for the ring r0..r1 about the same centre (when the ring fits the clip);
// drawing that ring next gives the same picture as clearing the whole band first.
void S_FLASHER_vClearBandAroundRing(BITMAP* pBitmap, PIXEL cx, PIXEL cy, U32 rInner, U32 rOuter, U32 r0, U32 r1,
                                    COLOR color);

// Draws the ring from radius r0 to r1 about (cx, cy): sector i in pColors[i]; with
// pExtents only the pixels inside each sector's radial extent. Draws nothing unless the
// whole circle of radius r1 lies inside the clip rectangle.
void S_FLASHER_vDrawSectors(BITMAP* pBitmap, PIXEL cx, PIXEL cy, U32 r0, U32 r1,
                            const COLOR* pColors, const FLASHER_EXTENT* pExtents);

// The twenty zoom tick values (half a tick apart) for upper U, lower L and zoom position p.
void S_FLASHER_vZoomDepthValues(float fUpper, float fLower, U8 u8Pos, float* pfValues20);

// Depth under the cursor sector for the range U..L, without or with zoom at position p.
float S_FLASHER_fCursorDepth(float fUpper, float fLower, U16 u16Pos, BOOLEAN bZoom, U8 u8Pos);

// Tick label text: whole values without decimals, others with one below the limit (999.95,
// or 99.95 in zoom), none above.
void S_FLASHER_vFormatTick(char* pszOut, size_t size, float fValue, BOOLEAN bZoom);

// Cone angle (degrees) and icon kind for the transducer ('SSTS'), interference rejection
// mode, cone choice and 'SSSV'; FALSE when the transducer has no cone section.
enum FLASHER_CONE { CONE_WIDE, CONE_NARROW, CONE_DUAL };
BOOLEAN S_FLASHER_bCone(U32 u32Transducer, U32 u32Rejection, U32 u32ConeChoice, U32 u32Sssv,
                        S32* ps32Angle, FLASHER_CONE* peIcon);

// Index 0..12 of the battery icon (0, 5, 10, 15, 20, 30 .. 100 percent) for a percentage.
U32 S_FLASHER_u32BatteryIcon(S32 s32Percent);

// Hour shown in 12-hour format (0 as 12, above 12 reduced by 12).
S32 S_FLASHER_s32Hour12(S32 s32Hour);

// Lower-left anchor of a tick label w wide and h high (font height less descender and
// ascender) placed around the tick's Start point by its justification 0..8; any other
// justification is fatal ("Invalid justification").
POINT S_FLASHER_ptTickAnchor(POINT start, U8 u8Justification, S32 w, S32 h);

// Cone coverage text: 2 x depth x tan(angle / 2) in feet when the distance units ('SUDS')
// are 2 or 32, else in metres, as "%.0f"; the unit text ("ft" or "m") into pszUnit.
void S_FLASHER_vCoverage(float fDepthMetres, S32 s32Angle, U32 u32DistanceUnits, char* pszDigits, size_t size,
                         const char** ppszUnit);
