// NMEA output read by gpsd: with the output on, gpsd reads the external port's peer while the
// test feeds the unit a receiver's RMC and GGA and a heading sensor's HDG on the same peer.
// gpspipe's TPV and ATT reports must agree with what the unit was fed: time, position, speed,
// track, altitude and heading, and the magnetic variation the unit derived for the position.
// Without gpsd and gpspipe the test fails under CI=true and is skipped elsewhere.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "nmea_e2e_fixture.h"
#include "platform/host_root.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

bool OnPath(const char* pcTool) {
  for (const char* dir : {"/usr/sbin", "/usr/bin", "/sbin", "/bin", "/usr/local/bin", "/usr/local/sbin"}) {
    if (::access((std::string(dir) + "/" + pcTool).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// A TCP port nobody listens on now.
int FreePort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  const int port = ntohs(a.sin_port);
  ::close(s);
  return port;
}

std::string Ddmm(double deg, int nDegreeDigits) {
  const double a = std::fabs(deg);
  const int d = static_cast<int>(a);
  char ac[32];
  std::snprintf(ac, sizeof ac, "%0*d%07.4f", nDegreeDigits, d, (a - d) * 60.0);
  return ac;
}

double Number(const std::string& json, const std::string& key, bool* pbFound) {
  const std::regex r("\"" + key + "\":(-?[0-9.eE+-]+)");
  std::smatch m;
  *pbFound = std::regex_search(json, m, r);
  return *pbFound ? std::stod(m[1]) : 0.0;
}

std::string Text(const std::string& json, const std::string& key) {
  const std::regex r("\"" + key + "\":\"([^\"]*)\"");
  std::smatch m;
  return std::regex_search(json, m, r) ? std::string(m[1]) : std::string();
}

TEST(NmeaOutputE2e, GpsdReadsTheOutputAndAgreesWithWhatTheUnitWasFed) {
  if (!OnPath("gpsd") || !OnPath("gpspipe")) {
    if (const char* ci = std::getenv("CI"); ci != nullptr && std::string(ci) == "true") {
      FAIL() << "gpsd and gpspipe are needed (scripts/test-packages)";
    }
    GTEST_SKIP() << "gpsd or gpspipe not installed";
  }
  NmeaUnit u;
  {
    SettingsFiles files = SettingsFiles::SetUpUnit();
    files.set(FOURCHARID_MAKE("SDTM"), 0);
    files.set(FOURCHARID_MAKE("SNOE"), 1);
    files.write(u.unit.dataDir());
  }
  u.unit.start({"fake_transducer"});
  ASSERT_TRUE(u.unit.waitForLine("STARTUP: system start, run state 3"));
  std::string peer;
  const auto end = std::chrono::steady_clock::now() + UnitProcess::kDeadline;
  while (peer.empty() && std::chrono::steady_clock::now() < end) {
    peer = e2e_readFile(u.unit.unitRoot() + "/dev/tty2.peer");
    if (peer.empty()) std::this_thread::sleep_for(50ms);
  }
  ASSERT_FALSE(peer.empty());
  peer.erase(peer.find_last_not_of("\r\n") + 1);
  u.fd = ::open(peer.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(u.fd, 0);

  // gpsd on the peer, read-only, on a port and control socket of this test.
  const std::string dir = TEST_sMakeTempDir("gpsd-");
  const std::string socketPath = dir + "/gpsd.sock";
  const std::string port = std::to_string(FreePort());
  std::vector<std::string> gpsdArgs = {"gpsd", "-N", "-n", "-b", "-S", port, "-F", socketPath, peer};
  std::vector<char*> argv;
  for (std::string& a : gpsdArgs) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t gpsd = -1;
  const std::string gpsdPath = ::access("/usr/sbin/gpsd", X_OK) == 0 ? "/usr/sbin/gpsd" : "gpsd";
  // gpsd starts with no signal blocked: the program's log, once a test of this process has
  // logged, blocks SIGTERM in the test's thread, and a gpsd that inherited that mask would never
  // take the SIGTERM that ends it (nor leave the output pipe of a whole run).
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
  const int nSpawn = ::posix_spawnp(&gpsd, gpsdPath.c_str(), nullptr, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  ASSERT_EQ(nSpawn, 0);

  // The receiver: a boat at 48 deg 07.0380' N, 11 deg 31.0000' E, 5 knots on course 45, at
  // 545.4 m, a fix; the heading sensor: magnetic 100, variation 3 W, so true 97. Once a second.
  const double lat = 48 + 7.038 / 60, lon = 11 + 31.0 / 60;
  const U32 t0 = 1797289509;  // 2026-12-14 23:05:09 UTC
  std::atomic<bool> bFeeding{true};
  std::atomic<U32> lastFed{t0};
  std::thread feeder([&] {
    for (U32 t = t0; bFeeding; ++t) {
      const time_t tt = t;
      struct tm g {};
      gmtime_r(&tt, &g);
      char acTime[16], acDate[16];
      std::snprintf(acTime, sizeof acTime, "%02u%02u%02u", static_cast<unsigned>(g.tm_hour) % 100u,
                    static_cast<unsigned>(g.tm_min) % 100u, static_cast<unsigned>(g.tm_sec) % 100u);
      std::snprintf(acDate, sizeof acDate, "%02u%02u%02u", static_cast<unsigned>(g.tm_mday) % 100u,
                    static_cast<unsigned>(g.tm_mon + 1) % 100u, static_cast<unsigned>(g.tm_year) % 100u);
      const std::string pos = Ddmm(lat, 2) + ",N," + Ddmm(lon, 3) + ",E";
      std::string s = NmeaSentence("GPRMC," + std::string(acTime) + ",A," + pos + ",5.0,45.0," + acDate + ",,");
      s += NmeaSentence("GPGGA," + std::string(acTime) + "," + pos + ",1,08,0.9,545.4,M,46.9,M,,");
      s += NmeaSentence("HCHDG,100.0,0.0,E,3.0,W");
      lastFed = t;
      u.send(s);
      std::this_thread::sleep_for(1s);
    }
  });

  // Let the speed smoothing (ten readings) and the unit's output settle, then listen.
  std::this_thread::sleep_for(8s);
  const std::string command = "timeout 45 gpspipe -w -x 30 127.0.0.1:" + port + " 2>/dev/null";
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char ac[4096];
    while (std::fgets(ac, sizeof ac, pipe) != nullptr) out += ac;
    ::pclose(pipe);
  }
  // IMGV carries no kind of its own: unitctl shows its bits as a whole number.
  const Item imgv = u.item("IMGV");
  double magvar = imgv.number();
  if (imgv.format != "float") {
    const U32 u32Bits = static_cast<U32>(imgv.integer());
    float f = 0.0f;
    std::memcpy(&f, &u32Bits, sizeof f);
    magvar = f;
  }
  bFeeding = false;
  feeder.join();
  ::kill(gpsd, SIGTERM);
  int nWaits = 0;
  while (::waitpid(gpsd, nullptr, WNOHANG) == 0) {
    if (++nWaits == 200) {  // 10 s
      ADD_FAILURE() << "gpsd did not end on SIGTERM";
      ::kill(gpsd, SIGKILL);
      ::waitpid(gpsd, nullptr, 0);
      break;
    }
    std::this_thread::sleep_for(50ms);
  }

  // Each value from the last report that carries it (gpsd reports the sentences of one cycle
  // together; the unit's GGA and RMC go out in different seconds).
  std::string tpv, att;
  std::map<std::string, double> last;
  const char* const keys[] = {"lat", "lon", "speed", "track", "altMSL", "magvar"};
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    bool b = false;
    if (line.find("\"class\":\"TPV\"") != std::string::npos && Number(line, "mode", &b) >= 2) {
      if (!Text(line, "time").empty()) tpv = line;
      // gpsd reports a speed of 0 in a cycle without RMC or VTG: speed counts with a track.
      const bool bMotion = line.find("\"track\"") != std::string::npos;
      for (const char* key : keys) {
        const double v = Number(line, key, &b);
        if (b && (bMotion || std::string(key) != "speed")) last[key] = v;
      }
    }
    if (line.find("\"class\":\"ATT\"") != std::string::npos && line.find("\"heading\"") != std::string::npos) att = line;
  }
  if (tpv.empty()) {
    std::string log;
    for (const std::string& l : u.unit.stdoutLines()) {
      if (l.find("NMEA") != std::string::npos || l.find("UART") != std::string::npos) log += l + "\n";
    }
    ADD_FAILURE() << "unit log:\n" << log;
  }
  ASSERT_FALSE(tpv.empty()) << "no TPV with a fix and a time from gpsd:\n" << out;
  ASSERT_FALSE(att.empty()) << "no ATT with a heading from gpsd:\n" << out;
  SCOPED_TRACE(out);
  for (const char* key : keys) ASSERT_EQ(last.count(key), 1u) << "gpsd reported no " << key;
  bool b = false;
  EXPECT_NEAR(last["lat"], lat, 1e-5);
  EXPECT_NEAR(last["lon"], lon, 1e-5);
  EXPECT_NEAR(last["speed"], 5.0 * 1852.0 / 3600.0, 0.06);
  EXPECT_NEAR(last["track"], 45.0, 0.06);
  EXPECT_NEAR(last["altMSL"], 545.4, 0.06);
  EXPECT_NEAR(last["magvar"], magvar, 0.06);
  EXPECT_NEAR(Number(att, "heading", &b), 97.0, 0.06);
  // The time is the receiver's, to the second.
  struct tm g {};
  const std::string time = Text(tpv, "time");
  ASSERT_NE(strptime(time.c_str(), "%Y-%m-%dT%H:%M:%S", &g), nullptr) << time;
  const U32 reported = static_cast<U32>(timegm(&g));
  EXPECT_GE(reported, t0);
  EXPECT_LE(reported, lastFed.load());
}

}  // namespace
