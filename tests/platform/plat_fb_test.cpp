// Host framebuffer model: screen information, mapping, pan at vertical sync, screenshots.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fb.h>
#include <memory>
#include <sys/mman.h>
#include <vector>

#include "host_root.h"
#include "platform/plat_dev.h"
#include "platform/plat_fb.h"
#include "platform/plat_omapfb.h"
#include "platform/plat_png.h"

namespace {

class PlatFb : public ::testing::Test {
 protected:
  void SetUp() override {
    root = TEST_sUseFreshRoot();
    fd = PLAT_devOpen("/dev/fb0", O_RDWR);
    ASSERT_GT(fd, 0);
  }
  std::string root;
  int fd = -1;
};

TEST_F(PlatFb, AnswersTheScreenInformationOfFourPages) {
  fb_fix_screeninfo fix{};
  fb_var_screeninfo var{};
  ASSERT_EQ(PLAT_devIoctl(fd, FBIOGET_FSCREENINFO, &fix), 0);
  ASSERT_EQ(PLAT_devIoctl(fd, FBIOGET_VSCREENINFO, &var), 0);
  EXPECT_EQ(fix.line_length, 1600u);
  EXPECT_EQ(fix.smem_len, 1600u * 1920u);
  EXPECT_EQ(var.xres, 800u);
  EXPECT_EQ(var.yres, 480u);
  EXPECT_EQ(var.xres_virtual, 800u);
  EXPECT_EQ(var.yres_virtual, 1920u);
  EXPECT_EQ(var.bits_per_pixel, 16u);
  EXPECT_EQ(var.red.offset, 11u);
  EXPECT_EQ(var.green.length, 6u);

  var.bits_per_pixel = 32;  // a mode the panel does not have
  errno = 0;
  EXPECT_EQ(PLAT_devIoctl(fd, FBIOPUT_VSCREENINFO, &var), -1);
  EXPECT_EQ(errno, EINVAL);
}

TEST_F(PlatFb, PanShowsTheMappedPageFromTheNextVsync) {
  void* p = PLAT_devMmap(nullptr, 1600 * 1920, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ASSERT_NE(p, MAP_FAILED);
  auto* pPixels = static_cast<uint16_t*>(p);
  uint16_t* pPage2 = pPixels + 2 * 800 * 480;
  for (int i = 0; i < 800 * 480; ++i) pPage2[i] = static_cast<uint16_t>(i * 7);

  fb_var_screeninfo var{};
  ASSERT_EQ(PLAT_devIoctl(fd, FBIOGET_VSCREENINFO, &var), 0);
  var.yoffset = 960;
  ASSERT_EQ(PLAT_devIoctl(fd, FBIOPAN_DISPLAY, &var), 0);
  uint64_t before = PLAT_FB_u64VsyncCount();
  uint32_t arg = 0;
  ASSERT_EQ(PLAT_devIoctl(fd, FBIO_WAITFORVSYNC, &arg), 0);
  EXPECT_GT(PLAT_FB_u64VsyncCount(), before);
  EXPECT_EQ(PLAT_FB_iShownRow(), 960);
  std::vector<uint16_t> shown = PLAT_FB_vecShownPage();
  ASSERT_EQ(shown.size(), 800u * 480u);
  EXPECT_TRUE(std::equal(shown.begin(), shown.end(), pPage2));
  // Drawing into the page after it was handed over does not show until it is panned to again.
  const std::vector<uint16_t> handedOver(pPage2, pPage2 + 800 * 480);
  std::fill(pPage2, pPage2 + 800 * 240, 0xFFFF);
  EXPECT_EQ(PLAT_FB_vecShownPage(), handedOver);
  ASSERT_EQ(PLAT_devIoctl(fd, FBIOPAN_DISPLAY, &var), 0);
  ASSERT_EQ(PLAT_devIoctl(fd, FBIO_WAITFORVSYNC, &arg), 0);
  shown = PLAT_FB_vecShownPage();
  EXPECT_TRUE(std::equal(shown.begin(), shown.end(), pPage2));

  var.yoffset = 1441;  // past the last page
  EXPECT_EQ(PLAT_devIoctl(fd, FBIOPAN_DISPLAY, &var), -1);
  EXPECT_EQ(PLAT_devMunmap(p, 1600 * 1920), 0);
}

TEST_F(PlatFb, ScreenshotHoldsThePageShown) {
  void* p = PLAT_devMmap(nullptr, 1600 * 1920, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ASSERT_NE(p, MAP_FAILED);
  auto* pPixels = static_cast<uint16_t*>(p);
  // Before a page is handed over the screen is black, whatever the memory holds.
  std::fill(pPixels, pPixels + 800 * 480, 0x1234);
  const std::vector<uint16_t> before = PLAT_FB_vecShownPage();
  EXPECT_TRUE(std::all_of(before.begin(), before.end(), [](uint16_t px) { return px == 0; }));
  // Every colour survives the 565 -> 888 -> 565 round trip.
  for (int i = 0; i < 800 * 480; ++i) pPixels[i] = static_cast<uint16_t>(i * 13);
  fb_var_screeninfo var{};
  ASSERT_EQ(PLAT_devIoctl(fd, FBIOGET_VSCREENINFO, &var), 0);
  var.yoffset = 0;
  ASSERT_EQ(PLAT_devIoctl(fd, FBIOPAN_DISPLAY, &var), 0);
  uint32_t arg = 0;
  ASSERT_EQ(PLAT_devIoctl(fd, FBIO_WAITFORVSYNC, &arg), 0);
  std::string file = root + "/shot.png";
  ASSERT_TRUE(PLAT_FB_bScreenshot(file));
  std::vector<uint16_t> read;
  int w = 0, h = 0;
  ASSERT_TRUE(PLAT_PNG_bReadRgb565(file, read, w, h));
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 480);
  EXPECT_TRUE(std::equal(read.begin(), read.end(), pPixels));
  PLAT_devMunmap(p, 1600 * 1920);
}

// The pages handed over are copied into reused buffers: a picture a reader still holds is
// never one of them, and each page shown is the one handed over last.
TEST_F(PlatFb, AHeldPictureKeepsItsPixelsWhileLaterPagesAreHandedOver) {
  void* p = PLAT_devMmap(nullptr, 1600 * 1920, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ASSERT_NE(p, MAP_FAILED);
  auto* pPixels = static_cast<uint16_t*>(p);
  for (int i = 0; i < 800 * 480; ++i) pPixels[i] = static_cast<uint16_t>(i * 3);
  const std::vector<uint16_t> first(pPixels, pPixels + 800 * 480);
  fb_var_screeninfo var{};
  ASSERT_EQ(PLAT_devIoctl(fd, FBIOGET_VSCREENINFO, &var), 0);
  uint32_t arg = 0;
  ASSERT_EQ(PLAT_devIoctl(fd, FBIOPAN_DISPLAY, &var), 0);
  ASSERT_EQ(PLAT_devIoctl(fd, FBIO_WAITFORVSYNC, &arg), 0);
  const std::shared_ptr<const std::vector<uint16_t>> held = PLAT_FB_pShownPage(nullptr);
  ASSERT_TRUE(held);
  for (uint16_t k = 1; k <= 12; ++k) {
    const int page = 1 + k % 3;
    std::fill(pPixels + page * 800 * 480, pPixels + (page + 1) * 800 * 480, static_cast<uint16_t>(k * 1000));
    var.yoffset = static_cast<uint32_t>(480 * page);
    ASSERT_EQ(PLAT_devIoctl(fd, FBIOPAN_DISPLAY, &var), 0);
    ASSERT_EQ(PLAT_devIoctl(fd, FBIO_WAITFORVSYNC, &arg), 0);
    const std::vector<uint16_t> shown = PLAT_FB_vecShownPage();
    ASSERT_TRUE(std::all_of(shown.begin(), shown.end(), [k](uint16_t px) { return px == k * 1000; })) << k;
  }
  EXPECT_EQ(*held, first);
  PLAT_devMunmap(p, 1600 * 1920);
}

TEST_F(PlatFb, KeepsTheColourKey) {
  omapfb_color_key key{};
  ASSERT_EQ(PLAT_devIoctl(fd, OMAPFB_GET_COLOR_KEY, &key), 0);
  key.trans_key = 0x8401;
  key.key_type = OMAPFB_COLOR_KEY_VID_SRC;
  ASSERT_EQ(PLAT_devIoctl(fd, OMAPFB_SET_COLOR_KEY, &key), 0);
  omapfb_color_key back{};
  ASSERT_EQ(PLAT_devIoctl(fd, OMAPFB_GET_COLOR_KEY, &back), 0);
  EXPECT_EQ(back.trans_key, 0x8401u);
  EXPECT_EQ(back.key_type, OMAPFB_COLOR_KEY_VID_SRC);
}

TEST(PlatFbAbsent, OpenFailsWhenMarkedAbsent) {
  TEST_sUseFreshRoot();
  setenv("UNIT_ABSENT", "/dev/sonar0, /dev/fb0", 1);
  errno = 0;
  EXPECT_EQ(PLAT_devOpen("/dev/fb0", O_RDWR), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_TRUE(PLAT_bIsDeviceAbsent("/dev/sonar0"));
  PLAT_vSetDeviceAbsent("/dev/fb0", false);
  int fd = PLAT_devOpen("/dev/fb0", O_RDWR);
  EXPECT_GT(fd, 0);
  EXPECT_EQ(PLAT_devClose(fd), 0);
}

}  // namespace

namespace {

// Hands a page over (pan to it) and waits for its vertical sync.
bool s_bHandOver(int fd, int page) {
  fb_var_screeninfo var{};
  if (PLAT_devIoctl(fd, FBIOGET_VSCREENINFO, &var) != 0) return false;
  var.yoffset = static_cast<uint32_t>(480 * page);
  uint32_t arg = 0;
  return PLAT_devIoctl(fd, FBIOPAN_DISPLAY, &var) == 0 && PLAT_devIoctl(fd, FBIO_WAITFORVSYNC, &arg) == 0;
}

// Opens the framebuffer, maps it, fills page 0 with a pattern and hands it over; returns the
// mapping.
uint16_t* s_fillPageZero(int& fd) {
  fd = PLAT_devOpen("/dev/fb0", O_RDWR);
  if (fd <= 0) return nullptr;
  void* p = PLAT_devMmap(nullptr, 1600 * 1920, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (p == MAP_FAILED) return nullptr;
  auto* pPixels = static_cast<uint16_t*>(p);
  for (int i = 0; i < 800 * 480; ++i) pPixels[i] = (i / 800) % 2 ? 0xFFFF : 0x0000;
  if (!s_bHandOver(fd, 0)) return nullptr;
  return pPixels;
}

bool s_waitForFile(const std::string& path) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    if (access(path.c_str(), F_OK) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

bool s_pngShowsPageZero(const std::string& path, const uint16_t* pPixels) {
  std::vector<uint16_t> read;
  int w = 0, h = 0;
  return PLAT_PNG_bReadRgb565(path, read, w, h) && w == 800 && h == 480 &&
         std::equal(read.begin(), read.end(), pPixels);
}

TEST(PlatFbOutput, HeadlessWritesTheScreenFile) {
  std::string root = TEST_sUseFreshRoot();
  int fd;
  uint16_t* pPixels = s_fillPageZero(fd);
  ASSERT_NE(pPixels, nullptr);
  ASSERT_TRUE(s_waitForFile(root + "/screen.png"));
  EXPECT_TRUE(s_pngShowsPageZero(root + "/screen.png", pPixels));
}

// The mode set of the first open hands no page over: nothing is written until a pan. The
// file is written again only for a page that differs from the one written.
TEST(PlatFbOutput, HeadlessWritesOnlyPagesHandedOverAndOnlyWhenTheyChange) {
  const std::string root = TEST_sUseFreshRoot();
  const std::string png = root + "/screen.png";
  const int fd = PLAT_devOpen("/dev/fb0", O_RDWR);
  ASSERT_GT(fd, 0);
  void* p = PLAT_devMmap(nullptr, 1600 * 1920, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ASSERT_NE(p, MAP_FAILED);
  auto* pPixels = static_cast<uint16_t*>(p);
  fb_var_screeninfo var{};
  ASSERT_EQ(PLAT_devIoctl(fd, FBIOGET_VSCREENINFO, &var), 0);
  ASSERT_EQ(PLAT_devIoctl(fd, FBIOPUT_VSCREENINFO, &var), 0);  // the driver's mode set
  std::fill(pPixels, pPixels + 800 * 480, 0x07E0);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_NE(access(png.c_str(), F_OK), 0) << "a page was written that was never handed over";

  ASSERT_TRUE(s_bHandOver(fd, 0));
  ASSERT_TRUE(s_waitForFile(png));
  EXPECT_TRUE(s_pngShowsPageZero(png, pPixels));
  struct stat first{};
  ASSERT_EQ(stat(png.c_str(), &first), 0);
  // The same picture handed over again from another page: not written again.
  std::copy(pPixels, pPixels + 800 * 480, pPixels + 800 * 480);
  ASSERT_TRUE(s_bHandOver(fd, 1));
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  struct stat again{};
  ASSERT_EQ(stat(png.c_str(), &again), 0);
  EXPECT_EQ(again.st_ino, first.st_ino) << "an unchanged page was written again";
  // A changed page is written.
  uint16_t* pPage2 = pPixels + 2 * 800 * 480;
  std::fill(pPage2, pPage2 + 800 * 480, 0xF800);
  ASSERT_TRUE(s_bHandOver(fd, 2));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!s_pngShowsPageZero(png, pPage2) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(s_pngShowsPageZero(png, pPage2));
}

TEST(PlatFbOutput, UnitctlScreenshotWritesAtOnce) {
  std::string root = TEST_sUseFreshRoot();
  int fd;
  uint16_t* pPixels = s_fillPageZero(fd);
  ASSERT_NE(pPixels, nullptr);
  std::string exe = UNIT_EXE;
  std::string cmd = "cd " + root + " && UNIT_ROOT=" + root + " " +
                    exe.substr(0, exe.rfind('/')) + "/unitctl screenshot now.png";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_TRUE(s_pngShowsPageZero(root + "/now.png", pPixels));
}

// The exiting process of ScreenshotAtExit: run by it in a program of its own.
TEST(PlatFbOutput, DISABLED_ExitAfterHandingOverPageZero) {
  if (getenv("UNIT_SCREENSHOT") == nullptr) GTEST_SKIP() << "run by ScreenshotAtExit";
  int fd;
  std::exit(s_fillPageZero(fd) != nullptr ? 0 : 1);
}

// The child runs this program afresh rather than going on after fork(): earlier tests of a
// whole run leave threads behind, and a forked copy of a threaded process can wait for ever
// on a lock one of them held (the sanitizer's leak check at exit did).
TEST(PlatFbOutput, ScreenshotAtExit) {
  std::string root = TEST_sUseFreshRoot();
  std::string file = root + "/exit.png";
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setenv("UNIT_SCREENSHOT", file.c_str(), 1);
    execl("/proc/self/exe", "test_platform", "--gtest_filter=PlatFbOutput.DISABLED_ExitAfterHandingOverPageZero",
          "--gtest_also_run_disabled_tests", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::vector<uint16_t> expected(800 * 480);
  for (int i = 0; i < 800 * 480; ++i) expected[i] = (i / 800) % 2 ? 0xFFFF : 0x0000;
  EXPECT_TRUE(s_pngShowsPageZero(file, expected.data()));
}

}  // namespace
