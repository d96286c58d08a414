// Accessory task (task 24, mailbox 23, item TAUX): keeps the list of supported accessories,
// judges which are connected from the data items other tasks publish, and draws the
// inventory view "Accessory Test" (layer 153, shown while SVAC is set). Switches the
// accessory supply on at start and off at shutdown.
#pragma once

#include "graphics/g_bitmap.h"
#include "screen/t_view.h"
#include "system/fourcharid.h"
#include "system/types.h"

// One accessory of the list.
typedef struct supportedAccessory {
  const char* const* pAccessoryName;  // language message
  BOOLEAN bConnected;                 // last judged state
  FOURCHARID FourCharId;              // the item that tells presence
  U8 unitID;                          // unit number of a self-announcing accessory, 0 for fixed ones
  struct supportedAccessory* next;
  BOOLEAN bShowVer;
} SUPPORTED_ACCESSORY;

// Connection states of the accessory bus's unit table.
typedef enum tag_UNIT_CONNECT : U32 {
  CONNECT_STARTUP_OFFLINE = 1,
  CONNECT_STARTUP_ONLINE_NO_DRIVER = 2,
  CONNECT_NO_DRIVER = 3,
  CONNECT_ONLINE = 4,
  CONNECT_OFFLINE = 5,
  CONNECT_GATEWAY = 6,
} UNIT_CONNECT;

// Highest unit number of the unit table (entries 1..30; entry 0 unused).
inline constexpr U32 ACC_MAX_UNIT = 30;

// Task body of ACCTASK; never returns.
void T_ACC_vMain(void);

// Builds the list anew from the fixed accessories in the current language (accessory task).
void T_ACC_vInitSupportedAccessories(void);
// Adds the self-announcing accessories (items beginning with "X") and asks for a redraw.
void T_ACC_vFindAllSupportedAccessories(void);
// Judges bConnected of every record of a list.
void T_ACC_vUpdateConnectionStatus(SUPPORTED_ACCESSORY* pFirst);
// Draw callback of layer 153 (view task).
void T_ACC_vDrawInventoryView(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindowSpec);
// The first record of the list, and judging the whole list; offered to other modules. The
// list may be replaced at any time by the accessory task: read it only under
// T_ACC_vLockList / T_ACC_vUnlockList.
SUPPORTED_ACCESSORY* T_ACC_pGetAccoryList(void);
void T_ACC_vUpdateAccessoryStatus(void);
void T_ACC_vLockList(void);
void T_ACC_vUnlockList(void);
// The connection state of a unit number of the accessory bus; units outside 1..30 have no
// entry. Nothing fills the table in this system; tests may.
void T_ACC_vSetUnitStatus(U32 u32Unit, UNIT_CONNECT eStatus);
