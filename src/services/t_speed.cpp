// Speed task (task 9): reads the paddle wheel once a second, publishes water speed and
// boat speed (GPS speed over ground overrides the wheel), keeps the trip log as settings
// so that it survives power-off, registers the speed menus and data boxes, and in the
// shop demo makes up a wandering speed when no wheel is fitted. The trip-log renderer runs
// on the view task's thread; the trip-log reset on the menu task's (s_tripLock guards the
// trip log between the three).
#include "services/t_speed.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <mutex>

#include "drivers/h_speed.h"
#include "graphics/g_box.h"
#include "graphics/g_icons.h"
#include "lang_messages.h"
#include "system/error.h"
#include "system/h_database.h"
#include "system/lm_log.h"
#include "system/u_reset.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "tasklayer/l_timer.h"
#include "ui/t_info_box.h"
#include "ui/u_info.h"
#include "ui/u_menu.h"
#include "util/u_convert.h"
#include "util/u_wstring.h"

namespace {

constexpr TICKS POLL_PERIOD_MS = 1000;
constexpr U32 STATE_SHOP_DEMO = 6;
constexpr U32 STATE_INLINE_TEST = 9;
constexpr float DEMO_SPEED_START = 4.0f;  // m/s
constexpr float DEMO_SPEED_MAX = 9.9f;
// The ten steps add up to 0, so they favour neither direction. T_SPEED_vPollSensor picks one with
// rand() % 10, so the array length and that divisor must change together.
constexpr float s_afDemoSteps[10] = {1.25f, 1.0f, 0.75f, 0.5f, 0.25f, -0.25f, -0.5f, -0.75f, -1.0f, -1.25f};
constexpr U32 ISPD_TIMEOUT_S = 2;
constexpr U32 ISTW_TIMEOUT_S = 4;

const MENU_TEXT s_apSpeedUnitTexts[] = {kph_LC, mph_LC, kts_LC};
// Values and texts are paired by index, and vRegisterSpeedMenus passes the lengths 3 and 4 as
// plain numbers. Adding a unit means changing the text, the value and the count.
const U32 s_au32SpeedUnitValues[] = {U_KPH, U_MPH, U_KNOTS};
const MENU_TEXT s_apDistanceUnitTexts[] = {M_Kilometers, M_Nautical_Miles, Ft_Statute_Miles, Ft_Nautical_Miles};
const U32 s_au32DistanceUnitValues[] = {U_KM, U_NAUT_MILES_M, U_STAT_MILES, U_NAUT_MILES_FT};
const MENU_LIMITS s_sCalibrationLimits = {U_NONE, -20.0f, 20.0f, 1.0f};

// Trip log, guarded by s_tripLock.
std::mutex s_tripLock;
float s_fTimeLogDistance = 0;  // metres
U32 s_u32TimeLogTime = 0;      // whole seconds
TICKS s_nExcessTicks = 0;      // ms not yet counted into the seconds
TICKS s_nTicks = 0;            // stamp of the last trip-log update

// Speed task's own state.
S32 s_s32SpeedCalibration = 0;  // percent
BOOLEAN s_bPOS_mode = FALSE;
BOOLEAN s_bInlinetest_mode = FALSE;
BOOLEAN s_bFirstPaddleWheelDetected = FALSE;
BOOLEAN s_bWaterSpeedDetected = FALSE;
BOOLEAN s_bSpeedDetected = FALSE;
BOOLEAN s_bRunning = FALSE;
float s_fDemoSpeed = DEMO_SPEED_START;
TIMER_INFO* s_pPollTimer = nullptr;

[[noreturn]] void vFatal(U32 u32Line, const char* pcText) {
  ERROR_error(__FILE__, u32Line, pcText);
  U_RESET_vReset(FALSE, FALSE);
}

// Serves the task start at P_DEFAULT_SETTING and CMD_ID_RESET_POS at P_NORMAL. It writes the
// database only; s_s32SpeedCalibration follows through the fetch in T_SPEED_vMain or a
// CMD_ID_NEW_DATA message. With FCID_SFSP back at FALSE, the next vFirstSpeed places the speed box
// again.
void vWriteDefaults(U32 u32Priority) {
  H_DATABASE_bUpdateEverythingS32(FCID_SCAS, 0, u32Priority, D_PERCENT, Speed_Calibration, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(FCID_SUDS, U_STAT_MILES, u32Priority, D_UNITS, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(FCID_SUSP, U_MPH, u32Priority, D_UNITS, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingBoolean(FCID_SFSP, FALSE, u32Priority, D_UNKNOWN, nullptr, DB_NEVER_STALE);
}

void vSetRunState(U32 u32State) {
  s_bPOS_mode = u32State == STATE_SHOP_DEMO ? TRUE : FALSE;
  s_bInlinetest_mode = u32State == STATE_INLINE_TEST ? TRUE : FALSE;
}

void vRegisterSpeedMenus() {
  U_MENU_bRegisterMainSelectorMenu(Units_Speed, Setup, MENU_UNITS_SPEED, FCID_SUSP, 3, s_apSpeedUnitTexts,
                                   s_au32SpeedUnitValues, M_BASIC);
  U_MENU_bRegisterMainSelectorMenu(Units_Distance, Setup, MENU_UNITS_DISTANCE, FCID_SUDS, 4, s_apDistanceUnitTexts,
                                   s_au32DistanceUnitValues, M_BASIC);
  U_MENU_bRegisterMainActionMenu(Triplog_Reset, Setup, MENU_RESET_TRIP_LOG, T_SPEED_vResetTripLog, TRUE, M_ADVANCED);
}

// The first call registers the calibration menu, so that menu appears only after a wheel or the
// demo has delivered a speed. It also creates FCID_ISTW with its type and timeout; later calls
// just replace the value.
void vWaterSpeed(float fSpeed) {
  if (!s_bWaterSpeedDetected) {
    s_bWaterSpeedDetected = TRUE;
    U_MENU_bRegisterMainProgBarMenu(Speed_Calibration, Setup, MENU_SPEED_CALIBRATION, FCID_SCAS,
                                    &s_sCalibrationLimits, nullptr, nullptr, Percent, M_ADVANCED);
    H_DATABASE_bUpdateEverythingU32(FCID_BSTW, FCID_ISTW, P_NORMAL, D_FCID, Water_Speed, DB_NEVER_STALE);
    L_SEMA_Signal(SEMA_INFOBOX_UPDATE);
    H_DATABASE_bUpdateEverythingFloat(FCID_ISTW, fSpeed, P_NORMAL, D_SPEED, nullptr, ISTW_TIMEOUT_S);
  } else {
    H_DATABASE_bUpdateValueFloat(FCID_ISTW, fSpeed, P_NORMAL);
  }
}

// Average in metres per second: 100 m in 20 s and 500 ms gives 100 / 20.5, about 4.88. Until a
// whole second has been counted the result is 0, which avoids dividing by zero or by a tiny time.
float fAverage(float fDistance, U32 u32Seconds, TICKS nExcess) {
  if (u32Seconds == 0) return 0.0f;
  return static_cast<float>(fDistance / (u32Seconds + nExcess * 0.001));
}

// Runs once per task start, at the first speed from either source, and counts no distance yet. It
// creates the items that vTripLog later updates by value alone, so it has to come before vTripLog.
void vFirstSpeed(float fSpeed) {
  s_bSpeedDetected = TRUE;
  vRegisterSpeedMenus();
  H_DATABASE_bUpdateEverythingVoidPointer(FCID_BTLX, reinterpret_cast<void*>(&IBRF_vRenderTripLogInfoBox), P_NORMAL,
                                          D_POINTER, Triplog, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(FCID_BSPD, FCID_ISPD, P_NORMAL, D_FCID, Speed, DB_NEVER_STALE);
  BOOLEAN bPlaced = FALSE, bValid = FALSE;
  H_DATABASE_bFetchBoolean(FCID_SFSP, &bPlaced, &bValid, nullptr);
  // In the shop demo the box is placed at every start, otherwise only while FCID_SFSP is FALSE.
  // The flag is set only if placing succeeded, so a failed attempt can be repeated at the next
  // start.
  if (!bPlaced || s_bPOS_mode) {
    if (U_INFO_bDisplayInInfoBox(FCID_BSPD, 4)) H_DATABASE_bUpdateValueBoolean(FCID_SFSP, TRUE, P_NORMAL);
  }
  L_SEMA_Signal(SEMA_INFOBOX_UPDATE);
  std::lock_guard<std::mutex> lock(s_tripLock);
  // Called for its effect on the stamp. The elapsed value is dropped, so time before the first
  // speed is not added to the trip.
  L_TIMER_GetElapsed(&s_nTicks);
  s_nExcessTicks = 0;
  H_DATABASE_bUpdateEverythingFloat(FCID_ISPD, fSpeed, P_NORMAL, D_SPEED, nullptr, ISPD_TIMEOUT_S);
  // Distance and time continue from the stored values; an item that does not exist yet is created
  // at 0.
  if (!H_DATABASE_bFetchFloat(FCID_STLD, &s_fTimeLogDistance, &bValid, nullptr)) {
    s_fTimeLogDistance = 0.0f;
    H_DATABASE_bUpdateEverythingFloat(FCID_STLD, 0.0f, P_NORMAL, D_DISTANCE, nullptr, DB_NEVER_STALE);
  }
  if (!H_DATABASE_bFetchU32(FCID_STLT, &s_u32TimeLogTime, &bValid, nullptr)) {
    s_u32TimeLogTime = 0;
    H_DATABASE_bUpdateEverythingU32(FCID_STLT, 0, P_NORMAL, D_TIME, nullptr, DB_NEVER_STALE);
  }
  H_DATABASE_bUpdateEverythingFloat(FCID_ITLS, fAverage(s_fTimeLogDistance, s_u32TimeLogTime, 0), P_NORMAL, D_SPEED,
                                    nullptr, DB_NEVER_STALE);
}

// Multiplies the speed by the time really elapsed instead of assuming a full second: 5 m/s over
// 1004 ms adds 5.02 m. The lock keeps a reset from landing between changing the totals and storing
// them.
void vTripLog(float fSpeed) {
  std::lock_guard<std::mutex> lock(s_tripLock);
  const TICKS e = L_TIMER_GetElapsed(&s_nTicks);
  s_fTimeLogDistance += static_cast<float>(fSpeed * 0.001 * e);
  s_nExcessTicks += e;
  // With 998 ms left over and 1004 ms elapsed, 2002 / 1000 adds 2 s and 2 ms stay behind, so no
  // milliseconds are lost to the integer division.
  s_u32TimeLogTime += s_nExcessTicks / 1000;
  s_nExcessTicks %= 1000;
  H_DATABASE_bUpdateValueFloat(FCID_ISPD, fSpeed, P_NORMAL);
  H_DATABASE_bUpdateValueFloat(FCID_STLD, s_fTimeLogDistance, P_NORMAL);
  H_DATABASE_bUpdateValueU32(FCID_STLT, s_u32TimeLogTime, P_NORMAL);
  H_DATABASE_bUpdateValueFloat(FCID_ITLS, fAverage(s_fTimeLogDistance, s_u32TimeLogTime, s_nExcessTicks), P_NORMAL);
}

// The wheel or demo speed is calibrated and feeds FCID_ISTW first; the same variable then becomes
// the boat speed unless a valid GPS speed replaces it. The calibration therefore never touches the
// GPS speed.
void T_SPEED_vPollSensor() {
  float fSpeed = 0.0f;
  BOOLEAN bValid = H_SPEED_bGetSpeed(&fSpeed);
  if (s_bPOS_mode && !bValid) {
    s_fDemoSpeed += s_afDemoSteps[std::rand() % 10];
    // Leaving the range at either end restarts at 4.0: 9.5 + 0.75 = 10.25 becomes 4.0, and so does
    // 4.0 - 0.25.
    if (s_fDemoSpeed > DEMO_SPEED_MAX || s_fDemoSpeed < DEMO_SPEED_START) s_fDemoSpeed = DEMO_SPEED_START;
    fSpeed = s_fDemoSpeed;
    bValid = TRUE;
  }
  if (s_bInlinetest_mode) s_bFirstPaddleWheelDetected = TRUE;
  if (bValid) {
    fSpeed = static_cast<float>(fSpeed * (1 + s_s32SpeedCalibration * 0.01));
    // Water speed needs two valid polls in a row: the first only sets the flag, and an invalid
    // poll clears it. That first reading can still serve as boat speed below. In the inline test
    // the flag is preset, so a single valid reading is enough.
    if (s_bFirstPaddleWheelDetected) {
      vWaterSpeed(fSpeed);
    } else {
      s_bFirstPaddleWheelDetected = TRUE;
    }
  } else {
    s_bFirstPaddleWheelDetected = FALSE;
  }
  float fSog = 0.0f;
  BOOLEAN bSogValid = FALSE;
  if (H_DATABASE_bFetchFloat(FCID_ISOG, &fSog, &bSogValid, nullptr) && bSogValid) {
    fSpeed = fSog;
  } else if (!bValid) {
    // Neither source has a speed, so nothing is written and FCID_ISPD goes stale by its own
    // timeout.
    return;
  }
  if (!s_bSpeedDetected) {
    vFirstSpeed(fSpeed);
  } else {
    vTripLog(fSpeed);
  }
}

// Ticks are ignored until CMD_ID_RUN_SYSTEM has set s_bRunning, except that STATE_INLINE_TEST in
// the database starts the polling without that message.
void vPollTick() {
  if (!s_bRunning) {
    U32 u32State = 0;
    BOOLEAN bValid = FALSE;
    if (!H_DATABASE_bFetchU32(FCID_CCST, &u32State, &bValid, nullptr) || u32State != STATE_INLINE_TEST) return;
    vSetRunState(u32State);
    s_bRunning = TRUE;
  }
  T_SPEED_vPollSensor();
}

void vHandleMessage(GENERIC_MESSAGE* pMsg) {
  switch (pMsg->Cmd) {
    case CMD_ID_SHUTDOWN:
      if (s_pPollTimer != nullptr) {
        // The timer is stopped before it is released, and the cleared pointer makes a second
        // shutdown message do nothing. The message loop itself runs on, without timer ticks.
        L_TIMER_Stop(s_pPollTimer);
        L_TIMER_Release(s_pPollTimer);
        s_pPollTimer = nullptr;
      }
      break;
    case CMD_ID_NEW_DATA: {
      const auto* pNew = reinterpret_cast<const MESSAGE_NEW_DATA*>(pMsg);
      if (pNew->FourCharId == FCID_SCAS) s_s32SpeedCalibration = pNew->dbValue.s32Val;
      if (pNew->FourCharId == FCID_CCST) s_bPOS_mode = pNew->dbValue.u32Val == STATE_SHOP_DEMO ? TRUE : FALSE;
      break;
    }
    case CMD_ID_RESET_POS:
      vWriteDefaults(P_NORMAL);
      break;
    case CMD_ID_RUN_SYSTEM:
      if (!s_bRunning) {
        U32 u32State = 0;
        BOOLEAN bValid = FALSE;
        if (H_DATABASE_bFetchU32(FCID_CCST, &u32State, &bValid, nullptr)) {
          vSetRunState(u32State);
          s_bRunning = TRUE;
        }
      }
      H_DATABASE_bRegisterForDataWithConditions(FCID_CCST, M_SPEED, TRUE, FALSE, FALSE);
      break;
    default:
      break;
  }
}

const FONT_DEF* pBoldFont(U32 u32Size) {
  const bool bWide = U_WSTRING_bIsUnicodeLanguage() != FALSE;
  if (u32Size == 19) return bWide ? arialuni_size19_font_def_ptr : myriad_pro_bold_size19_font_def_ptr;
  return T_INFO_pFont(u32Size);
}

// The trip distance as the box shows it, small distances counted in the small unit.
double dShownDistance() {
  float fDistance = 0;
  BOOLEAN bValid = FALSE;
  H_DATABASE_bFetchFloat(FCID_STLD, &fDistance, &bValid, nullptr);
  const UNIT_TYPE eUnits = H_DATABASE_CurrentUnits(D_DISTANCE);
  double d = std::fabs(dConvertFromInternal(fDistance, D_DISTANCE, eUnits));
  switch (eUnits) {
    // 0.05 nautical miles becomes 303.8 ft, while 0.5 stays 0.5. Kilometres switch at 1 instead,
    // so 0.4 km becomes 400 m. The result carries no unit and serves to judge the width of the
    // number.
    case U_NAUT_MILES_FT: return d < 0.1 ? d * 6076.1 : d;
    case U_NAUT_MILES_M: return d < 0.1 ? d * 1852 : d;
    case U_KM: return d < 1 ? d * 1000 : d;
    default: return d < 0.1 ? d * 5280 : d;
  }
}

}  // namespace

void T_SPEED_vResetTripLog(void) {
  {
    std::lock_guard<std::mutex> lock(s_tripLock);
    s_fTimeLogDistance = 0.0f;
    s_u32TimeLogTime = 0;
    H_DATABASE_bUpdateValueFloat(FCID_STLD, 0.0f, P_NORMAL);
    H_DATABASE_bUpdateValueU32(FCID_STLT, 0, P_NORMAL);
  }
  L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
}

void IBRF_vRenderTripLogInfoBox(BITMAP* pBitmap, POINT* ppt, VIB_DIRECTION, U32 nLang) {
  if (!H_DATABASE_bFetch(FCID_ISPD, nullptr, nullptr, nullptr)) return;
  const S32 x = ppt->x, y = ppt->y;
  T_INFO_vDrawInfoBar(pBitmap, 158, 94, x, y, IBS_SEMITRANSPARENT_TARNO_DARK_GRAY_BAR);
  const COLOR line = T_INFO_colColor(INFO_COLOR_LIGHT_GRAY);
  // The lines and boxes tile the panel exactly: 59 + 2 + 33 = 94 high and 78 + 2 + 78 = 158 wide,
  // with y growing upwards. Moving a line means moving the boxes beside it.
  const POINT a = {x + 4, y + 59};
  G_BOX_vDrawFilled(pBitmap, line, &a, 150, 2);
  const POINT icon = {x + 4, y + 90 - static_cast<S32>(G_ICON_u32GetHeight(&TripLog_icon))};
  G_ICON_vPut(pBitmap, &TripLog_icon, &icon);
  T_INFO_nDrawInfoBox(pBitmap, 158, 33, x, y + 61, FCID_STLT, pBoldFont(21), pBoldFont(21), IBS_NONE,
                      INSTRUMENTATION_JUSTIFY_RIGHT, nLang);
  const POINT b = {x + 78, y + 4};
  G_BOX_vDrawFilled(pBitmap, line, &b, 2, 55);
  // Wide numbers get the smaller font. This includes small units: 303.8 ft is drawn at size 19
  // although it is only 0.05 nautical miles.
  const U32 u32DistanceSize = dShownDistance() > 99.95 ? 19 : 21;
  T_INFO_nDrawInfoBox(pBitmap, 78, 59, x, y, FCID_STLD, pBoldFont(u32DistanceSize), pBoldFont(17), IBS_NONE,
                      INSTRUMENTATION_JUSTIFY_RIGHT, nLang);
  T_INFO_nDrawInfoBox(pBitmap, 78, 59, x + 80, y, FCID_ITLS, pBoldFont(21), pBoldFont(17), IBS_NONE,
                      INSTRUMENTATION_JUSTIFY_RIGHT, nLang);
}

void T_SPEED_vMain(void) {
  log_me("[%d]%s: LWP ID %ld", __LINE__, "T_SPEED_vMain", static_cast<long>(syscall(SYS_gettid)));
  // TRUE here means that FCID_TSPD existed already, so a second instance ends before it resets the
  // shared state below.
  if (H_DATABASE_bUpdateEverythingU32(FCID_TSPD, M_SPEED, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE))
    vFatal(__LINE__, "Somebody else registered the Speed Task Maibox");
  // Every start of the task begins from the load values: nothing detected, not running, the
  // demo speed at its start (the trip log is the store's, kept).
  s_bPOS_mode = FALSE;
  s_bInlinetest_mode = FALSE;
  s_bFirstPaddleWheelDetected = FALSE;
  s_bWaterSpeedDetected = FALSE;
  s_bSpeedDetected = FALSE;
  s_bRunning = FALSE;
  s_fDemoSpeed = DEMO_SPEED_START;
  s_pPollTimer = nullptr;
  vWriteDefaults(P_DEFAULT_SETTING);
  BOOLEAN bValid = FALSE;
  if (!H_DATABASE_bFetchS32(FCID_SCAS, &s_s32SpeedCalibration, &bValid, nullptr)) s_s32SpeedCalibration = 0;
  if (!H_DATABASE_bRegisterForDataWithConditions(FCID_SCAS, M_SPEED, TRUE, FALSE, FALSE))
    vFatal(__LINE__, "T_SPEED: Database problem");
  H_SPEED_vInit();
  s_pPollTimer = L_TIMER_Allocate();
  if (s_pPollTimer != nullptr) L_TIMER_Start(s_pPollTimer, POLL_PERIOD_MS, POLL_PERIOD_MS, SEMA_TIMER_SPEED);
  // The wait call gets no length, so the list has to end with 0.
  const SEMA asWait[] = {SEMA_MBOX_SPEED, SEMA_TIMER_SPEED, 0};
  for (;;) {
    const S32 s32Sema = L_SEMA_WaitMultiple(asWait);
    if (s32Sema == SEMA_TIMER_SPEED) {
      vPollTick();
    } else if (s32Sema == SEMA_MBOX_SPEED) {
      // One wake-up may stand for several messages, so the mailbox is emptied. Each message is
      // released right after handling, so vHandleMessage must not keep the pointer.
      while (void* pv = L_MBOX_Receive(M_SPEED)) {
        vHandleMessage(static_cast<GENERIC_MESSAGE*>(pv));
        H_MEMORY_vDumpMail(pv);
      }
    }
  }
}
