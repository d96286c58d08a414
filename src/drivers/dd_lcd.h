// LCD framebuffer driver: the display controller's framebuffer set up as four full-screen
// RGB565 pages in one mapping, a pool that lends idle pages for drawing, and the page flip
// (pan to the page, wait for vertical sync).
#pragma once

#include <linux/fb.h>

#include "system/types.h"

// ---- omapfb access ---------------------------------------------------------------------

constexpr int OSAL_NUM_DISPLAYS = 4;

typedef struct tag_osal_surface_t {
  void* virtDisplays[OSAL_NUM_DISPLAYS];  // page addresses
  int displaySize;                        // bytes per page
  int fd;                                 // the device, -1 when closed
} osal_surface_t;

typedef struct tag_omapfb_osal_surface_t {
  osal_surface_t s;
  int displayIdx;  // the page omapfb_getpbuff hands out next
  struct fb_var_screeninfo varInfo;
  struct fb_fix_screeninfo fixInfo;
} omapfb_osal_surface_t;

typedef struct tag_osal_buf_t {
  void* buffer;    // page address
  int displayIdx;  // page index 0..3
} osal_buf_t;

// Pixel formats of omapfb_setformat.
enum OSAL_VIDEO_FORMAT {
  OSAL_VIDEO_RGB24 = 0,
  OSAL_VIDEO_ARGB32 = 2,
  OSAL_VIDEO_RGBA32 = 3,
  OSAL_VIDEO_RGB565 = 4,
  OSAL_VIDEO_YCBCR = 5,
};

// Issues an ioctl, repeating it while it fails with EINTR; any other failure logs
// "errno %d %s" with the request's name, prints the system error after the name, returns -1.
int xioctl_trace(int fd, unsigned long request, const char* pcName, void* pArg);

// Opens "/dev/fb0", reads its screen information and sets 800 x 480 visible, 800 x 1920
// virtual. 0, or -1 with the device closed.
int omapfb_open(omapfb_osal_surface_t* pSurface);
// Maps the whole virtual area and fills the page addresses. 0, or -1 with the device closed.
int omapfb_start(omapfb_osal_surface_t* pSurface);
// Sets the video-source colour key (-1: no key). Failures are ignored; returns 0.
int omapfb_set_chromakey(omapfb_osal_surface_t* pSurface, int nKey);
// Hands out the next page in turn (index advances modulo 4).
void omapfb_getpbuff(omapfb_osal_surface_t* pSurface, osal_buf_t* pBuf);
// Shows a page: pan to it, wait 200 us, wait for vertical sync. Blocks up to one refresh.
void omapfb_putpbuff(omapfb_osal_surface_t* pSurface, const osal_buf_t* pBuf);
// Unmaps the area and closes the device. 0, or -1 when unmapping failed.
int omapfb_stop(omapfb_osal_surface_t* pSurface);
int omapfb_close(omapfb_osal_surface_t* pSurface);
// Sets a pixel format and size (virtual height 4 x height). 0 when the device took it as
// asked; otherwise the failed request's result or -1.
int omapfb_setformat(omapfb_osal_surface_t* pSurface, int width, int height, int format);
// Prints the variable screen information field by field.
void omapfb_dump(omapfb_osal_surface_t* pSurface);
// Sets the horizontal pan offset and pans with the current vertical offset.
void omapfb_pan(omapfb_osal_surface_t* pSurface, int xOffset);
// Fills the next page with a 32-bit value, word by word, and shows it.
void omapfb_fillrgb(omapfb_osal_surface_t* pSurface, U32 u32Value);

// ---- LCD driver ------------------------------------------------------------------------

enum DISPLAY_BUFFER_STATUS {
  BUFFER_IS_ON_DISPLAY = 1,
  BUFFER_IS_IDLE = 2,
  BUFFER_IS_ALLOCATED = 3,
  BUFFER_IS_WAITING_TO_BE_DISPLAYED = 4,
};

typedef struct tag_DISPLAY_BUF {
  osal_buf_t buf;
  DISPLAY_BUFFER_STATUS bufferStatus;
} DISPLAY_BUF;

// 1 once the device is open and mapped, 0 before (and for good when opening failed).
extern int frame_buffer_fd;

// Opens and sets up the device; all four pages idle. On failure the driver stays closed.
void DD_LCD_vInit(void);

// Closes the device (its pages unmapped) and empties the pool, as before the first
// DD_LCD_vInit: a test that gives its case a fresh unit root opens the device afresh.
void DD_LCD_vCloseForTests(void);
// Takes the first idle page in index order (marks it allocated); NULL when none is idle.
// One indivisible step on the pool; callable from any thread.
U32* DD_LCD_pu32GetDisplayBuffer(void);
// Gives a page back (idle, whatever its status); an address that is no page changes nothing.
void DD_LCD_vFreeDisplayBuffer(U32* pu32Buffer);
// Shows a page (flip, waiting for vertical sync), or a foreign picture when a page is on
// display: copied into an idle page that is then flipped to (dropped when no page is idle);
// then reaps at most one ended child that the program started without waiting.
void DD_LCD_vDisplayScreen(U32* pu32Buffer);
// The page on display, or NULL.
U32* DD_LCD_pu32GetFrameBufferPointer(void);
// Blackens all four pages and shows page 0.
void DD_LCD_vCLS(void);
// Copies the page on display (768,000 bytes) into pDest; nothing when no page is on display.
void DD_LCD_vScreenDump(void* pDest);
// The pool step of a show: the page becomes the page on display and the one shown before
// becomes idle. TRUE when the page must be flipped to (it is a page, not on display yet).
// Used by DD_LCD_vDisplayScreen; exposed for the flip benchmark.
BOOLEAN DD_LCD_bMarkOnDisplay(U32* pu32Buffer);
// Status of page 0..3 (0 for another index).
DISPLAY_BUFFER_STATUS DD_LCD_eBufferStatus(int nPage);

// Panel power, enable and common-electrode hooks: empty on this board.
void DD_LCD_vSetupPins(void);
void DD_LCD_vDisplayPowerOff(void);
void DD_LCD_vDisplayPowerOn(void);
void DD_LCD_vLCDPowerOff(void);
void DD_LCD_vLCDPowerOn(void);
void DD_LCD_vEnable(void);
void DD_LCD_vDisable(void);
void DD_LCD_vDisplayOff(void);
void DD_LCD_vDisplayOn(void);
void DD_LCD_vSetVCom(float fDutyCycle);
