// Writes a full navigation store into UNIT_ROOT through the store's own save functions, for
// measuring a running unit with it: 3,000 waypoints (half near the centre, half over a wider
// area), 50 routes of 50 points and 50 visible saved tracks of full length, around the
// position given (default 45.1234 -93.4567, where tests/data GPS logs are not: pass the feed's
// position to see the store around the boat).
//   nav_full_store [LAT LON]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>

#include "nav/nv_math.h"
#include "nav/t_nav_nvram_movinand.h"
#include "nav/u_nav_track.h"
#include "system/data_types.h"
#include "system/h_database.h"
#include "tasklayer/l_mem.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_sema.h"

int main(int argc, char** argv) {
  if (std::getenv("UNIT_ROOT") == nullptr) {
    std::fprintf(stderr, "nav_full_store: set UNIT_ROOT to the unit's folder\n");
    return 2;
  }
  POSITION pos{45.1234, -93.4567};
  if (argc == 3) pos = POSITION{std::strtod(argv[1], nullptr), std::strtod(argv[2], nullptr)};
  MUTEX_Init();
  SEMA_Init();
  MEM_Init();
  H_DATABASE_vInit();
  T_NAV_NVRAM_vInit();
  POINT centre{};
  nv_DegrToMeter(&pos, &centre);

  std::mt19937 rng(45);
  auto spread = [&](S32 r) { return std::uniform_int_distribution<S32>(-r, r)(rng); };
  int nFailed = 0;
  for (U16 i = 0; i < NAV_MAX_SLOTS; ++i) {
    WAYPOINT w{};
    w.u8Status = WPT_STATUS_WAYPOINT;
    w.u8Icon = static_cast<U8>(i % 83);
    w.u32DateTime = 1700000000 + i;
    const S32 r = i % 2 == 0 ? 1500 : 20000;
    w.pt = POINT{centre.x + spread(r), centre.y + spread(r)};
    std::snprintf(w.sName, sizeof w.sName, "WP%04u", static_cast<unsigned>(i));
    if (!T_NAV_NVRAM_bSaveWaypoint(&w, i, TRUE)) ++nFailed;
  }
  for (U16 k = 0; k < NAV_MAX_ROUTES; ++k) {
    ROUTE r{};
    r.u32DateTime = 1700000000 + k;
    std::snprintf(r.sName, sizeof r.sName, "Route %u", static_cast<unsigned>(k));
    for (U16 j = 0; j < NAV_MAX_ROUTE_POINTS; ++j) r.anWaypoint[r.nCount++] = static_cast<U16>((k * 61 + j * 7) % 3000);
    if (!T_NAV_NVRAM_bSaveRoute(&r, k, TRUE)) ++nFailed;
  }
  auto pTrack = std::make_unique<TRACK>();
  for (U16 k = 0; k < NAV_MAX_TRACKS; ++k) {
    U_NAV_vClearTrack(&pTrack->sHeader);
    POINT pt{centre.x + spread(3000), centre.y + spread(3000)};
    for (U32 j = 0; j < TRACK_RING_SIZE; ++j) {
      pt.x += spread(6);
      pt.y += spread(6);
      U_NAV_vAddTrackPoint(pTrack.get(), pt, 0, FALSE);
    }
    pTrack->sHeader.u32DateTime = 1700000000 + k;
    if (!T_NAV_NVRAM_bSaveTrack(pTrack.get(), k, TRUE)) ++nFailed;
  }
  if (nFailed != 0) {
    std::fprintf(stderr, "nav_full_store: %d items not written\n", nFailed);
    return 1;
  }
  std::printf("nav_full_store: %u waypoints, %u routes, %u tracks written\n", static_cast<unsigned>(NAV_MAX_SLOTS),
              static_cast<unsigned>(NAV_MAX_ROUTES), static_cast<unsigned>(NAV_MAX_TRACKS));
  return 0;
}
