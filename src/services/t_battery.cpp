// Battery task (task 26, mailbox 25): every AD05 notice becomes the supply voltage IVLT and
// the charge IBAT; a 1/13 low-pass of the voltage decides the low-supply shutdown (sent to
// the key task), the raw voltage the low-battery alarm and the high-voltage warning (sent
// to the alarm task). Runs on its own thread.
#include "services/t_battery.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cmath>

#include "lang_messages.h"
#include "services/t_alarm.h"
#include "system/error.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/lm_log.h"
#include "system/u_reset.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "ui/u_menu.h"
#include "util/u_wstring.h"

namespace {
constexpr float kShutdownVolts = 8.0f;   // filtered supply below this shuts the unit down
constexpr float kAlarmOffVolts = 8.0f;   // a set point at or below this switches the alarm off
constexpr float kHighVolts = 18.0f;      // raw supply at or above this raises the warning
constexpr float kFilterWeight = 13.0f;   // the filter takes 1/13 of each new sample

// Breakpoints of the charge curve: 10.5 V is empty, then one per 10 %.
constexpr double kEmptyVolts = 10.5;
constexpr double kBreakpoints[10] = {11.6, 11.65, 11.75, 11.85, 11.95, 12.05, 12.1, 12.2, 12.25, 12.35};
}  // namespace

static U32 s_u32AdcTimeOut = 0;
static float s_fLowVoltageAlarmSetpoint = kAlarmOffVolts;
static BOOLEAN s_bBatAlarmActive = FALSE;
static BOOLEAN s_bHighVoltageWarning = FALSE;
static BOOLEAN s_bWaitingForShutdown = FALSE;
static float s_fFilterRegister = 13.0f * kFilterWeight;  // the filtered value starts at 13.0 V
static S32 s_s32ShownPercent = -1;

float T_BATTERY_fVolts(U32 u32Adc) {
  const U32 u32Hundredths = ((u32Adc / 64) * 227 + 7147) / 100;
  return static_cast<float>(u32Hundredths) * 0.01f;
}

S32 T_BATTERY_s32Percent(float fVolts) {
  const double v = fVolts;
  if (v > kBreakpoints[9]) return 100;
  if (v < kEmptyVolts) return 0;
  for (int i = 0; i < 10; ++i) {
    if (kBreakpoints[i] > v) {
      const double low = i == 0 ? kEmptyVolts : kBreakpoints[i - 1];
      return static_cast<S32>(std::floor(10.0 * (i + (v - low) / (kBreakpoints[i] - low))));
    }
  }
  return 100;  // equal to the last breakpoint
}

static U32 s_u32ItemTimeOut() { return s_u32AdcTimeOut == 0 ? 1 : 2 * s_u32AdcTimeOut; }

static void s_vRaise(ALARM_PRIORITY slot, const char* pText, TONE_SEQUENCE tone) {
  auto* pMsg = static_cast<ALARM_SET_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(ALARM_SET_MESSAGE)));
  if (pMsg == nullptr) return;
  pMsg->header.Cmd = CMD_ID_SET_ALARM;
  pMsg->Priority = slot;
  pMsg->pMessageString = pText;
  pMsg->InitialToneID = tone;
  T_ALARM_bPostSet(pMsg);
}

static void s_vRequestShutdown() {
  U32 u32Keyboard = 0;
  BOOLEAN bValid = FALSE;
  if (!H_DATABASE_bFetchU32(FCID_TKBD, &u32Keyboard, &bValid, nullptr) || !bValid) return;
  auto* pMsg = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
  if (pMsg == nullptr) return;
  pMsg->Cmd = CMD_ID_SHUTDOWN;
  if (L_MBOX_Send(static_cast<MBOX>(u32Keyboard), pMsg, NORMAL_PRIORITY, 0) != 0) {
    H_MEMORY_vDumpMail(pMsg);
    return;
  }
  log_me("[%d]%s: low supply, shutdown requested", __LINE__, __func__);
  s_bWaitingForShutdown = TRUE;
}

static void s_vCheckWarnings(float fVolts) {
  if (fVolts >= kHighVolts) {
    if (!s_bHighVoltageWarning) {
      s_vRaise(VOLTAGE_HIGH_WARNING, Input_Voltage_High[nCurrentLanguage()], TONE_USE_CUSTOM);
      s_bHighVoltageWarning = TRUE;
    }
  } else if (s_bHighVoltageWarning) {
    T_ALARM_bPostClear(VOLTAGE_HIGH_WARNING);
    s_bHighVoltageWarning = FALSE;
  }
  if (s_fLowVoltageAlarmSetpoint > kAlarmOffVolts) {
    if (fVolts <= s_fLowVoltageAlarmSetpoint) {
      if (!s_bBatAlarmActive) {
        s_vRaise(LOW_BATTERY_ALARM, Low_Voltage[nCurrentLanguage()], TONE_GENERAL_ALERT);
        s_bBatAlarmActive = TRUE;
      }
    } else {
      // The alarm on screen stays until acknowledged; a later drop raises it again.
      s_bBatAlarmActive = FALSE;
    }
  }
}

static void s_vPublishPercent(float fVolts) {
  const S32 s32New = T_BATTERY_s32Percent(fVolts);
  // Small rises are held back so the readout does not flicker on a charging supply.
  if (s_s32ShownPercent < 0 || s32New == 100 || s32New < s_s32ShownPercent || s32New > s_s32ShownPercent + 2) {
    s_s32ShownPercent = s32New;
  }
  H_DATABASE_bUpdateEverythingU32(FCID_IBAT, static_cast<U32>(s_s32ShownPercent), P_NORMAL, D_PERCENT, Battery,
                                  s_u32ItemTimeOut());
}

static void s_vSupplyReading(const MESSAGE_NEW_DATA* pNotice) {
  if (!pNotice->bValid) {
    log_me("[%d]%s: BATTERY_VOLTAGE_ADC data lost\n", __LINE__, "T_BATTERY_vHandleNewData");
    return;
  }
  const float fVolts = T_BATTERY_fVolts(pNotice->dbValue.u32Val);
  s_fFilterRegister = fVolts + s_fFilterRegister * 12.0f / kFilterWeight;
  const float fFiltered = s_fFilterRegister / kFilterWeight;
  if (fFiltered < kShutdownVolts && !s_bWaitingForShutdown) s_vRequestShutdown();
  s_vCheckWarnings(fVolts);
  H_DATABASE_bUpdateEverythingFloat(FCID_IVLT, fVolts, P_NORMAL, D_VOLTAGE, Voltage, s_u32ItemTimeOut());
  s_vPublishPercent(fVolts);
}

static void s_vSetPoint(float fVolts) {
  s_fLowVoltageAlarmSetpoint = fVolts;
  s_bBatAlarmActive = FALSE;
  if (fVolts <= kAlarmOffVolts) T_ALARM_bPostClear(LOW_BATTERY_ALARM);
}

static void s_vRegisterMenu() {
  static constexpr MENU_LIMITS alowBattLimits = {U_NONE, 8.0f, 13.5f, 0.5f};
  U_MENU_bRegisterMainSliderMenu(Low_Battery_Alarm, Alarms, MENU_LOW_BATT_ALARM, FCID_SLBV, &alowBattLimits, Off,
                                 nullptr, Unit_Volts, M_BASIC);
}

static void s_vDrainMailbox() {
  while (void* pvMsg = L_MBOX_Receive(M_BATTERY)) {
    const auto* pHeader = static_cast<GENERIC_MESSAGE*>(pvMsg);
    if (!s_bWaitingForShutdown) {
      switch (pHeader->Cmd) {
        case CMD_ID_RESET_POS: H_DATABASE_bUpdateValueFloat(FCID_SLBV, kAlarmOffVolts, P_NORMAL); break;
        case CMD_ID_RUN_SYSTEM: s_vRegisterMenu(); break;
        case CMD_ID_NEW_DATA: {
          const auto* pNotice = static_cast<const MESSAGE_NEW_DATA*>(pvMsg);
          if (pNotice->FourCharId == FCID_AD05) {
            s_vSupplyReading(pNotice);
          } else if (pNotice->FourCharId == FCID_SLBV) {
            s_vSetPoint(pNotice->dbValue.fVal);
          }
          break;
        }
        default: break;
      }
    }
    H_MEMORY_vDumpMail(pvMsg);
  }
}

static void s_vDefaults() {
  static const DB_ATTRIBUTES kSetPoint = {D_VOLTAGE, Low_Voltage, DB_NEVER_STALE};
  DB_DATA_TYPE value{};
  value.fVal = kAlarmOffVolts;
  H_DATABASE_vReadOrSetDefault(FCID_SLBV, &value, P_NORMAL, &kSetPoint);
  s_fLowVoltageAlarmSetpoint = value.fVal;
  static const DB_ATTRIBUTES kVoltBox = {D_FCID, Voltage, DB_NEVER_STALE};
  value.u32Val = FCID_IVLT;
  H_DATABASE_vReadOrSetDefault(FCID_BVLT, &value, P_NORMAL, &kVoltBox);
  U32 u32Ice = 0;
  BOOLEAN bValid = FALSE;
  const BOOLEAN bIce = H_DATABASE_bFetchU32(FCID_SICE, &u32Ice, &bValid, nullptr) && u32Ice != 0;
  const DB_ATTRIBUTES kBatteryBox = {D_FCID, bIce ? Battery : nullptr, DB_NEVER_STALE};
  value.u32Val = FCID_IBAT;
  H_DATABASE_vReadOrSetDefault(FCID_BBAT, &value, P_NORMAL, &kBatteryBox);
  L_SEMA_Signal(SEMA_INFOBOX_UPDATE);
  H_DATABASE_bRegisterForDataWithConditions(FCID_SLBV, M_BATTERY, TRUE, TRUE, TRUE);
}

// Sleeps until the item's first write (AD05 comes with the first sonar receive, which a unit
// waiting in the shop demo's pre-state may not make for a long time).
static void s_vWaitForItem(FOURCHARID id, DB_ATTRIBUTES* pAttributes) {
  H_DATABASE_vWaitForItem(id);
  if (pAttributes != nullptr) H_DATABASE_bFetch(id, nullptr, nullptr, pAttributes);
}

void T_BATTERY_vMain(void) {
  log_me("[%d]%s: LWP ID %ld", __LINE__, __func__, static_cast<long>(syscall(SYS_gettid)));
  // Every start of the task begins from the load values: no alarm or warning raised, the
  // filter at 13.0 V, no percentage shown yet.
  s_u32AdcTimeOut = 0;
  s_fLowVoltageAlarmSetpoint = kAlarmOffVolts;
  s_bBatAlarmActive = FALSE;
  s_bHighVoltageWarning = FALSE;
  s_bWaitingForShutdown = FALSE;
  s_fFilterRegister = 13.0f * kFilterWeight;
  s_s32ShownPercent = -1;
  L_MBOX_DefineSema(M_BATTERY, SEMA_MBOX_BATT);
  if (H_DATABASE_bUpdateEverythingU32(FCID_TBAT, M_BATTERY, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE)) {
    ERROR_error(__FILE__, __LINE__, "Somebody else registered the Battery Task Maibox");
    U_RESET_vReset(FALSE, FALSE);
  }
  H_DATABASE_bRegisterForDataWithConditions(FCID_AD05, M_BATTERY, TRUE, TRUE, TRUE);
  DB_ATTRIBUTES adc{};
  s_vWaitForItem(FCID_AD05, &adc);
  s_u32AdcTimeOut = adc.u32TimeOut;
  s_vDefaults();
  s_vWaitForItem(FCID_TALR, nullptr);
  for (;;) {
    L_SEMA_Wait(SEMA_MBOX_BATT);
    s_vDrainMailbox();
  }
}
