// UART task over the serial stand-in: the start-up drop, the first line dropped after start and
// after a release, line-start triggers, the newest registration winning, plain and forced
// capture, rate changes and releases, transmitting through a full queue, and shutdown.
#include <termios.h>

#include <vector>

#include "system/fourcharid.h"
#include "system/h_database.h"
#include "tasklayer/l_clock.h"
#include "uart_fixture.h"

namespace {

constexpr U8 kExt = UART_EXTERNAL_PORT;

bool s_bSignalled(SEMA s) { return L_SEMA_GetWaitingTaskID(s) == -5; }

// Puts the external port back to free and seeking a line end, its queue empty, no signal
// pending on the test's semaphores.
void s_vResetPort(U8 port) {
  ASSERT_TRUE(TEST_bCapture(MAIN_THREAD_TASK, port, 0, UART_FORCED_CAPTURE));
  TEST_vRelease(MAIN_THREAD_TASK, port, FALSE);
  std::string discard;
  U16 element = 0;
  while (L_QUEUE_Get(T_UART_nGetQueue(port, FALSE), &element) == 0) {
  }
  L_SEMA_SetPending(SEMA_NMEA_DETECTED);
  L_SEMA_SetPending(SEMA_PC_CONNECT);
}

TEST_F(UartTask, CharactersOfTheFirst800MsAreDropped) {
  ASSERT_TRUE(TEST_bCapture(MAIN_THREAD_TASK, kExt, 0, UART_FORCED_CAPTURE));
  write(kExt, "early\r\n");
  const TICKS written = TEST_ticksNow();
  if (written - ticksStart > 400) GTEST_SKIP() << "the machine was too slow to write inside the start-up period";
  // A captured port passes everything once the period is over: only "late" comes through.
  std::string got;
  ASSERT_TRUE(TEST_bWaitFor([&] {
    write(kExt, "late");
    L_CLOCK_Sleep(50);
    got += received(kExt);
    return !got.empty();
  }, 10000));
  EXPECT_EQ(got.substr(0, 4), "late");
}

// Lines on the free port with "$" registered: what reaches the queue and whether the
// registrant was told. Each case ends with a "$end" line, which proves the rest was handled.
TEST_F(UartTask, AFreePortPassesOnlyLinesThatStartWithARegisteredCharacter) {
  waitStartUpOver(kExt);
  ASSERT_TRUE(TEST_bCapture(NMEATASK, kExt, '$', SEMA_NMEA_DETECTED));
  struct Case {
    const char* pcName;
    std::string input;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"first line dropped, then a $ line", "junk\r\n$GPRMC,1\r\n", "$GPRMC,1\r\n"},
      {"a $ line first is dropped all the same", "$first\r\n$second\r\n", "$second\r\n"},
      {"$ inside a line hands nothing over", "\r\nab$cd\r\nxy\r\n$end\r\n", "$end\r\n"},
      {"unregistered line start", "\r\n#pc\r\n?t\r\n$end\r\n", "$end\r\n"},
      {"line ends in runs and either order", "x\n\r\r\n\n$a\n", "$a\n"},
      {"a bare LF ends the first line", "x\n$b\r\n", "$b\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pcName);
    s_vResetPort(kExt);
    write(kExt, c.input);
    EXPECT_EQ(receive(kExt, c.expected.size()), c.expected);
    EXPECT_TRUE(s_bSignalled(SEMA_NMEA_DETECTED));
    EXPECT_TRUE(T_UART_bChannelIsOwned(kExt));
  }
  // The owner gets everything, line starts or not.
  write(kExt, "more\r\n#x");
  EXPECT_EQ(receive(kExt, 8), "more\r\n#x");
}

TEST_F(UartTask, ARegistrantIsToldOnlyWhenItsCharacterStartsALine) {
  waitStartUpOver(kExt);
  ASSERT_TRUE(TEST_bCapture(NMEATASK, kExt, '$', SEMA_NMEA_DETECTED));
  ASSERT_TRUE(TEST_bCapture(PCCTASK, kExt, '!', SEMA_PC_CONNECT));
  write(kExt, "x\r\nab$cd\r\n#pc\r\n!end\r\n");
  EXPECT_EQ(receive(kExt, 6), "!end\r\n");
  EXPECT_FALSE(s_bSignalled(SEMA_NMEA_DETECTED));
  EXPECT_TRUE(s_bSignalled(SEMA_PC_CONNECT));
}

TEST_F(UartTask, TheNewestRegistrationOfACharacterWins) {
  waitStartUpOver(kExt);
  ASSERT_TRUE(TEST_bCapture(NMEATASK, kExt, '$', SEMA_NMEA_DETECTED));
  ASSERT_TRUE(TEST_bCapture(PCCTASK, kExt, '$', SEMA_PC_CONNECT));
  write(kExt, "\r\n$x\r\n");
  EXPECT_EQ(receive(kExt, 4), "$x\r\n");
  EXPECT_TRUE(s_bSignalled(SEMA_PC_CONNECT));
  EXPECT_FALSE(s_bSignalled(SEMA_NMEA_DETECTED));
  // The PC-link task owns it: a release by the NMEA task changes nothing, its own frees it.
  TEST_vRelease(NMEATASK, kExt, FALSE);
  EXPECT_TRUE(T_UART_bChannelIsOwned(kExt));
  TEST_vRelease(PCCTASK, kExt, FALSE);
  EXPECT_FALSE(T_UART_bChannelIsOwned(kExt));
}

TEST_F(UartTask, CaptureAndRegistrationRules) {
  waitStartUpOver(kExt);
  // Free port: a plain capture is granted, by the owner again too while nothing is registered.
  EXPECT_TRUE(TEST_bCapture(NMEATASK, kExt, 0, UART_PLAIN_CAPTURE));
  EXPECT_TRUE(TEST_bCapture(NMEATASK, kExt, 0, UART_PLAIN_CAPTURE));
  EXPECT_FALSE(TEST_bCapture(PCCTASK, kExt, 0, UART_PLAIN_CAPTURE));
  // Owned and nothing registered: a registration is refused.
  EXPECT_FALSE(TEST_bCapture(PCCTASK, kExt, '#', SEMA_PC_CONNECT));
  TEST_vRelease(NMEATASK, kExt, FALSE);
  // Registered while free, then handed over by its trigger.
  EXPECT_TRUE(TEST_bCapture(NMEATASK, kExt, '$', SEMA_NMEA_DETECTED));
  write(kExt, "\r\n$a\r\n");
  EXPECT_EQ(receive(kExt, 4), "$a\r\n");
  // Owned with registrations: another registration is accepted, a plain capture refused even
  // to the owner, a forced capture granted to anyone.
  EXPECT_TRUE(TEST_bCapture(PCCTASK, kExt, '#', SEMA_PC_CONNECT));
  EXPECT_FALSE(TEST_bCapture(NMEATASK, kExt, 0, UART_PLAIN_CAPTURE));
  EXPECT_TRUE(TEST_bCapture(INLINETESTTASK, kExt, 0, UART_FORCED_CAPTURE));
  TEST_vRelease(NMEATASK, kExt, FALSE);  // not the owner any more
  EXPECT_TRUE(T_UART_bChannelIsOwned(kExt));
  // Ports above 2 are refused.
  EXPECT_FALSE(TEST_bCapture(NMEATASK, 3, '!', SEMA_NMEA_DETECTED));
  EXPECT_FALSE(TEST_bCapture(NMEATASK, 3, 0, UART_FORCED_CAPTURE));
}

TEST_F(UartTask, ACapturedPortPassesEveryCharacterAtOnce) {
  waitStartUpOver(kExt);
  ASSERT_TRUE(TEST_bCapture(NMEATASK, kExt, 0, UART_FORCED_CAPTURE));
  write(kExt, "no line end");
  EXPECT_EQ(receive(kExt, 11), "no line end");
}

// A block several times the receive queue's size, arriving at once as a pseudo-terminal delivers
// it, reaches an owner that reads only every few milliseconds whole and in order.
TEST_F(UartTask, ABlockLargerThanTheQueueReachesASlowReaderWhole) {
  waitStartUpOver(kExt);
  ASSERT_TRUE(TEST_bCapture(PCCTASK, kExt, 0, UART_FORCED_CAPTURE));
  std::string block;
  for (int i = 0; i < 3 * 1029; ++i) block += static_cast<char>(i * 7 % 251);
  write(kExt, block);
  const std::string got = receive(kExt, block.size());
  EXPECT_EQ(got.size(), block.size());
  EXPECT_TRUE(got == block) << "the block arrived changed";
  TEST_vRelease(PCCTASK, kExt, FALSE);
}

TEST_F(UartTask, AReleaseDropsTheRestOfTheLineEvenAtARegisteredCharacter) {
  waitStartUpOver(kExt);
  ASSERT_TRUE(TEST_bCapture(NMEATASK, kExt, '$', SEMA_NMEA_DETECTED));
  ASSERT_TRUE(TEST_bCapture(NMEATASK, kExt, 0, UART_FORCED_CAPTURE));
  TEST_vRelease(NMEATASK, kExt, TRUE);
  L_SEMA_SetPending(SEMA_NMEA_DETECTED);
  write(kExt, "$dropped\r\n$kept\r\n");
  EXPECT_EQ(receive(kExt, 7), "$kept\r\n");
}

TEST_F(UartTask, ReleaseReturnsToFourThousandEightHundredOrTheInitialRate) {
  waitStartUpOver(0);
  struct Case {
    U8 port;
    BOOLEAN bForce4800;
    speed_t expected;
  };
  for (const Case& c : {Case{0, TRUE, B4800}, Case{0, FALSE, B4800}, Case{1, TRUE, B4800}, Case{1, FALSE, B38400},
                        Case{2, TRUE, B4800}, Case{2, FALSE, B38400}}) {
    SCOPED_TRACE(testing::Message() << "port " << int(c.port) << " force " << int(c.bForce4800));
    ASSERT_TRUE(TEST_bCapture(NMEATASK, c.port, 0, UART_FORCED_CAPTURE));
    ASSERT_TRUE(TEST_bChangeRate(NMEATASK, c.port, 115200));
    EXPECT_EQ(deviceSpeed(c.port), speed_t(B115200));
    TEST_vRelease(PCCTASK, c.port, c.bForce4800);  // not the owner: nothing changes
    EXPECT_EQ(deviceSpeed(c.port), speed_t(B115200));
    TEST_vRelease(NMEATASK, c.port, c.bForce4800);
    EXPECT_EQ(deviceSpeed(c.port), c.expected);
    EXPECT_FALSE(T_UART_bChannelIsOwned(c.port));
  }
}

TEST_F(UartTask, RateChangeRules) {
  // A free port accepts anyone's change; an owned port only its owner's.
  EXPECT_TRUE(TEST_bChangeRate(PCCTASK, kExt, 9600));
  EXPECT_EQ(deviceSpeed(kExt), speed_t(B9600));
  ASSERT_TRUE(TEST_bCapture(NMEATASK, kExt, 0, UART_FORCED_CAPTURE));
  EXPECT_FALSE(TEST_bChangeRate(PCCTASK, kExt, 19200));
  EXPECT_EQ(deviceSpeed(kExt), speed_t(B9600));
  // A rate the driver does not set is accepted and leaves the device as it was.
  EXPECT_TRUE(TEST_bChangeRate(NMEATASK, kExt, 12345));
  EXPECT_EQ(deviceSpeed(kExt), speed_t(B9600));
  EXPECT_TRUE(TEST_bChangeRate(NMEATASK, kExt, 57600));
  EXPECT_EQ(deviceSpeed(kExt), speed_t(B57600));
  // The current rate again leaves the driver untouched (here: a speed set behind its back).
  {
    int fd = open(PLAT_SERIAL_sProgramPath(kExt).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    termios t{};
    ASSERT_EQ(tcgetattr(fd, &t), 0);
    cfsetspeed(&t, B2400);
    ASSERT_EQ(tcsetattr(fd, TCSANOW, &t), 0);
    close(fd);
  }
  EXPECT_TRUE(TEST_bChangeRate(NMEATASK, kExt, 57600));
  EXPECT_EQ(deviceSpeed(kExt), speed_t(B2400));
  EXPECT_FALSE(TEST_bChangeRate(NMEATASK, 3, 9600));
}

TEST_F(UartTask, TransmitFillsTheQueueInOrderAndWaitsWhileItIsFull) {
  std::string data;
  for (int i = 0; i < 2000; ++i) data += static_cast<char>('A' + i % 26);
  EXPECT_TRUE(U_UART_bTransmitData(kExt, data.data(), int(data.size())));  // 2000 > 128 in the queue
  EXPECT_EQ(readPeer(kExt, data.size()), data);
  EXPECT_TRUE(U_UART_bTransmitData(kExt, data.data(), 0));
  EXPECT_TRUE(U_UART_bTransmitData(kExt, data.data(), -5));
  EXPECT_FALSE(U_UART_bTransmitData(3, data.data(), 4));
  EXPECT_EQ(readPeer(kExt, 1, 300), "");
}

TEST_F(UartTask, QueueNumbersOfEachPort) {
  EXPECT_EQ(T_UART_nGetQueue(0, TRUE), Q_TRANSMIT_UART0);
  EXPECT_EQ(T_UART_nGetQueue(0, FALSE), Q_RECEIVE_UART0);
  EXPECT_EQ(T_UART_nGetQueue(1, TRUE), Q_TRANSMIT_UART1);
  EXPECT_EQ(T_UART_nGetQueue(2, FALSE), Q_RECEIVE_UART2);
  EXPECT_EQ(T_UART_nGetQueue(3, TRUE), -1);
  EXPECT_FALSE(T_UART_bChannelIsOwned(3));
}

TEST_F(UartTask, RequestFunctionsPostOnlyForARealPortAndAPublishedTask) {
  waitStartUpOver(kExt);
  EXPECT_FALSE(U_UART_bRegisterForChannel(3, '!', SEMA_NMEA_DETECTED));
  EXPECT_FALSE(U_UART_bReleaseChannel(3, TRUE));
  EXPECT_FALSE(U_UART_bChangeBaudRate(3, 4800));
  EXPECT_FALSE(U_UART_bAllocateChannel(3));
  // Posted requests take effect: a plain capture by this thread, then its release at 4800.
  EXPECT_TRUE(U_UART_bAllocateChannel(kExt));
  EXPECT_TRUE(TEST_bWaitFor([] { return T_UART_bChannelIsOwned(kExt) == TRUE; }));
  EXPECT_TRUE(U_UART_bChangeBaudRate(kExt, 19200));
  EXPECT_TRUE(TEST_bWaitFor([&] { return deviceSpeed(kExt) == B19200; }));
  EXPECT_TRUE(U_UART_bReleaseChannel(kExt, TRUE));
  EXPECT_TRUE(TEST_bWaitFor([&] { return deviceSpeed(kExt) == B4800; }));
  EXPECT_FALSE(T_UART_bChannelIsOwned(kExt));
  // Without a valid TURT nothing is posted.
  H_DATABASE_vDeleteEntry(FCID_TURT);
  EXPECT_FALSE(U_UART_bAllocateChannel(kExt));
  EXPECT_FALSE(U_UART_bChangeBaudRate(kExt, 9600));
}

TEST_F(UartTask, AfterShutdownTransmittedBytesArePurgedAndNothingIsReceived) {
  waitStartUpOver(kExt);
  ASSERT_TRUE(TEST_bCapture(NMEATASK, kExt, '$', SEMA_NMEA_DETECTED));
  GENERIC_MESSAGE shutdown{};
  shutdown.Cmd = CMD_ID_SHUTDOWN;
  TEST_tSendToUartAs(STARTTASK, shutdown);
  EXPECT_FALSE(T_UART_bChannelIsOwned(kExt));
  EXPECT_TRUE(U_UART_bTransmitData(kExt, "$GPXXX", 6));
  EXPECT_TRUE(TEST_bWaitFor([] { return L_QUEUE_Inquire(Q_TRANSMIT_UART2) == 0; }));
  EXPECT_EQ(readPeer(kExt, 1, 300), "");
  write(kExt, "\r\n$x\r\n");
  L_CLOCK_Sleep(300);
  EXPECT_EQ(received(kExt), "");
  EXPECT_FALSE(s_bSignalled(SEMA_NMEA_DETECTED));
}

}  // namespace
