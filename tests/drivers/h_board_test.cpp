// Board stubs and the stepper sweep.
#include <gtest/gtest.h>

#include "drivers/dd_board.h"
#include "drivers/h_board.h"
#include "drivers/h_ppi_motor.h"

namespace {

// Checks board stubs with fixed answers and a stepper position that wraps within 0 to 1599. The
// motor keeps position, direction and sweep state between calls, so the order of calls decides
// each expected value. H_PPI_MOTOR_vInitialize puts the position back to 1200.
TEST(HBoard, CardIdentificationIsSixteenZeros) {
  U8 au8Cid[17];
  std::fill(std::begin(au8Cid), std::end(au8Cid), 0xFF);
  DD_SD_vGetCID(0, au8Cid);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(au8Cid[i], 0) << i;
  EXPECT_EQ(au8Cid[16], 0xFF);
  EXPECT_FALSE(DD_SD_bIsCardPresent(0));
  EXPECT_EQ(DD_SD_eReadCardType(1), 0u);
}

TEST(HBoard, NonCachedAreaIsAWritableHeapBlock) {
  U32* p = H_MMU_pu32AllocateNonCachedArea(99251);
  ASSERT_NE(p, nullptr);
  // Writes the last byte of the requested size.
  reinterpret_cast<U8*>(p)[99250] = 1;
  H_CACHE_vSetNonCacheableArea(3, 0, 16);  // not an area: nothing
  H_CACHE_vSetNonCacheableArea(SONAR_AREA, 0x1000, 16);
  free(p);
}

TEST(HPpiMotor, StepsWrapAroundTheTurn) {
  // Whole turns of 1600 are added or removed: 1200 - 5000 = -3800, and three turns more give 1000.
  struct {
    BOOLEAN bClockwise;
    S32 steps;
    S32 expected;
  } cases[] = {
      {TRUE, 500, 100},     // 1200 + 500 wraps past 1599
      {TRUE, 1700, 1300},   // more than a turn
      {FALSE, 1300, 1500},  // anticlockwise below 0
      {FALSE, 5000, 1000},  // more than three turns back still lands in 0..1599
      {TRUE, 0, 1200},
  };
  for (auto& c : cases) {
    H_PPI_MOTOR_vInitialize();
    H_PPI_MOTOR_vTurningDirection(c.bClockwise);
    // 2 is neither TRUE nor FALSE, so a direction left unwritten is noticed.
    BOOLEAN bDirection = 2;
    EXPECT_EQ(H_PPI_MOTOR_s32Step(c.steps, &bDirection), c.expected) << c.steps;
    EXPECT_EQ(bDirection, c.bClockwise);
  }
}

TEST(HPpiMotor, FirstStepInitialisesAndStoppedSweepHoldsThePosition) {
  BOOLEAN bDirection = 2;
  EXPECT_EQ(H_PPI_MOTOR_s32Step(10, &bDirection), 1210);  // from the side position
  EXPECT_EQ(bDirection, TRUE);
  H_PPI_MOTOR_vStartSweeping(FALSE);
  bDirection = 2;
  EXPECT_EQ(H_PPI_MOTOR_s32Step(100, &bDirection), 1210);
  EXPECT_EQ(bDirection, 2);  // untouched
  H_PPI_MOTOR_vStartSweeping(TRUE);
  H_PPI_MOTOR_vSetSweepArea(300, 400);
  // Setting the area moved the position to its first bound, hence 300 - 10.
  EXPECT_EQ(H_PPI_MOTOR_s32Step(10, &bDirection), 290);  // anticlockwise from the start
  H_PPI_MOTOR_vSweepAreaStart();
  EXPECT_TRUE(H_PPI_MOTOR_bIsTurningClockwise());
  H_PPI_MOTOR_vReturnFullSweep();
  // A step of 0 reads the position without moving it.
  EXPECT_EQ(H_PPI_MOTOR_s32Step(0, &bDirection), 1200);
}

}  // namespace
