// Time helpers. Setting the clock never goes through a shell: the time is set with
// clock_settime and the time server is asked by running ntpdate with its arguments as they
// are, after the server name has been checked. On the host the clock is never touched; the
// request is recorded (and logged) instead.
#include "chart/gtime.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/plat_fs.h"
#include "system/lm_log.h"

// Keeps a time as a pair of seconds and nanoseconds and works on it with plain integer arithmetic,
// carrying or borrowing at most one second, so sums and differences rely on inputs whose
// nanosecond part is below one second. Setting the clock branches on PLAT_bIsHost: the host branch
// stores a text of the request in one shared string, the other calls the system or runs a child
// process and waits for it. That string is guarded by a mutex in the functions that write, read
// and clear it.
const GTIME gGTIME_tInfinite = {2147483647, 999999999};
const GTIME gGTIME_tZero = {0, 0};

namespace {

constexpr long kNanosPerSecond = 1000000000L;
constexpr size_t kMaxServerName = 253;

std::mutex s_requestLock;
std::string s_sLastRequest;

// Logs before taking the lock, so the mutex covers the assignment alone. A new request replaces
// the previous one.
void s_vRecord(const std::string& request) {
  log_me("[%d]%s: clock not changed on the host: %s", __LINE__, __func__, request.c_str());
  std::lock_guard<std::mutex> lock(s_requestLock);
  s_sLastRequest = request;
}

// A leading '-' is refused because ntpdate would read the name as an option.
bool s_bValidServer(const char* pcServer) {
  if (pcServer == nullptr) return false;
  const size_t n = std::strlen(pcServer);
  if (n == 0 || n > kMaxServerName || pcServer[0] == '-') return false;
  for (size_t i = 0; i < n; ++i) {
    // isalnum is undefined for negative values, which a plain char above 127 can be; hence the
    // unsigned cast.
    const unsigned char c = static_cast<unsigned char>(pcServer[i]);
    if (!std::isalnum(c) && c != '.' && c != '-' && c != ':') return false;
  }
  return true;
}

// Runs the program with its arguments, output discarded; the exit status, or -1 when it
// could not be run.
int s_nRun(const char* const* ppArgs) {
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    const int fd = open("/dev/null", O_RDWR);
    if (fd >= 0) {
      dup2(fd, STDOUT_FILENO);
      dup2(fd, STDERR_FILENO);
    }
    execvp(ppArgs[0], const_cast<char* const*>(ppArgs));
    // Reached when execvp fails. _exit skips the exit handlers and stdio buffers copied from the
    // parent, which exit would run and flush a second time. The parent sees an ordinary exit
    // status of 127.
    _exit(127);
  }
  int status = 0;
  // A signal can interrupt the wait; retrying still collects the child and its status.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

BOOLEAN GTIME_bInitTime(GTIME* pTime, S32 nMilliseconds) {
  // The remainder keeps the sign of the input: 2500 gives 2 s and 500000000 ns, -1500 gives -1 s
  // and -500000000 ns.
  pTime->tv_sec = nMilliseconds / 1000;
  pTime->tv_nsec = static_cast<long>(nMilliseconds % 1000) * 1000000L;
  return TRUE;
}

BOOLEAN GTIME_bMakeTime(GTIME* pTime, S32 nHours, S32 nMinutes, S32 nSeconds, S32 nMilliseconds) {
  pTime->tv_sec = static_cast<time_t>(nSeconds) + 60 * static_cast<time_t>(nMinutes) +
                  3600 * static_cast<time_t>(nHours) + nMilliseconds / 1000;
  pTime->tv_nsec = static_cast<long>(nMilliseconds % 1000) * 1000000L;
  return TRUE;
}

BOOLEAN GTIME_bMakeDate(GTIME* pTime, S32 nYear, S32 nMonth, S32 nDay, BOOLEAN bFromUTC) {
  struct tm date {};
  date.tm_year = nYear - 1900;
  date.tm_mon = nMonth - 1;
  date.tm_mday = nDay;
  // -1 lets mktime work out whether daylight saving applies on that date.
  date.tm_isdst = -1;
  const time_t t = bFromUTC ? timegm(&date) : mktime(&date);
  if (t == static_cast<time_t>(-1)) return FALSE;
  pTime->tv_sec = t;
  pTime->tv_nsec = 0;
  return TRUE;
}

BOOLEAN GTIME_bGetTime(GTIME* pTime) { return clock_gettime(CLOCK_REALTIME, pTime) == 0 ? TRUE : FALSE; }

BOOLEAN GTIME_bSetTime(const GTIME* pTime) {
  if (pTime == nullptr) return FALSE;
  if (PLAT_bIsHost()) {
    struct tm utc {};
    char acText[32] = {};
    gmtime_r(&pTime->tv_sec, &utc);
    asctime_r(&utc, acText);
    const size_t n = std::strlen(acText);
    // Cut off so that the recorded text stays on one line.
    if (n > 0) acText[n - 1] = '\0';  // asctime's newline
    s_vRecord(std::string("date ") + acText);
    return TRUE;
  }
  if (clock_settime(CLOCK_REALTIME, pTime) != 0) {
    perror("clock_settime");
    log_me("[%d]%s: Is the program allowed to set the clock?", __LINE__, __func__);
    return FALSE;
  }
  return TRUE;
}

BOOLEAN GTIME_bSetTimeWithNtpServer(const char* pNtpServer) {
  if (!s_bValidServer(pNtpServer)) {
    log_me("[%d]%s: time server name refused", __LINE__, __func__);
    return FALSE;
  }
  log_me("sudo ntpdate -s -u %s", pNtpServer);
  if (PLAT_bIsHost()) {
    s_vRecord(std::string("ntp ") + pNtpServer);
    return TRUE;
  }
  const char* const apArgs[] = {"sudo", "ntpdate", "-s", "-u", pNtpServer, nullptr};
  const int nStatus = s_nRun(apArgs);
  if (nStatus == -1) perror("system");
  log_me("Return value = %d", nStatus);
  return nStatus == 0 ? TRUE : FALSE;
}

int GTIME_nCompareTime(const GTIME* pTimeA, const GTIME* pTimeB) {
  if (pTimeA->tv_sec != pTimeB->tv_sec) return pTimeA->tv_sec > pTimeB->tv_sec ? 1 : -1;
  if (pTimeA->tv_nsec != pTimeB->tv_nsec) return pTimeA->tv_nsec > pTimeB->tv_nsec ? 1 : -1;
  return 0;
}

BOOLEAN GTIME_bAddTime(const GTIME* pTimeA, const GTIME* pTimeB, GTIME* pTimeSum) {
  // Built in a local, so pTimeSum may point to either input. 1.7 s + 2.6 s gives 3 s and
  // 1300000000 ns, carried to 4 s and 300000000 ns.
  GTIME sum = {pTimeA->tv_sec + pTimeB->tv_sec, pTimeA->tv_nsec + pTimeB->tv_nsec};
  if (sum.tv_nsec >= kNanosPerSecond) {
    sum.tv_sec += 1;
    sum.tv_nsec -= kNanosPerSecond;
  }
  *pTimeSum = sum;
  return TRUE;
}

BOOLEAN GTIME_bSubTime(const GTIME* pTimeA, const GTIME* pTimeB, GTIME* pTimeDiff) {
  // Both fields must end with the same sign. 5.2 - 3.7 gives 2 s and -500000000 ns, borrowed to 1
  // s and 500000000 ns; 3.7 - 5.2 gives -2 s and 500000000 ns, turned into -1 s and -500000000 ns.
  GTIME diff = {pTimeA->tv_sec - pTimeB->tv_sec, pTimeA->tv_nsec - pTimeB->tv_nsec};
  if (GTIME_nCompareTime(pTimeA, pTimeB) >= 0) {
    if (diff.tv_nsec < 0) {
      diff.tv_sec -= 1;
      diff.tv_nsec += kNanosPerSecond;
    }
  } else if (diff.tv_nsec > 0) {
    diff.tv_sec += 1;
    diff.tv_nsec -= kNanosPerSecond;
  }
  *pTimeDiff = diff;
  return TRUE;
}

// This is the true magnitude only when the fields do not differ in sign, as GTIME_bSubTime leaves
// them.
BOOLEAN GTIME_bAbsTime(GTIME* pTime) {
  if (pTime->tv_sec < 0) pTime->tv_sec = -pTime->tv_sec;
  if (pTime->tv_nsec < 0) pTime->tv_nsec = -pTime->tv_nsec;
  return TRUE;
}

std::string GTIME_sLastClockRequest(void) {
  std::lock_guard<std::mutex> lock(s_requestLock);
  return s_sLastRequest;
}

void GTIME_vForgetClockRequest(void) {
  std::lock_guard<std::mutex> lock(s_requestLock);
  s_sLastRequest.clear();
}
