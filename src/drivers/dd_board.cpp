// Board device stubs: the accessory-power, cache and memory-card calls of a board that has
// none of this hardware to drive. Callable from any thread; no state.
#include "drivers/dd_board.h"

#include <cstring>

void DD_ACCPOWER_vPowerOn(void) {}
void DD_ACCPOWER_vPowerOff(void) {}

void DD_CACHE_vSetNonCacheableArea0(U32, U32) {}
void DD_CACHE_vSetNonCacheableArea1(U32, U32) {}
void DD_CACHE_vResetNonCacheableArea0(void) {}
void DD_CACHE_vResetNonCacheableArea1(void) {}
void DD_CACHE_vFlush(void) {}
void DD_CACHE_vEnable(void) {}
void DD_CACHE_vDisable(void) {}

void DD_SD_vSetCallback(DD_SD_CALLBACK) {}
void DD_SD_vInit(void) {}
BOOLEAN DD_SD_bInitCard(U32) { return FALSE; }
BOOLEAN DD_SD_bIsHardwareWriteEnabled(U32) { return FALSE; }
BOOLEAN DD_SD_bIsCardPresent(U32) { return FALSE; }
void DD_SD_vUmount(U32) {}
void DD_SD_vWriteProtect(U32) {}
void DD_SD_vGetCID(U32, U8* pau8Cid) {
  if (pau8Cid != nullptr) std::memset(pau8Cid, 0, 16);
}
U32 DD_SD_eReadCardType(U32) { return 0; }
