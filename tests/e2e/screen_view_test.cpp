// The screen end to end inside one process (the program's start list does not start the
// view tasks yet): a registered test view appears on the host framebuffer and in
// "screen.png", and a VIEW key press steps to the next view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/plat_fb.h"
#include "platform/plat_png.h"
#include "screen/view_fixture.h"
#include "screen/t_viewkey.h"
#include "screen/u_keyboard.h"

namespace {

// The view-key task is reached only through its slot's weak entry: link its module in.
__attribute__((used)) void (*const kViewKeyEntry)(void) = T_VIEWKEY_vMain;

constexpr COLOR kFirstColour = 0xF800;
constexpr COLOR kSecondColour = 0x001F;

bool ShownIs(COLOR colour) {
  const std::vector<uint16_t> page = PLAT_FB_vecShownPage();
  return page.size() == 800u * 480u && page[0] == colour && page[240 * 800 + 400] == colour &&
         page[page.size() - 1] == colour;
}

class ScreenEndToEnd : public ViewTask {};

TEST_F(ScreenEndToEnd, TestViewShowsAndViewKeyStepsToTheNext) {
  H_DATABASE_bUpdateEverythingU32(FOURCHARID_MAKE("TKBD"), 8, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
  ASSERT_EQ(L_TASK_Start(VIEWKEYTASK), 0);
  ASSERT_TRUE(TEST_bWaitFor([] {
    U32 u32 = 0;
    BOOLEAN bValid = FALSE;
    return H_DATABASE_bFetchU32(FCID_TVKY, &u32, &bValid, nullptr) && bValid;
  }));
  ASSERT_TRUE(U_VIEW_bRegisterLayer(TEST_vRecordingDraw, 21, USED_BY_NONE, kFirstColour, 0, TRUE, nullptr, nullptr,
                                    nullptr));
  ASSERT_TRUE(U_VIEW_bRegisterLayer(TEST_vRecordingDraw, 23, USED_BY_NONE, kSecondColour, 0, TRUE, nullptr,
                                    nullptr, nullptr));
  H_DATABASE_bUpdateValueU32(FCID_CCST, 3, P_NORMAL);
  H_DATABASE_bUpdateValueS32(FCID_SVEW, 21, P_NORMAL);
  auto* pRun = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
  pRun->Cmd = CMD_ID_RUN_SYSTEM;
  L_MBOX_Send(M_VIEWKEY, pRun, NORMAL_PRIORITY, 0);

  ASSERT_TRUE(TEST_bWaitFor([] { return ShownIs(kFirstColour); }));
  const std::string png = g_testRoot + "/screen.png";
  ASSERT_TRUE(PLAT_FB_bScreenshot(png));
  std::vector<uint16_t> pixels;
  int width = 0, height = 0;
  ASSERT_TRUE(PLAT_PNG_bReadRgb565(png, pixels, width, height));
  EXPECT_EQ(width, 800);
  EXPECT_EQ(height, 480);
  EXPECT_EQ(pixels[123 * 800 + 456], kFirstColour);

  for (KEY_STATE state : {KEY_DOWN, KEY_UP}) {
    auto* pKey = static_cast<MSG_KEY_CHANGE*>(H_MEMORY_pvCalloc(1, sizeof(MSG_KEY_CHANGE)));
    pKey->Header.Cmd = CMD_ID_KEY_CHANGE;
    pKey->key = KEY_BIT_VIEW;
    pKey->state = state;
    L_MBOX_Send(M_VIEWKEY, pKey, EXTREMELY_HIGH_PRIORITY, 0);
  }
  EXPECT_TRUE(TEST_bWaitFor([] { return ShownIs(kSecondColour); }));
  EXPECT_EQ(U_VIEW_eCurrentView(), 23);
}

}  // namespace
