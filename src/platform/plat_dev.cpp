// Device access: routes the drivers' device calls to the board's devices or to the host's
// device models. Called from any thread; the descriptor table is guarded by s_tableMutex,
// which is never held while a model runs (a model may block, as a vertical-sync wait does).
#include "platform/plat_dev.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "platform/plat_board.h"
#include "platform/plat_coproc.h"
#include "platform/plat_fb.h"
#include "platform/plat_fs.h"
#include "platform/plat_i2c.h"
#include "platform/plat_keypad.h"
#include "platform/plat_serial.h"

ssize_t PlatDevice::read(int, void*, size_t) {
  errno = EINVAL;
  return -1;
}
ssize_t PlatDevice::write(int, const void*, size_t) {
  errno = EINVAL;
  return -1;
}
int PlatDevice::ioctl(int, unsigned long, void*) {
  errno = ENOTTY;
  return -1;
}
void* PlatDevice::mmap(int, size_t, int, int, off_t) {
  errno = ENODEV;
  return MAP_FAILED;
}
void PlatDevice::close(int) {}

namespace {

using Opener = int (*)(const char* pcPath, int flags);

struct HostDevice {
  std::string_view path;
  Opener open;
};

// The unit's devices that have a stand-in on the host.
constexpr HostDevice s_aHostDevices[] = {
    {"/dev/fb0", PLAT_FB_iOpen},
    {"/dev/sonar0", PLAT_COPROC_iOpen},
    {"/dev/ainput0", PLAT_BOARD_iOpenAdc},
    {"/dev/ainput1", PLAT_BOARD_iOpenAdc},
    {"/dev/ainput2", PLAT_BOARD_iOpenAdc},
    {"/dev/paddlewheel", PLAT_BOARD_iOpenPaddleWheel},
    {"/dev/buzzer0", PLAT_BOARD_iOpenBuzzer},
    {"/dev/buzzer", PLAT_BOARD_iOpenBuzzer},
    {"/dev/input/event6", PLAT_KEYPAD_iOpen},
    {"/dev/ttyO4", PLAT_SERIAL_iOpen},
    {"/dev/ttyO1", PLAT_SERIAL_iOpen},
    {"/dev/ttyO3", PLAT_SERIAL_iOpen},
    {"/dev/i2c-1", PLAT_I2C_iOpen},
};

// The tables are made on first use and never destroyed: device threads (keypad reader,
// window, relay) may still call in while the process ends.
std::mutex s_tableMutex;
std::map<int, std::shared_ptr<PlatDevice>>& s_models() {
  static auto* s_pModels = new std::map<int, std::shared_ptr<PlatDevice>>;  // descriptor -> model
  return *s_pModels;
}
std::set<std::string>* s_pAbsent = nullptr;            // created on first use, never freed
bool s_bAbsentLoaded = false;

// Caller holds s_tableMutex.
std::set<std::string>& s_absent() {
  if (s_pAbsent == nullptr) s_pAbsent = new std::set<std::string>;
  if (!s_bAbsentLoaded) {
    s_bAbsentLoaded = true;
    if (const char* pcList = std::getenv("UNIT_ABSENT")) {
      std::string list = pcList;
      std::replace(list.begin(), list.end(), ',', ' ');
      size_t pos = 0;
      while (pos < list.size()) {
        size_t end = list.find(' ', pos);
        if (end == std::string::npos) end = list.size();
        if (end > pos) s_pAbsent->insert(list.substr(pos, end - pos));
        pos = end + 1;
      }
    }
  }
  return *s_pAbsent;
}

std::shared_ptr<PlatDevice> s_model(int fd) {
  std::lock_guard<std::mutex> lock(s_tableMutex);
  auto it = s_models().find(fd);
  return it == s_models().end() ? nullptr : it->second;
}

}  // namespace

void PLAT_vSetDeviceAbsent(const char* pcPath, bool bAbsent) {
  std::lock_guard<std::mutex> lock(s_tableMutex);
  if (bAbsent) {
    s_absent().insert(pcPath);
  } else {
    s_absent().erase(pcPath);
  }
}

void PLAT_vForgetAbsentDevicesForTests() {
  std::lock_guard<std::mutex> lock(s_tableMutex);
  if (s_pAbsent != nullptr) s_pAbsent->clear();
  s_bAbsentLoaded = false;
}

bool PLAT_bIsDeviceAbsent(const char* pcPath) {
  std::lock_guard<std::mutex> lock(s_tableMutex);
  return s_absent().count(pcPath) != 0;
}

int PLAT_devOpen(const char* pcPath, int flags) {
  if (pcPath == nullptr) {
    errno = EINVAL;
    return -1;
  }
  if (!PLAT_bIsHost()) return ::open(pcPath, flags | O_CLOEXEC);
  if (PLAT_bIsDeviceAbsent(pcPath)) {
    errno = ENOENT;
    return -1;
  }
  for (const HostDevice& dev : s_aHostDevices) {
    if (dev.path == pcPath) return dev.open(pcPath, flags);
  }
  return PLAT_open(pcPath, flags | O_CLOEXEC);
}

int PLAT_devAttach(std::shared_ptr<PlatDevice> pModel) {
  // An eventfd reserves a descriptor number that no other open can take while the
  // model is attached; it is never read or written.
  int fd = eventfd(0, EFD_CLOEXEC);
  if (fd < 0) return -1;
  std::lock_guard<std::mutex> lock(s_tableMutex);
  s_models()[fd] = std::move(pModel);
  return fd;
}

int PLAT_devAttachTo(int fd, std::shared_ptr<PlatDevice> pModel) {
  if (fd < 0) return fd;
  std::lock_guard<std::mutex> lock(s_tableMutex);
  s_models()[fd] = std::move(pModel);
  return fd;
}

ssize_t PLAT_devRead(int fd, void* pBuf, size_t n) {
  if (auto model = s_model(fd)) return model->read(fd, pBuf, n);
  return ::read(fd, pBuf, n);
}

ssize_t PLAT_devWrite(int fd, const void* pBuf, size_t n) {
  if (auto model = s_model(fd)) return model->write(fd, pBuf, n);
  return ::write(fd, pBuf, n);
}

int PLAT_devIoctl(int fd, unsigned long request, void* pArg) {
  if (auto model = s_model(fd)) return model->ioctl(fd, request, pArg);
  return ::ioctl(fd, request, pArg);
}

void* PLAT_devMmap(void* pAddr, size_t len, int prot, int flags, int fd, off_t offset) {
  if (auto model = s_model(fd)) return model->mmap(fd, len, prot, flags, offset);
  return ::mmap(pAddr, len, prot, flags, fd, offset);
}

int PLAT_devMunmap(void* pAddr, size_t len) { return ::munmap(pAddr, len); }

int PLAT_devClose(int fd) {
  std::shared_ptr<PlatDevice> model;
  {
    std::lock_guard<std::mutex> lock(s_tableMutex);
    auto it = s_models().find(fd);
    if (it != s_models().end()) {
      model = std::move(it->second);
      s_models().erase(it);
    }
  }
  if (model) model->close(fd);
  return ::close(fd);
}
