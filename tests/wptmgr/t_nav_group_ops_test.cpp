// Operations of the waypoint manager on small trees (a shared group, a locked group, a
// route, a track, a group linked into itself): duplicate, move and paste with their region
// copies, deletes, the selection, the default group, the export selection, share, lock,
// hide and show. After each operation the tree as reached from the root survives a restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "chart/t_nav.h"
#include "lang_messages.h"
#include "nav/t_nav_data_space.h"
#include "nav/t_nav_group_data.h"
#include "nav/t_nav_twr.h"
#include "nav/t_nav_twr_route.h"
#include "nav/t_nav_twr_track.h"
#include "nav/t_nav_twr_waypoint.h"
#include "nav/nav_store_edit.h"
#include "platform/host_root.h"
#include "services/t_alarm.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/layer_id.h"
#include "system/task_layer_env.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "ui/t_messagebox.h"
#include "util/u_wstring.h"
#include "wptmgr/t_nav_group.h"
#include "wptmgr/t_nav_group_form.h"
#include "wptmgr/t_nav_group_handlers.h"
#include "wptmgr/t_nav_group_internal.h"

using namespace nav_group;

namespace {

// Doubles as the empty mark in a group body slot, the "no parent" value of a header and, in the
// builders below, the request to leave the new item unlinked.
constexpr U16 NONE = 0xFFFF;

// Goes in as the navigation store's sleep hook and returns at once, so a wait that passes through
// the hook costs a case no time.
void NoSleep(U32) {}

// Cases build a tree with the static builders, drive the manager through at, select and complete,
// and read the result back through members, tree, notes and clicks. The helpers can be static
// because the store, the window and the selection are global state, which is also why SetUp has to
// rebuild everything for each case.
class WptOps : public ::testing::Test {
 protected:
  // The order matters: the empty root must be in place before the database starts on it, the
  // database before the values written to it, and the store must be initialised before it can be
  // asked for its root group. The manager is set up last, on top of all of these.
  void SetUp() override {
    TEST_sUseFreshRoot();
    InitTaskLayerAndDatabase();
    T_NAV_GROUP_vResetForTests();
    // Not the wide language an earlier test chose.
    H_DATABASE_bUpdateEverythingU32(FCID_SLNG, LANGUAGE_ENGLISH, P_NORMAL, D_UNSIGNED32, nullptr, DB_NEVER_STALE);
    U_WSTRING_vUpdateCurrentLanguage();
    H_DATABASE_bUpdateValueU32(FCID_CCST, 3, 1);
    // Notes reach a test mailbox in the alarm task's place.
    H_DATABASE_bUpdateEverythingU32(FCID_TALR, M_ALARM, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
    T_NAV_vSetSleepHook(NoSleep);
    T_NAV_vInitTracksWaypointsRoutes();
    root = T_NAV_GROUP_DATA_nGetRootGroup();
    T_NAV_GROUP_vSetSortByOrder(SORTBY_ATOZ);
    T_NAV_GROUP_vSetup();
    // Called for its side effect: it puts both click semaphores back to pending, so a case sees
    // only the clicks it causes itself.
    clicks();
  }
  // The hook and the message boxes are global and outlive the fixture object, so they are cleared
  // here and not left to the next case.
  void TearDown() override {
    T_NAV_GROUP_vShutdown();
    T_NAV_vSetSleepHook(nullptr);
    T_MESSAGEBOX_vForgetAllForTests();  // the questions the cases left open
  }

  // Everything but the name, region and x is fixed, so two calls with the same arguments give
  // records that are equal field by field. The reuse of an identical locked waypoint is tested
  // with such a twin, while cases that want clearly distinct points pass different x values.
  static U16 wp(const char* pcName, bool bLocked = false, U16 u16Group = NONE, S32 x = 100) {
    WAYPOINT w = {};
    w.u8Status = WPT_STATUS_WAYPOINT;
    w.bWpNotShared = bLocked ? 1 : 0;
    w.u8Icon = 2;
    w.u32DateTime = 1700000000;
    w.pt = {x, 200};
    // Copies at most the size of the field. A name that fills it is stored without a terminator,
    // so readers must bound the length as well, as the export case does with strnlen.
    std::memcpy(w.sName, pcName, strnlen(pcName, sizeof w.sName));
    const U16 u16Id = T_NAV_nAddWaypoint(&w, FALSE);
    if (u16Group != NONE) {
      EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(u16Group, u16Id));
    }
    return u16Id;
  }
  // The default icon is 3 where waypoints get 2, which lets the icon cases tell an untouched group
  // from an untouched waypoint. The header starts with neither parent nor body; linking it is a
  // separate step, skipped when the parent is 0xFFFF.
  static U16 group(const char* pcName, U16 u16Parent, bool bLocked = false) {
    GROUP_HEADER h = {};
    h.u8Status = WPT_STATUS_GROUP_HEADER;
    h.bWpNotShared = bLocked ? 1 : 0;
    h.u8Icon = 3;
    h.u32DateTime = 1700000000;
    h.u16ParentIndex = NONE;
    h.u16FirstBodyIndex = NONE;
    std::memcpy(h.sName, pcName, strnlen(pcName, sizeof h.sName));
    const U16 u16Id = T_NAV_GROUP_DATA_nNewGroup(&h);
    if (u16Parent != NONE) {
      EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(u16Parent, u16Id));
    }
    return u16Id;
  }
  // Points are written as given (a round trip may end where it began).
  static U16 route(const char* pcName, std::vector<U16> points, U16 u16Group, bool bLocked = false) {
    // Two steps are needed: adding the still empty route yields its index, and saving under that
    // index then stores the points. Callers must keep the list within anWaypoint; the longest here
    // has three points.
    ROUTE r = {};
    r.u32DateTime = 1700000000;
    r.bRtNotShared = bLocked ? 1 : 0;
    std::memcpy(r.sName, pcName, strnlen(pcName, sizeof r.sName));
    const U16 u16Index = T_NAV_nAddRoute(&r);
    for (size_t i = 0; i < points.size(); ++i) r.anWaypoint[i] = points[i];
    r.nCount = static_cast<U32>(points.size());
    T_NAV_bSaveRoute(u16Index, &r, FALSE);
    // The id is the index with the bits 0x8800 on top. The cases go back with & 0x37FF, which
    // clears those bits: index 5 gives 0x8805, and 0x8805 & 0x37FF is 5 again.
    const U16 u16Id = 0x8800 + u16Index;
    if (u16Group != NONE) {
      EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(u16Group, u16Id));
    }
    return u16Id;
  }
  // Unlike the other builders this one lets the caller choose the slot, and the header is written
  // straight into it, so two tracks in one case need different indexes.
  static U16 track(U16 u16Index, const char* pcName, U16 u16Group) {
    TRACK_HEADER header{};
    TRACK_HEADER* p = &header;
    p->u16Count = 2;
    p->u32DateTime = 1700000000;
    p->ptFirst = {1000, 2000};
    std::memcpy(p->sName, pcName, strnlen(pcName, sizeof p->sName));
    T_NAV_TWR_vSetTrackHeaderEntry(u16Index, &header);
    // The index sits in the low bits below the base and the unit id; the hide case gets it back
    // with & 0x3F.
    const U16 u16Id = static_cast<U16>(TRACK_ID_BASE | T_NAV_GROUP_DATA_u16Getu7UnitID() | u16Index);
    EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(u16Group, u16Id));
    return u16Id;
  }

  // Follows the chain of body slots from the group header and skips the empty places, so the
  // result has no gaps and keeps the stored order. An item linked twice appears twice, which lets
  // a size check count links. An id without a group slot gives an empty list.
  static std::vector<U16> members(U16 u16Group) {
    std::vector<U16> v;
    const GROUP_SLOT* p = T_NAV_pGetGroupSlot(u16Group);
    if (p == nullptr) return v;
    u16WalkBodyChain(p->header.u16FirstBodyIndex, [&](U16, const GROUP_BODY& body) {
      for (U16 c : body.u16Item)
        if (c != NONE) v.push_back(c);
      return true;
    });
    return v;
  }
  // Looks at direct links only; an item deeper down in a child group does not count.
  static bool has(U16 u16Group, U16 u16Item) {
    const auto v = members(u16Group);
    return std::find(v.begin(), v.end(), u16Item) != v.end();
  }
  static std::string name(U16 u16Id) { return sItemName(u16Id).ac; }
  // The member of the group with that name, 0xFFFF when none.
  static U16 byName(U16 u16Group, const std::string& s) {
    // The first match in stored order wins. When a shared item and its locked copy have the same
    // name in one group, the result depends on their order, so cases first check that the original
    // link is gone or compare the id found.
    for (U16 u : members(u16Group))
      if (name(u) == s) return u;
    return NONE;
  }
  // Works for waypoint, route, track and group ids alike, so tree() can mark any member with it.
  static bool locked(U16 u16Id) { return T_NAV_bIsNotSharedLink(u16Id) != FALSE; }

  // The tree as reached from the root, by names and regions: what must survive a restart.
  static std::set<std::string> tree() {
    // Each member gives one line of its path, an "(L)" when locked and, for a route, its points: a
    // locked route R with locked points A and B in group L reads "/L/R(L)[AL,BL,]". Ids and the
    // order of members are left out, so neither affects the comparison. As this is a set, two
    // equal lines count as one.
    std::set<std::string> out;
    // One flag for each value of the low 14 bits of a group id, the part the mask 0x3FFF keeps.
    std::vector<bool> met(0x4000, false);
    std::function<void(U16, const std::string&)> walk = [&](U16 g, const std::string& path) {
      // Ends the walk at a group met before; without it a group linked into itself would recurse
      // without end. The second link still gets its own line from the caller, but its contents are
      // listed only under the path that reached it first.
      if (met[g & 0x3FFF]) return;
      met[g & 0x3FFF] = true;
      for (U16 u : members(g)) {
        std::string line = path + "/" + name(u) + (locked(u) ? "(L)" : "");
        if (T_NAV_GROUP_bIsRouteId(u)) {
          const ROUTE* r = T_NAV_pGetRoute(u & 0x37FF);
          line += "[";
          for (U32 i = 0; i < r->nCount; ++i) line += name(r->anWaypoint[i]) + (locked(r->anWaypoint[i]) ? "L," : ",");
          line += "]";
        }
        out.insert(line);
        if (T_NAV_GROUP_bIsGroupId(u)) walk(u, path + "/" + name(u));
      }
    };
    walk(T_NAV_GROUP_DATA_nGetRootGroup(), "");
    return out;
  }
  // Takes the tree, shuts the manager down, initialises the store again and compares. The manager
  // is not set up again afterwards, so this belongs at the end of a case; what follows it may read
  // the store but not drive the window.
  static void expectSurvivesRestart() {
    const auto before = tree();
    T_NAV_GROUP_vShutdown();
    T_NAV_vInitTracksWaypointsRoutes();
    EXPECT_EQ(tree(), before);
    EXPECT_TRUE(T_NAV_GROUP_DATA_bIsGroupNavDataIntegral(T_NAV_GROUP_DATA_nGetRootGroup()));
  }

  // Notes posted since the last call, as text.
  static std::vector<std::string> notes() {
    std::vector<std::string> out;
    while (void* pv = L_MBOX_Receive(M_ALARM)) {
      auto* pMsg = static_cast<GENERIC_MESSAGE*>(pv);
      if (pMsg->Cmd == CMD_ID_SET_ALARM) {
        auto* p = static_cast<ALARM_SET_MESSAGE*>(pv);
        // The text is copied into a std::string here because the mail it belongs to is given back
        // a few lines further down.
        out.emplace_back(p->pMessageString ? p->pMessageString : "");
      }
      H_MEMORY_vDumpMail(pv);
    }
    return out;
  }
  struct Clicks {
    bool good = false;
    bool bad = false;
  };
  // A wait of zero ticks returns 0 when the click was signalled and does not block otherwise. Both
  // semaphores are then set pending, so one call uses up both answers: to check good and bad for
  // the same step, keep the returned struct instead of calling twice.
  static Clicks clicks() {
    Clicks c;
    c.good = L_SEMA_WaitTicks(SEMA_KEYCLICK_GOOD, 0) == 0;
    c.bad = L_SEMA_WaitTicks(SEMA_KEYCLICK_BAD, 0) == 0;
    for (SEMA s : {SEMA_KEYCLICK_GOOD, SEMA_KEYCLICK_BAD}) L_SEMA_SetPending(s);
    return c;
  }

  // Browses to the directory and highlights the item (as the keys would).
  static void at(U16 u16Dir, U16 u16Item = NONE) {
    T_NAV_GROUP_bEnterDirectory(u16Dir, u16Item);
    // A route entered directly may leave a parent id that is not a group. The root then stands in,
    // so that commands run inside the route find a parent group.
    if (T_NAV_GROUP_bIsRouteId(u16Dir) && T_NAV_GROUP_bIsGroupId(sWindow().u16ParentGroupID) == FALSE) {
      vSetParentGroupID(T_NAV_GROUP_DATA_nGetRootGroup());
    }
    vSetInputState(STATE_ITEM_LIST);
  }
  // Goes through the same command as the user, so it toggles: selecting an item already selected
  // takes it out again. A failed ASSERT leaves only this helper, and the calling case goes on
  // without the item selected.
  static void select(U16 u16Dir, U16 u16Item) {
    at(u16Dir, u16Item);
    ASSERT_EQ(u16HighlightedId(), u16Item);
    T_NAV_GROUP_vSelectItem(0);
  }
  // Each entry pairs an item with the parent it was selected under, because the same item can be
  // linked in several groups and the operations act on that one link.
  static std::vector<std::pair<U16, U16>> selection() {
    std::vector<std::pair<U16, U16>> v;
    for (U16 i = 0; i < sSelection().u16Count; ++i) v.emplace_back(sSelection().au16IDs[i], sSelection().au16Parents[i]);
    return v;
  }
  // Completes the selection as the options bar does: the action, and the paste for
  // duplicate and move.
  static void complete() {
    // The handler is set by the command that started the selection, so one of those must have run
    // first. The target of a duplicate or move is the directory shown at this moment, which is why
    // cases call at() just before complete().
    ASSERT_NE(sWindow().pfnMultiSelectDone, nullptr);
    T_NAV_GROUP_vSetupMultipleSelectOptionsMenu();
  }

  // Read anew in SetUp for each case. The static helpers cannot see it and ask the store for the
  // root themselves.
  U16 root = NONE;
};

// Takes the first entry of the message table, which matches what the manager shows because SetUp
// switches the language to English.
std::string text(const char* const* ppMessage) { return ppMessage[0]; }
// Replaces the five characters "{XXX}" by the number, as the manager does in its notes. A message
// without that mark makes find return npos and replace throw, so pass only messages with a count.
std::string withCount(const char* const* ppMessage, int n) {
  std::string s = text(ppMessage);
  s.replace(s.find("{XXX}"), 5, std::to_string(n));
  return s;
}

// ---- Copies for links across the regions ------------------------------------------------------

TEST_F(WptOps, LinksAcrossTheRegionsGetCopiesOnlyInTheManagersModes) {
  const U16 shared = group("S", root);
  const U16 lockedGroup = group("L", root, true);
  const U16 a = wp("A", false, shared);
  const U16 lockedB = wp("B", true, lockedGroup);

  // A shared waypoint linked into the locked group: a locked copy; a second link of the
  // same waypoint reuses that copy.
  EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(lockedGroup, a));
  // The add reports only success, not which id it linked, so the copy has to be found by its name.
  const U16 copyA = byName(lockedGroup, "A");
  ASSERT_NE(copyA, NONE);
  EXPECT_NE(copyA, a);
  EXPECT_TRUE(locked(copyA));
  EXPECT_EQ(T_NAV_GROUP_u16CopyContentForAddLink(TRUE, lockedGroup, a), copyA);

  // A locked route into a shared group: a shared route; its locked point becomes a shared
  // copy and its shared point, already of the route's new kind, stays as it is.
  const U16 r = route("R", {lockedB, a}, lockedGroup, true);
  EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(shared, r));
  const U16 copyR = byName(shared, "R");
  ASSERT_TRUE(T_NAV_GROUP_bIsRouteId(copyR));
  EXPECT_NE(copyR, r);
  const ROUTE* pCopy = T_NAV_pGetRoute(copyR & 0x37FF);
  ASSERT_EQ(pCopy->nCount, 2u);
  EXPECT_FALSE(pCopy->bRtNotShared);
  EXPECT_EQ(name(pCopy->anWaypoint[0]), "B");
  EXPECT_FALSE(locked(pCopy->anWaypoint[0]));
  EXPECT_EQ(pCopy->anWaypoint[1], a);

  // Outside the manager's copy modes the item is handed back as it is.
  vSetMode(MODE_SEARCH);
  EXPECT_EQ(T_NAV_GROUP_u16CopyContentForAddLink(TRUE, lockedGroup, a), a);
  vSetMode(MODE_BROWSE);
  expectSurvivesRestart();
}

TEST_F(WptOps, AGroupLinkedIntoItselfIsCopiedOnce) {
  const U16 g = group("LOOP", root);
  const U16 a = wp("A", false, g);
  const U16 inner = group("IN", g);
  wp("C", false, inner);
  // The group holds itself and its child holds it too.
  EditGroupSlot(T_NAV_pGetGroupSlot(g)->header.u16FirstBodyIndex, [&](GROUP_SLOT& s) { s.body.u16Item[5] = g; });
  // Writes the body record directly, past the normal add with its checks and copies. Place 5 is
  // still free, as IN holds only C and LOOP only A and IN.
  EditGroupSlot(T_NAV_pGetGroupSlot(inner)->header.u16FirstBodyIndex, [&](GROUP_SLOT& s) { s.body.u16Item[5] = g; });
  const U16 lockedGroup = group("L", root, true);
  // Copies into the locked region and links the result into the target itself. A copier that
  // followed each link blindly would never return from this tree, since both LOOP and IN lead back
  // to LOOP.
  const U16 copy = T_NAV_GROUP_u16CopySelectedGroupContent(g, lockedGroup, TRUE);
  ASSERT_NE(copy, NONE);
  EXPECT_TRUE(has(lockedGroup, copy));
  EXPECT_TRUE(locked(copy));
  EXPECT_EQ(name(byName(copy, "A")), "A");
  EXPECT_TRUE(locked(byName(copy, "A")));
  EXPECT_NE(byName(copy, "A"), a);
  const U16 innerCopy = byName(copy, "IN");
  ASSERT_NE(innerCopy, NONE);
  EXPECT_NE(byName(innerCopy, "C"), NONE);
  // The source group has three links, to A, to IN and to itself; two of them come across.
  EXPECT_EQ(members(copy).size(), 2u) << "the self link is not copied";
}

TEST_F(WptOps, TheFinderIgnoresTheHiddenBitAndNothingElse) {
  const U16 a = wp("A");
  // A local copy of the stored record. Setting its hidden bit changes only the record searched
  // for, so a hit means that the finder leaves the bit out of its comparison.
  WAYPOINT w = *T_NAV_pGetWaypoint(a);
  w.bHide = 1;
  EXPECT_EQ(T_NAV_GROUP_u16FindWaypoint(&w), a);
  struct Case {
    const char* what;
    // Each change touches one field. The name change writes at index 1, just behind the single
    // letter, so "A" becomes "AZ".
    std::function<void(WAYPOINT&)> change;
  } cases[] = {
      {"region", [](WAYPOINT& x) { x.bWpNotShared = 1; }},
      {"kind", [](WAYPOINT& x) { x.u8Status = WPT_STATUS_MOB; }},
      {"icon", [](WAYPOINT& x) { x.u8Icon = 9; }},
      {"depth", [](WAYPOINT& x) { x.u16Depth = 5; }},
      {"time", [](WAYPOINT& x) { x.u32DateTime += 1; }},
      {"x", [](WAYPOINT& x) { x.pt.x += 1; }},
      {"y", [](WAYPOINT& x) { x.pt.y += 1; }},
      {"name", [](WAYPOINT& x) { x.sName[1] = 'Z'; }},
  };
  for (const Case& c : cases) {
    // Starts from the stored record again each time, so a miss can only come from the one field
    // changed in this round.
    WAYPOINT x = *T_NAV_pGetWaypoint(a);
    c.change(x);
    EXPECT_EQ(T_NAV_GROUP_u16FindWaypoint(&x), NONE) << c.what;
  }
}

// ---- Duplicate, move and paste -----------------------------------------------------------------

TEST_F(WptOps, DuplicatingLinksAllButGroupsAndIntoARouteOnlyWaypoints) {
  const U16 src = group("SRC", root);
  const U16 a = wp("A", false, src);
  const U16 b = wp("B", false, src);
  const U16 sub = group("SUB", src);
  const U16 t = track(3, "T", src);
  const U16 dst = group("DST", root);
  T_NAV_GROUP_vSelectMultipleAndDuplicate(0);
  // Each call browses to SRC and highlights the item again; the selection is kept across these
  // changes of directory.
  for (U16 u : {a, b, sub}) select(src, u);
  at(dst);
  notes();
  complete();
  EXPECT_TRUE(has(dst, a));
  EXPECT_TRUE(has(dst, b));
  EXPECT_FALSE(has(dst, sub));
  // The comparison is with the whole list: with a group among the items, the refusal is the only
  // note and no count follows, although two waypoints were linked.
  EXPECT_EQ(notes(), std::vector<std::string>{text(Groups_will_not_be_bcopied)});
  EXPECT_EQ(sWindow().eMode, MODE_BROWSE);
  EXPECT_EQ(sSelection().u16Count, 0);

  // Into a route: the waypoints only; the track is skipped without a word.
  const U16 r = route("R", {}, root);
  T_NAV_GROUP_vSelectMultipleAndDuplicate(0);
  select(src, a);
  select(src, t);
  at(r);
  complete();
  const ROUTE* p = T_NAV_pGetRoute(r & 0x37FF);
  ASSERT_EQ(p->nCount, 1u);
  EXPECT_EQ(p->anWaypoint[0], a);
  // Two items were selected but the count says 1, so the skipped track is not counted as copied.
  EXPECT_EQ(notes(), std::vector<std::string>{withCount(Total_items_copied, 1)});
  expectSurvivesRestart();
}

TEST_F(WptOps, MovingASharedWaypointIntoALockedGroupLeavesALockedCopy) {
  const U16 shared = group("S", root);
  const U16 lockedGroup = group("L", root, true);
  const U16 a = wp("A", false, shared);
  at(shared, a);
  // A cut needs no selection mode: it takes the highlighted item and goes straight to paste mode,
  // where the target is the directory shown when the paste is called.
  T_NAV_GROUP_vCutHighlightedItem(0);
  EXPECT_EQ(sWindow().eMode, MODE_PASTE);
  EXPECT_EQ(std::string(sWindow().strLowSelectionBarText), text(Paste_here));
  at(lockedGroup);
  notes();
  T_NAV_GROUP_vPasteSelectedItems();
  EXPECT_FALSE(has(shared, a));
  const U16 copy = byName(lockedGroup, "A");
  ASSERT_NE(copy, NONE);
  EXPECT_TRUE(locked(copy));
  // The copy was new: the collection ran and the unlinked shared waypoint went.
  EXPECT_EQ(T_NAV_pGetWaypoint(a)->u8Status, WPT_STATUS_FREE);
  EXPECT_EQ(notes(), std::vector<std::string>{withCount(Total_items_moved, 1)});
  expectSurvivesRestart();
}

TEST_F(WptOps, MovingALockedRouteIntoASharedGroupSharesItAndItsPoints) {
  const U16 lockedGroup = group("L", root, true);
  const U16 shared = group("S", root);
  const U16 a = wp("A", true, lockedGroup);
  const U16 b = wp("B", true, lockedGroup);
  // Closed at its start, so the copy must have three points but only two different waypoints.
  const U16 r = route("R", {a, b, a}, lockedGroup, true);
  at(lockedGroup, r);
  T_NAV_GROUP_vMoveRoute(0);
  at(shared);
  T_NAV_GROUP_vPasteSelectedItems();
  EXPECT_FALSE(has(lockedGroup, r));
  const U16 copy = byName(shared, "R");
  ASSERT_TRUE(T_NAV_GROUP_bIsRouteId(copy));
  const ROUTE* p = T_NAV_pGetRoute(copy & 0x37FF);
  EXPECT_FALSE(p->bRtNotShared);
  ASSERT_EQ(p->nCount, 3u);
  for (U32 i = 0; i < 3; ++i) EXPECT_FALSE(locked(p->anWaypoint[i])) << i;
  // Both ends must refer to the same shared copy of A; copying point by point without reuse would
  // break the round trip into two waypoints.
  EXPECT_EQ(p->anWaypoint[0], p->anWaypoint[2]);
  expectSurvivesRestart();
}

TEST_F(WptOps, MovesIntoTheRootNeverCopyWaypointsOrRoutes) {
  const U16 lockedGroup = group("L", root, true);
  const U16 a = wp("A", true, lockedGroup);
  const U16 r = route("R", {a}, lockedGroup, true);
  T_NAV_GROUP_vSelectMultipleAndMove(0);
  select(lockedGroup, a);
  select(lockedGroup, r);
  at(root);
  complete();
  // The checks are by id, not by name: finding the old ids under the root shows that the records
  // were relinked and not copied. The root holds both regions, so a locked item needs no shared
  // copy there.
  EXPECT_TRUE(has(root, a));
  EXPECT_TRUE(has(root, r));
  EXPECT_TRUE(members(lockedGroup).empty());
  expectSurvivesRestart();
}

TEST_F(WptOps, AGroupIsNeverMovedIntoItselfAtAnyDepth) {
  const U16 g = group("G", root);
  const U16 child = group("CHILD", g);
  const U16 grandchild = group("GRAND", child);
  wp("A", false, grandchild);
  const auto before = tree();
  // Tries the group itself, its child and its grandchild, so a check of the direct parent alone
  // would not pass. Moving G below itself would cut the whole branch off from the root.
  for (U16 target : {g, child, grandchild}) {
    at(root, g);
    T_NAV_GROUP_vMoveGroup(0);
    at(target);
    notes();
    T_NAV_GROUP_vPasteSelectedItems();
    EXPECT_EQ(notes(), std::vector<std::string>{text(Move_cannot_be_performed)}) << name(target);
    EXPECT_EQ(tree(), before) << name(target);
    // A refused paste also ends paste mode, so the next round can start its move from browsing.
    EXPECT_EQ(sWindow().eMode, MODE_BROWSE);
  }
  // Elsewhere the move goes through.
  const U16 other = group("OTHER", root);
  at(root, g);
  T_NAV_GROUP_vMoveGroup(0);
  at(other);
  T_NAV_GROUP_vPasteSelectedItems();
  EXPECT_TRUE(has(other, g));
  EXPECT_FALSE(has(root, g));
  // The header keeps its own link back to the parent, which must follow the move together with the
  // entry in the body.
  EXPECT_EQ(T_NAV_pGetGroupSlot(g)->header.u16ParentIndex, other);
  expectSurvivesRestart();
}

TEST_F(WptOps, AGroupMovedIntoARegionOfTheOtherKindIsCopiedOnce) {
  const U16 shared = group("S", root);
  const U16 g = group("G", shared);
  wp("A", false, g);
  const U16 lockedGroup = group("L", root, true);
  at(shared, g);
  T_NAV_GROUP_vMoveGroup(0);
  at(lockedGroup);
  T_NAV_GROUP_vPasteSelectedItems();
  // Adding a link across the regions already makes a copy by itself, so a paste that copied in
  // addition would leave two groups here.
  EXPECT_EQ(members(lockedGroup).size(), 1u);
  const U16 copy = byName(lockedGroup, "G");
  ASSERT_NE(copy, NONE);
  EXPECT_TRUE(locked(copy));
  EXPECT_TRUE(locked(byName(copy, "A")));
  EXPECT_FALSE(has(shared, g));
  expectSurvivesRestart();
}

TEST_F(WptOps, AManOverboardWaypointStaysOffTheClipboard) {
  WAYPOINT w = {};
  w.u8Status = WPT_STATUS_MOB;
  w.u32DateTime = 1700000000;
  std::strncpy(w.sName, "MOB", sizeof w.sName);
  // Added by hand because wp() always writes the ordinary waypoint status, while the refusal
  // depends on the man overboard status.
  const U16 mob = T_NAV_nAddWaypoint(&w, FALSE);
  ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(root, mob));
  at(root, mob);
  T_NAV_GROUP_vCopyHighlightedItem(0);
  // The refusal shows as a bad key click, and the window stays in browse mode with nothing
  // selected.
  EXPECT_TRUE(clicks().bad);
  EXPECT_EQ(sWindow().eMode, MODE_BROWSE);
  EXPECT_EQ(sSelection().u16Count, 0);
}

// ---- Item commands -------------------------------------------------------------------------

TEST_F(WptOps, NavigationCommandsCloseTheWindowWithACollection) {
  const U16 g = group("G", root);
  const U16 a = wp("A", false, g);
  const U16 loose = wp("LOOSE");  // linked nowhere: the collection on the way out takes it
  struct Case {
    void (*command)(U32);
    bool bIce;
    U32 u32View;
  } cases[] = {
      {T_NAV_GROUP_vWaypointGoTo, false, 0},
      {T_NAV_GROUP_vWaypointCursorTo, false, CHART_VIEW_PRIORITY},
      {T_NAV_GROUP_vWaypointCursorTo, true, CHART_ICE_VIEW_PRIORITY},
  };
  // The manager is set up again in every round because the command of the round before put the
  // window to sleep. For the cursor commands the expected view depends on the ice setting written
  // at the start of the round.
  for (const Case& c : cases) {
    H_DATABASE_bUpdateValueU32(FCID_CVEW, 0, 2);
    H_DATABASE_bUpdateValueBoolean(FCID_SICE, c.bIce ? TRUE : FALSE, P_NORMAL);
    T_NAV_GROUP_vSetup();
    at(g, a);
    c.command(0);
    EXPECT_EQ(sWindow().eInputState, STATE_SLEEP);
    U32 u32View = 0;
    H_DATABASE_bFetchU32(FCID_CVEW, &u32View, nullptr, nullptr);
    EXPECT_EQ(u32View, c.u32View) << c.bIce;
  }
  EXPECT_EQ(T_NAV_pGetWaypoint(loose)->u8Status, WPT_STATUS_FREE);
  // A command on an item of the wrong kind does nothing.
  T_NAV_GROUP_vSetup();
  at(root, g);
  T_NAV_GROUP_vWaypointGoTo(0);
  T_NAV_GROUP_vTravelRouteForward(0);
  // G is neither a waypoint nor a route, so both commands must leave the window open.
  EXPECT_NE(sWindow().eInputState, STATE_SLEEP);
}

// ---- Deletes -------------------------------------------------------------------------------------

TEST_F(WptOps, DeletingOneLinkKeepsTheOthersAndAllInstancesRemovesEveryOne) {
  const U16 g1 = group("G1", root);
  const U16 g2 = group("G2", root);
  const U16 a = wp("A", false, g1);
  ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(g2, a));
  const U16 b = wp("B", false, g1);
  const U16 r = route("R", {a, b, a}, g2);

  at(g1, a);
  T_NAV_GROUP_vDeleteWaypointEX(0);
  // The delete command only puts the question; the link goes when the yes handler runs.
  T_NAV_GROUP_vNavConfYes(0);
  EXPECT_FALSE(has(g1, a));
  EXPECT_TRUE(has(g2, a));
  T_NAV_GROUP_vExitMainWindow();  // collects
  // The collection on the way out must keep A, because G2 still links it and route R passes
  // through it.
  EXPECT_EQ(T_NAV_pGetWaypoint(a)->u8Status, WPT_STATUS_WAYPOINT);

  // The exit closed the window, so it has to be set up again before browsing on.
  T_NAV_GROUP_vSetup();
  at(g2, a);
  T_NAV_GROUP_vDeleteAllInstancesWaypoint(0);
  EXPECT_TRUE(clicks().good);
  T_NAV_GROUP_vDeleteAllInstancesWaypointMsgConfirm();
  EXPECT_FALSE(has(g2, a));
  const ROUTE* p = T_NAV_pGetRoute(r & 0x37FF);
  // R was A, B, A. Both uses of A are taken out and B moves up to the first place, leaving one
  // point.
  ASSERT_EQ(p->nCount, 1u);
  EXPECT_EQ(p->anWaypoint[0], b);
  // The window was not left this time, so the confirmed command must have run the collection
  // itself.
  EXPECT_EQ(T_NAV_pGetWaypoint(a)->u8Status, WPT_STATUS_FREE);
  expectSurvivesRestart();
}

TEST_F(WptOps, AllInstancesEndsInAGroupLinkedIntoItself) {
  const U16 g = group("LOOP", root);
  const U16 a = wp("A", false, g);
  EditGroupSlot(T_NAV_pGetGroupSlot(g)->header.u16FirstBodyIndex, [&](GROUP_SLOT& s) { s.body.u16Item[5] = g; });
  ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(root, a));
  // Starts at the root and goes down through the groups. LOOP leads back to itself, so the descent
  // has to stop at a group it has already met, yet still remove A from both places.
  T_NAV_GROUP_vDeleteAllInstancesFromGroup(root, a);
  EXPECT_FALSE(has(g, a));
  EXPECT_FALSE(has(root, a));
  // A group item and a non-group argument change nothing.
  T_NAV_GROUP_vDeleteAllInstancesFromGroup(root, g);
  EXPECT_TRUE(has(root, g));
}

TEST_F(WptOps, AllInstancesOfATrackAsksNothing) {
  const U16 g = group("G", root);
  const U16 t = track(2, "T", g);
  at(g, t);
  T_NAV_GROUP_vDeleteAllInstancesTrack(0);
  EXPECT_FALSE(has(g, t));
  // With no yes handler set there is no open question, and the link is already gone right after
  // the command.
  EXPECT_EQ(sWindow().pfnNavConfYes, nullptr);
}

TEST_F(WptOps, DeletingTheGroupThatHoldsTheDefaultGroupResetsItToTheRoot) {
  // At depth 0 TOP is itself the default group, at depth 1 it is D0 inside TOP, and at depth 2 it
  // is D1 inside D0. Each round builds a new TOP, as the one before was deleted.
  for (int depth = 0; depth < 3; ++depth) {
    const U16 top = group("TOP", root);
    U16 def = top;
    for (int i = 0; i < depth; ++i) def = group(("D" + std::to_string(i)).c_str(), def);
    wp("A", false, def);
    ASSERT_TRUE(T_NAV_GROUP_DATA_bSetDefaultGroup(def));
    at(root, top);
    notes();
    T_NAV_GROUP_vDeleteGroupEX(0);
    T_NAV_GROUP_vNavConfYes(0);
    EXPECT_EQ(T_NAV_GROUP_DATA_nGetDefaultGroup(), root) << depth;
    U32 u32Default = 0;
    // The default group is kept in the database too, so both the getter and the stored value have
    // to be back at the root.
    H_DATABASE_bFetchU32(FCID_SNDG, &u32Default, nullptr, nullptr);
    EXPECT_EQ(u32Default, root) << depth;
    const auto n = notes();
    // Searched for in the list rather than compared with the whole of it, since other notes may
    // come with the delete.
    EXPECT_NE(std::find(n.begin(), n.end(), text(Default_group_reset)), n.end()) << depth;
    // No slot behind the id any more: the group was freed and not just unlinked from the root.
    EXPECT_EQ(T_NAV_pGetGroupSlot(top), nullptr) << depth;
    EXPECT_FALSE(has(root, top));
  }
  expectSurvivesRestart();
}

TEST_F(WptOps, AMultiDeleteAnsweredNoKeepsSelectingAndYesDeletesAndResetsTheDefault) {
  const U16 g = group("G", root);
  const U16 def = group("DEF", g);
  const U16 a = wp("A", false, root);
  const U16 b = wp("B", false, g);
  ASSERT_TRUE(T_NAV_GROUP_DATA_bSetDefaultGroup(def));
  T_NAV_GROUP_vSelectMultipleAndDelete(0);
  select(root, a);
  select(root, g);
  complete();
  T_NAV_GROUP_vNavConfNo(0);
  EXPECT_EQ(sWindow().eMode, MODE_MULTI_SELECT);
  // The handler must outlive the no, because the second complete() below relies on it to ask
  // again.
  EXPECT_EQ(sWindow().pfnMultiSelectDone, T_NAV_GROUP_vDeleteSelectedConfirm);
  EXPECT_EQ(sSelection().u16Count, 2);

  complete();
  T_NAV_GROUP_vNavConfYes(0);
  EXPECT_EQ(sWindow().eMode, MODE_BROWSE);
  EXPECT_EQ(sSelection().u16Count, 0);
  EXPECT_FALSE(has(root, a));
  EXPECT_FALSE(has(root, g));
  // The only link to B was in G, so deleting the group leaves it unreachable and it is freed.
  EXPECT_EQ(T_NAV_pGetWaypoint(b)->u8Status, WPT_STATUS_FREE);
  // The default group went with its group: back to the root, not a freed slot.
  EXPECT_EQ(T_NAV_GROUP_DATA_nGetDefaultGroup(), root);
  U32 u32Default = 0;
  H_DATABASE_bFetchU32(FCID_SNDG, &u32Default, nullptr, nullptr);
  EXPECT_EQ(u32Default, root);
  expectSurvivesRestart();
}

TEST_F(WptOps, DeletingAPointOfTheRouteBeingEditedKeepsTheOthersInOrder) {
  const U16 a = wp("A", false, root, 1);
  const U16 b = wp("B", false, root, 2);
  const U16 c = wp("C", false, root, 3);
  const U16 r = route("R", {a, b, c}, root);
  // Here the route is the directory and B the highlighted point, so the command removes a point of
  // the route.
  at(r, b);
  T_NAV_GROUP_vRouteEditDelete(0);
  const ROUTE* p = T_NAV_pGetRoute(r & 0x37FF);
  // The three points become A, C: the last one moves up and no gap is left in the array.
  ASSERT_EQ(p->nCount, 2u);
  EXPECT_EQ(p->anWaypoint[0], a);
  EXPECT_EQ(p->anWaypoint[1], c);
}

// ---- Selection ------------------------------------------------------------------------------------

TEST_F(WptOps, DeselectingInsideASelectedGroupKeepsTheRestOfItSelected) {
  const U16 g = group("G", root);
  const U16 a = wp("A", false, g);
  const U16 b = wp("B", false, g);
  const U16 sub = group("SUB", g);
  const U16 c = wp("C", false, sub);
  const U16 d = wp("D", false, sub);
  T_NAV_GROUP_vSelectMultipleAndDelete(0);
  select(root, g);
  EXPECT_EQ(selection(), (std::vector<std::pair<U16, U16>>{{g, root}}));
  // C inside SUB inside G: G is replaced by everything in it but C.
  select(sub, c);
  auto sel = selection();
  // Both lists are sorted first, because the order in which the rest of G enters the selection
  // does not matter here.
  std::sort(sel.begin(), sel.end());
  // SUB itself is missing on purpose. It is selected only in part, so it is broken up like G, and
  // D appears with SUB as its parent while A and B appear with G.
  std::vector<std::pair<U16, U16>> want = {{a, g}, {b, g}, {d, sub}};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(sel, want);
  EXPECT_FALSE(T_NAV_GROUP_bItemSelected(sub, c));
  EXPECT_TRUE(T_NAV_GROUP_bItemSelected(sub, d));
  // Selecting G again replaces the items inside it by G.
  select(root, g);
  EXPECT_EQ(selection(), (std::vector<std::pair<U16, U16>>{{g, root}}));
  // And selecting it once more deselects it.
  select(root, g);
  EXPECT_TRUE(selection().empty());
}

TEST_F(WptOps, SelectingARouteReplacesItsSelectedPoints) {
  const U16 a = wp("A", false, root, 1);
  const U16 b = wp("B", false, root, 2);
  const U16 r = route("R", {a, b}, root);
  T_NAV_GROUP_vSelectMultipleAndExport(0);
  select(r, a);
  select(r, b);
  // Each point is an entry of its own with the route as its parent; selecting the route under the
  // root must then absorb both, as a selected group does with its members.
  EXPECT_EQ(selection().size(), 2u);
  select(root, r);
  EXPECT_EQ(selection(), (std::vector<std::pair<U16, U16>>{{r, root}}));
}

// ---- Default group, add/remove, export ----------------------------------------------------

TEST_F(WptOps, SetAsDefaultTakesTheShownGroupAndRefusesARoute) {
  const U16 g = group("G", root);
  const U16 r = route("R", {}, g);
  // The highlighted item is a route, but the command goes by the directory shown, so G becomes the
  // default.
  at(g, r);
  T_NAV_GROUP_vSetAsDefaultGroup(0);
  EXPECT_EQ(T_NAV_GROUP_DATA_nGetDefaultGroup(), g);
  at(r);
  T_NAV_GROUP_vSetAsDefaultGroup(0);
  // Still G: the refused call must not touch the earlier choice, and it answers with a bad click.
  EXPECT_EQ(T_NAV_GROUP_DATA_nGetDefaultGroup(), g);
  EXPECT_TRUE(clicks().bad);
}

TEST_F(WptOps, AddRemoveOnAGroupOrARouteEntersItsEditMode) {
  const U16 g = group("GRP", root);
  const U16 r = route("RTE", {}, root);
  at(root, g);
  T_NAV_GROUP_vAddRemoveGroup(0);
  EXPECT_EQ(sWindow().eMode, MODE_EDIT_GROUP);
  EXPECT_EQ(sWindow().u16CurrentEditGroupID, g);
  EXPECT_EQ(std::string(sWindow().strLowSelectionBarText), text(Save) + " GRP");
  EXPECT_EQ(std::string(sWindow().strInstructionText), text(Edit_Group_Title) + ": GRP, " + text(Then_Select) + " " + text(Save));
  // Editing a group does not enter it. The window stays in the root, and the group being edited is
  // known only by the edit id checked above.
  EXPECT_EQ(sWindow().u16CurrentGroupID, root);
  at(root, r);
  T_NAV_GROUP_vAddRemoveRoute(0);
  EXPECT_EQ(sWindow().eMode, MODE_EDIT_ROUTE);
  EXPECT_EQ(sWindow().u16RouteIndexBackupForEdit, r);
  // Compares the records byte by byte, so the backup must be a copy of the whole route and not of
  // its points alone.
  EXPECT_EQ(std::memcmp(&sWindow().sRouteBackupForEdit, T_NAV_pGetRoute(r & 0x37FF), sizeof(ROUTE)), 0);
}

TEST_F(WptOps, TheExportSelectionIsHandedOverOnceAndCutToTheRecord) {
  const U16 a = wp("A", false, root, 1);
  const U16 b = wp("B", false, root, 2);
  T_NAV_GROUP_vSelectMultipleAndExport(0);
  select(root, b);
  select(root, a);
  complete();
  T_NAV_GROUP_vCancelExportSelectedItems();
  // Cancelling goes back to selecting with both entries kept, so the second complete() can finish
  // the same selection.
  EXPECT_EQ(sWindow().eMode, MODE_MULTI_SELECT);
  EXPECT_EQ(sSelection().u16Count, 2);
  complete();
  T_NAV_GROUP_vDoExportSelectedItems();
  EXPECT_EQ(sWindow().eMode, MODE_BROWSE);
  EXPECT_EQ(sSelection().u16Count, 0);
  auto rec = std::make_unique<SELECT_EXPORT_DATA>();
  EXPECT_EQ(T_NAV_GROUP_vExportSelectedDataItems(rec.get()), rec.get());
  ASSERT_EQ(rec->SelectedExportCount, 2);
  // B comes first because it was selected first; the export keeps the order of selection.
  EXPECT_EQ(rec->SelectedExportIDs[0], b);
  EXPECT_EQ(rec->SelectedExportIDs[1], a);
  T_NAV_GROUP_vExportSelectedDataItems(rec.get());
  // The first call used up the handed over selection, so the second must overwrite the count of 2
  // with 0.
  EXPECT_EQ(rec->SelectedExportCount, 0);

  // A full selection of 3100 entries: the record takes its first 3000.
  vClearSelection();
  // Entries are appended directly, without items behind them. The id equals the position, so the
  // cut can be checked by value: the last one kept is 2999, and 3000 to 3099 are dropped.
  for (U16 i = 0; i < NAV_GROUP_LIST_MAX; ++i) bAppendSelection(i, NONE, NONE);
  T_NAV_GROUP_vDoExportSelectedItems();
  T_NAV_GROUP_vExportSelectedDataItems(rec.get());
  EXPECT_EQ(rec->SelectedExportCount, SELECT_EXPORT_MAX);
  EXPECT_EQ(rec->SelectedExportIDs[SELECT_EXPORT_MAX - 1], SELECT_EXPORT_MAX - 1);
}

TEST_F(WptOps, TheSelectedExportStreamsWhatWasSelectedWithARoundTripWhole) {
  const U16 g = group("G", root);
  const U16 a = wp("A", false, g, 1);
  const U16 b = wp("B", false, g, 2);
  wp("NOT", false, root, 3);
  const U16 r = route("TRIP", {a, b, a}, root);
  T_NAV_GROUP_vSelectMultipleAndExport(0);
  select(root, g);
  select(root, r);
  complete();
  T_NAV_GROUP_vDoExportSelectedItems();

  std::vector<WAYPOINT> slots(3000);
  std::vector<ROUTE> routes(50);
  std::vector<TRACK_HEADER> tracks(50);
  // The three counts must match the sizes of the vectors above, as they tell the export how much
  // room each buffer has.
  NAV_DATA_SPACE space = {slots.data(), routes.data(), tracks.data(), 3000, 50, 50};
  T_NAV_DATA_vCopySelectedBufferSegment(&space);
  std::set<std::string> names;
  for (const WAYPOINT& w : slots) {
    if (w.u8Status == WPT_STATUS_WAYPOINT) names.insert(std::string(w.sName, strnlen(w.sName, 12)));
  }
  EXPECT_EQ(names, (std::set<std::string>{"A", "B"}));
  // Looks for the first route with points instead of assuming a position in the export.
  const auto trip = std::find_if(routes.begin(), routes.end(), [](const ROUTE& x) { return x.nCount != 0; });
  ASSERT_NE(trip, routes.end());
  ASSERT_EQ(trip->nCount, 3u);
  // The points of an exported route are indexes into the waypoint slots of the same export. A is
  // written once, so both ends hold the same index, and the middle one can be used directly to
  // look up B.
  EXPECT_EQ(trip->anWaypoint[0], trip->anWaypoint[2]);
  EXPECT_EQ(std::string(slots[trip->anWaypoint[1]].sName, 1), "B");
}

// ---- Share, lock, hide and show -------------------------------------------------------------

TEST_F(WptOps, LockingOneLinkOfAWaypointLeavesItsOtherLinkShared) {
  const U16 g = group("G", root);
  const U16 a = wp("A", false, root);
  ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(g, a));
  at(root);
  T_NAV_GROUP_vSelectMultipleAndLock(0);
  select(root, a);
  complete();
  EXPECT_TRUE(has(g, a));
  // The region bit lies in the waypoint record, which both links share. Setting it in place would
  // lock the link in G as well, so the root gets a locked copy instead and A keeps its bit.
  EXPECT_FALSE(locked(a));
  EXPECT_FALSE(has(root, a));
  const U16 copy = byName(root, "A");
  ASSERT_NE(copy, NONE);
  EXPECT_TRUE(locked(copy));
  EXPECT_EQ(sWindow().eMode, MODE_BROWSE);
  EXPECT_EQ(sWindow().u16CurrentGroupID, root);
  expectSurvivesRestart();
}

TEST_F(WptOps, LockingReusesAnIdenticalLockedWaypoint) {
  const U16 a = wp("A", false, root);
  // Equal to A in everything but the region, so the lock can link this one and needs no third
  // record.
  const U16 lockedTwin = wp("A", true, root);
  EXPECT_EQ(T_NAV_GROUP_s32HandleShareLockSelectedItem(a, root, TRUE), 1);
  EXPECT_FALSE(has(root, a));
  EXPECT_TRUE(has(root, lockedTwin));
  // The shared link was the only one, so the record is freed within the call.
  EXPECT_EQ(T_NAV_pGetWaypoint(a)->u8Status, WPT_STATUS_FREE);
}

TEST_F(WptOps, SharingALockedRouteSharesItsPointsAndDropsTheLockedRoute) {
  const U16 a = wp("A", true, root, 1);
  const U16 b = wp("B", true, root, 2);
  const U16 r = route("R", {a, b}, root, true);
  EXPECT_EQ(T_NAV_GROUP_s32HandleShareLockSelectedItem(r, root, FALSE), 1);
  EXPECT_FALSE(has(root, r));
  const U16 copy = byName(root, "R");
  ASSERT_TRUE(T_NAV_GROUP_bIsRouteId(copy));
  const ROUTE* p = T_NAV_pGetRoute(copy & 0x37FF);
  EXPECT_FALSE(p->bRtNotShared);
  ASSERT_EQ(p->nCount, 2u);
  EXPECT_FALSE(locked(p->anWaypoint[0]));
  EXPECT_FALSE(locked(p->anWaypoint[1]));
  // The route had two points, so a count of 0 shows that its slot was emptied and not merely
  // unlinked.
  EXPECT_EQ(T_NAV_pGetRoute(r & 0x37FF)->nCount, 0u);
  // The share was called directly and not through a completed selection, so the collection is run
  // by hand before the tree is compared.
  T_NAV_GROUP_DATA_vScanGroupForGarbageCollection(root);
  expectSurvivesRestart();
}

TEST_F(WptOps, SharingTheDefaultGroupMakesItsCopyTheDefault) {
  const U16 g = group("L", root, true);
  wp("A", true, g);
  ASSERT_TRUE(T_NAV_GROUP_DATA_bSetDefaultGroup(g));
  EXPECT_EQ(T_NAV_GROUP_s32HandleShareLockSelectedItem(g, root, FALSE), 1);
  // Sharing puts a new group in place of the locked one, which is then unlinked. The default has
  // to follow to the new id or it would point at a group outside the tree.
  const U16 copy = T_NAV_GROUP_DATA_nGetDefaultGroup();
  EXPECT_NE(copy, g);
  EXPECT_FALSE(locked(copy));
  EXPECT_TRUE(has(root, copy));
  EXPECT_FALSE(has(root, g));
  T_NAV_GROUP_DATA_vScanGroupForGarbageCollection(root);
  expectSurvivesRestart();
}

TEST_F(WptOps, ShareAndLockStartOnlyInAContainerOfTheirKind) {
  const U16 shared = group("S", root);
  const U16 lockedGroup = group("L", root, true);
  struct Case {
    U16 dir;
    void (*start)(U32);
    bool starts;
  } cases[] = {
      {root, T_NAV_GROUP_vSelectMultipleAndShare, true},   {root, T_NAV_GROUP_vSelectMultipleAndLock, true},
      {shared, T_NAV_GROUP_vSelectMultipleAndShare, true}, {shared, T_NAV_GROUP_vSelectMultipleAndLock, false},
      {lockedGroup, T_NAV_GROUP_vSelectMultipleAndShare, false},
      {lockedGroup, T_NAV_GROUP_vSelectMultipleAndLock, true},
  };
  for (const Case& c : cases) {
    // A row that starts leaves the window in selection mode, and without this reset a refused row
    // after it would look as if it had started.
    T_NAV_GROUP_vReturnToBrowseState();
    at(c.dir);
    c.start(0);
    EXPECT_EQ(sWindow().eMode == MODE_MULTI_SELECT, c.starts) << name(c.dir);
  }
}

TEST_F(WptOps, HidingAGroupTakesItsWaypointsOffTheChartUntilShown) {
  const U16 g = group("G", root);
  const U16 a = wp("A", false, g);
  const U16 r = route("R", {a}, g);
  const U16 t = track(4, "T", g);
  EXPECT_TRUE(T_NAV_GROUP_DATA_bIsInAnyVisibleGroup(a));
  // No directory was entered, so this acts on what the manager shows after its setup, the contents
  // of the root, and sets the hidden bit in the header of G.
  T_NAV_GROUP_vSelectAllAndHide(0);
  EXPECT_TRUE(T_NAV_pGetGroupSlot(g)->header.bHide);
  EXPECT_FALSE(T_NAV_pGetWaypoint(a)->bHide) << "the waypoint's own bit stays";
  // Visibility on the chart is worked out from the groups that hold the waypoint. A has its only
  // link in the hidden G, so it disappears with its own bit unset, and showing G is enough to
  // bring it back.
  EXPECT_FALSE(T_NAV_GROUP_DATA_bIsInAnyVisibleGroup(a));
  T_NAV_GROUP_vSelectAllAndShow(0);
  EXPECT_TRUE(T_NAV_GROUP_DATA_bIsInAnyVisibleGroup(a));

  // A selection hides the route and the track by their own bits.
  T_NAV_GROUP_vSelectMultipleAndHide(0);
  select(g, r);
  select(g, t);
  complete();
  EXPECT_TRUE(T_NAV_pGetRoute(r & 0x37FF)->bHide);
  EXPECT_FALSE(T_NAV_bGetTrackVisibility(t & 0x3F));
  T_NAV_GROUP_vSelectMultipleAndShow(0);
  select(g, r);
  select(g, t);
  complete();
  EXPECT_FALSE(T_NAV_pGetRoute(r & 0x37FF)->bHide);
  EXPECT_TRUE(T_NAV_bGetTrackVisibility(t & 0x3F));
  EXPECT_EQ(sWindow().u16CurrentGroupID, g);
}

TEST_F(WptOps, LockingEverythingSkipsAManOverboardWaypointWithAClick) {
  WAYPOINT w = {};
  w.u8Status = WPT_STATUS_MOB;
  w.u32DateTime = 1700000000;
  std::strncpy(w.sName, "MOB", sizeof w.sName);
  const U16 mob = T_NAV_nAddWaypoint(&w, FALSE);
  ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(root, mob));
  const U16 g = group("G", root);
  wp("A", false, g);
  wp("B", false, root);
  // Drops any click from building the tree, so the bad click below can only come from the lock.
  clicks();
  T_NAV_GROUP_vSelectAllAndLock(0);
  EXPECT_TRUE(clicks().bad);
  EXPECT_TRUE(has(root, mob));
  EXPECT_FALSE(locked(mob));
  for (U16 u : members(root)) {
    if (u != mob) {
      EXPECT_TRUE(locked(u)) << name(u);
    }
  }
  // Found by name, since locking can replace a group with a locked copy under a new id.
  const U16 lockedGroup = byName(root, "G");
  ASSERT_NE(lockedGroup, NONE);
  EXPECT_TRUE(locked(byName(lockedGroup, "A")));
  expectSurvivesRestart();
}

// ---- Icons of a selection ----------------------------------------------------------------

// The open form and keys handed to it as the window's key handler does. The character panel
// flag follows the drawing of earlier forms: the icon tests start with it clear.
POPUP_EDIT_WINDOW* openForm() {
  if (sWindow().pPopupWindow == nullptr || !sWindow().pPopupWindow->bActive) return nullptr;
  // pPopupWindow points to the common popup part; the cast relies on that part, the parent member,
  // being the first in POPUP_EDIT_WINDOW.
  return reinterpret_cast<POPUP_EDIT_WINDOW*>(sWindow().pPopupWindow);
}
// Requires an open form and expects it to take the key. The cursor argument matters only for the
// cursor key and stays at its default for others.
void formKey(U32 u32Key, CURSOR_POSITION cursor = CURSOR_UP) {
  MSG_KEY_CHANGE msg = {};
  msg.Header.Cmd = CMD_ID_KEY_CHANGE;
  msg.key = u32Key;
  msg.state = KEY_DOWN;
  msg.cursor = cursor;
  ASSERT_NE(openForm(), nullptr);
  EXPECT_TRUE(T_NAV_GROUP_bEditWindowHandleKeys(sWindow().pPopupWindow, &msg));
}
// The key bit is the same for each direction; the direction travels in the cursor field of the
// message.
void down() { formKey(KEY_BIT_CURSOR, CURSOR_SOUTH); }
void left() { formKey(KEY_BIT_CURSOR, CURSOR_WEST); }
void right() { formKey(KEY_BIT_CURSOR, CURSOR_EAST); }

// Icon 30 differs from the defaults 2 and 3 of the other builders, so an icon left alone can be
// recognised.
U16 mobWaypoint(U16 u16Group) {
  WAYPOINT w = {};
  w.u8Status = WPT_STATUS_MOB;
  w.u8Icon = 30;
  w.u32DateTime = 1700000000;
  std::strncpy(w.sName, "MOB", sizeof w.sName);
  const U16 mob = T_NAV_nAddWaypoint(&w, FALSE);
  EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(u16Group, mob));
  return mob;
}
// Meant for groups and waypoints only: an id that is not a group is looked up as a waypoint, so do
// not pass a route or a track.
U8 iconOf(U16 u16Id) {
  if (T_NAV_GROUP_bIsGroupId(u16Id)) return T_NAV_pGetGroupSlot(u16Id)->header.u8Icon;
  return T_NAV_pGetWaypoint(u16Id)->u8Icon;
}

TEST_F(WptOps, SetWaypointIconGivesTheChosenIconToTheSelectedWaypointsButTheMob) {
  vSetEditMenuChange(FALSE);
  const U16 g = group("G", root);
  const U16 a = wp("A", false, root, 1);
  const U16 b = wp("B", false, g, 2);
  const U16 c = wp("C", false, g, 3);
  const U16 mob = mobWaypoint(root);
  T_NAV_GROUP_vSelectMultipleAndSetWaypointIcon(0);
  select(root, a);
  select(g, b);
  select(root, mob);  // refused by the keys; the save must still leave its icon
  complete();
  POPUP_EDIT_WINDOW* pForm = openForm();
  ASSERT_NE(pForm, nullptr);
  EXPECT_EQ(pForm->parent.strTitle, New_Waypoint_Icon);
  EXPECT_EQ(pForm->parent.nWidth, 410);
  EXPECT_EQ(pForm->parent.nHeight, 202);
  // Category "Fish" refills the icon row; its second icon.
  left();
  left();
  EXPECT_EQ(pForm->pEditFields[1].pDisplayList, s_apIconCategoryLists[ICONCATEGORY_FISH]);
  down();
  left();
  // Two presses of left brought up the fish list and one more in the icon row its entry 1, so the
  // expected icon is read from that list rather than written as a number.
  const U8 u8Want = static_cast<U8>(u16IconOf(s_apIconCategoryLists[ICONCATEGORY_FISH][1]));
  // Waypoints start with icon 2; if the chosen icon were 2 as well, the checks below would pass
  // without any change.
  ASSERT_NE(u8Want, 2);
  down();
  clicks();
  // On the row below the icons, right saves and closes the form.
  right();
  EXPECT_EQ(openForm(), nullptr);
  EXPECT_TRUE(clicks().good);
  EXPECT_EQ(sWindow().eMode, MODE_BROWSE);
  EXPECT_EQ(sSelection().u16Count, 0);
  EXPECT_EQ(iconOf(a), u8Want);
  EXPECT_EQ(iconOf(b), u8Want);
  // C lies in the same group as B but was not selected, so it keeps its default.
  EXPECT_EQ(iconOf(c), 2);
  EXPECT_EQ(iconOf(mob), 30);
  expectSurvivesRestart();
  EXPECT_EQ(iconOf(a), u8Want);
  EXPECT_EQ(iconOf(b), u8Want);
  EXPECT_EQ(iconOf(c), 2);
  EXPECT_EQ(iconOf(mob), 30);
}

TEST_F(WptOps, LeavingTheWaypointIconChooserGoesBackToSelectingWithNothingChanged) {
  vSetEditMenuChange(FALSE);
  // An empty selection returns to browsing without a form.
  T_NAV_GROUP_vSelectMultipleAndSetWaypointIcon(0);
  complete();
  EXPECT_EQ(openForm(), nullptr);
  EXPECT_EQ(sWindow().eMode, MODE_BROWSE);

  const U16 a = wp("A", false, root);
  T_NAV_GROUP_vSelectMultipleAndSetWaypointIcon(0);
  select(root, a);
  complete();
  ASSERT_NE(openForm(), nullptr);
  formKey(KEY_BIT_EXIT);
  EXPECT_EQ(openForm(), nullptr);
  EXPECT_EQ(sWindow().eMode, MODE_MULTI_SELECT);
  EXPECT_EQ(sWindow().eMultiSelectMode, GROUP_MULTI_SELECT_SETWAYPOINTICON);
  // With the handler still set, completing a second time works without starting the selection
  // anew.
  EXPECT_EQ(sWindow().pfnMultiSelectDone, T_NAV_GROUP_vSetWaypointIconForSelectedItems);
  EXPECT_EQ(selection(), (std::vector<std::pair<U16, U16>>{{a, root}}));
  EXPECT_EQ(iconOf(a), 2);
  // Completing again opens the chooser afresh.
  complete();
  ASSERT_NE(openForm(), nullptr);
  // Nothing is carried over from the form that was left: the first category is highlighted and no
  // icon is chosen yet.
  EXPECT_EQ(openForm()->pEditFields[0].highlight, 0);
  EXPECT_EQ(openForm()->pEditFields[1].value_string[0], 0);
}

TEST_F(WptOps, SetIconChangesSelectedWaypointsAndGroupHeadersOnly) {
  vSetEditMenuChange(FALSE);
  const U16 g = group("G", root);
  const U16 inG = wp("IN", false, g, 1);
  const U16 a = wp("A", false, root, 2);
  const U16 r = route("R", {a}, root);
  const U16 mob = mobWaypoint(root);
  T_NAV_GROUP_vSelectMultipleAndExport(0);
  select(root, a);
  select(root, g);
  select(root, r);
  select(root, mob);
  // Runs on the current selection, whatever mode made it, and is called directly instead of
  // through complete(); the export mode serves here only to collect items.
  T_NAV_GROUP_vSetIconOfSelectedItems(0);
  POPUP_EDIT_WINDOW* pForm = openForm();
  ASSERT_NE(pForm, nullptr);
  EXPECT_EQ(pForm->parent.strTitle, Set_Icon);
  EXPECT_EQ(pForm->parent.nHeight, 148);
  EXPECT_EQ(pForm->pEditFields[0].type, EDIT_TYPE_ICON);
  for (int i = 0; i < 5; ++i) left();
  const U8 u8Want = static_cast<U8>(pForm->pEditFields[0].value_string[0]);
  // The three guards rule out an empty field and the defaults of waypoints (2) and groups (3), so
  // a match below proves that the icon was written.
  ASSERT_NE(u8Want, 0);
  ASSERT_NE(u8Want, 2);
  ASSERT_NE(u8Want, 3);
  down();
  right();
  EXPECT_EQ(openForm(), nullptr);
  EXPECT_EQ(sWindow().eMode, MODE_BROWSE);
  EXPECT_EQ(sSelection().u16Count, 0);
  EXPECT_EQ(iconOf(a), u8Want);
  EXPECT_EQ(iconOf(g), u8Want);
  EXPECT_EQ(iconOf(inG), 2);  // the group's own icon, not its members'
  EXPECT_EQ(iconOf(mob), 30);
  expectSurvivesRestart();
  EXPECT_EQ(iconOf(a), u8Want);
  EXPECT_EQ(iconOf(g), u8Want);
  EXPECT_EQ(iconOf(inG), 2);
}

TEST_F(WptOps, LeavingTheSetIconFormChangesNothing) {
  vSetEditMenuChange(FALSE);
  const U16 a = wp("A", false, root);
  const U16 g = group("G", root);
  T_NAV_GROUP_vSelectMultipleAndExport(0);
  select(root, a);
  select(root, g);
  T_NAV_GROUP_vSetIconOfSelectedItems(0);
  // Exit drops the form before anything is saved, so the waypoint keeps 2 and the group 3.
  formKey(KEY_BIT_EXIT);
  EXPECT_EQ(openForm(), nullptr);
  EXPECT_EQ(iconOf(a), 2);
  EXPECT_EQ(iconOf(g), 3);
}

}  // namespace
