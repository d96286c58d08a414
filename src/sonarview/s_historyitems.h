// The data-store items of the sonar history task: its sonar, imaging, flasher and view
// settings with their open-water and ice defaults, its subscriptions and its mailbox item.
// Runs on the history task's thread (under mutex 28 when called from its change handler).
#pragma once

#include "system/data_types.h"
#include "system/fourcharid.h"
#include "system/types.h"

// Kind of value of a settings item.
enum HISTORY_ITEM_KIND : U8 { HI_BOOLEAN, HI_U32, HI_S32, HI_FLOAT, HI_NONE };

// One item of the history task: its default in open water and in ice mode (floats in
// internal units), the fixed writer priority (0: the caller's), and the wanted events of the
// task's subscription (none: not subscribed).
typedef struct tag_HISTORY_ITEM {
  FOURCHARID id;
  HISTORY_ITEM_KIND kind;
  DATA_TYPE dataType;
  double dOpenWater;
  double dIce;
  U32 u32FixedPriority;
  bool bChanged, bInvalid, bUpdated;
  const char* const* ppcLabel = nullptr;  // the language message naming the item, or null
} HISTORY_ITEM;

// The view-enable items (open-water family, then ice family), written but not subscribed.
const HISTORY_ITEM* S_HISTORYITEMS_pViewEnableItems(U32* pu32Count);

// Writes the view-enable and settings defaults of the fishing mode (bIce) at priority 2 when
// bForceFactoryDefaults is TRUE, else 15 (stored values win), each with the never-stale
// time-out, subscribes mailbox 31 as each item wants, and resets the in-memory copies of the
// sonar view to the defaults. The transducer items, the start-up ordering and the replay are
// the caller's.
void S_HISTORYITEMS_vWriteDefaults(BOOLEAN bForceFactoryDefaults, BOOLEAN bIce);

// Takes a depth unit ('SUDP') into the sonar view: unitsDepth and the smallest range gap
// (3 m, 10 ft or 2 fathoms). Any other unit falls back to feet, rewrites 'SUDP' at priority
// 2 and logs it.
void S_HISTORYITEMS_vApplyDepthUnits(U32 u32Unit);

// The history task's registration: waits for 'CCST', subscribes to the fishing mode, writes
// every settings item with its default for the mode (at priority 2 when bForceFactoryDefaults
// is TRUE, else 15 so that stored values win), resets the in-memory copies, selects the
// transducer (2 s pause before it is written), publishes 'TSMG' = 31 last and asks the data
// store to replay every subscribed item to the task's mailbox. Runs on the history task; from
// its change handler with RES_S_INFO held.
void vRegisterDatabaseItems(BOOLEAN bForceFactoryDefaults);
