// Fuzz target: the import of the PC link's navigation-data stream. The first input byte
// picks the block size the transfer hands over (1,024, 128 or a small odd size); the rest
// is the stream. Each run imports into an emptied store, then checks the store's tables
// and exports the result again, which must frame into whole records.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz_env.h"
#include "nav/t_nav_data_stream.h"
#include "nav/t_nav_twr.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FUZZ_vSetUp();
  T_NAV_vInitTracksWaypointsRoutes();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size) {
  if (size == 0) return 0;
  static const U32 s_au32Blocks[4] = {1024, 128, 7, 1024};
  const U32 u32Block = s_au32Blocks[pData[0] & 3];
  ++pData;
  --size;
  T_NAV_DATA_vSaveBufferInit();
  std::vector<U8> block(u32Block);
  for (size_t pos = 0; pos < size; pos += u32Block) {
    const size_t n = size - pos < u32Block ? size - pos : u32Block;
    std::fill(block.begin(), block.end(), 0x1A);
    std::copy(pData + pos, pData + pos + n, block.begin());
    T_NAV_DATA_vSaveBufferSegment(block.data(), u32Block);
  }
  T_NAV_DATA_vSaveBufferFree();

  for (U16 i = 0; i < NAV_MAX_ROUTES; ++i) {
    const ROUTE* pRoute = T_NAV_pGetRoute(i);
    if (pRoute->nCount > NAV_MAX_ROUTE_POINTS) std::abort();
    const TRACK_HEADER* pHeader = T_NAV_pGetTrackHeader(i);
    if (pHeader->u16Count > TRACK_MAX_COUNT || (pHeader->u16Count != 0 && pHeader->u16FirstDelta >= TRACK_RING_SIZE))
      std::abort();
  }
  if (T_NAV_TWR_nGetWaypointsUsed() > NAV_MAX_SLOTS || T_NAV_TWR_nGetRoutesUsed() > NAV_MAX_ROUTES) std::abort();

  T_NAV_DATA_vFillBufferInit();
  U8 segment[NAV_DATA_SEGMENT_BYTES];
  std::vector<U8> out;
  for (U32 n; (n = T_NAV_DATA_u32FillBufferSegment(segment)) != 0;) {
    if (n > NAV_DATA_SEGMENT_BYTES) std::abort();
    out.insert(out.end(), segment, segment + n);
  }
  size_t pos = 0;
  while (pos + 8 <= out.size()) {
    const U32 u32Size = (out[pos + 2] << 8) | out[pos + 3];
    pos += u32Size == 0 ? NAV_DATA_RECORD_MAX : u32Size;
  }
  if (pos != out.size()) std::abort();
  return 0;
}
