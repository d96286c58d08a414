// Route and saved-track operations: entries on each side of the separator, time stamps and
// empty routes, deletion, the newest routes through a waypoint, comparisons; track names,
// appearance keys by name, deletion, renaming and the visible-track scan.
#include <set>

#include "nav/nv_math.h"
#include "nav/u_nav_track.h"
#include "t_nav_ops_fixture.h"

namespace {

// Runs the route and saved-track operations against tables that start out empty, and checks the
// indexes they return together with what they leave in memory, in the files and in the data store.
// Routes are saved straight into chosen entries where a test needs a certain layout, and go
// through the add calls where the choice of entry or the time stamp is the point. Shared routes
// fill from the bottom and not-shared ones from the top, so the bounds must be recomputed after
// direct saves before a free entry is looked for. The track tests add copies of one small track
// built in their set-up, and read its look back from keys that pack several tracks into one value.
TEST_F(NavOps, RouteEntriesComeFromEachEndAndNeverFromTheSeparator) {
  EXPECT_EQ(T_NAV_u16FindAvailableRoute(FALSE), 0);
  EXPECT_EQ(T_NAV_u16FindAvailableRoute(TRUE), 49);
  S16 nMaxShare, nMinLock, nSeparator;
  T_NAV_TWR_vGetRouteBounds(&nMaxShare, &nMinLock, &nSeparator);
  // An empty table has -1 here. Looking for a shared entry has already moved the bound to the
  // entry handed out, though no route was saved there.
  EXPECT_EQ(nMaxShare, 0);
  EXPECT_EQ(nMinLock, 49);
  EXPECT_EQ(nSeparator, 24);

  // Shared 0..24 and not shared 26..49 in use: entry 25 stands on the separator.
  for (U16 n = 0; n < NAV_MAX_ROUTES; ++n) {
    if (n == 25) continue;
    const ROUTE r = route("R", {1}, 5, n > 25);
    T_NAV_bSaveRoute(n, &r, FALSE);
  }
  T_NAV_TWR_vStatisticRouteStore(TRUE);
  T_NAV_TWR_vGetRouteBounds(&nMaxShare, &nMinLock, &nSeparator);
  // Halfway between the highest shared entry and the lowest not-shared one: (24 + 26) / 2 = 25.
  // The checks below mean nothing with another separator, so the test stops here if it differs.
  ASSERT_EQ(nSeparator, 25);
  EXPECT_EQ(T_NAV_u16FindAvailableRoute(FALSE), NAV_ID_NONE);
  EXPECT_EQ(T_NAV_u16FindAvailableRoute(TRUE), NAV_ID_NONE);
  const ROUTE r = route("X", {1});
  EXPECT_EQ(T_NAV_nAddRoute(&r), NAV_ID_NONE);
  // The refused add leaves the count alone: 50 entries less the free one on the separator.
  EXPECT_EQ(T_NAV_TWR_nGetRoutesUsed(), 49);
}

TEST_F(NavOps, AddedRoutesAreStampedWrittenAndPublished) {
  const ROUTE empty = route("E", {}, 0);
  // No time to be had and no points: an index comes back but nothing is kept.
  const U16 u16Empty = T_NAV_nAddRoute(&empty);
  EXPECT_EQ(u16Empty, 0);
  EXPECT_EQ(T_NAV_pGetRoute(0)->u32DateTime, 0u);
  EXPECT_FALSE(exists(routePath(0)));
  EXPECT_EQ(T_NAV_TWR_nGetRoutesUsed(), 0);

  // From here on a route that comes without a time can be stamped.
  setNow();
  const U16 u16Index = T_NAV_nAddRoute(&empty);  // named and saved without points: kept
  EXPECT_EQ(T_NAV_pGetRoute(u16Index)->u32DateTime, NOW);
  EXPECT_TRUE(exists(routePath(u16Index)));
  EXPECT_EQ(fetchU32(FCID_CLRT), u16Index);
  EXPECT_EQ(T_NAV_TWR_nGetRoutesUsed(), 1);
  const ROUTE locked = route("L", {3, 4}, 99, true);
  const U16 u16Locked = T_NAV_u16RouteAdd(&locked);
  EXPECT_EQ(u16Locked, 49);
  // A route that brings its own time keeps it; only a zero time is replaced by the current one.
  EXPECT_EQ(T_NAV_pGetRoute(49)->u32DateTime, 99u);
  // One past the highest index in use, so entry 49 gives 50.
  EXPECT_EQ(T_NAV_TWR_u16GetMaxUsedRoute(), 50);

  // Index 50 is just beyond the table, and entry 10 below is free: both are refused.
  EXPECT_FALSE(T_NAV_bDeleteRoute(50, FALSE));
  EXPECT_FALSE(T_NAV_bDeleteRoute(10, FALSE));
  EXPECT_TRUE(T_NAV_bDeleteRoute(49, FALSE));
  EXPECT_FALSE(exists(routePath(49)));
  const ROUTE zero = {};
  // The whole entry is cleared, name and points included, since a free entry is all zero.
  EXPECT_EQ(std::memcmp(T_NAV_pGetRoute(49), &zero, sizeof zero), 0);
  EXPECT_EQ(T_NAV_TWR_nGetRoutesUsed(), 1);
  EXPECT_EQ(T_NAV_TWR_u16GetMaxUsedRoute(), 0);  // the kept route has no points
  S16 nMaxShare, nMinLock, nSeparator;
  T_NAV_TWR_vGetRouteBounds(&nMaxShare, &nMinLock, &nSeparator);  // recomputed by the delete
  EXPECT_EQ(std::vector<S16>({nMaxShare, nMinLock, nSeparator}), (std::vector<S16>{0, 49, 24}));
}

TEST_F(NavOps, RoutesThroughAWaypointKeepTheFourNewestAndTheLastThatFellBelow) {
  // The index in this array is the route's entry, so table order and age differ.
  const U32 times[] = {10, 30, 20, 50, 40, 5, 35};
  for (U16 n = 0; n < std::size(times); ++n) {
    const ROUTE r = route("R", {1, 5}, times[n]);
    T_NAV_bSaveRoute(n, &r, FALSE);
  }
  // Newest of them all, but it does not pass waypoint 5 and so must stay out of the first result.
  const ROUTE other = route("O", {6}, 100);
  T_NAV_bSaveRoute(20, &other, FALSE);
  S32 anRoutes[5];
  EXPECT_EQ(T_NAV_vGetRoutesUsingWaypoint(5, anRoutes), 5u);
  // Times 50, 40, 35 and 30 put routes 3, 4, 6 and 1 in front. Route 6 is the last to enter the
  // four and pushes out route 2 (time 20), which stands in the fifth place. Routes 0 and 5 also
  // pass the waypoint but are not reported.
  EXPECT_EQ(std::vector<S32>(anRoutes, anRoutes + 5), (std::vector<S32>{3, 4, 6, 1, 2}));
  EXPECT_EQ(T_NAV_vGetRoutesUsingWaypoint(6, anRoutes), 1u);
  // Places without a route are filled with -1.
  EXPECT_EQ(std::vector<S32>(anRoutes, anRoutes + 5), (std::vector<S32>{20, -1, -1, -1, -1}));
}

TEST_F(NavOps, LastRouteStartingAtAWaypointIsTheNewestVisibleOne) {
  ROUTE hidden = route("HIDDEN", {7, 1}, 90);
  hidden.bHide = 1;
  const ROUTE a = route("OLDER", {7, 2}, 50);
  const ROUTE b = route("NEWER", {7, 3}, 60);
  const ROUTE c = route("TIE", {7, 4}, 60);
  const ROUTE elsewhere = route("ELSE", {8, 7}, 99);
  T_NAV_bSaveRoute(0, &hidden, FALSE);
  T_NAV_bSaveRoute(1, &a, FALSE);
  T_NAV_bSaveRoute(2, &b, FALSE);
  T_NAV_bSaveRoute(3, &c, FALSE);
  T_NAV_bSaveRoute(4, &elsewhere, FALSE);
  // Route 0 is newer but hidden, and route 4 only passes 7 as its second point. Routes 2 and 3 tie
  // at time 60, and the lower index wins.
  EXPECT_EQ(T_NAV_TWR_s32GetIndexOfLastRouteStartingAt(7), 2);
  char acName[24] = {};
  EXPECT_TRUE(T_NAV_TWR_bGetNameOfLastRouteStartingAt(7, acName));
  EXPECT_STREQ(acName, "NEWER");
  // Free entries are all zero: they start at no waypoint, not even slot 0.
  EXPECT_EQ(T_NAV_TWR_s32GetIndexOfLastRouteStartingAt(0), -1);
  EXPECT_FALSE(T_NAV_TWR_bGetNameOfLastRouteStartingAt(0, acName));
}

TEST_F(NavOps, RouteComparisonsLookAtWhatEachOneNames) {
  const ROUTE base = route("SAME", {1, 2, 3}, 7);
  struct {
    const char* pcWhat;
    ROUTE other;
    bool bFull, bPoints;
  } cases[] = {
      {"equal", base, true, true},
      {"other name", route("OTHER", {1, 2, 3}, 7), false, true},
      {"other time", route("SAME", {1, 2, 3}, 8), false, true},
      {"other point", route("SAME", {1, 2, 4}, 7), false, false},
      {"not shared", route("SAME", {1, 2, 3}, 7, true), false, true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.pcWhat);
    EXPECT_EQ(T_NAV_bCompareRoutes(&base, &c.other), c.bFull);
    EXPECT_EQ(T_NAV_bCompareRoutesEX(&base, &c.other, nullptr), c.bFull);
    // Each case overwrites entry 9, so the two searches below have a single candidate.
    T_NAV_bSaveRoute(9, &c.other, FALSE);
    EXPECT_EQ(T_NAV_u16FindRoute(&base), c.bFull ? 9 : NAV_ID_NONE);
    // The search by points ignores name, time and sharing; only the case with a different point
    // fails it.
    EXPECT_EQ(T_NAV_u16FindRouteByPts(&base), c.bPoints ? 9 : NAV_ID_NONE);
  }
  ROUTE hidden = base;
  hidden.bHide = 1;
  // The hidden flag takes no part in the comparison.
  EXPECT_TRUE(T_NAV_bCompareRoutes(&base, &hidden));

  // Against a data space the points compare by the waypoints they name there.
  place(1, waypoint("P1", 1, 1));
  place(2, waypoint("P2", 2, 2));
  place(3, waypoint("P3", 3, 3));
  // The same points in reverse order: index 0 holds P3, 1 holds P2 and 2 holds P1. Route {2, 1, 0}
  // in this space therefore names the same points as {1, 2, 3} in the store.
  WAYPOINT space[4] = {*T_NAV_pGetWaypoint(3), *T_NAV_pGetWaypoint(2), *T_NAV_pGetWaypoint(1), {}};
  const NAV_DATA_SPACE data = {space, nullptr, nullptr, 4, 0, 0};
  const ROUTE there = route("SAME", {2, 1, 0}, 7);
  EXPECT_TRUE(T_NAV_bCompareRoutesEX(&base, &there, &data));
  const ROUTE beyond = route("SAME", {2, 1, 9}, 7);  // slot 9 is outside the space
  EXPECT_FALSE(T_NAV_bCompareRoutesEX(&base, &beyond, &data));
}

// ---- Tracks.

class NavTracks : public NavOps {
 protected:
  void SetUp() override {
    NavOps::SetUp();
    pTrack = std::make_unique<TRACK>();
    U_NAV_vClearTrack(&pTrack->sHeader);
    U_NAV_vAddTrackPoint(pTrack.get(), {100, 200}, 0, FALSE);
    U_NAV_vAddTrackPoint(pTrack.get(), {150, 260}, 9, FALSE);
  }
  std::unique_ptr<TRACK> pTrack;
};

TEST_F(NavTracks, SavedTracksTakeTheFirstFreeEntryAndTheDefaultLook) {
  H_DATABASE_bUpdateValueU32(FCID_SNDS, TRACK_STYLE_WIDE_LINE, 2);
  // The value 16 is not given to the tracks as a colour: they get differing colours, all below 15,
  // as checked at the end.
  H_DATABASE_bUpdateValueU32(FCID_SNRC, 16, 2);
  H_DATABASE_bUpdateValueU32(FCID_SNDV, 0x100, 2);  // only the low byte counts: hidden
  std::set<U32> colors;
  for (U16 n = 0; n < NAV_MAX_TRACKS; ++n) {
    // Without a name a track is called by its index plus one in two digits, so entry 0 becomes
    // "01".
    ASSERT_EQ(T_NAV_nAddTrack(pTrack.get(), 1000 + n, n == 1 ? "Named track longer than twenty" : nullptr, FALSE), n);
    EXPECT_EQ(T_NAV_nGetTrackStyle(n), static_cast<U32>(TRACK_STYLE_WIDE_LINE));
    colors.insert(T_NAV_nGetTrackColor(n));
    EXPECT_FALSE(T_NAV_bGetTrackVisibility(n));
  }
  EXPECT_EQ(T_NAV_nAddTrack(pTrack.get(), 1, nullptr, FALSE), NAV_ID_NONE);
  EXPECT_STREQ(T_NAV_pGetTrackHeader(0)->sName, "01");
  EXPECT_STREQ(T_NAV_pGetTrackHeader(2)->sName, "03");
  // Cut to 19 characters and a terminator; the trailing space is the nineteenth.
  EXPECT_STREQ(T_NAV_pGetTrackHeader(1)->sName, "Named track longer ");
  EXPECT_EQ(T_NAV_pGetTrackHeader(2)->u32DateTime, 1002u);
  // The file has its full size although the track holds two points.
  EXPECT_EQ(readFile(trackPath(2)).size(), 131080u);
  EXPECT_GT(colors.size(), 1u);
  EXPECT_LT(*colors.rbegin(), 15u);
}

TEST_F(NavTracks, AppearanceKeysAreChosenByNameAndIndexesBeyondTheTableRefused) {
  EXPECT_TRUE(T_NAV_bGetTrackVisibility(40));  // absent key: visible
  EXPECT_EQ(T_NAV_nGetTrackStyle(40), TRACK_STYLE_ABSENT);
  EXPECT_EQ(T_NAV_nGetTrackColor(40), TRACK_COLOR_ABSENT);
  T_NAV_vSetTrackVisibility(40, FALSE);
  // Each visibility key holds 32 tracks, one bit each: track 40 is bit 8 of the second key. The
  // absent key starts as all ones, so hiding one track leaves its neighbours visible.
  EXPECT_EQ(fetchU32(FCID_SNV2), ~(1u << 8));
  T_NAV_bSetTrackStyle(40, 0x12);  // low 4 bits only
  // Styles and colours take 4 bits each, eight tracks to a key: 40 / 8 = 5 is the sixth key,
  // lowest 4 bits.
  EXPECT_EQ(fetchU32(FCID_SNS6), 0x2u);
  T_NAV_bSetTrackColor(15, 9);
  // Track 15 is the last of the second key, so its colour 9 is shifted up by 28 bits.
  EXPECT_EQ(fetchU32(FCID_SNC2), 0x90000000u);
  EXPECT_EQ(T_NAV_nGetTrackColor(15), 9u);

  for (U16 u16Bad : {U16{50}, U16{63}, U16{0xFFFF}}) {
    T_NAV_bSetTrackStyle(u16Bad, 1);
    T_NAV_bSetTrackColor(u16Bad, 1);
    T_NAV_vSetTrackVisibility(u16Bad, FALSE);
    // An index beyond the table reads as hidden, unlike an entry whose key is absent.
    EXPECT_FALSE(T_NAV_bGetTrackVisibility(u16Bad));
  }
  // The marker value means the key was never created. Index 50 would have fallen into the seventh
  // style and colour keys and 63 into the eighth, both also into the second visibility key.
  EXPECT_EQ(fetchU32(FCID_SNS7), 0xDEADBEEFu);
  EXPECT_EQ(fetchU32(FCID_SNC7), 0xDEADBEEFu);
  EXPECT_EQ(fetchU32(FCID_SNS8), 0xDEADBEEFu);
  EXPECT_EQ(fetchU32(FCID_SNV2), ~(1u << 8));
}

TEST_F(NavTracks, DeletedTracksStartVisibleAndRenamedOnesAreWrittenBack) {
  for (int n = 0; n < 6; ++n) T_NAV_nAddTrack(pTrack.get(), 5, nullptr, FALSE);
  T_NAV_vSetTrackVisibility(5, FALSE);
  T_NAV_vDeleteTrack(5, FALSE);
  EXPECT_TRUE(T_NAV_bGetTrackVisibility(5));
  EXPECT_FALSE(exists(trackPath(5)));
  EXPECT_EQ(T_NAV_pGetTrackHeader(5)->u16Count, 0);

  T_NAV_vRenameTrack(2, "Harbour");
  EXPECT_STREQ(T_NAV_pGetTrackHeader(2)->sName, "Harbour");
  T_NAV_vInitTracksWaypointsRoutes();  // read back from the file
  EXPECT_STREQ(T_NAV_pGetTrackHeader(2)->sName, "Harbour");
  // The rename wrote the track back with its points, not the name alone.
  EXPECT_EQ(T_NAV_pGetTrackHeader(2)->u16Count, 2);

  // A track whose file is gone becomes a free entry when renamed.
  std::remove(host(trackPath(3)).c_str());
  T_NAV_vRenameTrack(3, "Gone");
  EXPECT_EQ(T_NAV_pGetTrackHeader(3)->u16Count, 0);
}

TEST_F(NavTracks, VisibleTrackScanSkipsHiddenOnesAndWrapsTheMeridian) {
  // Track 0 near the centre, 1 hidden, 2 far away, 3 just across the meridian; the rest are
  // free (all zero) and their box holds (0, 0), which is outside the square.
  for (int n = 0; n < 4; ++n) T_NAV_nAddTrack(pTrack.get(), 5, nullptr, FALSE);
  T_NAV_vSetTrackVisibility(1, FALSE);
  // Replaces only the box in a copy of the header, so the track still counts as used.
  const auto setBox = [](U16 u16Index, POINT lowerLeft, POINT upperRight) {
    TRACK_HEADER h = *T_NAV_pGetTrackHeader(u16Index);
    h.ptLowerLeft = lowerLeft;
    h.ptUpperRight = upperRight;
    T_NAV_TWR_vSetTrackHeaderEntry(u16Index, &h);
  };
  setBox(2, {5000000, 5000000}, {5001000, 5001000});
  const POINT centre = {NV_MM_MAX_X - 100, 200};
  // Across the meridian this box begins 200 to the east of the centre (100 up to the edge and 100
  // beyond it) and ends at 500. Compared without wrapping, it would lie almost a whole world away.
  setBox(3, {-NV_MM_MAX_X + 100, 150}, {-NV_MM_MAX_X + 400, 300});
  setBox(0, {NV_MM_MAX_X - 300, 100}, {NV_MM_MAX_X - 200, 300});

  std::vector<S32> found;
  // The scan resumes after this index, so -1 starts it at entry 0, and the same variable must be
  // passed back unchanged.
  S32 nIndex = -1;
  const TRACK_HEADER* pHeader = nullptr;
  while (T_NAV_bScanVisibleTracks(&centre, 1000, &nIndex, &pHeader)) {
    // The header handed out is the table's own entry, not a copy.
    EXPECT_EQ(pHeader, T_NAV_pGetTrackHeader(static_cast<U16>(nIndex)));
    found.push_back(nIndex);
  }
  EXPECT_EQ(found, (std::vector<S32>{0, 3}));
}

}  // namespace
