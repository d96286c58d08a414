// LCD framebuffer driver: opens the display controller's framebuffer as four RGB565 pages in
// one mapping, lends idle pages to the view task (and to the key task's snapshot), and shows a
// finished page by panning to it and waiting for vertical sync. Pages are taken and shown on
// the view task's thread, taken and given back on the key task's thread, cleared on the
// display task's thread: s_poolMutex makes each pool step indivisible. It is never held
// across the flip, which waits for vertical sync.
#include "drivers/dd_lcd.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

#include "drivers/dd_child.h"
#include "drivers/dd_util.h"
#include "platform/plat_dev.h"
#include "platform/plat_omapfb.h"
#include "system/lm_log.h"

// Used as a flag, not a descriptor: 1 from the moment DD_LCD_vInit has the pages mapped until
// DD_LCD_vCloseForTests, otherwise 0. The descriptor itself is kept in g_lcdSurface.s.fd.
int frame_buffer_fd = 0;

namespace {

constexpr int s_kWidth = 800;
constexpr int s_kHeight = 480;
constexpr int s_kVirtualHeight = 1920;
constexpr int s_kChromaKey = 0x8401;
constexpr U32 s_kActivateForce = 128;

omapfb_osal_surface_t g_lcdSurface = {{{nullptr}, 0, -1}, 0, {}, {}};
omapfb_osal_surface_t* g_pS = nullptr;
// Kept apart from varInfo because omapfb_putpbuff applies it again on each flip; omapfb_open
// resets it to 0.
int g_offset = 0;  // horizontal pan offset
DISPLAY_BUF g_displayBuffers[OSAL_NUM_DISPLAYS];
std::mutex s_poolMutex;
// The length munmap needs. It is remembered from omapfb_start, since omapfb_setformat may change
// the geometry it was computed from.
size_t s_mappedBytes = 0;

// Caller holds s_poolMutex. The pool entry of a page address, or -1.
int s_pageIndex(const U32* pu32Buffer) {
  // The null test keeps a null argument from matching an entry that holds no page.
  for (int i = 0; i < OSAL_NUM_DISPLAYS; ++i) {
    if (pu32Buffer != nullptr && g_displayBuffers[i].buf.buffer == pu32Buffer) return i;
  }
  return -1;
}

// Caller holds s_poolMutex.
int s_pageOnDisplay() {
  // The first match is enough: DD_LCD_bMarkOnDisplay turns the old page idle before it marks a new
  // one, so two pages are not on display together.
  for (int i = 0; i < OSAL_NUM_DISPLAYS; ++i) {
    if (g_displayBuffers[i].bufferStatus == BUFFER_IS_ON_DISPLAY) return i;
  }
  return -1;
}

}  // namespace

// A call interrupted by a signal is repeated, so callers see -1 only for a real refusal, which is
// already logged by then. Other results are passed on as the driver gave them.
int xioctl_trace(int fd, unsigned long request, const char* pcName, void* pArg) {
  int result;
  do {
    result = PLAT_devIoctl(fd, request, pArg);
  } while (result == -1 && errno == EINTR);
  if (result == -1) {
    log_me("errno %d %s\n", errno, pcName);
    std::perror(pcName);
    return -1;
  }
  return result;
}

// Returns 0 with the mode set but nothing mapped yet; omapfb_start must follow. After a refused
// request the surface is closed again, so the caller has nothing to undo.
int omapfb_open(omapfb_osal_surface_t* pSurface) {
  g_pS = pSurface;
  pSurface->s.fd = PLAT_devOpen("/dev/fb0", O_RDWR);
  if (pSurface->s.fd < 0) {
    std::perror("omapfb_open");
    return -1;
  }
  if (xioctl_trace(pSurface->s.fd, FBIOGET_FSCREENINFO, "FBIOGET_FSCREENINFO", &pSurface->fixInfo) ==
          -1 ||
      xioctl_trace(pSurface->s.fd, FBIOGET_VSCREENINFO, "FBIOGET_VSCREENINFO", &pSurface->varInfo) ==
          -1) {
    omapfb_close(pSurface);
    return -1;
  }
  pSurface->displayIdx = 0;
  pSurface->s.displaySize = static_cast<int>(pSurface->varInfo.yres * pSurface->fixInfo.line_length);
  fb_var_screeninfo& var = pSurface->varInfo;
  if (xioctl_trace(pSurface->s.fd, FBIOGET_VSCREENINFO, "FBIOGET_VSCREENINFO", &var) == -1) {
    omapfb_close(pSurface);
    return -1;
  }
  // The geometry is laid over the mode just read, so fields not set here, the pixel format among
  // them, go back to the driver as it reported them.
  var.xres = s_kWidth;
  var.yres = s_kHeight;
  var.xres_virtual = s_kWidth;
  var.yres_virtual = s_kVirtualHeight;
  var.xoffset = 0;
  var.yoffset = 0;
  g_offset = 0;
  if (xioctl_trace(pSurface->s.fd, FBIOPUT_VSCREENINFO, "FBIOPUT_VSCREENINFO", &var) == -1) {
    omapfb_close(pSurface);
    return -1;
  }
  return 0;
}

// Needs the descriptor and geometry that omapfb_open left in the surface. A failed mapping also
// closes the surface.
int omapfb_start(omapfb_osal_surface_t* pSurface) {
  size_t bytes = static_cast<size_t>(pSurface->varInfo.yres_virtual) * pSurface->fixInfo.line_length;
  void* pBase =
      PLAT_devMmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, pSurface->s.fd, 0);
  if (pBase == MAP_FAILED) {
    std::perror("omapfb_start");
    omapfb_close(pSurface);
    return -1;
  }
  s_mappedBytes = bytes;
  for (int i = 0; i < OSAL_NUM_DISPLAYS; ++i) {
    // Page addresses step by displaySize: with 480 lines of 1600 bytes a page takes 768000 bytes
    // and page 2 starts at byte 1536000. This has to agree with the line offset omapfb_putpbuff
    // pans to.
    pSurface->s.virtDisplays[i] = static_cast<U8*>(pBase) + static_cast<size_t>(i) * pSurface->s.displaySize;
  }
  return 0;
}

int omapfb_set_chromakey(omapfb_osal_surface_t* pSurface, int nKey) {
  // The present key is read first so that the fields not changed below keep the controller's
  // values; if that read is refused they are zero.
  omapfb_color_key key{};
  // The colour key is optional: a controller that refuses it still shows the pages.
  (void)xioctl_trace(pSurface->s.fd, OMAPFB_GET_COLOR_KEY, "OMAPFB_GET_COLOR_KEY", &key);
  key.trans_key = static_cast<U32>(nKey);
  // A key of -1 switches colour keying off.
  key.key_type = nKey == -1 ? OMAPFB_COLOR_KEY_DISABLED : OMAPFB_COLOR_KEY_VID_SRC;
  (void)xioctl_trace(pSurface->s.fd, OMAPFB_SET_COLOR_KEY, "OMAPFB_SET_COLOR_KEY", &key);
  return 0;
}

// Hands out pages in strict rotation, 0, 1, 2, 3, then 0 again, without looking at the pool's
// statuses.
void omapfb_getpbuff(omapfb_osal_surface_t* pSurface, osal_buf_t* pBuf) {
  pBuf->displayIdx = pSurface->displayIdx;
  pBuf->buffer = pSurface->s.virtDisplays[pSurface->displayIdx];
  pSurface->displayIdx = (pSurface->displayIdx + 1) % OSAL_NUM_DISPLAYS;
}

// Blocks until vertical sync, so it must be called without s_poolMutex, or the other threads' pool
// steps would wait with it.
void omapfb_putpbuff(omapfb_osal_surface_t* pSurface, const osal_buf_t* pBuf) {
  fb_var_screeninfo var = pSurface->varInfo;
  var.xoffset = static_cast<U32>(g_offset);
  // Selects the page by its first line: page 2 gives 480 * 2 = 960.
  var.yoffset = static_cast<U32>(s_kHeight * pBuf->displayIdx);
  xioctl_trace(pSurface->s.fd, FBIOPAN_DISPLAY, "FBIOPAN_DISPLAY", &var);
  // Remembered so that omapfb_pan, which starts from varInfo, stays on the page shown last.
  pSurface->varInfo.xoffset = var.xoffset;
  pSurface->varInfo.yoffset = var.yoffset;
  usleep(200);
  U32 u32Arg = 0;
  xioctl_trace(pSurface->s.fd, FBIO_WAITFORVSYNC, "FBIO_WAITFORVSYNC", &u32Arg);
}

int omapfb_stop(omapfb_osal_surface_t* pSurface) {
  // A null first page means nothing is mapped, which lets omapfb_close run after an open or a
  // mapping that failed.
  if (pSurface->s.virtDisplays[0] == nullptr) return 0;
  // Page 0 starts at the base of the single mapping, so this releases all the pages at once.
  if (PLAT_devMunmap(pSurface->s.virtDisplays[0], s_mappedBytes) != 0) {
    std::perror("omapfb_stop");
    return -1;
  }
  for (void*& p : pSurface->s.virtDisplays) p = nullptr;
  return 0;
}

// The descriptor is closed and forgotten even when unmapping fails; the result reports the
// unmapping only.
int omapfb_close(omapfb_osal_surface_t* pSurface) {
  int result = omapfb_stop(pSurface);
  if (pSurface->s.fd >= 0) PLAT_devClose(pSurface->s.fd);
  pSurface->s.fd = -1;
  return result;
}

int omapfb_setformat(omapfb_osal_surface_t* pSurface, int width, int height, int format) {
  // Works on a copy, so an unknown format or a refused request leaves the surface's own record as
  // it was.
  fb_var_screeninfo var = pSurface->varInfo;
  switch (format) {
    case OSAL_VIDEO_RGB24:
      var.bits_per_pixel = 24;
      var.nonstd = 7;
      break;
    case OSAL_VIDEO_ARGB32:
    case OSAL_VIDEO_RGBA32: {
      bool bArgb = format == OSAL_VIDEO_ARGB32;
      var.bits_per_pixel = 32;
      var.nonstd = 13;
      // Each triple is bit offset, length and bit order. ARGB32 has blue at bit 0 and alpha at bit
      // 24; RGBA32 has alpha at bit 0 and blue at bit 24.
      var.red = {bArgb ? 16u : 8u, 8, 0};
      var.green = {bArgb ? 8u : 16u, 8, 0};
      var.blue = {bArgb ? 0u : 24u, 8, 0};
      var.transp = {bArgb ? 24u : 0u, 8, 0};
      break;
    }
    case OSAL_VIDEO_RGB565:
      var.bits_per_pixel = 16;
      var.nonstd = 0;
      break;
    case OSAL_VIDEO_YCBCR:
      var.bits_per_pixel = 16;
      var.nonstd = 1;
      break;
    default:
      return -1;
  }
  var.xres = static_cast<U32>(width);
  var.yres = static_cast<U32>(height);
  var.xoffset = 0;
  var.yoffset = 0;
  var.activate = s_kActivateForce;
  var.yres_virtual = static_cast<U32>(4 * height);
  int result = xioctl_trace(pSurface->s.fd, FBIOPUT_VSCREENINFO, "FBIOPUT_VSCREENINFO", &var);
  if (result != 0) return result;
  if (var.transp.offset == 0) log_me("ASSERT failed %s:%d", __FILE_NAME__, __LINE__);
  pSurface->varInfo = var;
  // The driver may adjust what it was asked for, so the mode it handed back is compared with the
  // request. The depth test relies on the enum order: the 32-bit formats must not be numbered
  // above OSAL_VIDEO_RGBA32, and the 16-bit ones must be.
  if (var.xres == static_cast<U32>(width) && var.yres == static_cast<U32>(height) &&
      var.yres_virtual == static_cast<U32>(4 * height) &&
      var.bits_per_pixel == (format == OSAL_VIDEO_RGB24 ? 24u : format <= OSAL_VIDEO_RGBA32 ? 32u : 16u)) {
    pSurface->s.displaySize = static_cast<int>(var.yres * pSurface->fixInfo.line_length);
    return 0;
  }
  std::printf("%d, %d, %d\n", var.xres, var.yres, var.bits_per_pixel);
  return -1;
}

void omapfb_dump(omapfb_osal_surface_t* pSurface) {
  // Prints the mode remembered in the surface; the driver is not asked again.
  const fb_var_screeninfo& v = pSurface->varInfo;
  const struct {
    const char* pcName;
    U32 value;
  } fields[] = {{"xres", v.xres}, {"yres", v.yres}, {"xres_virtual", v.xres_virtual},
                {"yres_virtual", v.yres_virtual}, {"xoffset", v.xoffset}, {"yoffset", v.yoffset},
                {"bits_per_pixel", v.bits_per_pixel}, {"nonstd", v.nonstd}, {"activate", v.activate},
                {"height", v.height}, {"width", v.width}, {"red.length", v.red.length},
                {"blue.length", v.blue.length}, {"green.length", v.green.length},
                {"transp.length", v.transp.length}, {"red.offset", v.red.offset},
                {"blue.offset", v.blue.offset}, {"green.offset", v.green.offset},
                {"transp.offset", v.transp.offset}};
  for (const auto& f : fields) std::printf("%s = %d\n", f.pcName, static_cast<int>(f.value));
}

void omapfb_pan(omapfb_osal_surface_t* pSurface, int xOffset) {
  // Recorded for later flips, which would otherwise return the picture to the old horizontal
  // offset.
  g_offset = xOffset;
  fb_var_screeninfo var = pSurface->varInfo;
  var.xoffset = static_cast<U32>(xOffset);
  xioctl_trace(pSurface->s.fd, FBIOPAN_DISPLAY, "FBIOPAN_DISPLAY", &var);
}

void omapfb_fillrgb(omapfb_osal_surface_t* pSurface, U32 u32Value) {
  osal_buf_t buf;
  omapfb_getpbuff(pSurface, &buf);
  U32* pu32 = static_cast<U32*>(buf.buffer);
  // Writes whole 32-bit words, 192000 for a page of 768000 bytes. In RGB565 a word covers two
  // pixels, so a solid colour needs the same 16 bits in both halves.
  for (int i = 0; i < pSurface->s.displaySize / 4; ++i) pu32[i] = u32Value;
  omapfb_putpbuff(pSurface, &buf);
}

void DD_LCD_vInit(void) {
  std::lock_guard<std::mutex> lock(s_poolMutex);
  // A repeated call leaves the pool alone, so pages already lent or shown keep their status.
  if (frame_buffer_fd == 1) return;
  if (omapfb_open(&g_lcdSurface) != 0 || omapfb_start(&g_lcdSurface) != 0) return;
  omapfb_set_chromakey(&g_lcdSurface, s_kChromaKey);
  frame_buffer_fd = 1;
  for (DISPLAY_BUF& entry : g_displayBuffers) {
    entry.bufferStatus = BUFFER_IS_IDLE;
    // omapfb_open reset the rotation to 0, so entry i receives page i; DD_LCD_vCLS relies on entry
    // 0 being page 0.
    omapfb_getpbuff(&g_lcdSurface, &entry.buf);
  }
}

void DD_LCD_vCloseForTests(void) {
  std::lock_guard<std::mutex> lock(s_poolMutex);
  if (frame_buffer_fd == 1) omapfb_close(&g_lcdSurface);
  frame_buffer_fd = 0;
  // Emptied entries hold no address, so lookups of old page pointers find nothing until the next
  // DD_LCD_vInit.
  for (DISPLAY_BUF& entry : g_displayBuffers) entry = DISPLAY_BUF{};
}

// Lends the lowest-numbered idle page, or returns nullptr when none is idle. Finding and marking
// it under one lock keeps two threads from getting the same page. It stays taken until it is
// freed, or shown and then replaced by another page.
U32* DD_LCD_pu32GetDisplayBuffer(void) {
  std::lock_guard<std::mutex> lock(s_poolMutex);
  for (DISPLAY_BUF& entry : g_displayBuffers) {
    if (entry.bufferStatus == BUFFER_IS_IDLE) {
      entry.bufferStatus = BUFFER_IS_ALLOCATED;
      return static_cast<U32*>(entry.buf.buffer);
    }
  }
  return nullptr;
}

void DD_LCD_vFreeDisplayBuffer(U32* pu32Buffer) {
  std::lock_guard<std::mutex> lock(s_poolMutex);
  int i = s_pageIndex(pu32Buffer);
  // An address that is not a page, null included, is ignored.
  if (i >= 0) g_displayBuffers[i].bufferStatus = BUFFER_IS_IDLE;
}

// Moves the on-display mark only; the flip is the caller's job. With page 0 shown, marking page 2
// turns 0 idle and returns TRUE. FALSE means an unknown address or a page already shown.
BOOLEAN DD_LCD_bMarkOnDisplay(U32* pu32Buffer) {
  std::lock_guard<std::mutex> lock(s_poolMutex);
  int i = s_pageIndex(pu32Buffer);
  if (i < 0 || g_displayBuffers[i].bufferStatus == BUFFER_IS_ON_DISPLAY) return FALSE;
  int shown = s_pageOnDisplay();
  if (shown >= 0) g_displayBuffers[shown].bufferStatus = BUFFER_IS_IDLE;
  g_displayBuffers[i].bufferStatus = BUFFER_IS_ON_DISPLAY;
  return TRUE;
}

void DD_LCD_vDisplayScreen(U32* pu32Buffer) {
  if (frame_buffer_fd == 1) {
    int page;
    void* pOnDisplay = nullptr;
    int displaySize = g_lcdSurface.s.displaySize;
    {
      // The lock ends with this block because DD_LCD_bMarkOnDisplay and
      // DD_LCD_pu32GetDisplayBuffer take the same mutex, which is not recursive.
      std::lock_guard<std::mutex> lock(s_poolMutex);
      page = s_pageIndex(pu32Buffer);
      int shown = s_pageOnDisplay();
      if (shown >= 0) pOnDisplay = g_displayBuffers[shown].buf.buffer;
    }
    if (page >= 0) {
      // A page that is already on display is not flipped to again, so this path then returns
      // without waiting for vertical sync.
      if (DD_LCD_bMarkOnDisplay(pu32Buffer)) omapfb_putpbuff(&g_lcdSurface, &g_displayBuffers[page].buf);
    } else if (pOnDisplay != nullptr && pu32Buffer != nullptr) {
      // A picture drawn elsewhere is copied into an idle page that is then flipped to as a
      // frame is: copied into the page being scanned out it would show half copied. With
      // every page taken it is dropped, as a frame is skipped.
      if (U32* pIdle = DD_LCD_pu32GetDisplayBuffer()) {
        // The caller's picture must hold a full page, displaySize bytes, in the page's own format.
        DD_UTIL_Memcpy(pIdle, pu32Buffer, static_cast<size_t>(displaySize));
        int idle;
        {
          std::lock_guard<std::mutex> lock(s_poolMutex);
          idle = s_pageIndex(pIdle);
        }
        if (DD_LCD_bMarkOnDisplay(pIdle)) omapfb_putpbuff(&g_lcdSurface, &g_displayBuffers[idle].buf);
      }
    }
  }
  // Runs even when the framebuffer is not open, so ended children are still collected, one for
  // each call.
  DD_CHILD_bReapOne();
}

// The pointer does not reserve the page: a later flip may turn it idle and lend it out again.
U32* DD_LCD_pu32GetFrameBufferPointer(void) {
  std::lock_guard<std::mutex> lock(s_poolMutex);
  int shown = s_pageOnDisplay();
  return shown < 0 ? nullptr : static_cast<U32*>(g_displayBuffers[shown].buf.buffer);
}

void DD_LCD_vCLS(void) {
  if (frame_buffer_fd != 1) return;
  // Blanks the pages directly, lent ones included, without changing their status.
  for (void* pPage : g_lcdSurface.s.virtDisplays) {
    std::memset(pPage, 0, static_cast<size_t>(g_lcdSurface.s.displaySize));
  }
  // Page 0 becomes the page shown whatever its status was: clearing takes over the screen.
  // It is flipped to even when it was on display already, so the controller takes the black
  // page as the one handed over (the host's model shows only pages flipped to).
  DD_LCD_bMarkOnDisplay(static_cast<U32*>(g_displayBuffers[0].buf.buffer));
  omapfb_putpbuff(&g_lcdSurface, &g_displayBuffers[0].buf);
  DD_CHILD_bReapOne();
}

void DD_LCD_vScreenDump(void* pDest) {
  if (pDest == nullptr) return;
  U32* pShown = DD_LCD_pu32GetFrameBufferPointer();
  if (pShown == nullptr) return;
  // The destination needs room for 800 * 480 * 2 = 768000 bytes. When no page is on display the
  // function has already returned and the destination is untouched.
  DD_UTIL_Memcpy(pDest, pShown, static_cast<size_t>(s_kWidth) * s_kHeight * 2);
}

DISPLAY_BUFFER_STATUS DD_LCD_eBufferStatus(int nPage) {
  // A page number out of range is answered with status value 0 instead of reading past the pool.
  if (nPage < 0 || nPage >= OSAL_NUM_DISPLAYS) return static_cast<DISPLAY_BUFFER_STATUS>(0);
  std::lock_guard<std::mutex> lock(s_poolMutex);
  return g_displayBuffers[nPage].bufferStatus;
}

// From here to the end nothing touches the controller or the pool: after DD_LCD_vDisplayOff, for
// instance, the last page flipped to stays up.
void DD_LCD_vSetupPins(void) {}
void DD_LCD_vDisplayPowerOff(void) {}
void DD_LCD_vDisplayPowerOn(void) {}
void DD_LCD_vLCDPowerOff(void) {}
void DD_LCD_vLCDPowerOn(void) {}
void DD_LCD_vEnable(void) {}
void DD_LCD_vDisable(void) {}
void DD_LCD_vDisplayOff(void) {}
void DD_LCD_vDisplayOn(void) {}
void DD_LCD_vSetVCom(float) {}
