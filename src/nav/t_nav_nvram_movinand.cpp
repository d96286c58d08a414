// Item files of the navigation store and the current-track log on the internal flash. Every
// item lives in a file of its own (8-byte header and the record, little-endian) so that a
// change rewrites one small file; the current track is appended step by step to a log that
// survives a power cut. Runs on the caller's thread (navigation task, waypoint manager,
// PC-link task) under RES_NAV_DATA; the saved-track buffer is guarded by RES_STATIC_TRACK.
#include "nav/t_nav_nvram_movinand.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <array>
#include <atomic>
#include <map>
#include <set>
#include <string>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "nav/nv_math.h"
#include "nav/t_nav_data.h"
#include "nav/t_nav_notice.h"
#include "nav/u_nav_track.h"
#include "platform/plat_fs.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/lm_log.h"
#include "system/system_state.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_tables.h"
#include "util/l_fs.h"
#include "util/u_safefile.h"

namespace {

// Size of the joined-path buffer of the scan; longer names are skipped.
constexpr size_t PATH_BYTES = 256;

// Record sizes of the current-track log.
constexpr S32 LOG_BASE_BYTES = 10;
constexpr S32 LOG_DELTA_BYTES = 6;

// The single saved-track buffer (RES_STATIC_TRACK).
TRACK s_sTrack;
// Length of "track.2" as the writer believes it; 0 = the next append starts a new file.
S32 s_currentTrackOffset = 0;

// FALSE when files must not change: the run state is the shop demo or cannot be read.
BOOLEAN s_bMayChangeFiles(BOOLEAN bOverridePointOfSale) {
  if (bOverridePointOfSale) return TRUE;
  U32 u32State = 0;
  if (!H_DATABASE_bFetchU32(FCID_CCST, &u32State, nullptr, nullptr)) return FALSE;
  return u32State == STATE_POINT_OF_SALE ? FALSE : TRUE;
}

BOOLEAN s_bIsRunState(U32 u32Wanted) {
  U32 u32State = 0;
  return H_DATABASE_bFetchU32(FCID_CCST, &u32State, nullptr, nullptr) && u32State == u32Wanted ? TRUE : FALSE;
}

// An import being written: every item write and removal goes to the folders beside the
// store's own (NAV_IMPORT_SUFFIX), which replace them only when the whole import was written.
bool s_bImportStaging = false;
bool s_bImportFailed = false;  // a write or removal of the import failed

// Writes and removals held back while the start-up rebuilds its tables (unit paths): a group
// slot written several times on the way, or removed and claimed again, ends as it was, and
// only what differs from the files at the end is written or removed.
bool s_bDeferChanges = false;
std::map<std::string, std::vector<U8>> s_PendingWrites;  // header and record
std::set<std::string> s_PendingRemovals;

// The three folders of the item files (the current-track log is not part of an import).
constexpr std::array<const char*, 3> ITEM_DIRECTORIES = {NAV_DIR_WAYPOINTS, NAV_DIR_ROUTES, NAV_DIR_TRACKS};

std::string s_sWithSuffix(const char* pcDirectory, const char* pcSuffix) { return std::string(pcDirectory) + pcSuffix; }

// The folder an item of pcDirectory is written to now.
std::string s_sItemDirectory(const char* pcDirectory) {
  return s_bImportStaging ? s_sWithSuffix(pcDirectory, NAV_IMPORT_SUFFIX) : std::string(pcDirectory);
}

void s_vItemPath(char* pcPath, const char* pcDirectory, U16 u16Index) {
  std::snprintf(pcPath, PATH_BYTES, "%s/%d", s_sItemDirectory(pcDirectory).c_str(), static_cast<int>(u16Index));
}

// Read-through cache of saved tracks: the overlays draw every visible track on every frame,
// and a track file is 128 KiB. An entry holds a track as it was read together with the
// identity of its file (device, inode, size, change and modification times); a load whose
// open file still has that identity is served from the entry. Saving, deleting or erasing a
// track forgets its entry as well, so a picture never differs from one read from the file.
struct TrackCacheEntry {
  bool bValid = false;
  struct stat st {};
  std::unique_ptr<TRACK> pTrack;
};
std::mutex s_TrackCacheMutex;
std::array<TrackCacheEntry, NAV_MAX_TRACKS> s_aTrackCache;

bool s_bSameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// Bumped whenever a track's entry is forgotten, so copies kept by readers are dropped too.
std::array<std::atomic<U32>, NAV_MAX_TRACKS> s_au32TrackGeneration{};

void s_vForgetTrack(U16 u16Index) {
  if (u16Index >= NAV_MAX_TRACKS) return;
  std::lock_guard<std::mutex> lock(s_TrackCacheMutex);
  s_aTrackCache[u16Index].bValid = false;
  s_au32TrackGeneration[u16Index].fetch_add(1, std::memory_order_acq_rel);
}

void s_vForgetAllTracks() {
  std::lock_guard<std::mutex> lock(s_TrackCacheMutex);
  for (TrackCacheEntry& e : s_aTrackCache) e.bValid = false;
  for (std::atomic<U32>& g : s_au32TrackGeneration) g.fetch_add(1, std::memory_order_acq_rel);
}

bool s_bIsTrackDirectory(const char* pcDirectory) { return std::strcmp(pcDirectory, NAV_DIR_TRACKS) == 0; }
bool s_bIsTrackLogDirectory(const char* pcDirectory) { return std::strcmp(pcDirectory, NAV_DIR_CURRENT_TRACK) == 0; }

// A failed write has been told to the owner; cleared by the next write that succeeds, so
// one fault gives one notice however many items fail.
bool s_bFaultShown = false;

// Logs a failed write with its errno text and tells the owner once per fault.
void s_vWriteFailed(const char* pcWhat, const char* pcPath, int nErrno) {
  log_me("nav: cannot write %s %s: %s", pcWhat, pcPath, std::strerror(nErrno));
  if (s_bFaultShown) return;
  s_bFaultShown = true;
  T_NAV_NOTICE_vStorageFault();
}

// TRUE when the file at the unit path is a regular file holding exactly header and record.
bool s_bFileHolds(const char* pcPath, const FILE_HEADER& header, const void* pRecord, size_t nBytes) {
  const int fd = PLAT_open(pcPath, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool bSame = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
               static_cast<size_t>(st.st_size) == sizeof header + nBytes;
  if (bSame) {
    std::vector<U8> content(sizeof header + nBytes);
    size_t nRead = 0;
    while (nRead < content.size()) {
      const ssize_t n = read(fd, content.data() + nRead, content.size() - nRead);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      nRead += static_cast<size_t>(n);
    }
    bSame = nRead == content.size() && std::memcmp(content.data(), &header, sizeof header) == 0 &&
            std::memcmp(content.data() + sizeof header, pRecord, nBytes) == 0;
  }
  close(fd);
  return bSame;
}

// Replaces the item's file with header and record (a temporary file renamed over it): a
// power cut or a full flash leaves the old item or the new one. A file that already holds
// exactly this item is left alone (no flash wear for a save that changes nothing). FALSE
// when the write failed.
BOOLEAN s_bWriteItem(const char* pcDirectory, U8 u8Type, U16 u16Index, const void* pRecord, size_t nBytes) {
  char acPath[PATH_BYTES];
  s_vItemPath(acPath, pcDirectory, u16Index);
  const FILE_HEADER header = {NAV_FILE_MAGIC, u8Type, NAV_RECORD_VERSION, u16Index};
  s_PendingRemovals.erase(acPath);
  if (s_bDeferChanges && !s_bImportStaging) {
    std::vector<U8>& content = s_PendingWrites[acPath];
    content.assign(reinterpret_cast<const U8*>(&header), reinterpret_cast<const U8*>(&header) + sizeof header);
    content.insert(content.end(), static_cast<const U8*>(pRecord), static_cast<const U8*>(pRecord) + nBytes);
    return TRUE;
  }
  if (s_bFileHolds(acPath, header, pRecord, nBytes)) return TRUE;
  if (s_bIsTrackDirectory(pcDirectory)) s_vForgetTrack(u16Index);
  if (!U_SAFEFILE_bReplace(acPath, &header, sizeof header, pRecord, nBytes)) {
    if (s_bImportStaging) s_bImportFailed = true;
    s_vWriteFailed("item", acPath, errno);
    return FALSE;
  }
  s_bFaultShown = false;
  return TRUE;
}

void s_vRemoveItem(const char* pcDirectory, U16 u16Index, BOOLEAN bOverridePointOfSale) {
  if (!s_bMayChangeFiles(bOverridePointOfSale)) return;
  if (s_bIsTrackDirectory(pcDirectory)) s_vForgetTrack(u16Index);
  char acPath[PATH_BYTES];
  s_vItemPath(acPath, pcDirectory, u16Index);
  if (s_bDeferChanges && !s_bImportStaging) {
    s_PendingWrites.erase(acPath);
    s_PendingRemovals.insert(acPath);
    return;
  }
  if (PLAT_unlink(acPath) != 0 && errno != ENOENT) {
    if (s_bImportStaging) s_bImportFailed = true;
    log_me("nav: cannot remove %s: %s", acPath, std::strerror(errno));
    return;
  }
  (void)U_SAFEFILE_bSyncFolder(acPath);
}

// Opens a path for reading only when it is a regular file (a FIFO or a device would block
// or never end); the descriptor is opened non-blocking and switched back once checked.
FS_FILE* s_pOpenRegular(const char* pcPath) {
  const int fd = PLAT_open(pcPath, O_RDONLY | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return nullptr;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  FS_FILE* pFile = fdopen(fd, "rb");
  if (pFile == nullptr) close(fd);
  return pFile;
}

// Moves a damaged file found while reading aside (kept for a service engineer) with a log
// line naming the cause.
void s_vDropFile(const char* pcPath, const char* pcCause) { (void)U_SAFEFILE_bSetAside(pcPath, pcCause); }

// Reads exactly nBytes; FALSE (the buffer zeroed) when the file holds fewer.
bool s_bReadWhole(FS_FILE* pFile, void* pDest, size_t nBytes) {
  if (std::fread(pDest, 1, nBytes, pFile) == nBytes) return true;
  std::memset(pDest, 0, nBytes);
  return false;
}

// Bytes of an item file of the type: the header and the whole record.
size_t s_nItemFileBytes(U8 u8Type) {
  switch (u8Type) {
    case NAV_TYPE_SLOT: return sizeof(FILE_HEADER) + sizeof(WAYPOINT);
    case NAV_TYPE_ROUTE: return sizeof(FILE_HEADER) + sizeof(ROUTE);
    default: return sizeof(FILE_HEADER) + sizeof(TRACK);
  }
}

bool s_bPointInRange(const POINT& pt) { return T_NAV_NVRAM_bPointInRange(pt) == TRUE; }

S32 s_nWrapX(S32 x) {
  if (x > NV_MM_MAX_X) return x - NV_MM_CIRCUMFERENCE;
  if (x < -NV_MM_MAX_X) return x + NV_MM_CIRCUMFERENCE;
  return x;
}

S32 s_nClampY(S32 y) {
  if (y > NV_MM_MAX_Y) return NV_MM_MAX_Y;
  if (y < -NV_MM_MAX_Y) return -NV_MM_MAX_Y;
  return y;
}

// Which table a directory fills.
U8 s_u8TypeOfDirectory(const char* pcDirectory) {
  if (std::strcmp(pcDirectory, NAV_DIR_WAYPOINTS) == 0) return NAV_TYPE_SLOT;
  if (std::strcmp(pcDirectory, NAV_DIR_ROUTES) == 0) return NAV_TYPE_ROUTE;
  if (std::strcmp(pcDirectory, NAV_DIR_TRACKS) == 0) return NAV_TYPE_TRACK;
  return 0;
}

U16 s_u16TableSize(U8 u8Type) { return u8Type == NAV_TYPE_SLOT ? NAV_MAX_SLOTS : NAV_MAX_ROUTES; }

// Loads one item file whose header is read already into its table entry.
void s_vLoadEntry(FS_FILE* pFile, const FILE_HEADER& header, void* pTable, S32* pnHighestSlot) {
  switch (header.u8Type) {
    case NAV_TYPE_SLOT: {
      WAYPOINT record;
      (void)s_bReadWhole(pFile, &record, sizeof record);
      if (!T_NAV_NVRAM_bSlotAccepted(&record)) {
        log_me("nav: slot file %u with status %u or a position out of range ignored", header.u16Index,
               record.u8Status);
        return;
      }
      static_cast<WAYPOINT*>(pTable)[header.u16Index] = record;
      if (pnHighestSlot != nullptr && *pnHighestSlot < header.u16Index + 1) *pnHighestSlot = header.u16Index + 1;
      T_NAV_DATA_vFixBadStayfixIcon(header.u16Index, header.u8Version);
      return;
    }
    case NAV_TYPE_ROUTE: {
      ROUTE record;
      (void)s_bReadWhole(pFile, &record, sizeof record);
      T_NAV_NVRAM_vSanitizeRoute(&record);
      static_cast<ROUTE*>(pTable)[header.u16Index] = record;
      return;
    }
    default: {
      TRACK_HEADER record;
      (void)s_bReadWhole(pFile, &record, sizeof record);
      T_NAV_NVRAM_vSanitizeTrackHeader(&record);
      static_cast<TRACK_HEADER*>(pTable)[header.u16Index] = record;
      return;
    }
  }
}

// ---- Current-track log records.

void s_vPutU16(U8* p, U16 v) {
  p[0] = static_cast<U8>(v);
  p[1] = static_cast<U8>(v >> 8);
}

void s_vPutS32(U8* p, S32 v) {
  const U32 u = static_cast<U32>(v);
  s_vPutU16(p, static_cast<U16>(u));
  s_vPutU16(p + 2, static_cast<U16>(u >> 16));
}

U16 s_u16Get(const U8* p) { return static_cast<U16>(p[0] | (p[1] << 8)); }

S32 s_s32Get(const U8* p) { return static_cast<S32>(static_cast<U32>(s_u16Get(p)) | (static_cast<U32>(s_u16Get(p + 2)) << 16)); }

void s_vWriteDelta(std::vector<U8>& out, S16 dx, S16 dy, U16 u16Depth) {
  U8 ab[LOG_DELTA_BYTES];
  s_vPutU16(ab, static_cast<U16>(dx));
  s_vPutU16(ab + 2, static_cast<U16>(dy));
  s_vPutU16(ab + 4, u16Depth);
  out.insert(out.end(), ab, ab + sizeof ab);
}

void s_vWriteRingDelta(std::vector<U8>& out, const TRACK* pTrack, U16 u16Index) {
  const TRACK_DELTA_DEPTH_TRIPLE& d = pTrack->aDelta[u16Index % TRACK_RING_SIZE];
  s_vWriteDelta(out, d.x, d.y, d.u16Depth);
}

U16 s_u16RingStep(U16 u16Index, U16 u16Steps) { return static_cast<U16>((u16Index + u16Steps) % TRACK_RING_SIZE); }

// The point of the step before u16DeltaIndex: the newest point with the steps from the
// delta index up to (not including) the newest one taken off; *pu16Depth the depth of the
// ring delta where the walk ended.
POINT s_ptBaseOfNewFile(const TRACK* pTrack, U16 u16DeltaIndex, U16 u16NewestDelta, U16* pu16Depth) {
  POINT pt = pTrack->sHeader.ptLast;
  S32 nCount = static_cast<S32>(u16NewestDelta) - u16DeltaIndex;
  if (nCount < 0) nCount += TRACK_RING_SIZE;
  U16 u16Walk = u16DeltaIndex;
  while (nCount > 0) {
    if (U_NAV_bTrackDeltaIsGapPoint(pTrack, u16Walk)) {
      u16Walk = s_u16RingStep(u16Walk, 2);
      nCount -= 2;
      if (nCount <= 0) break;
    }
    const TRACK_DELTA_DEPTH_TRIPLE& d = pTrack->aDelta[u16Walk];
    pt.x = s_nWrapX(pt.x - d.x);
    pt.y = s_nClampY(pt.y - d.y);
    u16Walk = s_u16RingStep(u16Walk, 1);
    --nCount;
  }
  *pu16Depth = pTrack->aDelta[u16Walk].u16Depth;
  return pt;
}

// The records that start the log's new file: the base point and the gap-start records.
void s_vStartNewFile(std::vector<U8>& out, const TRACK* pTrack, U16 u16DeltaIndex, U16 u16NewestDelta, BOOLEAN bGap) {
  POINT ptBase = pTrack->sHeader.ptLast;
  U16 u16Depth = 0;
  // The very first point has no step yet: the base point is the ring's only point.
  if (u16NewestDelta != NAV_ID_NONE) ptBase = s_ptBaseOfNewFile(pTrack, u16DeltaIndex, u16NewestDelta, &u16Depth);
  U8 ab[LOG_BASE_BYTES];
  s_vPutS32(ab, ptBase.x);
  s_vPutS32(ab + 4, ptBase.y);
  s_vPutU16(ab + 8, u16Depth);
  out.insert(out.end(), ab, ab + sizeof ab);
  if (bGap) {
    s_vWriteDelta(out, 0x7FFF, 0x7FFF, u16Depth);
    s_vWriteDelta(out, static_cast<S16>(-0x8000), static_cast<S16>(-0x8000), u16Depth);
    s_vWriteDelta(out, 1, 1, u16Depth);
  }
}

void s_vRotateLog(void) {
  PLAT_unlink(NAV_CURRENT_TRACK_OLD);
  // A "track.2" that cannot become "track.1" must not be appended to with a fresh base point.
  if (PLAT_rename(NAV_CURRENT_TRACK_NEW, NAV_CURRENT_TRACK_OLD) != 0) PLAT_unlink(NAV_CURRENT_TRACK_NEW);
  s_currentTrackOffset = 0;
}

// Reads a whole file; FALSE when it cannot be opened as a regular file.
bool s_bReadWholeFile(const char* pcPath, std::vector<U8>& data) {
  FS_FILE* pFile = s_pOpenRegular(pcPath);
  if (pFile == nullptr) return false;
  U8 ab[4096];
  size_t n;
  while ((n = std::fread(ab, 1, sizeof ab, pFile)) > 0) data.insert(data.end(), ab, ab + n);
  std::fclose(pFile);
  return true;
}

void s_vAddStep(TRACK* pTrack, S32 dx, S32 dy, U16 u16Depth, BOOLEAN bGap) {
  POINT pt = pTrack->sHeader.ptLast;
  pt.x = s_nWrapX(pt.x + dx);
  pt.y = s_nClampY(pt.y + dy);
  U_NAV_vAddTrackPoint(pTrack, pt, u16Depth, bGap);
}

}  // namespace

// ---- Record checks.

BOOLEAN T_NAV_NVRAM_bSlotStatusAccepted(U8 u8Status) {
  switch (u8Status) {
    case WPT_STATUS_WAYPOINT:
    case WPT_STATUS_MOB:
    case WPT_STATUS_GROUP_HEADER:
    case WPT_STATUS_GROUP_BODY:
      return TRUE;
    default:
      return FALSE;
  }
}

BOOLEAN T_NAV_NVRAM_bPointInRange(const POINT& pt) {
  return pt.x >= -NV_MM_MAX_X && pt.x <= NV_MM_MAX_X && pt.y >= -NV_MM_MAX_Y && pt.y <= NV_MM_MAX_Y ? TRUE : FALSE;
}

BOOLEAN T_NAV_NVRAM_bSlotAccepted(const WAYPOINT* pSlot) {
  if (!T_NAV_NVRAM_bSlotStatusAccepted(pSlot->u8Status)) return FALSE;
  // Group slots hold other fields where a waypoint holds its position.
  if (pSlot->u8Status != WPT_STATUS_WAYPOINT && pSlot->u8Status != WPT_STATUS_MOB) return TRUE;
  return T_NAV_NVRAM_bPointInRange(pSlot->pt);
}

void T_NAV_NVRAM_vSanitizeRoute(ROUTE* pRoute) {
  U32 nCount = pRoute->nCount > NAV_MAX_ROUTE_POINTS ? NAV_MAX_ROUTE_POINTS : pRoute->nCount;
  U32 nKept = 0;
  for (U32 i = 0; i < nCount; ++i) {
    if (pRoute->anWaypoint[i] < NAV_MAX_SLOTS) pRoute->anWaypoint[nKept++] = pRoute->anWaypoint[i];
  }
  for (U32 i = nKept; i < nCount; ++i) pRoute->anWaypoint[i] = 0;
  pRoute->nCount = nKept;
}

void T_NAV_NVRAM_vSanitizeTrackHeader(TRACK_HEADER* pHeader) {
  if (pHeader->u16Count == 0) return;
  if (pHeader->u16Count > TRACK_MAX_COUNT || pHeader->u16FirstDelta >= TRACK_RING_SIZE ||
      !s_bPointInRange(pHeader->ptFirst) || !s_bPointInRange(pHeader->ptLast)) {
    U_NAV_vClearTrack(pHeader);
  }
}

// ---- Item files.

BOOLEAN T_NAV_NVRAM_bSaveWaypoint(const WAYPOINT* pWaypoint, U16 u16Slot, BOOLEAN bOverridePointOfSale) {
  if (pWaypoint == nullptr || u16Slot >= NAV_MAX_SLOTS) return FALSE;
  if (!s_bMayChangeFiles(bOverridePointOfSale)) return TRUE;
  return s_bWriteItem(NAV_DIR_WAYPOINTS, NAV_TYPE_SLOT, u16Slot, pWaypoint, sizeof(WAYPOINT));
}

BOOLEAN T_NAV_NVRAM_bSaveRoute(const ROUTE* pRoute, U16 u16Index, BOOLEAN bOverridePointOfSale) {
  if (pRoute == nullptr || u16Index >= NAV_MAX_ROUTES) return FALSE;
  if (!s_bMayChangeFiles(bOverridePointOfSale)) return TRUE;
  return s_bWriteItem(NAV_DIR_ROUTES, NAV_TYPE_ROUTE, u16Index, pRoute, sizeof(ROUTE));
}

BOOLEAN T_NAV_NVRAM_bSaveTrack(const TRACK* pTrack, U16 u16Index, BOOLEAN bOverridePointOfSale) {
  if (pTrack == nullptr || u16Index >= NAV_MAX_TRACKS) return FALSE;
  if (!s_bMayChangeFiles(bOverridePointOfSale)) return TRUE;
  return s_bWriteItem(NAV_DIR_TRACKS, NAV_TYPE_TRACK, u16Index, pTrack, sizeof(TRACK));
}

void T_NAV_NVRAM_vSaveWaypoint(const WAYPOINT* pWaypoint, U16 u16Slot, BOOLEAN bOverridePointOfSale) {
  (void)T_NAV_NVRAM_bSaveWaypoint(pWaypoint, u16Slot, bOverridePointOfSale);
}

void T_NAV_NVRAM_vSaveRoute(const ROUTE* pRoute, U16 u16Index, BOOLEAN bOverridePointOfSale) {
  (void)T_NAV_NVRAM_bSaveRoute(pRoute, u16Index, bOverridePointOfSale);
}

void T_NAV_NVRAM_vSaveTrack(const TRACK* pTrack, U16 u16Index, BOOLEAN bOverridePointOfSale) {
  (void)T_NAV_NVRAM_bSaveTrack(pTrack, u16Index, bOverridePointOfSale);
}

void T_NAV_NVRAM_vDeleteWaypoint(U16 u16Slot, BOOLEAN bOverridePointOfSale) {
  s_vRemoveItem(NAV_DIR_WAYPOINTS, u16Slot, bOverridePointOfSale);
}

void T_NAV_NVRAM_vDeleteRoute(U16 u16Index, BOOLEAN bOverridePointOfSale) {
  s_vRemoveItem(NAV_DIR_ROUTES, u16Index, bOverridePointOfSale);
}

void T_NAV_NVRAM_vDeleteTrack(U16 u16Index, BOOLEAN bOverridePointOfSale) {
  s_vRemoveItem(NAV_DIR_TRACKS, u16Index, bOverridePointOfSale);
}

namespace {

// Reads saved track u16Index under RES_STATIC_TRACK, which the caller holds: into the single
// track buffer, or, for a reader (bRead), from the cache where it holds the track. A cache
// entry's track is written only here, so it stays as given while the caller holds the lock.
const TRACK* s_pLoadTrack(U16 u16Index, bool bRead) {
  FS_FILE* pFile = nullptr;
  char acPath[PATH_BYTES] = "";
  if (u16Index < NAV_MAX_TRACKS) {
    s_vItemPath(acPath, NAV_DIR_TRACKS, u16Index);
    // A change held back by the start-up reaches the file before the track is read.
    if (s_PendingWrites.count(acPath) != 0 || s_PendingRemovals.count(acPath) != 0) {
      const bool bDefer = s_bDeferChanges;
      T_NAV_NVRAM_vDeferChanges(FALSE);
      T_NAV_NVRAM_vDeferChanges(bDefer ? TRUE : FALSE);
    }
    pFile = s_pOpenRegular(acPath);
  }
  if (pFile == nullptr) {
    s_sTrack.sHeader.u16Count = 0;
    return &s_sTrack;
  }
  struct stat st {};
  const bool bIdentity = fstat(fileno(pFile), &st) == 0;
  if (bIdentity) {
    std::lock_guard<std::mutex> lock(s_TrackCacheMutex);
    const TrackCacheEntry& e = s_aTrackCache[u16Index];
    if (e.bValid && s_bSameFile(e.st, st)) {
      std::fclose(pFile);
      if (bRead) return e.pTrack.get();
      std::memcpy(&s_sTrack, e.pTrack.get(), sizeof s_sTrack);
      return &s_sTrack;
    }
  }
  FILE_HEADER header;
  const bool bHeader = s_bReadWhole(pFile, &header, sizeof header);
  if (!bHeader || header.U32FSVersion != NAV_FILE_MAGIC || header.u8Type != NAV_TYPE_TRACK) {
    s_sTrack.sHeader.u16Count = 0;
  } else if (!s_bReadWhole(pFile, &s_sTrack, sizeof s_sTrack)) {
    // A track cut short is refused whole: its missing steps must not read as zero moves.
    s_sTrack.sHeader.u16Count = 0;
    std::fclose(pFile);
    s_vForgetTrack(u16Index);
    s_vDropFile(acPath, "track record cut short");
    return &s_sTrack;
  } else {
    T_NAV_NVRAM_vSanitizeTrackHeader(&s_sTrack.sHeader);
    if (bIdentity) {
      std::lock_guard<std::mutex> lock(s_TrackCacheMutex);
      TrackCacheEntry& e = s_aTrackCache[u16Index];
      if (!e.pTrack) e.pTrack = std::make_unique<TRACK>();
      std::memcpy(e.pTrack.get(), &s_sTrack, sizeof s_sTrack);
      e.st = st;
      e.bValid = true;
    }
  }
  std::fclose(pFile);
  return &s_sTrack;
}

}  // namespace

TRACK* T_NAV_NVRAM_pLoadTrack(U16 u16Index) {
  L_MUTEX_LockWait(RES_STATIC_TRACK);
  s_pLoadTrack(u16Index, false);
  return &s_sTrack;
}

const TRACK* T_NAV_NVRAM_pReadTrack(U16 u16Index) {
  L_MUTEX_LockWait(RES_STATIC_TRACK);
  return s_pLoadTrack(u16Index, true);
}

void T_NAV_NVRAM_vReleaseTrack(void) { L_MUTEX_Unlock(RES_STATIC_TRACK); }

U32 T_NAV_NVRAM_u32TrackGeneration(U16 u16Index) {
  return u16Index < NAV_MAX_TRACKS ? s_au32TrackGeneration[u16Index].load(std::memory_order_acquire) : 0;
}

namespace {

constexpr const char* OLD_SUFFIX = ".old";

bool s_bExists(const std::string& path) {
  struct stat st {};
  return PLAT_stat(path.c_str(), &st) == 0;
}

// Flushes the folder that holds the item folders (after renames in it).
void s_vSyncItemParent() { (void)U_SAFEFILE_bSyncFolder(NAV_DIR_WAYPOINTS); }

// Finishes or undoes an import switch that a reset cut short. With the switch note present
// the import was written whole: every folder still beside its place takes it. Without it the
// import never counted: its folders go. Folders left aside by a finished switch go too.
void s_vRecoverImportSwitch() {
  const bool bSwitching = s_bExists(NAV_IMPORT_SWITCH_NOTE);
  for (const char* pcDirectory : ITEM_DIRECTORIES) {
    const std::string sImport = s_sWithSuffix(pcDirectory, NAV_IMPORT_SUFFIX);
    const std::string sOld = s_sWithSuffix(pcDirectory, OLD_SUFFIX);
    if (bSwitching && s_bExists(sImport)) {
      if (s_bExists(pcDirectory)) {
        if (s_bExists(sOld)) T_NAV_NVRAM_vRemoveDir(sOld.c_str());
        PLAT_rename(pcDirectory, sOld.c_str());
      }
      PLAT_rename(sImport.c_str(), pcDirectory);
    } else if (!bSwitching && !s_bExists(pcDirectory) && s_bExists(sOld)) {
      PLAT_rename(sOld.c_str(), pcDirectory);  // a switch that was being undone
    }
  }
  s_vSyncItemParent();
  if (bSwitching) {
    log_me("nav: an import interrupted while it was switched in has been completed");
    PLAT_unlink(NAV_IMPORT_SWITCH_NOTE);
    s_vSyncItemParent();
  }
  for (const char* pcDirectory : ITEM_DIRECTORIES) {
    for (const char* pcSuffix : {NAV_IMPORT_SUFFIX, OLD_SUFFIX}) {
      const std::string sAside = s_sWithSuffix(pcDirectory, pcSuffix);
      if (s_bExists(sAside)) T_NAV_NVRAM_vRemoveDir(sAside.c_str());
    }
  }
}

}  // namespace

void T_NAV_NVRAM_vInit(void) {
  // The files may be other ones now (a new root): no copy of a track outlives a start.
  s_vForgetAllTracks();
  if (!s_bImportStaging) s_vRecoverImportSwitch();
  for (const char* pcDirectory : {NAV_DIR_WAYPOINTS, NAV_DIR_ROUTES, NAV_DIR_TRACKS, NAV_DIR_CURRENT_TRACK}) {
    const std::string sDirectory = s_bIsTrackLogDirectory(pcDirectory) ? std::string(pcDirectory) : s_sItemDirectory(pcDirectory);
    DIR* pDir = PLAT_opendir(sDirectory.c_str());
    if (pDir != nullptr) {
      closedir(pDir);
      continue;
    }
    PLAT_vMakeParents(PLAT_sResolve(sDirectory.c_str()));
    if (PLAT_mkdir(sDirectory.c_str(), 0777) != 0 && s_bImportStaging) s_bImportFailed = true;
  }
}

BOOLEAN T_NAV_NVRAM_bBeginImport(void) {
  T_NAV_NVRAM_vAbortImport();
  s_bImportStaging = true;
  s_bImportFailed = false;
  T_NAV_NVRAM_vInit();
  if (s_bImportFailed) {
    log_me("nav: cannot make the folders for an import: %s", std::strerror(errno));
    T_NAV_NVRAM_vAbortImport();
    return FALSE;
  }
  return TRUE;
}

BOOLEAN T_NAV_NVRAM_bImportActive(void) { return s_bImportStaging ? TRUE : FALSE; }

void T_NAV_NVRAM_vAbortImport(void) {
  s_bImportStaging = false;
  s_bImportFailed = false;
  for (const char* pcDirectory : ITEM_DIRECTORIES) {
    T_NAV_NVRAM_vRemoveDir(s_sWithSuffix(pcDirectory, NAV_IMPORT_SUFFIX).c_str());
  }
}

BOOLEAN T_NAV_NVRAM_bCommitImport(void) {
  if (!s_bImportStaging) return FALSE;
  if (s_bImportFailed) {
    log_me("nav: the import could not be written whole; the stored items are kept");
    T_NAV_NVRAM_vAbortImport();
    return FALSE;
  }
  s_bImportStaging = false;
  // Every new file is flushed (each save flushes its file and folder). The note makes the
  // switch count: from here on a reset finishes it at the next start.
  static const char acNote[] = "import\n";
  if (!U_SAFEFILE_bReplace(NAV_IMPORT_SWITCH_NOTE, acNote, sizeof acNote - 1)) {
    log_me("nav: cannot note the import's switch (%s); the stored items are kept", std::strerror(errno));
    T_NAV_NVRAM_vAbortImport();
    return FALSE;
  }
  s_vForgetAllTracks();
  size_t nMoved = 0;
  bool bOk = true;
  for (const char* pcDirectory : ITEM_DIRECTORIES) {
    const std::string sImport = s_sWithSuffix(pcDirectory, NAV_IMPORT_SUFFIX);
    const std::string sOld = s_sWithSuffix(pcDirectory, OLD_SUFFIX);
    if (s_bExists(sOld)) T_NAV_NVRAM_vRemoveDir(sOld.c_str());
    if ((s_bExists(pcDirectory) && PLAT_rename(pcDirectory, sOld.c_str()) != 0) ||
        PLAT_rename(sImport.c_str(), pcDirectory) != 0) {
      log_me("nav: cannot switch %s to the imported items: %s", pcDirectory, std::strerror(errno));
      bOk = false;
      break;
    }
    ++nMoved;
  }
  if (!bOk) {
    // Undo the folders switched so far, then drop the note: the old store stays.
    for (size_t i = 0; i <= nMoved && i < ITEM_DIRECTORIES.size(); ++i) {
      const char* pcDirectory = ITEM_DIRECTORIES[i];
      const std::string sImport = s_sWithSuffix(pcDirectory, NAV_IMPORT_SUFFIX);
      const std::string sOld = s_sWithSuffix(pcDirectory, OLD_SUFFIX);
      if (i < nMoved) PLAT_rename(pcDirectory, sImport.c_str());
      if (!s_bExists(pcDirectory) && s_bExists(sOld)) PLAT_rename(sOld.c_str(), pcDirectory);
    }
    s_vSyncItemParent();
    PLAT_unlink(NAV_IMPORT_SWITCH_NOTE);
    T_NAV_NVRAM_vAbortImport();
    s_vSyncItemParent();
    return FALSE;
  }
  s_vSyncItemParent();
  PLAT_unlink(NAV_IMPORT_SWITCH_NOTE);
  s_vSyncItemParent();
  for (const char* pcDirectory : ITEM_DIRECTORIES) T_NAV_NVRAM_vRemoveDir(s_sWithSuffix(pcDirectory, OLD_SUFFIX).c_str());
  return TRUE;
}

void T_NAV_NVRAM_vRemoveDir(const char* pcDirectory) {
  if (pcDirectory != nullptr && s_bIsTrackDirectory(pcDirectory)) s_vForgetAllTracks();
  DIR* pDir = PLAT_opendir(pcDirectory);
  if (pDir == nullptr) return;
  while (struct dirent* pEntry = readdir(pDir)) {
    if (std::strcmp(pEntry->d_name, ".") == 0 || std::strcmp(pEntry->d_name, "..") == 0) continue;
    char acPath[PATH_BYTES];
    if (std::snprintf(acPath, sizeof acPath, "%s/%s", pcDirectory, pEntry->d_name) >= static_cast<int>(sizeof acPath)) {
      continue;
    }
    // Only the item files themselves go: a sub-directory or a symbolic link that somebody
    // put here is left alone (and keeps the directory).
    struct stat st;
    if (lstat(PLAT_sResolve(acPath).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    FS_Remove(acPath);
  }
  closedir(pDir);
  rmdir(PLAT_sResolve(pcDirectory).c_str());
}

void T_NAV_NVRAM_vDeferChanges(BOOLEAN bDefer) {
  s_bDeferChanges = bDefer == TRUE;
  if (s_bDeferChanges) return;
  const std::map<std::string, std::vector<U8>> writes = std::move(s_PendingWrites);
  const std::set<std::string> removals = std::move(s_PendingRemovals);
  s_PendingWrites.clear();
  s_PendingRemovals.clear();
  for (const auto& [path, content] : writes) {
    FILE_HEADER header;
    std::memcpy(&header, content.data(), sizeof header);
    const size_t nBytes = content.size() - sizeof header;
    if (s_bFileHolds(path.c_str(), header, content.data() + sizeof header, nBytes)) continue;
    if (header.u8Type == NAV_TYPE_TRACK) s_vForgetTrack(header.u16Index);
    if (!U_SAFEFILE_bReplace(path.c_str(), content.data(), content.size())) {
      s_vWriteFailed("item", path.c_str(), errno);
    } else {
      s_bFaultShown = false;
    }
  }
  for (const std::string& path : removals) {
    if (PLAT_unlink(path.c_str()) != 0) {
      if (errno != ENOENT) log_me("nav: cannot remove %s: %s", path.c_str(), std::strerror(errno));
      continue;
    }
    (void)U_SAFEFILE_bSyncFolder(path.c_str());
  }
}

void T_NAV_NVRAM_vErase(void) {
  if (!s_bImportStaging) {
    s_PendingWrites.clear();
    s_PendingRemovals.clear();
  }
  if (s_bImportStaging) {
    // An import empties only its own folders; the store's files and the current-track log
    // stay until the import is switched in.
    for (const char* pcDirectory : ITEM_DIRECTORIES) T_NAV_NVRAM_vRemoveDir(s_sItemDirectory(pcDirectory).c_str());
    return;
  }
  for (const char* pcDirectory : {NAV_DIR_WAYPOINTS, NAV_DIR_ROUTES, NAV_DIR_TRACKS, NAV_DIR_CURRENT_TRACK}) {
    T_NAV_NVRAM_vRemoveDir(pcDirectory);
  }
  // The log is gone: the next append must begin a new file with its base point.
  s_currentTrackOffset = 0;
}

void T_NAV_NVRAM_vScanData(void* pTable, const char* pcDirectory, S32* pnHighestSlot) {
  const U8 u8DirType = s_u8TypeOfDirectory(pcDirectory);
  DIR* pDir = PLAT_opendir(pcDirectory);
  if (pDir == nullptr || pTable == nullptr) {
    if (pDir != nullptr) closedir(pDir);
    return;
  }
  while (struct dirent* pEntry = readdir(pDir)) {
    if (std::strcmp(pEntry->d_name, ".") == 0 || std::strcmp(pEntry->d_name, "..") == 0) continue;
    if (U_SAFEFILE_bIsSetAside(pEntry->d_name)) continue;  // kept for service, never read
    char acPath[PATH_BYTES];
    if (std::snprintf(acPath, sizeof acPath, "%s/%s", pcDirectory, pEntry->d_name) >= static_cast<int>(sizeof acPath)) {
      continue;
    }
    if (U_SAFEFILE_bIsTemporary(pEntry->d_name)) {
      // A save cut short: the item's own file still holds the item as it was.
      log_me("nav: %s left by an unfinished save, removed", acPath);
      PLAT_unlink(acPath);
      continue;
    }
    struct stat st{};
    if (lstat(PLAT_sResolve(acPath).c_str(), &st) != 0) continue;
    if (!S_ISREG(st.st_mode)) {
      s_vDropFile(acPath, S_ISDIR(st.st_mode) ? "a folder in an item's place" : "not a regular file");
      continue;
    }
    FS_FILE* pFile = s_pOpenRegular(acPath);
    if (pFile == nullptr) {
      log_me("nav: cannot read %s: %s", acPath, std::strerror(errno));
      continue;
    }
    FILE_HEADER header;
    const bool bHeader = s_bReadWhole(pFile, &header, sizeof header);
    const bool bKnownType = header.u8Type >= NAV_TYPE_TRACK && header.u8Type <= NAV_TYPE_ROUTE;
    const char* pcDamage = nullptr;
    if (!bHeader) {
      pcDamage = "header cut short";
    } else if (header.U32FSVersion != NAV_FILE_MAGIC) {
      pcDamage = "bad magic";
    } else if (!bKnownType) {
      // unknown type: kept, ignored
    } else if (header.u8Type != u8DirType) {
      log_me("nav: %s holds an item of type %u, kept and not read", acPath, header.u8Type);
    } else if (header.u16Index >= s_u16TableSize(header.u8Type)) {
      pcDamage = "index out of range";
    } else if (static_cast<size_t>(st.st_size) != s_nItemFileBytes(header.u8Type)) {
      pcDamage = static_cast<size_t>(st.st_size) < s_nItemFileBytes(header.u8Type) ? "record cut short"
                                                                                   : "longer than its record";
    } else {
      s_vLoadEntry(pFile, header, pTable, pnHighestSlot);
    }
    std::fclose(pFile);
    if (pcDamage != nullptr) s_vDropFile(acPath, pcDamage);
  }
  closedir(pDir);
}

void T_NAV_NVRAM_vScan(TRACK_HEADER* pTrackHeaders, WAYPOINT* pWaypoints, S32* pnHighestSlot, ROUTE* pRoutes) {
  T_NAV_NVRAM_vScanData(pWaypoints, NAV_DIR_WAYPOINTS, pnHighestSlot);
  T_NAV_NVRAM_vScanData(pRoutes, NAV_DIR_ROUTES, nullptr);
  T_NAV_NVRAM_vScanData(pTrackHeaders, NAV_DIR_TRACKS, nullptr);
}

// ---- Current-track log.

void T_NAV_NVRAM_vAddCurrentTrackPoint(const TRACK* pTrack, U16 u16DeltaIndex, U16 u16NewestDelta, BOOLEAN bGap) {
  if (pTrack == nullptr || u16DeltaIndex >= TRACK_RING_SIZE) return;
  if (u16NewestDelta != NAV_ID_NONE && u16NewestDelta >= TRACK_RING_SIZE) return;
  if (s_currentTrackOffset > NAV_CURRENT_TRACK_ROTATE) s_vRotateLog();
  std::vector<U8> records;
  const bool bNewFile = s_currentTrackOffset == 0;
  if (bNewFile) {
    s_vStartNewFile(records, pTrack, u16DeltaIndex, u16NewestDelta, bGap);
  } else if (u16NewestDelta != NAV_ID_NONE) {
    U16 u16Index = u16DeltaIndex;
    if (bGap) {
      s_vWriteRingDelta(records, pTrack, u16Index);
      s_vWriteRingDelta(records, pTrack, s_u16RingStep(u16Index, 1));
      u16Index = s_u16RingStep(u16Index, 2);
    }
    s_vWriteRingDelta(records, pTrack, u16Index);
  }
  if (records.empty()) return;
  // A file that the writer believes empty is started afresh, whatever an earlier run left.
  const int fd = PLAT_open(NAV_CURRENT_TRACK_NEW, O_WRONLY | O_CREAT | O_CLOEXEC | (bNewFile ? O_TRUNC : O_APPEND));
  if (fd < 0) {
    s_vWriteFailed("the track log", NAV_CURRENT_TRACK_NEW, errno);
    return;
  }
  // The base point of a new file is forced to flash: every later record depends on it.
  if (U_SAFEFILE_bWriteAll(fd, records.data(), records.size()) && (!bNewFile || fsync(fd) == 0)) {
    s_currentTrackOffset += static_cast<S32>(records.size());
    s_bFaultShown = false;
  } else {
    const int nErrno = errno;
    // Cut what went out half, so the next append starts on a record boundary; a file that
    // cannot be cut becomes "track.1" and the next append starts a new one. A new file
    // that failed is empty again and is started afresh by the next append.
    if (ftruncate(fd, s_currentTrackOffset) != 0 && !bNewFile) s_vRotateLog();
    s_vWriteFailed("the track log", NAV_CURRENT_TRACK_NEW, nErrno);
  }
  close(fd);
  LS_sync();
}

S32 T_NAV_NVRAM_vScanCurrentTrackFile(TRACK* pTrack, const char* pcPath) {
  std::vector<U8> data;
  if (pTrack == nullptr || !s_bReadWholeFile(pcPath, data) || data.empty()) return 0;
  size_t n = data.size();
  // A base point cut short, or out of range (the gap marker read as a point is), makes the
  // whole file bad.
  if (n < static_cast<size_t>(LOG_BASE_BYTES)) {
    s_vDropFile(pcPath, "base point cut short");
    return 0;
  }
  const POINT ptBase = {s_s32Get(&data[0]), s_s32Get(&data[4])};
  const U16 u16BaseDepth = s_u16Get(&data[8]);
  if (!s_bPointInRange(ptBase)) {
    s_vDropFile(pcPath, "base point out of range");
    return 0;
  }
  // A power cut during an append can leave the file longer with the new records still zero:
  // trailing all-zero records are such a tail (a real step of no move at depth 0 is no loss).
  n = LOG_BASE_BYTES + (n - LOG_BASE_BYTES) / LOG_DELTA_BYTES * LOG_DELTA_BYTES;
  while (n >= static_cast<size_t>(LOG_BASE_BYTES + LOG_DELTA_BYTES) &&
         std::all_of(data.begin() + static_cast<std::ptrdiff_t>(n - LOG_DELTA_BYTES),
                     data.begin() + static_cast<std::ptrdiff_t>(n), [](U8 b) { return b == 0; })) {
    n -= LOG_DELTA_BYTES;
  }
  size_t p = LOG_BASE_BYTES;
  bool bBaseIn = false;
  // A trailing record cut short (a power cut during an append) is not read.
  auto bHasRecord = [&]() { return p + LOG_DELTA_BYTES <= n; };
  auto read = [&](S16* pdx, S16* pdy, U16* pu16Depth) {
    *pdx = static_cast<S16>(s_u16Get(&data[p]));
    *pdy = static_cast<S16>(s_u16Get(&data[p + 2]));
    *pu16Depth = s_u16Get(&data[p + 4]);
    p += LOG_DELTA_BYTES;
  };
  while (bHasRecord()) {
    S16 dx, dy;
    U16 u16Depth;
    BOOLEAN bGap = FALSE;
    read(&dx, &dy, &u16Depth);
    // A gap marker without the records that complete it was cut by a power cut: the rest
    // is not read.
    if (dx == 0x7FFF && dy == 0x7FFF && (!bHasRecord() || (p + 2 * LOG_DELTA_BYTES > n &&
                                                            static_cast<S16>(s_u16Get(&data[p])) == -0x8000 &&
                                                            static_cast<S16>(s_u16Get(&data[p + 2])) == -0x8000))) {
      p -= LOG_DELTA_BYTES;
      break;
    }
    if (bHasRecord() && dx == 0x7FFF && dy == 0x7FFF) {
      S16 dx2, dy2;
      U16 u16Depth2;
      read(&dx2, &dy2, &u16Depth2);
      if (bHasRecord() && dx2 == -0x8000 && dy2 == -0x8000) {
        read(&dx, &dy, &u16Depth);
        bGap = TRUE;
      } else {
        if (!bBaseIn) {
          U_NAV_vAddTrackPoint(pTrack, ptBase, 0, FALSE);
          bBaseIn = true;
        }
        s_vAddStep(pTrack, 0x7FFF, 0x7FFF, 0, FALSE);
        dx = dx2;
        dy = dy2;
        u16Depth = u16Depth2;
      }
    }
    if (!bBaseIn) {
      bBaseIn = true;
      if (bGap && dx == 1 && dy == 1) {
        U_NAV_vAddTrackPoint(pTrack, ptBase, u16Depth, TRUE);
        continue;
      }
      U_NAV_vAddTrackPoint(pTrack, ptBase, u16BaseDepth, FALSE);
    }
    s_vAddStep(pTrack, dx, dy, u16Depth, bGap);
  }
  return static_cast<S32>(p);
}

void T_NAV_NVRAM_vScanCurrentTrack(TRACK* pTrack) {
  if (pTrack == nullptr || !s_bIsRunState(STATE_NORMAL_RUN)) return;
  U_NAV_vClearTrack(&pTrack->sHeader);
  (void)T_NAV_NVRAM_vScanCurrentTrackFile(pTrack, NAV_CURRENT_TRACK_OLD);
  s_currentTrackOffset = T_NAV_NVRAM_vScanCurrentTrackFile(pTrack, NAV_CURRENT_TRACK_NEW);
  // Appends must start on a record boundary: cut what a power cut left half written.
  struct stat st;
  if (s_currentTrackOffset > 0 && PLAT_stat(NAV_CURRENT_TRACK_NEW, &st) == 0 && st.st_size > s_currentTrackOffset) {
    if (truncate(PLAT_sResolve(NAV_CURRENT_TRACK_NEW).c_str(), s_currentTrackOffset) != 0) {
      log_me("nav: cannot cut track.2 (%d)", errno);
      s_vRotateLog();
    }
  }
}

void T_NAV_NVRAM_vForgetCurrentTrackLog(void) { s_currentTrackOffset = 0; }

void T_NAV_NVRAM_vEraseCurrentTrack(void) {
  if (!s_bIsRunState(STATE_NORMAL_RUN)) return;
  FS_Remove(NAV_CURRENT_TRACK_OLD);
  FS_Remove(NAV_CURRENT_TRACK_NEW);
  s_currentTrackOffset = 0;
}

S32 T_NAV_NVRAM_s32GetCurrentTrackOffset(void) { return s_currentTrackOffset; }
