// Safe replacement of the unit's own files (settings, navigation items, base-map files):
// write a temporary file beside the target, flush it, rename it over the target and flush
// the folder, so that a power cut leaves the old or the new file and never a torn one.
// Runs on the caller's thread.
#include "util/u_safefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/plat_fs.h"
#include "system/lm_log.h"

namespace {

std::atomic<U_SAFEFILE_WRITE_FN*> s_pfnWrite{nullptr};
std::atomic<const U_SAFEFILE_FILE_OPS*> s_pOps{nullptr};

ssize_t s_nWrite(int fd, const void* pData, size_t nBytes) {
  U_SAFEFILE_WRITE_FN* pfn = s_pfnWrite.load();
  if (pfn != nullptr) return pfn(fd, pData, nBytes);
  const U_SAFEFILE_FILE_OPS* pOps = s_pOps.load();
  return pOps != nullptr ? pOps->pfnWrite(fd, pData, nBytes) : ::write(fd, pData, nBytes);
}

int s_nOpen(const char* pcPath, int nFlags, mode_t mode) {
  const U_SAFEFILE_FILE_OPS* pOps = s_pOps.load();
  return pOps != nullptr ? pOps->pfnOpen(pcPath, nFlags, mode) : ::open(pcPath, nFlags, mode);
}

int s_nSync(int fd) {
  const U_SAFEFILE_FILE_OPS* pOps = s_pOps.load();
  return pOps != nullptr ? pOps->pfnSync(fd) : ::fsync(fd);
}

int s_nClose(int fd) {
  const U_SAFEFILE_FILE_OPS* pOps = s_pOps.load();
  return pOps != nullptr ? pOps->pfnClose(fd) : ::close(fd);
}

int s_nRename(const char* pcFrom, const char* pcTo) {
  const U_SAFEFILE_FILE_OPS* pOps = s_pOps.load();
  return pOps != nullptr ? pOps->pfnRename(pcFrom, pcTo) : ::rename(pcFrom, pcTo);
}

int s_nUnlink(const char* pcPath) {
  const U_SAFEFILE_FILE_OPS* pOps = s_pOps.load();
  return pOps != nullptr ? pOps->pfnUnlink(pcPath) : ::unlink(pcPath);
}

std::string s_sFolderOf(const std::string& resolved) {
  const size_t n = resolved.rfind('/');
  if (n == std::string::npos) return ".";
  return n == 0 ? "/" : resolved.substr(0, n);
}

BOOLEAN s_bSyncResolvedFolder(const std::string& resolved) {
  const int fd = s_nOpen(s_sFolderOf(resolved).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return FALSE;
  const int rc = s_nSync(fd);
  const int nErrno = errno;
  s_nClose(fd);
  errno = nErrno;
  // Some file systems cannot flush a folder; the rename itself is done either way.
  return rc == 0 || errno == EINVAL ? TRUE : FALSE;
}

BOOLEAN s_bEndsWith(const char* pcName, const char* pcSuffix) {
  if (pcName == nullptr) return FALSE;
  const size_t n = std::strlen(pcName), m = std::strlen(pcSuffix);
  return n >= m && std::strcmp(pcName + n - m, pcSuffix) == 0 ? TRUE : FALSE;
}

BOOLEAN s_bFail(SAFE_FILE* pFile) {
  if (pFile->nErrno == 0) pFile->nErrno = errno != 0 ? errno : EIO;
  return FALSE;
}

}  // namespace

BOOLEAN U_SAFEFILE_bBegin(SAFE_FILE* pFile, const char* pcPath) {
  pFile->sPath = PLAT_sResolve(pcPath);
  pFile->sTemp = pFile->sPath + U_SAFEFILE_TEMP_SUFFIX;
  pFile->nErrno = 0;
  pFile->fd = s_nOpen(pFile->sTemp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (pFile->fd < 0) return s_bFail(pFile);
  return TRUE;
}

BOOLEAN U_SAFEFILE_bWrite(SAFE_FILE* pFile, const void* pData, size_t nBytes) {
  if (pFile->fd < 0 || pFile->nErrno != 0) {
    errno = pFile->nErrno != 0 ? pFile->nErrno : EBADF;
    return FALSE;
  }
  if (!U_SAFEFILE_bWriteAll(pFile->fd, pData, nBytes)) return s_bFail(pFile);
  return TRUE;
}

BOOLEAN U_SAFEFILE_bCommit(SAFE_FILE* pFile) {
  if (pFile->fd < 0 || pFile->nErrno != 0) {
    U_SAFEFILE_vAbort(pFile);
    return FALSE;
  }
  // The data first, then the name: a rename that reached the disk before the data would
  // leave an empty or torn file under the target's name after a power cut.
  BOOLEAN bOk = s_nSync(pFile->fd) == 0 ? TRUE : s_bFail(pFile);
  if (s_nClose(pFile->fd) != 0 && bOk) bOk = s_bFail(pFile);
  pFile->fd = -1;
  if (bOk && s_nRename(pFile->sTemp.c_str(), pFile->sPath.c_str()) != 0) bOk = s_bFail(pFile);
  if (!bOk) {
    U_SAFEFILE_vAbort(pFile);
    return FALSE;
  }
  if (!s_bSyncResolvedFolder(pFile->sPath)) {
    // The new file is in place, but its name may not survive a power cut: the save is not
    // reported done until the folder is flushed.
    pFile->nErrno = errno != 0 ? errno : EIO;
    log_me("storage: cannot flush the folder of %s: %s", pFile->sPath.c_str(), std::strerror(pFile->nErrno));
    errno = pFile->nErrno;
    return FALSE;
  }
  return TRUE;
}

void U_SAFEFILE_vAbort(SAFE_FILE* pFile) {
  const int nErrno = pFile->nErrno != 0 ? pFile->nErrno : errno;
  if (pFile->fd >= 0) s_nClose(pFile->fd);
  pFile->fd = -1;
  if (!pFile->sTemp.empty()) s_nUnlink(pFile->sTemp.c_str());
  errno = nErrno;
}

BOOLEAN U_SAFEFILE_bReplace(const char* pcPath, const void* pData, size_t nBytes, const void* pData2,
                            size_t nBytes2) {
  SAFE_FILE file;
  if (!U_SAFEFILE_bBegin(&file, pcPath)) return FALSE;
  if (!U_SAFEFILE_bWrite(&file, pData, nBytes) || (nBytes2 > 0 && !U_SAFEFILE_bWrite(&file, pData2, nBytes2))) {
    U_SAFEFILE_vAbort(&file);
    return FALSE;
  }
  return U_SAFEFILE_bCommit(&file);
}

BOOLEAN U_SAFEFILE_bWriteAll(int fd, const void* pData, size_t nBytes) {
  const char* p = static_cast<const char*>(pData);
  while (nBytes > 0) {
    const ssize_t n = s_nWrite(fd, p, nBytes);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return FALSE;
    if (n == 0) {  // no progress: treat as a full medium rather than spin
      errno = ENOSPC;
      return FALSE;
    }
    p += n;
    nBytes -= static_cast<size_t>(n);
  }
  return TRUE;
}

BOOLEAN U_SAFEFILE_bSyncFolder(const char* pcPath) { return s_bSyncResolvedFolder(PLAT_sResolve(pcPath)); }

BOOLEAN U_SAFEFILE_bSetAside(const char* pcPath, const char* pcCause) {
  const std::string path = PLAT_sResolve(pcPath);
  const std::string aside = path + U_SAFEFILE_ASIDE_SUFFIX;
  struct stat st{};
  // A folder already named like the aside file cannot be replaced by rename: clear it first.
  if (lstat(aside.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) (void)::rmdir(aside.c_str());
  if (s_nRename(path.c_str(), aside.c_str()) != 0) {
    log_me("storage: %s is damaged (%s) and cannot be moved aside: %s", path.c_str(), pcCause, std::strerror(errno));
    return FALSE;
  }
  (void)s_bSyncResolvedFolder(path);
  log_me("storage: %s is damaged (%s), kept as %s", path.c_str(), pcCause, aside.c_str());
  return TRUE;
}

BOOLEAN U_SAFEFILE_bIsTemporary(const char* pcName) { return s_bEndsWith(pcName, U_SAFEFILE_TEMP_SUFFIX); }

BOOLEAN U_SAFEFILE_bIsSetAside(const char* pcName) { return s_bEndsWith(pcName, U_SAFEFILE_ASIDE_SUFFIX); }

void U_SAFEFILE_vSetWriteStandIn(U_SAFEFILE_WRITE_FN* pfnWrite) { s_pfnWrite.store(pfnWrite); }

void U_SAFEFILE_vSetFileStandIn(const U_SAFEFILE_FILE_OPS* pOps) { s_pOps.store(pOps); }
