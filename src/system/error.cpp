// Fatal-error file: every module reports an unrecoverable fault here before it resets the
// program. Runs on the reporting thread.
#include "system/error.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

#include "platform/plat_fs.h"
#include "system/l_utils.h"
#include "system/lm_log.h"
#include "system/u_reset.h"

namespace {

// The path and each record line fit a 128-byte area; longer ones are cut.
constexpr size_t s_nAreaSize = 128;

}  // namespace

void ERROR_error(const char* pFilename, U32 u32LineNumber, const char* pDescription) {
  time_t now = time(nullptr);
  char acPath[s_nAreaSize];
  std::snprintf(acPath, sizeof acPath, "%s/FATAL.LOG", L_UTILS_cpGetPathnamePtr());

  // The record line always ends in its line feed, even when the texts are cut.
  // The file is named without its folders (callers may pass a build path).
  const char* pcFile = pFilename != nullptr ? pFilename : "";
  if (const char* pcSlash = std::strrchr(pcFile, '/')) pcFile = pcSlash + 1;
  char acRecord[s_nAreaSize];
  std::snprintf(acRecord, sizeof acRecord - 1, "error: %s in %s at %d",
                pDescription != nullptr ? pDescription : "", pcFile, static_cast<int>(u32LineNumber));
  std::strcat(acRecord, "\n");

  int fd = PLAT_open(acPath, O_RDWR | O_APPEND | O_CLOEXEC);
  if (fd < 0) fd = PLAT_open(acPath, O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0 && errno == ENOENT) {
    // A fresh unit root has no data directory yet: make it, so the record is not lost.
    PLAT_mkdir(L_UTILS_cpGetPathnamePtr(), 0777);
    fd = PLAT_open(acPath, O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  }
  if (fd >= 0) {
    char acTime[32];
    struct tm tmNow;
    localtime_r(&now, &tmNow);
    asctime_r(&tmNow, acTime);  // ctime layout: 24 characters and a line feed
    L_UTILS_vWriteAll(fd, acTime, std::strlen(acTime));
    L_UTILS_vWriteAll(fd, acRecord, std::strlen(acRecord));
    close(fd);
  } else {
    int nErrno = errno;
    log_me(" Error opening %s, Result = %d, error %d, %s", acPath, fd, nErrno,
           std::strerror(nErrno));
  }
  // The log line carries the record without its own line feed.
  log_me("%.*s", static_cast<int>(std::strlen(acRecord) - 1), acRecord);
}

void __rt_raise() {
  ERROR_error(__FILE_NAME__, 514, "rt_raise");
  U_RESET_vReset(0, 0);
}
