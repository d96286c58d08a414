// Factory hardware checks, on the factory test task's thread. They read the items the sensor
// tasks publish and write two settings (SBAK, SNMV); their only own state is the position
// of the backlight test.
#include "drivers/h_inlinetest.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/plat_fs.h"
#include "system/data_types.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "util/l_fs.h"

extern char** environ;

namespace {

// Backlight test levels; the cycle has a fourth position that writes none.
constexpr U32 s_au32BacklightLevels[] = {3, 6, 10};
constexpr U32 kBacklightPositions = 4;

}  // namespace

static U32 s_u32BacklightPosition = 0;

// ---- Measured values ----------------------------------------------------------------------

// The value rounded to the nearest whole unit; below -0.5 (or not a number) 0.
static U32 s_u32Rounded(float fValue) {
  const double d = static_cast<double>(fValue) + 0.5;
  if (!(d > 0.0)) return 0;
  if (d >= 4294967295.0) return 0xFFFFFFFFu;
  return static_cast<U32>(d);
}

// The item's value; FALSE when it is missing, or not valid when bNeedValid.
static BOOLEAN s_bMeasured(FOURCHARID id, BOOLEAN bNeedValid, float* pfValue) {
  BOOLEAN bValid = FALSE;
  if (!H_DATABASE_bFetchFloat(id, pfValue, &bValid, nullptr)) return FALSE;
  return !bNeedValid || bValid;
}

static TEST_RESULT s_eInRange(FOURCHARID id, BOOLEAN bNeedValid, U32* pu32Display, float fMin, float fMax) {
  float f = 0;
  if (!s_bMeasured(id, bNeedValid, &f)) return PENDING;
  *pu32Display = s_u32Rounded(f);
  return fMin <= f && f <= fMax ? PASS : FAIL;
}

TEST_RESULT H_INLINETEST_eTestSpeedWaterTemperatue(U32* pu32Display, U16 u16Min, U16 u16Max) {
  return s_eInRange(FCID_ITMS, TRUE, pu32Display, u16Min, u16Max);
}

TEST_RESULT H_INLINETEST_eTestTransducerWaterTemperatue(U32* pu32Display, U16 u16Min, U16 u16Max) {
  return s_eInRange(FCID_ITMT, FALSE, pu32Display, u16Min, u16Max);
}

TEST_RESULT H_INLINETEST_eTestSpeed(U32* pu32Display, S16 s16Min, S16 s16Max) {
  return s_eInRange(FCID_ISTW, FALSE, pu32Display, s16Min, s16Max);
}

TEST_RESULT H_INLINETEST_eBatteryVoltage(U32* pu32Display, S32 s32Max, S32 s32Min) {
  float f = 0;
  if (!s_bMeasured(FCID_IVLT, TRUE, &f)) return PENDING;
  const U32 u32Volts = s_u32Rounded(f);
  *pu32Display = u32Volts;
  if (u32Volts < static_cast<U32>(s32Min) || u32Volts > static_cast<U32>(s32Max)) return FAIL;
  return PASS;
}

TEST_RESULT H_INLINETEST_eAccessoryPort(U32*) {
  BOOLEAN bOn = FALSE;
  BOOLEAN bValid = FALSE;
  if (!H_DATABASE_bFetchBoolean(FCID_AC01, &bOn, &bValid, nullptr) || !bValid) return PENDING;
  return bOn ? PASS : FAIL;
}

// ---- Keypad test --------------------------------------------------------------------------

// A mismatch falls back to the DOWN step of the step's own pair; past the end, to the start.
static void s_vFallBack(TESTING_KEY* pStep) {
  *pStep = *pStep > LAST_KEY ? FIRST_KEY : static_cast<TESTING_KEY>(*pStep & ~1u);
}

static void s_vButton(TESTING_KEY down, KEY_STATE state, TESTING_KEY* pStep) {
  if (*pStep == down) {
    if (state == KEY_DOWN) {
      *pStep = static_cast<TESTING_KEY>(down + 1);
      L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
    }
  } else if (*pStep == down + 1) {
    if (state == KEY_UP) *pStep = static_cast<TESTING_KEY>(down + 2);
  } else {
    s_vFallBack(pStep);
    if (state == KEY_DOWN) L_SEMA_Signal(SEMA_KEYCLICK_BAD);
  }
}

static void s_vCursorDirection(TESTING_KEY down, KEY_STATE state, TESTING_KEY* pStep) {
  if (*pStep == down) {
    if (state == KEY_DOWN) {
      *pStep = static_cast<TESTING_KEY>(down + 1);
      L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
    }
    return;
  }
  s_vFallBack(pStep);
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

static void s_vCursor(CURSOR_POSITION cursor, KEY_STATE state, TESTING_KEY* pStep, char* pcLastAction) {
  switch (cursor) {
    case CURSOR_NORTH:
      std::strcat(pcLastAction, "Cursor North Key--");
      s_vCursorDirection(TESTING_KEY_CURSOR_NORTH_DOWN, state, pStep);
      break;
    case CURSOR_EAST:
      std::strcat(pcLastAction, "Cursor East Key--");
      s_vCursorDirection(TESTING_KEY_CURSOR_EAST_DOWN, state, pStep);
      break;
    case CURSOR_SOUTH:
      std::strcat(pcLastAction, "Cursor South Key--");
      s_vCursorDirection(TESTING_KEY_CURSOR_SOUTH_DOWN, state, pStep);
      break;
    case CURSOR_WEST:
      std::strcat(pcLastAction, "Cursor West Key--");
      s_vCursorDirection(TESTING_KEY_CURSOR_WEST_DOWN, state, pStep);
      break;
    case CURSOR_UP:
      std::strcat(pcLastAction, "Cursor Key--");
      if (*pStep == TESTING_KEY_CURSOR_NORTH_UP || *pStep == TESTING_KEY_CURSOR_SOUTH_UP ||
          *pStep == TESTING_KEY_CURSOR_EAST_UP || *pStep == TESTING_KEY_CURSOR_WEST_UP)
        *pStep = static_cast<TESTING_KEY>(*pStep + 1);
      break;
    default: break;  // diagonals and illegal combinations
  }
}

void H_INLINETEST_vHandleKeypadTest(const MSG_KEY_CHANGE* pKey, TESTING_KEY* pStep, char* pcLastAction,
                                    char* pcPreviousAction) {
  if (pcLastAction[0] != '\0') {
    std::strcpy(pcPreviousAction, pcLastAction);
    pcLastAction[0] = '\0';
  }
  const KEY_STATE state = pKey->state;
  switch (pKey->key) {
    case KEY_BIT_POWER:
      std::strcat(pcLastAction, "Power Key--");
      s_vButton(TESTING_KEY_POWER_DOWN, state, pStep);
      break;
    case KEY_BIT_VIEW:
      std::strcat(pcLastAction, "View Key--");
      s_vButton(TESTING_KEY_VIEW_DOWN, state, pStep);
      break;
    case KEY_BIT_MENU:
      std::strcat(pcLastAction, "Menu Key--");
      s_vButton(TESTING_KEY_MENU_DOWN, state, pStep);
      break;
    case KEY_BIT_EXIT:
      std::strcat(pcLastAction, "Exit Key--");
      s_vButton(TESTING_KEY_EXIT_DOWN, state, pStep);
      break;
    case KEY_BIT_CURSOR: s_vCursor(pKey->cursor, state, pStep, pcLastAction); break;
    default: L_SEMA_Signal(SEMA_KEYCLICK_BAD); break;
  }
  if (state == KEY_DOWN) std::strcat(pcLastAction, "Pressed");
  if (state == KEY_UP) std::strcat(pcLastAction, "Released");
}

// ---- Backlight, files, chart checksums ----------------------------------------------------

TEST_RESULT H_INLINETEST_eTestBackLight(void) {
  if (s_u32BacklightPosition < sizeof s_au32BacklightLevels / sizeof s_au32BacklightLevels[0])
    H_DATABASE_bUpdateValueU32(FCID_SBAK, s_au32BacklightLevels[s_u32BacklightPosition], P_TESTMODE);
  s_u32BacklightPosition = (s_u32BacklightPosition + 1) % kBacklightPositions;
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
  return PASS;
}

static BOOLEAN s_bPresent(const char* pcFile) {
  if (pcFile == nullptr) return FALSE;
  FS_FILE* pFile = PLAT_fopen(pcFile, "r");
  if (pFile == nullptr) return FALSE;
  LS_fclose(pFile);
  return TRUE;
}

TEST_RESULT H_INLINETEST_eCheckNand(const char* pFile1, const char* pFile2, BOOLEAN bRequireBoth) {
  const BOOLEAN bFirst = s_bPresent(pFile1);
  const BOOLEAN bSecond = s_bPresent(pFile2);
  if (bRequireBoth) return bFirst && bSecond ? PASS : FAIL;
  return bFirst || bSecond ? PASS : FAIL;
}

// Runs "md5sum -c -- LIST" as a child of its own (no shell, so the name from the test
// station cannot become part of a command; "--" keeps it from being read as an option)
// and waits for it. TRUE when it exits with status 0.
static BOOLEAN s_bRunMd5sum(const char* pcListFile) {
  const std::string list = PLAT_sResolve(pcListFile);
  char acProgram[] = "md5sum";
  char acCheck[] = "-c";
  char acEnd[] = "--";
  char* apArgs[] = {acProgram, acCheck, acEnd, const_cast<char*>(list.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, acProgram, nullptr, nullptr, apArgs, environ) != 0) return FALSE;
  int nStatus = 0;
  while (waitpid(pid, &nStatus, 0) < 0) {
    if (errno != EINTR) return FALSE;
  }
  return WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0;
}

BOOLEAN H_INLINETEST_bVerifyMapChecksums(const char* pcListFile) {
  BOOLEAN bVerified = FALSE;
  if (H_DATABASE_bFetchBoolean(FCID_SNMV, &bVerified, nullptr, nullptr) && bVerified) return TRUE;
  if (pcListFile == nullptr || !s_bRunMd5sum(pcListFile)) return FALSE;
  H_DATABASE_bUpdateEverythingBoolean(FCID_SNMV, TRUE, P_TESTMODE, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  L_SEMA_Signal(SEMA_NVRAM_UPDATE);
  return TRUE;
}
