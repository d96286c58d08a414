// Display task: start-up (LCD open, mailbox and items published, semaphore 170 signalled).
#include "screen/t_display.h"

#include <gtest/gtest.h>

#include "view_fixture.h"

namespace {

__attribute__((used)) void (*const kDisplayEntry)(void) = T_DISPLAY_vMain;

class DisplayStart : public ::testing::Test {
 protected:
  void SetUp() override {
    TEST_sUseFreshRoot();
    InitTaskLayerAndDatabase();
  }
};

TEST_F(DisplayStart, PublishesItemsThenSignalsReady) {
  ASSERT_EQ(L_TASK_Start(DISPTASK), 0);
  ASSERT_EQ(L_SEMA_WaitTicks(SEMA_DISPINIT_COMPLETE, 5000), 0);
  U32 u32 = 0;
  BOOLEAN bValid = FALSE;
  DB_ATTRIBUTES attr{};
  ASSERT_TRUE(H_DATABASE_bFetchU32(FCID_TDSP, &u32, &bValid, &attr));
  EXPECT_EQ(u32, static_cast<U32>(M_DISPLAY));
  EXPECT_EQ(attr.DataType, D_MAILBOX);
  void* pv = nullptr;
  ASSERT_TRUE(H_DATABASE_bFetchVoidPointer(FCID_DSFB, &pv, &bValid, nullptr));
  EXPECT_EQ(pv, static_cast<void*>(H_DISPLAY_psbGetFrameBufferPointer()));
  ASSERT_TRUE(H_DATABASE_bFetchU32(FCID_SPAL, &u32, &bValid, nullptr));
  EXPECT_EQ(u32, 1u);
  ASSERT_TRUE(H_DATABASE_bFetchU32(FCID_SICE, &u32, &bValid, nullptr));
  EXPECT_EQ(u32, 0u);
  BOOLEAN bStandby = TRUE;
  ASSERT_TRUE(H_DATABASE_bFetchBoolean(FCID_CSBM, &bStandby, &bValid, nullptr));
  EXPECT_FALSE(bStandby);
}

}  // namespace
