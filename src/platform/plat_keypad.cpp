// Host keypad device: the input-event FIFO under UNIT_ROOT and the platform's own writer on
// it. Called from the keypad's reader thread (open), the window thread and tests (inject);
// s_mutex guards the writer descriptor.
#include "platform/plat_keypad.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <linux/input.h>
#include <mutex>
#include <string_view>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include "platform/plat_fs.h"

namespace {

std::mutex s_mutex;
int s_writerFd = -1;
// The FIFO the writer belongs to (UNIT_ROOT may change in tests); never destroyed, since the
// window thread may still inject while the process ends.
std::string& s_writerPath = *new std::string;

struct KeyName {
  std::string_view name;
  uint16_t code;
};

// The keypad's key codes (the board's input codes of the 13 key slots).
constexpr std::array<KeyName, 13> s_aKeyNames = {{
    {"POWER", 46}, {"MENU", 50}, {"EXIT", 30}, {"VIEW", 28}, {"ZOOM_IN", 106},
    {"ZOOM_OUT", 103}, {"MARK", 36}, {"GOTO", 18}, {"INFO", 24}, {"UP", 105},
    {"DOWN", 108}, {"LEFT", 23}, {"RIGHT", 49},
}};

// Caller holds s_mutex. Makes the FIFO (replacing anything else at its path) and opens the
// platform's writer on it. Opening read-write never blocks on a FIFO.
bool s_ensureFifo() {
  std::string path = PLAT_KEYPAD_sFifoPath();
  if (s_writerFd >= 0 && s_writerPath == path) return true;
  if (s_writerFd >= 0) ::close(s_writerFd);
  s_writerFd = -1;
  PLAT_vMakeParents(path);
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0 && !S_ISFIFO(st.st_mode)) ::unlink(path.c_str());
  if (::mkfifo(path.c_str(), 0600) != 0 && errno != EEXIST) return false;
  s_writerFd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (s_writerFd < 0) return false;
  s_writerPath = path;
  return true;
}

}  // namespace

std::string PLAT_KEYPAD_sFifoPath() { return PLAT_sResolve("/dev/input/event6"); }

int PLAT_KEYPAD_iOpen(const char* pcPath, int flags) {
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    if (!s_ensureFifo()) return -1;
  }
  return ::open(PLAT_sResolve(pcPath).c_str(), flags | O_CLOEXEC);
}

int PLAT_KEYPAD_iKeyCode(const std::string& name) {
  std::string upper = name;
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  for (const KeyName& key : s_aKeyNames) {
    if (key.name == upper) return key.code;
  }
  return -1;
}

void PLAT_KEYPAD_vMakeKeyEvent(uint16_t u16Code, int32_t s32Value, PLAT_INPUT_EVENT aEvents[2]) {
  timeval now{};
  gettimeofday(&now, nullptr);
  for (int i = 0; i < 2; ++i) {
    aEvents[i].u32Sec = static_cast<uint32_t>(now.tv_sec);
    aEvents[i].u32Usec = static_cast<uint32_t>(now.tv_usec);
  }
  aEvents[0].u16Type = EV_KEY;
  aEvents[0].u16Code = u16Code;
  aEvents[0].s32Value = s32Value;
  aEvents[1].u16Type = EV_SYN;
  aEvents[1].u16Code = SYN_REPORT;
  aEvents[1].s32Value = 0;
}

bool PLAT_KEYPAD_bInject(uint16_t u16Code, int32_t s32Value) {
  PLAT_INPUT_EVENT aEvents[2];
  PLAT_KEYPAD_vMakeKeyEvent(u16Code, s32Value, aEvents);
  std::lock_guard<std::mutex> lock(s_mutex);
  if (!s_ensureFifo()) return false;
  // 32 bytes are below the pipe's atomic size, so writers never interleave records.
  return ::write(s_writerFd, aEvents, sizeof aEvents) == static_cast<ssize_t>(sizeof aEvents);
}
