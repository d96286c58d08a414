// Current-track log: base and delta records, gaps, rotation, partial records, bad files.
#include <cstring>
#include <unistd.h>

#include "nav/nv_math.h"
#include "nav/t_nav_nvram_movinand.h"
#include "nav/u_nav_track.h"
#include "nav_store_fixture.h"
#include "util/u_safefile.h"

namespace {

using Bytes = std::vector<U8>;

constexpr const char* NEW_LOG = "/usr/tessil/cr_track/track.2";
constexpr const char* OLD_LOG = "/usr/tessil/cr_track/track.1";

void putU16(Bytes& v, U16 u) {
  v.push_back(static_cast<U8>(u));
  v.push_back(static_cast<U8>(u >> 8));
}

Bytes base(S32 x, S32 y, U16 depth) {
  Bytes v;
  putU16(v, static_cast<U16>(x));
  putU16(v, static_cast<U16>(static_cast<U32>(x) >> 16));
  putU16(v, static_cast<U16>(y));
  putU16(v, static_cast<U16>(static_cast<U32>(y) >> 16));
  putU16(v, depth);
  return v;
}

void delta(Bytes& v, S16 dx, S16 dy, U16 depth) {
  putU16(v, static_cast<U16>(dx));
  putU16(v, static_cast<U16>(dy));
  putU16(v, depth);
}

class TrackLog : public NavStore {
 protected:
  void SetUp() override {
    NavStore::SetUp();
    T_NAV_NVRAM_vInit();
    ring = std::make_unique<TRACK>();
    std::memset(ring.get(), 0, sizeof(TRACK));
  }

  // Adds a point to the ring and logs the steps it made, as the one-second update does.
  void addAndLog(POINT pt, U16 depth, BOOLEAN gap) {
    TRACK_HEADER& h = ring->sHeader;
    const U16 oldCount = h.u16Count;
    const U16 oldFirst = h.u16FirstDelta;
    U_NAV_vAddTrackPoint(ring.get(), pt, depth, gap);
    if (h.u16Count == 1) {
      T_NAV_NVRAM_vAddCurrentTrackPoint(ring.get(), 0, 0xFFFF, FALSE);
      return;
    }
    const U16 newest = static_cast<U16>((h.u16FirstDelta + h.u16Count - 2) % TRACK_RING_SIZE);
    U16 index = static_cast<U16>((oldFirst + oldCount - 1) % TRACK_RING_SIZE);
    for (;;) {
      const BOOLEAN isGap = U_NAV_bTrackDeltaIsGapPoint(ring.get(), index);
      T_NAV_NVRAM_vAddCurrentTrackPoint(ring.get(), index, newest, isGap);
      const U16 last = static_cast<U16>((index + (isGap ? 2 : 0)) % TRACK_RING_SIZE);
      if (last == newest) break;
      index = static_cast<U16>((last + 1) % TRACK_RING_SIZE);
    }
  }

  // Points of a ring in order, with the gap marks.
  static std::vector<std::pair<POINT, TRACKPOINT_TYPE>> points(const TRACK* pTrack) {
    std::vector<std::pair<POINT, TRACKPOINT_TYPE>> v;
    U16 it = 0;
    POINT pt = {};
    U16 depth = 0;
    for (TRACKPOINT_TYPE t; (t = U_NAV_eScanTrack(pTrack, &it, &pt, &depth)) != TRACKPOINT_INVALID;) v.push_back({pt, t});
    return v;
  }

  std::unique_ptr<TRACK> ring;
};

TEST_F(TrackLog, BaseAndDeltaRecordsAreWrittenAndReadBack) {
  addAndLog({100, 200}, 0, FALSE);
  addAndLog({150, 260}, 5, FALSE);
  addAndLog({140, 250}, 6, FALSE);
  Bytes expected = base(100, 200, 0);
  delta(expected, 50, 60, 5);
  delta(expected, -10, -10, 6);
  EXPECT_EQ(readFile(NEW_LOG), expected);
  EXPECT_EQ(T_NAV_NVRAM_s32GetCurrentTrackOffset(), 22);

  auto pBack = std::make_unique<TRACK>();
  T_NAV_NVRAM_vScanCurrentTrack(pBack.get());
  EXPECT_EQ(T_NAV_NVRAM_s32GetCurrentTrackOffset(), 22);
  const auto pts = points(pBack.get());
  ASSERT_EQ(pts.size(), 3u);
  EXPECT_EQ(pts[2].first.x, 140);
  EXPECT_EQ(pts[2].first.y, 250);
  EXPECT_EQ(pBack->sHeader.ptLast.x, ring->sHeader.ptLast.x);
}

TEST_F(TrackLog, GapsInANewFileAndInAnExistingOne) {
  addAndLog({0, 0}, 0, FALSE);
  addAndLog({10, 0}, 1, FALSE);
  addAndLog({500, 500}, 2, TRUE);  // gap logged into a non-empty file: three records
  Bytes expected = base(0, 0, 0);
  delta(expected, 10, 0, 1);
  delta(expected, 0x7FFF, 0x7FFF, 0);
  delta(expected, -0x8000, -0x8000, 0);
  delta(expected, 490, 500, 2);
  EXPECT_EQ(readFile(NEW_LOG), expected);

  T_NAV_NVRAM_vEraseCurrentTrack();
  addAndLog({600, 500}, 4, TRUE);  // a gap that starts a new file
  Bytes fresh = base(600, 500, 4);
  delta(fresh, 0x7FFF, 0x7FFF, 4);
  delta(fresh, -0x8000, -0x8000, 4);
  delta(fresh, 1, 1, 4);
  EXPECT_EQ(readFile(NEW_LOG), fresh);

  // Read back as one ring: track.1 (the old steps) then track.2 beginning with a gap point.
  writeFile(OLD_LOG, expected);
  auto pBack = std::make_unique<TRACK>();
  T_NAV_NVRAM_vScanCurrentTrack(pBack.get());
  const auto pts = points(pBack.get());
  ASSERT_EQ(pts.size(), 4u);
  EXPECT_EQ(pts[2].second, TRACKPOINT_GAP);
  EXPECT_EQ(pts[3].second, TRACKPOINT_GAP);
  EXPECT_EQ(pts[3].first.x, 600);
}

TEST_F(TrackLog, TheFirstPointOfTheRingIsTheBaseWithDepthZero) {
  ring->aDelta[TRACK_RING_SIZE - 1].u16Depth = 999;  // what a read at 0xFFFF would pick up
  addAndLog({7, 8}, 50, FALSE);
  EXPECT_EQ(readFile(NEW_LOG), base(7, 8, 0));
}

TEST_F(TrackLog, AGrownLogRotatesAndStartsWithABasePoint) {
  Bytes big = base(0, 0, 0);
  for (int i = 0; i < TRACK_RING_SIZE; ++i) delta(big, 1, 0, 0);
  ASSERT_GT(big.size(), static_cast<size_t>(NAV_CURRENT_TRACK_ROTATE));
  writeFile(NEW_LOG, big);
  T_NAV_NVRAM_vScanCurrentTrack(ring.get());
  EXPECT_EQ(T_NAV_NVRAM_s32GetCurrentTrackOffset(), static_cast<S32>(big.size()));
  addAndLog({TRACK_RING_SIZE + 3, 0}, 2, FALSE);
  EXPECT_EQ(readFile(OLD_LOG), big);
  EXPECT_EQ(readFile(NEW_LOG), base(TRACK_RING_SIZE + 3, 0, 2));
}

TEST_F(TrackLog, APartialLastRecordIsCutBeforeAppending) {
  Bytes log = base(0, 0, 0);
  delta(log, 5, 5, 1);
  Bytes withTail = log;
  withTail.insert(withTail.end(), {0xAA, 0xBB, 0xCC});
  writeFile(NEW_LOG, withTail);
  T_NAV_NVRAM_vScanCurrentTrack(ring.get());
  EXPECT_EQ(T_NAV_NVRAM_s32GetCurrentTrackOffset(), 16);
  EXPECT_EQ(points(ring.get()).size(), 2u);
  addAndLog({6, 5}, 2, FALSE);
  delta(log, 1, 0, 2);
  EXPECT_EQ(readFile(NEW_LOG), log);
}

TEST_F(TrackLog, BadFilesAreRemovedAndTheOtherIsStillRead) {
  struct Case {
    const char* name;
    Bytes file;
  };
  Bytes gapBase = base(0x7FFF7FFF, 0x12345678, 0);  // a gap marker without its second half
  delta(gapBase, 3, 3, 0);
  Bytes far = base(NV_MM_MAX_X + 1, 0, 0);
  delta(far, 1, 1, 0);
  const Case cases[] = {{"gap base", gapBase}, {"out of range", far}, {"cut base", Bytes{1, 2, 3, 4}}};
  for (const Case& c : cases) {
    Bytes good = base(10, 10, 0);
    delta(good, 1, 1, 0);
    writeFile(OLD_LOG, good);
    writeFile(NEW_LOG, c.file);
    T_NAV_NVRAM_vScanCurrentTrack(ring.get());
    EXPECT_FALSE(exists(NEW_LOG)) << c.name;
    EXPECT_EQ(T_NAV_NVRAM_s32GetCurrentTrackOffset(), 0) << c.name;
    EXPECT_EQ(points(ring.get()).size(), 2u) << c.name;
  }
}

TEST_F(TrackLog, NothingIsReadOrErasedOutsideNormalRun) {
  writeFile(NEW_LOG, base(1, 1, 0));
  setRunState(6);
  ring->sHeader.u16Count = 0;
  T_NAV_NVRAM_vScanCurrentTrack(ring.get());
  T_NAV_NVRAM_vEraseCurrentTrack();
  EXPECT_TRUE(exists(NEW_LOG));
}

}  // namespace

namespace {

int g_nWritesLeft = 0;

// Lets g_nWritesLeft writes through, then fails half-way into the next one with ENOSPC.
ssize_t FillsUp(int fd, const void* p, size_t n) {
  if (g_nWritesLeft-- > 0) return write(fd, p, n);
  if (n > 2) {
    const ssize_t done = write(fd, p, 2);
    if (done > 0) return done;
  }
  errno = ENOSPC;
  return -1;
}

// A full flash during an append: the half record is cut off again, so the log stays on a
// record boundary and later appends read back as whole records.
TEST_F(TrackLog, AFailedAppendLeavesNoTornRecord) {
  addAndLog({0, 0}, 1, FALSE);
  addAndLog({5, 5}, 1, FALSE);
  const Bytes before = readFile(NEW_LOG);
  g_nWritesLeft = 0;
  U_SAFEFILE_vSetWriteStandIn(FillsUp);
  addAndLog({6, 6}, 1, FALSE);
  U_SAFEFILE_vSetWriteStandIn(nullptr);
  EXPECT_EQ(readFile(NEW_LOG), before);
  EXPECT_EQ(T_NAV_NVRAM_s32GetCurrentTrackOffset(), static_cast<S32>(before.size()));
  addAndLog({7, 7}, 1, FALSE);
  EXPECT_EQ(readFile(NEW_LOG).size(), before.size() + 6);
}

// A gap marker whose following records a power cut left out is not read as a step.
TEST_F(TrackLog, ATornGapMarkerIsDroppedAtLoad) {
  Bytes log = base(0, 0, 0);
  delta(log, 5, 5, 1);
  const size_t whole = log.size();
  for (int nCut : {1, 2}) {
    Bytes torn = log;
    delta(torn, 0x7FFF, 0x7FFF, 1);
    if (nCut == 2) delta(torn, static_cast<S16>(-0x8000), static_cast<S16>(-0x8000), 1);
    writeFile(NEW_LOG, torn);
    T_NAV_NVRAM_vScanCurrentTrack(ring.get());
    EXPECT_EQ(points(ring.get()).size(), 2u) << nCut;
    EXPECT_EQ(T_NAV_NVRAM_s32GetCurrentTrackOffset(), static_cast<S32>(whole)) << nCut;
    EXPECT_EQ(readFile(NEW_LOG).size(), whole) << nCut;
  }
}

// A power cut can leave an append's length without its bytes: the zero records at the end
// are not read as steps, and the next append goes where they began.
TEST_F(TrackLog, ATailOfZeroRecordsIsDroppedAtLoad) {
  Bytes log = base(0, 0, 0);
  delta(log, 5, 5, 1);
  Bytes zeroTail = log;
  zeroTail.insert(zeroTail.end(), 3 * 6 + 2, 0);  // three zero records and a torn one
  writeFile(NEW_LOG, zeroTail);
  T_NAV_NVRAM_vScanCurrentTrack(ring.get());
  EXPECT_EQ(points(ring.get()).size(), 2u);
  EXPECT_EQ(T_NAV_NVRAM_s32GetCurrentTrackOffset(), static_cast<S32>(log.size()));
  EXPECT_EQ(readFile(NEW_LOG), log);
}

}  // namespace
