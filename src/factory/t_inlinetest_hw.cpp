// Factory hardware tests, on the factory test task's thread: the 't' command's test runner
// and argument parsers, the tests that answer at once (measured values, files, the port's
// loop-back, the closing tests) and those that the test tick and the operator's keys carry on
// (keypad, display patterns, backlight levels, buzzer). State the test screen reads is changed
// under RES_INLINETEST.
#include "factory/t_inlinetest_hw.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "drivers/h_coproc.h"
#include "factory/t_inlinetest.h"
#include "factory/t_inlinetest_accessory.h"
#include "factory/t_inlinetest_sonar.h"
#include "factory/t_inlinetest_state.h"
#include "factory/u_inlinetest.h"
#include "system/data_types.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "tasklayer/l_clock.h"
#include "tasklayer/l_queue.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "tasklayer/l_timer.h"

namespace {

// The tests index the parsed fields directly, without a bounds check, up to field 13 in the sonar
// test, so this count must stay above the highest index in use.
constexpr int kFields = 16;
constexpr U32 kPassedMark = 0x40000000u;         // STTP: the unit passed the factory test
constexpr TICKS kDefaultKeypadTimeOutMs = 2000;  // keypad test without a time-out of its own
constexpr size_t kLoopbackCompare = sizeof INLINETEST_LOOPBACK_TEXT;  // 14: the text and its zero

}  // namespace

// One result table per parser, shared by all tests: a second scan overwrites what the first
// returned. The integers are copies and outlive the command buffer, while the string pointers lead
// into the buffer and die with its text.
static int sc_ints[kFields];
static char* sc_strs[kFields];

static INLINETEST_STATE& S() { return T_INLINETEST_sState(); }

// ---- Argument parsers ----------------------------------------------------------------------

// Splits at commas in place; fields beyond the sixteenth stay joined to nothing (cut off).
static void s_vSplit(char* cptr, char** ppFields) {
  // Clearing every slot first is what makes a missing field come out as null.
  for (int i = 0; i < kFields; ++i) ppFields[i] = nullptr;
  int n = 0;
  char* p = cptr;
  while (p != nullptr && n < kFields) {
    ppFields[n++] = p;
    char* pComma = std::strchr(p, ',');
    // The last field ends at the buffer's own zero. Two commas in a row give an empty string
    // rather than null, so "8,,5" has three fields, the middle one empty.
    if (pComma == nullptr) break;
    *pComma = '\0';
    p = pComma + 1;
  }
}

const int* scan_ints(char* cptr) {
  char* fields[kFields];
  s_vSplit(cptr, fields);
  for (int i = 0; i < kFields; ++i) {
    // A missing field reads as 0, so a test cannot tell "not given" from a plain 0. Time-outs use
    // this: leaving the field out means no time-out.
    if (fields[i] == nullptr) {
      sc_ints[i] = 0;
    } else if (fields[i][0] == 'F') {
      // Only the first character counts, and only the capital letter, so "F" and "FALSE" both give
      // 1.
      sc_ints[i] = 1;
    } else {
      // Conversion stops at the first character that is not a digit: "12ab" gives 12, and text
      // without a leading number gives 0.
      sc_ints[i] = static_cast<int>(std::strtol(fields[i], nullptr, 10));
    }
  }
  return sc_ints;
}

char* const* scan_strs(char* cptr) {
  s_vSplit(cptr, sc_strs);
  return sc_strs;
}

// ---- Helpers ---------------------------------------------------------------------------------

static void s_vStopTimer() { L_TIMER_Stop(S().pUpdateTimer); }

// Every test shares this one timer and semaphore. The tick handler knows whose tick it is only
// from eCurrentTest, so the starters stop the timer before they change the current test.
static void s_vStartTimer(TICKS first, TICKS period) {
  L_TIMER_Start(S().pUpdateTimer, first, period, SEMA_TIMER_SONAR_TEST);
}

// Makes a test current with its result pending (under the screen's lock).
static void s_vBegin(TEST_TYPE eTest) {
  INLINETEST_LOCK lock;
  S().eTestResult = PENDING;
  S().eCurrentTest = eTest;
}

static void s_vRedraw() { L_SEMA_Signal(SEMA_VIEW_UPDATE); }

// The format must take a string and then an int. The text must not lie in the reply buffer itself,
// since snprintf may not read from what it is writing.
static void s_vReply(U8* pU8Buffer, const char* pcFormat, const char* pcText, int nValue) {
  std::snprintf(reinterpret_cast<char*>(pU8Buffer), INLINETEST_BUFFER_SIZE, pcFormat, pcText, nValue);
}

// A time-out in ms from the station, rounded down to a multiple of 10 ms; none below 10.
static TICKS s_ticksTimeOut(int nMs) { return nMs <= 0 ? 0 : static_cast<TICKS>(nMs / 10 * 10); }

// ---- Tests carried on by the tick and the keys -------------------------------------------------

void T_INLINETEST_vRunKeypadTest(U8* pU8Buffer) {
  // The fields stay usable after the reply has overwritten the buffer, because scan_ints returns
  // its own table.
  const int* pFields = scan_ints(reinterpret_cast<char*>(pU8Buffer));
  s_vStopTimer();
  {
    INLINETEST_LOCK lock;
    S().eTestResult = PENDING;
    S().eCurrentTest = static_cast<TEST_TYPE>(pFields[0]);
    // The key sequence restarts here; s_vKeypadStep ends the test once this has moved past
    // LAST_KEY.
    S().eCurrentKey = TESTING_KEY_VIEW_DOWN;
  }
  const TICKS timeOut = s_ticksTimeOut(pFields[1]);
  // A time-out field of 5 rounds down to 0 and so gets the 2000 ms default as well. The tick that
  // follows is the time-out itself, not a step of the test.
  s_vStartTimer(timeOut == 0 ? kDefaultKeypadTimeOutMs : timeOut, 0);
  s_vRedraw();
  // An empty reply: the key reports and the verdict go out later on their own through
  // T_INLINETEST_vSendString.
  pU8Buffer[0] = 0;
}

void T_INLINETEST_vRunDisplayTest(U8* pU8Buffer) {
  const int* pFields = scan_ints(reinterpret_cast<char*>(pU8Buffer));
  s_vStopTimer();
  {
    INLINETEST_LOCK lock;
    S().eTestResult = PENDING;
    S().eCurrentTest = static_cast<TEST_TYPE>(pFields[0]);
    // MENU is accepted only while this is above 4. Modes 1 and 2 start no tick that could raise
    // it, so a lower start value would have MENU refused for as long as they are shown.
    S().s32DisplayNextColor = 5;
    switch (pFields[1]) {
      case 0:
        S().s32DisplaySplash = 0;
        // -1 stands for no fixed colour. It cannot clash with a packed colour, which lies between
        // 0 and 0xFFFF.
        S().s32DisplayColor = -1;
        break;
      case 1:
        S().s32DisplaySplash = 1;
        S().s32DisplayColor = -1;
        break;
      case 2: {
        // Packs 8-bit red, green and blue into 16 bits as 5-6-5: red in bits 11 to 15, green in 5
        // to 10, blue in 0 to 4. The masks also drop anything above 255. For 255, 128, 64: 0xF800
        // | 0x400 | 0x8 = 0xFC08.
        const U32 r = static_cast<U32>(pFields[2]) & 0xF8u;
        const U32 g = static_cast<U32>(pFields[3]) & 0xFCu;
        const U32 b = (static_cast<U32>(pFields[4]) & 0xFFu) >> 3;
        S().s32DisplaySplash = 0;
        S().s32DisplayColor = static_cast<S32>((r << 8) | (g << 3) | b);
        break;
      }
      // Any other mode keeps the splash and colour that were already set.
      default: break;
    }
  }
  // Only mode 0 steps through colours; for the others the timer stays stopped and the picture
  // stands still.
  if (pFields[1] == 0) s_vStartTimer(INLINETEST_TICK_MS, INLINETEST_TICK_MS);
  s_vRedraw();
  pU8Buffer[0] = 0;
}

void T_INLINETEST_vRunContrastTest(U8* pU8Buffer) {
  s_vRedraw();
  pU8Buffer[0] = 0;
}

void T_INLINETEST_vRunBacklightTest(U8* pU8Buffer) {
  const int* pFields = scan_ints(reinterpret_cast<char*>(pU8Buffer));
  s_vStopTimer();
  {
    INLINETEST_LOCK lock;
    S().eTestResult = PENDING;
    S().eCurrentTest = static_cast<TEST_TYPE>(pFields[0]);
    // Each tick takes one off, and MENU is refused until the count reaches 0. With 3 levels at 500
    // ms a tick, the operator can pass the test after about 1.5 s; with a count of 0, at once.
    S().s32backlightLevelCount = pFields[1] != 0 ? 3 : 0;
  }
  s_vStartTimer(INLINETEST_TICK_MS, INLINETEST_TICK_MS);
}

void T_INLINETEST_vRunBuzzerTest(U8* pU8Buffer) {
  const int* pFields = scan_ints(reinterpret_cast<char*>(pU8Buffer));
  s_vStopTimer();
  s_vBegin(static_cast<TEST_TYPE>(pFields[0]));
  s_vStartTimer(INLINETEST_TICK_MS, INLINETEST_TICK_MS);
}

// ---- Measured tests ----------------------------------------------------------------------------

// Runs the check once, or with a time-out until it passes or the time is spent, pausing
// INLINETEST_POLL_MS between checks.
template <typename Check>
static TEST_RESULT s_eMeasure(int nTimeOutMs, Check check) {
  // The check runs at least once, whatever the time-out.
  TEST_RESULT eResult = check();
  const TICKS limit = s_ticksTimeOut(nTimeOutMs);
  if (limit == 0) return eResult;
  TICKS stamp = 0;
  // Sets the starting stamp. The result is dropped because it would be measured from 0, not from
  // the start of the wait.
  L_TIMER_GetElapsed(&stamp);
  TICKS spent = 0;
  // FAIL is retried just like PENDING; only PASS ends the wait early. The time is tested before
  // each pause, so one last check still follows the pause that uses it up. The loop holds the
  // factory test task, which handles no keys or ticks meanwhile.
  while (eResult != PASS && spent < limit) {
    L_CLOCK_Sleep(INLINETEST_POLL_MS);
    spent += L_TIMER_GetElapsed(&stamp);
    eResult = check();
  }
  return eResult;
}

// Records the result; a pass ends the test.
static void s_vSettle(TEST_RESULT eResult) {
  INLINETEST_LOCK lock;
  S().eTestResult = eResult;
  if (eResult == PASS) S().eCurrentTest = WAITING_FOR_TEST;
}

// Reads u32DisplayValue, so the caller must store the new measurement first. The blank after the
// verdict is part of the line: a speed of 12 gives "Paddle Wheel Test Pass , 12".
static void s_vMeasuredReply(U8* pU8Buffer, const char* pcName, BOOLEAN bPass) {
  char acLine[64];
  std::snprintf(acLine, sizeof acLine, "%s%s", pcName, bPass ? "Pass " : "Fail ");
  s_vReply(pU8Buffer, "%s, %d", acLine, static_cast<int>(S().u32DisplayValue));
}

void T_INLINETEST_vRunPaddleWheelTest(U8* pU8Buffer) {
  const int* pFields = scan_ints(reinterpret_cast<char*>(pU8Buffer));
  s_vBegin(static_cast<TEST_TYPE>(pFields[0]));
  // The station sends the maximum before the minimum, while the speed check takes the minimum
  // first.
  const S16 s16Max = static_cast<S16>(pFields[1]);
  const S16 s16Min = static_cast<S16>(pFields[2]);
  S().testParams.s16MaxSpeed = s16Max;
  S().testParams.s16MinSpeed = s16Min;
  // Measuring into a local keeps the lock out of the polling loop, so the screen can draw during a
  // long time-out. It starts from the last shown value, which stays if the check writes nothing.
  U32 u32Value = S().u32DisplayValue;
  const TEST_RESULT eResult =
      s_eMeasure(pFields[3], [&] { return H_INLINETEST_eTestSpeed(&u32Value, s16Min, s16Max); });
  {
    INLINETEST_LOCK lock;
    S().u32DisplayValue = u32Value;
  }
  s_vSettle(eResult);
  s_vRedraw();
  // PENDING after the wait means there was no speed to judge, so the reply carries no value.
  if (eResult == PENDING) {
    std::snprintf(reinterpret_cast<char*>(pU8Buffer), INLINETEST_BUFFER_SIZE, "%s",
                  "Paddle Wheel Test --No speed detected");
  } else {
    s_vMeasuredReply(pU8Buffer, "Paddle Wheel Test ", eResult == PASS);
  }
}

void T_INLINETEST_vRunWaterTempTest(U8* pU8Buffer) {
  const int* pFields = scan_ints(reinterpret_cast<char*>(pU8Buffer));
  const TEST_TYPE eTest = static_cast<TEST_TYPE>(pFields[0]);
  s_vBegin(eTest);
  H_COPROC_vReadAdcInputs();
  const U16 u16Max = static_cast<U16>(pFields[1]);
  const U16 u16Min = static_cast<U16>(pFields[2]);
  // Both water temperature tests share this handler; the test number picks the sensor, the limits
  // to store and the reply text.
  const bool bTransducer = eTest == TESTING_TRANSDUCER_WATER_TEMPERATURE;
  U32 u32Value = S().u32DisplayValue;
  const TEST_RESULT eResult = s_eMeasure(pFields[3], [&] {
    return bTransducer ? H_INLINETEST_eTestTransducerWaterTemperatue(&u32Value, u16Min, u16Max)
                       : H_INLINETEST_eTestSpeedWaterTemperatue(&u32Value, u16Min, u16Max);
  });
  {
    INLINETEST_LOCK lock;
    S().u32DisplayValue = u32Value;
  }
  s_vSettle(eResult);
  if (eResult == PASS) {
    // The limits are kept only after a pass, unlike those of the speed and voltage tests, which
    // are stored before measuring. After a failure testParams still holds the earlier ones.
    V3_TEST_PARAMETERS& params = S().testParams;
    (bTransducer ? params.s16MaxTransducerTemp : params.s16MaxPaddleWheelTemp) = static_cast<S16>(pFields[1]);
    (bTransducer ? params.s16MinTransducerTemp : params.s16MinPaddleWheelTemp) = static_cast<S16>(pFields[2]);
  }
  s_vRedraw();
  if (eResult == PENDING) {
    std::snprintf(reinterpret_cast<char*>(pU8Buffer), INLINETEST_BUFFER_SIZE, "%s", "#NAK");
  } else {
    s_vMeasuredReply(pU8Buffer, bTransducer ? "Transducer Water Test " : "Speed Water Test ", eResult == PASS);
  }
}

void T_INLINETEST_vRunVoltageTest(U8* pU8Buffer) {
  const int* pFields = scan_ints(reinterpret_cast<char*>(pU8Buffer));
  s_vBegin(static_cast<TEST_TYPE>(pFields[0]));
  H_COPROC_vReadAdcInputs();
  S().testParams.s16MaxVoltage = static_cast<S16>(pFields[1]);
  S().testParams.s16MinVoltage = static_cast<S16>(pFields[2]);
  U32 u32Value = S().u32DisplayValue;
  const S32 s32Max = pFields[1];
  const S32 s32Min = pFields[2];
  // This check is given the maximum first, the speed and temperature checks the minimum first, so
  // their argument lists are not interchangeable.
  const TEST_RESULT eResult =
      s_eMeasure(pFields[3], [&] { return H_INLINETEST_eBatteryVoltage(&u32Value, s32Max, s32Min); });
  {
    INLINETEST_LOCK lock;
    S().u32DisplayValue = u32Value;
  }
  s_vSettle(eResult);
  s_vRedraw();
  s_vMeasuredReply(pU8Buffer, "Battery Test ", eResult == PASS);  // no reading counts as a failure
}

// ---- Files and the port --------------------------------------------------------------------------

void T_INLINETEST_vRunNandMapTest(U8* pU8Buffer, const char* headerStr) {
  char* const* pFields = scan_strs(reinterpret_cast<char*>(pU8Buffer));
  s_vBegin(static_cast<TEST_TYPE>(std::strtol(pFields[0], nullptr, 10)));
  const BOOLEAN bBoth = pFields[3] != nullptr && pFields[3][0] == '1';
  // The names still point into the command buffer, so they must be used before the reply is
  // written over them.
  const TEST_RESULT eResult = H_INLINETEST_eCheckNand(pFields[1], pFields[2], bBoth);
  s_vSettle(eResult);
  std::snprintf(reinterpret_cast<char*>(pU8Buffer), INLINETEST_BUFFER_SIZE, "%s%s", headerStr,
                eResult == PASS ? "Pass " : "Fail ");
  s_vRedraw();
}

TEST_RESULT T_INLINETEST_eTestNMEA(char* pcReceived) {
  // Sends the 13 characters without the closing zero.
  for (const char* pc = INLINETEST_LOOPBACK_TEXT; *pc != '\0'; ++pc) {
    const U8 u8 = static_cast<U8>(*pc);
    L_QUEUE_PutWait(Q_TRANSMIT_UART2, &u8);
  }
  // The zero fill matters for the comparison: a correct line stops at its newline after 13
  // characters, and the untouched fourteenth byte then matches the text's closing zero.
  char acHeld[kLoopbackCompare + 1] = {};
  size_t nHeld = 0;
  // Each character of the returned line must come within its own time-out: a station that
  // stops half-way fails the test instead of holding the task for ever.
  while (nHeld < kLoopbackCompare) {
    U16 u16Element = 0;
    if (L_QUEUE_GetWaitTicks(Q_RECEIVE_UART2, &u16Element, INLINETEST_LOOPBACK_CHAR_TICKS) != 0) break;
    // The queue element is 16 bits wide; only its low byte is the character.
    const char c = static_cast<char>(u16Element & 0xFF);
    acHeld[nHeld++] = c;
    if (c == '\n') break;
  }
  // Copied on failure too, so the reply can show what did arrive. With the zero below it fills 15
  // bytes.
  std::memcpy(pcReceived, acHeld, kLoopbackCompare);
  pcReceived[kLoopbackCompare] = '\0';
  // Compares 14 bytes, so a line with an extra character fails: with "\r\n" at the end, byte 12 is
  // '\r' where '\n' is expected.
  return std::memcmp(acHeld, INLINETEST_LOOPBACK_TEXT, kLoopbackCompare) == 0 ? PASS : FAIL;
}

void T_INLINETEST_vRunNmeaTest(U8* pU8Buffer) {
  s_vBegin(TESTING_EXTERNAL_NMEA);
  char acReceived[kLoopbackCompare + 1] = {};
  const TEST_RESULT eResult = T_INLINETEST_eTestNMEA(acReceived);
  s_vSettle(eResult);
  std::snprintf(reinterpret_cast<char*>(pU8Buffer), INLINETEST_BUFFER_SIZE, "External NMEA Test %s%.14s",
                eResult == PASS ? "Pass " : "Fail", acReceived);
  s_vRedraw();
}

// ---- Closing tests --------------------------------------------------------------------------------

static void s_vStoreParameters() {
  // Zeroed first so that bytes beyond the parameters are written as 0. The copy needs
  // V3_TEST_PARAMETERS to be no larger than the block.
  SONAR_DATA_BLOCK block{};
  std::memcpy(&block, &S().testParams, sizeof S().testParams);
  U_INLINETEST_bWriteSonarData(&block);
}

static BOOLEAN s_bClosing(TEST_TYPE eTest) {
  // Without a station in control nothing changes; the callers return at once and the buffer keeps
  // the command data as its reply.
  if (S().eTestControl != PC_DRIVEN_TEST) return FALSE;
  INLINETEST_LOCK lock;
  S().eCurrentTest = eTest;
  return TRUE;
}

void T_INLINETEST_vRunTestsPassed(U8* pU8Buffer) {
  if (!s_bClosing(TESTING_FINISHED_PASS)) return;
  U32 u32Passed = 0;
  BOOLEAN bValid = FALSE;
  if (H_DATABASE_bFetchU32(FCID_STTP, &u32Passed, &bValid, nullptr)) S().u32PassedTests = u32Passed;
  // The mark is added to the bits already there: 0x5 becomes 0x40000005. If the fetch failed, the
  // value held in the state is used instead.
  H_DATABASE_bUpdateEverythingU32(FCID_STTP, S().u32PassedTests | kPassedMark, P_TESTMODE, D_UNKNOWN, nullptr,
                                  DB_NEVER_STALE);
  // Signalled after the update, so that whoever waits on it finds the mark already in the
  // database.
  L_SEMA_Signal(SEMA_NVRAM_UPDATE);
  s_vStoreParameters();
  std::snprintf(reinterpret_cast<char*>(pU8Buffer), INLINETEST_BUFFER_SIZE, "%s", "#ACK");
  s_vRedraw();
}

void T_INLINETEST_vRunTestsFailed(U8* pU8Buffer) {
  if (!s_bClosing(TESTING_FINISHED_FAIL)) return;
  L_SEMA_Signal(SEMA_NVRAM_UPDATE);
  s_vStoreParameters();
  std::snprintf(reinterpret_cast<char*>(pU8Buffer), INLINETEST_BUFFER_SIZE, "%s", "#NAK");
  s_vRedraw();
}

void T_INLINETEST_vQVRTestResults(U32 u32Result, U32 u32Position) {
  char acLine[48];
  switch (u32Result) {
    case 1: T_INLINETEST_vSendString("PASS"); break;
    case 2: T_INLINETEST_vSendString("FAILED - timeout"); break;
    case 3: T_INLINETEST_vSendString("FAILED - not enough parameters"); break;
    case 4: T_INLINETEST_vSendString("FAILED - FAULT or OVERTEMP"); break;
    case 5:
      // Only result 5 uses the position. It is printed as a signed number, so counts above
      // 0x7FFFFFFF show as negative.
      std::snprintf(acLine, sizeof acLine, "Encoder Count = %d", static_cast<int>(u32Position));
      T_INLINETEST_vSendString(acLine);
      break;
    default: break;
  }
}

// ---- Runner, tick and keys ------------------------------------------------------------------------

BOOLEAN T_INLINETEST_bRunTest(U8* pU8Buffer) {
  // The conversion stops at the first comma and leaves the buffer whole. Splitting it here would
  // cut it down to the test number before the test could parse its own fields.
  switch (std::strtol(reinterpret_cast<const char*>(pU8Buffer), nullptr, 10)) {
    case TESTING_KEYPAD: T_INLINETEST_vRunKeypadTest(pU8Buffer); break;
    case TESTING_DISPLAY: T_INLINETEST_vRunDisplayTest(pU8Buffer); break;
    case TESTING_CONTRAST: T_INLINETEST_vRunContrastTest(pU8Buffer); break;
    case TESTING_BACK_LIGHT: T_INLINETEST_vRunBacklightTest(pU8Buffer); break;
    case TESTING_BUZZER: T_INLINETEST_vRunBuzzerTest(pU8Buffer); break;
    case TESTING_SONAR: T_INLINETEST_vStartSonarTest(pU8Buffer); break;
    case TESTING_SPEED: T_INLINETEST_vRunPaddleWheelTest(pU8Buffer); break;
    case TESTING_TRANSDUCER_WATER_TEMPERATURE:
    case TESTING_SPEED_WATER_TEMPERATURE: T_INLINETEST_vRunWaterTempTest(pU8Buffer); break;
    case TESTING_BATTERY_VOLTAGE: T_INLINETEST_vRunVoltageTest(pU8Buffer); break;
    case TESTING_NAND_MAP: T_INLINETEST_vRunNandMapTest(pU8Buffer, "NAND Map Test "); break;
    case TESTING_NAND_SIM: T_INLINETEST_vRunNandMapTest(pU8Buffer, "NAND Simulator Test "); break;
    case TESTING_EXTERNAL_NMEA: T_INLINETEST_vRunNmeaTest(pU8Buffer); break;
    case TEST_SONAR_TUNING: T_INLINETEST_vRunSonarTuneTest(pU8Buffer); break;
    case TESTING_FINISHED_PASS: T_INLINETEST_vRunTestsPassed(pU8Buffer); break;
    case TESTING_FINISHED_FAIL: T_INLINETEST_vRunTestsFailed(pU8Buffer); break;
    case TESTING_MFI: T_INLINETEST_vRunMFITest(pU8Buffer); break;
    case TESTING_BLUETOOTH: T_INLINETEST_vRunBluetoothTest(pU8Buffer); break;
    default: break;  // no action: the data is the reply
  }
  return TRUE;
}

void T_INLINETEST_HandleTestSonarBeam(void) {
  switch (S().eCurrentTest) {
    case TESTING_KEYPAD: T_INLINETEST_vSendString("Fail--Timeout occured"); break;
    case TESTING_DISPLAY: {
      INLINETEST_LOCK lock;
      S().s32DisplayNextColor += 1;
      break;
    }
    case TESTING_BACK_LIGHT: {
      // The driver call is made before the lock is taken, so the screen is not kept waiting for
      // it. The count keeps falling below 0 while ticks go on, which is why the key handler tests
      // for 0 or less.
      H_INLINETEST_eTestBackLight();
      INLINETEST_LOCK lock;
      S().s32backlightLevelCount -= 1;
      break;
    }
    case TESTING_BUZZER: L_SEMA_Signal(SEMA_FISH_ALARM_LARGE); break;
    // The sonar step takes RES_INLINETEST itself where it needs it.
    case TESTING_SONAR: T_INLINETEST_vSonarTestStep(); break;
    default: break;
  }
  s_vRedraw();
}

// The operator's verdict: the test ends and the station hears it.
static void s_vVerdict(const char* pcVerdict, SEMA click) {
  // Runs with the lock already held by T_INLINETEST_vHandleKeys. Later ticks find no current test
  // and only redraw.
  S().eCurrentTest = WAITING_FOR_TEST;
  T_INLINETEST_vSendString(pcVerdict);
  L_SEMA_Signal(click);
}

static void s_vRefuse() { L_SEMA_Signal(SEMA_KEYCLICK_BAD); }

static void s_vKeypadStep(const MSG_KEY_CHANGE* pMessage) {
  // Presses and releases both come through here, unlike in the other tests, and each event is
  // reported to the station.
  H_INLINETEST_vHandleKeypadTest(pMessage, &S().eCurrentKey, S().strLastKeyAction, S().strPrevKeyAction);
  T_INLINETEST_vSendString(S().strLastKeyAction);
  // Past the last key the whole sequence is done. The action texts are emptied for the next run,
  // and leaving TESTING_KEYPAD also keeps a time-out tick still to come from reporting a failure.
  if (S().eCurrentKey > LAST_KEY) {
    S().strLastKeyAction[0] = '\0';
    S().strPrevKeyAction[0] = '\0';
    S().eCurrentTest = WAITING_FOR_TEST;
    T_INLINETEST_vSendString("Pass");
  }
}

// MENU passes when bMenuPasses, else is refused; EXIT fails; other keys are refused.
static void s_vJudge(U32 u32Key, bool bMenuPasses) {
  if (u32Key == KEY_BIT_MENU) {
    if (bMenuPasses) {
      s_vVerdict("Pass", SEMA_KEYCLICK_GOOD);
    } else {
      s_vRefuse();
    }
  } else if (u32Key == KEY_BIT_EXIT) {
    s_vVerdict("Fail", SEMA_KEYCLICK_GOOD);
  } else {
    s_vRefuse();
  }
}

void T_INLINETEST_vHandleKeys(const MSG_KEY_CHANGE* pMessage) {
  {
    INLINETEST_LOCK lock;
    const bool bPress = pMessage->state == KEY_DOWN;
    const U32 u32Key = pMessage->key;
    switch (S().eCurrentTest) {
      case TESTING_KEYPAD: s_vKeypadStep(pMessage); break;
      case TESTING_DISPLAY:
        // Releases are ignored, otherwise one stroke of a key would be judged twice.
        if (!bPress) break;
        s_vJudge(u32Key, S().s32DisplayNextColor > 4);
        if (u32Key == KEY_BIT_MENU || u32Key == KEY_BIT_EXIT) {
          S().s32DisplaySplash = 0;
          S().s32DisplayColor = -1;
        }
        break;
      case TESTING_BACK_LIGHT:
        if (bPress) s_vJudge(u32Key, S().s32backlightLevelCount <= 0);
        break;
      case TESTING_BUZZER:
      case TEST_SONAR_TUNING:
        if (bPress) s_vJudge(u32Key, true);
        break;
      default:
        // With no test waiting for a verdict, MENU gets the refusal click and the other keys stay
        // silent.
        if (bPress && u32Key == KEY_BIT_MENU) s_vRefuse();
        break;
    }
  }
  // Signalled after the block has released the lock, so a screen task woken by it does not run
  // straight into RES_INLINETEST.
  s_vRedraw();
}
