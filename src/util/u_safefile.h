// Safe replacement of the unit's own files: a file is never rewritten in place, so a power
// cut or a full flash leaves either the old file or the new one. Every write is checked, and
// a failure is returned to the caller with errno kept. Damaged files are moved aside for a
// service engineer instead of being deleted. Plain calls on the caller's thread; no state
// shared between calls except the test stand-in for write.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

#include "system/types.h"

// A replacement in progress: the temporary file beside the target.
typedef struct tag_SAFE_FILE {
  int fd = -1;
  std::string sPath;  // the target, resolved
  std::string sTemp;  // "<target>.tmp", resolved
  int nErrno = 0;     // the first failure's errno, 0 while all is well
} SAFE_FILE;

// Suffix of a temporary file (a leftover of a cut save: removed by the scans) and of a file
// moved aside (kept, never read again).
inline constexpr const char* U_SAFEFILE_TEMP_SUFFIX = ".tmp";
inline constexpr const char* U_SAFEFILE_ASIDE_SUFFIX = ".bad";

// Starts a replacement of a unit path: creates "<path>.tmp" in the same folder (truncating
// a leftover). FALSE (errno set, and kept in pFile->nErrno) when it cannot be created.
BOOLEAN U_SAFEFILE_bBegin(SAFE_FILE* pFile, const char* pcPath);

// Appends bytes to the temporary file; FALSE on any failure, and every later call fails too.
BOOLEAN U_SAFEFILE_bWrite(SAFE_FILE* pFile, const void* pData, size_t nBytes);

// Flushes the temporary file, renames it over the target and flushes the folder, in that
// order. TRUE only when every step succeeded, so the new file survives a power cut; on FALSE
// the temporary file is gone and errno holds the cause: the target is as it was, except when
// only the folder flush failed (the new file is in place but may not outlive a power cut).
BOOLEAN U_SAFEFILE_bCommit(SAFE_FILE* pFile);

// Gives up a replacement: the temporary file is removed, the target untouched. errno kept.
void U_SAFEFILE_vAbort(SAFE_FILE* pFile);

// The whole replacement of a unit path with one or two pieces (a header and a record, say).
BOOLEAN U_SAFEFILE_bReplace(const char* pcPath, const void* pData, size_t nBytes,
                            const void* pData2 = nullptr, size_t nBytes2 = 0);

// Appends bytes to an open file descriptor through the checked writer (EINTR retried, a
// short write continued). FALSE with errno set when not every byte went out.
BOOLEAN U_SAFEFILE_bWriteAll(int fd, const void* pData, size_t nBytes);

// Flushes the folder that holds a unit path (after a rename or an unlink in it).
BOOLEAN U_SAFEFILE_bSyncFolder(const char* pcPath);

// Moves a damaged file aside as "<path>.bad" (an older one of that name is replaced) and
// logs the path and the cause. TRUE when the file was moved.
BOOLEAN U_SAFEFILE_bSetAside(const char* pcPath, const char* pcCause);

// TRUE when the name (or path) ends in the temporary or the aside suffix.
BOOLEAN U_SAFEFILE_bIsTemporary(const char* pcName);
BOOLEAN U_SAFEFILE_bIsSetAside(const char* pcName);

// Test stand-in for every file operation of this module's saves (and of U_SAFEFILE_bWriteAll):
// opening the temporary file and the folder, writing, flushing a file or a folder, closing,
// renaming and removing. Lets a test model a power cut: what was not flushed is gone.
// nullptr restores the system calls. The write stand-in below, when set, still takes the
// writes.
typedef struct tag_U_SAFEFILE_FILE_OPS {
  int (*pfnOpen)(const char* pcPath, int nFlags, mode_t mode);
  ssize_t (*pfnWrite)(int fd, const void* pData, size_t nBytes);
  int (*pfnSync)(int fd);  // fsync of a file or of a folder
  int (*pfnClose)(int fd);
  int (*pfnRename)(const char* pcFrom, const char* pcTo);
  int (*pfnUnlink)(const char* pcPath);
} U_SAFEFILE_FILE_OPS;
void U_SAFEFILE_vSetFileStandIn(const U_SAFEFILE_FILE_OPS* pOps);

// Test stand-in: every write of this module (and of the track log through
// U_SAFEFILE_bWriteAll) goes through pfnWrite; nullptr restores the system call. Lets a test
// fail writes with ENOSPC where no small file system can be mounted.
typedef ssize_t U_SAFEFILE_WRITE_FN(int fd, const void* pData, size_t nBytes);
void U_SAFEFILE_vSetWriteStandIn(U_SAFEFILE_WRITE_FN* pfnWrite);
