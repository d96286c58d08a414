// Fixture of the store-operation tests: an empty started store, and tables filled in memory
// without files where a test needs thousands of items.
#pragma once

#include <cstdio>
#include <cstring>

#include "nav/t_nav_nvram_movinand.h"
#include "nav/t_nav_twr.h"
#include "nav/nav_store_edit.h"
#include "nav_store_fixture.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "util/language.h"
#include "util/u_wstring.h"

class NavOps : public NavStore {
 protected:
  void SetUp() override {
    NavStore::SetUp();
    T_NAV_vInitTracksWaypointsRoutes();
    // These tests work on the tables alone: the root group that start-up builds (slots 0, 1
    // and 2999) is taken out again.
    for (U16 u16Slot : {0, 1, 2999}) {
      ClearWaypointEntry(u16Slot);
      T_NAV_NVRAM_vDeleteWaypoint(u16Slot, TRUE);
    }
    settle();
  }
  // A test that switched the language leaves English behind: the language is a data store
  // item of the process, read by the tests that run after it in the same program.
  void TearDown() override {
    H_DATABASE_bUpdateValueU32(FCID_SLNG, LANGUAGE_ENGLISH, 2);
    U_WSTRING_vUpdateCurrentLanguage();
    NavStore::TearDown();
  }

  static constexpr U32 NOW = 1800000000;
  static void setNow() { H_DATABASE_bUpdateValueU32(FCID_IDTM, NOW, 2); }

  // Puts a record straight into a slot (no file), as a start-up load would leave it.
  static void place(U16 u16Slot, const WAYPOINT& wp) { PutWaypoint(u16Slot, wp); }

  static WAYPOINT locked(const char* pcName, S32 x, S32 y, U8 u8Status = WPT_STATUS_WAYPOINT) {
    WAYPOINT wp = waypoint(pcName, x, y, u8Status);
    wp.bWpNotShared = 1;
    return wp;
  }

  // Recounts the slots and recomputes both tables' bounds after placing records.
  static void settle() {
    T_NAV_TWR_vHashWaypoints();
    T_NAV_TWR_vStatisticWaypointStore(TRUE);
    T_NAV_TWR_vStatisticRouteStore(TRUE);
  }

  static ROUTE route(const char* pcName, std::initializer_list<U16> points, U32 u32Time = 1700000000,
                     bool bNotShared = false) {
    ROUTE r = {};
    r.nCount = static_cast<U32>(points.size());
    r.bRtNotShared = bNotShared ? 1 : 0;
    r.u32DateTime = u32Time;
    std::memcpy(r.sName, pcName, std::min(std::strlen(pcName), sizeof r.sName));
    U32 n = 0;
    for (U16 p : points) r.anWaypoint[n++] = p;
    return r;
  }

  static U32 fetchU32(FOURCHARID id, U32 u32Absent = 0xDEADBEEF) {
    U32 u32 = u32Absent;
    H_DATABASE_bFetchU32(id, &u32, nullptr, nullptr);
    return u32;
  }

  static std::string slotPath(U16 u16Slot) { return "/usr/tessil/wpts/" + std::to_string(u16Slot); }
  static std::string routePath(U16 u16Index) { return "/usr/tessil/routes/" + std::to_string(u16Index); }
  static std::string trackPath(U16 u16Index) { return "/usr/tessil/tracks/" + std::to_string(u16Index); }
};
