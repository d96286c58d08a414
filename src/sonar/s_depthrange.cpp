// Depth range selection for the automatic lower range of the sonar views. Runs on the
// caller's task; the ice-mode flag it reads is written only at the history task's set-up.
#include "sonar/s_depthrange.h"

#include <algorithm>
#include <iterator>

#include "sonar/s_depth.h"

const U16 u16StandardDepthRangesFeet[15] = {10, 20, 30, 40, 60, 80, 100, 120, 160, 200, 240, 320, 400, 480, 600};
const U16 u16StandardDepthRangesMetres[19] = {2,  4,  6,  8,   10,  12,  16,  20,  24, 30,
                                              40, 50, 60, 80, 100, 120, 160, 200, 240};
const U16 u16StandardDepthRangesFathoms[16] = {2, 3, 5, 8, 10, 15, 20, 25, 30, 35, 40, 60, 70, 90, 100, 120};

namespace {

// 1 / 0.85: the bottom lands at 85 % of the range.
constexpr float s_fRoomFactor = 1.1764706f;

// The smallest entry strictly greater than the value, else the last entry.
inline U16 u16SearchDepthTable(const U16 u16SearchValue, const U16* pu16Table, const U16 u16SizeofTable) {
  const U16* pEnd = pu16Table + u16SizeofTable;
  const U16* p = std::upper_bound(pu16Table, pEnd, u16SearchValue);
  return p != pEnd ? *p : pEnd[-1];
}

}  // namespace

U16 S_DEPTH_u16SelectDepthRange(const U16 u16DepthInAnyUnits, const UNIT_TYPE uUnits) {
  const U16* pTable = nullptr;
  U16 u16Size = 0;
  switch (uUnits) {
    case U_FEET: pTable = u16StandardDepthRangesFeet; u16Size = std::size(u16StandardDepthRangesFeet); break;
    case U_METRES: pTable = u16StandardDepthRangesMetres; u16Size = std::size(u16StandardDepthRangesMetres); break;
    case U_FATHOMS:
      pTable = u16StandardDepthRangesFathoms;
      u16Size = std::size(u16StandardDepthRangesFathoms);
      break;
    default: return 11;
  }
  // Depths beyond 55,700 units would scale past a U16: they saturate.
  const U16 u16Scaled =
      static_cast<U16>(std::min(static_cast<float>(u16DepthInAnyUnits) * s_fRoomFactor, 65535.0f));
  if (S_DEPTH_bIceMode() && u16Scaled != 0) {
    if (u16Scaled != u16DepthInAnyUnits) return u16Scaled;
    return u16DepthInAnyUnits < 65535 ? static_cast<U16>(u16DepthInAnyUnits + 1) : u16DepthInAnyUnits;
  }
  return u16SearchDepthTable(u16Scaled, pTable, u16Size);
}
