// State of the factory test, shared by its three modules: the task and protocol
// (t_inlinetest), the hardware tests (t_inlinetest_hw) and the test screen (u_inlinetest).
// Written on the factory test task's thread; the screen's draw callback reads it on the view
// task. Fields the screen reads are changed under RES_INLINETEST (INLINETEST_LOCK).
#pragma once

#include "factory/t_inlinetest_hw.h"
#include "factory/t_inlinetest_sonar.h"
#include "factory/u_inlinetest.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_tables.h"
#include "tasklayer/l_timer.h"

inline constexpr U32 INLINETEST_TEXT_SIZE = 200;

typedef struct tag_INLINETEST_STATE {
  BOOLEAN bInInlineTest;      // a station has connected
  TEST_CONTROL eTestControl;  // PC_DRIVEN_TEST after connect
  TEST_TYPE eCurrentTest;
  TEST_RESULT eTestResult;
  TESTING_KEY eCurrentKey;      // step of the keypad test
  U32 u32DisplayValue;          // last measured value, shown and reported
  S32 s32DisplaySplash;         // the display test shows the splash screen
  S32 s32DisplayColor;          // RGB565 colour of the display test, -1 none
  S32 s32DisplayNextColor;      // counter of the display test's colour cycle
  S32 s32backlightLevelCount;   // backlight levels still to show before MENU may pass
  TIMER_INFO* pUpdateTimer;     // the test tick
  U32 u32PassedTests;           // STTP
  S32 s32timeBetweenPingsMs;
  S32 s32TxPower;
  S32 s32TxCycles;
  U8 u8CurrentBeam;                 // sonar tests: the beam slot under test (0..5)
  S32 s32BeamTimeoutms;             // sonar test: time it may take to pass
  BOOLEAN bReturnPingResults;       // sonar test: its verdict is still to be sent
  SONAR_DISPLAY_DATA sonarDisplay;  // sonar test: the last judged ping
  char strStartingTest[INLINETEST_TEXT_SIZE];  // status text of the idle screen
  char strLastKeyAction[INLINETEST_TEXT_SIZE];
  char strPrevKeyAction[INLINETEST_TEXT_SIZE];
  V3_TEST_PARAMETERS testParams;
} INLINETEST_STATE;

// The one state record.
INLINETEST_STATE& T_INLINETEST_sState();

// Puts the record and the connection state back to their load values (no station connected,
// every field zero); the task's start does this first. Also for tests that draw the screen
// without the task.
void T_INLINETEST_vResetState(void);

// Holds RES_INLINETEST for a scope (recursive for the owning task).
class INLINETEST_LOCK {
 public:
  INLINETEST_LOCK() { L_MUTEX_LockWait(RES_INLINETEST); }
  ~INLINETEST_LOCK() { L_MUTEX_Unlock(RES_INLINETEST); }
  INLINETEST_LOCK(const INLINETEST_LOCK&) = delete;
  INLINETEST_LOCK& operator=(const INLINETEST_LOCK&) = delete;
};
