// Display service: forwards the system's display calls to the LCD driver, on the caller's
// thread (the display, view and key tasks).
#include "drivers/h_display.h"

#include "drivers/dd_lcd.h"

void H_DISPLAY_vInitScreen(MBOX) {
  DD_LCD_vInit();
  DD_LCD_vDisplayPowerOn();
}

U32* H_DISPLAY_pu32GetDisplayBuffer(void) { return DD_LCD_pu32GetDisplayBuffer(); }

void H_DISPLAY_vFreeDisplayBuffer(U32* pu32Buffer) { DD_LCD_vFreeDisplayBuffer(pu32Buffer); }

void H_DISPLAY_vDisplayBitmap(const BITMAP* pBitmap) {
  if (pBitmap != nullptr) DD_LCD_vDisplayScreen(pBitmap->pBuffer);
}

U32* H_DISPLAY_psbGetFrameBufferPointer(void) { return DD_LCD_pu32GetFrameBufferPointer(); }

void H_DISPLAY_vPowerDown(void) {
  DD_LCD_vCLS();
  DD_LCD_vDisplayOff();
  DD_LCD_vDisplayPowerOff();
  DD_LCD_vLCDPowerOff();
}

void H_DISPLAY_vScreenDump(void* pDest) { DD_LCD_vScreenDump(pDest); }
