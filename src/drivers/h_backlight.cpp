// Backlight: writes the brightness level and the PWM run switch to the board's sysfs files
// and owns the level setting SBAK. The set-up runs on the settings task; the display task
// calls the rest.
#include "drivers/h_backlight.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/plat_fs.h"
#include "system/data_types.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/lm_log.h"

namespace {

constexpr const char* BRIGHTNESS_DIGITAL = "/sys/class/backlight/pwm-backlight/brightness";
constexpr const char* BACKLIGHT_PWM_RUN = "/sys/class/pwm/ehrpwm.2:0/run";
constexpr const char* REVISION_BITS = "/sys/module/board_am335x_lumisto/parameters/system_id";

// Indexed by backlight level, so an index must stay within 0..10. The steps widen towards the top:
// level 5 writes 50 and level 10 writes 250.
constexpr BACKLIGHT_LEVELS s_nBacklightLevels[11] = {{1, 1},     {2, 2},     {4, 4},     {10, 10},
                                                     {25, 25},   {50, 50},   {75, 75},   {113, 113},
                                                     {150, 150}, {200, 200}, {250, 250}};

// Holds the default until a save succeeds, so a restore without an earlier save sets the default
// level.
DISPLAY_BACKLIGHT s_BacklightLevelSaved = DISPLAY_BACKLIGHT_DEFAULT;

// A failed fetch, an invalid value and a zero SICE all lead to DISPLAY_BACKLIGHT_DEFAULT.
U32 u32DefaultLevel() {
  U32 u32Ice = 0;
  BOOLEAN bValid = FALSE;
  return (H_DATABASE_bFetchU32(FCID_SICE, &u32Ice, &bValid, nullptr) && bValid && u32Ice != 0)
             ? DISPLAY_BACKLIGHT_7
             : DISPLAY_BACKLIGHT_DEFAULT;
}

// A path that cannot be opened is skipped silently, so callers get no sign that the setting was
// not applied.
void vWriteText(const char* pcPath, const char* pcText) {
  FILE* pFile = PLAT_fopen(pcPath, "w");
  if (pFile == nullptr) return;
  std::fputs(pcText, pFile);
  std::fclose(pFile);
}

}  // namespace

void H_BACKLIGHT_vSetup(MBOX mailbox) {
  char acId[5] = {};
  U32 u32SystemId = 0;
  if (FILE* pFile = PLAT_fopen(REVISION_BITS, "r")) {
    // Reads at most four characters, which leaves the fifth byte for the terminator. Parsing stops
    // at the first non-digit: "12" and a newline give 12, logged as 0xc.
    size_t n = std::fread(acId, 1, 4, pFile);
    acId[n] = '\0';
    std::fclose(pFile);
    u32SystemId = static_cast<U32>(std::strtoul(acId, nullptr, 10));
  }
  log_me("%s %d: system id 0x%x", __FILE_NAME__, __LINE__, u32SystemId);

  U32 u32Default = u32DefaultLevel();
  H_DATABASE_bUpdateEverythingU32(FCID_SBAK, u32Default, P_DEFAULT_SETTING, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bRegisterForDataWithConditions(FCID_SBAK, mailbox, TRUE, FALSE, FALSE);

  U32 u32Level = 0;
  BOOLEAN bValid = FALSE;
  if (H_DATABASE_bFetchU32(FCID_SBAK, &u32Level, &bValid, nullptr) && bValid) {
    // A low stored level is raised before use, and the raised value is written back below so that
    // the setting matches the panel.
    if (u32Level <= DISPLAY_BACKLIGHT_4) u32Level = DISPLAY_BACKLIGHT_5;
    if (u32Level <= DISPLAY_BACKLIGHT_MAX) H_BACKLIGHT_vChangeIntensity(u32Level);
    H_DATABASE_bUpdateValueU32(FCID_SBAK, u32Level, P_NORMAL);
  } else {
    H_BACKLIGHT_vChangeIntensity(u32Default);
  }
}

void H_BACKLIGHT_vChangeIntensity(U32 intensityIndex) {
  if (intensityIndex > DISPLAY_BACKLIGHT_MAX) return;
  char acText[16];
  std::snprintf(acText, sizeof acText, "%d", s_nBacklightLevels[intensityIndex].digital);
  vWriteText(BRIGHTNESS_DIGITAL, acText);
}

// Only the value 1 switches the PWM on; any other value, even a nonzero one, writes "0". The
// brightness file is left alone.
void H_BACKLIGHT_vEnableDisableBacklight(BOOLEAN bOn) { vWriteText(BACKLIGHT_PWM_RUN, bOn == 1 ? "1" : "0"); }

// Changes only the stored setting; the panel follows when H_BACKLIGHT_vChangeIntensity is called
// with the new level. FALSE means that nothing was stored.
BOOLEAN H_BACKLIGHT_bChange(S32 s32Amount) {
  U32 u32Level = 0;
  BOOLEAN bValid = FALSE;
  if (!H_DATABASE_bFetchU32(FCID_SBAK, &u32Level, &bValid, nullptr) || !bValid || s32Amount == 0) return FALSE;
  // Signed 64-bit arithmetic lets a large step down go below zero before it is clamped: level 3
  // with -5 gives -2, stored as 0.
  S64 s64Level = static_cast<S64>(u32Level);
  if (s32Amount > 0) {
    if (u32Level > 9) return FALSE;
    s64Level = std::min<S64>(s64Level + s32Amount, DISPLAY_BACKLIGHT_MAX);
  } else {
    if (u32Level == 0) return FALSE;
    s64Level = std::max<S64>(s64Level + s32Amount, 0);
  }
  H_DATABASE_bUpdateValueU32(FCID_SBAK, static_cast<U32>(s64Level), P_NORMAL);
  return TRUE;
}

// When no valid level can be fetched, the previously saved one is kept.
void H_BACKLIGHT_vSave() {
  U32 u32Level = 0;
  BOOLEAN bValid = FALSE;
  if (H_DATABASE_bFetchU32(FCID_SBAK, &u32Level, &bValid, nullptr) && bValid)
    s_BacklightLevelSaved = static_cast<DISPLAY_BACKLIGHT>(u32Level);
}

void H_BACKLIGHT_vRestore() { H_DATABASE_bUpdateValueU32(FCID_SBAK, s_BacklightLevelSaved, P_NORMAL); }

void H_BACKLIGHT_vProcessRevisionBits(U32) {}
