// Writes the full navigation store of full_store.h (the one bench/nav_overlay_bench draws)
// into UNIT_ROOT through the store's own save functions, for measuring a running unit with
// it, around the position given (default 45.1234 -93.4567, where tests/data GPS logs are not: pass the feed's
// position to see the store around the boat).
//   nav_full_store [LAT LON]
// The running unit keeps its group tree in the waypoint slots: at start-up it builds the Home
// group and links every item of a store without one into it, which takes a header, a locked
// body and a body for every 12 items. So the store holds 2,750 waypoints rather than 3,000,
// which leaves the tree its 240 slots and 10 to spare; with every slot a waypoint the unit
// finds no room for Home and its waypoint manager lists nothing.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "full_store.h"
#include "nav/nv_math.h"
#include "nav/t_nav_nvram_movinand.h"
#include "system/data_types.h"
#include "system/h_database.h"
#include "tasklayer/l_mem.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_sema.h"

constexpr U16 kWaypoints = 2750;
static_assert(kWaypoints + 2 + (kWaypoints + NAV_MAX_ROUTES + NAV_MAX_TRACKS + 11) / 12 <= NAV_MAX_SLOTS);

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

  FullStore store(centre);
  int nFailed = 0;
  for (U16 i = 0; i < kWaypoints; ++i) {
    WAYPOINT w;
    store.Waypoint(i, &w);
    if (!T_NAV_NVRAM_bSaveWaypoint(&w, i, TRUE)) ++nFailed;
  }
  for (U16 k = 0; k < NAV_MAX_ROUTES; ++k) {
    ROUTE r;
    FullStore::Route(k, &r, kWaypoints);
    if (!T_NAV_NVRAM_bSaveRoute(&r, k, TRUE)) ++nFailed;
  }
  auto pTrack = std::make_unique<TRACK>();
  for (U16 k = 0; k < NAV_MAX_TRACKS; ++k) {
    store.Track(k, pTrack.get());
    if (!T_NAV_NVRAM_bSaveTrack(pTrack.get(), k, TRUE)) ++nFailed;
  }
  if (nFailed != 0) {
    std::fprintf(stderr, "nav_full_store: %d items not written\n", nFailed);
    return 1;
  }
  std::printf("nav_full_store: %u waypoints, %u routes, %u tracks written\n", static_cast<unsigned>(kWaypoints),
              static_cast<unsigned>(NAV_MAX_ROUTES), static_cast<unsigned>(NAV_MAX_TRACKS));
  return 0;
}
