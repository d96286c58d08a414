// Utilities of the process shell used across the system: the data directory, service
// threads, setting the system date, object names for the log, number conversions.
// Everything here runs on the caller's thread.
#include "system/l_utils.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <sched.h>
#include <string>
#include <unistd.h>

#include "platform/plat_fs.h"
#include "system/lm_log.h"
#include "tasklayer/l_tables.h"

namespace {

// Service threads get at least this much stack on the host (sanitizers, FreeType).
constexpr size_t s_nServiceStack = 256 * 1024;
// The clock is set only when it moves by this much or more.
constexpr U32 s_nSetDateThreshold = 3600;

// Guards the flag and the string below, which are read and renewed together.
std::mutex s_pathMutex;
bool s_bPathRead = false;
std::string s_dataDirectory;

std::mutex s_dateMutex;
// Holds the last date accepted, not a reading of the clock. Starting at 0, it lets the first date
// of 3600 or more through.
U32 s_u32LastDateSet = 0;

// pthread_create passes a single pointer, so routine and argument travel together in this heap
// block, which the new thread frees.
struct ThreadStart {
  void* (*routine)(void*);
  void* arg;
};

// Detaches the new thread before it runs its routine, as every service thread does.
void* s_serviceThread(void* pv) {
  // Copied and freed before the routine runs, because a service routine may never return.
  ThreadStart start = *static_cast<ThreadStart*>(pv);
  delete static_cast<ThreadStart*>(pv);
  // A detached thread gives its resources back by itself when it ends, so nobody may join the id
  // that the creator receives.
  pthread_detach(pthread_self());
  return start.routine(start.arg);
}

}  // namespace

// The environment is read at the first call and after a reload. The pointer refers to the shared
// string, so it stays good only until a call after a reload assigns that string anew.
const char* L_UTILS_cpGetPathnamePtr() {
  std::lock_guard<std::mutex> lock(s_pathMutex);
  if (!s_bPathRead) {
    const char* pc = std::getenv("TESSIL_CWD");
    // An empty variable counts as unset. Trailing slashes are then cut, so "/data//" becomes
    // "/data", while a lone "/" is kept by the size test.
    s_dataDirectory = (pc != nullptr && *pc != '\0') ? pc : "/usr/tessil";
    while (s_dataDirectory.size() > 1 && s_dataDirectory.back() == '/') s_dataDirectory.pop_back();
    s_bPathRead = true;
  }
  return s_dataDirectory.c_str();
}

void L_UTILS_vReloadDataDirectory() {
  std::lock_guard<std::mutex> lock(s_pathMutex);
  // The string is left alone here; the next L_UTILS_cpGetPathnamePtr reads the variable again.
  s_bPathRead = false;
}

// Returns 0 on failure, after logging the reason. The start block belongs to this function until
// pthread_create succeeds and to the new thread from then on.
pthread_t L_UTILS_threadCreateSimpleThread(const char* pThreadName, void* (*start_routine)(void*),
                                           void* arg) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  int nResult = pthread_attr_setstacksize(&attr, s_nServiceStack);
  if (nResult != 0) {
    // The pthread calls return their error code instead of setting errno, so the text is taken
    // from nResult.
    log_me("pthread_attr_setstack result = %d, %d, %s", nResult, errno, std::strerror(nResult));
    pthread_attr_destroy(&attr);
    return 0;
  }
  auto* pStart = new ThreadStart{start_routine, arg};
  pthread_t thread = 0;
  nResult = pthread_create(&thread, &attr, s_serviceThread, pStart);
  pthread_attr_destroy(&attr);
  if (nResult != 0) {
    log_me("pthread_create result = %d, %d, %s", nResult, errno, std::strerror(nResult));
    // No thread was started to take the block over, so it is freed here.
    delete pStart;
    return 0;
  }
  // The new thread may already have run and freed pStart, which must not be used from here on.
  log_me("pthread_create (%s): %d", pThreadName, static_cast<int>(thread));
  return thread;
}

// A write may take only part of the data: if 60 of 100 bytes go out, the next round sends the
// other 40. An interrupted call is repeated; any other error ends the loop, and the caller is not
// told.
void L_UTILS_vWriteAll(int fd, const char* pc, size_t n) {
  while (n > 0) {
    ssize_t nDone = ::write(fd, pc, n);
    if (nDone < 0) {
      if (errno == EINTR) continue;
      return;
    }
    pc += nDone;
    n -= static_cast<size_t>(nDone);
  }
}

void L_UTILS_vSetSysDate(U32 u32DateTime) {
  std::lock_guard<std::mutex> lock(s_dateMutex);
  // Subtracts the smaller from the larger, since an unsigned difference would wrap for a date that
  // goes back. After 10000, a date of 9000 differs by 1000 and is ignored.
  U32 u32Diff = u32DateTime > s_u32LastDateSet ? u32DateTime - s_u32LastDateSet
                                                : s_u32LastDateSet - u32DateTime;
  if (u32Diff < s_nSetDateThreshold) return;
  // Recorded before the date is applied, so on the host the log line below is also held back until
  // the date has moved by the threshold.
  s_u32LastDateSet = u32DateTime;
  time_t t = static_cast<time_t>(u32DateTime);
  struct tm tmUtc;
  gmtime_r(&t, &tmUtc);
  char acCommand[96];
  // gmtime_r counts years from 1900 and months from 0, hence the two corrections. A date of 86400
  // gives 1970.01.02-00:00:00, in UTC to match the -u option.
  std::snprintf(acCommand, sizeof acCommand, "date -u -s %4d.%02d.%02d-%02d:%02d:%02d > /dev/null",
                tmUtc.tm_year + 1900, tmUtc.tm_mon + 1, tmUtc.tm_mday, tmUtc.tm_hour,
                tmUtc.tm_min, tmUtc.tm_sec);
  if (PLAT_bIsHost()) {
    // The PC's clock belongs to the PC: say what the unit would do and leave it.
    log_me("system date not set on the host: %s", acCommand);
    return;
  }
  // Blocks until the command has ended, with the date mutex held, so a second caller waits for it.
  int nResult = std::system(acCommand);
  (void)nResult;
}

namespace {
// Looks a number up in a name table of nEntries entries.
const char* s_name(const char* const* ppcTable, int nEntries, int n) {
  // Numbers outside the table, negative ones included, give a printable text, so the result can go
  // straight into a log line.
  return (n >= 0 && n < nEntries) ? ppcTable[n] : "INVALID";
}
}  // namespace

const char* get_task_name(int nTask) { return s_name(str_tasks, ntasks + 2, nTask); }
const char* get_semaphore_name(int nSema) {
  // -1 is answered before the lookup, which would otherwise call it INVALID.
  return nSema == -1 ? "RC_TIMEOUT" : s_name(str_semaphores, nsemas + 1, nSema);
}
const char* get_mailbox_name(int nMbox) { return s_name(str_mailboxes, nmboxes + 1, nMbox); }
const char* get_mutex_name(int nMutex) { return s_name(str_mutexes, nres + 1, nMutex); }
const char* get_queue_name(int nQueue) { return s_name(str_queues, nqueues + 1, nQueue); }
// The table is treated as having one entry, so only number 0 has a name.
const char* get_memory_name(int nMap) { return s_name(str_memblocks, 1, nMap); }

// The caller's buffer must hold the longest result: INT_MIN in radix 2 takes a sign, 32 digits and
// the final zero, 34 characters. A radix outside 2..36 gives an empty string.
char* itoa(int nValue, char* pcOut, int nRadix) {
  if (nRadix < 2 || nRadix > 36) {
    pcOut[0] = '\0';
    return pcOut;
  }
  // The magnitude in unsigned arithmetic, so INT_MIN converts too.
  U32 u32Magnitude = nValue < 0 ? 0u - static_cast<U32>(nValue) : static_cast<U32>(nValue);
  char acDigits[33];
  int nDigits = 0;
  // Digits come out lowest first and are reversed below: -26 in radix 16 yields 'A', then '1', and
  // ends as "-1A". Testing at the end of the loop makes zero print as "0".
  do {
    U32 u32Digit = u32Magnitude % static_cast<U32>(nRadix);
    acDigits[nDigits++] = static_cast<char>(u32Digit < 10 ? '0' + u32Digit : 'A' + u32Digit - 10);
    u32Magnitude /= static_cast<U32>(nRadix);
  } while (u32Magnitude != 0);
  char* pc = pcOut;
  if (nValue < 0) *pc++ = '-';
  while (nDigits > 0) *pc++ = acDigits[--nDigits];
  *pc = '\0';
  return pcOut;
}

// Reads up to the first character that is neither digit nor letter; an empty text gives 0.
U32 atoh(const char* pcText) {
  U32 u32Value = 0;
  for (const char* pc = pcText; *pc != '\0'; ++pc) {
    U32 u32Digit;
    if (*pc >= '0' && *pc <= '9') {
      u32Digit = static_cast<U32>(*pc - '0');
    } else if (*pc >= 'A' && *pc <= 'Z') {
      u32Digit = static_cast<U32>(*pc - 'A' + 10);
    } else if (*pc >= 'a' && *pc <= 'z') {
      u32Digit = static_cast<U32>(*pc - 'a' + 10);
    } else {
      break;
    }
    // Each digit shifts the earlier ones up by four bits: "1F" gives 1, then 16 + 15 = 31. Beyond
    // eight digits the leading ones are shifted out.
    u32Value = (u32Value << 4) + u32Digit;
  }
  return u32Value;
}

void show_linux_priority(const char* pcName) {
  static std::once_flag s_rangeOnce;
  // The priority range is the same for all threads, so it is logged once per process, by whichever
  // thread comes first.
  std::call_once(s_rangeOnce, [] {
    log_me("sched priorities min %d max %d", sched_get_priority_min(SCHED_FIFO),
           sched_get_priority_max(SCHED_FIFO));
  });
  int nPolicy = 0;
  struct sched_param param {};
  if (pthread_getschedparam(pthread_self(), &nPolicy, &param) == 0) {
    log_me("priority for \"%s\" is %d policy %d", pcName, param.sched_priority, nPolicy);
  } else {
    log_me("could not get priority for \"%s\"", pcName);
  }
}

void rtxcbug(void) {}
