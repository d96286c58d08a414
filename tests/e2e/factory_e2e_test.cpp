// Factory test through the real program: a test station on port 2's peer claims the free
// port with a "?" line, receives the connect sequence and drives the commands and the
// hardware tests against the host stand-ins (keypad FIFO, ADC, paddle-wheel and backlight
// files, buzzer log, files of the internal flash, the loop-back which the station echoes);
// "sonar.dat" is stored by the closing test, and 'x' switches the unit off. The wireless and
// sonar tests run against the I2C bus, Bluetooth adapter and coprocessor stand-ins.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <thread>

#include "e2e_helpers.h"
#include "unit_process.h"

namespace {

using namespace std::chrono_literals;

// The station's side of port 2: writes frames, collects every byte the unit sends.
class Station {
 public:
  explicit Station(const UnitProcess& unit) : m_unit(unit) {}
  ~Station() {
    if (m_fd >= 0) close(m_fd);
  }

  // Opens the peer once the program has published it.
  bool open() {
    const std::string file = m_unit.unitRoot() + "/dev/tty2.peer";
    const auto end = std::chrono::steady_clock::now() + UnitProcess::kDeadline;
    while (std::chrono::steady_clock::now() < end) {
      std::string path;
      std::ifstream(file) >> path;
      if (!path.empty()) {
        m_fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
        if (m_fd >= 0) return true;
      }
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }

  void send(const std::string& text) {
    ASSERT_EQ(::write(m_fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }

  // Reads what has arrived, for up to ms milliseconds.
  void pump(int ms) {
    pollfd pfd{m_fd, POLLIN, 0};
    if (::poll(&pfd, 1, ms) <= 0) return;
    char buf[1024];
    const ssize_t n = ::read(m_fd, buf, sizeof buf);
    if (n > 0) m_received.append(buf, static_cast<size_t>(n));
  }

  // Waits until text has come after position from; its position, or npos.
  size_t waitFor(const std::string& text, size_t from = 0, std::chrono::milliseconds limit = 30s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
      const size_t at = m_received.find(text, from);
      if (at != std::string::npos) return at;
      if (std::chrono::steady_clock::now() > end) return std::string::npos;
      pump(50);
    }
  }

  // Claims the port: "?" lines until the unit answers (the UART task drops everything in its
  // first 800 ms and the first line after it).
  bool claim() {
    const auto end = std::chrono::steady_clock::now() + UnitProcess::kDeadline;
    while (std::chrono::steady_clock::now() < end) {
      send("\r\n?\r\n");
      for (int i = 0; i < 10; ++i) pump(50);
      if (m_received.find("#ACK\r\n") != std::string::npos) return true;
    }
    return false;
  }

  // One command: its reply line (without CR LF) after "Command received--processing".
  std::string command(const std::string& frame, std::chrono::milliseconds limit = 30s) {
    const size_t mark = m_received.size();
    send(frame);
    const std::string head = "Command received--processing\r\n";
    const size_t at = waitFor(head, mark, limit);
    if (at == std::string::npos) return "<no reply to " + frame + ">";
    const size_t end = waitFor("\r\n", at + head.size(), limit);
    if (end == std::string::npos) return "<no reply line to " + frame + ">";
    return m_received.substr(at + head.size(), end - at - head.size());
  }

  const std::string& received() const { return m_received; }
  size_t mark() const { return m_received.size(); }

 private:
  const UnitProcess& m_unit;
  int m_fd = -1;
  std::string m_received;
};

void WriteFile(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path) << text;
}

TEST(FactoryE2e, StationClaimsThePortAndDrivesTheTests) {
  UnitProcess unit;
  SettingsFiles::SetUpUnit().write(unit.dataDir());
  unit.start({"fake_transducer", "factory_mode"});
  Station station(unit);
  ASSERT_TRUE(station.open()) << "no peer for port 2";
  ASSERT_TRUE(unit.waitForLine("T_INLINETEST_vMain: LWP ID"));
  ASSERT_TRUE(station.claim()) << station.received() << unit.stdoutText();
  ASSERT_NE(station.waitFor("seconds\r\n"), std::string::npos) << station.received();
  {
    const std::string text = station.received().substr(station.received().find("#ACK\r\n"));
    const std::regex sequence(
        "^#ACK\r\nWaiting for Coprocessor\r\nCoprocessor Ready\r\nShutting down Tasks\r\n"
        "All Conflicting tasks shut down\r\nUnit Ready for Test--[0-9]+\\.[0-9]{6} seconds\r\n");
    EXPECT_TRUE(std::regex_search(text, sequence)) << text;
  }

  // Plain commands, and silence for what is not one.
  EXPECT_EQ(station.command("#g\r"), "GPS Reset");
  EXPECT_EQ(station.command("#S\n"), "");
  EXPECT_EQ(station.command("#dHello\r"), "Hello");
  EXPECT_EQ(station.command("#d\r"), "");
  {
    const size_t mark = station.mark();
    station.send("#Zzz\r#gq\r?again\r\n");
    EXPECT_EQ(station.command("#t4\r"), "4");
    EXPECT_EQ(station.received().substr(mark), "Command received--processing\r\n4\r\n");
  }
  EXPECT_EQ(station.command("#wSBAK,6\r"), "#ACK");
  EXPECT_EQ(station.command("#rSBAK\r"), "6");
  EXPECT_EQ(station.command("#wCCST,3\r"), "#NAK");
  EXPECT_EQ(station.command("#rQQQQ\r"), "#NAK");
  EXPECT_EQ(station.command("#v\r").rfind("app version ", 0), 0u);
  EXPECT_EQ(station.command("#v.fs\r").rfind("root_fs version ", 0), 0u);
  EXPECT_EQ(station.command("#p\r"), "No GPU");
  EXPECT_EQ(station.command("#ixyz\r"), "xyz");
  EXPECT_EQ(station.command("#fabc\r"), "abc");
  EXPECT_EQ(station.command("#m\r"), "");
  EXPECT_EQ(station.command("#ltrue\r"), "Command Completed Successfully!");
  EXPECT_EQ(station.command("#lfalse\r"), "Error in system command!");

  // Keypad: the prompts come with every redraw, the key events through the keypad FIFO. The
  // first prompt may come before the command's own (empty) reply line, so only the prompt is
  // waited for.
  {
    const size_t mark = station.mark();
    station.send("#t1,0\r");
    ASSERT_NE(station.waitFor("Command received--processing\r\n", mark), std::string::npos);
    ASSERT_NE(station.waitFor("Press VIEW Key\r\n", mark), std::string::npos);
    for (const char* key : {"VIEW", "MENU", "EXIT", "POWER", "UP", "DOWN", "RIGHT", "LEFT"}) {
      ASSERT_TRUE(unit.pressKey(key));
      std::this_thread::sleep_for(300ms);
    }
    EXPECT_NE(station.waitFor("Cursor Key--Released\r\nPass\r\n", mark), std::string::npos)
        << station.received().substr(mark);
  }

  // Measured values from the ADC and paddle-wheel files.
  WriteFile(unit.unitRoot() + "/dev/ainput0", "2200\n");  // 13.2 V
  EXPECT_EQ(station.command("#t12,14,13,15000\r"), "Battery Test Pass , 13");
  WriteFile(unit.unitRoot() + "/dev/paddlewheel", "40\n");
  EXPECT_TRUE(std::regex_match(station.command("#t8,60,1,15000\r"), std::regex("Paddle Wheel Test Pass , [0-9]+")));
  EXPECT_TRUE(std::regex_match(station.command("#t9,40,0,15000\r"), std::regex("Transducer Water Test Pass , [0-9]+")));

  // Backlight levels reach the brightness file.
  {
    const std::string brightness = unit.unitRoot() + "/sys/class/backlight/pwm-backlight/brightness";
    std::set<std::string> seen;
    EXPECT_EQ(station.command("#t5,1\r"), "5");
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (seen.size() < 3 && std::chrono::steady_clock::now() < end) {
      seen.insert(e2e_readFile(brightness));
      std::this_thread::sleep_for(50ms);
    }
    EXPECT_GE(seen.size(), 3u) << "the backlight levels did not reach the brightness file";
  }

  // Buzzer: a tone per tick in the buzzer log, then stopped.
  {
    const std::string log = unit.unitRoot() + "/buzzer.log";
    const size_t before = e2e_readFile(log).size();
    EXPECT_EQ(station.command("#t6\r"), "6");
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (e2e_readFile(log).size() <= before && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(100ms);
    }
    EXPECT_GT(e2e_readFile(log).size(), before) << "no tone in the buzzer log";
    EXPECT_EQ(station.command("#S\r"), "");
  }

  // Files of the internal flash.
  WriteFile(unit.unitRoot() + "/usr/tessil/NAVIONIC/CHARTS/base.map", "map");
  EXPECT_EQ(station.command("#t13,/usr/tessil/NAVIONIC/CHARTS/base.map,/usr/tessil/none,1\r"), "NAND Map Test Fail ");
  EXPECT_EQ(station.command("#t13,/usr/tessil/NAVIONIC/CHARTS/base.map,/usr/tessil/none,0\r"), "NAND Map Test Pass ");

  // Loop-back: the station sends the line back.
  {
    const size_t mark = station.mark();
    station.send("#t18\r");
    ASSERT_NE(station.waitFor("%TEST PASSED\n", mark), std::string::npos);
    station.send("%TEST PASSED\n");
    EXPECT_NE(station.waitFor("External NMEA Test Pass %TEST PASSED\n\r\n", mark), std::string::npos)
        << station.received().substr(mark);
  }

  // Closing test: the parameter block in sonar.dat.
  EXPECT_EQ(station.command("#t31\r"), "#ACK");
  const std::string sonar = unit.readDataFile("sonar.dat");
  ASSERT_EQ(sonar.size(), 508u);
  EXPECT_EQ(sonar.substr(4, 4), std::string("\x3c\x00\x01\x00", 4));   // speed limits 60 and 1
  EXPECT_EQ(sonar.substr(16, 4), std::string("\x0e\x00\x0d\x00", 4));  // supply limits 14 and 13
  EXPECT_EQ(sonar.substr(264), std::string(244, '\0'));

  // Power-off.
  const size_t mark = station.mark();
  station.send("#x\r");
  // The acknowledgement leaves before the process ends.
  EXPECT_NE(station.waitFor("#ACK\r\n", mark), std::string::npos);
  EXPECT_EQ(station.received().substr(mark), "Command received--processing\r\n#ACK\r\n");
  EXPECT_EQ(unit.waitExit(), 10);
}

// The accessory-chip and Bluetooth tests fail without their hardware and the program goes on
// serving the station; with the host's I2C bus and adapter described they pass. The sonar
// tests ping the coprocessor stand-in's simulated water column.
TEST(FactoryE2e, WirelessAndSonarTests) {
  UnitProcess unit;
  SettingsFiles::SetUpUnit().write(unit.dataDir());
  unit.start({"fake_transducer"});
  Station station(unit);
  ASSERT_TRUE(station.open());
  ASSERT_TRUE(unit.waitForLine("T_INLINETEST_vMain: LWP ID"));
  ASSERT_TRUE(station.claim()) << station.received();
  ASSERT_NE(station.waitFor("seconds\r\n"), std::string::npos) << station.received();

  EXPECT_EQ(station.command("#t46\r"), "MFI Chip--FAIL--cant open i2c bus");
  EXPECT_EQ(station.command("#t47,00:11:22:33:44:55\r"), "Bluetooth Test--Fail--RSSI value: 9999");
  EXPECT_EQ(station.command("#g\r"), "GPS Reset");
  WriteFile(unit.unitRoot() + "/dev/i2c-1", "chip 0x11 05 01 02 00 00 00 02 00\n");
  EXPECT_EQ(station.command("#t46\r"), "MFI Chip--PASS");
  WriteFile(unit.unitRoot() + "/dev/hci0", "address 00:1A:7D:DA:71:13\npeer 00:11:22:33:44:55 rssi 3,-7 echo\n");
  EXPECT_EQ(station.command("#t47,00:11:22:33:44:55\r"), "Bluetooth Test--Pass--RSSI value: -7");

  EXPECT_TRUE(std::regex_match(station.command("#t21,0,200,0,0,10,0\r"), std::regex("[0-9]+")));
  const std::string window = station.command("#t21,0,200,0,0,10,100\r");
  EXPECT_TRUE(std::regex_match(window, std::regex("([0-9]+, ){9}>> [0-9]+ << ([0-9]+, ){9}"))) << window;
  // Limits that any return meets: the verdict comes on the tick after the first ping.
  const size_t mark = station.mark();
  EXPECT_EQ(station.command("#t7,0,200,0,0,0,255,0,157,255,5000\r"), "");
  const size_t at = station.waitFor("Sonar Test Pass,", mark);
  ASSERT_NE(at, std::string::npos) << station.received().substr(mark);
  EXPECT_NE(station.waitFor("\r\n", at), std::string::npos);
  EXPECT_TRUE(std::regex_search(station.received().substr(at), std::regex("^Sonar Test Pass,[0-9]+,[0-9]+,[0-9]+\r\n")));
  EXPECT_EQ(station.command("#S\r"), "");
  unit.signal(SIGTERM);
  unit.waitExit();
}

// The instruments' task holds the port from the system's run for as long as it hears
// something; a station that stays silent past that window still claims the port once the
// NMEA task gives the silent port back.
TEST(FactoryE2e, StationClaimsThePortAfterTheInstrumentWindow) {
  UnitProcess unit;
  SettingsFiles::SetUpUnit().write(unit.dataDir());
  unit.start({"fake_transducer"});
  Station station(unit);
  ASSERT_TRUE(station.open());
  ASSERT_TRUE(unit.waitForLine("STARTUP: system start, run state 3"));
  std::this_thread::sleep_for(25s);
  ASSERT_TRUE(station.claim()) << station.received();
  ASSERT_NE(station.waitFor("seconds\r\n"), std::string::npos) << station.received();
  EXPECT_EQ(station.command("#g\r"), "GPS Reset");
  unit.signal(SIGTERM);
  unit.waitExit();
}

TEST(FactoryE2e, WithoutFactoryModeTheShellAndErasesAreRefused) {
  UnitProcess unit;
  SettingsFiles::SetUpUnit().write(unit.dataDir());
  unit.start({"fake_transducer"});
  Station station(unit);
  ASSERT_TRUE(station.open());
  ASSERT_TRUE(unit.waitForLine("T_INLINETEST_vMain: LWP ID"));
  ASSERT_TRUE(station.claim()) << station.received();
  ASSERT_NE(station.waitFor("seconds\r\n"), std::string::npos) << station.received();
  const std::string marker = unit.unitRoot() + "/shell-ran";
  EXPECT_EQ(station.command("#ltouch " + marker + "\r"), "refused outside factory mode");
  EXPECT_FALSE(std::filesystem::exists(marker));
  EXPECT_EQ(unit.stdoutText().find("touch " + marker), std::string::npos) << "the station's text was logged";
  EXPECT_EQ(station.command("#e\r"), "refused outside factory mode");
  EXPECT_EQ(station.command("#c\r"), "refused outside factory mode");
  for (const char* pcCommand : {"'l'", "'e'", "'c'"}) {
    EXPECT_TRUE(unit.waitForLine(std::string("command ") + pcCommand + " refused outside factory mode")) << pcCommand;
  }
  EXPECT_FALSE(unit.readDataFile("nvr_entries.dat").empty()) << "the settings were erased";
  EXPECT_EQ(station.command("#g\r"), "GPS Reset");
  unit.signal(SIGTERM);
  unit.waitExit();
}

}  // namespace
