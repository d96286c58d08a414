// Factory hardware tests: the 't' command of the factory test protocol runs one numbered
// test. Some finish inside the command and answer with a result line; the others start a
// state that the test tick, the operator's keys and the test screen carry on, and answer
// "Pass", "Fail" or "Fail--Timeout occured" later on their own. All of it runs on the factory
// test task's thread.
#pragma once

#include "drivers/h_inlinetest.h"
#include "system/types.h"

// The test number of the 't' command.
typedef enum tag_TEST_TYPE : U32 {
  WAITING_FOR_TEST = 0,
  TESTING_KEYPAD = 1,
  TESTING_DISPLAY = 2,
  TESTING_CONTRAST = 3,
  TESTING_VCOM = 4,
  TESTING_BACK_LIGHT = 5,
  TESTING_BUZZER = 6,
  TESTING_SONAR = 7,
  TESTING_SPEED = 8,
  TESTING_TRANSDUCER_WATER_TEMPERATURE = 9,
  TESTING_SPEED_WATER_TEMPERATURE = 10,
  TESTING_ACCESSORY_PORT = 11,
  TESTING_BATTERY_VOLTAGE = 12,
  TESTING_NAND_MAP = 13,
  TESTING_NAND_SIM = 14,
  TESTING_INTERNAL_GPS = 15,
  TESTING_MMC = 16,
  TESTING_IF_MMC_CARD_PRESENT = 17,
  TESTING_EXTERNAL_NMEA = 18,
  TESTING_LCD_TEMP = 19,
  TESTING_ETHERNET = 20,
  TEST_SONAR_TUNING = 21,
  TEST_TRANSDUCER_ID = 22,
  TEST_EXT_ALARM = 23,
  TEST_GPS_POWER = 24,
  TEST_USB = 25,
  TEST_SONAR_VERSION = 26,
  RESERVED_7 = 27,
  RESERVED_8 = 28,
  RESERVED_9 = 29,
  RESERVED_10 = 30,
  TESTING_FINISHED_PASS = 31,
  TESTING_FINISHED_FAIL = 32,
  TESTING_QVR_POD_ROTATE = 33,
  TESTING_QVR_POD_FINDHOME = 34,
  TESTING_QVR_POD_SPEED = 35,
  TESTING_STM32_DEPLOY = 36,
  TESTING_STM32_RETRACT = 37,
  TESTING_STM32_FINDHOME = 38,
  TESTING_STM32_DEPLOY_BUTTON = 39,
  TESTING_STM32_RETRACT_BUTTON = 40,
  TESTING_STM32_INLINETEST_MODE = 41,
  RESERVED_42 = 42,
  RESERVED_43 = 43,
  RESERVED_44 = 44,
  RESERVED_45 = 45,
  TESTING_MFI = 46,
  TESTING_BLUETOOTH = 47,
} TEST_TYPE;

// Who drives the tests: an operator alone, or a station on the port (after connect).
typedef enum tag_TEST_CONTROL : U32 {
  TEST_CONTROL_NONE = 0,
  USER_TEST = 1,
  PC_DRIVEN_TEST = 2,
} TEST_CONTROL;

typedef enum tag_STM32_TESTCASES {
  STM32_DEPLOY_TEST = 1,
  STM32_RETRACT_TEST = 2,
  STM32_FINDHOME_TEST = 3,
  STM32_DEPLOY_BUTTON_TEST = 4,
  STM32_RETRACT_BUTTON_TEST = 5,
  STM32_INLINETEST_MODE = 6,
} STM32_TESTCASES;

typedef enum tag_COUNTRY_SPECIFIC_MODEL : U32 {
  T_INLINETEST_NORWAY = 1,
  T_INLINETEST_FRANCE = 2,
  T_INLINETEST_SWEDEN = 3,
  T_INLINETEST_USA_BUNDLE = 4,
} COUNTRY_SPECIFIC_MODEL;

// Period of the test tick (ms).
inline constexpr U32 INLINETEST_TICK_MS = 500;
// Pause between two checks of a measured test with a time-out (ms).
inline constexpr U32 INLINETEST_POLL_MS = 5;
// The loop-back test's wait for each character of the returned line (ticks).
inline constexpr U32 INLINETEST_LOOPBACK_CHAR_TICKS = 250;
// The loop-back line the unit sends and expects back (13 characters, no CR).
inline constexpr char INLINETEST_LOOPBACK_TEXT[] = "%TEST PASSED\n";

// Argument parsers: both split the buffer at commas in place (afterwards it holds only the
// first field) into 16 fields. scan_ints: a field beginning with "F" is 1, any other its
// base-10 value, missing fields 0; returns the fields (field 0 first). scan_strs: missing
// fields are null; returns the fields.
const int* scan_ints(char* cptr);
char* const* scan_strs(char* cptr);

// The 't' handler: runs the test whose number begins the buffer; the reply is what the test
// leaves in the buffer (a test without action leaves the data). Always TRUE.
BOOLEAN T_INLINETEST_bRunTest(U8* pU8Buffer);

// The test tick (SEMA_TIMER_SONAR_TEST): times out the keypad test, steps the display colour
// cycle and the backlight levels, beeps the buzzer, pings the sonar test's beam; then asks
// for a redraw.
void T_INLINETEST_HandleTestSonarBeam(void);

// An operator key event; takes RES_INLINETEST.
void T_INLINETEST_vHandleKeys(const MSG_KEY_CHANGE* pMessage);

// The single tests the runner calls, each on the command buffer.
void T_INLINETEST_vRunKeypadTest(U8* pU8Buffer);
void T_INLINETEST_vRunDisplayTest(U8* pU8Buffer);
void T_INLINETEST_vRunContrastTest(U8* pU8Buffer);
void T_INLINETEST_vRunBacklightTest(U8* pU8Buffer);
void T_INLINETEST_vRunBuzzerTest(U8* pU8Buffer);
void T_INLINETEST_vRunPaddleWheelTest(U8* pU8Buffer);
void T_INLINETEST_vRunWaterTempTest(U8* pU8Buffer);
void T_INLINETEST_vRunVoltageTest(U8* pU8Buffer);
void T_INLINETEST_vRunNandMapTest(U8* pU8Buffer, const char* headerStr);
void T_INLINETEST_vRunNmeaTest(U8* pU8Buffer);
// The loop-back of the external port: sends the test line, reads it back (each character
// within INLINETEST_LOOPBACK_CHAR_TICKS) into pcReceived (15 bytes, zero-terminated).
TEST_RESULT T_INLINETEST_eTestNMEA(char* pcReceived);
void T_INLINETEST_vRunTestsPassed(U8* pU8Buffer);
void T_INLINETEST_vRunTestsFailed(U8* pU8Buffer);

// One result line of the rotating-pod tests (1 to 5); other values send nothing.
void T_INLINETEST_vQVRTestResults(U32 u32Result, U32 u32Position);
