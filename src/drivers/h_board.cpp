// Hardware-level board calls: forward to the board stubs, or do nothing on this board.
// Callable from any thread.
#include "drivers/h_board.h"

#include <cstdlib>

#include "drivers/dd_board.h"

// Accessory power and the cache calls go on to the DD_ board functions, the non-cached allocator
// is served from the heap, and the remaining calls have empty bodies. No state is held here.
void H_ACCPOWER_vPowerOn(void) { DD_ACCPOWER_vPowerOn(); }
void H_ACCPOWER_vPowerOff(void) { DD_ACCPOWER_vPowerOff(); }

void H_CACHE_vEnable(BOOLEAN) {}

void H_CACHE_vSetNonCacheableArea(U32 area, U32 u32Address, U32 u32Size) {
  if (area == SONAR_AREA) {
    // The driver takes an inclusive end address: 0x1000 with size 0x100 gives 0x10FF.
    DD_CACHE_vSetNonCacheableArea0(u32Address, u32Address + u32Size - 1);
  } else if (area == ASSIGNABLE_AREA) {
    DD_CACHE_vSetNonCacheableArea1(u32Address, u32Address + u32Size - 1);
  }
}

void H_CACHE_vReinstateCacheableArea(U32 area) {
  if (area == SONAR_AREA) {
    DD_CACHE_vResetNonCacheableArea0();
  } else if (area == ASSIGNABLE_AREA) {
    DD_CACHE_vResetNonCacheableArea1();
  }
}

void H_CACHE_vFlush(void) { DD_CACHE_vFlush(); }

void H_MMU_vInit(void) {}
void H_MMU_vDisableAll(void) {}
void H_MMU_vSetMTT(U32) {}

U32* H_MMU_pu32AllocateNonCachedArea(U32 u32Size) {
  // malloc(0) may return NULL, so one byte is requested instead and NULL keeps meaning an
  // exhausted heap.
  return static_cast<U32*>(std::malloc(u32Size == 0 ? 1 : u32Size));
}

void H_RECSELECT_vConnectElementToReceiver(U32) {}
