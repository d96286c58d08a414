// The navigation task's seam to the waypoint manager: the key chain and the table of pages
// and notices the manager registers at start-up, and the calls the chart makes through them.
#include "chart/t_nav_host.h"

#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"

namespace {

// Held by value, so the caller's table may go away once it has registered; the functions it points
// to must stay callable. Value initialisation makes each entry null, which is what the calls below
// test for.
NAV_HOST s_sHost{};

}  // namespace

// Replaces the whole table and merges nothing: an entry left null in the new table drops the
// function registered there before. The copy takes no lock, so it must not run while another task
// calls through the table.
void T_NAV_HOST_vRegister(const NAV_HOST* pHost) { s_sHost = pHost != nullptr ? *pHost : NAV_HOST{}; }

BOOLEAN T_NAV_HOST_bHandleKeys(const MSG_KEY_CHANGE* pKey) {
  for (NAV_KEY_HANDLER* pfKey : s_sHost.apfKeys) {
    // The first null ends the chain, so a handler behind a gap is not reached: with A, null, B,
    // null only A is offered the key. A full chain has no null and ends at the array's size, after
    // NAV_KEY_CHAIN_MAX handlers.
    if (pfKey == nullptr) break;
    if (pfKey(pKey)) return TRUE;
  }
  return FALSE;
}

BOOLEAN T_NAV_HOST_bSelectWaypoint(NAV_EDIT_SELECT_WAYPOINT_FUNCTION* pSelect, LANGUAGE_MESSAGE pConfirmation,
                                   LANGUAGE_MESSAGE pTitle, BOOLEAN bIncludeNetworked) {
  // FALSE covers both a missing entry and a page that did not open; the caller cannot tell the two
  // apart.
  return s_sHost.pfSelectWaypoint != nullptr ? s_sHost.pfSelectWaypoint(pSelect, pConfirmation, pTitle, bIncludeNetworked)
                                             : FALSE;
}

BOOLEAN T_NAV_HOST_bSelectPoint(NAV_EDIT_SELECT_POINT_FUNCTION* pSelect, LANGUAGE_MESSAGE pConfirmation,
                                LANGUAGE_MESSAGE pTitle, BOOLEAN bIncludeNetworked, BOOLEAN bIncludeTrackEnds,
                                BOOLEAN bAllowFlyoutPositionMenu) {
  return s_sHost.pfSelectPoint != nullptr ? s_sHost.pfSelectPoint(pSelect, pConfirmation, pTitle, bIncludeNetworked,
                                                                   bIncludeTrackEnds, bAllowFlyoutPositionMenu)
                                          : FALSE;
}

void T_NAV_HOST_vCurrentTrackAppearance(void) {
  if (s_sHost.pfCurrentTrackAppearance != nullptr) s_sHost.pfCurrentTrackAppearance();
}

void T_NAV_HOST_vTrackDefaults(void) {
  if (s_sHost.pfTrackDefaults != nullptr) s_sHost.pfTrackDefaults();
}

void T_NAV_HOST_vAisLimits(void) {
  if (s_sHost.pfAisLimits != nullptr) s_sHost.pfAisLimits();
}

BOOLEAN T_NAV_HOST_bAisTargetList(void) {
  return s_sHost.pfAisTargetList != nullptr ? s_sHost.pfAisTargetList() : FALSE;
}

BOOLEAN T_NAV_HOST_bEditWaypoint(U16 u16Slot) {
  // The slot is handed on unchecked, so its range is a matter between the caller and the
  // registered function.
  return s_sHost.pfEditWaypoint != nullptr ? s_sHost.pfEditWaypoint(u16Slot) : FALSE;
}

BOOLEAN T_NAV_HOST_bEditRoute(U16 u16Index) {
  return s_sHost.pfEditRoute != nullptr ? s_sHost.pfEditRoute(u16Index) : FALSE;
}

void T_NAV_HOST_vMarkIcon(void) {
  if (s_sHost.pfMarkIcon != nullptr) s_sHost.pfMarkIcon();
}

void T_NAV_HOST_vVesselMarkIcon(void) {
  if (s_sHost.pfVesselMarkIcon != nullptr) s_sHost.pfVesselMarkIcon();
}

void T_NAV_HOST_vWaypointManager(void) {
  if (s_sHost.pfWaypointManager != nullptr) {
    s_sHost.pfWaypointManager();
  } else {
    // The menu item is registered whether or not this entry is filled, so the click is the user's
    // answer that the choice led nowhere.
    L_SEMA_Signal(SEMA_KEYCLICK_BAD);
  }
}

void T_NAV_HOST_vWaypointSettings(void) {
  if (s_sHost.pfWaypointSettings != nullptr) {
    s_sHost.pfWaypointSettings();
  } else {
    L_SEMA_Signal(SEMA_KEYCLICK_BAD);
  }
}

void T_NAV_HOST_vNewData(const MESSAGE_NEW_DATA* pMsg) {
  if (s_sHost.pfNewData != nullptr) s_sHost.pfNewData(pMsg);
}

void T_NAV_HOST_vShutdown(void) {
  if (s_sHost.pfShutdown != nullptr) s_sHost.pfShutdown();
}

void T_NAV_HOST_vSecondTick(void) {
  if (s_sHost.pfSecondTick != nullptr) s_sHost.pfSecondTick();
}

void T_NAV_HOST_vReset(U32 u32Priority) {
  if (s_sHost.pfReset != nullptr) s_sHost.pfReset(u32Priority);
}

void T_NAV_HOST_vMarked(U16 u16Slot) {
  if (s_sHost.pfMarked != nullptr) s_sHost.pfMarked(u16Slot);
}

void T_NAV_HOST_vUnlinkEverywhere(U16 u16Group, U16 u16Item) {
  if (s_sHost.pfUnlinkEverywhere != nullptr) s_sHost.pfUnlinkEverywhere(u16Group, u16Item);
}
