// Host serial ports: pseudo-terminal pairs and the relay thread that copies bytes between
// the program's terminal and the peer's. The relay runs on its own thread and sleeps until a
// byte, a change of the program side's settings or a peer's flush comes; s_mutex guards the
// port table while a port is set up.
#include "platform/plat_serial.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <string_view>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/plat_fs.h"

namespace {

constexpr std::array<std::string_view, 3> s_aPortPaths = {"/dev/ttyO4", "/dev/ttyO1", "/dev/ttyO3"};

struct Pty {
  int master = -1;
  int heldSlave = -1;  // the platform's own open of the terminal: no hang-up on close
  std::string slavePath;
};

using Clock = std::chrono::steady_clock;

struct Port {
  bool bUp = false;
  Pty program;
  Pty peer;
  std::vector<char> toProgram;  // bytes from the peer not yet taken by the program's side
  std::vector<char> toPeer;     // bytes from the program not yet taken by the peer's side
  // The line's turnaround (see s_bHeld).
  bool bPeerTurn = false;       // the peer sent bytes since the program's last bytes reached it
  bool bFlushSeen = false;      // the peer cleared its input since the program's last bytes reached it
  bool bPeerFlushes = true;     // the peer clears its input after it sends (until it lets a hold run out)
  bool bFlushProven = false;    // it was seen to clear its input right after it sent
  Clock::time_point peerSent;   // when the relay last took bytes from the peer
  Clock::time_point flushRead;  // when the relay last read that the peer cleared its input
  bool bHolding = false;
  Clock::time_point holdEnd;
  // The rates (see s_showSpeed): when to look next, and whether the program side reports its
  // setting changes (external processing on, see s_bReportsChanges).
  Clock::time_point nextLook;
  bool bReported = true;
};

// Made on first use and never destroyed: the relay thread runs until the process is gone.
std::mutex s_mutex;
std::array<Port, 3>& s_aPorts = *new std::array<Port, 3>;
int s_wakeFd = -1;  // tells the relay that a port was added
bool s_bRelayRunning = false;
unsigned s_uGeneration = 0;  // counts the resets: a poll of the ports before one is void
std::once_flag s_cleanupOnce;

int s_portOf(std::string_view path) {
  for (size_t i = 0; i < s_aPortPaths.size(); ++i) {
    if (s_aPortPaths[i] == path) return static_cast<int>(i);
  }
  return -1;
}

bool s_openPty(Pty& pty) {
  pty.master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (pty.master < 0 || grantpt(pty.master) != 0 || unlockpt(pty.master) != 0) return false;
  char acName[128];
  if (ptsname_r(pty.master, acName, sizeof acName) != 0) return false;
  pty.slavePath = acName;
  pty.heldSlave = ::open(acName, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (pty.heldSlave < 0) return false;
  // Raw from the start: no echo of the relay's bytes back to their sender.
  termios t{};
  if (tcgetattr(pty.heldSlave, &t) == 0) {
    cfmakeraw(&t);
    tcsetattr(pty.heldSlave, TCSANOW, &t);
  }
  int flags = fcntl(pty.master, F_GETFL);
  fcntl(pty.master, F_SETFL, flags | O_NONBLOCK);
  return true;
}

// The peer's master reports the peer's input flushes (packet mode): see s_bHeld.
bool s_watchFlushes(Pty& pty) {
  int on = 1;
  return ::ioctl(pty.master, TIOCPKT, &on) == 0;
}

// The program's master reports every change of the program side's settings: in packet mode a
// terminal with external processing (EXTPROC) on tells its master of each tcsetattr, so the
// relay need not look at the rate until it changes. The program side is raw, where external
// processing changes nothing else; the UART driver keeps the flag when it sets its modes.
bool s_watchSettings(Pty& pty) {
  int on = 1;
  termios t{};
  if (::ioctl(pty.master, TIOCPKT, &on) != 0 || tcgetattr(pty.heldSlave, &t) != 0) return false;
  t.c_lflag |= EXTPROC;
  return tcsetattr(pty.heldSlave, TCSANOW, &t) == 0;
}

void s_removePeerFiles() {
  for (int port = 0; port < 3; ++port) {
    if (s_aPorts[port].bUp) ::unlink(PLAT_SERIAL_sPeerFile(port).c_str());
  }
}

bool s_publish(int port, const std::string& peerPath) {
  std::string file = PLAT_SERIAL_sPeerFile(port);
  PLAT_vMakeParents(file);
  std::string tmp = file + ".tmp";
  FILE* pFile = std::fopen(tmp.c_str(), "w");
  if (pFile == nullptr) return false;
  std::fprintf(pFile, "%s\n", peerPath.c_str());
  bool bOk = std::fclose(pFile) == 0 && std::rename(tmp.c_str(), file.c_str()) == 0;
  std::call_once(s_cleanupOnce, [] { std::atexit(s_removePeerFiles); });
  return bOk;
}

// Bytes from the program held for a peer whose terminal is full. A peer that reads slowly gets
// them all; beyond this a line with nobody reading loses what does not fit.
constexpr size_t kPeerBacklog = 64 * 1024;

// On a real line the program's answer reaches the peer a few character times after the peer's
// last byte left it. A pseudo-terminal has no such delay, and peers such as lrzsz clear their
// input right after they write (rx after each reply): an answer relayed in that moment is
// thrown away, and the transfer waits out the peer's timeout. So once the peer has sent, the
// program's next bytes wait until the peer clears its input, at most kTurnHold. A peer seen to
// clear its input within kProveWindow of its bytes has that habit, and is waited for up to
// kProvenTurnHold: on a loaded machine its clear can come late, and an end of transmission
// relayed before it would be lost. A peer that lets a hold run out is taken as one that does not
// clear after it sends, and is not held again until it does. The clear is reported at once and
// the bytes written before it a moment later, so a clear read just before the peer's bytes
// counts as one after them: a peer that clears before it sends (sx before its end,
// tools/unitctl) is then held once more, at most kTurnHold. Nothing is dropped.
constexpr auto kTurnHold = std::chrono::milliseconds(100);
constexpr auto kProvenTurnHold = std::chrono::milliseconds(1000);
constexpr auto kProveWindow = std::chrono::milliseconds(100);

bool s_bHeld(Port& port, Clock::time_point now) {
  if (!port.bPeerTurn || port.bFlushSeen || !port.bPeerFlushes) {
    port.bHolding = false;
    return false;
  }
  if (!port.bHolding) {
    port.bHolding = true;
    port.holdEnd = now + (port.bFlushProven ? kProvenTurnHold : kTurnHold);
  }
  if (now < port.holdEnd) return true;
  port.bHolding = false;
  port.bPeerFlushes = false;
  port.bFlushProven = false;
  return false;
}

void s_flushToPeer(Port& port) {
  if (port.toPeer.empty() || s_bHeld(port, Clock::now())) return;
  port.bPeerTurn = false;
  port.bFlushSeen = false;
  while (!port.toPeer.empty()) {
    ssize_t w = ::write(port.peer.master, port.toPeer.data(), port.toPeer.size());
    if (w <= 0) break;
    port.toPeer.erase(port.toPeer.begin(), port.toPeer.begin() + w);
  }
}

// Program -> peer. In packet mode each read gives either a status byte or a data marker and
// data; TRUE when a status told of a change of the program side's settings.
bool s_forwardToPeer(Port& port) {
  s_flushToPeer(port);
  bool bChanged = false;
  char ac[4096];
  ssize_t n;
  while ((n = ::read(port.program.master, ac, sizeof ac)) > 0) {
    if (ac[0] != TIOCPKT_DATA) {
      if (ac[0] & TIOCPKT_IOCTL) bChanged = true;
      continue;
    }
    const size_t count = static_cast<size_t>(n) - 1;
    const size_t room = kPeerBacklog - std::min(kPeerBacklog, port.toPeer.size());
    port.toPeer.insert(port.toPeer.end(), ac + 1, ac + 1 + std::min(room, count));
    s_flushToPeer(port);
  }
  return bChanged;
}

// Peer -> program: kept until the program's terminal takes it. In packet mode each read
// gives either a status byte (the peer flushed) or a data marker and data. The status is
// reported at once, while the peer's bytes reach its master a moment later: a flush may be
// read before bytes written ahead of it. So any flush since the program's last bytes reached
// the peer counts, whichever was read first: the peer has flushed by now, and what the program
// sends next is safe. bStatus: the peer's master reported a status.
void s_forwardToProgram(Port& port, bool bStatus) {
  char ac[4096];
  for (int nRead = 0; nRead < 2 && (port.toProgram.empty() || bStatus); ++nRead) {
    ssize_t n = ::read(port.peer.master, ac, sizeof ac);
    if (n <= 0) break;
    if (ac[0] != TIOCPKT_DATA) {
      if (ac[0] & TIOCPKT_FLUSHREAD) {
        port.flushRead = Clock::now();
        port.bFlushSeen = true;
        // Prompt after its bytes, the clear proves the habit even when the program's answer
        // went out before it (and was lost to it).
        const bool bPrompt = Clock::now() - port.peerSent < kProveWindow;
        if (port.bPeerTurn || bPrompt) port.bPeerFlushes = true;
        if (bPrompt) port.bFlushProven = true;
      }
      // A peer clears its output as it ends (rx does): whoever writes next may have other
      // habits, so the habit is learnt again.
      if (ac[0] & TIOCPKT_FLUSHWRITE) {
        port.bPeerFlushes = true;
        port.bFlushProven = false;
      }
      bStatus = false;
      continue;
    }
    if (n == 1) break;
    port.toProgram.insert(port.toProgram.end(), ac + 1, ac + n);
    port.bPeerTurn = true;
    port.peerSent = Clock::now();
    if (port.peerSent - port.flushRead < kProveWindow) port.bPeerFlushes = true;
    break;
  }
  while (!port.toProgram.empty()) {
    ssize_t w = ::write(port.program.master, port.toProgram.data(), port.toProgram.size());
    if (w <= 0) break;
    port.toProgram.erase(port.toProgram.begin(), port.toProgram.begin() + w);
  }
}

// The peer sees the rate the program set: the program side's rate is copied onto the peer's
// terminal (other settings of the peer stay as the peer made them), where tcgetattr reads it.
// The peer's own rate is compared, not the rate last copied: a peer that writes back settings
// it read just before a change (or sets a rate of its own) is put right at the next look.
// Bytes still pass whatever the rates.
void s_showSpeed(Port& port) {
  termios program{};
  if (tcgetattr(port.program.heldSlave, &program) != 0) return;
  // Whoever cleared external processing on the program side turned its reports off: the rate
  // is then looked at often, as nothing tells of its changes.
  port.bReported = (program.c_lflag & EXTPROC) != 0;
  const speed_t speed = cfgetospeed(&program);
  termios peer{};
  if (tcgetattr(port.peer.heldSlave, &peer) != 0) return;
  if (cfgetospeed(&peer) == speed && cfgetispeed(&peer) == speed) return;
  cfsetispeed(&peer, speed);
  cfsetospeed(&peer, speed);
  tcsetattr(port.peer.heldSlave, TCSANOW, &peer);
}

// How often the relay looks at the rates when nothing happens on a port: the program side's
// changes are reported at once, so this only puts right a peer that set a rate of its own. A
// program side that does not report its changes is looked at every kUnreportedLook.
constexpr auto kPeerLook = std::chrono::seconds(5);
constexpr auto kUnreportedLook = std::chrono::milliseconds(20);

// A real line's bytes are on the wire once written; here they wait for the relay to read
// them, and peers such as rx clear their input a fraction of a millisecond after they write. The
// relay therefore asks for real-time scheduling, so that a busy machine does not make it late
// (where that is refused it runs time-shared). It only ever blocks in poll.
constexpr int kRelayPriority = 90;

void s_relayLoop() {
  pthread_setname_np(pthread_self(), "serial relay");
  sched_param param{};
  param.sched_priority = kRelayPriority;
  (void)pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
  for (;;) {
    std::vector<pollfd> fds;
    std::vector<int> owners;
    fds.push_back({s_wakeFd, POLLIN, 0});
    owners.push_back(-1);
    int timeoutMs = -1;
    auto wakeBy = [&timeoutMs](Clock::time_point now, Clock::time_point when) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(when - now).count();
      const int ms = static_cast<int>(std::clamp<long long>(left, 1, 60000));
      timeoutMs = timeoutMs < 0 ? ms : std::min(timeoutMs, ms);
    };
    unsigned uGeneration = 0;
    {
      std::lock_guard<std::mutex> lock(s_mutex);
      uGeneration = s_uGeneration;
      const Clock::time_point now = Clock::now();
      for (int i = 0; i < 3; ++i) {
        Port& port = s_aPorts[i];
        if (!port.bUp) continue;
        wakeBy(now, port.nextLook);
        fds.push_back({port.program.master, POLLIN | POLLPRI, 0});
        owners.push_back(i);
        short peerEvents = port.toProgram.empty() ? POLLIN | POLLPRI : POLLPRI;
        fds.push_back({port.peer.master, peerEvents, 0});
        owners.push_back(i);
        if (!port.toProgram.empty()) {
          fds.push_back({port.program.master, POLLOUT, 0});
          owners.push_back(i);
        }
        if (port.toPeer.empty()) continue;
        if (s_bHeld(port, now)) {
          wakeBy(now, port.holdEnd);
        } else {
          fds.push_back({port.peer.master, POLLOUT, 0});
          owners.push_back(i);
        }
      }
    }
    if (::poll(fds.data(), fds.size(), timeoutMs) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[0].revents & POLLIN) {
      uint64_t u64;
      (void)!::read(s_wakeFd, &u64, sizeof u64);
    }
    std::lock_guard<std::mutex> lock(s_mutex);
    if (uGeneration != s_uGeneration) continue;  // the ports polled were taken down meanwhile
    std::array<short, 3> aProgram{}, aPeer{};
    for (size_t k = 1; k < fds.size(); ++k) {
      const Port& port = s_aPorts[owners[k]];
      (fds[k].fd == port.program.master ? aProgram : aPeer)[owners[k]] |= fds[k].revents;
    }
    const Clock::time_point now = Clock::now();
    for (int i = 0; i < 3; ++i) {
      Port& port = s_aPorts[i];
      if (!port.bUp) continue;
      // The peer's news first: a flush it reported decides whether the program's bytes wait.
      if (aPeer[i] != 0 || aProgram[i] != 0) s_forwardToProgram(port, (aPeer[i] & POLLPRI) != 0);
      bool bLook = now >= port.nextLook;
      if ((aProgram[i] & (POLLIN | POLLPRI)) && s_forwardToPeer(port)) bLook = true;
      if (bLook) {
        s_showSpeed(port);
        port.nextLook = now + (port.bReported ? std::chrono::duration_cast<Clock::duration>(kPeerLook)
                                              : std::chrono::duration_cast<Clock::duration>(kUnreportedLook));
      }
      s_flushToPeer(port);
    }
  }
}

// Caller holds s_mutex.
bool s_setUp(int index) {
  Port& port = s_aPorts[index];
  if (port.bUp) return true;
  if (s_wakeFd < 0) s_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  Port fresh;
  if (s_wakeFd < 0 || !s_openPty(fresh.program) || !s_openPty(fresh.peer) ||
      !s_watchSettings(fresh.program) || !s_watchFlushes(fresh.peer)) {
    for (Pty* pty : {&fresh.program, &fresh.peer}) {
      if (pty->heldSlave >= 0) ::close(pty->heldSlave);
      if (pty->master >= 0) ::close(pty->master);
    }
    return false;
  }
  fresh.bUp = true;
  port = std::move(fresh);
  s_publish(index, port.peer.slavePath);
  if (!s_bRelayRunning) {
    std::thread(s_relayLoop).detach();
    s_bRelayRunning = true;
  }
  uint64_t one = 1;
  (void)!::write(s_wakeFd, &one, sizeof one);
  return true;
}

}  // namespace

void PLAT_SERIAL_vResetForTests() {
  std::lock_guard<std::mutex> lock(s_mutex);
  for (Port& port : s_aPorts) {
    if (!port.bUp) continue;
    for (Pty* pty : {&port.program, &port.peer}) {
      if (pty->heldSlave >= 0) ::close(pty->heldSlave);
      if (pty->master >= 0) ::close(pty->master);
    }
    port = Port{};
  }
  ++s_uGeneration;
  if (s_wakeFd >= 0) {
    uint64_t one = 1;
    (void)!::write(s_wakeFd, &one, sizeof one);
  }
}

std::string PLAT_SERIAL_sPeerFile(int port) {
  return PLAT_sRoot() + "/dev/tty" + std::to_string(port) + ".peer";
}

std::string PLAT_SERIAL_sPeerPath(int port) {
  if (port < 0 || port > 2) return std::string();
  std::lock_guard<std::mutex> lock(s_mutex);
  return s_aPorts[port].bUp ? s_aPorts[port].peer.slavePath : std::string();
}

std::string PLAT_SERIAL_sProgramPath(int port) {
  if (port < 0 || port > 2) return std::string();
  std::lock_guard<std::mutex> lock(s_mutex);
  return s_aPorts[port].bUp ? s_aPorts[port].program.slavePath : std::string();
}

int PLAT_SERIAL_iOpen(const char* pcPath, int flags) {
  int index = s_portOf(pcPath);
  std::string slavePath;
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    if (index < 0 || !s_setUp(index)) {
      errno = ENODEV;
      return -1;
    }
    slavePath = s_aPorts[index].program.slavePath;
  }
  return ::open(slavePath.c_str(), flags | O_NOCTTY | O_CLOEXEC);
}
