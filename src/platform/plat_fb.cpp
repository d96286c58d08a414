// Host framebuffer device model: four RGB565 pages in one shared memory area with the pan
// and vertical-sync behaviour of the board's display controller, and the output of the page
// shown to a window, to UNIT_ROOT/screen.png and to UNIT_SCREENSHOT at exit.
// Called from the drivers' threads; the output runs on its own thread. s_pFb->mutex guards
// the screen information, the pan state and the colour key (not the pixels, which the
// drawing threads write freely as on the board).
#include "platform/plat_fb.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <linux/fb.h>
#include <mutex>
#include <string_view>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

#include "platform/plat_control.h"
#include "platform/plat_dev.h"
#include "platform/plat_fs.h"
#include "platform/plat_omapfb.h"
#include "platform/plat_png.h"
#include "platform/plat_window.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t s_kMemBytes = static_cast<size_t>(PLAT_FB_LINE_LENGTH) * PLAT_FB_VIRTUAL_HEIGHT;
constexpr size_t s_kPagePixels = static_cast<size_t>(PLAT_FB_WIDTH) * PLAT_FB_HEIGHT;

struct FbState {
  std::mutex mutex;
  int memFd = -1;
  uint16_t* pMem = nullptr;  // the model's own mapping of the whole area
  fb_fix_screeninfo fix{};
  fb_var_screeninfo var{};
  omapfb_color_key key{};
  int shownRow = 0;
  int pendingRow = -1;          // pan row waiting for its vertical sync, -1 none
  uint64_t pendingAtVsync = 0;  // the sync that makes it shown
  bool bPanned = false;         // a page has been put on display
  std::condition_variable panned;
  Clock::time_point epoch;
};

// Created at the first open and kept for the life of the process, so that the exit
// screenshot still finds it while the process ends.
FbState* s_pFb = nullptr;
std::once_flag s_createOnce;
std::once_flag s_outputOnce;

uint64_t s_vsyncIndex(const FbState& fb, Clock::time_point t) {
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t - fb.epoch).count();
  return static_cast<uint64_t>(ns) * PLAT_FB_REFRESH_HZ / 1000000000ULL;
}

Clock::time_point s_vsyncTime(const FbState& fb, uint64_t index) {
  uint64_t ns = (index * 1000000000ULL + PLAT_FB_REFRESH_HZ - 1) / PLAT_FB_REFRESH_HZ;
  return fb.epoch + std::chrono::nanoseconds(ns);
}

// Caller holds fb.mutex: a pan whose vertical sync has passed is now shown.
void s_applyDuePan(FbState& fb) {
  if (fb.pendingRow >= 0 && s_vsyncIndex(fb, Clock::now()) >= fb.pendingAtVsync) {
    fb.shownRow = fb.pendingRow;
    fb.pendingRow = -1;
  }
}

bool s_create() {
  auto* fb = new FbState;
  fb->memFd = memfd_create("unit-fb0", MFD_CLOEXEC);
  if (fb->memFd < 0 || ftruncate(fb->memFd, s_kMemBytes) != 0) {
    std::perror("fb0 model");
    delete fb;
    return false;
  }
  void* p = ::mmap(nullptr, s_kMemBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fb->memFd, 0);
  if (p == MAP_FAILED) {
    std::perror("fb0 model");
    ::close(fb->memFd);
    delete fb;
    return false;
  }
  fb->pMem = static_cast<uint16_t*>(p);
  std::strncpy(fb->fix.id, "omapfb", sizeof fb->fix.id - 1);
  fb->fix.smem_len = s_kMemBytes;
  fb->fix.type = FB_TYPE_PACKED_PIXELS;
  fb->fix.visual = FB_VISUAL_TRUECOLOR;
  fb->fix.ypanstep = 1;
  fb->fix.line_length = PLAT_FB_LINE_LENGTH;
  fb->var.xres = PLAT_FB_WIDTH;
  fb->var.yres = PLAT_FB_HEIGHT;
  fb->var.xres_virtual = PLAT_FB_WIDTH;
  fb->var.yres_virtual = PLAT_FB_VIRTUAL_HEIGHT;
  fb->var.bits_per_pixel = 16;
  fb->var.red = {11, 5, 0};
  fb->var.green = {5, 6, 0};
  fb->var.blue = {0, 5, 0};
  fb->var.height = 56;  // mm, a 5-inch panel
  fb->var.width = 93;
  fb->epoch = Clock::now();
  s_pFb = fb;
  return true;
}

bool s_modeIsSupported(const fb_var_screeninfo& v) {
  return v.xres == PLAT_FB_WIDTH && v.yres == PLAT_FB_HEIGHT && v.xres_virtual == PLAT_FB_WIDTH &&
         v.yres_virtual >= PLAT_FB_HEIGHT && v.yres_virtual <= PLAT_FB_VIRTUAL_HEIGHT &&
         v.bits_per_pixel == 16 && v.xoffset == 0 && v.yoffset + v.yres <= v.yres_virtual;
}

// Caller holds fb.mutex.
void s_pan(FbState& fb, int row) {
  fb.var.yoffset = static_cast<uint32_t>(row);
  fb.pendingRow = row;
  fb.pendingAtVsync = s_vsyncIndex(fb, Clock::now()) + 1;
  if (!fb.bPanned) {
    fb.bPanned = true;
    fb.panned.notify_all();
  }
}

class FbDevice : public PlatDevice {
 public:
  int ioctl(int, unsigned long request, void* pArg) override {
    FbState& fb = *s_pFb;
    if (request == FBIO_WAITFORVSYNC) return s_waitForVsync(fb);
    if (pArg == nullptr) {
      errno = EFAULT;
      return -1;
    }
    std::lock_guard<std::mutex> lock(fb.mutex);
    switch (request) {
      case FBIOGET_FSCREENINFO:
        *static_cast<fb_fix_screeninfo*>(pArg) = fb.fix;
        return 0;
      case FBIOGET_VSCREENINFO:
        *static_cast<fb_var_screeninfo*>(pArg) = fb.var;
        return 0;
      case FBIOPUT_VSCREENINFO: {
        const auto& v = *static_cast<const fb_var_screeninfo*>(pArg);
        if (!s_modeIsSupported(v)) {
          errno = EINVAL;
          return -1;
        }
        fb.var.yres_virtual = v.yres_virtual;
        s_pan(fb, static_cast<int>(v.yoffset));
        return 0;
      }
      case FBIOPAN_DISPLAY: {
        const auto& v = *static_cast<const fb_var_screeninfo*>(pArg);
        if (v.xoffset != 0 || v.yoffset + fb.var.yres > fb.var.yres_virtual) {
          errno = EINVAL;
          return -1;
        }
        s_pan(fb, static_cast<int>(v.yoffset));
        return 0;
      }
      case OMAPFB_GET_COLOR_KEY:
        *static_cast<omapfb_color_key*>(pArg) = fb.key;
        return 0;
      case OMAPFB_SET_COLOR_KEY: {
        const auto& k = *static_cast<const omapfb_color_key*>(pArg);
        if (k.key_type > OMAPFB_COLOR_KEY_VID_SRC) {
          errno = EINVAL;
          return -1;
        }
        fb.key = k;
        return 0;
      }
      default:
        errno = ENOTTY;
        return -1;
    }
  }

  void* mmap(int, size_t len, int prot, int flags, off_t offset) override {
    if (offset < 0 || len == 0 || static_cast<size_t>(offset) + len > s_kMemBytes) {
      errno = EINVAL;
      return MAP_FAILED;
    }
    return ::mmap(nullptr, len, prot, flags, s_pFb->memFd, offset);
  }

 private:
  static int s_waitForVsync(FbState& fb) {
    Clock::time_point next;
    {
      std::lock_guard<std::mutex> lock(fb.mutex);
      next = s_vsyncTime(fb, s_vsyncIndex(fb, Clock::now()) + 1);
    }
    std::this_thread::sleep_until(next);
    return 0;
  }
};

// Headless output: the first page put on display goes to UNIT_ROOT/screen.png as soon as
// it is shown (its vertical sync), then the page shown at most once a second, only when it
// changed since the last file.
void s_headlessLoop(std::string path) {
  size_t lastHash = 0;
  bool bWritten = false;
  {
    std::unique_lock<std::mutex> lock(s_pFb->mutex);
    // A program that never pans shows page 0: written after a second, as every later one.
    if (s_pFb->panned.wait_for(lock, std::chrono::seconds(1), [] { return s_pFb->bPanned; })) {
      const Clock::time_point shown = s_vsyncTime(*s_pFb, s_pFb->pendingAtVsync);
      lock.unlock();
      std::this_thread::sleep_until(shown);
    }
  }
  for (bool bFirst = true;; bFirst = false) {
    if (!bFirst) std::this_thread::sleep_for(std::chrono::seconds(1));
    std::vector<uint16_t> page = PLAT_FB_vecShownPage();
    size_t hash = std::hash<std::u16string_view>{}(
        std::u16string_view(reinterpret_cast<const char16_t*>(page.data()), page.size()));
    if (bWritten && hash == lastHash) continue;
    if (PLAT_PNG_bWriteRgb565(path, page.data(), PLAT_FB_WIDTH, PLAT_FB_HEIGHT, PLAT_FB_WIDTH, true)) {
      lastHash = hash;
      bWritten = true;
    }
  }
}

void s_screenshotAtExit() {
  const char* pcFile = std::getenv("UNIT_SCREENSHOT");
  if (pcFile != nullptr && *pcFile != '\0' && !PLAT_FB_bScreenshot(pcFile)) {
    std::fprintf(stderr, "UNIT_SCREENSHOT: cannot write %s\n", pcFile);
  }
}

bool s_wantWindow() {
  const char* pcMode = std::getenv("UNIT_DISPLAY");
  if (pcMode != nullptr && *pcMode != '\0') return std::string_view(pcMode) == "window";
  const char* pcDisplay = std::getenv("DISPLAY");
  return pcDisplay != nullptr && *pcDisplay != '\0';
}

void s_startOutput() {
  PLAT_CONTROL_vStart();
  const char* pcShot = std::getenv("UNIT_SCREENSHOT");
  if (pcShot != nullptr && *pcShot != '\0') std::atexit(s_screenshotAtExit);
  const char* pcScale = std::getenv("UNIT_SCALE");
  int scale = (pcScale != nullptr && std::string_view(pcScale) == "2") ? 2 : 1;
  if (s_wantWindow() && PLAT_WINDOW_bStart(scale)) return;
  std::thread(s_headlessLoop, PLAT_sRoot() + "/screen.png").detach();
}

}  // namespace

int PLAT_FB_iOpen(const char*, int) {
  std::call_once(s_createOnce, s_create);
  if (s_pFb == nullptr) {
    errno = ENODEV;
    return -1;
  }
  std::call_once(s_outputOnce, s_startOutput);
  return PLAT_devAttach(std::make_shared<FbDevice>());
}

std::vector<uint16_t> PLAT_FB_vecShownPage() {
  if (s_pFb == nullptr) return {};
  int row;
  {
    std::lock_guard<std::mutex> lock(s_pFb->mutex);
    s_applyDuePan(*s_pFb);
    row = s_pFb->shownRow;
  }
  const uint16_t* pFirst = s_pFb->pMem + static_cast<size_t>(row) * PLAT_FB_WIDTH;
  return std::vector<uint16_t>(pFirst, pFirst + s_kPagePixels);
}

int PLAT_FB_iShownRow() {
  if (s_pFb == nullptr) return 0;
  std::lock_guard<std::mutex> lock(s_pFb->mutex);
  s_applyDuePan(*s_pFb);
  return s_pFb->shownRow;
}

bool PLAT_FB_bScreenshot(const std::string& path) {
  std::vector<uint16_t> page = PLAT_FB_vecShownPage();
  if (page.empty()) return false;
  return PLAT_PNG_bWriteRgb565(path, page.data(), PLAT_FB_WIDTH, PLAT_FB_HEIGHT, PLAT_FB_WIDTH);
}

uint64_t PLAT_FB_u64VsyncCount() {
  if (s_pFb == nullptr) return 0;
  return s_vsyncIndex(*s_pFb, Clock::now());
}
