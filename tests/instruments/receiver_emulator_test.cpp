// A GPS receiver emulator on the external port's peer terminal against the NMEA task's
// supervision (the test thread stands in for the NMEA task and runs its tick every 100 ms).
// The emulator talks only while the unit's rate, as the peer's terminal shows it, equals its
// own; it answers the u-blox identification probe and follows the unit's rate-change
// sentence. The unit must find it by scanning, set it up byte for byte, move it to a new rate
// and, when it falls silent, re-initialise it and then start the port afresh.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include "instruments/t_nmea_internal.h"
#include "system/system_state.h"
#include "tasklayer/l_clock.h"
#include "uart_fixture.h"

namespace {

std::string Sentence(const std::string& body) {
  unsigned sum = 0;
  for (char c : body) sum ^= static_cast<unsigned char>(c);
  char ac[8];
  std::snprintf(ac, sizeof ac, "*%02X\r\n", sum);
  return "$" + body + ac;
}

speed_t SpeedOf(int nBaud) {
  switch (nBaud) {
    case 4800: return B4800;
    case 9600: return B9600;
    case 38400: return B38400;
    default: return B0;
  }
}

class ReceiverEmulator {
 public:
  ReceiverEmulator(int fd, int nBaud) : fd_(fd), rate_(SpeedOf(nBaud)) { thread_ = std::thread([this] { run(); }); }
  ~ReceiverEmulator() {
    stop_ = true;
    thread_.join();
  }
  void setTalking(bool b) { talking_ = b; }
  speed_t rate() const { return rate_.load(); }
  // Everything the unit sent while its rate was the emulator's.
  std::string heard() {
    std::lock_guard<std::mutex> lock(mutex_);
    return heard_;
  }

 private:
  speed_t lineSpeed() const {
    termios t{};
    return tcgetattr(fd_, &t) == 0 ? cfgetospeed(&t) : B0;
  }
  void onLine(const std::string& line) {
    if (line.rfind("$PUBX,04*", 0) == 0) {
      reply(Sentence("PUBX,04,073731.00,091202,113851.00,1196,15D,1930035,-2660.664,43"));
    } else if (line.rfind("$PUBX,41,1,0007,0003,", 0) == 0) {
      // Follows the command once it is complete (the unit sends it at each of its rates).
      rate_ = SpeedOf(std::atoi(line.c_str() + 21));
    }
  }
  void reply(const std::string& s) { (void)!::write(fd_, s.data(), s.size()); }
  void run() {
    auto lastFix = std::chrono::steady_clock::now();
    while (!stop_) {
      pollfd pfd{fd_, POLLIN, 0};
      if (::poll(&pfd, 1, 10) > 0) {
        char ac[512];
        const ssize_t n = ::read(fd_, ac, sizeof ac);
        const bool bMatch = lineSpeed() == rate_;
        for (ssize_t i = 0; i < n; ++i) {
          if (!bMatch) {
            line_.clear();  // at another rate the bytes are noise
            continue;
          }
          {
            std::lock_guard<std::mutex> lock(mutex_);
            heard_ += ac[i];
          }
          line_ += ac[i];
          if (ac[i] == '\n') {
            onLine(line_);
            line_.clear();
          }
        }
      }
      if (talking_ && lineSpeed() == rate_ && std::chrono::steady_clock::now() - lastFix > std::chrono::milliseconds(100)) {
        reply(Sentence("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"));
        lastFix = std::chrono::steady_clock::now();
      }
    }
  }

  int fd_;
  std::atomic<speed_t> rate_;
  std::atomic<bool> talking_{true};
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string heard_;
  std::string line_;
  std::thread thread_;
};

class ReceiverSupervision : public UartTask {
 protected:
  void SetUp() override {
    UartTask::SetUp();
    waitStartUpOver(UART_EXTERNAL_PORT);
    ASSERT_TRUE(TEST_bCapture(MAIN_THREAD_TASK, UART_EXTERNAL_PORT, 0, UART_FORCED_CAPTURE));
    H_DATABASE_bUpdateEverythingU32(FCID_CCST, STATE_NORMAL_RUN, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    g_sNmea.u32SystemState = STATE_NORMAL_RUN;
    g_sNmea.timerCtr = 41;  // past the release check
    g_sNmea.bExternalReleased = FALSE;  // with the line kept
    g_sNmea.s8AcquisitionPeriod = 40;
    g_sNmea.nTimeDivider = 2;
    port = T_NMEA_pInitPortInfo(ID_EXTERNAL_GPS);
    ASSERT_NE(port, nullptr);
  }

  // One tick as the NMEA task makes it: what arrived, then the supervision.
  void tick() {
    while (L_QUEUE_Inquire(port->pSerialInfo->RxDataQueue) > 0) T_NMEA_vHandleReceive(FALSE, port);
    T_NMEA_vHandleTimer();
    L_CLOCK_Sleep(100);
  }
  // Ticks until pred holds, at most n ticks.
  template <typename Pred>
  bool tickUntil(Pred pred, int n) {
    for (int i = 0; i < n && !pred(); ++i) tick();
    return pred();
  }
  static size_t count(const std::string& hay, const std::string& needle) {
    size_t n = 0;
    for (size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1)) ++n;
    return n;
  }

  NMEA_PORT_INFO* port = nullptr;
};

const std::string kCfgSbas("\xB5\x62\x06\x16\x08\x00\x03\x03\x01\x00\x00\x00\x00\x00\x2B\xBD", 16);
const std::string kCfgInf("\xB5\x62\x06\x02\x08\x00\x01\x00\x00\x00\x00\x04\x00\x00\x15\xC2", 16);

std::string ChartRates() {
  std::string s;
  for (const char* p : {"RMC,0,1", "GGA,0,1", "GSV,0,0", "GSA,0,0", "VTG,0,0", "GLL,0,0"})
    s += Sentence(std::string("PUBX,40,") + p + ",0,0");
  return s;
}

TEST_F(ReceiverSupervision, FindsSetsUpMovesAndRestartsAUBloxReceiver) {
  ReceiverEmulator gps(peer[UART_EXTERNAL_PORT], 9600);

  // The scan finds the receiver at 9600 baud and locks there.
  ASSERT_TRUE(tickUntil([&] { return port->eState == NMEA_STATE_IDENT || port->eState == NMEA_STATE_ONLINE; }, 300))
      << "the rate scan never found the receiver";
  EXPECT_EQ(port->pSerialInfo->nBaudRate, 9600);
  EXPECT_EQ(deviceSpeed(UART_EXTERNAL_PORT), speed_t(B9600));

  // Identified as u-blox from its answer to the probe, initialised, on line.
  ASSERT_TRUE(tickUntil([&] { return port->eState == NMEA_STATE_ONLINE; }, 30));
  EXPECT_EQ(port->eGPSType, GPS_TYPE_UBLOX);
  ASSERT_TRUE(TEST_bWaitFor([&] { return gps.heard().find(kCfgInf) != std::string::npos; }, 10000));
  const std::string probes = ChartRates() + Sentence("PUBX,04") + Sentence("PSRF101,0,0,0,0,0,0,12,1");
  const std::string setUp = ChartRates() + kCfgSbas + kCfgInf;
  const std::string heard = gps.heard();
  const size_t p = heard.find(probes);
  ASSERT_NE(p, std::string::npos) << "identification probes not heard byte for byte";
  EXPECT_NE(heard.find(setUp, p + probes.size()), std::string::npos) << "set-up not heard byte for byte";

  // A new rate: the receiver is told at each of the unit's rates and both move to 38400.
  port->pSerialInfo->nNewBaudRate = 38400;
  ASSERT_TRUE(tickUntil([&] { return port->eState == NMEA_STATE_ONLINE && port->pSerialInfo->nBaudRate == 38400; }, 60));
  EXPECT_EQ(gps.rate(), speed_t(B38400));
  EXPECT_EQ(deviceSpeed(UART_EXTERNAL_PORT), speed_t(B38400));
  EXPECT_NE(gps.heard().find(Sentence("PUBX,41,1,0007,0003,38400,0")), std::string::npos);

  // Silence: re-initialised on the 11th silent tick, started afresh on the 13th. The count
  // starts from a sentence taken in (a loaded machine may have let the last tick pass
  // without one), and what was already on its way is taken in after the receiver stops.
  auto drain = [&] {
    while (L_QUEUE_Inquire(port->pSerialInfo->RxDataQueue) > 0) T_NMEA_vHandleReceive(FALSE, port);
  };
  ASSERT_TRUE(TEST_bWaitFor([&] {
    drain();
    return port->nDataTimeout == 0;
  }, 10000)) << "no sentence reached the port before the silence";
  gps.setTalking(false);
  L_CLOCK_Sleep(300);
  drain();
  ASSERT_EQ(port->nDataTimeout, 0);
  const size_t sbasBefore = count(gps.heard(), kCfgSbas);
  for (int i = 0; i < 10; ++i) tick();
  EXPECT_EQ(port->eState, NMEA_STATE_ONLINE);
  tick();  // the 11th
  EXPECT_TRUE(TEST_bWaitFor([&] { return count(gps.heard(), kCfgSbas) == sbasBefore + 1; }, 10000))
      << "no re-initialisation after 11 silent ticks";
  tick();
  EXPECT_EQ(port->eState, NMEA_STATE_ONLINE);
  tick();  // the 13th
  EXPECT_EQ(port->eState, NMEA_STATE_OFFLINE);
  EXPECT_EQ(port->eGPSType, GPS_TYPE_DISCONNECTED);

  // Talking again, the receiver is found anew by the scan.
  gps.setTalking(true);
  EXPECT_TRUE(tickUntil([&] { return port->eState == NMEA_STATE_ONLINE; }, 300));
}

// A receiver that sends AIS lines beside its GPS sentences (the usual AIS receiver with a GPS
// inside), or AIS alone, is taken on line as it is: its GPS sentences are used all along, and
// once its AIS lines came it hears nothing more from the unit: no probe, no re-initialisation,
// no rate change.
TEST_F(ReceiverSupervision, AnAisReceiverIsLeftAloneAndItsGpsSentencesAreUsed) {
  const std::string ais = "!AIVDM,1,1,,A,B3KLehP0B@LTN6`Vl;rrBE063P06,0*5A\r\n";
  const std::string gga = Sentence("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
  for (const bool bGps : {false, true}) {
    SCOPED_TRACE(bGps ? "AIS and GPS" : "AIS alone");
    port = T_NMEA_pInitPortInfo(ID_EXTERNAL_GPS);
    // With a GPS, its sentence comes first: the port starts out as a GPS being identified.
    write(UART_EXTERNAL_PORT, bGps ? gga : ais);
    tick();
    tick();
    for (int i = 0; i < 4; ++i) {
      write(UART_EXTERNAL_PORT, (bGps ? gga : "") + ais);
      tick();
    }
    readPeer(UART_EXTERNAL_PORT, 100000, 300);  // what the identification sent
    const speed_t rate = deviceSpeed(UART_EXTERNAL_PORT);
    for (int i = 0; i < 40; ++i) {
      write(UART_EXTERNAL_PORT, (bGps ? gga : "") + ais);
      tick();
    }
    EXPECT_EQ(port->eState, NMEA_STATE_ONLINE);
    EXPECT_EQ(readPeer(UART_EXTERNAL_PORT, 1, 500), "");
    EXPECT_EQ(deviceSpeed(UART_EXTERNAL_PORT), rate);
    BOOLEAN bValid = FALSE;
    const bool bPresent = H_DATABASE_bFetch(FCID_ILAT, nullptr, &bValid, nullptr);
    EXPECT_EQ(bPresent && bValid, bGps) << "the GPS position";
  }
}

TEST_F(ReceiverSupervision, NothingConnectedScansAndQueriesForAnAisReceiver) {
  // Each tick of the acquisition period sends the AIS query at the rate of the moment.
  std::string got;
  for (int i = 0; i < 5; ++i) tick();
  got = readPeer(UART_EXTERNAL_PORT, 5 * 28, 3000);
  EXPECT_EQ(count(got, "$PSMT,0,0,0,2,appver,0*28\r\n"), 5u);
  EXPECT_EQ(port->eState, NMEA_STATE_SCAN);
  // The period's end locks the scan; then the port stays in SCAN and sends nothing.
  for (int i = 0; i < 40; ++i) tick();
  readPeer(UART_EXTERNAL_PORT, 100000, 500);
  const speed_t locked = deviceSpeed(UART_EXTERNAL_PORT);
  for (int i = 0; i < 20; ++i) tick();
  EXPECT_EQ(readPeer(UART_EXTERNAL_PORT, 1, 500), "");
  EXPECT_EQ(deviceSpeed(UART_EXTERNAL_PORT), locked);
  EXPECT_EQ(port->eState, NMEA_STATE_SCAN);
}

std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

TEST_F(ReceiverSupervision, BinaryFramesGoOutWithTheirChecksums) {
  port->eGPSType = GPS_TYPE_UBLOX;
  // The value passed decides, whatever SGSC holds.
  H_DATABASE_bUpdateEverythingBoolean(FCID_SGSC, FALSE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  T_NMEA_vGlonassOnOff(TRUE);
  std::string on = readPeer(UART_EXTERNAL_PORT, 52);
  ASSERT_EQ(on.size(), 52u);
  EXPECT_EQ(on.substr(0, 6), Bytes({0xB5, 0x62, 0x06, 0x3E, 0x2C, 0x00}));
  EXPECT_EQ(on.substr(42, 10), Bytes({0x06, 0x08, 0x0E, 0x00, 0x01, 0x00, 0x01, 0x01, 0x1C, 0x75}));
  H_DATABASE_bUpdateEverythingBoolean(FCID_SGSC, TRUE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  T_NMEA_vGlonassOnOff(FALSE);
  std::string off = readPeer(UART_EXTERNAL_PORT, 52);
  ASSERT_EQ(off.size(), 52u);
  EXPECT_EQ(off.substr(42, 10), Bytes({0x06, 0x08, 0x0E, 0x00, 0x00, 0x00, 0x00, 0x01, 0x1A, 0x6F}));

  T_NMEA_vNavmanSwitchToNMEA(UART_EXTERNAL_PORT);
  EXPECT_EQ(readPeer(UART_EXTERNAL_PORT, 32),
            Bytes({0xA0, 0xA2, 0x00, 0x18, 0x81, 0x02, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x00,
                   0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x96, 0x00, 0x01, 0x27, 0xB0, 0xB3}));
  T_NMEA_vNavmanEnableSBAS(port);
  EXPECT_EQ(readPeer(UART_EXTERNAL_PORT, 15),
            Bytes({0xA0, 0xA2, 0x00, 0x07, 0x85, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x86, 0xB0, 0xB3}));

  // A cold start of a u-blox receiver: CFG-RST, the rates, CFG-SBAS, CFG-INF.
  L_CLOCK_Sleep(1100);  // past the guard of an earlier initialisation
  port->eSentenceRate = NMEA_SENTENCE_RATE_UNKNOWN;
  T_NMEA_vInitializeGPS(NMEA_RESET_COLD, port);
  const std::string cold = Bytes({0xB5, 0x62, 0x06, 0x04, 0x04, 0x00, 0xFF, 0xFF, 0x02, 0x00, 0x0E, 0x61}) + ChartRates() +
                           kCfgSbas + kCfgInf;
  EXPECT_EQ(readPeer(UART_EXTERNAL_PORT, cold.size()), cold);
  // Within a second of it a second request does nothing.
  T_NMEA_vInitializeGPS(NMEA_RESET_COLD, port);
  EXPECT_EQ(readPeer(UART_EXTERNAL_PORT, 1, 500), "");
}

TEST_F(ReceiverSupervision, SentenceSetsFollowTheView) {
  port->eGPSType = GPS_TYPE_LEGACY;
  T_NMEA_vSetupSentences(port, DIAGNOSTIC_GPS_CARTOGRAPHY);
  EXPECT_EQ(readPeer(UART_EXTERNAL_PORT, 1, 300), "") << "a legacy receiver is sent nothing";
  port->eGPSType = GPS_TYPE_UBLOX;
  T_NMEA_vSetupSentences(port, DIAGNOSTIC_GPS_CARTOGRAPHY);
  std::string diag;
  for (const char* p : {"RMC,0,1", "GGA,0,1", "GSV,0,2", "GSA,0,2", "VTG,0,0", "GLL,0,0"})
    diag += Sentence(std::string("PUBX,40,") + p + ",0,0");
  EXPECT_EQ(readPeer(UART_EXTERNAL_PORT, diag.size()), diag);
  T_NMEA_vSetupSentences(port, DIAGNOSTIC_GPS_CARTOGRAPHY);
  EXPECT_EQ(readPeer(UART_EXTERNAL_PORT, 1, 300), "") << "the same set again sends nothing";
  port->eGPSType = GPS_TYPE_NAVMAN;
  T_NMEA_vSetupSentences(port, IN_LINE_TEST_LAYER);
  std::string test;
  for (const char* p : {"04,00,01", "00,00,01", "03,00,01", "02,00,02", "05,00,00", "01,00,00", "07,00,01"})
    test += Sentence(std::string("PSRF103,") + p + ",01");
  EXPECT_EQ(readPeer(UART_EXTERNAL_PORT, test.size()), test);
}

TEST_F(ReceiverSupervision, RateChangeOfAnUnidentifiedReceiverTriesBothKindsAtEachSpeed) {
  struct Case {
    U32 state;
    int asked;
    int sent;
  };
  for (const Case& c : {Case{STATE_NORMAL_RUN, 38400, 38400}, Case{STATE_BURN_IN, 38400, 4800}}) {
    SCOPED_TRACE(c.state);
    g_sNmea.u32SystemState = c.state;
    T_NMEA_vChangeBaudRate(port, c.asked, GPS_TYPE_DISCONNECTED);
    std::string expected;
    for (int i = 0; i < 3; ++i) expected += Sentence("PUBX,41,1,0007,0003," + std::to_string(c.sent) + ",0");
    for (int i = 0; i < 3; ++i) expected += Sentence("PSRF100,1," + std::to_string(c.sent) + ",8,1,0");
    EXPECT_EQ(readPeer(UART_EXTERNAL_PORT, expected.size()), expected);
    TEST_vSyncUart();
    EXPECT_EQ(deviceSpeed(UART_EXTERNAL_PORT), SpeedOf(c.sent));
  }
}

}  // namespace
