// AIS target list page: when it opens, the selection's walk and the window's scroll, the
// selection following its target by MMSI as the pool drops targets, and cursor-right.
#include "nav_edit_fixture.h"

#include "nav/t_nmea_ais.h"

namespace {

class AisList : public NavEditTest {
 protected:
  void SetUp() override {
    NavEditTest::SetUp();
    T_NMEA_vAisInit();
    H_DATABASE_bUpdateValueBoolean(FCID_SAIS, TRUE, P_NORMAL);
  }

  // n targets with MMSIs 1001, 1002 ..., heard at time 100 + i, each with a valid position.
  static void Fill(int n) {
    L_MUTEX_LockWait(RES_AIS_DATA);
    AISPOOL* pPool = T_NMEA_pGetAisPool();
    ais_InitStruct(pPool);
    for (int i = 0; i < n; ++i) {
      ais_DeviceInfo& d = pPool->TargetStruct[i];
      d.aisInfo.validTarget = 1;
      d.aisInfo.MMSI = 1001 + static_cast<U32>(i);
      d.aisInfo.Latitude = 45.0 + 0.01 * i;
      d.aisInfo.Longitude = -80.0;
      d.aisInfo.validityFlag[SHIPPOS_FLAG_INDEX] = 1;
      d.ReceiveLastTime = 100 + i;
    }
    pPool->NumOfTargets = static_cast<U32>(n);
    L_MUTEX_Unlock(RES_AIS_DATA);
  }

  // Lets the pool's time-out drop the target at index (its silence made long), then hands
  // the removal over as the navigation task does.
  static void TimeOut(U32 u32Index) {
    H_DATABASE_bUpdateValueU32(FCID_IDTM, 100000, P_NORMAL);
    L_MUTEX_LockWait(RES_AIS_DATA);
    ais_DeviceInfo* p = nullptr;
    ASSERT_TRUE(T_NMEA_bScanAisPoints(static_cast<S32>(u32Index), &p));
    p->ReceiveLastTime = 0;
    EXPECT_TRUE(T_NMEA_bAisCheckTimeout(p, u32Index));
    L_MUTEX_Unlock(RES_AIS_DATA);
    T_NMEA_vAisDeliverRemovals();
  }

  static void Draw() {
    TestBitmap t(800, 480, 0x1234);
    WINDOW_SPECIFICATION spec{};
    T_NAV_vAisRenderTargetList(t.p, &spec);
  }
};

TEST_F(AisList, DoesNotOpenWithAisOffOrAnEmptyPool) {
  EXPECT_FALSE(T_NAV_vAisTargetListSetup());  // empty pool
  Fill(2);
  H_DATABASE_bUpdateValueBoolean(FCID_SAIS, FALSE, P_NORMAL);
  EXPECT_FALSE(T_NAV_vAisTargetListSetup());
  EXPECT_EQ(T_NAV_EDIT_eGetState(), NAV_EDIT_NONE);
  EXPECT_TRUE(Requests().empty());
  H_DATABASE_bUpdateValueBoolean(FCID_SAIS, TRUE, P_NORMAL);
  EXPECT_TRUE(T_NAV_vAisTargetListSetup());
  EXPECT_EQ(T_NAV_EDIT_eGetState(), NAV_AIS_LIST);
  EXPECT_EQ(Requests(), kOpenRequests);
}

TEST_F(AisList, WalkStopsAtBothEndsAndEveryKeyIsTaken) {
  Fill(3);
  ASSERT_TRUE(T_NAV_vAisTargetListSetup());
  KeyResult r = Up();
  EXPECT_TRUE(r.consumed && r.bad && !r.good);
  EXPECT_TRUE(Down().good);
  EXPECT_TRUE(Down().good);
  r = Down();
  EXPECT_TRUE(r.bad && r.redraw);
  EXPECT_TRUE(Left().bad);
  r = Key(KEY_BIT_MENU);
  EXPECT_TRUE(r.consumed && r.bad);
  EXPECT_TRUE(Exit().good);
  EXPECT_EQ(T_NAV_EDIT_eGetState(), NAV_EDIT_NONE);
}

TEST_F(AisList, FollowsItsTargetWhenAnEarlierOneTimesOut) {
  Fill(5);
  ASSERT_TRUE(T_NAV_vAisTargetListSetup());
  Down();
  Down();  // 1003 at index 2
  TimeOut(1);
  Draw();
  // 1003 now at index 1: one up is 1001, and one more up is refused.
  EXPECT_TRUE(Up().good);
  EXPECT_TRUE(Up().bad);
}

TEST_F(AisList, SelectedTargetTimingOutHandsTheRowToItsSuccessor) {
  Fill(4);
  ASSERT_TRUE(T_NAV_vAisTargetListSetup());
  Down();  // 1002 at index 1
  TimeOut(1);  // 1003 takes index 1 and is followed
  TimeOut(0);  // 1001 drops: 1003 moves to index 0
  Draw();
  EXPECT_TRUE(Up().bad);  // the selection moved with 1003 to the top
  // The last target timing out while selected: the new last one is followed.
  Down();  // 1004 at index 1
  TimeOut(1);
  Draw();
  EXPECT_TRUE(Up().bad);
  EXPECT_TRUE(Down().bad);  // only 1003 is left
}

TEST_F(AisList, CursorRightMovesTheChartCursorToTheTarget) {
  Fill(2);
  H_DATABASE_bUpdateValueS32(FCID_ILAT, 5000000, P_NORMAL);
  H_DATABASE_bUpdateValueS32(FCID_ILON, -8000000, P_NORMAL);
  H_DATABASE_bUpdateValueFloat(FCID_IHDG, 90.0f, P_NORMAL);
  ASSERT_TRUE(T_NAV_vAisTargetListSetup());
  Down();
  KeyResult r = Right();
  EXPECT_TRUE(r.good && !r.bad);
  EXPECT_EQ(T_NAV_EDIT_eGetState(), NAV_EDIT_NONE);
  EXPECT_TRUE(H_DATABASE_bFetchBooleanOr(FCID_ICAC, FALSE));
  float fLat = 0.0f;
  ASSERT_TRUE(H_DATABASE_bFetchFloat(FCID_ICTD, &fLat, nullptr, nullptr));
  EXPECT_NEAR(fLat, 45.01f, 1e-4);
  S32 s32Lat = 0;
  EXPECT_TRUE(H_DATABASE_bFetchS32(FCID_ICLT, &s32Lat, nullptr, nullptr));
  EXPECT_GT(s32Lat, 0);
}

TEST_F(AisList, CursorRightWithoutATargetPositionClosesWithBothClicks) {
  Fill(1);
  L_MUTEX_LockWait(RES_AIS_DATA);
  T_NMEA_pGetAisPool()->TargetStruct[0].aisInfo.validityFlag[SHIPPOS_FLAG_INDEX] = 0;
  L_MUTEX_Unlock(RES_AIS_DATA);
  H_DATABASE_bUpdateValueS32(FCID_ILAT, 5000000, P_NORMAL);
  H_DATABASE_bUpdateValueS32(FCID_ILON, -8000000, P_NORMAL);
  H_DATABASE_bUpdateValueFloat(FCID_IHDG, 90.0f, P_NORMAL);
  ASSERT_TRUE(T_NAV_vAisTargetListSetup());
  KeyResult r = Right();
  EXPECT_TRUE(r.bad && r.good);
  EXPECT_EQ(T_NAV_EDIT_eGetState(), NAV_EDIT_NONE);
  float f = 0.0f;
  EXPECT_FALSE(H_DATABASE_bFetchFloat(FCID_ICTD, &f, nullptr, nullptr));
}

}  // namespace
