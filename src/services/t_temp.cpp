// Water-temperature task (task 25, mailbox 24): converts the transducer's thermistor
// reading AD02 into degrees Celsius, applies the user's offset, publishes ITMT and ITMP,
// raises the temperature alarm by a five-state hysteresis around the set point, and owns
// the temperature unit, offset and alarm settings. In the shop demo and simulation it makes
// up a slowly cycling temperature. Runs on its own thread.
#include "services/t_temp.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>

#include "lang_messages.h"
#include "services/t_alarm.h"
#include "system/error.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/lm_log.h"
#include "system/menu_priority.h"
#include "system/system_state.h"
#include "system/u_reset.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_clock.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "ui/u_info.h"
#include "ui/u_menu.h"
#include "util/u_wstring.h"

namespace {

// Degrees Celsius of the thermistor divider, indexed by the 10-bit reading (the AD02 value
// / 64). The curve runs through the sensor's calibration points (99.9 up to entry 66, 85.37
// at 100, 61.05 at 200, 46.54 at 300, 35.51 at 400, 26.04 at 500, 17.14 at 600, 8.1 at 700,
// -2.04 at 800, -15.34 at 900, -44.19 at 1000, -83.96 at 1022), filled between them by a
// monotone cubic; entry 1023 (a shorted input) is -65.0.
constexpr float s_fWaterTempLookup[1024] = {
    99.90f, 99.90f, 99.90f, 99.90f, 99.90f, 99.90f, 99.90f, 99.90f, 99.90f, 99.90f,
    99.90f, 99.90f, 99.90f, 99.90f, 99.90f, 99.90f, 99.90f, 99.90f, 99.90f, 99.90f,
    99.90f, 99.90f, 99.90f, 99.90f, 99.90f, 99.90f, 99.90f, 99.90f, 99.90f, 99.90f,
    99.90f, 99.90f, 99.90f, 99.90f, 99.90f, 99.90f, 99.90f, 99.90f, 99.90f, 99.90f,
    99.90f, 99.90f, 99.90f, 99.90f, 99.90f, 99.90f, 99.90f, 99.90f, 99.90f, 99.90f,
    99.90f, 99.90f, 99.90f, 99.90f, 99.90f, 99.90f, 99.90f, 99.90f, 99.90f, 99.90f,
    99.90f, 99.90f, 99.90f, 99.90f, 99.90f, 99.90f, 99.90f, 99.47f, 99.04f, 98.60f,
    98.16f, 97.72f, 97.28f, 96.84f, 96.39f, 95.95f, 95.50f, 95.05f, 94.60f, 94.15f,
    93.71f, 93.26f, 92.82f, 92.37f, 91.93f, 91.49f, 91.05f, 90.62f, 90.19f, 89.76f,
    89.34f, 88.92f, 88.50f, 88.09f, 87.68f, 87.28f, 86.89f, 86.50f, 86.12f, 85.74f,
    85.37f, 85.01f, 84.65f, 84.30f, 83.96f, 83.62f, 83.29f, 82.96f, 82.63f, 82.31f,
    81.99f, 81.68f, 81.36f, 81.05f, 80.74f, 80.43f, 80.12f, 79.82f, 79.55f, 79.28f,
    79.01f, 78.75f, 78.48f, 78.22f, 77.95f, 77.69f, 77.43f, 77.17f, 76.91f, 76.65f,
    76.39f, 76.13f, 75.88f, 75.62f, 75.37f, 75.12f, 74.86f, 74.61f, 74.36f, 74.11f,
    73.87f, 73.62f, 73.37f, 73.13f, 72.89f, 72.64f, 72.40f, 72.16f, 71.92f, 71.69f,
    71.45f, 71.21f, 70.98f, 70.74f, 70.51f, 70.28f, 70.05f, 69.82f, 69.59f, 69.36f,
    69.14f, 68.91f, 68.69f, 68.47f, 68.25f, 68.02f, 67.81f, 67.59f, 67.37f, 67.15f,
    66.94f, 66.73f, 66.51f, 66.30f, 66.09f, 65.88f, 65.68f, 65.47f, 65.26f, 65.06f,
    64.86f, 64.65f, 64.45f, 64.25f, 64.06f, 63.86f, 63.66f, 63.47f, 63.28f, 63.08f,
    62.89f, 62.70f, 62.51f, 62.33f, 62.14f, 61.96f, 61.77f, 61.59f, 61.41f, 61.23f,
    61.05f, 60.87f, 60.70f, 60.52f, 60.35f, 60.17f, 60.0f, 59.83f, 59.65f, 59.48f,
    59.31f, 59.15f, 58.98f, 58.81f, 58.64f, 58.48f, 58.31f, 58.15f, 57.99f, 57.83f,
    57.66f, 57.50f, 57.34f, 57.18f, 57.03f, 56.87f, 56.71f, 56.55f, 56.40f, 56.24f,
    56.09f, 55.94f, 55.78f, 55.63f, 55.48f, 55.33f, 55.18f, 55.03f, 54.88f, 54.73f,
    54.58f, 54.44f, 54.29f, 54.14f, 54.0f, 53.85f, 53.71f, 53.56f, 53.42f, 53.28f,
    53.14f, 53.0f, 52.85f, 52.71f, 52.57f, 52.43f, 52.30f, 52.16f, 52.02f, 51.88f,
    51.74f, 51.61f, 51.47f, 51.33f, 51.20f, 51.06f, 50.93f, 50.80f, 50.66f, 50.53f,
    50.40f, 50.26f, 50.13f, 50.0f, 49.87f, 49.74f, 49.60f, 49.47f, 49.34f, 49.21f,
    49.08f, 48.95f, 48.83f, 48.70f, 48.57f, 48.44f, 48.31f, 48.18f, 48.06f, 47.93f,
    47.80f, 47.67f, 47.55f, 47.42f, 47.29f, 47.17f, 47.04f, 46.92f, 46.79f, 46.67f,
    46.54f, 46.41f, 46.29f, 46.17f, 46.04f, 45.92f, 45.80f, 45.67f, 45.55f, 45.43f,
    45.31f, 45.19f, 45.07f, 44.95f, 44.83f, 44.71f, 44.59f, 44.47f, 44.35f, 44.23f,
    44.11f, 44.0f, 43.88f, 43.76f, 43.65f, 43.53f, 43.42f, 43.30f, 43.19f, 43.07f,
    42.96f, 42.84f, 42.73f, 42.62f, 42.50f, 42.39f, 42.28f, 42.17f, 42.05f, 41.94f,
    41.83f, 41.72f, 41.61f, 41.50f, 41.39f, 41.28f, 41.17f, 41.06f, 40.95f, 40.84f,
    40.73f, 40.62f, 40.52f, 40.41f, 40.30f, 40.19f, 40.08f, 39.98f, 39.87f, 39.76f,
    39.66f, 39.55f, 39.44f, 39.34f, 39.23f, 39.13f, 39.02f, 38.92f, 38.81f, 38.71f,
    38.60f, 38.50f, 38.39f, 38.29f, 38.18f, 38.08f, 37.98f, 37.87f, 37.77f, 37.66f,
    37.56f, 37.46f, 37.35f, 37.25f, 37.15f, 37.04f, 36.94f, 36.84f, 36.74f, 36.63f,
    36.53f, 36.43f, 36.33f, 36.22f, 36.12f, 36.02f, 35.92f, 35.82f, 35.71f, 35.61f,
    35.51f, 35.41f, 35.31f, 35.21f, 35.10f, 35.0f, 34.90f, 34.80f, 34.70f, 34.60f,
    34.50f, 34.40f, 34.30f, 34.20f, 34.10f, 34.01f, 33.91f, 33.81f, 33.71f, 33.61f,
    33.51f, 33.42f, 33.32f, 33.22f, 33.12f, 33.03f, 32.93f, 32.83f, 32.74f, 32.64f,
    32.54f, 32.45f, 32.35f, 32.26f, 32.16f, 32.07f, 31.97f, 31.87f, 31.78f, 31.68f,
    31.59f, 31.50f, 31.40f, 31.31f, 31.21f, 31.12f, 31.02f, 30.93f, 30.84f, 30.74f,
    30.65f, 30.55f, 30.46f, 30.37f, 30.27f, 30.18f, 30.09f, 30.0f, 29.90f, 29.81f,
    29.72f, 29.62f, 29.53f, 29.44f, 29.35f, 29.25f, 29.16f, 29.07f, 28.98f, 28.88f,
    28.79f, 28.70f, 28.61f, 28.52f, 28.42f, 28.33f, 28.24f, 28.15f, 28.06f, 27.97f,
    27.87f, 27.78f, 27.69f, 27.60f, 27.51f, 27.41f, 27.32f, 27.23f, 27.14f, 27.05f,
    26.96f, 26.87f, 26.77f, 26.68f, 26.59f, 26.50f, 26.41f, 26.32f, 26.22f, 26.13f,
    26.04f, 25.95f, 25.86f, 25.77f, 25.67f, 25.58f, 25.49f, 25.40f, 25.31f, 25.22f,
    25.13f, 25.04f, 24.95f, 24.86f, 24.77f, 24.68f, 24.59f, 24.50f, 24.41f, 24.32f,
    24.23f, 24.14f, 24.05f, 23.96f, 23.87f, 23.78f, 23.69f, 23.60f, 23.51f, 23.42f,
    23.33f, 23.24f, 23.16f, 23.07f, 22.98f, 22.89f, 22.80f, 22.71f, 22.62f, 22.54f,
    22.45f, 22.36f, 22.27f, 22.18f, 22.09f, 22.01f, 21.92f, 21.83f, 21.74f, 21.65f,
    21.56f, 21.48f, 21.39f, 21.30f, 21.21f, 21.12f, 21.04f, 20.95f, 20.86f, 20.77f,
    20.68f, 20.60f, 20.51f, 20.42f, 20.33f, 20.24f, 20.16f, 20.07f, 19.98f, 19.89f,
    19.80f, 19.71f, 19.63f, 19.54f, 19.45f, 19.36f, 19.27f, 19.19f, 19.10f, 19.01f,
    18.92f, 18.83f, 18.74f, 18.65f, 18.57f, 18.48f, 18.39f, 18.30f, 18.21f, 18.12f,
    18.03f, 17.94f, 17.86f, 17.77f, 17.68f, 17.59f, 17.50f, 17.41f, 17.32f, 17.23f,
    17.14f, 17.05f, 16.96f, 16.87f, 16.78f, 16.69f, 16.60f, 16.51f, 16.42f, 16.34f,
    16.25f, 16.16f, 16.07f, 15.98f, 15.89f, 15.80f, 15.71f, 15.62f, 15.54f, 15.45f,
    15.36f, 15.27f, 15.18f, 15.09f, 15.0f, 14.91f, 14.83f, 14.74f, 14.65f, 14.56f,
    14.47f, 14.38f, 14.29f, 14.21f, 14.12f, 14.03f, 13.94f, 13.85f, 13.76f, 13.67f,
    13.58f, 13.50f, 13.41f, 13.32f, 13.23f, 13.14f, 13.05f, 12.96f, 12.87f, 12.78f,
    12.69f, 12.60f, 12.51f, 12.43f, 12.34f, 12.25f, 12.16f, 12.07f, 11.98f, 11.89f,
    11.80f, 11.71f, 11.62f, 11.53f, 11.44f, 11.35f, 11.26f, 11.17f, 11.07f, 10.98f,
    10.89f, 10.80f, 10.71f, 10.62f, 10.53f, 10.44f, 10.34f, 10.25f, 10.16f, 10.07f,
    9.98f, 9.88f, 9.79f, 9.70f, 9.61f, 9.51f, 9.42f, 9.33f, 9.23f, 9.14f,
    9.05f, 8.95f, 8.86f, 8.76f, 8.67f, 8.58f, 8.48f, 8.39f, 8.29f, 8.20f,
    8.10f, 8.0f, 7.91f, 7.81f, 7.72f, 7.62f, 7.53f, 7.43f, 7.34f, 7.24f,
    7.15f, 7.05f, 6.95f, 6.86f, 6.76f, 6.67f, 6.57f, 6.48f, 6.38f, 6.29f,
    6.19f, 6.09f, 6.0f, 5.90f, 5.81f, 5.71f, 5.61f, 5.52f, 5.42f, 5.33f,
    5.23f, 5.13f, 5.04f, 4.94f, 4.84f, 4.75f, 4.65f, 4.55f, 4.45f, 4.36f,
    4.26f, 4.16f, 4.06f, 3.97f, 3.87f, 3.77f, 3.67f, 3.57f, 3.47f, 3.37f,
    3.27f, 3.17f, 3.07f, 2.97f, 2.87f, 2.77f, 2.67f, 2.57f, 2.47f, 2.37f,
    2.27f, 2.17f, 2.06f, 1.96f, 1.86f, 1.76f, 1.65f, 1.55f, 1.45f, 1.34f,
    1.24f, 1.14f, 1.03f, 0.93f, 0.82f, 0.71f, 0.61f, 0.50f, 0.40f, 0.29f,
    0.18f, 0.07f, -0.03f, -0.14f, -0.25f, -0.36f, -0.47f, -0.58f, -0.69f, -0.80f,
    -0.91f, -1.02f, -1.13f, -1.24f, -1.36f, -1.47f, -1.58f, -1.70f, -1.81f, -1.93f,
    -2.04f, -2.16f, -2.27f, -2.39f, -2.50f, -2.62f, -2.73f, -2.85f, -2.97f, -3.08f,
    -3.20f, -3.32f, -3.44f, -3.55f, -3.67f, -3.79f, -3.91f, -4.03f, -4.15f, -4.27f,
    -4.39f, -4.51f, -4.63f, -4.75f, -4.87f, -4.99f, -5.11f, -5.23f, -5.36f, -5.48f,
    -5.60f, -5.72f, -5.85f, -5.97f, -6.10f, -6.22f, -6.35f, -6.47f, -6.60f, -6.72f,
    -6.85f, -6.98f, -7.10f, -7.23f, -7.36f, -7.49f, -7.62f, -7.75f, -7.88f, -8.01f,
    -8.14f, -8.27f, -8.40f, -8.53f, -8.67f, -8.80f, -8.93f, -9.07f, -9.20f, -9.34f,
    -9.47f, -9.61f, -9.74f, -9.88f, -10.02f, -10.16f, -10.29f, -10.43f, -10.57f, -10.71f,
    -10.85f, -10.99f, -11.13f, -11.28f, -11.42f, -11.56f, -11.71f, -11.85f, -12.0f, -12.14f,
    -12.29f, -12.43f, -12.58f, -12.73f, -12.88f, -13.03f, -13.18f, -13.33f, -13.48f, -13.63f,
    -13.78f, -13.93f, -14.09f, -14.24f, -14.40f, -14.55f, -14.71f, -14.87f, -15.02f, -15.18f,
    -15.34f, -15.50f, -15.66f, -15.83f, -15.99f, -16.16f, -16.33f, -16.50f, -16.68f, -16.85f,
    -17.03f, -17.21f, -17.39f, -17.58f, -17.76f, -17.95f, -18.14f, -18.33f, -18.52f, -18.72f,
    -18.91f, -19.11f, -19.31f, -19.51f, -19.72f, -19.92f, -20.14f, -20.38f, -20.63f, -20.86f,
    -21.10f, -21.33f, -21.56f, -21.78f, -22.01f, -22.23f, -22.45f, -22.67f, -22.89f, -23.10f,
    -23.32f, -23.53f, -23.75f, -23.96f, -24.17f, -24.39f, -24.61f, -24.82f, -25.04f, -25.26f,
    -25.48f, -25.70f, -25.93f, -26.16f, -26.39f, -26.62f, -26.86f, -27.10f, -27.34f, -27.59f,
    -27.84f, -28.09f, -28.36f, -28.62f, -28.89f, -29.17f, -29.45f, -29.74f, -30.03f, -30.33f,
    -30.64f, -30.95f, -31.28f, -31.60f, -31.94f, -32.28f, -32.64f, -33.0f, -33.37f, -33.75f,
    -34.13f, -34.53f, -34.94f, -35.35f, -35.78f, -36.22f, -36.66f, -37.12f, -37.59f, -38.07f,
    -38.57f, -39.07f, -39.59f, -40.12f, -40.66f, -41.21f, -41.78f, -42.36f, -42.96f, -43.57f,
    -44.19f, -44.92f, -45.86f, -46.98f, -48.27f, -49.71f, -51.30f, -53.01f, -54.84f, -56.76f,
    -58.76f, -60.84f, -62.96f, -65.13f, -67.32f, -69.52f, -71.71f, -73.89f, -76.03f, -78.12f,
    -80.15f, -82.10f, -83.96f, -65.0f,
};

// With an offset inside the menu's 10 degrees, both extremes of the table stay outside these
// limits: 99.9 - 10 = 89.9 and -65 + 10 = -55. Such end readings are therefore never taken for
// water.
constexpr float kPlausibleLow = -20.0f;   // readings must lie strictly between these
constexpr float kPlausibleHigh = 80.0f;
constexpr float kAlarmOnThreshold = 0.1f;  // a set point below this switches the alarm off
// Both factors scale temperature differences, here the user's offset, so the 32-degree shift
// between the scales is left out. They do not convert absolute temperatures.
constexpr float kFahrenheitToCelsius = 0.5555556f;
constexpr float kCelsiusToFahrenheit = 1.8000001f;
constexpr float kWindowCelsius = 0.5f;
constexpr float kWindowFahrenheit = 0.2777778f;  // 0.5 degF in degC
constexpr TICKS kStartDelay = 5000;             // ms after start before alarms are evaluated
constexpr U16 kSimCycle = 480;                  // readings in one demo cycle

constexpr MENU_LIMITS s_sTempOffsetLimits = {U_NONE, -10.0f, 10.0f, 0.5f};
// One row per unit. The lowest positions, 32 degF and 0 degC, are the same temperature and lie
// below kAlarmOnThreshold, so the bottom of the slider means off. The menu call passes no count,
// so the U_NONE row has to stay last.
constexpr MENU_LIMITS s_sTempLimits[] = {
    {U_FAHRENHEIT, 32.0f, 120.0f, 1.0f},
    {U_CELSIUS, 0.0f, 50.0f, 1.0f},
    {U_NONE, 0.0f, 0.0f, 0.0f},
};
constexpr U32 s_aUnitValues[] = {U_CELSIUS, U_FAHRENHEIT};
const MENU_TEXT s_aUnitChoices[] = {Degrees_C, Degrees_F};

}  // namespace

// One record per sensor: index 0 is fed by FCID_AD02, index 1 by FCID_AD00. Temperature, set
// point, window and hysteresis stay in degrees Celsius whatever the user's unit; only fCalibration
// is in eUnits, so those two must change together.
typedef struct tag_TEMP_SENSOR_CONTROL {
  U32 u32Source;  // 0 transducer, 1 external
  // Set by the first plausible reading and kept until the task starts again. It decides which
  // sensor is the main one.
  BOOLEAN bSensorFound;
  BOOLEAN bMenusUp;
  BOOLEAN bAlarmEnabled;
  U8 u8SensorType;
  U32 u32RawCounts;
  UNIT_TYPE eUnits;  // the unit in which the offset is given
  FOURCHARID fcidInfoItem;
  FOURCHARID fcidAlarmItem;
  FOURCHARID fcidCalibrationItem;
  float fTemperature;     // degC
  float fAlarmSetpoint;   // degC
  float fCalibration;     // display unit
  float fAlarmHysteresis;  // degC
  float fAlarmWindow;      // degC
  MENU_TEXT pString;
  U32 u32AdcTimeOut;
  U16 u16SimPosition;
  TEMP_ALARM_STATE eTempAlarmState;
} TEMP_SENSOR_CONTROL;

static TEMP_SENSOR_CONTROL s_sTempControl[2];
static BOOLEAN s_bPOS_mode = FALSE;
static BOOLEAN s_bStartDelayComplete = FALSE;
static TICKS s_ticksStart = 0;
static BOOLEAN s_bMenusRegistered = FALSE;
static BOOLEAN s_bShutdown = FALSE;

// The integer division drops the low six bits: 38400 / 64 = 600 gives 17.14 degC. 65535 lands on
// 1023, the last entry, and larger values are held there.
float T_TEMP_fLookup(U32 u32Counts) { return s_fWaterTempLookup[std::min<U32>(u32Counts / 64, 1023)]; }

// An index other than 0 or 1 counts as absent. Made-up demo readings do not set the flag, so a
// demo without a transducer answers FALSE.
BOOLEAN T_TEMP_bIsSensorPresent(int nSensorIndex) {
  if (nSensorIndex < 0 || nSensorIndex > 1) return FALSE;
  return s_sTempControl[nSensorIndex].bSensorFound;
}

// Sets *pbRaise, which must not be null, when the temperature comes near the set point from either
// side. With set point 20, window 0.5 and hysteresis 0.5, rising water raises at 19.5. The next
// alarm then needs either a rise above 21 followed by a fall below 20.5, or a drop to 19 followed
// by a return to 19.5. The caller must store the returned state and pass it in again.
TEMP_ALARM_STATE T_TEMP_eNextAlarmState(TEMP_ALARM_STATE state, float fTemp, float fSetPoint, float fWindow,
                                        float fHysteresis, BOOLEAN* pbRaise) {
  *pbRaise = FALSE;
  switch (state) {
    // This only picks a side and raises nothing, so a new set point needs at least two readings
    // before it can sound. A temperature equal to the set point counts as below it.
    case INITIAL_STATE: return fTemp > fSetPoint ? WAITING_TO_DROP_BELOW_SP : WAITING_TO_EXCEED_SP;
    case WAITING_TO_EXCEED_SP:
      if (fTemp >= fSetPoint - fWindow) {
        *pbRaise = TRUE;
        return WAITING_TO_EXCEED_SP_PLUS_HYST;
      }
      return state;
    case WAITING_TO_DROP_BELOW_SP:
      if (fTemp < fSetPoint + fWindow) {
        *pbRaise = TRUE;
        return WAITING_TO_DROP_BELOW_SP_LESS_HYST;
      }
      return state;
    case WAITING_TO_EXCEED_SP_PLUS_HYST:
      // Neither exit raises. Upwards the water has passed through, so its fall is awaited next;
      // downwards it has turned back, so the rise is armed again. Readings wobbling in between
      // stay silent.
      if (fTemp > fSetPoint + fWindow + fHysteresis) return WAITING_TO_DROP_BELOW_SP;
      if (fTemp <= fSetPoint - fWindow - fHysteresis) return WAITING_TO_EXCEED_SP;
      return state;
    case WAITING_TO_DROP_BELOW_SP_LESS_HYST:
      if (fTemp < fSetPoint - fWindow - fHysteresis) return WAITING_TO_EXCEED_SP;
      if (fTemp >= fSetPoint + fWindow + fHysteresis) return WAITING_TO_DROP_BELOW_SP;
      return state;
  }
  return INITIAL_STATE;
}

// Twice the ADC item's timeout, so a temperature outlives the reading it came from: 5 gives 10. A
// timeout of 0 gives 1, so 0 is never handed to the database.
static U32 s_u32ItemTimeOut(const TEMP_SENSOR_CONTROL& r) { return r.u32AdcTimeOut == 0 ? 1 : 2 * r.u32AdcTimeOut; }

// Window and hysteresis are half a degree of the user's unit, stored in degrees Celsius. In
// Fahrenheit a set point of 20 degC therefore raises at about 19.72 instead of 19.5.
static void s_vSetUnitConstants(TEMP_SENSOR_CONTROL* p) {
  const float f = p->eUnits == U_FAHRENHEIT ? kWindowFahrenheit : kWindowCelsius;
  p->fAlarmWindow = f;
  p->fAlarmHysteresis = f;
}

// Sensor 0 is the main one unless only sensor 1 has been found. With neither found, as in a demo
// without a transducer, it is still sensor 0, so its made-up readings reach FCID_ITMP.
static BOOLEAN s_bIsMainSensor(int n) {
  const int main = s_sTempControl[0].bSensorFound ? 0 : (s_sTempControl[1].bSensorFound ? 1 : 0);
  return n == main;
}

// The slot of a record's alarm: the water-temperature slot for the main sensor.
static ALARM_PRIORITY s_eAlarmSlot(int n) {
  const BOOLEAN bTransducerMain = s_sTempControl[0].bSensorFound || !s_sTempControl[1].bSensorFound;
  if (n == 0) return bTransducerMain ? WATER_TEMPERATURE_ALARM : AUX_WATER_TEMPERATURE_ALARM;
  return bTransducerMain ? AUX_WATER_TEMPERATURE_ALARM : WATER_TEMPERATURE_ALARM;
}

// Runs at the start with P_DEFAULT_SETTING, and with P_NORMAL on a reset or on entering the demo
// or simulation. It changes the database only; the sensor records follow through the fetches in
// T_TEMP_vMain or the notices handled in s_vNewData.
static void s_vSetDefaultSettings(U32 u32Priority) {
  U32 u32Languages = 0;
  BOOLEAN bValid = FALSE;
  // Celsius needs both a successful fetch and the value 1, because && binds more tightly than the
  // conditional operator. A missing FCID_SLNS gives Fahrenheit.
  const U32 u32Unit =
      H_DATABASE_bFetchU32(FCID_SLNS, &u32Languages, &bValid, nullptr) && u32Languages == 1 ? U_CELSIUS : U_FAHRENHEIT;
  H_DATABASE_bUpdateEverythingU32(FCID_SUTE, u32Unit, u32Priority, D_UNITS, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingFloat(FCID_SATM, 0.0f, u32Priority, D_TEMPERATURE, Temp_Alarm, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingFloat(FCID_SCAT, 0.0f, u32Priority, D_FLOAT, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingFloat(FCID_SATX, 0.0f, u32Priority, D_TEMPERATURE, Temp_Alarm, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingFloat(FCID_SCAX, 0.0f, u32Priority, D_FLOAT, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingBoolean(FCID_SFTM, FALSE, u32Priority, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingBoolean(FCID_IFTS, FALSE, u32Priority, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingBoolean(FCID_IFTA, FALSE, u32Priority, D_UNKNOWN, nullptr, DB_NEVER_STALE);
}

// Shared by both sensors: whichever delivers first brings up the menus, and the flag stops the
// other from registering them again.
static void s_vSetUpMenus() {
  if (s_bMenusRegistered) return;
  s_bMenusRegistered = TRUE;
  U_MENU_bRegisterMainSliderMenu(Temp_Offset, Setup, MENU_TEMP_OFFSET, FCID_SCAT, &s_sTempOffsetLimits, nullptr,
                                 nullptr, Degrees, M_ADVANCED);
  U_MENU_bRegisterMainSliderMenu(Temp_Alarm, Alarms, MENU_TEMPERATURE_ALARM, FCID_SATM, s_sTempLimits, Off, nullptr,
                                 nullptr, M_BASIC);
  H_DATABASE_bUpdateEverythingU32(FCID_BTMP, FCID_ITMP, P_NORMAL, D_FCID, Temperature, DB_NEVER_STALE);
  L_SEMA_Signal(SEMA_INFOBOX_UPDATE);
  BOOLEAN bPlaced = FALSE;
  BOOLEAN bValid = FALSE;
  H_DATABASE_bFetchBoolean(FCID_SFTM, &bPlaced, &bValid, nullptr);
  // In the demo the box is placed even if it was placed before. FCID_SFTM turns TRUE only after a
  // successful placement.
  if (bPlaced && !s_bPOS_mode) return;
  if (U_INFO_bDisplayInInfoBox(FCID_BTMP, 1)) H_DATABASE_bUpdateValueBoolean(FCID_SFTM, TRUE, P_NORMAL);
}

// The zeroed message is handed to T_ALARM_bPostSet and not released here; without memory this
// alarm is dropped. The slot can be fixed because vCheckForTemperatureAlarm calls this for the
// main sensor only.
static void s_vRaiseAlarm() {
  auto* pMsg = static_cast<ALARM_SET_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(ALARM_SET_MESSAGE)));
  if (pMsg == nullptr) return;
  pMsg->header.Cmd = CMD_ID_SET_ALARM;
  pMsg->Priority = WATER_TEMPERATURE_ALARM;
  pMsg->pMessageString = Temp_Alarm[nCurrentLanguage()];
  pMsg->InitialToneID = TONE_GENERAL_ALERT;
  T_ALARM_bPostSet(pMsg);
}

// During the start delay, or with the alarm off, the state does not move, so the first evaluated
// reading starts from INITIAL_STATE. The other sensor's state is followed too but raises nothing.
static void vCheckForTemperatureAlarm(int n) {
  TEMP_SENSOR_CONTROL* p = &s_sTempControl[n];
  if (!s_bStartDelayComplete || !p->bAlarmEnabled) return;
  BOOLEAN bRaise = FALSE;
  p->eTempAlarmState = T_TEMP_eNextAlarmState(p->eTempAlarmState, p->fTemperature, p->fAlarmSetpoint,
                                              p->fAlarmWindow, p->fAlarmHysteresis, &bRaise);
  if (bRaise && s_bIsMainSensor(n)) s_vRaiseAlarm();
}

// The table gives degrees Celsius, so a Fahrenheit offset is scaled before it is added: 9 degF
// counts as 5 degC.
static float s_fConvert(const TEMP_SENSOR_CONTROL& r) {
  const float fOffset = r.eUnits == U_FAHRENHEIT ? r.fCalibration * kFahrenheitToCelsius : r.fCalibration;
  return T_TEMP_fLookup(r.u32RawCounts) + fOffset;
}

// Expects fTemperature and bSensorFound to be up to date, as the flag helps decide whether the
// value also goes out as FCID_ITMP. The alarm check comes last and judges the temperature just
// published.
static void s_vPublish(int n) {
  const TEMP_SENSOR_CONTROL& r = s_sTempControl[n];
  H_DATABASE_bUpdateEverythingFloat(r.fcidInfoItem, r.fTemperature, P_NORMAL, D_TEMPERATURE, r.pString,
                                    s_u32ItemTimeOut(r));
  if (s_bIsMainSensor(n)) {
    H_DATABASE_bUpdateEverythingFloat(FCID_ITMP, r.fTemperature, P_NORMAL, D_TEMPERATURE, r.pString,
                                      s_u32ItemTimeOut(r));
  }
  vCheckForTemperatureAlarm(n);
}

// Counts of the demo cycle: down from about 12.7 degC to 21.6 degC and back over 480 readings.
static U32 s_u32SimCounts(TEMP_SENSOR_CONTROL* p) {
  const U32 pos = p->u16SimPosition;
  // Position 0 gives 41600, entry 650 at 12.69 degC; position 120 gives 38400, entry 600 at 17.14;
  // position 240 gives 35200, entry 550 at 21.56. Counts fall while the temperature rises because
  // the table descends. Multiplying before dividing matters, since 6400 / 240 alone would be cut
  // to 26.
  const U32 u32Counts = pos < 240 ? 41600 - (6400 * pos) / 240 : 35200 + (6400 * (pos - 240)) / 240;
  p->u16SimPosition = static_cast<U16>((pos + 1) % kSimCycle);
  return u32Counts;
}

// In the demo a notice serves only as a clock: its value and validity are ignored and one step of
// the cycle is published. Otherwise a reading must be valid and plausible before it changes the
// temperature.
static void s_vReading(int n, const MESSAGE_NEW_DATA* pNotice) {
  TEMP_SENSOR_CONTROL* p = &s_sTempControl[n];
  if (s_bPOS_mode) {
    p->u32RawCounts = s_u32SimCounts(p);
    p->fTemperature = s_fConvert(*p);
    if (!p->bMenusUp) {
      p->bMenusUp = TRUE;
      s_vSetUpMenus();
    }
    s_vPublish(n);
    return;
  }
  if (!pNotice->bValid) return;
  p->u32RawCounts = pNotice->dbValue.u32Val;
  const float fTemp = s_fConvert(*p);
  // A rejected reading keeps the old fTemperature and publishes nothing, so the item goes stale
  // unless a good one follows. Written as a negated range, the test also rejects NaN.
  if (!(fTemp > kPlausibleLow && fTemp < kPlausibleHigh)) return;
  p->fTemperature = fTemp;
  if (!p->bSensorFound) {
    // Has to be set before s_vPublish, which asks for the main sensor. If sensor 1 was found
    // first, sensor 0 takes over FCID_ITMP with its first good reading.
    p->bSensorFound = TRUE;
    H_DATABASE_bUpdateValueBoolean(n == 0 ? FCID_IFTS : FCID_IFTA, TRUE, P_NORMAL);
    if (!p->bMenusUp) {
      p->bMenusUp = TRUE;
      s_vSetUpMenus();
    }
  }
  s_vPublish(n);
}

// Going back to INITIAL_STATE lets the next evaluated reading choose its side of the new set
// point, as the old state may no longer fit. A value below 0.1 degC switches the alarm off and
// clears the slot that belongs to this sensor at that moment.
static void s_vSetPoint(int n, float fValue) {
  TEMP_SENSOR_CONTROL* p = &s_sTempControl[n];
  p->eTempAlarmState = INITIAL_STATE;
  p->fAlarmSetpoint = fValue;
  p->bAlarmEnabled = fValue >= kAlarmOnThreshold;
  if (!p->bAlarmEnabled) T_ALARM_bPostClear(s_eAlarmSlot(n));
}

// Rescales the offsets so that they mean the same difference in the new unit: 5 degC becomes 9
// degF and back. 8 degC would be 14.4 degF and is cut to the menu's limit of 10. Sensor 1's unit
// can stand for both because the two records are kept equal.
static void s_vUnitChange(UNIT_TYPE eNew) {
  if (s_sTempControl[1].eUnits != eNew) {
    const BOOLEAN bToFahrenheit = s_sTempControl[1].eUnits == U_CELSIUS && eNew == U_FAHRENHEIT;
    const BOOLEAN bToCelsius = s_sTempControl[1].eUnits == U_FAHRENHEIT && eNew == U_CELSIUS;
    for (auto& r : s_sTempControl) {
      if (bToFahrenheit) r.fCalibration = std::clamp(r.fCalibration * kCelsiusToFahrenheit, -10.0f, 10.0f);
      if (bToCelsius) r.fCalibration *= kFahrenheitToCelsius;
    }
    // The stored offsets have to follow, or the settings would hold the old number under the new
    // unit.
    H_DATABASE_bUpdateValueFloat(FCID_SCAX, s_sTempControl[1].fCalibration, P_NORMAL);
    H_DATABASE_bUpdateValueFloat(FCID_SCAT, s_sTempControl[0].fCalibration, P_NORMAL);
    for (auto& r : s_sTempControl) r.eUnits = eNew;
  }
  for (auto& r : s_sTempControl) s_vSetUnitConstants(&r);
}

// Entering the demo or simulation also resets the settings, so it begins without offset or alarm.
// Leaving only clears the flag; the earlier settings are not brought back.
static void s_vRunState(U32 u32State) {
  s_bPOS_mode = u32State == STATE_POINT_OF_SALE || u32State == STATE_SIMULATION;
  if (s_bPOS_mode) s_vSetDefaultSettings(P_NORMAL);
}

static void s_vNewData(const MESSAGE_NEW_DATA* pNotice) {
  // The delay is checked when a notice arrives, not by a timer, and stays complete once reached.
  // At exactly 5000 ms it is still running. It holds back alarms, not the published temperature.
  if (!s_bStartDelayComplete && L_CLOCK_qwGetTimeInTicks() - s_ticksStart > kStartDelay) s_bStartDelayComplete = TRUE;
  const FOURCHARID id = pNotice->FourCharId;
  const DB_DATA_TYPE& v = pNotice->dbValue;
  if (id == FCID_AD02) {
    s_vReading(0, pNotice);
  } else if (id == FCID_AD00) {
    s_vReading(1, pNotice);
  } else if (id == FCID_SATM) {
    // FCID_SATM and FCID_SCAT apply to both sensors, FCID_SATX and FCID_SCAX to sensor 1 alone, so
    // for sensor 1 the last notice wins.
    s_vSetPoint(0, v.fVal);
    s_vSetPoint(1, v.fVal);
  } else if (id == FCID_SATX) {
    s_vSetPoint(1, v.fVal);
  } else if (id == FCID_SCAT) {
    s_sTempControl[0].fCalibration = v.fVal;
    s_sTempControl[1].fCalibration = v.fVal;
  } else if (id == FCID_SCAX) {
    s_sTempControl[1].fCalibration = v.fVal;
  } else if (id == FCID_SUTE) {
    s_vUnitChange(static_cast<UNIT_TYPE>(v.u32Val));
  } else if (id == FCID_CCST) {
    s_vRunState(v.u32Val);
  }
}

static void s_vRunSystem() {
  U32 u32State = 0;
  BOOLEAN bValid = FALSE;
  H_DATABASE_bFetchU32(FCID_CCST, &u32State, &bValid, nullptr);
  s_vRunState(u32State);
  H_DATABASE_bRegisterForDataWithConditions(FCID_CCST, M_WTEMP, TRUE, FALSE, FALSE);
}

// Empties the mailbox, as one signal may stand for several messages. After CMD_ID_SHUTDOWN,
// messages are still received and released but no longer acted on, so they do not pile up.
// Handlers must not keep pointers into a message.
static void s_vDrainMailbox() {
  while (void* pvMsg = L_MBOX_Receive(M_WTEMP)) {
    if (!s_bShutdown) {
      switch (static_cast<GENERIC_MESSAGE*>(pvMsg)->Cmd) {
        case CMD_ID_SHUTDOWN: s_bShutdown = TRUE; break;
        case CMD_ID_RESET_POS: s_vSetDefaultSettings(P_NORMAL); break;
        case CMD_ID_RUN_SYSTEM: s_vRunSystem(); break;
        case CMD_ID_NEW_DATA: s_vNewData(static_cast<const MESSAGE_NEW_DATA*>(pvMsg)); break;
        default: break;
      }
    }
    H_MEMORY_vDumpMail(pvMsg);
  }
}

// Clearing the whole record also switches its alarm off and forgets a found sensor. eUnits has to
// be set before s_vSetUnitConstants reads it. The start position keeps the two demo curves apart:
// 34 begins at 14.03 degC, 0 at 12.69.
static void s_vPrepareRecord(int n, U16 u16SimPosition) {
  TEMP_SENSOR_CONTROL& r = s_sTempControl[n];
  r = TEMP_SENSOR_CONTROL{};
  r.u32Source = static_cast<U32>(n);
  r.u8SensorType = static_cast<U8>(n);
  r.fcidInfoItem = n == 0 ? FCID_ITMT : FCID_ITMS;
  r.fcidAlarmItem = FCID_SATM;
  r.fcidCalibrationItem = FCID_SCAT;
  r.pString = Temperature;
  r.u16SimPosition = u16SimPosition;
  r.eTempAlarmState = INITIAL_STATE;
  r.eUnits = U_CELSIUS;
  s_vSetUnitConstants(&r);
}

// A failed fetch gives 0, which the callers take as alarm off or as no offset.
static float s_fFetchFloat(FOURCHARID id) {
  float f = 0.0f;
  BOOLEAN bValid = FALSE;
  H_DATABASE_bFetchFloat(id, &f, &bValid, nullptr);
  return f;
}

// Both records are filled before the loop takes its first message, so notices that arrive during
// start-up wait in the mailbox instead of meeting a half-prepared record.
void T_TEMP_vMain(void) {
  log_me("[%d]%s: LWP ID %ld", __LINE__, __func__, static_cast<long>(syscall(SYS_gettid)));
  // Every start of the task begins from the load values (the sensor records are prepared
  // below): not in the shop demo, the start delay running, no menus, not shut down.
  s_bPOS_mode = FALSE;
  s_bStartDelayComplete = FALSE;
  s_bMenusRegistered = FALSE;
  s_bShutdown = FALSE;
  s_ticksStart = static_cast<TICKS>(L_CLOCK_qwGetTimeInTicks());
  // The mailbox gets its semaphore before FCID_TTEM makes it known to others, so an early message
  // can already wake the loop.
  L_MBOX_DefineSema(M_WTEMP, SEMA_MBOX_WTEMP);
  if (H_DATABASE_bUpdateEverythingU32(FCID_TTEM, M_WTEMP, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE)) {
    ERROR_error(__FILE__, __LINE__, "Somebody else registered the Water Temperature Task Maibox");
    U_RESET_vReset(FALSE, FALSE);
  }
  s_vSetDefaultSettings(P_DEFAULT_SETTING);
  H_DATABASE_bRegisterForDataWithConditions(FCID_SUTE, M_WTEMP, TRUE, TRUE, TRUE);

  s_vPrepareRecord(0, 34);
  DB_DATA_TYPE value{};
  BOOLEAN bValid = FALSE;
  DB_ATTRIBUTES adc{};
  H_DATABASE_vWaitForItem(FCID_AD02);  // the first sonar receive writes it
  H_DATABASE_bFetch(FCID_AD02, &value, &bValid, &adc);
  s_sTempControl[0].u32AdcTimeOut = adc.u32TimeOut;
  s_sTempControl[0].u32RawCounts = value.u32Val;
  // The record still has offset 0 and Celsius here, so the bare table value is judged. An
  // implausible value is no error: later FCID_AD02 notices go through s_vReading, which can still
  // find the sensor.
  const float fFirst = s_fConvert(s_sTempControl[0]);
  if (bValid && fFirst > kPlausibleLow && fFirst < kPlausibleHigh) {
    s_sTempControl[0].fTemperature = fFirst;
    s_sTempControl[0].bSensorFound = TRUE;
    H_DATABASE_bUpdateValueBoolean(FCID_IFTS, TRUE, P_NORMAL);
    s_sTempControl[0].bMenusUp = TRUE;
    s_vSetUpMenus();
    // Cannot raise an alarm yet, because s_bStartDelayComplete is set only while notices are
    // handled in the loop.
    s_vPublish(0);
  }
  H_DATABASE_bRegisterForDataWithConditions(FCID_AD02, M_WTEMP, TRUE, TRUE, TRUE);

  s_sTempControl[0].fAlarmSetpoint = s_fFetchFloat(FCID_SATM);
  s_sTempControl[0].bAlarmEnabled = s_sTempControl[0].fAlarmSetpoint > kAlarmOnThreshold;
  H_DATABASE_bRegisterForDataWithConditions(FCID_SATM, M_WTEMP, TRUE, FALSE, FALSE);
  s_sTempControl[0].fCalibration = s_fFetchFloat(FCID_SCAT);
  H_DATABASE_bRegisterForDataWithConditions(FCID_SCAT, M_WTEMP, TRUE, FALSE, FALSE);
  U32 u32Unit = U_CELSIUS;
  H_DATABASE_bFetchU32(FCID_SUTE, &u32Unit, &bValid, nullptr);
  s_sTempControl[0].eUnits = static_cast<UNIT_TYPE>(u32Unit);
  // Needed again because s_vPrepareRecord worked out window and hysteresis for Celsius.
  s_vSetUnitConstants(&s_sTempControl[0]);

  s_vPrepareRecord(1, 0);
  // With both records in the stored unit, a first FCID_SUTE notice carrying that same unit
  // rescales nothing; the fetched offset is already given in it.
  s_sTempControl[1].eUnits = s_sTempControl[0].eUnits;
  s_vSetUnitConstants(&s_sTempControl[1]);
  s_sTempControl[1].fAlarmSetpoint = s_sTempControl[0].fAlarmSetpoint;
  s_sTempControl[1].fCalibration = s_sTempControl[0].fCalibration;

  U_MENU_bRegisterMainSelectorMenu(Units_Temp, Setup, MENU_UNITS_TEMP, FCID_SUTE, 2, s_aUnitChoices, s_aUnitValues,
                                   M_BASIC);
  // Waits for FCID_TALR before serving messages, and so before an alarm can be posted.
  // SEMA_TEMP_INIT then reports that the start-up is done.
  H_DATABASE_vWaitForItem(FCID_TALR);
  L_SEMA_Signal(SEMA_TEMP_INIT);
  for (;;) {
    L_SEMA_Wait(SEMA_MBOX_WTEMP);
    s_vDrainMailbox();
  }
}
