// Item files of the navigation store on the internal flash (one file per waypoint slot,
// route and saved track) and the current-track log. Plain calls on the caller's thread; the
// callers hold RES_NAV_DATA. Only the saved-track buffer has a lock of its own.
#pragma once

#include "nav/nav_records.h"
#include "system/types.h"

inline constexpr const char* NAV_DIR_WAYPOINTS = "/usr/tessil/wpts";
inline constexpr const char* NAV_DIR_ROUTES = "/usr/tessil/routes";
inline constexpr const char* NAV_DIR_TRACKS = "/usr/tessil/tracks";
inline constexpr const char* NAV_DIR_CURRENT_TRACK = "/usr/tessil/cr_track";
inline constexpr const char* NAV_CURRENT_TRACK_NEW = "/usr/tessil/cr_track/track.2";
inline constexpr const char* NAV_CURRENT_TRACK_OLD = "/usr/tessil/cr_track/track.1";

// Length of "track.2" past which the next append rotates it to "track.1".
inline constexpr S32 NAV_CURRENT_TRACK_ROTATE = 131019;

// Writes the slot's file (header type 2, version 3, then the 28 bytes). Nothing for a slot
// of 3000 or more, or when bOverridePointOfSale is FALSE and the run state 'CCST' is the
// shop demo (6) or cannot be read. The file is replaced whole (a temporary file renamed
// over it): a power cut or a full flash leaves the old item or the new one.
// TRUE when the file is in place (or the shop demo keeps files as they are); FALSE for a
// bad slot or a failed write, which is logged and told to the owner, the old file kept.
// A file that already holds exactly the item is left alone (no flash wear for a save that
// changes nothing).
BOOLEAN T_NAV_NVRAM_bSaveWaypoint(const WAYPOINT* pWaypoint, U16 u16Slot, BOOLEAN bOverridePointOfSale);
// The same for the route's file (type 3 and the 128 bytes; index below 50) and the
// track's file (type 1 and the 131,072 bytes; index below 50).
BOOLEAN T_NAV_NVRAM_bSaveRoute(const ROUTE* pRoute, U16 u16Index, BOOLEAN bOverridePointOfSale);
BOOLEAN T_NAV_NVRAM_bSaveTrack(const TRACK* pTrack, U16 u16Index, BOOLEAN bOverridePointOfSale);
// The writes for callers that have no error path of their own (a failure is still logged
// and told to the owner).
void T_NAV_NVRAM_vSaveWaypoint(const WAYPOINT* pWaypoint, U16 u16Slot, BOOLEAN bOverridePointOfSale);
void T_NAV_NVRAM_vSaveRoute(const ROUTE* pRoute, U16 u16Index, BOOLEAN bOverridePointOfSale);
void T_NAV_NVRAM_vSaveTrack(const TRACK* pTrack, U16 u16Index, BOOLEAN bOverridePointOfSale);

// Remove the item's file (unlink, then sync); a missing file is no error. Same shop-demo
// rule as the writers.
void T_NAV_NVRAM_vDeleteWaypoint(U16 u16Slot, BOOLEAN bOverridePointOfSale);
void T_NAV_NVRAM_vDeleteRoute(U16 u16Index, BOOLEAN bOverridePointOfSale);
void T_NAV_NVRAM_vDeleteTrack(U16 u16Index, BOOLEAN bOverridePointOfSale);

// Takes RES_STATIC_TRACK (waiting) and reads the saved track into the single track buffer;
// returns the buffer still locked. A track whose file is unchanged since it was last read
// comes from a read-through cache (forgotten by saving, deleting and erasing tracks). A
// missing, foreign or invalid file gives u16Count 0; a short file is refused (u16Count 0)
// and kept aside as "*.bad". Index 50 and above reads nothing (u16Count 0).
TRACK* T_NAV_NVRAM_pLoadTrack(U16 u16Index);
// As T_NAV_NVRAM_pLoadTrack, for a reader that does not change the track: a cached track is
// given where the cache holds it, not copied into the buffer. Good until the release.
const TRACK* T_NAV_NVRAM_pReadTrack(U16 u16Index);
// Releases RES_STATIC_TRACK taken by T_NAV_NVRAM_pLoadTrack or T_NAV_NVRAM_pReadTrack.
void T_NAV_NVRAM_vReleaseTrack(void);
// A number that changes whenever the store writes, removes or forgets the file of saved
// track u16Index (0 for an index out of range): a copy made from the track stays good while
// the number is the same.
U32 T_NAV_NVRAM_u32TrackGeneration(U16 u16Index);

// Creates the four item directories when they cannot be opened (mode 0777); first finishes
// or undoes an import switch that a reset cut short (see above).
void T_NAV_NVRAM_vInit(void);
// Replacing the whole store by an import, all or nothing: between T_NAV_NVRAM_bBeginImport
// and the commit or abort, every item write, removal, erase and folder creation acts on
// empty folders beside the store's own ("<folder>.import"); the store's files and the
// current-track log are not touched. The commit switches the written folders in (a note
// file marks the switch, so a reset during it is finished at the next start); when any
// write of the import failed, or the switch cannot be made, it removes the import's folders
// and keeps the store's files. The start-up (T_NAV_NVRAM_vInit) finishes a noted switch and
// removes the folders of an import that never reached it.
inline constexpr const char* NAV_IMPORT_SUFFIX = ".import";
inline constexpr const char* NAV_IMPORT_SWITCH_NOTE = "/usr/tessil/nav_import.switch";
// Starts writing an import beside the store: FALSE (logged) when its folders cannot be made.
BOOLEAN T_NAV_NVRAM_bBeginImport(void);
// TRUE when the import's folders are taken (the store's files are always untouched).
BOOLEAN T_NAV_NVRAM_bCommitImport(void);
// Drops an import's folders; the store's files stay as they are.
void T_NAV_NVRAM_vAbortImport(void);
// TRUE between the begin and the commit or abort.
BOOLEAN T_NAV_NVRAM_bImportActive(void);

// While TRUE, item file writes and removals are held back (the last one for each file
// counts); FALSE writes the files whose content differs and removes the files removed. For the
// start-up, whose group rebuild writes group slots several times on the way and usually ends
// with them as they were. Reading a track flushes what is held back first.
void T_NAV_NVRAM_vDeferChanges(BOOLEAN bDefer);

// Removes the regular files of the four directories and the directories themselves; the
// current-track log starts again with a base point.
void T_NAV_NVRAM_vErase(void);
// Removes every regular file directly in one directory (no recursion, symbolic links not
// followed), then the directory when it is empty.
void T_NAV_NVRAM_vRemoveDir(const char* pcDirectory);

// Reads every item file back: the waypoint directory into the slot table (raising
// *pnHighestSlot to one past the highest slot read), the route and track directories into
// their tables (track headers only).
void T_NAV_NVRAM_vScan(TRACK_HEADER* pTrackHeaders, WAYPOINT* pWaypoints, S32* pnHighestSlot, ROUTE* pRoutes);
// One directory of the scan. The table's type follows from the directory (slots, routes,
// track headers); a file of another type is kept and logged. A damaged file (a bad magic,
// an index out of its table, a record cut short or too long) and a folder or FIFO in an
// item's place are moved aside as "<name>.bad" with a log line naming the cause, and never
// read; "*.bad" files are passed over and "*.tmp" leftovers of an unfinished save removed.
// A waypoint whose position is out of the projection's range is not loaded.
void T_NAV_NVRAM_vScanData(void* pTable, const char* pcDirectory, S32* pnHighestSlot);

// Appends the ring's step at u16DeltaIndex to "track.2" (with the gap pair before it when
// bGap); a new file begins with the base point, flushed. A failed append is cut off again
// (so the log stays on a record boundary), logged and told to the owner. u16NewestDelta is the ring index of the
// newest step, 0xFFFF when the ring holds no step yet.
void T_NAV_NVRAM_vAddCurrentTrackPoint(const TRACK* pTrack, U16 u16DeltaIndex, U16 u16NewestDelta, BOOLEAN bGap);
// In normal run only: empties the ring, reads "track.1" then "track.2" into it, cuts what a
// power cut left at the end of "track.2" (a partial record, a gap marker without its two
// following records, records that are all zero) and continues appending after what was read.
void T_NAV_NVRAM_vScanCurrentTrack(TRACK* pTrack);
// Forgets what the log writer knew of "track.2" (as at program load: the next append starts a
// new file unless a scan comes first). Called at the navigation task's start.
void T_NAV_NVRAM_vForgetCurrentTrackLog(void);
// Reads one log file into the ring; the bytes of whole records consumed, 0 when the file is
// missing, empty or removed as bad (base point out of range).
S32 T_NAV_NVRAM_vScanCurrentTrackFile(TRACK* pTrack, const char* pcPath);
// In normal run only: removes both log files; the next append starts a new file.
void T_NAV_NVRAM_vEraseCurrentTrack(void);

// The append offset of "track.2" as the writer believes it (for tests and diagnostics).
S32 T_NAV_NVRAM_s32GetCurrentTrackOffset(void);

// Record checks shared by every path that brings records into the store.
// TRUE when the slot status may come from a file or the stream (1, 3, 16, 17).
BOOLEAN T_NAV_NVRAM_bSlotStatusAccepted(U8 u8Status);
// TRUE for a position inside the projection's range.
BOOLEAN T_NAV_NVRAM_bPointInRange(const POINT& pt);
// TRUE when a slot record may come from a file or the stream: an accepted status and, for
// a waypoint or a man-overboard point, a position in range.
BOOLEAN T_NAV_NVRAM_bSlotAccepted(const WAYPOINT* pSlot);
// Clamps the count to 50 and drops point ids outside the slot table (order kept).
void T_NAV_NVRAM_vSanitizeRoute(ROUTE* pRoute);
// Empties a track header whose count, first delta or points are out of range.
void T_NAV_NVRAM_vSanitizeTrackHeader(TRACK_HEADER* pHeader);
