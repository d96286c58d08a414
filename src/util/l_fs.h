// File-system helpers over the platform's files and directories: listings with full paths,
// sizes and a directory flag, size and attribute queries, a close that asks for a background
// flush, and the "sync" thread that flushes at most every five seconds.
#pragma once

#include <cstdio>
#include <dirent.h>

#include "system/types.h"

// The stream type of the file helpers.
typedef FILE FS_FILE;

// Attribute byte of a directory (0 for anything else).
constexpr U8 FS_ATTR_DIRECTORY = 0x10;

// One directory entry, valid until the next FS_ReadDir on the same handle.
typedef struct tagTESSIL_DIRENT {
  char full_name[256];     // directory path, "/", entry name
  struct dirent* pDirent;  // the platform entry (bare name)
  U32 size;                // bytes (0xFFFFFFFF when larger than 4 GiB)
  U8 attr;                 // FS_ATTR_DIRECTORY or 0
} TESSIL_DIRENT;

// A directory being listed; taken from the memory partitions, owned by one caller.
typedef struct tagTESSIL_DIR {
  char name[256];  // the path as opened
  DIR* pDir;
  TESSIL_DIRENT mdirent;
} TESSIL_DIR;

// Opens a directory (a unit path); none when it cannot be opened or the path has more than
// 255 characters.
TESSIL_DIR* FS_OpenDir(const char* pcPath);

// The next entry other than "." and ".."; none at the end or for no handle. Entries whose
// full name would not fit 255 characters, or whose status cannot be read, are passed over.
TESSIL_DIRENT* FS_ReadDir(TESSIL_DIR* pDir);

// Closes the listing and frees the handle; none is ignored.
void FS_CloseDir(TESSIL_DIR* pDir);

// Restarts the listing.
void FS_RewindDir(TESSIL_DIR* pDir);

// Copies the bare entry name into pcName (256 bytes are enough).
void FS_DirEnt2Name(const TESSIL_DIRENT* pEntry, char* pcName);

// The entry's attribute byte into *pu8Attr.
void FS_DirEnt2Attr(const TESSIL_DIRENT* pEntry, U8* pu8Attr);

// The entry's size in bytes.
U32 FS_DirEnt2Size(const TESSIL_DIRENT* pEntry);

// Size in bytes of an open file; the position is kept. 0xFFFFFFFF when a seek fails.
U32 FS_GetFileSize(FS_FILE* pFile);

// 0xFF when the path's status cannot be read, FS_ATTR_DIRECTORY for a directory, else 0.
U8 FS_GetFileAttributes(const char* pcPath);

// Closes the file and asks the sync thread for a flush. Returns fclose's result.
int LS_fclose(FS_FILE* pFile);

// 1 at end of file, else 0; the position is kept.
int LS_feof(FS_FILE* pFile);

// Unlinks the file and flushes the file system at once, on the caller's thread. Returns 0.
int FS_Remove(const char* pcPath);

// Asks the sync thread for a flush.
void LS_sync(void);

// Starts the "sync" thread once; later calls do nothing. Called by Main.
void LS_sync_vInit(void);

// Flushes the sync thread has done so far.
U32 LS_u32SyncCount(void);

// File-system glue: lock and unlock resource RES_FS_FOP (the index is ignored); the others
// return 0.
void FS_X_OS_Lock(U32 u32LockIndex);
void FS_X_OS_Unlock(U32 u32LockIndex);
int FS_X_OS_GetDate(void);
int FS_X_OS_GetTime(void);
int FS_X_OS_Init(void);
int FS_X_OS_Exit(void);
