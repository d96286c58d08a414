// End-to-end helpers: the settings files (a file set written before the program starts, the
// stored value of one setting read back), the log's clock, and tools/unitctl (keys and
// screenshots).
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/plat_png.h"
#include "system/fourcharid.h"
#include "system/h_nvram.h"
#include "system/layer_id.h"
#include "unit_process.h"

inline constexpr U32 kEntryWords = NVRAM_SLOT_CREV + 1;

// The settings files as raw words: one value per slot and the bitmap of filled slots.
struct SettingsFiles {
  std::vector<U32> entries = std::vector<U32>(kEntryWords, 0);
  std::vector<U32> bits = std::vector<U32>(NVRAM_STATBIT_WORDS, 0);

  void set(FOURCHARID id, U32 u32Value) {
    const U32 u32Slot = H_NVRAM_u32XlatID(id);
    entries[u32Slot] = u32Value;
    bits[u32Slot / 32] |= 1u << (u32Slot % 32);
  }

  // A file set of this format holding the values set.
  void write(const std::string& dir) {
    set(FOURCHARID_MAKE("NVER"), NVRAM_VERSION);
    std::ofstream(dir + "/nvr_entries.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(entries.data()), static_cast<std::streamsize>(entries.size() * 4));
    std::ofstream(dir + "/nvr_statbit.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(bits.data()), static_cast<std::streamsize>(bits.size() * 4));
  }

  // The settings of a unit that has been set up, in normal run: the model and serial number
  // as the factory writes them (no first boot), the quick configuration done and the demo off.
  static SettingsFiles SetUpUnit() {
    SettingsFiles files;
    files.set(FCID_SMDL, 593);
    files.set(FCID_SEDU, 19123);
    files.set(FCID_SEIU, 7);
    files.set(FCID_SENU, 1234);
    files.set(FCID_SQCD, 1);
    files.set(FCID_SDEN, 0);
    return files;
  }
};

// The stored value of a setting; FALSE when its slot holds none.
inline bool StoredValue(const UnitProcess& unit, FOURCHARID id, U32* pu32Value) {
  const std::string entries = unit.readDataFile("nvr_entries.dat");
  const std::string bits = unit.readDataFile("nvr_statbit.dat");
  const U32 u32Slot = H_NVRAM_u32XlatID(id);
  if (bits.size() < (u32Slot / 32 + 1) * 4 || entries.size() < (u32Slot + 1) * 4) return false;
  U32 u32Word = 0;
  std::memcpy(&u32Word, bits.data() + u32Slot / 32 * 4, 4);
  if (((u32Word >> (u32Slot % 32)) & 1u) == 0) return false;
  std::memcpy(pu32Value, entries.data() + u32Slot * 4, 4);
  return true;
}

// The log's clock (second column, seconds since the process started) of the first line that
// contains the text; -1 when there is none.
inline double LogTime(const UnitProcess& unit, const std::string& text) {
  static const std::regex s_time(R"(^ *[0-9]+\.[0-9]{3} +([0-9]+\.[0-9]{3}) )");
  for (const std::string& line : unit.stdoutLines()) {
    std::smatch m;
    if (line.find(text) != std::string::npos && std::regex_search(line, m, s_time)) return std::stod(m[1]);
  }
  return -1;
}

// Runs tools/unitctl against the unit's root and data folder; its exit status, and what it
// printed in *pOutput when that is given.
inline int Unitctl(const UnitProcess& unit, const std::string& args, std::string* pOutput = nullptr) {
  const std::string tool = (std::filesystem::path(UNIT_EXE).parent_path() / "unitctl").string();
  const std::string command = "UNIT_PLATFORM=host UNIT_ROOT='" + unit.unitRoot() + "' TESSIL_CWD='" + unit.dataDir() +
                              "' '" + tool + "' " + args + " 2>/dev/null";
  FILE* pPipe = popen(command.c_str(), "r");
  if (pPipe == nullptr) return -1;
  char ac[256];
  std::string output;
  while (std::fgets(ac, sizeof ac, pPipe) != nullptr) output += ac;
  const int status = pclose(pPipe);
  if (pOutput != nullptr) *pOutput = output;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The open menu and its highlighted tab and row, as `unitctl menu @highlight` reports them
// (nMenu -1 when the unit did not answer, 0 for no menu; "-" for no tab or row).
struct MenuHighlight {
  int nMenu = -1;
  std::string tab, row, choice;  // choice: the highlighted entry of the row's open list
  bool operator==(const MenuHighlight&) const = default;
};

inline MenuHighlight ReadMenuHighlight(const UnitProcess& unit) {
  MenuHighlight h;
  std::string text;
  if (Unitctl(unit, "menu @highlight", &text) != 0) return h;
  std::istringstream in(text);
  std::string menu;
  if (!std::getline(in, menu) || !std::getline(in, h.tab) || !std::getline(in, h.row)) return h;
  std::getline(in, h.choice);
  h.nMenu = std::atoi(menu.c_str());
  return h;
}

// Waits until the predicate holds, polling every 200 ms; FALSE when the limit passed first.
inline bool WaitUntil(const std::function<bool()>& pred, std::chrono::seconds limit = std::chrono::seconds(40)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return true;
}

// A press and release of one key ("MENU", "EXIT", "UP", ...).
inline void Key(const UnitProcess& unit, const std::string& key) { ASSERT_EQ(Unitctl(unit, "key " + key), 0); }

// The menus take LEFT and RIGHT only 0.5 s (of the unit's monotonic clock, which is the PC's)
// after a menu opened or its highlight moved: a sideways key comes 0.6 s after the last change
// was seen, which is surely later.
inline void SidewaysKey(const UnitProcess& unit, const char* key) {
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  Key(unit, key);
}

// A key of the menus, then the menu's answer: the open menu, its row or its list's choice
// changes. FALSE when nothing changed within 30 s.
inline bool MenuKey(const UnitProcess& unit, const char* key) {
  const MenuHighlight before = ReadMenuHighlight(unit);
  if (std::strcmp(key, "LEFT") == 0 || std::strcmp(key, "RIGHT") == 0) {
    SidewaysKey(unit, key);
  } else {
    Key(unit, key);
  }
  return WaitUntil([&] { return !(ReadMenuHighlight(unit) == before); }, std::chrono::seconds(30));
}

// One screenshot: px holds the rows top first.
struct Shot {
  std::vector<uint16_t> px;
  int w = 0, h = 0;
  // Pixel (x, y) with y growing upward, as the layers are laid out.
  uint16_t at(int x, int y) const { return px[static_cast<size_t>((h - 1 - y) * w + x)]; }
  // Pixel at x on screen row r, counted from the top.
  uint16_t top(int x, int r) const { return px[static_cast<size_t>(r * w + x)]; }
};

// The screen now, saved as `name` in the unit's root (and copied to $UNIT_KEEP_SCREENSHOTS
// when that names a folder, to look at a failing run).
inline Shot Screenshot(const UnitProcess& unit, const std::string& name) {
  const std::string file = unit.unitRoot() + "/" + name;
  Shot s;
  EXPECT_EQ(Unitctl(unit, "screenshot '" + file + "'"), 0);
  EXPECT_TRUE(PLAT_PNG_bReadRgb565(file, s.px, s.w, s.h)) << file;
  if (s.px.empty()) {
    // No picture: a black screen, so that the test fails on its own checks, not on a crash.
    s.w = 800;
    s.h = 480;
    s.px.assign(static_cast<size_t>(s.w) * static_cast<size_t>(s.h), 0);
  }
  if (const char* keep = std::getenv("UNIT_KEEP_SCREENSHOTS")) {
    std::error_code ec;
    std::filesystem::copy_file(file, std::string(keep) + "/" + name, std::filesystem::copy_options::overwrite_existing,
                               ec);
  }
  return s;
}

// Keeps a screen that did not match its reference picture where it outlives the test's
// temporary folders: NAME-actual.png in test-failures/ beside the test program (in the build
// tree). Returns the path, for the failure message.
inline std::string KeepMismatchingScreen(const Shot& shot, const std::string& name) {
  std::error_code ec;
  const std::filesystem::path dir = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "test-failures";
  std::filesystem::create_directories(dir, ec);
  const std::string path = (dir / (name + "-actual.png")).string();
  if (!PLAT_PNG_bWriteRgb565(path, shot.px.data(), shot.w, shot.h, shot.w)) return path + " (could not be written)";
  return path;
}

// The screen once it has settled from `s`: captures 300 ms apart until two agree by `same`
// (the machines are shared, so a frame may come late), at most about 6 s.
inline Shot SettleFrom(const UnitProcess& unit, const std::string& name, Shot s,
                       const std::function<bool(const Shot&, const Shot&)>& same) {
  for (int i = 0; i < 20; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Shot next = Screenshot(unit, name);
    const bool bSame = same(s, next);
    s = std::move(next);
    if (bSame) break;
  }
  return s;
}

// The screen once it has settled after a key: two whole captures that agree.
inline Shot SettledScreenshot(const UnitProcess& unit, const std::string& name) {
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  return SettleFrom(unit, name, Screenshot(unit, name), [](const Shot& a, const Shot& b) { return a.px == b.px; });
}

// The screen once it has changed from `before` (the key's effect has come, at most about
// 20 s on a loaded machine) and then settled; a screen that never changes is returned as it
// is, for the test's own comparison to report.
inline Shot ChangedScreenshot(const UnitProcess& unit, const std::string& name, const Shot& before) {
  using namespace std::chrono_literals;
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < deadline) {
    if (Screenshot(unit, name).px != before.px) break;
    std::this_thread::sleep_for(200ms);
  }
  return SettledScreenshot(unit, name);
}

// Runs action(i) on a thread of its own, at once for i = 0 and then once each period, until the
// end of its scope (or stop()); a running action is finished first.
class Repeating {
 public:
  Repeating(std::chrono::milliseconds period, std::function<void(int)> action)
      : m_thread([this, period, action = std::move(action)] {
          std::unique_lock lock(m_mutex);
          for (int i = 0; !m_bStop; ++i) {
            action(i);
            m_cv.wait_for(lock, period, [this] { return m_bStop; });
          }
        }) {}
  ~Repeating() { stop(); }
  Repeating(const Repeating&) = delete;
  Repeating& operator=(const Repeating&) = delete;

  void stop() {
    {
      const std::lock_guard lock(m_mutex);
      m_bStop = true;
    }
    m_cv.notify_one();
    if (m_thread.joinable()) m_thread.join();
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_cv;
  bool m_bStop = false;
  std::thread m_thread;  // last: it starts once the members above exist
};

// Pixels that differ between two screens in columns x0..x1 - 1 and rows r0..r1 - 1 from the top,
// each pixel of `a` compared with the one `dx` columns to its right in `b`.
inline int DifferIn(const Shot& a, const Shot& b, int x0, int x1, int r0, int r1, int dx = 0) {
  int n = 0;
  for (int r = r0; r < r1; ++r)
    for (int x = x0; x < x1; ++x) n += a.top(x, r) != b.top(x + dx, r);
  return n;
}

// Screenshots until done(shot) holds (the picture has come, e.g. a moving boat has moved the
// grid enough), at most `limit`; the last one is returned either way, for the test's own checks
// to report.
template <typename F>
Shot ScreenshotUntil(const UnitProcess& unit, const std::string& name, F done,
                     std::chrono::seconds limit = std::chrono::seconds(30)) {
  Shot s = Screenshot(unit, name);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done(s) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    s = Screenshot(unit, name);
  }
  return s;
}

// One data-store item of the running unit as tools/unitctl item reports it.
struct Item {
  bool bPresent = false;
  int nKind = 0;       // its data type
  std::string format;  // u32, s32, float, pointer, enum
  std::string value;   // empty when the item is absent
  bool bValid = false;
  double number() const { return std::strtod(value.c_str(), nullptr); }
  long long integer() const { return std::strtoll(value.c_str(), nullptr, 0); }
};

inline Item ReadItem(const UnitProcess& unit, const std::string& id) {
  const std::string tool = (std::filesystem::path(UNIT_EXE).parent_path() / "unitctl").string();
  const std::string command = "UNIT_ROOT='" + unit.unitRoot() + "' '" + tool + "' item " + id + " 2>/dev/null";
  Item result;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char ac[256] = "";
  const bool bRead = std::fgets(ac, sizeof ac, pipe) != nullptr;
  ::pclose(pipe);
  if (!bRead) return result;
  std::istringstream in(ac);
  std::string name, state;
  in >> name;
  if (!(in >> result.nKind)) return result;  // "ID absent"
  in >> result.format >> result.value >> state;
  result.bPresent = true;
  result.bValid = state == "valid";
  return result;
}

// Presses VIEW until view nView is the current one (at most 16 presses); FALSE when it never
// came. Each press waits (at most 20 s) for the view it brings: presses sent faster than a
// loaded unit takes them would run past the view.
inline bool ShowView(const UnitProcess& unit, int nView) {
  for (int i = 0; i < 16; ++i) {
    const long long before = ReadItem(unit, "CVEW").integer();
    if (before == nView) return true;
    Key(unit, "VIEW");
    WaitUntil([&] { return ReadItem(unit, "CVEW").integer() != before; }, std::chrono::seconds(20));
  }
  return ReadItem(unit, "CVEW").integer() == nView;
}

// The unit's data and root folders as the test left them before the unit's first start, kept
// beside them so that the unit can be started again from there. On a loaded machine the unit's
// timers (real-time) may run out before its tasks (time-shared) have taken the test's keys, and
// the tests that race a timer of the unit start it again then.
class KeptFolders {
 public:
  explicit KeptFolders(const UnitProcess& unit) : m_folders{unit.dataDir(), unit.unitRoot()} {
    for (const std::string& folder : m_folders) {
      std::error_code ec;
      std::filesystem::copy(folder, folder + ".before", std::filesystem::copy_options::recursive, ec);
      if (ec) {
        ADD_FAILURE() << "cannot keep " << folder << ": " << ec.message();
        m_bKept = false;
      }
    }
  }
  bool kept() const { return m_bKept; }

  // Kills the unit and puts its folders back as they were kept; FALSE when they could not be.
  bool restore(UnitProcess& unit) const {
    unit.signal(SIGKILL);
    unit.waitExit();
    for (const std::string& folder : m_folders) {
      std::error_code ec;
      std::filesystem::remove_all(folder, ec);
      std::filesystem::copy(folder + ".before", folder, std::filesystem::copy_options::recursive, ec);
      if (ec) {
        ADD_FAILURE() << "cannot restore " << folder << ": " << ec.message();
        return false;
      }
    }
    return true;
  }

 private:
  std::vector<std::string> m_folders;
  bool m_bKept = true;
};

// Starts the unit, presses MENU during the splash and waits until the start-up menu is open:
// cursor keys sent before it opens reach no menu. FALSE when it never opened. The program's
// arguments are `args`; `kept` holds the folders the unit starts from.
//
// MENU is pressed every 250 ms from the start-up task's start until the menu is open and drawn
// (a MENU in the menu keeps it open): one pressed before the key task has its device or before
// the start-up task takes keys is lost. The start-up task makes the menu the current view as it
// opens it and takes the next key only after that, so keys sent from then on move in the menu;
// the screen is black where the splash shows the sky once the menu is drawn (the screen alone
// is no sign: before the splash is drawn it is black too). The splash lasts 8 s of the unit's
// clock, and on a loaded machine the presses (each one a tool started for it, the key task's
// poll and the start-up task's mail) may not reach the start-up task in that time: the unit is
// then started again from the kept folders, four starts at most.
inline bool OpenStartupMenu(UnitProcess& unit, const std::vector<std::string>& args, const KeptFolders& kept) {
  using namespace std::chrono_literals;
  if (!kept.kept()) return false;
  for (int nStart = 0; nStart < 4; ++nStart) {
    if (nStart > 0 && !kept.restore(unit)) return false;
    unit.start(args);
    if (!unit.waitForLine("T_STARTUP_vMain: LWP ID")) return false;
    const Repeating presses(250ms, [&unit](int) { Unitctl(unit, "key MENU"); });
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < deadline &&
           unit.stdoutText().find("STARTUP: system start") == std::string::npos) {
      if (ReadItem(unit, "CVEW").integer() == STARTUP_MENU_VIEW_PRIORITY) {
        const Shot s = Screenshot(unit, "startup-menu.png");
        if (s.top(10, 10) == 0 && s.top(790, 10) == 0) return true;
      }
      std::this_thread::sleep_for(200ms);
    }
  }
  ADD_FAILURE() << "four starts, and the start-up menu never opened";
  return false;
}

// The start-up menu opened (OpenStartupMenu) and held open: it closes by itself after 5 s
// without a key, starting the system with its highlighted line, and a loaded machine may let
// that pass between two keys of a test or while the test reads it. MENU, pressed at once and
// again every 500 ms after each press, only restarts that idle time (the page stays). The
// hold ends with release() or the scope: release() before the key that leaves the menu, so
// that no MENU comes after it (the keys reach the unit in the order sent).
class HeldStartupMenu {
 public:
  HeldStartupMenu(UnitProcess& unit, const std::vector<std::string>& args, const KeptFolders& kept)
      : m_bOpen(OpenStartupMenu(unit, args, kept)) {
    if (m_bOpen) m_hold.emplace(std::chrono::milliseconds(500), [&unit](int) { Unitctl(unit, "key MENU"); });
  }
  bool open() const { return m_bOpen; }
  void release() { m_hold.reset(); }

 private:
  bool m_bOpen;
  std::optional<Repeating> m_hold;
};

// Opens the start-up menu, moves its highlight with `keys` while the menu is held open, and
// starts the system on that line with RIGHT; TRUE once the log shows "STARTUP: system start,
// run state N". The hold cannot help a unit whose key task is starved for longer than the
// menu's idle time (its timer runs real-time): the menu then starts the line it has
// highlighted. The unit is then started again from the kept folders, four tries at most.
inline bool StartFromStartupMenu(UnitProcess& unit, const std::vector<std::string>& keys, int nRunState,
                                 const std::vector<std::string>& args = {"fake_transducer", "nodisclaimer"}) {
  const KeptFolders kept(unit);
  const std::string wanted = "STARTUP: system start, run state " + std::to_string(nRunState) + "\r";
  for (int nTry = 0; nTry < 4; ++nTry) {
    if (nTry > 0 && !kept.restore(unit)) return false;
    HeldStartupMenu menu(unit, args, kept);
    if (!menu.open()) return false;
    for (const std::string& key : keys) Key(unit, key);
    menu.release();
    Key(unit, "RIGHT");
    if (!unit.waitForLine("STARTUP: system start, run state")) {
      ADD_FAILURE() << "the system never started";
      return false;
    }
    if (unit.waitForLine(wanted, std::chrono::seconds(1))) return true;
  }
  ADD_FAILURE() << "four tries, and the start-up menu never started run state " << nRunState;
  return false;
}

