// Tests of the navigation-data stream: export layout and order, import framing across
// blocks of any size, the store's state after an import, and the release of the store's
// lock on every path.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <sys/stat.h>
#include <cerrno>
#include <filesystem>
#include <unistd.h>
#include <vector>

#include "nav/t_nav_data_stream.h"
#include "nav/t_nav_group_data.h"
#include "nav/t_nav_nvram_movinand.h"
#include "t_nav_ops_fixture.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_tables.h"
#include "system/version.h"
#include "util/u_safefile.h"
#include "nav/nav_store_edit.h"

namespace {

class NavStream : public NavOps {
 protected:
  using Stream = std::vector<U8>;

  static Stream exportAll(bool bFlat = false, size_t* pnCalls = nullptr) {
    Stream s;
    T_NAV_DATA_vFillBufferInit();
    U8 segment[NAV_DATA_SEGMENT_BYTES];
    size_t nCalls = 0;
    for (;;) {
      const U32 n = bFlat ? T_NAV_DATA_u32FillNoGroupBufferSegment(segment) : T_NAV_DATA_u32FillBufferSegment(segment);
      ++nCalls;
      if (n == 0) break;
      EXPECT_LE(n, NAV_DATA_SEGMENT_BYTES);
      s.insert(s.end(), segment, segment + n);
    }
    if (pnCalls != nullptr) *pnCalls = nCalls;
    return s;
  }

  // Imports the stream in blocks of nBlock bytes; the last block is padded with 0x1A as
  // the transfer does.
  static void importAll(const Stream& s, size_t nBlock = NAV_DATA_SEGMENT_BYTES) {
    T_NAV_DATA_vSaveBufferInit();
    for (size_t pos = 0; pos < s.size(); pos += nBlock) {
      std::vector<U8> block(nBlock, 0x1A);
      std::copy(s.begin() + pos, s.begin() + std::min(s.size(), pos + nBlock), block.begin());
      T_NAV_DATA_vSaveBufferSegment(block.data(), static_cast<U32>(nBlock));
    }
    T_NAV_DATA_vSaveBufferSegment(nullptr, 0);
    T_NAV_DATA_vSaveBufferFree();
  }

  static void addTrack(U16 u16Points) {
    auto pTrack = std::make_unique<TRACK>();
    std::memset(pTrack.get(), 0, sizeof(TRACK));
    TRACK_HEADER& h = pTrack->sHeader;
    h.u16Count = static_cast<U16>(u16Points + 1);
    h.ptFirst = {1000, 2000};
    S32 x = 1000, y = 2000;
    for (U16 i = 0; i < u16Points; ++i) {
      pTrack->aDelta[i] = {static_cast<S16>(10 + i), static_cast<S16>(-5), static_cast<U16>(300 + i)};
      x += 10 + i;
      y -= 5;
    }
    h.ptLast = {x, y};
    h.ptLowerLeft = {1000, y};
    h.ptUpperRight = {x, 2000};
    ASSERT_NE(T_NAV_nAddTrack(pTrack.get(), 1700000100, "TRK", TRUE), NAV_ID_NONE);
  }

  // A small store: two waypoints (one hidden with a high icon), a route over the two, a
  // track and, when asked, a temporary waypoint.
  void fillStore(bool bTemporary = false) {
    WAYPOINT a = waypoint("WP001", 100000, -200000);
    WAYPOINT b = waypoint("WP002", -300000, 400000);
    b.bHide = 1;
    b.u8Icon = 40;
    const U16 u16A = T_NAV_u16WaypointAdd(&a, TRUE, FALSE);
    const U16 u16B = T_NAV_u16WaypointAdd(&b, TRUE, FALSE);
    ASSERT_NE(u16A, NAV_ID_NONE);
    ASSERT_NE(u16B, NAV_ID_NONE);
    if (bTemporary) {
      WAYPOINT t = waypoint("TMP", 5, 5, WPT_STATUS_TEMPORARY);
      T_NAV_u16WaypointAdd(&t, TRUE, FALSE);
    }
    const ROUTE r = route("RT1", {u16A, u16B});
    ASSERT_NE(T_NAV_u16RouteAdd(&r), NAV_ID_NONE);
    addTrack(40);
    // Every item under a root group, as the unit keeps them.
    T_NAV_GROUP_DATA_vInitGroups();
  }

  // The records of a stream as (type, index, record offset) in order.
  struct Rec {
    U8 u8Type;
    U16 u16Index;
    size_t nOffset;
  };
  static std::vector<Rec> records(const Stream& s) {
    std::vector<Rec> v;
    size_t pos = 0;
    while (pos + 8 <= s.size()) {
      const U16 u16Size = static_cast<U16>((s[pos + 2] << 8) | s[pos + 3]);
      v.push_back({s[pos], static_cast<U16>((s[pos + 4] << 8) | s[pos + 5]), pos});
      pos += u16Size == 0 ? NAV_DATA_RECORD_MAX : u16Size;
    }
    EXPECT_EQ(pos, s.size());
    return v;
  }

  // A slot record as sent (network order), with its header's size and version as given.
  static Stream SlotRecord(U16 u16Index, const char* pcName, U16 u16Size = 36, U8 u8Version = 3) {
    WAYPOINT wp = waypoint(pcName, 1, 2);
    NAV_DATA_STRUCTURE_HEADER h{NAV_TYPE_SLOT, u8Version, u16Size, u16Index, 0};
    T_NAV_DATA_vHostToBigEndian(&h, &wp);
    Stream s(reinterpret_cast<U8*>(&h), reinterpret_cast<U8*>(&h) + 8);
    s.insert(s.end(), reinterpret_cast<U8*>(&wp), reinterpret_cast<U8*>(&wp) + sizeof wp);
    s.resize(u16Size < 8 ? 8 : u16Size, 0);
    return s;
  }

  static Stream Cat(std::initializer_list<Stream> parts) {
    Stream s;
    for (const Stream& p : parts) s.insert(s.end(), p.begin(), p.end());
    return s;
  }

  // TRUE when nobody holds the store's lock.
  static bool lockIsFree() { return L_MUTEX_GetOwnerTaskID(RES_NAV_DATA) == 0; }
};

TEST_F(NavStream, EmptyStoreExportsNothingAndReleasesTheLock) {
  T_NAV_vDeleteAllTracksWaypointsRoutes(TRUE);
  // Delete-all may leave a root group; clear the slots for a truly empty store.
  for (U16 i = 0; i < NAV_MAX_SLOTS; ++i) ClearWaypointEntry(i);
  size_t nCalls = 0;
  EXPECT_TRUE(exportAll(false, &nCalls).empty());
  EXPECT_EQ(nCalls, 1u);
  EXPECT_TRUE(lockIsFree());
}

TEST_F(NavStream, FlatExportOfOneWaypointIsItsExactRecord) {
  for (U16 i = 0; i < NAV_MAX_SLOTS; ++i) ClearWaypointEntry(i);
  WAYPOINT wp = waypoint("ABC", 0x01020304, -2);
  wp.bHide = 1;
  wp.u8Icon = 31;
  place(5, wp);
  const Stream s = exportAll(true);
  const Stream expected = {2, 3, 0, 36, 0, 5, 0, 0,                // header
                           1, 0, 0x04, 0xD2,                       // status (hide clear), icon 31 -> 0, depth 1234
                           0x65, 0x53, 0xF1, 0x00,                 // time 1700000000
                           0x01, 0x02, 0x03, 0x04, 0xFF, 0xFF, 0xFF, 0xFE,  // x, y
                           'A', 'B', 'C', 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(s, expected);
  EXPECT_EQ(T_NAV_pGetWaypoint(5)->bHide, 1);  // the table keeps its own bits
  EXPECT_EQ(T_NAV_pGetWaypoint(5)->u8Icon, 31);
}

TEST_F(NavStream, ExportOrderAndTrackRecordLayout) {
  fillStore(true);
  const Stream s = exportAll();
  const std::vector<Rec> v = records(s);
  ASSERT_FALSE(v.empty());
  // Track first, size 0, spanning 129 segments: the next record starts at offset 8 of
  // the 129th.
  EXPECT_EQ(v[0].u8Type, NAV_TYPE_TRACK);
  EXPECT_EQ(s[2], 0);
  EXPECT_EQ(s[3], 0);
  ASSERT_GE(v.size(), 2u);
  EXPECT_EQ(v[1].nOffset, NAV_DATA_RECORD_MAX);
  EXPECT_EQ(v[1].nOffset % NAV_DATA_SEGMENT_BYTES, 8u);
  EXPECT_EQ(v[1].nOffset / NAV_DATA_SEGMENT_BYTES, 128u);
  // Track count and the first step big-endian.
  EXPECT_EQ(s[8], 0);
  EXPECT_EQ(s[9], 41);
  const size_t nFirstDelta = 8 + sizeof(TRACK_HEADER);
  EXPECT_EQ(s[nFirstDelta], 0);
  EXPECT_EQ(s[nFirstDelta + 1], 10);
  EXPECT_EQ(s[nFirstDelta + 2], 0xFF);
  EXPECT_EQ(s[nFirstDelta + 3], 0xFB);
  // Then slots by index, then routes; the temporary waypoint is never sent.
  int nLastType = 0, nLastIndex = -1;
  for (const Rec& r : v) {
    if (r.u8Type != nLastType) nLastIndex = -1;
    EXPECT_GE(r.u8Type, nLastType);
    EXPECT_GT(r.u16Index, nLastIndex);
    nLastType = r.u8Type;
    nLastIndex = r.u16Index;
    if (r.u8Type == NAV_TYPE_SLOT) {
      EXPECT_NE(s[r.nOffset + 8] & 0x3F, WPT_STATUS_TEMPORARY);
    }
  }
  EXPECT_EQ(v.back().u8Type, NAV_TYPE_ROUTE);
  EXPECT_EQ(s[v.back().nOffset + 3], 136);
}

TEST_F(NavStream, ImportRoundTripsInAnyBlockSizeAndRestoresTheCounters) {
  fillStore();
  const Stream s1 = exportAll();
  for (size_t nBlock : {size_t{1024}, size_t{128}, size_t{7}}) {
    SCOPED_TRACE(nBlock);
    importAll(s1, nBlock);
    const Stream s2 = exportAll();
    EXPECT_EQ(s2, s1);
    EXPECT_EQ(T_NAV_TWR_nGetWaypointsUsed(), 2);
    EXPECT_EQ(T_NAV_TWR_nGetRoutesUsed(), 1);
    EXPECT_NE(T_NAV_TWR_pu16GetWaypointsHash()[records(s1)[1].u16Index], 0);
    EXPECT_TRUE(lockIsFree());
  }
  // A garbage collection keeps everything imported (the root was found again).
  T_NAV_GROUP_DATA_vScanGroupForGarbageCollection(T_NAV_GROUP_DATA_nGetRootGroup());
  EXPECT_EQ(exportAll(), s1);
  // The imported items survive a restart from their files.
  T_NAV_vInitTracksWaypointsRoutes();
  EXPECT_EQ(exportAll(), s1);
}

TEST_F(NavStream, ImportFramingAcrossBlocksKeepsLaterDuplicates) {
  for (U16 i = 0; i < NAV_MAX_SLOTS; ++i) ClearWaypointEntry(i);
  // Block 1: 17 slots (the same index twice keeps the later record) and 3 routes fill 1,020
  // bytes; the first 4 header bytes of slot 9 follow and are completed from block 2.
  Stream s = Cat({SlotRecord(1, "FIRST"), SlotRecord(1, "SECOND")});
  for (U16 i = 0; i < 15; ++i) s = Cat({s, SlotRecord(static_cast<U16>(100 + i), "FILL")});
  for (U16 i = 0; i < 3; ++i) {
    const char acName[] = {'R', 'T', static_cast<char>('0' + i), 0};
    ROUTE r = route(acName, {1, 9}, 1700000000 + i);
    NAV_DATA_STRUCTURE_HEADER h{NAV_TYPE_ROUTE, 3, 136, i, 0};
    T_NAV_DATA_vHostToBigEndian(&h, &r);
    s.insert(s.end(), reinterpret_cast<U8*>(&h), reinterpret_cast<U8*>(&h) + 8);
    s.insert(s.end(), reinterpret_cast<U8*>(&r), reinterpret_cast<U8*>(&r) + sizeof r);
  }
  ASSERT_EQ(s.size(), 1020u);
  const Stream s9 = SlotRecord(9, "NINE");
  s.insert(s.end(), s9.begin(), s9.begin() + 4);
  Stream block2 = Cat({Stream(s9.begin() + 4, s9.end()), SlotRecord(10, "TEN")});
  block2.resize(1024, 0x1A);

  T_NAV_DATA_vSaveBufferInit();
  T_NAV_DATA_vSaveBufferSegment(s.data(), 1024);
  T_NAV_DATA_vSaveBufferSegment(block2.data(), 1024);
  EXPECT_EQ(T_NAV_DATA_eSaveBufferApply(), NAV_IMPORT_APPLIED);

  EXPECT_STREQ(T_NAV_pGetWaypoint(1)->sName, "SECOND");
  EXPECT_STREQ(T_NAV_pGetWaypoint(9)->sName, "NINE");
  EXPECT_STREQ(T_NAV_pGetWaypoint(10)->sName, "TEN");
  EXPECT_EQ(T_NAV_TWR_nGetRoutesUsed(), 3);
  EXPECT_TRUE(lockIsFree());
}

// Only a stream that parses whole and valid may replace the store: anything else is refused
// and every item stays, in memory and on flash.
TEST_F(NavStream, ImportOfAnythingButAWholeValidStreamIsRefused) {
  fillStore();
  const Stream good = exportAll();
  const Stream slot = SlotRecord(7, "SEVEN");
  Stream random(3 * 1024);
  U32 u32Seed = 12345;
  for (U8& b : random) {
    u32Seed = u32Seed * 1103515245u + 12345u;
    b = static_cast<U8>(u32Seed >> 16);
  }
  WAYPOINT far = waypoint("FAR", 0, 0);
  far.pt.y = 80000000;  // beyond the projection
  NAV_DATA_STRUCTURE_HEADER hFar{NAV_TYPE_SLOT, 3, 36, 7, 0};
  T_NAV_DATA_vHostToBigEndian(&hFar, &far);
  Stream farSlot(reinterpret_cast<U8*>(&hFar), reinterpret_cast<U8*>(&hFar) + 8);
  farSlot.insert(farSlot.end(), reinterpret_cast<U8*>(&far), reinterpret_cast<U8*>(&far) + sizeof far);
  ROUTE r = route("LONG", {1, 2});
  r.nCount = 51;
  NAV_DATA_STRUCTURE_HEADER hRoute{NAV_TYPE_ROUTE, 3, 136, 0, 0};
  T_NAV_DATA_vHostToBigEndian(&hRoute, &r);
  Stream longRoute(reinterpret_cast<U8*>(&hRoute), reinterpret_cast<U8*>(&hRoute) + 8);
  longRoute.insert(longRoute.end(), reinterpret_cast<U8*>(&r), reinterpret_cast<U8*>(&r) + sizeof r);
  Stream cutInPadding = Cat({slot, Stream(slot.begin(), slot.begin() + 14)});  // 50 bytes
  const struct {
    const char* pcCase;
    Stream stream;
  } cases[] = {
      {"random bytes", random},
      {"a valid export cut to 50 bytes", Stream(good.begin(), good.begin() + 50)},
      {"a valid export cut inside its last record", Stream(good.begin(), good.end() - 20)},
      {"a slot cut short and padded", cutInPadding},
      {"a wrong size", Cat({slot, SlotRecord(3, "BADSIZE", 40)})},
      {"an unknown version", Cat({slot, SlotRecord(4, "NEWER", 36, 9)})},
      {"a size below the header", Cat({slot, Stream{2, 3, 0, 4, 0, 7, 0, 0}})},
      {"an unknown type", Cat({slot, Stream{9, 3, 0, 36}, Stream(32, 0)})},
      {"a slot index out of range", SlotRecord(3000, "OUT")},
      {"a position out of range", farSlot},
      {"a route with 51 points", longRoute},
      {"bytes after the last record", Cat({slot, Stream{1, 2, 3}})},
      {"a block of padding after the stream", Cat({slot, Stream(1024, 0x1A)})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pcCase);
    Stream padded = c.stream;
    padded.resize((padded.size() + 127) / 128 * 128, 0x1A);
    T_NAV_DATA_vSaveBufferInit();
    T_NAV_DATA_vSaveBufferSegment(padded.data(), static_cast<U32>(padded.size()));
    EXPECT_EQ(T_NAV_DATA_eSaveBufferApply(), NAV_IMPORT_REFUSED);
    EXPECT_TRUE(lockIsFree());
    EXPECT_EQ(exportAll(), good);
  }
  T_NAV_vInitTracksWaypointsRoutes();
  EXPECT_EQ(exportAll(), good);
  // The good stream, padded as the transfer does, is taken.
  Stream padded = Cat({slot});
  padded.resize(128, 0x1A);
  T_NAV_DATA_vSaveBufferInit();
  T_NAV_DATA_vSaveBufferSegment(padded.data(), 128);
  EXPECT_EQ(T_NAV_DATA_eSaveBufferApply(), NAV_IMPORT_APPLIED);
  EXPECT_STREQ(T_NAV_pGetWaypoint(7)->sName, "SEVEN");
  EXPECT_EQ(T_NAV_TWR_nGetWaypointsUsed(), 1);
}

TEST_F(NavStream, AbortedTransfersReleaseTheLock) {
  fillStore();
  T_NAV_DATA_vFillBufferInit();
  U8 segment[NAV_DATA_SEGMENT_BYTES];
  EXPECT_EQ(T_NAV_DATA_u32FillBufferSegment(segment), NAV_DATA_SEGMENT_BYTES);
  EXPECT_FALSE(lockIsFree());
  T_NAV_DATA_vFillBufferAbort();
  EXPECT_TRUE(lockIsFree());
  EXPECT_EQ(T_NAV_DATA_u32FillBufferSegment(segment), 0u);  // no export running

  // An import cut off mid-record is refused whole.
  const Stream s = exportAll();
  T_NAV_DATA_vSaveBufferInit();
  T_NAV_DATA_vSaveBufferSegment(s.data(), static_cast<U32>(NAV_DATA_RECORD_MAX + 36 + 10));
  EXPECT_EQ(T_NAV_DATA_eSaveBufferApply(), NAV_IMPORT_REFUSED);
  EXPECT_EQ(T_NAV_DATA_eSaveBufferApply(), NAV_IMPORT_NONE);  // a second end does nothing
  EXPECT_TRUE(lockIsFree());
  EXPECT_EQ(exportAll(), s);
}

// A staged import touches nothing until its end: dropped, or spoiled by a stream longer than a
// full store gives, it leaves every item exactly as it was.
TEST_F(NavStream, FailedStagedImportLeavesTheStoreAsItWas) {
  fillStore();
  const Stream s1 = exportAll();
  Stream other = s1;
  other[8 + 1] ^= 0x01;  // a different track count
  T_NAV_DATA_vSaveBufferInit();
  T_NAV_DATA_vSaveBufferSegment(other.data(), static_cast<U32>(other.size()));
  EXPECT_EQ(exportAll(), s1);  // staged, not stored
  EXPECT_TRUE(lockIsFree());
  T_NAV_DATA_vSaveBufferAbort();
  T_NAV_DATA_vSaveBufferFree();  // nothing staged any more
  EXPECT_EQ(exportAll(), s1);

  T_NAV_DATA_vSaveBufferInit();
  S32 s32Room = 0;
  U8* pStage = T_NAV_DATA_pu8SaveBufferStaging(&s32Room);
  ASSERT_NE(pStage, nullptr);
  EXPECT_EQ(s32Room, static_cast<S32>(NAV_DATA_IMPORT_MAX_BYTES));
  std::copy(other.begin(), other.end(), pStage);
  T_NAV_DATA_vSaveBufferStaged(static_cast<U32>(other.size()));
  T_NAV_DATA_vSaveBufferStaged(NAV_DATA_IMPORT_MAX_BYTES);  // past the bound
  T_NAV_DATA_vSaveBufferFree();
  EXPECT_EQ(exportAll(), s1);
  EXPECT_TRUE(lockIsFree());
  T_NAV_vInitTracksWaypointsRoutes();
  EXPECT_EQ(exportAll(), s1);
}

// Write stand-in: counts the writes and fails every one from s_nFailFrom on as a full flash.
std::atomic<int> s_nWrites{0};
std::atomic<int> s_nFailFrom{1 << 30};
ssize_t CountingFlash(int fd, const void* p, size_t n) {
  if (s_nWrites++ >= s_nFailFrom) {
    errno = ENOSPC;
    return -1;
  }
  return ::write(fd, p, n);
}

// An import that cannot be written whole (the flash fills after any number of its writes,
// the last one being the switch's note) changes nothing: the tables, the files and a restart
// all give the old store, and no folder of the import is left.
TEST_F(NavStream, ImportOntoAFullFlashIsAllOrNothing) {
  fillStore();
  const Stream old = exportAll();
  Stream incoming;
  for (U16 i = 0; i < 12; ++i) incoming = Cat({incoming, SlotRecord(static_cast<U16>(20 + i), "NEW")});
  auto importIncoming = [&] {
    T_NAV_DATA_vSaveBufferInit();
    T_NAV_DATA_vSaveBufferSegment(incoming.data(), static_cast<U32>(incoming.size()));
    return T_NAV_DATA_eSaveBufferApply();
  };
  // How many writes a whole import takes.
  s_nWrites = 0;
  s_nFailFrom = 1 << 30;
  U_SAFEFILE_vSetWriteStandIn(CountingFlash);
  ASSERT_EQ(importIncoming(), NAV_IMPORT_APPLIED);
  const int nWrites = s_nWrites;
  U_SAFEFILE_vSetWriteStandIn(nullptr);
  const Stream imported = exportAll();
  ASSERT_NE(imported, old);
  ASSERT_GT(nWrites, 3);
  // Back to the old store, then the import again on a flash that fills.
  T_NAV_DATA_vSaveBufferInit();
  T_NAV_DATA_vSaveBufferSegment(old.data(), static_cast<U32>(old.size()));
  ASSERT_EQ(T_NAV_DATA_eSaveBufferApply(), NAV_IMPORT_APPLIED);
  ASSERT_EQ(exportAll(), old);
  for (int nFailFrom : {0, 1, nWrites / 2, nWrites - 1}) {
    SCOPED_TRACE(nFailFrom);
    s_nWrites = 0;
    s_nFailFrom = nFailFrom;
    U_SAFEFILE_vSetWriteStandIn(CountingFlash);
    EXPECT_EQ(importIncoming(), NAV_IMPORT_FAILED);
    U_SAFEFILE_vSetWriteStandIn(nullptr);
    EXPECT_TRUE(lockIsFree());
    EXPECT_EQ(exportAll(), old);
    for (const char* pcDir : {NAV_DIR_WAYPOINTS, NAV_DIR_ROUTES, NAV_DIR_TRACKS}) {
      EXPECT_FALSE(exists(std::string(pcDir) + NAV_IMPORT_SUFFIX)) << pcDir;
    }
    EXPECT_FALSE(exists(NAV_IMPORT_SWITCH_NOTE));
    T_NAV_vInitTracksWaypointsRoutes();
    EXPECT_EQ(exportAll(), old);
  }
  EXPECT_EQ(importIncoming(), NAV_IMPORT_APPLIED);
  T_NAV_vInitTracksWaypointsRoutes();
  EXPECT_EQ(exportAll(), imported);
}

// A reset during the switch of an import: with the switch noted the next start completes it
// (whichever folders had moved), without the note it drops the import's folders.
TEST_F(NavStream, StartFinishesANotedImportSwitchAndDropsAnUnnotedOne) {
  namespace fs = std::filesystem;
  const std::vector<fs::path> dirs = {host(NAV_DIR_WAYPOINTS), host(NAV_DIR_ROUTES), host(NAV_DIR_TRACKS)};
  auto aside = [](const fs::path& d, const char* pcSuffix) { return fs::path(d.string() + pcSuffix); };
  // Store a and store b, each kept as a copy of its folders.
  auto keep = [&](const char* pcName) {
    fs::create_directories(host(pcName));
    for (const fs::path& d : dirs) fs::copy(d, host(pcName) / d.filename(), fs::copy_options::recursive);
  };
  fillStore();
  const Stream a = exportAll();
  keep("/keep-a");
  Stream incoming;
  for (U16 i = 0; i < 4; ++i) incoming = Cat({incoming, SlotRecord(static_cast<U16>(30 + i), "BBB")});
  T_NAV_DATA_vSaveBufferInit();
  T_NAV_DATA_vSaveBufferSegment(incoming.data(), static_cast<U32>(incoming.size()));
  ASSERT_EQ(T_NAV_DATA_eSaveBufferApply(), NAV_IMPORT_APPLIED);
  const Stream b = exportAll();
  ASSERT_NE(a, b);
  keep("/keep-b");
  const struct {
    const char* pcCase;
    bool bNoted;
    bool bWaypointsSwitched;  // the first folder was switched before the reset
  } cases[] = {{"noted, none switched", true, false}, {"noted, one switched", true, true}, {"not noted", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pcCase);
    // Store a in the store's folders, store b in the import's.
    for (const fs::path& d : dirs) {
      fs::remove_all(d);
      fs::copy(host("/keep-a") / d.filename(), d);
      fs::copy(host("/keep-b") / d.filename(), aside(d, NAV_IMPORT_SUFFIX));
    }
    if (c.bWaypointsSwitched) {
      fs::rename(dirs[0], aside(dirs[0], ".old"));
      fs::rename(aside(dirs[0], NAV_IMPORT_SUFFIX), dirs[0]);
    }
    if (c.bNoted) writeFile(NAV_IMPORT_SWITCH_NOTE, {'x'});
    T_NAV_vInitTracksWaypointsRoutes();
    EXPECT_EQ(exportAll(), c.bNoted ? b : a);
    EXPECT_FALSE(exists(NAV_IMPORT_SWITCH_NOTE));
    for (const fs::path& d : dirs) {
      EXPECT_FALSE(fs::exists(aside(d, NAV_IMPORT_SUFFIX))) << d;
      EXPECT_FALSE(fs::exists(aside(d, ".old"))) << d;
    }
  }
}

// A start with nothing changed writes and removes no item file (no flash wear, and nothing to
// fail on a read-only folder), also when the start takes the upgrade path (settings of a unit
// that was never shut down cleanly): the group slots come out as they were.
TEST_F(NavStream, AStartOfAnUnchangedStoreWritesNothing) {
  namespace fs = std::filesystem;
  fillStore();
  T_NAV_vInitTracksWaypointsRoutes();
  const Stream s = exportAll();
  auto identities = [&] {
    std::vector<std::pair<std::string, ino_t>> v;
    for (const char* pcDir : {NAV_DIR_WAYPOINTS, NAV_DIR_ROUTES, NAV_DIR_TRACKS}) {
      for (const auto& e : fs::directory_iterator(host(pcDir))) {
        struct stat st {};
        stat(e.path().c_str(), &st);
        v.emplace_back(e.path().string(), st.st_ino);
      }
    }
    std::sort(v.begin(), v.end());
    return v;
  };
  for (bool bFlatRebuild : {false, true}) {
    SCOPED_TRACE(bFlatRebuild ? "upgrade path" : "root found");
    if (bFlatRebuild) {
      H_DATABASE_vInit();  // no version or operating-time settings: the start upgrades
      setRunState(3);
    } else {
      H_DATABASE_bUpdateValueU32(FCID_SFVR, VERSION_u32Number, 2);
      H_DATABASE_bUpdateValueU32(FCID_SAGE, 600, 2);
      H_DATABASE_bUpdateValueU32(FCID_SAGS, 600, 2);
    }
    VERSION_bDetectVersionChange();
    ASSERT_EQ(VERSION_bIsUpgradingToGroupedWaypointManagement(), bFlatRebuild ? TRUE : FALSE);
    const auto before = identities();
    ASSERT_FALSE(before.empty());
    s_nWrites = 0;
    s_nFailFrom = 0;  // every write would fail
    U_SAFEFILE_vSetWriteStandIn(CountingFlash);
    T_NAV_vInitTracksWaypointsRoutes();
    T_NAV_vInitTracksWaypointsRoutes();
    U_SAFEFILE_vSetWriteStandIn(nullptr);
    EXPECT_EQ(s_nWrites, 0);
    EXPECT_EQ(identities(), before);
    EXPECT_EQ(exportAll(), s);
  }
  H_DATABASE_bUpdateValueU32(FCID_SFVR, VERSION_u32Number, 2);
  H_DATABASE_bUpdateValueU32(FCID_SAGE, 600, 2);
  H_DATABASE_bUpdateValueU32(FCID_SAGS, 600, 2);
  VERSION_bDetectVersionChange();
}

// The bound fits the largest stream: every track full, every slot and route in use.
TEST(NavStreamBound, HoldsAFullStoreInWholeSegments) {
  EXPECT_EQ(NAV_DATA_IMPORT_MAX_BYTES % NAV_DATA_SEGMENT_BYTES, 0u);
  EXPECT_GE(NAV_DATA_IMPORT_MAX_BYTES, 50u * (8 + sizeof(TRACK)) + 3000u * 36 + 50u * 136);
  EXPECT_LT(NAV_DATA_IMPORT_MAX_BYTES, 50u * (8 + sizeof(TRACK)) + 3000u * 36 + 50u * 136 + 1024);
}

// A stream without group records (the flat export, or a PC tool's) keeps every item: they
// join the fresh root instead of being collected as unlinked.
TEST_F(NavStream, FlatStreamRoundTripsEveryItemAlsoAfterARestart) {
  fillStore();
  WAYPOINT c = waypoint("WP003", 700000, 800000);
  ASSERT_NE(T_NAV_u16WaypointAdd(&c, TRUE, FALSE), NAV_ID_NONE);
  const Stream f1 = exportAll(true);
  const S32 nWaypoints = T_NAV_TWR_nGetWaypointsUsed();
  importAll(f1);
  EXPECT_EQ(T_NAV_TWR_nGetWaypointsUsed(), nWaypoints);
  EXPECT_EQ(T_NAV_TWR_nGetRoutesUsed(), 1);
  EXPECT_EQ(exportAll(true), f1);
  // Every item hangs under the root, so a collection keeps them.
  for (const Rec& r : records(f1)) {
    if (r.u8Type == NAV_TYPE_SLOT) {
      EXPECT_TRUE(T_NAV_GROUP_DATA_bIsInAnyGroup(r.u16Index)) << r.u16Index;
    }
  }
  T_NAV_GROUP_DATA_vScanGroupForGarbageCollection(T_NAV_GROUP_DATA_nGetRootGroup());
  EXPECT_EQ(exportAll(true), f1);
  T_NAV_vInitTracksWaypointsRoutes();
  EXPECT_EQ(exportAll(true), f1);
  // The grouped export of the result imports back byte for byte as well.
  const Stream g1 = exportAll();
  importAll(g1);
  EXPECT_EQ(exportAll(), g1);
  T_NAV_vInitTracksWaypointsRoutes();
  EXPECT_EQ(exportAll(), g1);
}

}  // namespace
