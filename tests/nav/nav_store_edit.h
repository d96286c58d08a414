// Test set-ups that change a record of the live navigation store in place (the unit's own
// code goes through the store's operations): a copy is changed and put back through the
// store's entry setters, which write the table alone (no file, hash or count).
#pragma once

#include <cstring>

#include "nav/t_nav_group_data.h"
#include "nav/t_nav_twr.h"

// change(WAYPOINT&) alters a copy of the slot, which then replaces it.
template <typename Fn>
void EditWaypoint(U16 u16Slot, Fn change) {
  WAYPOINT wp = *T_NAV_pGetWaypoint(u16Slot);
  change(wp);
  T_NAV_TWR_vSetWaypointEntry(u16Slot, &wp);
}

inline void PutWaypoint(U16 u16Slot, const WAYPOINT& wp) { T_NAV_TWR_vSetWaypointEntry(u16Slot, &wp); }

inline void ClearWaypointEntry(U16 u16Slot) {
  const WAYPOINT none{};
  T_NAV_TWR_vSetWaypointEntry(u16Slot, &none);
}

// change(GROUP_SLOT&) alters a copy of the group slot named by u16Id, which then replaces it.
template <typename Fn>
void EditGroupSlot(U16 u16Id, Fn change) {
  const GROUP_SLOT* pSlot = T_NAV_pGetGroupSlot(u16Id);
  const U16 u16Slot = static_cast<U16>(reinterpret_cast<const WAYPOINT*>(pSlot) - T_NAV_pGetWaypoint(0));
  GROUP_SLOT copy = *pSlot;
  change(copy);
  WAYPOINT wp;
  std::memcpy(&wp, &copy, sizeof wp);
  T_NAV_TWR_vSetWaypointEntry(u16Slot, &wp);
}
