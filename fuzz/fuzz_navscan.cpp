// Fuzz target: the start-up scan of the navigation item files. The input is a list of
// files, each [directory selector and name][length, 2 bytes little-endian][bytes]; they are
// written into the waypoint, route and track directories and read back into tables that
// sit alone on the heap, so a record stored with the wrong stride or index shows at once.
// The saved tracks found are then loaded through the track buffer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "fuzz_env.h"
#include "nav/nv_math.h"
#include "nav/t_nav_nvram_movinand.h"

static const char* const s_apcDirs[3] = {NAV_DIR_WAYPOINTS, NAV_DIR_ROUTES, NAV_DIR_TRACKS};

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FUZZ_vSetUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size) {
  T_NAV_NVRAM_vInit();
  size_t pos = 0;
  for (int nFiles = 0; nFiles < 16 && pos + 3 <= size; ++nFiles) {
    const unsigned dir = pData[pos] % 3;
    const unsigned name = pData[pos] / 3;
    size_t len = pData[pos + 1] | (pData[pos + 2] << 8);
    pos += 3;
    if (len > size - pos) len = size - pos;
    char acPath[64];
    std::snprintf(acPath, sizeof acPath, "%s/%u", s_apcDirs[dir], name);
    FUZZ_vWrite(acPath, pData + pos, len);
    pos += len;
  }
  auto pWaypoints = std::make_unique<WAYPOINT[]>(NAV_MAX_SLOTS);
  auto pRoutes = std::make_unique<ROUTE[]>(NAV_MAX_ROUTES);
  auto pTracks = std::make_unique<TRACK_HEADER[]>(NAV_MAX_TRACKS);
  S32 nHighest = 0;
  T_NAV_NVRAM_vScan(pTracks.get(), pWaypoints.get(), &nHighest, pRoutes.get());
  if (nHighest < 0 || nHighest > NAV_MAX_SLOTS) std::abort();
  for (U16 i = 0; i < NAV_MAX_ROUTES; ++i) {
    if (pRoutes[i].nCount > NAV_MAX_ROUTE_POINTS) std::abort();
    for (U32 k = 0; k < pRoutes[i].nCount; ++k) {
      if (pRoutes[i].anWaypoint[k] >= NAV_MAX_SLOTS) std::abort();
    }
  }
  for (U16 i = 0; i < NAV_MAX_TRACKS; ++i) {
    if (pTracks[i].u16Count > TRACK_MAX_COUNT) std::abort();
    if (pTracks[i].u16Count == 0) continue;
    const TRACK* pTrack = T_NAV_NVRAM_pLoadTrack(i);
    if (pTrack->sHeader.u16Count > TRACK_MAX_COUNT || pTrack->sHeader.u16FirstDelta >= TRACK_RING_SIZE) std::abort();
    T_NAV_NVRAM_vReleaseTrack();
  }
  for (const char* pcDir : s_apcDirs) T_NAV_NVRAM_vRemoveDir(pcDir);
  return 0;
}
