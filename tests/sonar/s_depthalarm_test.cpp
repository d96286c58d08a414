// Depth alarm: the shallow alarm's raise, hysteresis band and 5 s rule, cancelling and
// re-arming, switching it off, separate sources; the dual alarm's two sides; and the
// messages the alarm task receives.
#include "sonar/s_depthalarm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lang_messages.h"
#include "platform/host_root.h"
#include "services/t_alarm.h"
#include "system/h_database.h"
#include "system/task_layer_env.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_tables.h"

namespace {

U32 g_u32Now = 100000;
U32 Now() { return g_u32Now; }

// What reached the alarm task's mailbox: "+3 Depth Alarm" for a raise, "-3" for a withdrawal.
struct AlarmLog {
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    while (void* pv = L_MBOX_Receive(M_ALARM)) {
      auto* pMsg = static_cast<GENERIC_MESSAGE*>(pv);
      if (pMsg->Cmd == CMD_ID_SET_ALARM) {
        auto* p = static_cast<ALARM_SET_MESSAGE*>(pv);
        out.push_back("+" + std::to_string(p->Priority) + " " + p->pMessageString);
        EXPECT_EQ(p->InitialToneID, TONE_USE_CUSTOM);
        EXPECT_EQ(p->pInitialCustomTone, &g_tDepthAlarmTone);
        EXPECT_EQ(p->pReminderCustomTone, &g_tDepthAlarmReminderTone);
        EXPECT_EQ(p->pFunctionAlarmCancel,
                  p->Priority == DEPTH_ALARM ? &vAlarmCancelledCallback : &vRemoteAlarmCancelledCallback);
      } else {
        out.push_back("-" + std::to_string(static_cast<ALARM_CLEAR_MESSAGE*>(pv)->Priority));
      }
      H_MEMORY_vDumpMail(pv);
    }
    return out;
  }
};

using Msgs = std::vector<std::string>;

class DepthAlarm : public ::testing::Test {
 protected:
  void SetUp() override {
    TEST_sUseFreshRoot();
    InitTaskLayerAndDatabase();
    H_DATABASE_bUpdateEverythingU32(FCID_TALR, M_ALARM, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
    S_DEPTHALARM_vSetClock(Now);
    S_DEPTHALARM_vInitDepthAlarms();  // as the processing task starts: no alarm of an earlier test
  }
  void TearDown() override { S_DEPTHALARM_vSetClock(nullptr); }

  static void Local(float fDepth, float fSetPoint = 3.0f) {
    S_DEPTHALARM_vCompareNewDepthAgainstAlarmSetPoint(DEPTH_SOURCE_LOCAL_DEPTH, fDepth, fSetPoint);
  }
  AlarmLog log;
};

TEST_F(DepthAlarm, RaisesOnceAndWithdrawsPastTheBandOrAfterFiveSeconds) {
  Local(3.5f);
  EXPECT_EQ(log.Take(), Msgs{});
  Local(2.9f);
  Local(2.0f);
  Local(3.0f);  // at the set point counts as shallow
  EXPECT_EQ(log.Take(), Msgs{"+3 Depth Alarm"});
  EXPECT_EQ(S_DEPTHALARM_eState(DEPTH_SOURCE_LOCAL_DEPTH), DEPTH_ALARM_ACTIVE);

  // 5 m is inside the 3.048 m band: withdrawn only after more than 5 s off the alarm side.
  g_u32Now += 5000;
  Local(5.0f);
  EXPECT_EQ(log.Take(), Msgs{});
  g_u32Now += 1;
  Local(5.0f);
  EXPECT_EQ(log.Take(), Msgs{"-3"});

  // Past the band (6.1 m) it goes at once.
  Local(2.9f);
  g_u32Now += 10;
  Local(6.1f);
  EXPECT_EQ(log.Take(), (Msgs{"+3 Depth Alarm", "-3"}));
  EXPECT_EQ(S_DEPTHALARM_eState(DEPTH_SOURCE_LOCAL_DEPTH), DEPTH_ALARM_CLEARED);
}

TEST_F(DepthAlarm, CancelledStaysQuietUntilTheDepthIsSafeAgain) {
  Local(2.0f);
  vAlarmCancelledCallback();
  Local(2.5f);
  EXPECT_EQ(log.Take(), Msgs{"+3 Depth Alarm"});
  Local(3.1f);  // re-armed without a message
  EXPECT_EQ(S_DEPTHALARM_eState(DEPTH_SOURCE_LOCAL_DEPTH), DEPTH_ALARM_CLEARED);
  Local(2.5f);
  EXPECT_EQ(log.Take(), (Msgs{"+3 Depth Alarm"}));
}

TEST_F(DepthAlarm, SwitchingOffWithdrawsAnActiveAlarmOnly) {
  Local(2.0f);
  Local(2.0f, 0.0f);
  EXPECT_EQ(log.Take(), (Msgs{"+3 Depth Alarm", "-3"}));
  Local(2.0f);
  vAlarmCancelledCallback();
  Local(2.0f, 0.0f);
  EXPECT_EQ(S_DEPTHALARM_eState(DEPTH_SOURCE_LOCAL_DEPTH), DEPTH_ALARM_MANUALLY_CANCELLED);
  EXPECT_EQ(log.Take(), Msgs{"+3 Depth Alarm"});
}

TEST_F(DepthAlarm, SourcesKeepTheirStatesButShareTheStamp) {
  Local(2.0f);
  S_DEPTHALARM_vCompareNewDepthAgainstAlarmSetPoint(static_cast<DEPTH_SOURCE>(7), 2.0f, 3.0f);
  EXPECT_EQ(log.Take(), (Msgs{"+3 Depth Alarm", "+4 Remote Depth Alarm"}));
  vRemoteAlarmCancelledCallback();
  EXPECT_EQ(S_DEPTHALARM_eState(DEPTH_SOURCE_LOCAL_DEPTH), DEPTH_ALARM_ACTIVE);
  // The remote source's shallow reading restamps the time the local one is judged by.
  g_u32Now += 4000;
  S_DEPTHALARM_vCompareNewDepthAgainstAlarmSetPoint(DEPTH_SOURCE_REMOTE_DEPTH, 2.0f, 3.0f);
  g_u32Now += 4000;
  Local(5.0f);
  EXPECT_EQ(log.Take(), Msgs{});
}

TEST_F(DepthAlarm, NothingIsSentWithoutTheAlarmTask) {
  H_DATABASE_vDeleteEntry(FCID_TALR);
  Local(2.0f);
  EXPECT_EQ(S_DEPTHALARM_eState(DEPTH_SOURCE_LOCAL_DEPTH), DEPTH_ALARM_ACTIVE);
  EXPECT_EQ(log.Take(), Msgs{});
}

TEST_F(DepthAlarm, DualAlarmSidesKeepTheirOwnAlarm) {
  auto Dual = [](float fDepth, float fShallow = 3.0f, float fDeep = 20.0f) {
    S_DEPTH2ALARM_vCompareNewDepthAgainstAlarmSetPoint(DEPTH_SOURCE_LOCAL_DEPTH, fDepth, fShallow, fDeep);
  };
  Dual(10.0f);
  EXPECT_EQ(log.Take(), Msgs{});
  Dual(2.0f);
  Dual(2.0f);  // the deep side leaves the shallow side's alarm alone
  Dual(2.0f);
  EXPECT_EQ(log.Take(), Msgs{"+3 Shallow Water"});
  Dual(10.0f);
  Dual(25.0f);
  Dual(25.0f);
  EXPECT_EQ(log.Take(), (Msgs{"-3", "+3 Deep Water"}));
  // A cancelled deep alarm is not raised again while the water stays deep.
  vAlarmCancelledCallback();
  Dual(25.0f);
  Dual(26.0f);
  EXPECT_EQ(log.Take(), Msgs{});
  Dual(19.0f);  // re-armed
  Dual(21.0f);
  EXPECT_EQ(log.Take(), Msgs{"+3 Deep Water"});
  // Deep side inside its band for more than 5 s, then off.
  g_u32Now += 5001;
  Dual(18.0f);
  EXPECT_EQ(log.Take(), Msgs{"-3"});
  Dual(25.0f);
  Dual(25.0f, 3.0f, 0.0f);
  EXPECT_EQ(log.Take(), (Msgs{"+3 Deep Water", "-3"}));
}

}  // namespace
