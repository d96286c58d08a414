// NMEA end-to-end helpers: a set-up unit in normal run, its external port's peer, sentences
// with their checksum written at a receiver's pace, a receiver that keeps talking, and
// data-store items read through tools/unitctl item.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e_helpers.h"
#include "unit_process.h"

// "$" + body + "*" + checksum + CR LF.
inline std::string NmeaSentence(const std::string& body, char cStart = '$') {
  unsigned sum = 0;
  for (char c : body) sum ^= static_cast<unsigned char>(c);
  char ac[8];
  std::snprintf(ac, sizeof ac, "*%02X\r\n", sum);
  return std::string(1, cStart) + body + ac;
}

class NmeaUnit {
 public:
  // Starts a set-up unit (map datum WGS 84) with the settings and program arguments given and
  // waits for normal run and the peer of port 2.
  void start(SettingsFiles files = SettingsFiles::SetUpUnit(),
             const std::vector<std::string>& args = {"fake_transducer"}) {
    files.set(FOURCHARID_MAKE("SDTM"), 0);
    files.write(unit.dataDir());
    unit.start(args);
    ASSERT_TRUE(unit.waitForLine("STARTUP: system start, run state 3"));
    const std::string peerFile = unit.unitRoot() + "/dev/tty2.peer";
    std::string path;
    const auto end = std::chrono::steady_clock::now() + UnitProcess::kDeadline;
    while (path.empty() && std::chrono::steady_clock::now() < end) {
      path = e2e_readFile(peerFile);
      if (path.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_FALSE(path.empty()) << "no peer for port 2";
    path.erase(path.find_last_not_of("\r\n") + 1);
    fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    termios t{};
    if (tcgetattr(fd, &t) == 0) {
      cfmakeraw(&t);
      tcsetattr(fd, TCSANOW, &t);
    }
  }
  ~NmeaUnit() {
    if (fd >= 0) ::close(fd);
  }

  // Writes bytes at 38,400 baud (10 bits a character) in pieces of at most `chunk`. Writers
  // that run beside each other (a ReceiverFeed, tools/unitctl remote) hold `writing`, so that
  // no sentence splits another.
  void send(const std::string& bytes, size_t chunk = 64) {
    for (size_t done = 0; done < bytes.size();) {
      const size_t n = std::min(chunk, bytes.size() - done);
      ASSERT_EQ(::write(fd, bytes.data() + done, n), static_cast<ssize_t>(n));
      done += n;
      std::this_thread::sleep_for(std::chrono::microseconds(260 * n));
    }
  }

  // One data-store item of the running unit.
  Item item(const std::string& id) const { return ReadItem(unit, id); }

  // Waits (generously) until the NMEA task takes sentences from the port: VTG lines count as
  // reception and write nothing but the current source (CGPS).
  void waitUntilListening() {
    const auto end = std::chrono::steady_clock::now() + UnitProcess::kDeadline;
    while (std::chrono::steady_clock::now() < end) {
      send(NmeaSentence("GPVTG,,T,,M,0.0,N,0.0,K,N"));
      if (item("CGPS").bValid) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    FAIL() << "the unit never took a sentence from the external port";
  }

  UnitProcess unit;
  int fd = -1;
  std::mutex writing;
};

// A receiver on the external port that keeps talking until the end of its scope (or stop()):
// burst(i) is written at once for i = 0 and then once each period, holding the port's
// `writing`. It must end before the unit does: a write to the closed port fails the test.
class ReceiverFeed : public Repeating {
 public:
  ReceiverFeed(NmeaUnit& u, std::chrono::milliseconds period, std::function<std::string(int)> burst)
      : Repeating(period, [&u, burst = std::move(burst)](int i) {
          const std::string bytes = burst(i);
          const std::lock_guard port(u.writing);
          u.send(bytes);
        }) {}
};

// "ddmm.mmmm,H" of a latitude or "dddmm.mmmm,H" of a longitude.
inline std::string NmeaAngle(double deg, bool bLat) {
  const double a = std::fabs(deg);
  const int d = static_cast<int>(a);
  char ac[32];
  std::snprintf(ac, sizeof ac, bLat ? "%02d%07.4f,%c" : "%03d%07.4f,%c", d, (a - d) * 60.0,
                bLat ? (deg < 0 ? 'S' : 'N') : (deg < 0 ? 'W' : 'E'));
  return ac;
}

// A receiver's fix: its RMC (speed in knots and course, "sss.s,ccc.c") and its GGA (8
// satellites) at time "hhmmss" and position "ddmm.mmmm,H,dddmm.mmmm,H".
inline std::string FixSentences(const std::string& time, const std::string& pos, const std::string& speedCourse) {
  return NmeaSentence("GPRMC," + time + ",A," + pos + "," + speedCourse + ",140526,,") +
         NmeaSentence("GPGGA," + time + "," + pos + ",1,08,0.9,545.4,M,46.9,M,,");
}
