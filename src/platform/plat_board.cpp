// Host board device models: ADC inputs and the paddle-wheel counter read from files that
// tests change while the program runs, and a buzzer that logs each tone with its time.
// Used on the threads of the tasks that read them; each open device keeps its own state.
#include "platform/plat_board.h"

#include "platform/plat_coproc.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <string_view>
#include <unistd.h>

#include "platform/plat_dev.h"
#include "platform/plat_fs.h"

namespace {

struct DefaultFile {
  std::string_view path;
  std::string_view content;
};

// A plausible unit: 12.0 V supply, 17 degrees C water, no speed, full backlight. Without a
// transducer (UNIT_TRANSDUCER=none) its temperature input reads open: full scale.
constexpr DefaultFile s_aDefaults[] = {
    {"/dev/ainput0", "1992\n"},
    {"/dev/ainput1", "2400\n"},
    {"/dev/ainput2", "2400\n"},
    {"/dev/paddlewheel", "0\n"},
    {"/sys/class/backlight/pwm-backlight/brightness", "250"},
    {"/sys/class/pwm/ehrpwm.2:0/run", "1"},
    {"/sys/module/board_am335x_lumisto/parameters/system_id", "0"},
};

uint64_t s_u64NowMs() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

// The first number in a file, or FALSE when there is none.
bool s_bReadNumber(const std::string& path, double& value) {
  FILE* pFile = std::fopen(path.c_str(), "r");
  if (pFile == nullptr) return false;
  bool bOk = std::fscanf(pFile, "%lf", &value) == 1;
  std::fclose(pFile);
  return bOk;
}

class AdcDevice : public PlatDevice {
 public:
  explicit AdcDevice(std::string file) : m_file(std::move(file)) {}
  ssize_t read(int, void* pBuf, size_t n) override {
    double value;
    if (!s_bReadNumber(m_file, value) || value < 0 || value > 65535) {
      errno = EIO;
      return -1;
    }
    uint16_t u16 = static_cast<uint16_t>(value);
    uint8_t ab[2] = {static_cast<uint8_t>(u16 & 0xff), static_cast<uint8_t>(u16 >> 8)};
    size_t size = n < 2 ? n : 2;
    for (size_t i = 0; i < size; ++i) static_cast<uint8_t*>(pBuf)[i] = ab[i];
    return static_cast<ssize_t>(size);
  }

 private:
  std::string m_file;
};

class PaddleWheelDevice : public PlatDevice {
 public:
  explicit PaddleWheelDevice(std::string file)
      : m_file(std::move(file)), m_last(std::chrono::steady_clock::now()) {}
  ssize_t read(int, void* pBuf, size_t n) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    double rate = 0;
    if (!s_bReadNumber(m_file, rate) || rate < 0) rate = 0;
    auto now = std::chrono::steady_clock::now();
    // The rate read now stands for the whole time since the previous read.
    m_count += rate * std::chrono::duration<double>(now - m_last).count();
    m_last = now;
    uint32_t u32 = static_cast<uint32_t>(static_cast<uint64_t>(m_count));
    size_t size = n < 4 ? n : 4;
    for (size_t i = 0; i < size; ++i) static_cast<uint8_t*>(pBuf)[i] = (u32 >> (8 * i)) & 0xff;
    return static_cast<ssize_t>(size);
  }

 private:
  std::mutex m_mutex;
  std::string m_file;
  double m_count = 0;
  std::chrono::steady_clock::time_point m_last;
};

class BuzzerDevice : public PlatDevice {
 public:
  ssize_t write(int, const void* pBuf, size_t n) override {
    if (pBuf == nullptr || n != 4) {
      errno = EINVAL;
      return -1;
    }
    const auto* p = static_cast<const uint8_t*>(pBuf);
    int32_t s32Hz = static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) |
                                         (static_cast<uint32_t>(p[3]) << 24));
    s_log(s32Hz);
    return 4;
  }
  void close(int) override { s_log(0); }

 private:
  static void s_log(int32_t s32Hz) {
    static std::mutex s_logMutex;
    std::lock_guard<std::mutex> lock(s_logMutex);
    FILE* pFile = std::fopen(PLAT_BOARD_sBuzzerLog().c_str(), "a");
    if (pFile == nullptr) return;
    std::fprintf(pFile, "%llu %d\n", static_cast<unsigned long long>(s_u64NowMs()), s32Hz);
    std::fclose(pFile);
  }
};

int s_openFileModel(const char* pcPath, std::shared_ptr<PlatDevice> (*make)(std::string)) {
  std::string file = PLAT_sResolve(pcPath);
  if (::access(file.c_str(), R_OK) != 0) {
    errno = ENOENT;
    return -1;
  }
  return PLAT_devAttach(make(file));
}

}  // namespace

int PLAT_BOARD_iOpenAdc(const char* pcPath, int) {
  return s_openFileModel(pcPath, [](std::string f) -> std::shared_ptr<PlatDevice> {
    return std::make_shared<AdcDevice>(std::move(f));
  });
}

int PLAT_BOARD_iOpenPaddleWheel(const char* pcPath, int) {
  return s_openFileModel(pcPath, [](std::string f) -> std::shared_ptr<PlatDevice> {
    return std::make_shared<PaddleWheelDevice>(std::move(f));
  });
}

int PLAT_BOARD_iOpenBuzzer(const char*, int) {
  return PLAT_devAttach(std::make_shared<BuzzerDevice>());
}

std::string PLAT_BOARD_sBuzzerLog() { return PLAT_sRoot() + "/buzzer.log"; }

void PLAT_BOARD_vPrepareRoot(const std::string& root) {
  // The transducer asked for by UNIT_TRANSDUCER is plugged in (its thermistor on ainput2);
  // without it the one of the last run stays, the default one on a new root.
  const char* pcAsked = std::getenv("UNIT_TRANSDUCER");
  const int nAsked = pcAsked != nullptr && *pcAsked != '\0' ? PLAT_COPROC_iParseTransducer(pcAsked) : -1;
  if (pcAsked != nullptr && *pcAsked != '\0' && nAsked < 0)
    std::fprintf(stderr, "UNIT_TRANSDUCER=%s: not a transducer id (1-255) or \"none\"\n", pcAsked);
  const std::string plugFile = root + PLAT_COPROC_TRANSDUCER_FILE;
  if (nAsked >= 0 || ::access(plugFile.c_str(), F_OK) != 0) {
    PLAT_vMakeParents(plugFile);
    const int nPlug = nAsked >= 0 ? nAsked : PLAT_COPROC_DEFAULT_TRANSDUCER;
    if (FILE* pFile = std::fopen(plugFile.c_str(), "w")) {
      if (nPlug == 0) std::fputs("none\n", pFile);
      else std::fprintf(pFile, "%d\n", nPlug);
      std::fclose(pFile);
    }
    if (nAsked >= 0) {
      const std::string thermistor = root + "/dev/ainput2";
      if (FILE* pFile = std::fopen(thermistor.c_str(), "w")) {
        std::fputs(nAsked == 0 ? "4095\n" : "2400\n", pFile);
        std::fclose(pFile);
      }
    }
  }
  for (const DefaultFile& def : s_aDefaults) {
    std::string path = root + std::string(def.path);
    if (::access(path.c_str(), F_OK) == 0) continue;
    PLAT_vMakeParents(path);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) continue;
    std::string_view content = def.content;
    (void)!::write(fd, content.data(), content.size());
    ::close(fd);
  }
}
