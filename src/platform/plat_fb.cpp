// Host framebuffer device model: four RGB565 pages in one shared memory area with the pan
// and vertical-sync behaviour of the board's display controller, and the output of the page
// shown to a window, to UNIT_ROOT/screen.png and to UNIT_SCREENSHOT at exit.
// Called from the drivers' threads; the output runs on its own thread. s_pFb->mutex guards
// the screen information, the pan state, the pictures handed over and the colour key (not the
// pixels, which the drawing threads write freely as on the board).
//
// The outputs never read the mapped pages: a page is copied when the program pans to it (it
// hands the page over finished) and that copy is what shows from the pan's vertical sync. The
// panel scans the page out in one refresh; a writer that compresses it takes far longer, and
// by then the program may be drawing the next frame into that page. The mode set of the
// first open pans to page 0 without handing a page over: nothing shows before the first
// page the program hands over.
#include "platform/plat_fb.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/fb.h>
#include <memory>
#include <mutex>
#include <pthread.h>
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
  using Picture = std::shared_ptr<const std::vector<uint16_t>>;
  // Every picture made, for reuse once nothing else holds it: a frame's hand-over copies into
  // a page-sized buffer already made instead of allocating one.
  std::vector<std::shared_ptr<std::vector<uint16_t>>> pictureBuffers;
  Picture pendingPicture;  // the page handed over by the waiting pan, shown from its sync
  Picture shownPicture;    // the page shown; null before the first hand-over
  uint64_t shownSerial = 0;  // counts the pictures that have become shown
  std::condition_variable changed;  // a page handed over, or a picture became shown
  int pageLogFd = -1;  // UNIT_PAGE_LOG: a line per page handed over
  uint64_t resets = 0;  // counts PLAT_FB_vResetForTests: the output starts over after one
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
    if (fb.pendingPicture) {
      fb.shownPicture = std::move(fb.pendingPicture);
      fb.pendingPicture.reset();
      ++fb.shownSerial;
      fb.changed.notify_all();
    }
  }
}

// The screen information and colour key the device starts with.
void s_setMode(FbState& state) {
  FbState* fb = &state;
  fb->fix = {};
  fb->var = {};
  fb->key = {};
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
  s_setMode(*fb);
  fb->epoch = Clock::now();
  const char* pcPageLog = std::getenv("UNIT_PAGE_LOG");
  if (pcPageLog != nullptr && *pcPageLog != '\0') {
    fb->pageLogFd = ::open(pcPageLog, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fb->pageLogFd < 0) std::perror(pcPageLog);
  }
  s_pFb = fb;
  return true;
}

bool s_modeIsSupported(const fb_var_screeninfo& v) {
  return v.xres == PLAT_FB_WIDTH && v.yres == PLAT_FB_HEIGHT && v.xres_virtual == PLAT_FB_WIDTH &&
         v.yres_virtual >= PLAT_FB_HEIGHT && v.yres_virtual <= PLAT_FB_VIRTUAL_HEIGHT &&
         v.bits_per_pixel == 16 && v.xoffset == 0 && v.yoffset + v.yres <= v.yres_virtual;
}

// Caller holds fb.mutex. A picture is the page handed over with the pan (none for the mode
// set's pan, which only moves the scan-out).
void s_pan(FbState& fb, int row, FbState::Picture picture) {
  s_applyDuePan(fb);  // an earlier pan whose sync has passed shows before this one waits
  fb.var.yoffset = static_cast<uint32_t>(row);
  fb.pendingRow = row;
  fb.pendingAtVsync = s_vsyncIndex(fb, Clock::now()) + 1;
  if (picture) {
    fb.pendingPicture = std::move(picture);
    fb.changed.notify_all();
  }
}

// Caller holds fb.mutex. A picture buffer no one else holds (nor can take: the pictures
// handed out are copies of the pending and shown ones, made under the mutex), else a new one
// while fewer than kPictureBuffers exist, else null.
std::shared_ptr<std::vector<uint16_t>> s_freePictureBuffer(FbState& fb) {
  // The pending and shown pictures, the headless writer's last one and a reader's copy or two.
  constexpr size_t kPictureBuffers = 6;
  for (const auto& buffer : fb.pictureBuffers) {
    if (buffer.use_count() == 1) {
      // The last holder's release happens before the buffer is written again.
      std::atomic_thread_fence(std::memory_order_acquire);
      return buffer;
    }
  }
  if (fb.pictureBuffers.size() >= kPictureBuffers) return nullptr;
  fb.pictureBuffers.push_back(std::make_shared<std::vector<uint16_t>>(s_kPagePixels));
  return fb.pictureBuffers.back();
}

// Caller holds fb.mutex. The page at a pan row as the program hands it over; written to the
// page log first, so a reader of the log finds every page before it can show.
FbState::Picture s_takePicture(FbState& fb, int row) {
  const uint16_t* pFirst = fb.pMem + static_cast<size_t>(row) * PLAT_FB_WIDTH;
  std::shared_ptr<std::vector<uint16_t>> buffer = s_freePictureBuffer(fb);
  if (buffer) {
    std::copy(pFirst, pFirst + s_kPagePixels, buffer->begin());
  } else {  // every kept buffer held by readers: a buffer of its own, not kept
    buffer = std::make_shared<std::vector<uint16_t>>(pFirst, pFirst + s_kPagePixels);
  }
  FbState::Picture picture = std::move(buffer);
  if (fb.pageLogFd >= 0) {
    char acLine[32];
    const int n = std::snprintf(acLine, sizeof acLine, "%016" PRIx64 "\n",
                                PLAT_FB_u64PageHash(picture->data(), picture->size()));
    if (::write(fb.pageLogFd, acLine, static_cast<size_t>(n)) != n) std::perror("UNIT_PAGE_LOG");
  }
  return picture;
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
        s_pan(fb, static_cast<int>(v.yoffset), nullptr);
        return 0;
      }
      case FBIOPAN_DISPLAY: {
        const auto& v = *static_cast<const fb_var_screeninfo*>(pArg);
        if (v.xoffset != 0 || v.yoffset + fb.var.yres > fb.var.yres_virtual) {
          errno = EINVAL;
          return -1;
        }
        s_pan(fb, static_cast<int>(v.yoffset), s_takePicture(fb, static_cast<int>(v.yoffset)));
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

// Headless output: the first page handed over goes to UNIT_ROOT/screen.png as soon as it is
// shown (its vertical sync); after that, when a page the program hands over differs from the
// one last written, the page shown then is written, at most once a second. The thread sleeps
// until a page is handed over: a still screen costs nothing. Named apart from the task that
// opened the device first, so a thread listing does not count the writing against that task.
void s_headlessLoop() {
  pthread_setname_np(pthread_self(), "screen writer");
  FbState& fb = *s_pFb;
  FbState::Picture written;
  uint64_t seen = 0;
  uint64_t resets = 0;
  Clock::time_point lastWrite;
  for (;;) {
    FbState::Picture shown;
    std::string path;
    {
      std::unique_lock<std::mutex> lock(fb.mutex);
      for (s_applyDuePan(fb); fb.shownSerial == seen; s_applyDuePan(fb)) {
        if (fb.pendingPicture) {
          fb.changed.wait_until(lock, s_vsyncTime(fb, fb.pendingAtVsync));
        } else {
          fb.changed.wait(lock);
        }
      }
      if (fb.resets != resets) {  // a fresh device: its first page is written at once
        resets = fb.resets;
        written.reset();
      }
      if (written) {
        // Pages shown within the second after a write wait for its end; the last one counts.
        lock.unlock();
        std::this_thread::sleep_until(lastWrite + std::chrono::seconds(1));
        lock.lock();
        s_applyDuePan(fb);
      }
      if (fb.resets != resets) continue;  // reset during that second: look again
      seen = fb.shownSerial;
      shown = fb.shownPicture;
      path = PLAT_sRoot() + "/screen.png";  // the root of the device's picture
    }
    if (!shown || (written && *shown == *written)) continue;
    if (PLAT_PNG_bWriteRgb565Kept(path, shown->data(), PLAT_FB_WIDTH, PLAT_FB_HEIGHT, PLAT_FB_WIDTH)) {
      written = shown;
      lastWrite = Clock::now();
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
  // UNIT_SCREENSHOT is looked at when the process ends.
  std::atexit(s_screenshotAtExit);
  // UNIT_SCALE: a whole magnification of the window, 1 when missing or not a number 1..16.
  const char* pcScale = std::getenv("UNIT_SCALE");
  int scale = 1;
  if (pcScale != nullptr && *pcScale != '\0') {
    char* pcEnd = nullptr;
    const long asked = std::strtol(pcScale, &pcEnd, 10);
    if (*pcEnd == '\0' && asked >= 1 && asked <= 16) {
      scale = static_cast<int>(asked);
    } else {
      std::fprintf(stderr, "UNIT_SCALE: %s is not a whole scale 1..16, scale 1\n", pcScale);
    }
  }
  if (s_wantWindow() && PLAT_WINDOW_bStart(scale)) return;
  std::thread(s_headlessLoop).detach();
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

void PLAT_FB_vResetForTests() {
  if (s_pFb == nullptr) return;
  FbState& fb = *s_pFb;
  std::lock_guard<std::mutex> lock(fb.mutex);
  std::memset(fb.pMem, 0, s_kMemBytes);
  s_setMode(fb);
  fb.shownRow = 0;
  fb.pendingRow = -1;
  fb.pendingAtVsync = 0;
  fb.pendingPicture.reset();
  fb.shownPicture.reset();
  ++fb.resets;
  fb.changed.notify_all();
}

std::shared_ptr<const std::vector<uint16_t>> PLAT_FB_pShownPage(uint64_t* pu64Serial) {
  if (s_pFb == nullptr) return {};
  std::lock_guard<std::mutex> lock(s_pFb->mutex);
  s_applyDuePan(*s_pFb);
  if (pu64Serial != nullptr) *pu64Serial = s_pFb->shownSerial;
  return s_pFb->shownPicture;
}

std::vector<uint16_t> PLAT_FB_vecShownPage() {
  if (s_pFb == nullptr) return {};
  std::shared_ptr<const std::vector<uint16_t>> shown = PLAT_FB_pShownPage(nullptr);
  if (!shown) return std::vector<uint16_t>(s_kPagePixels, 0);  // nothing handed over: black
  return *shown;
}

uint64_t PLAT_FB_u64PageHash(const uint16_t* pPixels, size_t count) {
  // FNV-1a over the pixels' bytes, low byte first.
  uint64_t hash = 0xcbf29ce484222325ULL;
  for (size_t i = 0; i < count; ++i) {
    for (int shift = 0; shift < 16; shift += 8) {
      hash ^= static_cast<uint8_t>(pPixels[i] >> shift);
      hash *= 0x100000001b3ULL;
    }
  }
  return hash;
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
