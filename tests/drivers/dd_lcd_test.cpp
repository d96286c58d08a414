// LCD framebuffer driver over the host framebuffer: page pool, flips, clearing, the screen
// seen from outside (the shown row and the exit screenshot), a missing device, reaping.
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "drivers/dd_child.h"
#include "drivers/dd_lcd.h"
#include "drivers/h_display.h"
#include "platform/host_root.h"
#include "platform/plat_dev.h"
#include "platform/plat_fb.h"
#include "platform/plat_png.h"

namespace {

constexpr size_t kPageWords = 800 * 480 / 2;  // U32 words of one page

class DdLcd : public ::testing::Test {
 protected:
  void SetUp() override {
    root = TEST_sUseFreshRoot();
    DD_LCD_vCloseForTests();  // opened afresh on the new root's device
    H_DISPLAY_vInitScreen(0);
    ASSERT_EQ(frame_buffer_fd, 1);
  }
  std::string root;
};

TEST_F(DdLcd, LendsTheFourPagesInOrderThenNone) {
  U32* apPages[4];
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(DD_LCD_eBufferStatus(i), BUFFER_IS_IDLE);
    apPages[i] = H_DISPLAY_pu32GetDisplayBuffer();
    ASSERT_NE(apPages[i], nullptr);
    EXPECT_EQ(DD_LCD_eBufferStatus(i), BUFFER_IS_ALLOCATED);
  }
  for (int i = 1; i < 4; ++i) {
    EXPECT_EQ(reinterpret_cast<U8*>(apPages[i]) - reinterpret_cast<U8*>(apPages[i - 1]), 768000);
  }
  EXPECT_EQ(H_DISPLAY_pu32GetDisplayBuffer(), nullptr);
  EXPECT_EQ(H_DISPLAY_psbGetFrameBufferPointer(), nullptr);  // nothing shown yet
  H_DISPLAY_vFreeDisplayBuffer(apPages[2]);
  EXPECT_EQ(H_DISPLAY_pu32GetDisplayBuffer(), apPages[2]);
  U32 notAPage[4];
  H_DISPLAY_vFreeDisplayBuffer(notAPage);  // changes nothing
  EXPECT_EQ(H_DISPLAY_pu32GetDisplayBuffer(), nullptr);
}

TEST_F(DdLcd, ShowingFlipsToThePageAndIdlesThePreviousOne) {
  U32* pA = H_DISPLAY_pu32GetDisplayBuffer();
  U32* pB = H_DISPLAY_pu32GetDisplayBuffer();
  DD_LCD_vDisplayScreen(pB);
  EXPECT_EQ(DD_LCD_eBufferStatus(1), BUFFER_IS_ON_DISPLAY);
  EXPECT_EQ(H_DISPLAY_psbGetFrameBufferPointer(), pB);
  EXPECT_EQ(PLAT_FB_iShownRow(), 480);  // the flip returned after its vertical sync

  EXPECT_FALSE(DD_LCD_bMarkOnDisplay(pB));  // already shown: nothing more, no flip
  DD_LCD_vDisplayScreen(pA);
  EXPECT_EQ(DD_LCD_eBufferStatus(0), BUFFER_IS_ON_DISPLAY);
  EXPECT_EQ(DD_LCD_eBufferStatus(1), BUFFER_IS_IDLE);
  EXPECT_EQ(PLAT_FB_iShownRow(), 0);

  // Giving back the page on display makes it idle although it is still scanned out.
  H_DISPLAY_vFreeDisplayBuffer(pA);
  EXPECT_EQ(DD_LCD_eBufferStatus(0), BUFFER_IS_IDLE);
  EXPECT_EQ(PLAT_FB_iShownRow(), 0);
}

TEST_F(DdLcd, ForeignPictureIsCopiedIntoThePageOnDisplayOnly) {
  std::vector<U32> picture(kPageWords, 0x12345678);
  H_DISPLAY_vDisplayBitmap(nullptr);
  DD_LCD_vDisplayScreen(picture.data());  // no page on display: ignored
  EXPECT_EQ(H_DISPLAY_psbGetFrameBufferPointer(), nullptr);

  U32* pPage = H_DISPLAY_pu32GetDisplayBuffer();
  std::memset(pPage, 0, 768000);
  DD_LCD_vDisplayScreen(pPage);
  BITMAP bitmap{};
  bitmap.pBuffer = picture.data();
  H_DISPLAY_vDisplayBitmap(&bitmap);
  // Copied into an idle page and flipped to: the page on display is never written into.
  EXPECT_TRUE(std::all_of(pPage, pPage + kPageWords, [](U32 w) { return w == 0; }));
  U32* pShown = H_DISPLAY_psbGetFrameBufferPointer();
  ASSERT_NE(pShown, nullptr);
  EXPECT_NE(pShown, pPage);
  EXPECT_EQ(std::memcmp(pShown, picture.data(), 768000), 0);
  const std::vector<uint16_t> shown = PLAT_FB_vecShownPage();
  EXPECT_EQ(std::memcmp(shown.data(), picture.data(), 768000), 0);

  std::vector<U32> dump(kPageWords, 0);
  H_DISPLAY_vScreenDump(dump.data());
  EXPECT_EQ(dump, picture);
}

TEST_F(DdLcd, ClearingLeavesPageZeroShownAndEveryPageBlack) {
  U32* apPages[4];
  for (U32*& p : apPages) {
    p = H_DISPLAY_pu32GetDisplayBuffer();
    std::memset(p, 0xAB, 768000);
  }
  DD_LCD_vDisplayScreen(apPages[3]);
  H_DISPLAY_vPowerDown();
  EXPECT_EQ(H_DISPLAY_psbGetFrameBufferPointer(), apPages[0]);
  EXPECT_EQ(DD_LCD_eBufferStatus(3), BUFFER_IS_IDLE);
  EXPECT_EQ(PLAT_FB_iShownRow(), 0);
  for (U32* p : apPages) {
    EXPECT_TRUE(std::all_of(p, p + kPageWords, [](U32 w) { return w == 0; }));
  }
  const auto black = [] {
    const std::vector<uint16_t> shown = PLAT_FB_vecShownPage();
    return std::all_of(shown.begin(), shown.end(), [](uint16_t px) { return px == 0; });
  };
  EXPECT_TRUE(black());
  // Clearing while page 0 is on display shows the black page too.
  DD_LCD_vDisplayScreen(apPages[1]);
  std::memset(apPages[0], 0xAB, 768000);
  DD_LCD_vDisplayScreen(apPages[0]);
  ASSERT_FALSE(black());
  H_DISPLAY_vPowerDown();
  EXPECT_TRUE(black());
}

// The exiting process of APatternFlippedToIsInTheExitScreenshot, run by it as a program of
// its own.
TEST(DdLcdEndToEnd, DISABLED_FlipAPatternAndExit) {
  if (getenv("UNIT_SCREENSHOT") == nullptr) GTEST_SKIP() << "run by APatternFlippedToIsInTheExitScreenshot";
  H_DISPLAY_vInitScreen(0);
  H_DISPLAY_pu32GetDisplayBuffer();  // the front page stays as it is
  U32* pBack = H_DISPLAY_pu32GetDisplayBuffer();
  if (pBack == nullptr) std::exit(1);
  auto* pPixels = reinterpret_cast<U16*>(pBack);
  for (int i = 0; i < 800 * 480; ++i) pPixels[i] = (i % 800 < 400) ? 0xF800 : 0x001F;
  DD_LCD_vDisplayScreen(pBack);
  std::exit(0);
}

// The child runs this program afresh rather than going on after fork(): the reader threads
// of earlier tests run on, and a forked copy of a threaded process can wait for ever on a
// lock one of them held (the sanitizer's leak check at exit did).
TEST(DdLcdEndToEnd, APatternFlippedToIsInTheExitScreenshot) {
  std::string root = TEST_sUseFreshRoot();
  std::string file = root + "/exit.png";
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setenv("UNIT_SCREENSHOT", file.c_str(), 1);
    execl("/proc/self/exe", "test_drivers", "--gtest_filter=DdLcdEndToEnd.DISABLED_FlipAPatternAndExit",
          "--gtest_also_run_disabled_tests", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::vector<uint16_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(PLAT_PNG_bReadRgb565(file, pixels, w, h));
  ASSERT_EQ(w * h, 800 * 480);
  EXPECT_EQ(pixels[0], 0xF800);
  EXPECT_EQ(pixels[799], 0x001F);
  EXPECT_EQ(pixels[479 * 800 + 399], 0xF800);
}

TEST(DdLcdAbsent, AMissingDeviceLeavesTheDriverClosed) {
  TEST_sUseFreshRoot();
  DD_LCD_vCloseForTests();
  PLAT_vSetDeviceAbsent("/dev/fb0", true);
  H_DISPLAY_vInitScreen(0);
  EXPECT_EQ(frame_buffer_fd, 0);
  EXPECT_EQ(H_DISPLAY_pu32GetDisplayBuffer(), nullptr);
  U32 picture[4] = {};
  DD_LCD_vDisplayScreen(picture);
  H_DISPLAY_vPowerDown();
  EXPECT_EQ(H_DISPLAY_psbGetFrameBufferPointer(), nullptr);
}

TEST(DdLcdReaping, OnlyChildrenStartedWithoutWaitingAreReaped) {
  TEST_sUseFreshRoot();
  pid_t adopted = fork();
  if (adopted == 0) _exit(0);
  pid_t other = fork();
  if (other == 0) _exit(7);
  DD_CHILD_vAdopt(adopted);
  // Both have ended once waitid sees them without reaping.
  siginfo_t info{};
  ASSERT_EQ(waitid(P_PID, static_cast<id_t>(adopted), &info, WEXITED | WNOWAIT), 0);
  ASSERT_EQ(waitid(P_PID, static_cast<id_t>(other), &info, WEXITED | WNOWAIT), 0);
  DD_LCD_vDisplayScreen(nullptr);
  int status = 0;
  EXPECT_EQ(waitpid(adopted, &status, WNOHANG), -1);  // reaped by the driver
  ASSERT_EQ(waitpid(other, &status, 0), other);       // its status stays for its owner
  EXPECT_EQ(WEXITSTATUS(status), 7);
}

}  // namespace
