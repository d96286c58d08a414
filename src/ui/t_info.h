// Information layer: the queries that other drawing code makes of it. Stand-in until the
// information task itself is built: the origin follows the view and data-box settings.
#pragma once

#include "system/fourcharid.h"
#include "system/types.h"

// Left edge of the current view's drawing area: 300 in the large-digit views 22 and 65;
// 160 when the data-box option SDBO is on and a data-box slot (SIS1..SIS5) names an item;
// 0 otherwise, and always 0 in views 0..6, 60..62, 68 and 155..159.
U32 T_INFO_u32XOrigin(void);

// TRUE when the item exists, is valid and is not 0.
BOOLEAN T_INFO_bFCIDNonZero(FOURCHARID id);
