// Navigation store and waypoint manager: the sorted waypoint lists of the pick lists over a
// full table of 3,000 waypoints, by name and by distance from the boat (each distance
// computed once per sort); and entering a group of waypoints in the window in each of its
// six orders, as a ratio to the store's own sorted list of the same waypoints (by distance
// for the distance order, by name for the others). The group holds 2,760 waypoints, what
// fits in the 3,000-slot table beside its header and bodies; it is entered also with every
// waypoint of one icon, and as a nested store (sub-groups whose distances are walks) for
// the distance order (2,640 waypoints, 600 of them in 40 sub-groups).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "nav/t_nav_group_data.h"
#include "nav/t_nav_twr.h"
#include "nav/t_nav_twr_sort.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/task_layer_env.h"
#include "util/u_wstring.h"
#include "wptmgr/t_nav_group.h"

namespace {

enum class Layout { None, Flat, FlatWide, Group, GroupOneIcon, Nested };

Layout s_eLayout = Layout::None;
constexpr U16 GROUP_WAYPOINTS = 2760;
constexpr U16 NESTED_WAYPOINTS = 2640;  // leaves room for the sub-groups' slots
constexpr U16 NESTED_SUBGROUPS = 40;
constexpr U16 NESTED_PER_SUBGROUP = 15;

void s_vStart() {
  static bool s_bStarted = false;
  if (s_bStarted) return;
  s_bStarted = true;
  InitTaskLayerAndDatabase();
  H_DATABASE_bUpdateValueS32(FCID_ILON, 250000, 2);
  H_DATABASE_bUpdateValueS32(FCID_ILAT, 6000000, 2);
}

void s_vRandomWaypoint(U16 u16Slot, bool bOneIcon) {
  WAYPOINT wp{};
  wp.u8Status = WPT_STATUS_WAYPOINT;
  wp.u8Icon = bOneIcon ? 7 : static_cast<U8>(std::rand() % 83);
  wp.u32DateTime = 1600000000 + static_cast<U32>(std::rand());
  std::snprintf(wp.sName, sizeof wp.sName, "WP%05d", std::rand() % 100000);
  // Within about 100 km of the boat.
  wp.pt = {250000 + std::rand() % 200000 - 100000, 6000000 + std::rand() % 200000 - 100000};
  T_NAV_TWR_vSetWaypointEntry(u16Slot, &wp);
}

// A waypoint whose name is stored as wide text: six full-width units filling the field.
void s_vRandomWideWaypoint(U16 u16Slot) {
  s_vRandomWaypoint(u16Slot, false);
  char acDigits[8];
  std::snprintf(acDigits, sizeof acDigits, "%04d", std::rand() % 10000);
  const char acUnits[6] = {'W', 'P', acDigits[0], acDigits[1], acDigits[2], acDigits[3]};
  WAYPOINT wp = *T_NAV_pGetWaypoint(u16Slot);
  for (int i = 0; i < 6; ++i) {
    const U16 u = static_cast<U16>(0xFF00 + acUnits[i] - 0x20);  // the full-width form
    wp.sName[2 * i] = static_cast<char>(u >> 8);
    wp.sName[2 * i + 1] = static_cast<char>(u & 0xFF);
  }
  T_NAV_TWR_vSetWaypointEntry(u16Slot, &wp);
}

void s_vPutSlot(U16 u16Slot, const GROUP_SLOT& slot) {
  WAYPOINT wp;
  std::memcpy(&wp, &slot, sizeof wp);
  T_NAV_TWR_vSetWaypointEntry(u16Slot, &wp);
}

// A group header in a slot, its members in a chain of bodies in the slots that follow;
// returns the next free slot.
U16 s_u16WriteGroup(U16 u16Slot, U16 u16Parent, const std::vector<U16>& members) {
  const U16 u16Id = static_cast<U16>(GROUP_ID_BASE | u16Slot);
  GROUP_SLOT header = {};
  header.header.u8Status = WPT_STATUS_GROUP_HEADER;
  header.header.u32DateTime = 1600000000;
  header.header.u16ParentIndex = u16Parent;
  header.header.u16FirstBodyIndex = members.empty() ? NAV_ID_NONE : static_cast<U16>(u16Id + 1);
  std::snprintf(header.header.sName, sizeof header.header.sName, "G%04d", u16Slot);
  s_vPutSlot(u16Slot, header);
  U16 u16Next = static_cast<U16>(u16Slot + 1);
  for (size_t i = 0; i < members.size(); i += GROUP_BODY_CELLS) {
    GROUP_SLOT body = {};
    body.body.u8Status = WPT_STATUS_GROUP_BODY;
    for (int c = 0; c < GROUP_BODY_CELLS; ++c) {
      body.body.u16Item[c] = i + c < members.size() ? members[i + c] : NAV_ID_NONE;
    }
    const bool bLast = i + GROUP_BODY_CELLS >= members.size();
    body.body.u16NextIndex = bLast ? NAV_ID_NONE : static_cast<U16>(GROUP_ID_BASE | (u16Next + 1));
    s_vPutSlot(u16Next, body);
    ++u16Next;
  }
  return u16Next;
}

void s_vClearTable() {
  const WAYPOINT none{};
  for (U16 u16Slot = 0; u16Slot < NAV_MAX_SLOTS; ++u16Slot) T_NAV_TWR_vSetWaypointEntry(u16Slot, &none);
}

// The group the window enters: its header's slot follows the waypoints.
U16 s_u16Group() {
  return static_cast<U16>(GROUP_ID_BASE | (s_eLayout == Layout::Nested ? NESTED_WAYPOINTS : GROUP_WAYPOINTS));
}

void s_vUseLayout(Layout eLayout) {
  s_vStart();
  if (s_eLayout == eLayout) return;
  s_eLayout = eLayout;
  std::srand(3);
  s_vClearTable();
  if (eLayout == Layout::Flat) {
    for (U16 u16Slot = 0; u16Slot < NAV_MAX_SLOTS; ++u16Slot) s_vRandomWaypoint(u16Slot, false);
  } else if (eLayout == Layout::FlatWide) {
    for (U16 u16Slot = 0; u16Slot < NAV_MAX_SLOTS; ++u16Slot) s_vRandomWideWaypoint(u16Slot);
  } else if (eLayout == Layout::Group || eLayout == Layout::GroupOneIcon) {
    std::vector<U16> members;
    for (U16 u16Slot = 0; u16Slot < GROUP_WAYPOINTS; ++u16Slot) {
      s_vRandomWaypoint(u16Slot, eLayout == Layout::GroupOneIcon);
      members.push_back(u16Slot);
    }
    s_u16WriteGroup(GROUP_WAYPOINTS, NAV_ID_NONE, members);
  } else if (eLayout == Layout::Nested) {
    // The group holds the first waypoints itself and the rest in sub-groups of 15.
    const U16 u16Direct = NESTED_WAYPOINTS - NESTED_SUBGROUPS * NESTED_PER_SUBGROUP;
    for (U16 u16Slot = 0; u16Slot < NESTED_WAYPOINTS; ++u16Slot) s_vRandomWaypoint(u16Slot, false);
    std::vector<U16> members;
    for (U16 u16Slot = 0; u16Slot < u16Direct; ++u16Slot) members.push_back(u16Slot);
    // Slots of the top group: header and bodies for its waypoints and sub-groups.
    const U16 u16TopSlots = static_cast<U16>(1 + (u16Direct + NESTED_SUBGROUPS + GROUP_BODY_CELLS - 1) / GROUP_BODY_CELLS);
    U16 u16Free = static_cast<U16>(NESTED_WAYPOINTS + u16TopSlots);
    for (U16 s = 0; s < NESTED_SUBGROUPS; ++s) {
      members.push_back(static_cast<U16>(GROUP_ID_BASE | u16Free));
      std::vector<U16> sub;
      for (U16 k = 0; k < NESTED_PER_SUBGROUP; ++k) sub.push_back(static_cast<U16>(u16Direct + s * NESTED_PER_SUBGROUP + k));
      u16Free = s_u16WriteGroup(u16Free, s_u16Group(), sub);
    }
    s_u16WriteGroup(NESTED_WAYPOINTS, NAV_ID_NONE, members);
  }
  T_NAV_TWR_vHashWaypoints();
}

void s_vSort(benchmark::State& state, U32 u32Order) {
  s_vUseLayout(Layout::Flat);
  std::vector<U16> list(NAV_MAX_SLOTS);
  S32 nCount = 0;
  for (auto _ : state) {
    T_NAV_vGetSortedWaypoints(u32Order, &nCount, list.data(), FALSE, FALSE);
    benchmark::DoNotOptimize(list[0]);
  }
  state.counters["waypoints"] = nCount;
}

void BM_SortWaypointsByName(benchmark::State& state) { s_vSort(state, NAV_WPT_SORT_BY_NAME); }
void BM_SortWaypointsByDistance(benchmark::State& state) { s_vSort(state, NAV_WPT_SORT_BY_DISTANCE); }
BENCHMARK(BM_SortWaypointsByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortWaypointsByDistance)->Unit(benchmark::kMillisecond);

// Mean seconds of one call, over enough calls to last a while.
template <typename Fn>
double s_dSecondsPerCall(Fn fn) {
  fn();  // warm
  int nRounds = 0;
  const auto start = std::chrono::steady_clock::now();
  double dSeconds = 0;
  do {
    fn();
    ++nRounds;
    dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  } while (dSeconds < 0.3 && nRounds < 1000);
  return dSeconds / nRounds;
}

// Sets the language mode: Korean (wide) or English.
void s_vWideLanguage(bool bWide) {
  H_DATABASE_bUpdateValueU32(FCID_SLNG, bWide ? LANGUAGE_KOREAN : LANGUAGE_ENGLISH, 2);
  U_WSTRING_vUpdateCurrentLanguage();
}

// The points pick list by name over the same 3,000 waypoints, as a ratio to the waypoint
// list by name measured in the same run. Goal: within 1.5. Argument 1: a wide language,
// the names stored as full-width text.
void BM_SortPointsByName(benchmark::State& state) {
  const bool bWide = state.range(0) != 0;
  s_vUseLayout(bWide ? Layout::FlatWide : Layout::Flat);
  s_vWideLanguage(bWide);
  std::vector<U16> waypoints(NAV_MAX_SLOTS);
  std::vector<ST_POINT_TYPE_INDEX> points(NAV_MAX_SLOTS + 2 * NAV_MAX_ROUTES);
  S32 nCount = 0;
  const auto pointList = [&] {
    T_NAV_vGetSortedPointsList(NAV_WPT_SORT_BY_NAME, &nCount, points.data(), FALSE, FALSE, FALSE, FALSE);
  };
  for (auto _ : state) {
    pointList();
    benchmark::DoNotOptimize(points[0]);
  }
  state.counters["points"] = nCount;
  const double dPoints = s_dSecondsPerCall(pointList);
  const double dWaypoints = s_dSecondsPerCall(
      [&] { T_NAV_vGetSortedWaypoints(NAV_WPT_SORT_BY_NAME, &nCount, waypoints.data(), FALSE, FALSE); });
  state.counters["ratio_to_waypoint_list"] = dPoints / dWaypoints;
  s_vWideLanguage(false);
  state.SetLabel(bWide ? "wide language" : "narrow language");
}
BENCHMARK(BM_SortPointsByName)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The store's own sort of the waypoints of the current layout.
double s_dStoreSortSeconds(U32 u32Order) {
  std::vector<U16> list(NAV_MAX_SLOTS);
  S32 nCount = 0;
  return s_dSecondsPerCall([&] { T_NAV_vGetSortedWaypoints(u32Order, &nCount, list.data(), FALSE, FALSE); });
}

void s_vEnter(benchmark::State& state, Layout eLayout, SORTBY_ORDER eOrder) {
  s_vUseLayout(eLayout);
  const U32 u32StoreOrder = eOrder == SORTBY_DISTANCE ? NAV_WPT_SORT_BY_DISTANCE : NAV_WPT_SORT_BY_NAME;
  const double dStore = s_dStoreSortSeconds(u32StoreOrder);
  T_NAV_GROUP_vSetSortByOrder(eOrder);
  const U16 u16Group = s_u16Group();
  for (auto _ : state) {
    T_NAV_GROUP_bEnterGroup(u16Group, NAV_ID_NONE);
    benchmark::ClobberMemory();
  }
  const double dOurs = s_dSecondsPerCall([&] { T_NAV_GROUP_bEnterGroup(u16Group, NAV_ID_NONE); });
  state.counters["ratio_to_store_sort"] = dOurs / dStore;
}

void BM_EnterGroupAToZ(benchmark::State& s) { s_vEnter(s, Layout::Group, SORTBY_ATOZ); }
void BM_EnterGroupZToA(benchmark::State& s) { s_vEnter(s, Layout::Group, SORTBY_ZTOA); }
void BM_EnterGroupNewest(benchmark::State& s) { s_vEnter(s, Layout::Group, SORTBY_NEWEST); }
void BM_EnterGroupOldest(benchmark::State& s) { s_vEnter(s, Layout::Group, SORTBY_OLDEST); }
void BM_EnterGroupDistance(benchmark::State& s) { s_vEnter(s, Layout::Group, SORTBY_DISTANCE); }
void BM_EnterGroupIcon(benchmark::State& s) { s_vEnter(s, Layout::Group, SORTBY_ICON); }
void BM_EnterGroupIconAllOneIcon(benchmark::State& s) { s_vEnter(s, Layout::GroupOneIcon, SORTBY_ICON); }
void BM_EnterNestedGroupDistance(benchmark::State& s) { s_vEnter(s, Layout::Nested, SORTBY_DISTANCE); }
BENCHMARK(BM_EnterGroupAToZ)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnterGroupZToA)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnterGroupNewest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnterGroupOldest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnterGroupDistance)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnterGroupIcon)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnterGroupIconAllOneIcon)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnterNestedGroupDistance)->Unit(benchmark::kMillisecond);

}  // namespace
