// Radar helpers: stand-ins for a radar this system does not have.
#pragma once

#include "system/types.h"

// Always 0.125.
float U_RADAR_fConvertIdxToRange(U8 u8ModelCode, U32 u32Index);

// Clears 16 bytes at pIp and 18 bytes at pMac (either may be nullptr); returns FALSE.
BOOLEAN U_RADAR_bRadarIpAndMacAddress(U8 u8ModelCode, char* pIp, char* pMac);
