// The supply and water-temperature readings travel from the ADC stand-in files through the
// coprocessor layer's refresh into the battery and temperature tasks; a temperature crossing
// the set point raises one alarm that the view task shows and the tone task sounds on the
// buzzer.
#include <fstream>
#include <sstream>

#include "drivers/h_coproc.h"
#include "drivers/h_display.h"
#include "graphics/g_truetype.h"
#include "platform/plat_board.h"
#include "screen/t_view.h"
#include "services/t_alarm.h"
#include "services/t_battery.h"
#include "services/t_temp.h"
#include "services/t_tone.h"
#include "services_fixture.h"
#include "system/layer_id.h"
#include "tasklayer/l_mutex.h"

namespace {

__attribute__((used)) void (*const kEntries[])(void) = {T_BATTERY_vMain, T_TEMP_vMain, T_ALARM_vMain, T_TONE_vMain,
                                                      T_VIEW_vMain};

class AdcSensors : public ServiceTask {
 protected:
  void SetUp() override {
    ServiceTask::SetUp();
    L_MBOX_DefineSema(M_TONE, SEMA_MBOX_TONE);
    L_MBOX_DefineSema(M_VIEW, SEMA_MBOX_VIEW);
    H_DATABASE_bUpdateEverythingU32(FCID_SLNS, 1, P_NORMAL, D_UNSIGNED32, nullptr, DB_NEVER_STALE);  // Celsius
    H_DATABASE_bUpdateValueU32(FCID_CCST, 3, P_NORMAL);
    Write("/dev/ainput0", 1992);
    Write("/dev/ainput2", 2400);
    H_COPROC_vInitialize();
    H_COPROC_vReadAdcInputs();
  }
  static void Write(const char* path, U32 reading) {
    TEST_vWriteFile(PLAT_sResolve(path), std::to_string(reading) + "\n");
  }
  // New readings in the files, the refresh that takes them (the layer reads the files at
  // most every 500 ms), and the tasks' handling of it.
  static void Refresh(U32 supply, U32 water) {
    Write("/dev/ainput0", supply);
    Write("/dev/ainput2", water);
    ASSERT_TRUE(TEST_bWaitFor([&] {
      H_COPROC_vReadAdcInputs();
      return U(FCID_AD05) == supply * 16 && U(FCID_AD02) == water * 16;
    }));
    TEST_vSync(M_BATTERY);
    TEST_vSync(M_WTEMP);
  }
  static float Float(FOURCHARID id) {
    float f = -999;
    BOOLEAN bValid = FALSE;
    H_DATABASE_bFetchFloat(id, &f, &bValid, nullptr);
    return f;
  }
  static U32 U(FOURCHARID id) {
    U32 u = 999;
    BOOLEAN bValid = FALSE;
    H_DATABASE_bFetchU32(id, &u, &bValid, nullptr);
    return u;
  }
  static void StartSensors() {
    ASSERT_EQ(L_TASK_Start(BATTTASK), 0);
    ASSERT_EQ(L_TASK_Start(WTEMPTASK), 0);
    ASSERT_EQ(L_SEMA_WaitTicks(SEMA_TEMP_INIT, 5000), 0);
    ASSERT_TRUE(TEST_bWaitFor([] { return U(FCID_TBAT) == M_BATTERY; }));
    TEST_vSync(M_BATTERY);
    TEST_vSync(M_WTEMP);
  }
};

TEST_F(AdcSensors, SupplyAndWaterReadingsBecomeTheirItems) {
  TEST_vPublishMailbox(FCID_TALR, M_ALARM);  // no alarm task: the messages wait unread
  StartSensors();
  Refresh(2052, 2400);
  EXPECT_NEAR(Float(FCID_IVLT), 12.35f, 0.001f);
  EXPECT_EQ(U(FCID_IBAT), 99u);
  EXPECT_NEAR(Float(FCID_ITMT), 17.14f, 0.001f);
  EXPECT_NEAR(Float(FCID_ITMP), 17.14f, 0.001f);
  Refresh(1992, 2400);
  EXPECT_NEAR(Float(FCID_IVLT), 12.01f, 0.001f);
  EXPECT_EQ(U(FCID_IBAT), 55u);
  Refresh(1920, 1856);
  EXPECT_NEAR(Float(FCID_IVLT), 11.61f, 0.001f);
  EXPECT_EQ(U(FCID_IBAT), 11u);
  EXPECT_NEAR(Float(FCID_ITMP), T_TEMP_fLookup(1856 * 16), 0.001f);
}

TEST_F(AdcSensors, WaterAlarmIsShownAndSounded) {
  ASSERT_TRUE(G_TRUETYPE_bInit());
  G_TRUETYPE_vSelectFontSet(0);
  H_DISPLAY_vInitScreen(0);
  std::remove(PLAT_BOARD_sBuzzerLog().c_str());
  ASSERT_EQ(L_TASK_Start(VIEWTASK), 0);
  ASSERT_EQ(L_TASK_Start(TONETASK), 0);
  ASSERT_EQ(L_TASK_Start(ALARMTASK), 0);
  ASSERT_TRUE(TEST_bWaitFor([] { return U(FCID_TALR) == M_ALARM; }));
  StartSensors();
  // Readings on both sides of a 20 degC set point.
  U32 cold = 0, warm = 0;
  for (U32 i = 0; i < 1024; ++i) {
    const float t = T_TEMP_fLookup(i * 64);
    if (t >= 17.0f && t <= 18.0f) cold = i * 4;
    if (t >= 19.6f && t <= 20.4f) warm = i * 4;
  }
  ASSERT_NE(cold, 0u);
  ASSERT_NE(warm, 0u);
  H_DATABASE_bUpdateValueFloat(FCID_SATM, 20.0f, P_NORMAL);
  L_CLOCK_Sleep(5100);  // alarms are evaluated 5 s after the task's start
  Refresh(1992, cold);
  Refresh(1992, warm);
  Refresh(1992, warm);
  ASSERT_TRUE(TEST_bWaitFor([] { return T_ALARM_eShownAlarm() == WATER_TEMPERATURE_ALARM; }));
  ASSERT_TRUE(TEST_bWaitFor([] {
    L_MUTEX_LockWait(RES_VIEW_LIST);
    bool bFound = false;
    for (const LAYER_ITEM* p = T_VIEW_psFirstLayer(); p != nullptr; p = p->next) bFound |= p->layer == ALARM_LAYER;
    L_MUTEX_Unlock(RES_VIEW_LIST);
    return bFound;
  }));
  // The general alert at normal pitch: three 2070 Hz pulses, sounded once (no reminder).
  auto count2070 = [] {
    std::ifstream in(PLAT_BOARD_sBuzzerLog());
    std::string line;
    int n = 0;
    while (std::getline(in, line)) n += line.size() > 5 && line.substr(line.size() - 5) == " 2070";
    return n;
  };
  ASSERT_TRUE(TEST_bWaitFor([&] { return count2070() == 3; }));
  Refresh(1992, warm);
  L_CLOCK_Sleep(500);
  EXPECT_EQ(count2070(), 3);
}

}  // namespace
