// Group engine of the navigation store: group slots in the waypoint slot table, the group
// tree that owns every waypoint, route and track, its links, its garbage collection, its
// start-up and its queries. Runs on the caller's thread under RES_NAV_DATA (recursive).
#pragma once

#include "nav/nav_records.h"
#include "system/types.h"

// ---- Records. A group is a header slot and a chain of body slots in the slot table,
// saved as type-2 item files like waypoints.

// One per group (28 bytes, little-endian on flash).
typedef struct tag_GROUP_HEADER_V1 {
  U8 u8Status : 6;      // WPT_STATUS_GROUP_HEADER
  U8 bHide : 1;         // hidden: the visible-membership test passes over it
  U8 bWpNotShared : 1;  // 1 locked region, 0 shared
  U8 u8Icon;
  U16 u16Depth;
  U32 u32DateTime;        // creation, seconds since 1970
  U16 u16ParentIndex;     // id of the parent group; 0xFFFF for the root
  U16 u16Reserved1;
  U16 u16FirstBodyIndex;  // id of the first body; 0xFFFF when none
  U16 u16Reserved2;
  char sName[12];
} GROUP_HEADER_V1;
typedef GROUP_HEADER_V1 GROUP_HEADER;

// Twelve member cells and the link to the next body (28 bytes).
inline constexpr int GROUP_BODY_CELLS = 12;
typedef struct tag_GROUP_BODY_V1 {
  U8 u8Status : 6;  // WPT_STATUS_GROUP_BODY
  U8 bHide : 1;     // 0
  U8 bWpNotShared : 1;
  U8 u8Icon;                        // 0
  U16 u16NextIndex;                 // next body; 0xFFFF ends; 0xCFFF goes on into the root's locked chain
  U16 u16Item[GROUP_BODY_CELLS];    // member ids; 0xFFFF is an empty cell
} GROUP_BODY_V1;
typedef GROUP_BODY_V1 GROUP_BODY;

typedef union tag_GROUP_SLOT {
  GROUP_HEADER header;
  GROUP_BODY body;
} GROUP_SLOT;

static_assert(sizeof(GROUP_HEADER) == 28);
static_assert(sizeof(GROUP_BODY) == 28);
static_assert(sizeof(GROUP_SLOT) == sizeof(WAYPOINT));

// Item ids: waypoint 0..2999, group 0xC000 | slot, route 0x8800 + index, track 0x8000 |
// unit id | index. 0xCFFF names slot 2999 and serves only as the link from the root's
// shared chain into its locked chain.
inline constexpr U16 GROUP_ID_BASE = 0xC000;
inline constexpr U16 GROUP_ID_LOCKED_CHAIN = 0xCFFF;
inline constexpr U16 GROUP_LOCKED_CHAIN_SLOT = 2999;
inline constexpr U16 ROUTE_ID_BASE = 0x8800;
inline constexpr U16 TRACK_ID_BASE = 0x8000;
inline constexpr U16 TRACK_ID_UNIT_MASK = 0x17C0;

// What a content search looks for.
typedef enum tag_COMPARE_STYLE {
  FIND_GROUPHEADER_IN_GROUP = 0,
  FIND_WAYPOINT_IN_GROUP = 1,
  FIND_ROUTE_IN_GROUP = 2,
  FIND_TRACK_IN_GROUP = 3,
} COMPARE_STYLE;

// ---- Group slots.

// TRUE when the id names a group slot by number: both top bits set, low 12 bits below
// 3000 and low 14 bits at most 3000. 0xCFFF is not a group id.
BOOLEAN T_NAV_GROUP_DATA_bIsGroupId(U16 u16Id);
// The slot of a group id or 0xCFFF (slot 2999) when it has status 16, 17 or 63; else NULL.
// No lock: the caller holds RES_NAV_DATA while it uses the pointer.
const GROUP_SLOT* T_NAV_pGetGroupSlot(U16 u16Id);
// Writes a header or body (status 16 or 17) into its slot and saves the slot file (not in
// the shop demo). FALSE for a bad id (noted "Set Group Slot ERR: SLOT INDEX INVALID !!!"
// to the user), another status, or a body linked to itself ("SLOT LINK ITSELF !!!").
BOOLEAN T_NAV_bSetGroupSlot(U16 u16Id, const GROUP_SLOT* pSlot);
// Claims a free slot of the locked (TRUE) or shared region, leaves it at status 63 and
// returns its group id; 0xFFFF when the region is full. Caller holds RES_NAV_DATA.
U16 T_NAV_nAllocGroupSlot(BOOLEAN bNotShared);
// Frees a slot of status 16, 17 or 63 and removes its file (also in the shop demo); any
// other id or status: nothing. Caller holds RES_NAV_DATA.
void T_NAV_vFreeGroupSlot(U16 u16Id);
// TRUE when a new waypoint or group of that region would find room.
BOOLEAN T_NAV_vRoomForWptOrGroup(BOOLEAN bWpNotShared);
// The partition bounds as 16-bit values.
S16 T_NAV_s16GetMaxShareWaypointIndex(void);
S16 T_NAV_s16GetMinLockWaypointIndex(void);
S16 T_NAV_s16GetMaxShareRouteIndex(void);
S16 T_NAV_s16GetMinLockRouteIndex(void);
// The region bit of a waypoint, group or route id; FALSE for tracks, 0xCFFF and the rest.
BOOLEAN T_NAV_bIsNotSharedLink(U16 u16Id);
// Store a 28-byte slot or 128-byte route record received in network byte order, with its
// file (no shop-demo override). No lock.
void T_NAV_vSaveGpWpSlot(U16 u16Slot, const void* pRecord);
void T_NAV_vSaveRouteSlot(U16 u16Index, const void* pRecord);
// Clear a slot or route and remove its file (no override). A waypoint slot leaves the
// active route first.
void T_NAV_vDeleteGpWpSlot(U16 u16Slot);
void T_NAV_vDeleteRouteSlot(U16 u16Index);

// ---- Root, default group and unit id.

// The root group's id (0xFFFF before start-up); both names give the same.
U16 T_NAV_GROUP_DATA_nGetRootGroup(void);
U16 T_NAV_GROUP_DATA_vGetRootGroupIndex(void);
U16 T_NAV_GROUP_DATA_nGetDefaultGroup(void);
// Makes a group the default ('SNDG'); FALSE unless the id names a group slot.
BOOLEAN T_NAV_GROUP_DATA_bSetDefaultGroup(U16 u16Group);
U16 T_NAV_GROUP_DATA_u16Getu7UnitID(void);
// Rewrites this unit's track ids in the whole tree to the new unit id and stores it in
// 'SUID'; FALSE without a root or when the tree is too large to walk.
BOOLEAN T_NAV_GROUP_DATA_bChangeu7UnitID(U16 u16NewUnitId);

// ---- Groups.

// Claims a slot of the header's region and writes the header; the new id or 0xFFFF. The
// group is not linked anywhere yet (T_NAV_GROUP_DATA_bAddLink does that and sets its
// parent).
U16 T_NAV_GROUP_DATA_nNewGroup(const GROUP_HEADER* pHeader);
// Rewrites a group's header (T_NAV_bSetGroupSlot).
BOOLEAN T_NAV_GROUP_DATA_bModifyGroup(U16 u16Group, const GROUP_HEADER* pHeader);
// Frees the header of the group and of every group below it; bodies and items are left to
// the garbage collection, the parent's link stays. FALSE when the id names no group slot.
BOOLEAN T_NAV_GROUP_DATA_bDeleteGroup(U16 u16Group);
// Kept in the interface; fills nothing and returns 0.
S32 T_NAV_GROUP_DATA_nGetGroupChildList(U16 u16Group, U16* pu16List, S32 nLength);

// ---- Links. A group target makes the item a member (in the root: the locked chain for a
// locked item); a route target (0x8800 + 0..49) appends a waypoint to its points.

BOOLEAN T_NAV_GROUP_DATA_bAddLink(U16 u16Target, U16 u16Item);
// Adds a list in one pass; entries already members are set to 0xFFFF in the list. No
// validity, region or content checks: the caller passes items that belong there.
BOOLEAN T_NAV_GROUP_DATA_bAddLinks(U16 u16Target, U16* pu16Items, U16 u16Count);
BOOLEAN T_NAV_GROUP_DATA_bRouteAddLink(U16 u16Route, U16 u16Waypoint);
// Appends while a route is built point by point: the point goes to *pnNextPosition (then
// advanced) and is compared with *pu16LastPoint (then updated) instead of the route's last.
BOOLEAN T_NAV_GROUP_DATA_bRouteAddLinkOnline(U16 u16Route, U16 u16Waypoint, U16 u16Points, S32* pnNextPosition,
                                             U16* pu16LastPoint);
// Removes the item's first occurrence; a body left empty is unlinked and freed (not the
// bodies that carry the root's two chains).
BOOLEAN T_NAV_GROUP_DATA_bRemoveLink(U16 u16Target, U16 u16Item);
BOOLEAN T_NAV_GROUP_DATA_bRouteRemoveLink(U16 u16Route, U16 u16Waypoint);
// Replaces the first occurrence of the old id in the group's chain; FALSE when not found.
BOOLEAN T_NAV_GROUP_DATA_bReplaceLink(U16 u16Group, U16 u16OldItem, U16 u16NewItem);
// Kept in the interface; does nothing, FALSE.
BOOLEAN T_NAV_GROUP_DATA_bRemoveLinks(U16 u16Group);
// TRUE when the id names live data: a group slot (16, 17), a dated waypoint, a dated route
// of at most 50 points, a named and dated track of this unit, any track id of another unit.
BOOLEAN T_NAV_GROUP_DATA_bIsValidGroupNavData(U16 u16Item);
// TRUE when the group (in the root: the chain of the item's region) already holds a member
// of the item's kind with the same content.
BOOLEAN T_NAV_bHasSameContentLinkInTargetGroup(U16 u16Group, U16 u16Item);

// ---- Garbage collection.

// With the root id: marks everything the tree reaches, empties dead member cells, drops a
// second link to a group, merges byte-equal waypoints and routes and deletes what is not
// reached (temporary waypoints excepted). Refused unless the root id names a header
// without parent. Other calls outside a collection do nothing.
void T_NAV_GROUP_DATA_vScanGroupForGarbageCollection(U16 u16Group);
// Makes every group (and for waypoints every route) of the region refer to the origin
// instead of the duplicate, then deletes the duplicate. Always FALSE.
BOOLEAN T_NAV_GROUP_DATA_bRemoveDuplicateItemReference(BOOLEAN bNotShared, BOOLEAN bWaypoint, U16 u16Origin,
                                                       U16 u16Duplicate);
// TRUE when the live tree below the group is sound (every member alive, no group twice,
// no chain loop). A missing root is sound.
BOOLEAN T_NAV_GROUP_DATA_bIsGroupNavDataIntegral(U16 u16Group);
// Does nothing (the partition code reports failed moves through it).
void T_NAV_GROUP_DATA_vDisplayGroupNavDataError(const char* pcFile, S32 nLine);

// ---- Start-up.

// Once per boot after the item files are loaded: fixes the unit id, finds the root (then
// collects garbage) or rebuilds a flat store under a new root, and sets the default group.
void T_NAV_GROUP_DATA_vInitGroups(void);
// A root header as the start-up writes it: status 16, shared, icon 1, no parent, no body,
// named by the language message "Home" of the current language.
GROUP_HEADER T_NAV_GROUP_DATA_sRootHeader(void);
// Builds a new root "Home" with its shared and locked bodies; sets the root and default
// group and 'SNDG'. FALSE when no slot was free.
BOOLEAN T_NAV_GROUP_DATA_bBuildRootGroup(void);
// Gives a group (the root) its first shared body and its first locked body.
BOOLEAN T_NAV_GROUP_DATA_bAddShareLockBody(U16 u16Group);
// Links every stored waypoint, route and track into the root.
void T_NAV_GROUP_DATA_vLinkAllTwrIntoRootGroup(void);
// After an import: links every waypoint, route and track that no group holds into the root
// found in the store (its shared or not-shared chain by the item's partition), so that the
// group start-up's garbage collection keeps them. Nothing when the store has no root.
void T_NAV_GROUP_DATA_vLinkUnheldTwrIntoRootGroup(void);
// Writes a root header without bodies and makes it root and default group.
BOOLEAN T_NAV_GROUP_DATA_bCreateRootGroupForLoading(void);

// ---- Queries.

// TRUE when the item is reachable from the root: a member of a group, or (a waypoint) a
// point of a member route. The visible form passes over hidden groups and routes.
BOOLEAN T_NAV_GROUP_DATA_bIsInAnyGroup(U16 u16Item);
BOOLEAN T_NAV_GROUP_DATA_bIsInAnyVisibleGroup(U16 u16Item);
// The first member of the group's own chain (not its subgroups) whose record equals the
// given one (a GROUP_HEADER, WAYPOINT, ROUTE or TRACK_HEADER by style); 0xFFFF when none.
// No lock: the caller holds RES_NAV_DATA.
U16 T_NAV_u16FindInGroup(COMPARE_STYLE eStyle, const void* pRecord, U16 u16Group);
// TRUE when a route member of the group equals the route (T_NAV_bCompareRoutesEX).
BOOLEAN T_NAV_bFindRouteInGroup(const ROUTE* pRoute, const NAV_DATA_SPACE* pData, U16 u16Group);
// Equal status, hide and region bits, icon, depth, time and name.
BOOLEAN T_NAV_bGroupCompare(const GROUP_HEADER* pHeader1, const GROUP_HEADER* pHeader2);

// ---- Another data space (an export image, items read from a card). Each takes the space
// first and with a null space performs the live operation of the same name without EX.
// With a space they act on its tables only: nothing is written to flash, and the live
// operations' validity, content, region and copy checks are not made.

// Group slots of a space: the slot of a group id (0xCFFF: slot 2999) with status 16, 17 or
// 63 inside the space's table, else NULL.
const GROUP_SLOT* T_NAV_pGetGroupSlotEX(const NAV_DATA_SPACE* pData, U16 u16Id);
// Copies a header or body (status 16 or 17) into the space; FALSE for another id or status.
BOOLEAN T_NAV_bSetGroupSlotEX(const NAV_DATA_SPACE* pData, U16 u16Id, const GROUP_SLOT* pSlot);
// Claims the space's lowest free slot (bNotShared unused there); when none is free the
// space's garbage is collected and the result is 0xFFFF.
U16 T_NAV_nAllocGroupSlotEX(const NAV_DATA_SPACE* pData, BOOLEAN bNotShared);
// Clears a slot of status 16, 17 or 63.
void T_NAV_vFreeGroupSlotEX(const NAV_DATA_SPACE* pData, U16 u16Id);
// The space's root: the first header without parent named as the language message "Home";
// NULL / 0xFFFF when none, and for a null space.
GROUP_SLOT* T_NAV_pGetRootGroupSlotEX(const NAV_DATA_SPACE* pData);
U16 T_NAV_vGetRootGroupIDEx(const NAV_DATA_SPACE* pData);
// The region bit of a waypoint, group or route id read from the space.
BOOLEAN T_NAV_bIsNotSharedLinkEX(const NAV_DATA_SPACE* pData, U16 u16Id);
// The loop test of chain walks on the space's slots (a missing slot 2999 passes there).
BOOLEAN T_NAV_GROUP_DATA_bIsUniqueLinkedGroupBodyEX(const NAV_DATA_SPACE* pData, U16 u16Next);

U16 T_NAV_GROUP_DATA_nNewGroupEX(const NAV_DATA_SPACE* pData, const GROUP_HEADER* pHeader);
BOOLEAN T_NAV_GROUP_DATA_bModifyGroupEX(const NAV_DATA_SPACE* pData, U16 u16Group, const GROUP_HEADER* pHeader);
BOOLEAN T_NAV_GROUP_DATA_bDeleteGroupEX(const NAV_DATA_SPACE* pData, U16 u16Group);
BOOLEAN T_NAV_GROUP_DATA_bAddLinkEX(const NAV_DATA_SPACE* pData, U16 u16Target, U16 u16Item);
BOOLEAN T_NAV_GROUP_DATA_bRouteAddLinkEX(const NAV_DATA_SPACE* pData, U16 u16Route, U16 u16Waypoint);
BOOLEAN T_NAV_GROUP_DATA_bRemoveLinkEX(const NAV_DATA_SPACE* pData, U16 u16Target, U16 u16Item);
BOOLEAN T_NAV_GROUP_DATA_bRouteRemoveLinkEX(const NAV_DATA_SPACE* pData, U16 u16Route, U16 u16Waypoint);
BOOLEAN T_NAV_GROUP_DATA_bReplaceLinkEX(const NAV_DATA_SPACE* pData, U16 u16Group, U16 u16OldItem, U16 u16NewItem);
// TRUE when the tree below the group is sound; the space's missing root is sound.
BOOLEAN T_NAV_GROUP_DATA_bIsGroupNavDataIntegralEX(const NAV_DATA_SPACE* pData, U16 u16Group);
// The collection on a space: counts references from its root and clears every slot, route
// and track nothing references (temporary waypoints included); no merging, no repairs.
void T_NAV_GROUP_DATA_vScanGroupForGarbageCollectionEX(const NAV_DATA_SPACE* pData, U16 u16Group);

// ---- Merging another space's groups into the live tree.

// Under RES_NAV_DATA merges the content of a shared group of the space into the live group:
// waypoints found or copied, subgroups matched by content or made, routes copied with their
// points, other units' tracks linked. FALSE when the store ran out of room.
BOOLEAN T_NAV_GROUP_DATA_vMergeGroupedNavDataToLocal(const NAV_DATA_SPACE* pData, const GROUP_HEADER* pHeader,
                                                     U16 u16LocalGroup);
BOOLEAN T_NAV_GROUP_DATA_vDoMergeGroupedNavDataToLocal(const NAV_DATA_SPACE* pData, const GROUP_HEADER* pHeader,
                                                       U16 u16LocalGroup);
// Called with the live root id (which must name the space's root too): copies the space's
// waypoints and routes that none of its groups references into the live store and links
// them into the live root.
void T_NAV_GROUP_DATA_vScanGroupForAddLinkIndependentNavData(U16 u16Root, const NAV_DATA_SPACE* pData);
