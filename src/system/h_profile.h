// Settings profiles: three named sets of chart settings and three of sonar settings, kept as
// ordinary settings items ("S" + profile 1..3 + two digits), so that a user can switch
// between three complete configurations. The current profile numbers are SUPC (chart) and
// SUPS (sonar), 0..2. Not thread-safe: one task at a time (none calls it in this system).
#pragma once

#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/menu_priority.h"
#include "system/types.h"

typedef struct tag_FCID_DB_PAIR {
  FOURCHARID fcid;
  DB_DATA_TYPE value;
} FCID_DB_PAIR;

inline constexpr U32 CHART_PROFILE_ROWS = 20;
inline constexpr U32 SONAR_PROFILE_ROWS = 37;
inline constexpr U32 NUM_PROFILES = 3;

typedef struct tag_CHART_PROFILE_TYPE {
  FCID_DB_PAIR Settings[CHART_PROFILE_ROWS];
} CHART_PROFILE_TYPE;

typedef struct tag_SONAR_PROFILE_TYPE {
  FCID_DB_PAIR Settings[SONAR_PROFILE_ROWS];
} SONAR_PROFILE_TYPE;

// Copy the current data-store values of some rows into the default profile (items that do
// not exist keep their default): chart rows 2, 3, 9, 10, 11, 13, 14; the navigation rows 0,
// 1, 5, 6, 7, 8, 12, 15..19; the chart layer row 4; all sonar rows.
void H_PROFILE_vSetChartDefaultValue(void);
void H_PROFILE_vSetNavDefaultValue(void);
void H_PROFILE_vSetChartLayerDefaultValue(void);
void H_PROFILE_vSetSonarDefaultValue(void);

// Fill the three profiles with the default, then each row with its stored setting where it
// exists; the current profile becomes the one numbered by SUPC / SUPS (0 when that is
// missing or outside 0..2). The argument is not used. TRUE.
BOOLEAN H_PROFILE_bLoadChartProfile(void* pUnused);
BOOLEAN H_PROFILE_bLoadSonarProfile(void* pUnused);

// Puts both profile sets back to their load values (defaults as built in, no profile loaded),
// for tests that need the state before the first load.
void H_PROFILE_vResetForTests(void);

// Write every row of the three profiles to its stored setting at priority 2. The argument
// is not used. TRUE.
BOOLEAN H_PROFILE_bSaveChartProfile(void* pUnused);
BOOLEAN H_PROFILE_bSaveSonarProfile(void* pUnused);

// Switch to profile u32Profile (0..2): writes each row whose value differs between the
// current and the chosen profile to its setting at priority 2, makes the chosen one current
// and records its number in SUPC / SUPS. FALSE when no profile is current or the number is
// out of range.
BOOLEAN H_PROFILE_bUpdateChartMenuSetting(U32 u32Profile);
BOOLEAN H_PROFILE_bUpdateSonarMenuSetting(U32 u32Profile);

// Store a value edited in the menu item of that priority into the current profile's row of
// the item's setting. FALSE when the item is not in the mapping, the setting has no row, or
// no profile is current.
BOOLEAN H_PROFILE_bSaveChartMenuSetting(MENU_PRIORITY priority, DB_DATA_TYPE value);
BOOLEAN H_PROFILE_bSaveSonarMenuSetting(MENU_PRIORITY priority, DB_DATA_TYPE value);

// Store a value that no menu item edits: SSWA, SSMD, SSSN, SSSL, SITM, SDSS, SDSN, SDSL,
// SDSC or the second SSSC row (sonar), SLAY (chart). FALSE when no profile is current;
// other ids are ignored (TRUE).
BOOLEAN H_PROFILE_bSaveSonarNonMenuSetting(FOURCHARID fcid, DB_DATA_TYPE value);
BOOLEAN H_PROFILE_bSaveChartNonMenuSetting(FOURCHARID fcid, DB_DATA_TYPE value);

// Write each row of the current profile that differs from the default to its setting at
// priority 2. FALSE when no profile is current.
BOOLEAN H_PROFILE_bRestoreChartMenuSetting(void);
BOOLEAN H_PROFILE_bRestoreSonarMenuSetting(void);

// Copy the default into all three profiles. TRUE.
BOOLEAN H_PROFILE_bResetChartMenuSetting(void);
BOOLEAN H_PROFILE_bResetSonarMenuSetting(void);

// The stored setting of a profile's row: "S" + (profile + 1) + two digits (chart: row + 1;
// sonar: by the row's slot table). For tests and the settings table.
FOURCHARID H_PROFILE_fcidChartStorage(U32 u32Profile, U32 u32Row);
FOURCHARID H_PROFILE_fcidSonarStorage(U32 u32Profile, U32 u32Row);

// A row of a working profile (0..2), or of the default (u32Profile 3). For tests.
DB_DATA_TYPE H_PROFILE_ChartValue(U32 u32Profile, U32 u32Row);
DB_DATA_TYPE H_PROFILE_SonarValue(U32 u32Profile, U32 u32Row);
