// A fresh unit's store with its root group "Home", and builders of small group trees for the
// waypoint manager's tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "nav/nv_math.h"
#include "nav/t_nav_group_data.h"
#include "nav/t_nav_twr.h"
#include "nav/t_nav_twr_route.h"
#include "nav/t_nav_twr_waypoint.h"
#include "platform/host_root.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/task_layer_env.h"
#include "util/u_wstring.h"
#include "wptmgr/t_nav_group.h"
#include "wptmgr/t_nav_group_form.h"
#include "wptmgr/t_nav_group_handlers.h"
#include "wptmgr/t_nav_group_internal.h"
#include "wptmgr/t_wptmgr.h"

// Sets up the store, database and language anew before each test and offers small builders that
// fill the store. The builders return 16-bit ids that later calls take as parent groups or route
// points, so a parent is made before its children and a route after its points. The store and the
// list window live outside the class, which is why the helpers can be static; list() and path()
// copy out what the window holds at that moment.
class WptMgrTree : public ::testing::Test {
 protected:
  // Stands for "no group": wp(), group() and route() skip the link when given it, which leaves the
  // new item unattached. New group headers also carry it as parent and first body index.
  static constexpr U16 NONE = 0xFFFF;

  void SetUp() override {
    TEST_sUseFreshRoot();
    InitTaskLayerAndDatabase();
    T_WPTMGR_vRegister();
    T_NAV_GROUP_vResetForTests();
    // Not the wide language an earlier test chose.
    H_DATABASE_bUpdateEverythingU32(FCID_SLNG, LANGUAGE_ENGLISH, P_NORMAL, D_UNSIGNED32, nullptr, DB_NEVER_STALE);
    U_WSTRING_vUpdateCurrentLanguage();
    H_DATABASE_bUpdateValueU32(FCID_CCST, 3, 1);
    T_NAV_vInitTracksWaypointsRoutes();
    // Fetched only after the store is initialised. Until then root is NONE, and a builder given it
    // would link nothing.
    root = T_NAV_GROUP_DATA_nGetRootGroup();
    T_NAV_GROUP_vSetSortByOrder(SORTBY_ATOZ);
    nav_group::vSetMaxShowItems(6);
  }
  void TearDown() override { T_NAV_GROUP_vShutdown(); }

  // The boat at the equator and Greenwich.
  static void boatAtOrigin() {
    // The position is kept both as integers and as floats, so both pairs are set and agree.
    H_DATABASE_bUpdateValueS32(FCID_ILAT, 0, 2);
    H_DATABASE_bUpdateValueS32(FCID_ILON, 0, 2);
    H_DATABASE_bUpdateValueFloat(FCID_ILTD, 0.0f, 2);
    H_DATABASE_bUpdateValueFloat(FCID_ILND, 0.0f, 2);
  }
  // Mercator point of a position north and east of the origin, in degrees.
  static POINT at(double dLat, double dLon) {
    POSITION pos = {dLat, dLon};
    POINT pt = {};
    nv_DegrToMeter(&pos, &pt);
    return pt;
  }

  static U16 wp(const char* pcName, U16 u16Group, U8 u8Icon = 0, POINT pt = {0, 0}, U32 u32Time = 1700000000) {
    WAYPOINT w = {};
    w.u8Status = WPT_STATUS_WAYPOINT;
    w.u8Icon = u8Icon;
    w.u32DateTime = u32Time;
    w.pt = pt;
    // The name is cut at the field size and then has no terminating zero; a shorter one is padded
    // by the zeroed struct.
    std::memcpy(w.sName, pcName, std::min(std::strlen(pcName), sizeof w.sName));
    const U16 u16Id = T_NAV_nAddWaypoint(&w, FALSE);
    if (u16Group != NONE) {
      // A refused link marks the test as failed but does not stop it, and the id is still
      // returned.
      EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(u16Group, u16Id)) << pcName;
    }
    return u16Id;
  }

  static U16 group(const char* pcName, U16 u16Parent, U32 u32Time = 1700000000) {
    GROUP_HEADER h = {};
    h.u8Status = WPT_STATUS_GROUP_HEADER;
    h.u32DateTime = u32Time;
    h.u16ParentIndex = NONE;
    h.u16FirstBodyIndex = NONE;
    std::memcpy(h.sName, pcName, std::min(std::strlen(pcName), sizeof h.sName));
    const U16 u16Id = T_NAV_GROUP_DATA_nNewGroup(&h);
    if (u16Parent != NONE) {
      EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(u16Parent, u16Id));
    }
    return u16Id;
  }

  static U16 route(const char* pcName, std::vector<U16> points, U16 u16Group, U32 u32Time = 1700000000) {
    ROUTE r = {};
    r.u32DateTime = u32Time;
    std::memcpy(r.sName, pcName, std::min(std::strlen(pcName), sizeof r.sName));
    // The link calls take the route's number offset by 0x8800, so route 2 is passed as 0x8802.
    const U16 u16Id = 0x8800 + T_NAV_nAddRoute(&r);
    for (U16 p : points) T_NAV_GROUP_DATA_bRouteAddLink(u16Id, p);
    if (u16Group != NONE) {
      EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(u16Group, u16Id)) << pcName;
    }
    return u16Id;
  }

  // A saved track of this unit written straight into its header.
  static U16 track(U16 u16Index, const char* pcName, U16 u16Group, U32 u32Time = 1700000000) {
    TRACK_HEADER header{};
    TRACK_HEADER* p = &header;
    p->u16Count = 2;
    p->u32DateTime = u32Time;
    p->ptFirst = {1000, 2000};
    std::memcpy(p->sName, pcName, std::min(std::strlen(pcName), sizeof p->sName));
    T_NAV_TWR_vSetTrackHeaderEntry(u16Index, &header);
    // The id joins the track base, this unit's id and the slot number chosen by the caller.
    const U16 u16Id = static_cast<U16>(TRACK_ID_BASE | T_NAV_GROUP_DATA_u16Getu7UnitID() | u16Index);
    EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(u16Group, u16Id));
    return u16Id;
  }

  static std::vector<U16> list() {
    return {nav_group::sWindow().au16ListIDs.begin(), nav_group::sWindow().au16ListIDs.begin() + nav_group::sWindow().u16ListCount};
  }
  static std::vector<std::string> path() {
    std::vector<std::string> v;
    for (U16 i = 0; i < nav_group::sWindow().u16CurrentGroupPathDepth; ++i) {
      // Reads at most 20 characters, so a name that fills them without a terminating zero still
      // ends there.
      v.emplace_back(nav_group::sWindow().astrGroupPath[i], strnlen(nav_group::sWindow().astrGroupPath[i], 20));
    }
    return v;
  }

  U16 root = NONE;
};
