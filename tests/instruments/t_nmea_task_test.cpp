// The NMEA task running beside the UART task: its port records, the source choice by writer
// priority, the remote's out-sentences on the external port, and the sentence completion every
// sender uses.
#include <cstring>

#include "instruments/t_nmea_internal.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/system_state.h"
#include "tasklayer/l_clock.h"
#include "uart_fixture.h"

namespace {

class NmeaTask : public UartTask {
 protected:
  void SetUp() override {
    UartTask::SetUp();
    L_MBOX_DefineSema(M_NMEA, SEMA_MBOX_NMEA);
    T_NMEA_vResetTaskStateForTests();  // the task starts as in a program just loaded
    beforeStart();
    ASSERT_EQ(L_TASK_Start(NMEATASK), 0);
    ASSERT_TRUE(TEST_bWaitFor([] { return L_SEMA_GetWaitingTaskID(SEMA_MBOX_NMEA) == NMEATASK; }));
  }
  virtual void beforeStart() {}
  // Waits until the NMEA task has handled everything sent to it so far.
  static void sync() {
    auto* pMsg = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
    pMsg->Cmd = CMD_ID_INVALID_ID;
    L_MBOX_SendWait(M_NMEA, pMsg, EXTREMELY_LOW_PRIORITY, kUartTestAck);
    H_MEMORY_vFree(pMsg);
  }
};

TEST(NmeaChecksum, CompletionWritesTwoUpperCaseDigitsAndTheLineEnd) {
  struct Case {
    const char* pcIn;
    const char* pcOut;
  };
  for (const Case& c : {Case{"$PUBX,04*XX\r\n", "$PUBX,04*37\r\n"}, Case{"$PUBX,04*", "$PUBX,04*37\r\n"},
                        Case{"$*", "$*00\r\n"}, Case{"x$PKVX127,01*", "x$PKVX127,01*0C\r\n"},
                        Case{"no start*", "no start*"}, Case{"$no star", "$no star"}}) {
    SCOPED_TRACE(c.pcIn);
    char ac[64] = {};
    std::strcpy(ac, c.pcIn);
    T_NMEA_vAppendChecksum(ac);
    EXPECT_STREQ(ac, c.pcOut);
  }
}

TEST_F(NmeaTask, PortRecordsExistOnlyForSourcesWithARowAndASlot) {
  sync();
  for (GPS_SOURCE_ID id : {ID_NMEA2K_GPS, ID_INTERNAL_GPS, ID_EXTERNAL_AIS2, ID_TROVIK_GPS, ID_AUTO_SELECT}) {
    EXPECT_EQ(T_NMEA_pGetPortInfo(id), nullptr) << id;
  }
  const NMEA_PORT_INFO* pExternal = T_NMEA_pGetPortInfo(ID_EXTERNAL_GPS);
  ASSERT_NE(pExternal, nullptr);
  EXPECT_EQ(pExternal->GPSWritePriority, P_EXTERNAL_GPS);
  EXPECT_EQ(pExternal->pSerialInfo->u8Port, 2);
  EXPECT_EQ(pExternal->pSerialInfo->nBaudRate, 38400);
  ASSERT_NE(T_NMEA_pGetPortInfo(ID_EXTERNAL_AIS), nullptr);
  EXPECT_EQ(T_NMEA_pGetPortInfo(ID_EXTERNAL_AIS)->pSerialInfo->u8Port, 3);
  EXPECT_EQ(H_DATABASE_u32FetchOr(FCID_TNME, 0), U32{M_NMEA});
  EXPECT_EQ(H_DATABASE_u32FetchOr(FCID_SGPP, 0), U32{ID_AUTO_SELECT});
  EXPECT_EQ(H_DATABASE_u32FetchOr(FCID_GPSC, 0), 6u);
}

TEST_F(NmeaTask, TheChosenSourceWritesAtTheOverridePriority) {
  sync();
  struct Case {
    GPS_SOURCE_ID chosen;
    U32 u32ExternalPriority;
    U32 u32AisPriority;
    U32 u32Cgps;  // 0: none written
  };
  for (const Case& c : {Case{ID_EXTERNAL_GPS, 3, 0, 6}, Case{ID_AUTO_SELECT, 6, 0, 0}, Case{ID_EXTERNAL_AIS, 6, 3, 12},
                        Case{ID_INTERNAL_GPS, 6, 3, 0}}) {
    SCOPED_TRACE(c.chosen);
    H_DATABASE_vDeleteEntry(FCID_CGPS);
    H_DATABASE_bUpdateValueU32(FCID_SGPP, c.chosen, P_NORMAL);
    sync();
    EXPECT_EQ(T_NMEA_pGetPortInfo(ID_EXTERNAL_GPS)->GPSWritePriority, c.u32ExternalPriority);
    EXPECT_EQ(T_NMEA_pGetPortInfo(ID_EXTERNAL_AIS)->GPSWritePriority, c.u32AisPriority);
    DB_DATA_TYPE value{};
    DB_ATTRIBUTES a{};
    const bool bWritten = H_DATABASE_bFetch(FCID_CGPS, &value, nullptr, &a);
    EXPECT_EQ(bWritten ? value.u32Val : 0u, c.u32Cgps);
    if (bWritten) {
      EXPECT_EQ(a.u32TimeOut, 4u);
    }
  }
}

// The run state written before the task started (a test station that claimed the unit while
// the tasks were still starting): no notice of it ever comes, yet the run start must see it. In
// the in-line test the external line stays the station's and hears nothing from the task.
class NmeaTaskAfterTheRunState : public NmeaTask, public ::testing::WithParamInterface<U32> {
 protected:
  void beforeStart() override {
    H_DATABASE_bUpdateEverythingU32(FCID_CCST, GetParam(), P_NORMAL, D_UNSIGNED32, nullptr, DB_NEVER_STALE);
  }
};

TEST_P(NmeaTaskAfterTheRunState, RunStartTakesTheExternalLineOnlyOutsideTheInlineTest) {
  waitStartUpOver(UART_EXTERNAL_PORT);
  auto* pMsg = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
  pMsg->Cmd = CMD_ID_RUN_SYSTEM;
  L_MBOX_Send(M_NMEA, pMsg, NORMAL_PRIORITY, 0);
  sync();
  TEST_vSyncUart();
  if (GetParam() == STATE_INLINE_TEST) {
    EXPECT_FALSE(T_UART_bChannelIsOwned(UART_EXTERNAL_PORT));
    EXPECT_EQ(readPeer(UART_EXTERNAL_PORT, 1, 500), "");
  } else {
    EXPECT_TRUE(T_UART_bChannelIsOwned(UART_EXTERNAL_PORT));
    EXPECT_NE(readPeer(UART_EXTERNAL_PORT, 1), "");  // the receiver's set-up
  }
}

INSTANTIATE_TEST_SUITE_P(States, NmeaTaskAfterTheRunState, ::testing::Values(STATE_INLINE_TEST, STATE_NORMAL_RUN));

// A PC link that holds the external line keeps it whatever the task's copy of the run state
// says: the run start neither takes the line nor changes its rate, no byte of the task (set-up,
// probes, queries) reaches the PC, and what the PC sends stays in the line's queue for the PC link.
TEST_F(NmeaTask, ALineThePcLinkHoldsHearsNothingFromTheTaskAndKeepsItsRate) {
  waitStartUpOver(UART_EXTERNAL_PORT);
  ASSERT_TRUE(TEST_bCapture(PCCTASK, UART_EXTERNAL_PORT, 0, UART_FORCED_CAPTURE));
  ASSERT_TRUE(TEST_bChangeRate(PCCTASK, UART_EXTERNAL_PORT, 4800));
  auto* pMsg = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
  pMsg->Cmd = CMD_ID_RUN_SYSTEM;
  L_MBOX_Send(M_NMEA, pMsg, NORMAL_PRIORITY, 0);
  sync();
  // Some ticks of the supervision (each lowers the acquisition count).
  ASSERT_TRUE(TEST_bWaitFor([] { return g_sNmea.s8AcquisitionPeriod <= 34; }, 20000));
  sync();
  TEST_vSyncUart();
  EXPECT_EQ(T_UART_taskGetOwner(UART_EXTERNAL_PORT), PCCTASK);
  EXPECT_EQ(deviceSpeed(UART_EXTERNAL_PORT), speed_t(B4800));
  EXPECT_EQ(readPeer(UART_EXTERNAL_PORT, 1, 500), "");
  write(UART_EXTERNAL_PORT, "#T\r");
  EXPECT_EQ(receive(UART_EXTERNAL_PORT, 3), "#T\r");
}

TEST_F(NmeaTask, ARemoteRequestGoesOutAsASentenceAndItsChecksumToTheRemoteTask) {
  waitStartUpOver(UART_EXTERNAL_PORT);
  auto send = [](REMOTE_MSG_TYPE type, U8 value) {
    auto* p = static_cast<MSG_BLUETOOTH_REMOTE_GENERIC*>(H_MEMORY_pvCalloc(1, sizeof(MSG_BLUETOOTH_REMOTE_GENERIC)));
    p->header.Cmd = CMD_ID_BLUETOOTH_REMOTE_TX;
    p->eMsgtype = type;
    p->u8Value = value;
    L_MBOX_Send(M_NMEA, p, NORMAL_PRIORITY, 0);
    sync();
  };
  send(BLUETOOTH_TYPE_STATUS, 1);
  EXPECT_EQ(readPeer(UART_EXTERNAL_PORT, 16), "$PKVX127,01*0C\r\n");
  auto* pNotice = static_cast<MSG_BLUETOOTH_REMOTE_GENERIC*>(L_MBOX_Receive(M_BT_REMOTE));
  ASSERT_NE(pNotice, nullptr);
  EXPECT_EQ(pNotice->header.Cmd, CMD_ID_BLUETOOTH_REMOTE_RX);
  EXPECT_EQ(pNotice->eMsgtype, BLUETOOTH_TYPE_CHECKSUM);
  EXPECT_EQ(pNotice->u8Value, 0x0C);
  H_MEMORY_vFree(pNotice);
  send(BLUETOOTH_TYPE_SET_MODE, 0xab);
  EXPECT_EQ(readPeer(UART_EXTERNAL_PORT, 16), "$PKVX126,AB*0F\r\n");  // hexadecimal in capitals
  H_MEMORY_vFree(L_MBOX_Receive(M_BT_REMOTE));
  // A type that is no request sends nothing and tells nobody.
  send(BLUETOOTH_TYPE_ACK, 1);
  EXPECT_EQ(readPeer(UART_EXTERNAL_PORT, 1, 300), "");
  EXPECT_EQ(L_MBOX_Receive(M_BT_REMOTE), nullptr);
}

}  // namespace

namespace {

// The release check: the external line goes back to the UART task at 4800 baud on the 40th
// tick when nothing was heard on it, once in the program's life. The test thread stands in
// for the NMEA task, which owns the line after its run start.
TEST_F(UartTask, ALineThatStayedSilentIsGivenBackOnTheFortiethTick) {
  struct Case {
    const char* pcName;
    bool bHeard;
    bool bReleased;
  };
  for (const Case& c : {Case{"silent", false, true}, Case{"heard", true, false}}) {
    SCOPED_TRACE(c.pcName);
    NMEA_PORT_INFO* pPort = T_NMEA_pInitPortInfo(ID_EXTERNAL_GPS);
    ASSERT_NE(pPort, nullptr);
    pPort->bSentenceReceived = c.bHeard ? TRUE : FALSE;
    g_sNmea.timerCtr = 1;
    ASSERT_TRUE(TEST_bCapture(MAIN_THREAD_TASK, UART_EXTERNAL_PORT, 0, UART_FORCED_CAPTURE));
    for (int tick = 1; tick < 40; ++tick) T_NMEA_vHandleTimer();
    TEST_vSyncUart();
    EXPECT_TRUE(T_UART_bChannelIsOwned(UART_EXTERNAL_PORT));
    T_NMEA_vHandleTimer();  // the 40th
    if (c.bReleased) {
      TEST_vSyncUart();
      EXPECT_FALSE(T_UART_bChannelIsOwned(UART_EXTERNAL_PORT));
      EXPECT_EQ(deviceSpeed(UART_EXTERNAL_PORT), speed_t(B4800));
    } else {
      TEST_vSyncUart();
      EXPECT_TRUE(T_UART_bChannelIsOwned(UART_EXTERNAL_PORT));
    }
    // Never again.
    ASSERT_TRUE(TEST_bCapture(MAIN_THREAD_TASK, UART_EXTERNAL_PORT, 0, UART_FORCED_CAPTURE));
    pPort->bSentenceReceived = FALSE;
    for (int tick = 0; tick < 100; ++tick) T_NMEA_vHandleTimer();
    TEST_vSyncUart();
    EXPECT_TRUE(T_UART_bChannelIsOwned(UART_EXTERNAL_PORT));
    TEST_vRelease(MAIN_THREAD_TASK, UART_EXTERNAL_PORT, FALSE);
  }
}

// Once the silent line is given back, the task's own rate changes (a receiver set-up, the
// output switched off, the rate scan) leave it at the 4800 baud it was given back at.
TEST_F(UartTask, ALineGivenBackKeepsFourThousandEightHundredBaud) {
  NMEA_PORT_INFO* pPort = T_NMEA_pInitPortInfo(ID_EXTERNAL_GPS);
  ASSERT_NE(pPort, nullptr);
  pPort->bSentenceReceived = FALSE;
  g_sNmea.timerCtr = 1;
  ASSERT_TRUE(TEST_bCapture(MAIN_THREAD_TASK, UART_EXTERNAL_PORT, 0, UART_FORCED_CAPTURE));
  for (int tick = 1; tick <= 40; ++tick) T_NMEA_vHandleTimer();
  TEST_vSyncUart();
  ASSERT_FALSE(T_UART_bChannelIsOwned(UART_EXTERNAL_PORT));
  ASSERT_EQ(deviceSpeed(UART_EXTERNAL_PORT), speed_t(B4800));
  T_NMEA_vChangeBaudRate(pPort, 38400, GPS_TYPE_LEGACY);
  pPort->pSerialInfo->u8BaudShiftCounter = 0;
  T_NMEA_vHandleScanBaudRate(ID_EXTERNAL_GPS, pPort->pSerialInfo, 1, 1);
  TEST_vSyncUart();
  EXPECT_EQ(deviceSpeed(UART_EXTERNAL_PORT), speed_t(B4800));
  g_sNmea.bExternalReleased = FALSE;
}

}  // namespace
