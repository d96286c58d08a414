// Fuzz target: the current-track log reader. The first input byte splits the rest into
// "track.1" and "track.2"; both are read into a ring as at start-up, then one more point is
// appended to the log. The ring must stay within its bounds and the projection.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "fuzz_env.h"
#include "nav/nv_math.h"
#include "nav/t_nav_nvram_movinand.h"
#include "nav/u_nav_track.h"
#include "system/fourcharid.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FUZZ_vSetUp();
  H_DATABASE_bUpdateValueU32(FCID_CCST, 3, 1);  // normal run: the log is read and written
  return 0;
}

static bool s_bInRange(const POINT& pt) {
  return pt.x >= -NV_MM_MAX_X && pt.x <= NV_MM_MAX_X && pt.y >= -NV_MM_MAX_Y && pt.y <= NV_MM_MAX_Y;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size) {
  if (size == 0) return 0;
  T_NAV_NVRAM_vInit();
  const size_t split = pData[0] * (size - 1) / 255;
  FUZZ_vWrite(NAV_CURRENT_TRACK_OLD, pData + 1, split);
  FUZZ_vWrite(NAV_CURRENT_TRACK_NEW, pData + 1 + split, size - 1 - split);
  auto pRing = std::make_unique<TRACK>();
  T_NAV_NVRAM_vScanCurrentTrack(pRing.get());
  const TRACK_HEADER& h = pRing->sHeader;
  if (h.u16Count > TRACK_MAX_COUNT || h.u16FirstDelta >= TRACK_RING_SIZE) std::abort();
  if (h.u16Count > 0 && (!s_bInRange(h.ptFirst) || !s_bInRange(h.ptLast))) std::abort();
  if (T_NAV_NVRAM_s32GetCurrentTrackOffset() % 2 != 0) std::abort();  // whole records only
  const U16 u16OldCount = h.u16Count;
  U_NAV_vAddTrackPoint(pRing.get(), {1000, 1000}, 7, FALSE);
  const U16 u16Newest = h.u16Count < 2 ? 0xFFFF : static_cast<U16>((h.u16FirstDelta + h.u16Count - 2) % TRACK_RING_SIZE);
  const U16 u16Index = u16OldCount == 0 ? 0 : static_cast<U16>((h.u16FirstDelta + u16OldCount - 1) % TRACK_RING_SIZE);
  T_NAV_NVRAM_vAddCurrentTrackPoint(pRing.get(), u16Index, u16Newest, FALSE);
  T_NAV_NVRAM_vEraseCurrentTrack();
  return 0;
}
