// unitctl: drives a unit program running on this PC with the host stand-ins, through the
// devices it publishes under UNIT_ROOT (default ./unit-root).
//
//   unitctl key NAME            press and release a key (held 100 ms, four keypad polls)
//   unitctl hold NAME MS        press a key, hold it MS milliseconds, release it
//   unitctl screenshot FILE.png write the page on display to FILE.png now
//   unitctl serial N [QUIET_MS] write standard input to serial port N's peer, then print
//                               what comes back until QUIET_MS (default 1000) pass quietly
//   unitctl item ID             print data-store item ID: "ID KIND FORMAT VALUE valid|stale",
//                               or "ID absent" (exit status 1)
//   unitctl remote KEY [HOLD_MS] as the remote's receiver on port 2: press a key of the
//                               Bluetooth remote, hold it HOLD_MS (default 100), release it
//   unitctl transducer ID|none  unplugs the sonar's transducer (none) or plugs in transducer
//                               ID of the transducer table, while the unit runs or before it
//                               starts (its thermistor follows on ainput2)
//   unitctl first-run [factory-new] [ID=VALUE...]
//                               prepares the settings of a unit that has never run: the model
//                               and serial number the factory writes; factory-new leaves the
//                               unit as it comes off the line (no serial number: burn-in).
//                               ID=VALUE adds a stored setting (a four-character id and an
//                               unsigned number), e.g. SVEW=21 for the first view shown.
//                               Existing settings files are left as they are (exit status 3).
// Remote keys: MARK MINUS PLUS MENU DATA_BOX VIEW1 VIEW2.
// Key names: POWER MENU EXIT VIEW UP DOWN LEFT RIGHT (and ZOOM_IN ZOOM_OUT MARK GOTO INFO).
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/plat_fs.h"
#include "platform/plat_coproc.h"
#include "platform/plat_keypad.h"
#include "system/fourcharid.h"
#include "system/h_nvram.h"
#include "system/l_utils.h"

namespace {

int s_usage() {
  std::fprintf(stderr,
               "usage: unitctl key NAME | hold NAME MS | screenshot FILE.png | serial N [QUIET_MS] | item ID | "
                "remote KEY [HOLD_MS] | ais | menu NAME | transducer ID|none | first-run [factory-new]\n");
  return 2;
}

// Opens a FIFO of the running unit for writing without blocking: with no unit holding it
// open the open fails with ENXIO.
// How long a screenshot or an answer may take: the unit's tasks run at their own pace, and on
// a busy machine (or under a sanitizer) a frame can take seconds.
constexpr auto kAnswerWait = std::chrono::seconds(30);

int s_openUnitFifo(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    std::fprintf(stderr, "unitctl: %s: %s\n", path.c_str(),
                 errno == ENXIO || errno == ENOENT ? "the unit is not running" : std::strerror(errno));
  }
  return fd;
}

bool s_writeKey(int fd, int code, int value) {
  PLAT_INPUT_EVENT aEvents[2];
  PLAT_KEYPAD_vMakeKeyEvent(static_cast<uint16_t>(code), value, aEvents);
  return ::write(fd, aEvents, sizeof aEvents) == static_cast<ssize_t>(sizeof aEvents);
}

int s_key(const char* pcName, long holdMs) {
  int code = PLAT_KEYPAD_iKeyCode(pcName);
  if (code < 0) {
    std::fprintf(stderr, "unitctl: unknown key %s\n", pcName);
    return 2;
  }
  if (holdMs < 0) return s_usage();
  int fd = s_openUnitFifo(PLAT_sRoot() + "/dev/input/event6");
  if (fd < 0) return 1;
  bool bOk = s_writeKey(fd, code, 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
  bOk = s_writeKey(fd, code, 0) && bOk;
  ::close(fd);
  if (!bOk) std::fprintf(stderr, "unitctl: the key could not be written\n");
  return bOk ? 0 : 1;
}

int s_screenshot(const char* pcFile) {
  std::string file = pcFile;
  if (file.empty()) return s_usage();
  if (file[0] != '/') {
    char acCwd[PATH_MAX];
    if (getcwd(acCwd, sizeof acCwd) == nullptr) return 1;
    file = std::string(acCwd) + "/" + file;
  }
  if (file.find('\n') != std::string::npos) return s_usage();
  ::unlink(file.c_str());
  int fd = s_openUnitFifo(PLAT_sRoot() + "/control");
  if (fd < 0) return 1;
  std::string line = "screenshot " + file + "\n";
  bool bSent = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  ::close(fd);
  auto deadline = std::chrono::steady_clock::now() + kAnswerWait;
  while (bSent && std::chrono::steady_clock::now() < deadline) {
    if (::access(file.c_str(), F_OK) == 0) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::fprintf(stderr, "unitctl: no screenshot from the unit\n");
  return 1;
}

// Asks the unit a question of the control channel ("VERB REPLY-PATH ARGUMENTS") and waits
// for the whole reply; FALSE when it could not be asked or the unit did not answer.
bool s_bAsk(const std::string& verb, const std::string& arguments, std::string* pAnswer) {
  const std::string reply = PLAT_sRoot() + "/control-reply-" + std::to_string(::getpid());
  ::unlink(reply.c_str());
  int fd = s_openUnitFifo(PLAT_sRoot() + "/control");
  if (fd < 0) return false;
  const std::string line = verb + " " + reply + (arguments.empty() ? "" : " " + arguments) + "\n";
  const bool bSent = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  ::close(fd);
  auto deadline = std::chrono::steady_clock::now() + kAnswerWait;
  while (bSent && std::chrono::steady_clock::now() < deadline) {
    FILE* pFile = std::fopen(reply.c_str(), "r");
    if (pFile == nullptr) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    pAnswer->clear();
    char ac[256];
    size_t n = 0;
    while ((n = std::fread(ac, 1, sizeof ac, pFile)) > 0) pAnswer->append(ac, n);
    std::fclose(pFile);
    ::unlink(reply.c_str());
    return true;
  }
  std::fprintf(stderr, "unitctl: no answer from the unit\n");
  return false;
}

// Asks the unit for one data-store item and prints its answer (see system/u_itemquery.h).
// 0 when the item exists, 1 when it is absent or the unit did not answer.
int s_item(const char* pcId) {
  const std::string id = pcId;
  if (id.size() != 4) return s_usage();
  for (char c : id) {
    if (c <= ' ' || c > '~') return s_usage();
  }
  std::string answer;
  if (!s_bAsk("item", id, &answer)) return 1;
  answer = answer.substr(0, answer.find('\n') == std::string::npos ? answer.size() : answer.find('\n') + 1);
  std::fputs(answer.c_str(), stdout);
  return !answer.empty() && answer.find(" absent") == std::string::npos && answer.rfind("bad id", 0) != 0 ? 0 : 1;
}

// Prints the AIS target pool (see nav/t_nmea_ais.h); 1 when the unit did not answer.
int s_ais() {
  std::string answer;
  if (!s_bAsk("ais", "", &answer)) return 1;
  std::fputs(answer.c_str(), stdout);
  return 0;
}

// Prints the main-menu rows titled NAME (a count) and the rows of the sub-menu NAME, in English
// (see ui/t_menu.cpp); 1 when the unit did not answer.
int s_menu(const char* pcName) {
  const std::string name = pcName;
  if (name.empty() || name.size() > 64) return s_usage();
  for (char c : name) {
    if (c < ' ' || c > '~') return s_usage();
  }
  std::string answer;
  if (!s_bAsk("menu", name, &answer)) return 1;
  std::fputs(answer.c_str(), stdout);
  return 0;
}

// Opens serial port N's peer terminal in raw mode; -1 (with a message) when it is not open.
int s_openPeer(long port) {
  std::string peerFile = PLAT_sRoot() + "/dev/tty" + std::to_string(port) + ".peer";
  FILE* pFile = std::fopen(peerFile.c_str(), "r");
  char acPeer[256] = "";
  if (pFile == nullptr || std::fgets(acPeer, sizeof acPeer, pFile) == nullptr) {
    std::fprintf(stderr, "unitctl: %s: the port is not open\n", peerFile.c_str());
    if (pFile) std::fclose(pFile);
    return -1;
  }
  std::fclose(pFile);
  acPeer[std::strcspn(acPeer, "\n")] = '\0';
  int fd = ::open(acPeer, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    std::fprintf(stderr, "unitctl: %s: %s\n", acPeer, std::strerror(errno));
    return -1;
  }
  termios t{};
  if (tcgetattr(fd, &t) == 0) {
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
  }
  return fd;
}

bool s_writeAll(int fd, const std::string& s) {
  for (size_t done = 0; done < s.size();) {
    const ssize_t w = ::write(fd, s.data() + done, s.size() - done);
    if (w <= 0) return false;
    done += static_cast<size_t>(w);
  }
  return true;
}

// "$" + body + "*" + checksum + CR LF.
std::string s_sentence(const std::string& body) {
  unsigned sum = 0;
  for (char c : body) sum ^= static_cast<unsigned char>(c);
  char ac[16];
  std::snprintf(ac, sizeof ac, "*%02X\r\n", sum & 0xff);
  return "$" + body + ac;
}

// The remote's receiver reports a key as 0x3A + its number, pressed (01) or released (00).
int s_remote(const char* pcKey, long holdMs) {
  static const char* const s_apcKeys[] = {"MARK", "MINUS", "PLUS", "MENU", "DATA_BOX", "VIEW1", "VIEW2"};
  int key = -1;
  for (int i = 0; i < 7; ++i) {
    if (std::strcmp(pcKey, s_apcKeys[i]) == 0) key = i;
  }
  if (key < 0) {
    std::fprintf(stderr, "unitctl: unknown remote key %s\n", pcKey);
    return 2;
  }
  if (holdMs < 0) return s_usage();
  const int fd = s_openPeer(2);
  if (fd < 0) return 1;
  char acCode[16];
  std::snprintf(acCode, sizeof acCode, "%02X", static_cast<unsigned>(0x3A + key) & 0xffu);
  bool bOk = s_writeAll(fd, "\r\n") && s_writeAll(fd, s_sentence(std::string("PKVX100,") + acCode + ",01,00"));
  std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
  bOk = bOk && s_writeAll(fd, s_sentence(std::string("PKVX100,") + acCode + ",00,00"));
  tcdrain(fd);
  ::close(fd);
  return bOk ? 0 : 1;
}

int s_serial(const char* pcPort, long quietMs) {
  char* pcEnd = nullptr;
  long port = std::strtol(pcPort, &pcEnd, 10);
  if (*pcEnd != '\0' || port < 0 || port > 2 || quietMs < 0) return s_usage();
  const int fd = s_openPeer(port);
  if (fd < 0) return 1;
  tcflush(fd, TCIFLUSH);  // only the replies to this input are printed
  char ac[4096];
  ssize_t n;
  while ((n = ::read(STDIN_FILENO, ac, sizeof ac)) > 0) {
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ::write(fd, ac + done, static_cast<size_t>(n - done));
      if (w <= 0) return 1;
      done += w;
    }
  }
  pollfd pfd{fd, POLLIN, 0};
  while (::poll(&pfd, 1, static_cast<int>(quietMs)) > 0) {
    n = ::read(fd, ac, sizeof ac);
    if (n <= 0) break;
    std::fwrite(ac, 1, static_cast<size_t>(n), stdout);
    std::fflush(stdout);
  }
  ::close(fd);
  return 0;
}

// The settings files of a unit that has never run. The factory writes the model and the
// three parts of the serial number (production date code YYDDD, production line, unit
// number); everything else is the unit's own first start (defaults, quick configuration).
int s_firstRun(bool bFactoryNew, const std::vector<std::pair<FOURCHARID, uint32_t>>& extra) {
  const std::string dir = PLAT_sResolve(L_UTILS_cpGetPathnamePtr());
  const std::string entriesFile = dir + "/nvr_entries.dat";
  const std::string bitsFile = dir + "/nvr_statbit.dat";
  if (::access(entriesFile.c_str(), F_OK) == 0 || ::access(bitsFile.c_str(), F_OK) == 0) {
    std::fprintf(stderr, "unitctl: %s holds settings already: left as they are\n", dir.c_str());
    return 3;
  }
  if (bFactoryNew && extra.empty()) return 0;
  std::vector<uint32_t> entries(NVRAM_SLOT_CREV + 1, 0);
  std::vector<uint32_t> bits(NVRAM_STATBIT_WORDS, 0);
  auto set = [&](FOURCHARID id, uint32_t u32Value) {
    const uint32_t u32Slot = H_NVRAM_u32XlatID(id);
    entries[u32Slot] = u32Value;
    bits[u32Slot / 32] |= 1u << (u32Slot % 32);
  };
  const time_t now = std::time(nullptr);
  struct tm tmNow {};
  gmtime_r(&now, &tmNow);
  set(FCID_NVER, NVRAM_VERSION);
  if (!bFactoryNew) {
    set(FCID_SMDL, 593);
    set(FCID_SEDU, static_cast<uint32_t>((tmNow.tm_year % 100) * 1000 + tmNow.tm_yday + 1));
    set(FCID_SEIU, 1);
    set(FCID_SENU, 1);
  }
  for (const auto& [id, u32Value] : extra) set(id, u32Value);
  PLAT_vMakeParents(entriesFile);
  FILE* pEntries = std::fopen(entriesFile.c_str(), "wb");
  FILE* pBits = std::fopen(bitsFile.c_str(), "wb");
  bool bOk = pEntries != nullptr && pBits != nullptr &&
             std::fwrite(entries.data(), 4, entries.size(), pEntries) == entries.size() &&
             std::fwrite(bits.data(), 4, bits.size(), pBits) == bits.size();
  if (pEntries != nullptr) bOk = std::fclose(pEntries) == 0 && bOk;
  if (pBits != nullptr) bOk = std::fclose(pBits) == 0 && bOk;
  if (!bOk) {
    std::fprintf(stderr, "unitctl: %s: the settings could not be written\n", dir.c_str());
    ::unlink(entriesFile.c_str());
    ::unlink(bitsFile.c_str());
    return 1;
  }
  return 0;
}

// Writes a small device file of the unit whole (a temporary file renamed over it).
bool s_writeDeviceFile(const std::string& path, const std::string& content) {
  PLAT_vMakeParents(path);
  const std::string temporary = path + ".new";
  FILE* pFile = std::fopen(temporary.c_str(), "w");
  if (pFile == nullptr) return false;
  const bool bOk = std::fputs(content.c_str(), pFile) >= 0;
  if (std::fclose(pFile) != 0 || !bOk || ::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

int s_transducer(const char* pcWhich) {
  const int nTransducer = PLAT_COPROC_iParseTransducer(pcWhich);
  if (nTransducer < 0) {
    std::fprintf(stderr, "unitctl: %s: not a transducer id (1-255) or \"none\"\n", pcWhich);
    return 2;
  }
  const std::string root = PLAT_sRoot();
  const bool bOk = s_writeDeviceFile(root + "/dev/ainput2", nTransducer == 0 ? "4095\n" : "2400\n") &&
                   s_writeDeviceFile(root + PLAT_COPROC_TRANSDUCER_FILE,
                                     nTransducer == 0 ? "none\n" : std::to_string(nTransducer) + "\n");
  if (!bOk) std::fprintf(stderr, "unitctl: %s: the transducer could not be changed\n", root.c_str());
  return bOk ? 0 : 1;
}

long s_number(const char* pc) {
  char* pcEnd = nullptr;
  long value = std::strtol(pc, &pcEnd, 10);
  return (*pc == '\0' || *pcEnd != '\0') ? -1 : value;
}

}  // namespace

// "ID=VALUE" settings of first-run; FALSE on a malformed one or an id the settings files do
// not keep.
bool s_parseSettings(int argc, char** argv, int first, std::vector<std::pair<FOURCHARID, uint32_t>>& extra) {
  for (int i = first; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.size() < 6 || arg[4] != '=' || arg.find_first_not_of("0123456789", 5) != std::string::npos ||
        arg.size() > 15) {
      std::fprintf(stderr, "unitctl: %s: not ID=VALUE\n", arg.c_str());
      return false;
    }
    const char acId[5] = {arg[0], arg[1], arg[2], arg[3], '\0'};
    const FOURCHARID id = FOURCHARID_MAKE(acId);
    const unsigned long long value = std::stoull(arg.substr(5));
    if (H_NVRAM_u32XlatID(id) == NVRAM_NO_SLOT || value > 0xFFFFFFFFull) {
      std::fprintf(stderr, "unitctl: %s: not a stored setting or value out of range\n", arg.c_str());
      return false;
    }
    extra.emplace_back(id, static_cast<uint32_t>(value));
  }
  return true;
}

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "first-run") {
    const bool bFactoryNew = argc >= 3 && std::string(argv[2]) == "factory-new";
    std::vector<std::pair<FOURCHARID, uint32_t>> extra;
    if (!s_parseSettings(argc, argv, bFactoryNew ? 3 : 2, extra)) return 2;
    return s_firstRun(bFactoryNew, extra);
  }
  if (argc < 2) return s_usage();
  std::string command = argv[1];
  if (command == "key" && argc == 3) return s_key(argv[2], 100);
  if (command == "hold" && argc == 4) return s_key(argv[2], s_number(argv[3]));
  if (command == "screenshot" && argc == 3) return s_screenshot(argv[2]);
  if (command == "item" && argc == 3) return s_item(argv[2]);
  if (command == "ais" && argc == 2) return s_ais();
  if (command == "menu" && argc == 3) return s_menu(argv[2]);
  if (command == "transducer" && argc == 3) return s_transducer(argv[2]);
  if (command == "remote" && (argc == 3 || argc == 4)) return s_remote(argv[2], argc == 4 ? s_number(argv[3]) : 100);
  if (command == "serial" && (argc == 3 || argc == 4)) {
    return s_serial(argv[2], argc == 4 ? s_number(argv[3]) : 1000);
  }
  return s_usage();
}
