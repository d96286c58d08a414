// Display service: the calls the rest of the system uses for the LCD; each forwards to the
// LCD driver (dd_lcd.h).
#pragma once

#include "graphics/g_bitmap.h"
#include "system/types.h"

// Opens the LCD and powers the panel on; the mailbox is not used.
void H_DISPLAY_vInitScreen(MBOX mailbox);
// Takes an idle page for drawing; NULL when none is idle.
U32* H_DISPLAY_pu32GetDisplayBuffer(void);
// Gives a page back.
void H_DISPLAY_vFreeDisplayBuffer(U32* pu32Buffer);
// Shows the bitmap's buffer (a page is flipped to, another picture copied to the screen).
void H_DISPLAY_vDisplayBitmap(const BITMAP* pBitmap);
// The page on display, or NULL.
U32* H_DISPLAY_psbGetFrameBufferPointer(void);
// Clears the screen and switches the panel off (at shutdown).
void H_DISPLAY_vPowerDown(void);
// Copies the page on display into pDest (768,000 bytes).
void H_DISPLAY_vScreenDump(void* pDest);
