// Host file-system root: maps the unit's fixed absolute paths under UNIT_ROOT on a PC.
// Called from any thread; the settings are read once (or on PLAT_vReloadEnvironment).
#include "platform/plat_fs.h"

#include "platform/plat_board.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <string_view>
#include <unistd.h>

namespace {

struct Settings {
  bool bHost = true;
  std::string root;
};

std::mutex s_mutex;
// Never destroyed: task threads still resolve paths while the process exits.
Settings& s_settings = *new Settings;
bool s_bLoaded = false;
std::string& s_preparedRoot = *new std::string;  // the root whose board files exist (guarded by s_mutex)

// The unit's own fixed path prefixes; only these move under UNIT_ROOT on the host. The last
// two are the software update's image and hand-over file, so that parallel runs never share
// the PC's /tmp.
constexpr std::array<std::string_view, 8> s_aPrefixes = {
    "/usr/tessil", "/mnt/mmc0", "/mnt/mmc1", "/dev", "/sys", "/tmp/tessil", "/tmp/tessil_update.bin",
    "/tmp/up_fname.txt"};

Settings s_load() {
  Settings s;
  const char* pcPlatform = std::getenv("UNIT_PLATFORM");
  if (pcPlatform != nullptr && std::string_view(pcPlatform) == "board") {
    s.bHost = false;
  } else if (pcPlatform != nullptr && std::string_view(pcPlatform) == "host") {
    s.bHost = true;
  } else {
    // Without a choice, the board is recognised by its sonar coprocessor device.
    s.bHost = access("/dev/sonar0", F_OK) != 0;
  }
  const char* pcRoot = std::getenv("UNIT_ROOT");
  std::string root = (pcRoot != nullptr && *pcRoot != '\0') ? pcRoot : "./unit-root";
  if (root[0] != '/') {
    char acCwd[PATH_MAX];
    if (getcwd(acCwd, sizeof acCwd) != nullptr) {
      std::string_view rel = root;
      if (rel.substr(0, 2) == "./") rel.remove_prefix(2);
      root = std::string(acCwd) + "/" + std::string(rel);
    }
  }
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  s.root = root;
  return s;
}

// Caller holds s_mutex.
const Settings& s_loaded() {
  if (!s_bLoaded) {
    s_settings = s_load();
    s_bLoaded = true;
  }
  return s_settings;
}

// A copy: PLAT_vReloadEnvironment may replace the settings while the caller uses them.
Settings s_get() {
  std::lock_guard<std::mutex> lock(s_mutex);
  return s_loaded();
}

bool s_bHasPrefix(std::string_view path, std::string_view prefix) {
  return path.substr(0, prefix.size()) == prefix &&
         (path.size() == prefix.size() || path[prefix.size()] == '/');
}

// The root counts as prepared only once its files exist: a thread that resolves a device path
// while another one is making them waits for it (it would otherwise open a missing ADC input and
// run without one). The preparation holds its own lock, not s_mutex, which it does not need.
void s_prepareRoot(const std::string& root) {
  static std::mutex& s_prepareMutex = *new std::mutex;
  std::lock_guard<std::mutex> preparing(s_prepareMutex);
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    if (s_preparedRoot == root) return;
  }
  PLAT_BOARD_vPrepareRoot(root);
  std::lock_guard<std::mutex> lock(s_mutex);
  s_preparedRoot = root;
}

}  // namespace

bool PLAT_bIsHost() {
  std::lock_guard<std::mutex> lock(s_mutex);
  return s_loaded().bHost;
}

std::string PLAT_sRoot() { return s_get().root; }

void PLAT_vReloadEnvironment() {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_settings = s_load();
  s_bLoaded = true;
}

std::string PLAT_sResolve(const char* pcPath) {
  if (pcPath == nullptr) return std::string();
  const Settings s = s_get();
  std::string_view path = pcPath;
  if (!s.bHost || path.empty() || path[0] != '/') return std::string(path);
  // A path already under the root (a caller that resolved it before) stays as it is.
  if (s_bHasPrefix(path, s.root)) return std::string(path);
  for (std::string_view prefix : s_aPrefixes) {
    if (!s_bHasPrefix(path, prefix)) continue;
    // The first use of a device or board path under a root creates the board's files.
    if (prefix == "/dev" || prefix == "/sys") s_prepareRoot(s.root);
    return s.root + std::string(path);
  }
  return std::string(path);
}

void PLAT_vMakeParents(const std::string& path) {
  for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1)) {
    std::string dir = path.substr(0, pos);
    if (::mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) return;
  }
}

int PLAT_open(const char* pcPath, int flags, mode_t mode) {
  return ::open(PLAT_sResolve(pcPath).c_str(), flags, mode);
}

FILE* PLAT_fopen(const char* pcPath, const char* pcMode) {
  return std::fopen(PLAT_sResolve(pcPath).c_str(), pcMode);
}

DIR* PLAT_opendir(const char* pcPath) { return ::opendir(PLAT_sResolve(pcPath).c_str()); }

int PLAT_stat(const char* pcPath, struct stat* pStat) {
  return ::stat(PLAT_sResolve(pcPath).c_str(), pStat);
}

int PLAT_mkdir(const char* pcPath, mode_t mode) {
  std::string resolved = PLAT_sResolve(pcPath);
  // On the host the root's own folders may not exist yet; the unit's image has them.
  if (PLAT_bIsHost() && resolved != std::string(pcPath)) PLAT_vMakeParents(resolved);
  return ::mkdir(resolved.c_str(), mode);
}

int PLAT_unlink(const char* pcPath) { return ::unlink(PLAT_sResolve(pcPath).c_str()); }

int PLAT_rename(const char* pcFrom, const char* pcTo) {
  return std::rename(PLAT_sResolve(pcFrom).c_str(), PLAT_sResolve(pcTo).c_str());
}

int PLAT_access(const char* pcPath, int mode) {
  return ::access(PLAT_sResolve(pcPath).c_str(), mode);
}
