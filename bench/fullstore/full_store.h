// The full navigation store the chart benchmarks and the running-unit measurements use:
// 3,000 waypoints (half within 1.5 km of the centre, half over 20 km), 50 routes of 50 points
// and 50 tracks of the ring's full length (random walks around the centre). One seeded
// generator makes the same store for every user, as long as the items are asked for in the
// order waypoints, routes, tracks; what a user draws from `Spread` afterwards follows them.
#pragma once

#include <cstdio>
#include <cstring>
#include <random>

#include "nav/u_nav_track.h"
#include "system/data_types.h"

class FullStore {
 public:
  explicit FullStore(POINT centre) : m_centre(centre) {}

  // A uniform offset in [-r, r] from the store's generator.
  S32 Spread(S32 r) { return std::uniform_int_distribution<S32>(-r, r)(m_rng); }

  void Waypoint(U16 i, WAYPOINT* p) {
    std::memset(p, 0, sizeof *p);
    p->u8Status = WPT_STATUS_WAYPOINT;
    p->u8Icon = static_cast<U8>(i % 83);
    p->u32DateTime = 1700000000 + i;
    const S32 r = i % 2 == 0 ? 1500 : 20000;
    p->pt = POINT{m_centre.x + Spread(r), m_centre.y + Spread(r)};
    std::snprintf(p->sName, sizeof p->sName, "WP%04u", static_cast<unsigned>(i));
  }

  // Route k of 50 points through the waypoints of slots 0 to nWaypoints - 1.
  static void Route(U16 k, ROUTE* p, U16 nWaypoints = NAV_MAX_SLOTS) {
    std::memset(p, 0, sizeof *p);
    p->u32DateTime = 1700000000 + k;
    std::snprintf(p->sName, sizeof p->sName, "Route %u", static_cast<unsigned>(k));
    for (U16 j = 0; j < NAV_MAX_ROUTE_POINTS; ++j)
      p->anWaypoint[p->nCount++] = static_cast<U16>((k * 61 + j * 7) % nWaypoints);
  }

  void Track(U16 k, TRACK* p) {
    U_NAV_vClearTrack(&p->sHeader);
    POINT pt{m_centre.x + Spread(3000), m_centre.y + Spread(3000)};
    for (U32 j = 0; j < TRACK_RING_SIZE; ++j) {
      pt.x += Spread(6);
      pt.y += Spread(6);
      U_NAV_vAddTrackPoint(p, pt, 0, FALSE);
    }
    p->sHeader.u32DateTime = 1700000000 + k;
  }

 private:
  POINT m_centre;
  std::mt19937 m_rng{45};
};
