// Board device stubs: accessory-port power, cache control and the memory card have no work
// to do on this board; the calls keep their signatures and do nothing or answer a fixed value.
#pragma once

#include "system/types.h"

void DD_ACCPOWER_vPowerOn(void);
void DD_ACCPOWER_vPowerOff(void);

void DD_CACHE_vSetNonCacheableArea0(U32 u32First, U32 u32Last);
void DD_CACHE_vSetNonCacheableArea1(U32 u32First, U32 u32Last);
void DD_CACHE_vResetNonCacheableArea0(void);
void DD_CACHE_vResetNonCacheableArea1(void);
void DD_CACHE_vFlush(void);
void DD_CACHE_vEnable(void);
void DD_CACHE_vDisable(void);

typedef void (*DD_SD_CALLBACK)(U32 u32Device, BOOLEAN bInserted);
void DD_SD_vSetCallback(DD_SD_CALLBACK callback);
void DD_SD_vInit(void);
// FALSE: there is no card interface.
BOOLEAN DD_SD_bInitCard(U32 u32Device);
BOOLEAN DD_SD_bIsHardwareWriteEnabled(U32 u32Device);
BOOLEAN DD_SD_bIsCardPresent(U32 u32Device);
void DD_SD_vUmount(U32 u32Device);
void DD_SD_vWriteProtect(U32 u32Device);
// Fills the 16 bytes of the card identification with zeros.
void DD_SD_vGetCID(U32 u32Device, U8* pau8Cid);
// 0.
U32 DD_SD_eReadCardType(U32 u32Device);
