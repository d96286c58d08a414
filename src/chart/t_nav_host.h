// The navigation task hosts the waypoint manager without naming it: the manager, a floor
// above the chart, fills this table at start-up with its key handlers (a chain the task
// offers every key to before the chart's own keys), the pages and windows the chart opens,
// and the notices the task passes on. Until something registers, keys go on to the chart,
// no page opens (the page openers answer FALSE, the menu actions click bad) and notices go
// nowhere, so the chart runs and tests alone.
//
// Threads: registration happens at start-up before the navigation task starts (or in a
// test's set-up); the entries are then read on the navigation task.
#pragma once

#include "nav/t_nav_twr_sort.h"
#include "screen/t_view.h"
#include "system/h_database.h"
#include "system/key_types.h"
#include "system/types.h"

// The callbacks a page opener passes in: the chosen waypoint slot, the chosen point.
typedef void NAV_EDIT_SELECT_WAYPOINT_FUNCTION(U32 u32WaypointSlot);
typedef void NAV_EDIT_SELECT_POINT_FUNCTION(ST_POINT_TYPE_INDEX* pPoint);

// One handler of the key chain: TRUE when it consumed the key, which then goes no further.
typedef BOOLEAN NAV_KEY_HANDLER(const MSG_KEY_CHANGE* pKey);

inline constexpr U32 NAV_KEY_CHAIN_MAX = 4;

// What the chart hands keys to, opens and tells. Any entry may be null.
typedef struct tag_NAV_HOST {
  // The key chain, offered every key in this order up to the first null entry.
  NAV_KEY_HANDLER* apfKeys[NAV_KEY_CHAIN_MAX];
  // ---- Pages (navigation task). The BOOLEAN ones: TRUE when a page opened (or, for the
  // point list, when its list is not empty).
  BOOLEAN (*pfSelectWaypoint)(NAV_EDIT_SELECT_WAYPOINT_FUNCTION* pSelect, LANGUAGE_MESSAGE pConfirmation,
                              LANGUAGE_MESSAGE pTitle, BOOLEAN bIncludeNetworked);
  BOOLEAN (*pfSelectPoint)(NAV_EDIT_SELECT_POINT_FUNCTION* pSelect, LANGUAGE_MESSAGE pConfirmation,
                           LANGUAGE_MESSAGE pTitle, BOOLEAN bIncludeNetworked, BOOLEAN bIncludeTrackEnds,
                           BOOLEAN bAllowFlyoutPositionMenu);
  void (*pfCurrentTrackAppearance)(void);
  void (*pfTrackDefaults)(void);
  void (*pfAisLimits)(void);
  BOOLEAN (*pfAisTargetList)(void);
  BOOLEAN (*pfEditWaypoint)(U16 u16Slot);
  BOOLEAN (*pfEditRoute)(U16 u16Index);
  // The icon choosers of a mark at the cursor (or boat) and at the boat.
  void (*pfMarkIcon)(void);
  void (*pfVesselMarkIcon)(void);
  // Menu actions: the waypoint manager's window and its waypoint settings.
  void (*pfWaypointManager)(void);
  void (*pfWaypointSettings)(void);
  // ---- Notices (navigation task).
  // A data-store notice the task subscribed to (the last waypoint changed, CLWC).
  void (*pfNewData)(const MESSAGE_NEW_DATA* pMsg);
  void (*pfShutdown)(void);
  // The one-second tick, before the task's own update.
  void (*pfSecondTick)(void);
  // The task's settings reset, at the writer priority.
  void (*pfReset)(U32 u32Priority);
  // A waypoint was just marked into the default group.
  void (*pfMarked)(U16 u16Slot);
  // Removes every link to the item below the group (the chart's delete of a waypoint).
  void (*pfUnlinkEverywhere)(U16 u16Group, U16 u16Item);
} NAV_HOST;

// Copies the table in, replacing the one before (nullptr: all entries empty, as at load).
void T_NAV_HOST_vRegister(const NAV_HOST* pHost);

// Offers the key to the chain in its order; TRUE when a handler consumed it.
BOOLEAN T_NAV_HOST_bHandleKeys(const MSG_KEY_CHANGE* pKey);

// The pages; FALSE or nothing when no one registered.
BOOLEAN T_NAV_HOST_bSelectWaypoint(NAV_EDIT_SELECT_WAYPOINT_FUNCTION* pSelect, LANGUAGE_MESSAGE pConfirmation,
                                   LANGUAGE_MESSAGE pTitle, BOOLEAN bIncludeNetworked);
BOOLEAN T_NAV_HOST_bSelectPoint(NAV_EDIT_SELECT_POINT_FUNCTION* pSelect, LANGUAGE_MESSAGE pConfirmation,
                                LANGUAGE_MESSAGE pTitle, BOOLEAN bIncludeNetworked, BOOLEAN bIncludeTrackEnds,
                                BOOLEAN bAllowFlyoutPositionMenu);
void T_NAV_HOST_vCurrentTrackAppearance(void);
void T_NAV_HOST_vTrackDefaults(void);
void T_NAV_HOST_vAisLimits(void);
BOOLEAN T_NAV_HOST_bAisTargetList(void);
BOOLEAN T_NAV_HOST_bEditWaypoint(U16 u16Slot);
BOOLEAN T_NAV_HOST_bEditRoute(U16 u16Index);
void T_NAV_HOST_vMarkIcon(void);
void T_NAV_HOST_vVesselMarkIcon(void);
// The menu actions; the bad click when no one registered.
void T_NAV_HOST_vWaypointManager(void);
void T_NAV_HOST_vWaypointSettings(void);

// The notices; nothing when no one registered.
void T_NAV_HOST_vNewData(const MESSAGE_NEW_DATA* pMsg);
void T_NAV_HOST_vShutdown(void);
void T_NAV_HOST_vSecondTick(void);
void T_NAV_HOST_vReset(U32 u32Priority);
void T_NAV_HOST_vMarked(U16 u16Slot);
void T_NAV_HOST_vUnlinkEverywhere(U16 u16Group, U16 u16Item);
