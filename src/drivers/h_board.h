// Hardware-level board calls over the stubs: accessory-port power, cache areas, memory
// management and the receiver select.
#pragma once

#include "system/types.h"

// Cache areas.
enum CACHE_AREA {
  SONAR_AREA = 1,
  ASSIGNABLE_AREA = 2,
};

// Accessory-port power (the accessory task switches it on at start, off at shutdown).
void H_ACCPOWER_vPowerOn(void);
void H_ACCPOWER_vPowerOff(void);

void H_CACHE_vEnable(BOOLEAN bState);
// Marks [address, address + size - 1] non-cacheable in area SONAR_AREA or ASSIGNABLE_AREA;
// other areas: nothing.
void H_CACHE_vSetNonCacheableArea(U32 area, U32 u32Address, U32 u32Size);
void H_CACHE_vReinstateCacheableArea(U32 area);
void H_CACHE_vFlush(void);

void H_MMU_vInit(void);
void H_MMU_vDisableAll(void);
void H_MMU_vSetMTT(U32 u32FirstVirtualAddress);
// An ordinary heap block of u32Size bytes (NULL when the heap is exhausted); never freed by
// its users (the sonar transfer block, a flash-update buffer).
U32* H_MMU_pu32AllocateNonCachedArea(U32 u32Size);

void H_RECSELECT_vConnectElementToReceiver(U32 beam);
