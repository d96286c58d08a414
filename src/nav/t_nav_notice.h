// Notices of the navigation store: what the store tells the floors above it when items go or
// change, and the few answers it needs from them. The store names neither the navigation task
// nor the waypoint manager: each registers its table of handlers once at start-up. A notice
// no one registered does nothing, and a question no one answers gets the answer of an idle
// unit (no current route, no pending selection, the item linked as it is), so the store runs
// alone in its own tests. Notices run on the caller's thread, some under RES_NAV_DATA (said
// at each); a registered table must live for the rest of the run.
#pragma once

#include "graphics/g_bitmap.h"
#include "nav/nav_records.h"
#include "system/types.h"

// ---- The navigation task's handlers.

struct NAV_TASK_NOTICES {
  // A deleted waypoint was the cursor waypoint ('ICWP'), the last created one ('CLWC'), the
  // target rings' ('ITWP') or the trolling grid's ('IGWP'). Under RES_NAV_DATA.
  void (*pfnCursorWaypointGone)(void);
  void (*pfnLastWaypointGone)(void);
  void (*pfnTargetWaypointGone)(void);
  void (*pfnGridWaypointGone)(void);
  // Waypoints were deleted (the lock released): menus that need a waypoint look again.
  void (*pfnWaypointsDeleted)(void);
  // The last saved route ('CLRT') was deleted.
  void (*pfnLastSavedRouteGone)(void);
  // A waypoint slot is about to be overwritten: it leaves the route being navigated.
  void (*pfnWaypointLeavesCurrentRoute)(U16 u16Slot);
  // The route being navigated (NULL when none).
  const ROUTE* (*pfnCurrentRoute)(void);
  // A navigation file could not be written: the user is told once per fault.
  void (*pfnStorageFault)(void);
  // Draws a text as a centred dialog over the whole bitmap (the base-map service screen).
  void (*pfnDrawDialog)(BITMAP* pBitmap, const char* pcText);
};

// Registers the navigation task's handlers (NULL forgets them). A field left NULL does nothing.
void T_NAV_NOTICE_vRegisterTask(const NAV_TASK_NOTICES* pNotices);

// ---- The waypoint manager's handlers.

// The pending export selection the manager hands to the store's selected export: item ids in
// the order they were selected.
inline constexpr U16 SELECT_EXPORT_MAX = 3000;
typedef struct tag_SELECT_EXPORT_DATA {
  U16 SelectedExportCount;
  U16 SelectedExportIDs[SELECT_EXPORT_MAX];
} SELECT_EXPORT_DATA;

struct NAV_MANAGER_NOTICES {
  // Every waypoint was erased (under RES_NAV_DATA): the manager lists its window again
  // unless it keeps its input state.
  void (*pfnAllWaypointsErased)(void);
  // The id to link when an item joins a group of the other region (shared or not): a copy
  // made for it, the item itself, or 0xFFFF when nothing can be linked.
  U16 (*pfnCopyForLink)(BOOLEAN bDestinationNotShared, U16 u16DestinationGroup, U16 u16Item);
  // Copies the pending export selection into the record and clears it.
  SELECT_EXPORT_DATA* (*pfnTakeExportSelection)(SELECT_EXPORT_DATA* pExport);
  // A short note for the manager's window, shown for u32Countdown ticks.
  void (*pfnNote)(const char* pcText, U32 u32Countdown);
};

// Registers the waypoint manager's handlers (NULL forgets them).
void T_NAV_NOTICE_vRegisterManager(const NAV_MANAGER_NOTICES* pNotices);

// ---- What the store calls.

void T_NAV_NOTICE_vCursorWaypointGone(void);
void T_NAV_NOTICE_vLastWaypointGone(void);
void T_NAV_NOTICE_vTargetWaypointGone(void);
void T_NAV_NOTICE_vGridWaypointGone(void);
void T_NAV_NOTICE_vWaypointsDeleted(void);
void T_NAV_NOTICE_vLastSavedRouteGone(void);
void T_NAV_NOTICE_vWaypointLeavesCurrentRoute(U16 u16Slot);
const ROUTE* T_NAV_NOTICE_pCurrentRoute(void);
void T_NAV_NOTICE_vStorageFault(void);
void T_NAV_NOTICE_vDrawDialog(BITMAP* pBitmap, const char* pcText);

void T_NAV_NOTICE_vAllWaypointsErased(void);
U16 T_NAV_NOTICE_u16CopyForLink(BOOLEAN bDestinationNotShared, U16 u16DestinationGroup, U16 u16Item);
// Count 0 when no manager registered.
SELECT_EXPORT_DATA* T_NAV_NOTICE_pTakeExportSelection(SELECT_EXPORT_DATA* pExport);
void T_NAV_NOTICE_vNote(const char* pcText, U32 u32Countdown);
