// Factory hardware checks: single checks that the factory test task runs on the production
// line. Each reads a measured item and compares it with the station's limits, advances the
// keypad test by one key event, steps the backlight, confirms files, or verifies the chart
// checksums once. All run on the factory test task's thread and return at once (the
// checksum check blocks while md5sum runs).
#pragma once

#include "system/types.h"
#include "system/key_types.h"

typedef enum tag_TEST_RESULT {
  PENDING = 1,  // the measurement is not there yet: ask again later
  PASS = 2,
  FAIL = 3,
} TEST_RESULT;

// Step of the keypad test: the key event awaited next. 16 means all sixteen were seen.
typedef enum tag_TESTING_KEY : U32 {
  TESTING_KEY_VIEW_DOWN = 0,
  FIRST_KEY = 0,
  TESTING_KEY_VIEW_UP = 1,
  TESTING_KEY_MENU_DOWN = 2,
  TESTING_KEY_MENU_UP = 3,
  TESTING_KEY_EXIT_DOWN = 4,
  TESTING_KEY_EXIT_UP = 5,
  TESTING_KEY_POWER_DOWN = 6,
  TESTING_KEY_POWER_UP = 7,
  TESTING_KEY_CURSOR_NORTH_DOWN = 8,
  TESTING_KEY_CURSOR_NORTH_UP = 9,
  TESTING_KEY_CURSOR_SOUTH_DOWN = 10,
  TESTING_KEY_CURSOR_SOUTH_UP = 11,
  TESTING_KEY_CURSOR_EAST_DOWN = 12,
  TESTING_KEY_CURSOR_EAST_UP = 13,
  TESTING_KEY_CURSOR_WEST_DOWN = 14,
  TESTING_KEY_CURSOR_WEST_UP = 15,
  LAST_KEY = 15,
} TESTING_KEY;

// The measured-value checks write the value rounded to a whole unit (values below -0.5
// give 0) for the test station.

// ITMS (external water temperature, degrees C): PENDING when missing or not valid; PASS
// when minimum <= T <= maximum (unrounded), else FAIL.
TEST_RESULT H_INLINETEST_eTestSpeedWaterTemperatue(U32* pu32Display, U16 u16Min, U16 u16Max);
// ITMT (transducer water temperature): as above, but PENDING only when missing.
TEST_RESULT H_INLINETEST_eTestTransducerWaterTemperatue(U32* pu32Display, U16 u16Min, U16 u16Max);
// ISTW (water speed, m/s): PENDING only when missing; the unrounded speed is compared.
TEST_RESULT H_INLINETEST_eTestSpeed(U32* pu32Display, S16 s16Min, S16 s16Max);
// IVLT (supply volts): PENDING when missing or not valid; the rounded volts, compared as
// unsigned numbers, FAIL when below the minimum or above the maximum (maximum comes first).
TEST_RESULT H_INLINETEST_eBatteryVoltage(U32* pu32Display, S32 s32Max, S32 s32Min);
// AC01: PENDING when missing or not valid, PASS when TRUE, FAIL when FALSE. The display
// value is not written.
TEST_RESULT H_INLINETEST_eAccessoryPort(U32* pu32Display);

// Advances the keypad test (order VIEW, MENU, EXIT, POWER, then the pad north, south, east,
// west, each pressed and released) by one key event, with good and bad clicks, and writes
// the event's text into the caller's buffers: the last action moves to the previous one
// first. The caller sizes the buffers (one event appends at most 26 characters).
void H_INLINETEST_vHandleKeypadTest(const MSG_KEY_CHANGE* pKey, TESTING_KEY* pStep, char* pcLastAction,
                                    char* pcPreviousAction);

// Writes the next backlight level of the four-step test cycle (3, 6, 10, then a step that
// writes no level) to SBAK at priority 1 and asks for a redraw. The result means nothing.
TEST_RESULT H_INLINETEST_eTestBackLight(void);

// PASS when the named files can be opened for reading: both (bRequireBoth, both named) or
// either one; FAIL otherwise. Either name may be null. Never PENDING.
TEST_RESULT H_INLINETEST_eCheckNand(const char* pFile1, const char* pFile2, BOOLEAN bRequireBoth);

// TRUE at once when SNMV is TRUE. Otherwise runs "md5sum -c" on the list file (started
// directly, no shell, waiting for it to end); on success writes SNMV TRUE at priority 1,
// asks the settings task to save and returns TRUE; else FALSE with SNMV unchanged.
BOOLEAN H_INLINETEST_bVerifyMapChecksums(const char* pcListFile);
