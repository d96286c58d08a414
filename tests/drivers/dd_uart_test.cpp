// Serial port driver over the host pseudo-terminals: bytes both ways through the ring, the
// full ring holding back the 256th byte, speeds, transmit gating, closing, bad ports.
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "drivers/dd_uart.h"
#include "drivers/h_uart.h"
#include "platform/host_root.h"
#include "platform/plat_serial.h"

namespace {

using namespace std::chrono_literals;

// Runs port 1 of the serial driver from both ends: the driver holds one side of a pseudo-terminal
// and the test holds the other as peer. The fresh root must come first, because set-up publishes
// the peer's path under it. Bytes written to peer are taken out with DD_UART_u8Getch, and bytes
// given to H_UART_vPutChar are read back from peer. The tests without the fixture use ports 2, 3
// and 200 and do their own opening and closing.
class DdUart : public ::testing::Test {
 protected:
  void SetUp() override {
    root = TEST_sUseFreshRoot();
    EXPECT_EQ(H_UART_u32Setup(1, 38400, FALSE), 260u);
    std::string published = TEST_sReadFile(root + "/dev/tty1.peer");
    ASSERT_FALSE(published.empty());
    // The published path ends in a newline, which is cut off. O_NOCTTY keeps the terminal from
    // becoming the test's controlling terminal.
    peer = open(published.substr(0, published.size() - 1).c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(peer, 0);
  }
  // Runs even when an assertion in SetUp failed, so peer may still be -1.
  void TearDown() override {
    H_UART_vShutdown(1);
    if (peer >= 0) close(peer);
  }
  // Polls because bytes reach the ring asynchronously. After 5 s it returns what it has, so a lost
  // byte fails the comparison instead of hanging the test.
  static std::string drain(U8 port, size_t n) {
    std::string got;
    auto deadline = std::chrono::steady_clock::now() + 5s;
    while (got.size() < n && std::chrono::steady_clock::now() < deadline) {
      if (DD_UART_bRxCharAvail(port)) {
        got += static_cast<char>(DD_UART_u8Getch(port));
      } else {
        std::this_thread::sleep_for(1ms);
      }
    }
    return got;
  }
  // Polls before each read so that a silent line cannot block past the deadline. One read may
  // return more than n bytes, so surplus output shows up as well.
  std::string readPeer(size_t n) {
    std::string got;
    auto deadline = std::chrono::steady_clock::now() + 5s;
    while (got.size() < n && std::chrono::steady_clock::now() < deadline) {
      pollfd pfd{peer, POLLIN, 0};
      if (::poll(&pfd, 1, 50) <= 0) continue;
      char ac[256];
      ssize_t r = read(peer, ac, sizeof ac);
      if (r > 0) got.append(ac, static_cast<size_t>(r));
    }
    return got;
  }
  std::string root;
  int peer = -1;
};

TEST_F(DdUart, PeerBytesArriveInTheRingAndSentBytesAtThePeer) {
  // The final CR and LF arrive unchanged only because the line is raw.
  ASSERT_EQ(write(peer, "$GPRMC,1*00\r\n", 13), 13);
  EXPECT_EQ(drain(1, 13), "$GPRMC,1*00\r\n");
  EXPECT_FALSE(DD_UART_bRxCharAvail(1));
  EXPECT_EQ(DD_UART_u8Getch(1), 255);  // empty ring

  H_UART_vPutChar(1, 'a');  // transmit is off after set-up: dropped
  H_UART_vSetMode(1, UART_FULL_DUPLEX);
  H_UART_vPutChar(1, 'b');
  H_UART_vPutChar(1, 'c');
  EXPECT_EQ(readPeer(2), "bc");
  EXPECT_TRUE(DD_UART_bTxComplete(1));
}

TEST_F(DdUart, AFullRingHoldsBackTheNextByteWithoutLosingIt) {
  std::string sent;
  // Covers every byte value, 0 to 255 and then 0 to 43. As 255 is also the empty-ring answer, the
  // loops ask bRxCharAvail before each read.
  for (int i = 0; i < 300; ++i) sent += static_cast<char>(i & 0xff);
  ASSERT_EQ(write(peer, sent.data(), sent.size()), 300);
  std::this_thread::sleep_for(300ms);  // the reader fills the ring and waits
  std::string got;
  for (int i = 0; i < 255 && DD_UART_bRxCharAvail(1); ++i) got += static_cast<char>(DD_UART_u8Getch(1));
  EXPECT_EQ(got.size(), 255u);  // at most 255 bytes in the ring
  got += drain(1, 300 - got.size());
  EXPECT_EQ(got, sent);
}

TEST_F(DdUart, SpeedsAndCharacterTimes) {
  // Ten bit times in whole microseconds, rounded down: 10,000,000 / 115200 = 86.8 gives 86. Rates
  // 0 and 5 give 0.
  struct {
    U32 baud;
    U32 charUs;
  } cases[] = {{4800, 2083}, {115200, 86}, {38400, 260}, {0, 0}, {5, 0}};
  for (auto& c : cases) EXPECT_EQ(H_UART_u32SetBaudRate(1, c.baud), c.charUs) << c.baud;

  H_UART_u32SetBaudRate(1, 9600);
  H_UART_u32SetBaudRate(1, 14400);  // not a table rate: unchanged
  // The line settings belong to the terminal, not to a descriptor, so a second open sees what the
  // driver set.
  int fd = open(PLAT_SERIAL_sProgramPath(1).c_str(), O_RDONLY | O_NOCTTY);
  ASSERT_GE(fd, 0);
  termios t{};
  ASSERT_EQ(tcgetattr(fd, &t), 0);
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B9600));
  EXPECT_EQ(cfgetispeed(&t), static_cast<speed_t>(B9600));
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);  // raw
  close(fd);
}

TEST(DdUartPorts, BadPortsAndClosedPortsAnswerNeutrally) {
  TEST_sUseFreshRoot();
  for (U8 port : {U8{3}, U8{200}}) {
    DD_UART_vInit(port);
    DD_UART_vSendByte(port, 1);
    EXPECT_EQ(DD_UART_u8Getch(port), 255);
    EXPECT_FALSE(DD_UART_bRxCharAvail(port));
    EXPECT_EQ(DD_UART_u32FetchTxCount(port), 0u);
    EXPECT_TRUE(DD_UART_bTxComplete(port));
    DD_UART_vKill(port);
  }
  EXPECT_TRUE(DD_UART_bIsTxShifterEmpty(2));  // never opened
  EXPECT_FALSE(DD_UART_bRxCharAvail(2));
}

TEST(DdUartPorts, ClosingEndsTheReaderAndAPortCanBeOpenedAgain) {
  std::string root = TEST_sUseFreshRoot();
  H_UART_u32Setup(2, 38400, FALSE);
  H_UART_vShutdown(2);
  EXPECT_FALSE(DD_UART_bRxCharAvail(2));
  H_UART_u32Setup(2, 38400, FALSE);
  // Read after the second set-up, so that the path is that of the terminal now open.
  std::string published = TEST_sReadFile(root + "/dev/tty2.peer");
  int peer = open(published.substr(0, published.size() - 1).c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(peer, 0);
  ASSERT_EQ(write(peer, "z", 1), 1);
  auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!DD_UART_bRxCharAvail(2) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(DD_UART_u8Getch(2), 'z');
  H_UART_vShutdown(2);
  close(peer);
}

}  // namespace
