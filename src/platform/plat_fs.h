// Host file-system root: the unit's fixed absolute paths resolved for this machine.
//
// On the board (UNIT_PLATFORM=board) every path is used as it is. On a PC
// (UNIT_PLATFORM=host, the default when the board's devices are absent) the unit's own
// absolute paths ("/usr/tessil", "/mnt/mmc0", "/mnt/mmc1", "/dev/...", "/sys/...",
// "/tmp/tessil", the update's "/tmp/tessil_update.bin" and "/tmp/up_fname.txt") resolve
// under the folder UNIT_ROOT (default "./unit-root"), so the
// program never touches the PC's own /dev or /usr. Relative paths and every other
// absolute path (a test's temporary data directory, say) are used as they are.
// Application code keeps the unit's paths and calls these wrappers where it opens them.
#pragma once

#include <cstdio>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

// TRUE when the program runs against the host stand-ins rather than the board's devices.
bool PLAT_bIsHost();

// The folder under which the unit's fixed paths live on the host (absolute, no trailing '/').
// A copy: a reload of the environment on another thread does not change it under the caller.
std::string PLAT_sRoot();

// The path to open for a unit path: unchanged on the board, under UNIT_ROOT on the host.
std::string PLAT_sResolve(const char* pcPath);

// Creates every missing folder of a resolved path's parent chain (mode 0777, umask applies).
void PLAT_vMakeParents(const std::string& path);

// The usual calls, with the path resolved first.
int PLAT_open(const char* pcPath, int flags, mode_t mode = 0666);
FILE* PLAT_fopen(const char* pcPath, const char* pcMode);
DIR* PLAT_opendir(const char* pcPath);
int PLAT_stat(const char* pcPath, struct stat* pStat);
int PLAT_mkdir(const char* pcPath, mode_t mode = 0777);
int PLAT_unlink(const char* pcPath);
int PLAT_rename(const char* pcFrom, const char* pcTo);
int PLAT_access(const char* pcPath, int mode);

// Re-reads UNIT_PLATFORM and UNIT_ROOT; for tests that change them inside one process.
void PLAT_vReloadEnvironment();
