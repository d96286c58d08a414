// File-system helpers and the "sync" service thread. The navigation store writes one small
// file per item and closes it with LS_fclose, so flushing is batched on the sync thread
// rather than done on every close. Listings and queries run on the caller's thread.
#include "util/l_fs.h"

#include <atomic>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/plat_fs.h"
#include "system/l_utils.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_mutex.h"

namespace {

constexpr size_t s_nPathMax = 255;
constexpr unsigned s_nPollSeconds = 1;   // how often the sync thread looks for a request
constexpr unsigned s_nPauseSeconds = 5;  // at most one flush per this many seconds

std::atomic<bool> s_bSync{false};
std::atomic<bool> s_bSyncStarted{false};
std::atomic<U32> s_u32SyncCount{0};

void* s_syncThread(void*) {
  for (;;) {
    while (!s_bSync.load()) sleep(s_nPollSeconds);
    // A request arriving from here on is served by the next pass.
    s_bSync.store(false);
    // Clearing the flag after this call instead would wipe out a request made while it ran.
    sync();
    s_u32SyncCount.fetch_add(1);
    sleep(s_nPauseSeconds);
  }
  return nullptr;
}

// A plain cast would wrap and report a file of 4294967297 bytes as 1; the clamp gives 0xFFFFFFFF.
U32 s_clampSize(off_t size) {
  return size > static_cast<off_t>(0xFFFFFFFFu) ? 0xFFFFFFFFu : static_cast<U32>(size);
}

}  // namespace

// The length test comes first so that the strcpy below stays within s_nPathMax. The path is kept
// because FS_ReadDir builds full names from it; the caller releases the result with FS_CloseDir.
TESSIL_DIR* FS_OpenDir(const char* pcPath) {
  if (pcPath == nullptr || std::strlen(pcPath) > s_nPathMax) return nullptr;
  DIR* pPlatformDir = PLAT_opendir(pcPath);
  if (pPlatformDir == nullptr) return nullptr;
  auto* pDir = static_cast<TESSIL_DIR*>(H_MEMORY_pvMalloc(sizeof(TESSIL_DIR)));
  std::memset(pDir, 0, sizeof *pDir);
  std::strcpy(pDir->name, pcPath);
  pDir->pDir = pPlatformDir;
  return pDir;
}

// The entry lives inside pDir and the next read overwrites it, so copy what must last. Entries
// that fail stat, such as a file deleted meanwhile, are skipped; null means the end or a read
// error.
TESSIL_DIRENT* FS_ReadDir(TESSIL_DIR* pDir) {
  if (pDir == nullptr) return nullptr;
  for (;;) {
    struct dirent* pEntry = readdir(pDir->pDir);
    if (pEntry == nullptr) return nullptr;
    if (std::strcmp(pEntry->d_name, ".") == 0 || std::strcmp(pEntry->d_name, "..") == 0) continue;
    TESSIL_DIRENT& ent = pDir->mdirent;
    int nLength = std::snprintf(ent.full_name, sizeof ent.full_name, "%s/%s", pDir->name,
                                pEntry->d_name);
    // snprintf returns the untruncated length, so a cut name is caught: 200 + 1 + 60 = 261 exceeds
    // 255.
    if (nLength < 0 || static_cast<size_t>(nLength) > s_nPathMax) continue;
    struct stat st;
    if (PLAT_stat(ent.full_name, &st) != 0) continue;
    ent.pDirent = pEntry;
    ent.attr = S_ISDIR(st.st_mode) ? FS_ATTR_DIRECTORY : 0;
    ent.size = s_clampSize(st.st_size);
    return &ent;
  }
}

void FS_CloseDir(TESSIL_DIR* pDir) {
  if (pDir == nullptr) return;
  closedir(pDir->pDir);
  H_MEMORY_vFree(pDir);
}

void FS_RewindDir(TESSIL_DIR* pDir) {
  if (pDir != nullptr) rewinddir(pDir->pDir);
}

void FS_DirEnt2Name(const TESSIL_DIRENT* pEntry, char* pcName) {
  std::strcpy(pcName, pEntry->pDirent->d_name);
}

void FS_DirEnt2Attr(const TESSIL_DIRENT* pEntry, U8* pu8Attr) { *pu8Attr = pEntry->attr; }

U32 FS_DirEnt2Size(const TESSIL_DIRENT* pEntry) { return pEntry->size; }

// Measures by seeking to the end and back, so a reader at byte 40 carries on there; 0xFFFFFFFF
// reports a failed seek.
U32 FS_GetFileSize(FS_FILE* pFile) {
  off_t previous = ftello(pFile);
  if (previous < 0 || fseeko(pFile, 0, SEEK_END) != 0) return 0xFFFFFFFFu;
  off_t size = ftello(pFile);
  if (size != previous && fseeko(pFile, previous, SEEK_SET) != 0) return 0xFFFFFFFFu;
  return s_clampSize(size);
}

U8 FS_GetFileAttributes(const char* pcPath) {
  struct stat st;
  if (PLAT_stat(pcPath, &st) != 0) return 0xFF;
  return S_ISDIR(st.st_mode) ? FS_ATTR_DIRECTORY : 0;
}

int LS_fclose(FS_FILE* pFile) {
  int nResult = std::fclose(pFile);
  // Set after fclose, which hands the buffered data to the kernel; an earlier request could be
  // served before that data arrived.
  s_bSync.store(true);
  return nResult;
}

// Peeks one character, so the end is seen before a read fails, which feof alone would not do. A
// read error also gives 1.
int LS_feof(FS_FILE* pFile) {
  int c = std::fgetc(pFile);
  if (c == EOF) return 1;
  std::ungetc(c, pFile);
  return 0;
}

int FS_Remove(const char* pcPath) {
  PLAT_unlink(pcPath);
  sync();
  return 0;
}

void LS_sync(void) { s_bSync.store(true); }

void LS_sync_vInit(void) {
  if (s_bSyncStarted.exchange(true)) return;
  L_UTILS_threadCreateSimpleThread("sync", s_syncThread, nullptr);
}

// A pass already running when a request is made can raise the count without covering that request.
U32 LS_u32SyncCount(void) { return s_u32SyncCount.load(); }

// The argument is ignored: every call takes the same mutex, RES_FS_FOP.
void FS_X_OS_Lock(U32) { L_MUTEX_LockWait(RES_FS_FOP); }
void FS_X_OS_Unlock(U32) { L_MUTEX_Unlock(RES_FS_FOP); }
int FS_X_OS_GetDate(void) { return 0; }
int FS_X_OS_GetTime(void) { return 0; }
int FS_X_OS_Init(void) { return 0; }
int FS_X_OS_Exit(void) { return 0; }
