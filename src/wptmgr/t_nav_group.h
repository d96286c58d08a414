// Waypoint manager window: what the information layer and the navigation store ask of it.
#pragma once

#include "nav/nav_records.h"
#include "system/h_database.h"
#include "ui/u_keyboard.h"
#include "system/types.h"

// TRUE while the waypoints/routes/tracks window is open.
BOOLEAN T_NAV_GROUP_bIsWPMWindowUp(void);
// When the window has the input, takes it away (its keys, its layer, its embedded chart);
// its data stay. Otherwise nothing.
void T_NAV_GROUP_vShutdown(void);
// TRUE when the manager's input state is asleep or in its item list.
BOOLEAN T_NAV_GROUP_vKeepInputStateMode(void);
// Re-enters the shown group or route so that its lists are rebuilt from the store.
void T_NAV_GROUP_vRefreshData(void);

// Default names. Each returns a static buffer and writes the number used to 'SWID'.
// "WP%03d" ("IC%03d" in ice mode) of the highest waypoint number + 1.
char* T_NAV_GROUP_pGetDefaultWaypointName(void);
// "%03d" of the highest waypoint number + 1, widened.
char* T_NAV_GROUP_pGetDefaultWaypointNameForUNICODE(void);
// "RT%03d" of the first free shared route + 1 ("RT%02d" widened in a wide language); NULL
// when no route entry is free.
char* T_NAV_GROUP_pGetDefaultRouteName(void);
// The lowest stored waypoint (status 1 or 3) equal to *pWaypoint in status, region bit,
// icon, depth, time, position and name (as text); 0xFFFF when none. No lock of its own.
U16 T_NAV_GROUP_u16FindWaypoint(const WAYPOINT* pWaypoint);
// The id to link when an item is added to a group or route (a copy in the manager's copy
// modes); the item itself outside them.
U16 T_NAV_GROUP_u16CopyContentForAddLink(BOOLEAN bDestinationNotShared, U16 u16DestinationGroup, U16 u16Item);
// Shows the text as it stands (no language lookup) in the manager's note window for that
// many countdown ticks. The text is referenced, not copied: it must stay valid while shown.
void T_NAV_GROUP_vSetNavUIRawNoteWithTimeout(char* pcText, U32 u32Countdown);

// The pending export selection handed to the store's selected export: item ids in the
// order they were selected.
inline constexpr U16 SELECT_EXPORT_MAX = 3000;
typedef struct tag_SELECT_EXPORT_DATA {
  U16 SelectedExportCount;
  U16 SelectedExportIDs[SELECT_EXPORT_MAX];
} SELECT_EXPORT_DATA;
// Copies the pending selection into the record and clears it (count 0 when nothing is
// pending); returns the record.
SELECT_EXPORT_DATA* T_NAV_GROUP_vExportSelectedDataItems(SELECT_EXPORT_DATA* pExport);

// Passes a data-store notice of the navigation task to an open popup alarm window and, while
// the manager is open, re-enters the shown group or route on 'CLWC' and 'CLRT'.
void T_NAV_GROUP_vHandleNewData(const MESSAGE_NEW_DATA* pMsg);
// TRUE when the manager consumed the key.
BOOLEAN T_NAV_GROUP_bHandleKeys(const MSG_KEY_CHANGE* pKey);
// The one-second tick that times out the popup alarm window's note.
void T_NAV_vHandleUpdateNAVUITimer(void);
// Rebuilds the per-waypoint visibility flags from the group tree.
void T_NAV_GROUP_vCheckWaypointInVisibleGroup(void);
// Resets the manager's settings at the writer priority.
void T_NAV_GROUP_vReset(U32 u32Priority);
