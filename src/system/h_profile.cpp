// Settings profiles: three chart and three sonar profiles, each a copy of a fixed list of
// settings, stored under their own settings items and switched as a whole. Runs on the
// caller's thread; the profiles are file-static and unguarded (one caller at a time).
#include "system/h_profile.h"

#include <algorithm>
#include <iterator>

namespace {

// Settings travel as 32-bit words here, so each built-in default is given through u32Val. Being
// constexpr, it lets kChartRows be built at compile time.
constexpr DB_DATA_TYPE s_value(U32 u32) {
  DB_DATA_TYPE v{};
  v.u32Val = u32;
  return v;
}

// Rows of a chart profile with their defaults.
constexpr FCID_DB_PAIR kChartRows[CHART_PROFILE_ROWS] = {
    {FCID_SNWD, s_value(0)}, {FCID_SNCM, s_value(0)}, {FCID_SCLG, s_value(0)},          {FCID_SCSS, s_value(0)},
    {FCID_SCTC, s_value(0)}, {FCID_SNUP, s_value(0)}, {FCID_SAZM, s_value(0)},          {FCID_SARS, s_value(0)},
    {FCID_SLAY, s_value(0xFFFFFFFF)}, {FCID_SCOR, s_value(0)}, {FCID_SUHD, s_value(0)}, {FCID_SDTM, s_value(0)},
    {FCID_SCCP, s_value(0)}, {FCID_SCSN, s_value(0)}, {FCID_SCDL, s_value(0)},          {FCID_SCMB, s_value(0)},
    {FCID_SVOS, s_value(0)}, {FCID_SNGA, s_value(0)}, {FCID_SCSD, s_value(0)},          {FCID_SNOS, s_value(2)},
};

// Rows of a sonar profile (all defaults 0); SSSC stands twice, at rows 23 and 28.
constexpr FOURCHARID kSonarRows[SONAR_PROFILE_ROWS] = {
    FCID_STVG, FCID_SSIN, FCID_SSBL, FCID_SSNF, FCID_SSMD, FCID_SSWA, FCID_SRPS, FCID_SSFI, FCID_SSFS, FCID_SUDP,
    FCID_SSSP, FCID_SSS2, FCID_SSQL, FCID_SSBV, FCID_SSZW, FCID_SSDL, FCID_SSCL, FCID_SSPL, FCID_SSWV, FCID_SSSS,
    FCID_SSSN, FCID_SSSL, FCID_SITM, FCID_SSSC, FCID_SDSS, FCID_SDSN, FCID_SDSL, FCID_SDSC, FCID_SSSC, FCID_SSS8,
    FCID_SSS4, FCID_SSRW, FCID_SSSR, FCID_SSLD, FCID_SDPO, FCID_SSUD, FCID_SSBR,
};
// u32RowOf returns the first match, which for SSSC is row 23, so the second copy can be reached
// only by this index. It must move along whenever a row is inserted before it in kSonarRows.
constexpr U32 kSecondSsscRow = 28;

// The two digits of the stored setting of each sonar row.
constexpr U8 kSonarSlots[SONAR_PROFILE_ROWS] = {
    21, 22, 23, 24, 58, 59, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37,
    38, 39, 40, 41, 42, 43, 44, 45, 47, 49, 50, 51, 52, 53, 54, 55, 56, 57,
};

// Ties a menu item, known by its priority, to the setting it edits. The value edited there goes to
// that setting's row in the current profile.
struct MENU_MAPPING {
  FOURCHARID fcid;
  MENU_PRIORITY priority;
};

// Eighteen of the twenty chart rows have an entry; SCTC and SLAY have none, and SLAY is stored
// through H_PROFILE_bSaveChartNonMenuSetting instead.
constexpr MENU_MAPPING kChartMenus[] = {
    {FCID_SNWD, MENU_WAYPOINT_DECLUTTERING},     {FCID_SNCM, MENU_CONT_NAV_MODE},
    {FCID_SCLG, MENU_LAT_LON_GRID},              {FCID_SCSS, MENU_SPOT_SOUNDINGS},
    {FCID_SCOR, MENU_CHART_ORIENTATION},         {FCID_SUHD, MENU_NORTH_REFERENCE},
    {FCID_SDTM, MENU_MAP_DATUM},                 {FCID_SCCP, MENU_COURSE_PROJECTION_LINE},
    {FCID_SCSN, MENU_NAVAIDS_ON_BIRDS_EYE_VIEW}, {FCID_SCDL, MENU_CHART_DETAIL_LEVEL},
    {FCID_SCMB, MENU_MAP_BORDERS},               {FCID_SNGA, MENU_GRID_ROTATION},
    {FCID_SCSD, MENU_SHADED_DEPTH},              {FCID_SNUP, MENU_NORTH_UP_INDICATOR},
    {FCID_SAZM, MENU_AUTO_ZOOM},                 {FCID_SARS, MENU_AUTO_RANGE},
    {FCID_SVOS, MENU_VESSEL_OFFSET},             {FCID_SNOS, MENU_OFFSET_SPEED},
};
static_assert(std::size(kChartMenus) == 18);

// The table is searched by priority and the first match wins, so order matters where a priority is
// repeated. One setting may also serve two menu items: both SSSS entries write the same row. The
// entry for MENU_SONAR_TVG_SELECT must stay at index 0, where H_PROFILE_bSaveSonarMenuSetting
// expects it.
constexpr MENU_MAPPING kSonarMenus[] = {
    {FCID_STVG, MENU_SONAR_TVG_SELECT},
    {FCID_SSIN, MENU_FV_NAVIGATION},
    {FCID_SSBL, MENU_SONAR_BOTTOM_LOCK_ZOOM},
    {FCID_SSNF, MENU_NOISE_FILTER},
    {FCID_SRPS, MENU_PING_RATE},
    {FCID_SSFI, MENU_FISH_ID},
    {FCID_SSFS, MENU_FISH_ID_SENSITIVITY},
    {FCID_SUDP, MENU_UNITS_DEPTH},
    {FCID_SSSP, MENU_SONAR_SPEED},
    {FCID_SSS2, MENU_SENSITIVITY},
    {FCID_SSQL, MENU_QUAD_LAYOUT},
    {FCID_SSBV, MENU_BOTTOM_VIEW_RAPIDO},
    {FCID_SSZW, MENU_ZOOM_WIDTH_WINDOW},
    {FCID_SSDL, MENU_DEPTH_LINES},
    {FCID_SSCL, MENU_SURFACE_CLUTTER},
    {FCID_SSPL, MENU_SONAR_COLORS},
    {FCID_SSWV, MENU_SIDEBEAM_VIEW},
    {FCID_SSSS, MENU_SIDESCAN_SENSITIVITY},
    {FCID_SSSS, MENU_SIDESCAN_SENSITIVITY_CHART_PLUS_FV_VIEW},
    {FCID_SSSC, MENU_SIDE_VIEW_SONAR_COLORS},
    {FCID_SDSS, MENU_PLUMBVIEW_SENSITIVITY},
    {FCID_SDSC, MENU_SIDE_VIEW_SONAR_COLORS},
    {FCID_SDSC, MENU_SIDE_VIEW_SONAR_COLORS},
    {FCID_SSS8, MENU_83KHZ_SENSITIVITY},
    {FCID_SSS4, MENU_455KHZ_QB_SENSITIVITY},
    {FCID_SSRW, MENU_LPW_WINDOW},
    {FCID_SSSR, MENU_SIDEBEAM_RANGE},
    {FCID_SSLD, MENU_LOWER_DEPTH},
    {FCID_SDPO, MENU_DEPTH_OFFSET},
    {FCID_SSUD, MENU_UPPER_DEPTH},
    {FCID_SSBR, MENU_SONAR_ZOOM},
    {FCID_SSMD, MENU_MAX_DEPTH_TO_PING},
    {FCID_SSWA, MENU_WATER_TYPE},
};
static_assert(std::size(kSonarMenus) == 33);

// Sonar settings that no menu item edits, stored by H_PROFILE_bSaveSonarNonMenuSetting.
constexpr FOURCHARID kSonarNonMenu[] = {FCID_SSWA, FCID_SSMD, FCID_SSSN, FCID_SSSL, FCID_SITM,
                                        FCID_SDSS, FCID_SDSN, FCID_SDSL, FCID_SDSC};

// Packs the four characters with the first one in the lowest byte. Profile 2 with digits 57 gives
// 'S', '3', '5', '7'. The digits must stay below 100, since a tens value of 10 would run past '9'.
constexpr FOURCHARID s_fcidStorage(U32 u32Profile, U32 u32Digits) {
  return static_cast<U32>('S') | (static_cast<U32>('1' + u32Profile) << 8) |
         (static_cast<U32>('0' + u32Digits / 10) << 16) | (static_cast<U32>('0' + u32Digits % 10) << 24);
}
// These checks tie the byte order used above to that of FOURCHARID_MAKE. Were the two to differ,
// the profiles would be stored under ids that the rest of the system does not know.
static_assert(s_fcidStorage(0, 1) == FOURCHARID_MAKE("S101"));
static_assert(s_fcidStorage(2, 57) == FOURCHARID_MAKE("S357"));

// Compares the raw 32-bit words, whatever the value means to its setting.
bool s_bSame(const DB_DATA_TYPE& a, const DB_DATA_TYPE& b) { return a.u32Val == b.u32Val; }

// One kind of profile (chart or sonar): the default, the three working profiles and the
// current one.
template <U32 N>
struct ProfileSet {
  // Three layers of values meet in this type: the live settings in the data store, the working
  // profiles in memory, and the stored copies under the "S1xx" to "S3xx" items. vLoad fills the
  // working profiles from the stored copies and vSave writes them back; bStore changes a working
  // row alone; bSwitch and bRestore push working rows out to the live settings. The default also
  // supplies the id of each row, as whole pairs are copied from it.
  FCID_DB_PAIR aDefault[N];
  FCID_DB_PAIR aProfiles[NUM_PROFILES][N];
  S32 s32Current = -1;  // none until loaded

  // Null until vLoad has run, which is how bSwitch, bStore and bRestore come to refuse work before
  // the first load. Afterwards the index is always 0..2.
  FCID_DB_PAIR* pCurrent() { return s32Current < 0 ? nullptr : aProfiles[s32Current]; }

  // Copies ids and values together, so the working rows are usable from construction on. Neither
  // the current profile number nor the data store is touched.
  void vResetAll() {
    for (auto& profile : aProfiles) std::copy(std::begin(aDefault), std::end(aDefault), profile);
  }

  // Changes the default alone: the working profiles take the new values only at the next
  // vResetAll, directly or through vLoad. The row numbers are used unchecked and must be below N.
  void vCopyCurrentValues(std::initializer_list<U32> rows) {
    for (U32 row : rows) {
      // Fetched into a local first, so a setting that does not exist cannot disturb the default
      // already in the row.
      DB_DATA_TYPE value{};
      if (H_DATABASE_bFetch(aDefault[row].fcid, &value, nullptr, nullptr)) aDefault[row].value = value;
    }
  }

  // The storage argument maps a profile and row to the id of the stored copy. Edits not yet saved
  // are lost, and the live settings are not changed: loading a profile does not apply it.
  template <typename Storage>
  void vLoad(Storage storage, FOURCHARID fcidCurrent) {
    // The reset has to come before the fetches, so that a row without a stored copy shows the
    // default and not a value left from an earlier load.
    vResetAll();
    for (U32 p = 0; p < NUM_PROFILES; ++p) {
      for (U32 row = 0; row < N; ++row) {
        DB_DATA_TYPE value{};
        if (H_DATABASE_bFetch(storage(p, row), &value, nullptr, nullptr)) aProfiles[p][row].value = value;
      }
    }
    U32 u32Current = 0;
    // The number is later used as an array index without another check, so a missing or outside
    // value must become 0 here. A stored 3, for example, selects profile 0; the stored item itself
    // is not corrected.
    if (!H_DATABASE_bFetchU32(fcidCurrent, &u32Current, nullptr, nullptr) || u32Current >= NUM_PROFILES)
      u32Current = 0;
    s32Current = static_cast<S32>(u32Current);
  }

  // Writes all rows whether changed or not: 3 x 20 = 60 items for the chart, 3 x 37 = 111 for the
  // sonar. It needs no loaded profile; before the first load it would store the defaults. The
  // current number is left out, as bSwitch records it.
  template <typename Storage>
  void vSave(Storage storage) {
    for (U32 p = 0; p < NUM_PROFILES; ++p)
      for (U32 row = 0; row < N; ++row) H_DATABASE_bUpdateValue(storage(p, row), aProfiles[p][row].value, P_NORMAL);
  }

  // Compares profile with profile, not with the live settings. If a row holds 2 in the old profile
  // and 5 in the new one, 5 is written; if both hold 2, nothing is written, even when the live
  // setting has since become 4. Callers therefore have to pass edits on through bStore to keep the
  // current profile in step.
  BOOLEAN bSwitch(U32 u32Profile, FOURCHARID fcidCurrent) {
    FCID_DB_PAIR* pOld = pCurrent();
    if (pOld == nullptr || u32Profile >= NUM_PROFILES) return FALSE;
    const FCID_DB_PAIR* pNew = aProfiles[u32Profile];
    // Rows go out in ascending order, so when both SSSC rows differ, row 28 is written after row
    // 23.
    for (U32 row = 0; row < N; ++row)
      if (!s_bSame(pOld[row].value, pNew[row].value)) H_DATABASE_bUpdateValue(pNew[row].fcid, pNew[row].value, P_NORMAL);
    // Set only after the loop, which still needs the old profile for its comparison. Choosing the
    // profile that is already current writes no rows but records its number again.
    s32Current = static_cast<S32>(u32Profile);
    H_DATABASE_bUpdateValueU32(fcidCurrent, u32Profile, P_NORMAL);
    return TRUE;
  }

  // The first row of the setting from row u32From on; N when there is none.
  U32 u32RowOf(FOURCHARID fcid, U32 u32From = 0) const {
    // With SSSC, a search from row 0 gives 23 and one from row 24 gives 28. A result of N is no
    // valid index, so callers must test for it unless the id is known to have a row.
    for (U32 row = u32From; row < N; ++row)
      if (aDefault[row].fcid == fcid) return row;
    return N;
  }

  // Changes memory only. The live setting is not written, and the stored copy follows at the next
  // vSave.
  BOOLEAN bStore(FOURCHARID fcid, DB_DATA_TYPE value) {
    FCID_DB_PAIR* p = pCurrent();
    const U32 row = u32RowOf(fcid);
    if (p == nullptr || row >= N) return FALSE;
    p[row].value = value;
    return TRUE;
  }

  // The yardstick is the default, not the live setting: a row equal to its default is skipped and
  // the live setting keeps whatever it holds.
  BOOLEAN bRestore() {
    const FCID_DB_PAIR* p = pCurrent();
    if (p == nullptr) return FALSE;
    for (U32 row = 0; row < N; ++row)
      if (!s_bSame(p[row].value, aDefault[row].value)) H_DATABASE_bUpdateValue(p[row].fcid, p[row].value, P_NORMAL);
    return TRUE;
  }
};

// N is deduced from the array, so a table of the wrong length yields a different type and fails to
// compile where the set is assigned.
template <U32 N>
ProfileSet<N> s_makeSet(const FCID_DB_PAIR (&rows)[N]) {
  ProfileSet<N> set{};
  std::copy(std::begin(rows), std::end(rows), set.aDefault);
  set.vResetAll();
  set.s32Current = -1;
  return set;
}

// kSonarRows carries ids only, so the pairs with their zero defaults are put together here.
ProfileSet<SONAR_PROFILE_ROWS> s_makeSonarSet() {
  FCID_DB_PAIR rows[SONAR_PROFILE_ROWS] = {};
  for (U32 row = 0; row < SONAR_PROFILE_ROWS; ++row) rows[row] = {kSonarRows[row], s_value(0)};
  return s_makeSet(rows);
}

}  // namespace

// Both sets are built during static initialisation from constant tables of this file alone, so
// they depend on no other file's start-up order.
static ProfileSet<CHART_PROFILE_ROWS> s_ChartProfiles = s_makeSet(kChartRows);
static ProfileSet<SONAR_PROFILE_ROWS> s_SonarProfiles = s_makeSonarSet();

// Rows 0..19 become digits 01..20, so the sonar slots, which start at 21, never collide with them.
// The row position is part of the stored id: reordering kChartRows would hand values already
// stored to other settings.
FOURCHARID H_PROFILE_fcidChartStorage(U32 u32Profile, U32 u32Row) { return s_fcidStorage(u32Profile, u32Row + 1); }

// The slot table keeps the digits independent of the row order: row 4 has slot 58, so in profile 1
// it is stored as "S258". The row must be below 37, as it is not checked.
FOURCHARID H_PROFILE_fcidSonarStorage(U32 u32Profile, U32 u32Row) {
  return s_fcidStorage(u32Profile, kSonarSlots[u32Row]);
}

// This call, the navigation one and the layer one split the 20 chart rows among them without
// overlap, so all three are needed to refresh the whole default.
void H_PROFILE_vSetChartDefaultValue(void) { s_ChartProfiles.vCopyCurrentValues({2, 3, 9, 10, 11, 13, 14}); }

void H_PROFILE_vSetNavDefaultValue(void) {
  s_ChartProfiles.vCopyCurrentValues({0, 1, 5, 6, 7, 8, 12, 15, 16, 17, 18, 19});
}

void H_PROFILE_vSetChartLayerDefaultValue(void) { s_ChartProfiles.vCopyCurrentValues({4}); }

void H_PROFILE_vSetSonarDefaultValue(void) {
  // Rows 23 and 28 both fetch SSSC and so end up with the same default.
  for (U32 row = 0; row < SONAR_PROFILE_ROWS; ++row) s_SonarProfiles.vCopyCurrentValues({row});
}

void H_PROFILE_vResetForTests(void) {
  // Assigning new sets also undoes changes made to the defaults by the vSet...DefaultValue
  // functions, which vResetAll would keep.
  s_ChartProfiles = s_makeSet(kChartRows);
  s_SonarProfiles = s_makeSonarSet();
}

BOOLEAN H_PROFILE_bLoadChartProfile(void*) {
  s_ChartProfiles.vLoad(H_PROFILE_fcidChartStorage, FCID_SUPC);
  return TRUE;
}

BOOLEAN H_PROFILE_bLoadSonarProfile(void*) {
  s_SonarProfiles.vLoad(H_PROFILE_fcidSonarStorage, FCID_SUPS);
  return TRUE;
}

BOOLEAN H_PROFILE_bSaveChartProfile(void*) {
  s_ChartProfiles.vSave(H_PROFILE_fcidChartStorage);
  return TRUE;
}

BOOLEAN H_PROFILE_bSaveSonarProfile(void*) {
  s_SonarProfiles.vSave(H_PROFILE_fcidSonarStorage);
  return TRUE;
}

BOOLEAN H_PROFILE_bUpdateChartMenuSetting(U32 u32Profile) { return s_ChartProfiles.bSwitch(u32Profile, FCID_SUPC); }

BOOLEAN H_PROFILE_bUpdateSonarMenuSetting(U32 u32Profile) { return s_SonarProfiles.bSwitch(u32Profile, FCID_SUPS); }

BOOLEAN H_PROFILE_bSaveChartMenuSetting(MENU_PRIORITY priority, DB_DATA_TYPE value) {
  for (const MENU_MAPPING& m : kChartMenus)
    if (m.priority == priority) return s_ChartProfiles.bStore(m.fcid, value);
  return FALSE;
}

BOOLEAN H_PROFILE_bSaveSonarMenuSetting(MENU_PRIORITY priority, DB_DATA_TYPE value) {
  // Index 0 is tested here and the loop starts at 1, so together they cover the whole table.
  if (priority == MENU_SONAR_TVG_SELECT) return s_SonarProfiles.bStore(kSonarMenus[0].fcid, value);
  for (U32 i = 1; i < std::size(kSonarMenus); ++i)
    if (kSonarMenus[i].priority == priority) return s_SonarProfiles.bStore(kSonarMenus[i].fcid, value);
  return FALSE;
}

BOOLEAN H_PROFILE_bSaveSonarNonMenuSetting(FOURCHARID fcid, DB_DATA_TYPE value) {
  FCID_DB_PAIR* p = s_SonarProfiles.pCurrent();
  if (p == nullptr) return FALSE;
  if (fcid == FCID_SSSC) {
    // The menu path fills the first SSSC row, this one the second, so the two can hold different
    // values within one profile.
    p[kSecondSsscRow].value = value;
  } else if (std::find(std::begin(kSonarNonMenu), std::end(kSonarNonMenu), fcid) != std::end(kSonarNonMenu)) {
    // Indexed without a test for N, which holds because each id in kSonarNonMenu has a row in
    // kSonarRows. An id added to the one must be in the other too.
    p[s_SonarProfiles.u32RowOf(fcid)].value = value;
  }
  return TRUE;
}

BOOLEAN H_PROFILE_bSaveChartNonMenuSetting(FOURCHARID fcid, DB_DATA_TYPE value) {
  FCID_DB_PAIR* p = s_ChartProfiles.pCurrent();
  if (p == nullptr) return FALSE;
  // An id other than SLAY is ignored and still gives TRUE, so the result says only whether a
  // profile is current.
  if (fcid == FCID_SLAY) p[s_ChartProfiles.u32RowOf(FCID_SLAY)].value = value;
  return TRUE;
}

BOOLEAN H_PROFILE_bRestoreChartMenuSetting(void) { return s_ChartProfiles.bRestore(); }

BOOLEAN H_PROFILE_bRestoreSonarMenuSetting(void) { return s_SonarProfiles.bRestore(); }

// Works before the first load as well. The current number stays, and neither live settings nor
// stored copies change until a later switch, restore or save.
BOOLEAN H_PROFILE_bResetChartMenuSetting(void) {
  s_ChartProfiles.vResetAll();
  return TRUE;
}

BOOLEAN H_PROFILE_bResetSonarMenuSetting(void) {
  s_SonarProfiles.vResetAll();
  return TRUE;
}

// Any profile number from 3 up selects the default. The row is not checked and must be below 20.
DB_DATA_TYPE H_PROFILE_ChartValue(U32 u32Profile, U32 u32Row) {
  return u32Profile < NUM_PROFILES ? s_ChartProfiles.aProfiles[u32Profile][u32Row].value
                                   : s_ChartProfiles.aDefault[u32Row].value;
}

DB_DATA_TYPE H_PROFILE_SonarValue(U32 u32Profile, U32 u32Row) {
  return u32Profile < NUM_PROFILES ? s_SonarProfiles.aProfiles[u32Profile][u32Row].value
                                   : s_SonarProfiles.aDefault[u32Row].value;
}
