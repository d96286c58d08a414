// Host keypad device: the input-event FIFO under UNIT_ROOT, the platform's own writer on it,
// and the reader's model that hands out whole valid records only. Called from the keypad's
// reader thread (open, read), the window thread and tests (inject); s_mutex guards the writer
// descriptor, each reader's model its own framer.
#include "platform/plat_keypad.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/input.h>
#include <memory>
#include <mutex>
#include <string_view>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include "platform/plat_dev.h"
#include "platform/plat_fs.h"

namespace {

constexpr size_t EVENT_BYTES = sizeof(PLAT_INPUT_EVENT);

// The reader's side of the FIFO: reads what the FIFO holds into its framer and gives the
// reader one valid record at a time (in as many reads as the reader asks for).
class KeypadReader : public PlatDevice {
 public:
  ssize_t read(int fd, void* pBuf, size_t n) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (n == 0) return 0;
    while (m_nLeft == 0) {
      PLAT_INPUT_EVENT event;
      if (m_framer.bNext(&event)) {
        std::memcpy(m_au8Record.data(), &event, EVENT_BYTES);
        m_nLeft = EVENT_BYTES;
        break;
      }
      uint8_t au8[512];
      const ssize_t got = ::read(fd, au8, sizeof au8);
      if (got <= 0) return got;  // end of file, or the error (EAGAIN, EINTR ...) as it came
      m_framer.vPush(au8, static_cast<size_t>(got));
    }
    const size_t nTake = std::min(n, m_nLeft);
    std::memcpy(pBuf, m_au8Record.data() + (EVENT_BYTES - m_nLeft), nTake);
    m_nLeft -= nTake;
    return static_cast<ssize_t>(nTake);
  }
  ssize_t write(int fd, const void* pBuf, size_t n) override { return ::write(fd, pBuf, n); }

 private:
  std::mutex m_mutex;
  PlatKeypadFramer m_framer;
  std::array<uint8_t, EVENT_BYTES> m_au8Record{};
  size_t m_nLeft = 0;  // bytes of m_au8Record not handed out yet
};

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

bool PLAT_KEYPAD_bValidEvent(const PLAT_INPUT_EVENT* p) {
  if (p->u32Usec >= 1000000) return false;
  if (p->u16Type == EV_KEY) return p->u16Code <= KEY_MAX && p->s32Value >= 0 && p->s32Value <= 2;
  return p->u16Type == EV_SYN && p->u16Code == SYN_REPORT && p->s32Value == 0;
}

void PlatKeypadFramer::vPush(const uint8_t* pBytes, size_t n) { m_bytes.insert(m_bytes.end(), pBytes, pBytes + n); }

bool PlatKeypadFramer::bNext(PLAT_INPUT_EVENT* pEvent) {
  auto peek = [this](size_t at, PLAT_INPUT_EVENT* p) {
    uint8_t au8[EVENT_BYTES];
    std::copy_n(m_bytes.begin() + static_cast<std::ptrdiff_t>(at), EVENT_BYTES, au8);
    std::memcpy(p, au8, EVENT_BYTES);
  };
  while (m_bytes.size() >= EVENT_BYTES) {
    peek(0, pEvent);
    if (PLAT_KEYPAD_bValidEvent(pEvent)) {
      if (pEvent->u16Type == EV_SYN && m_bReportNext) {
        m_bytes.erase(m_bytes.begin(), m_bytes.begin() + EVENT_BYTES);
        m_bReportNext = false;
        return true;
      }
      if (pEvent->u16Type == EV_KEY) {
        if (m_bytes.size() < 2 * EVENT_BYTES) return false;  // its report is still to come
        PLAT_INPUT_EVENT report;
        peek(EVENT_BYTES, &report);
        if (PLAT_KEYPAD_bValidEvent(&report) && report.u16Type == EV_SYN && report.u32Sec == pEvent->u32Sec &&
            report.u32Usec == pEvent->u32Usec) {
          m_bytes.erase(m_bytes.begin(), m_bytes.begin() + EVENT_BYTES);
          m_bReportNext = true;
          return true;
        }
      }
    }
    m_bytes.pop_front();
    ++m_nDropped;
  }
  return false;
}

int PLAT_KEYPAD_iOpen(const char* pcPath, int flags) {
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    if (!s_ensureFifo()) return -1;
  }
  const int fd = ::open(PLAT_sResolve(pcPath).c_str(), flags | O_CLOEXEC);
  if (fd < 0) return fd;
  return PLAT_devAttachTo(fd, std::make_shared<KeypadReader>());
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
