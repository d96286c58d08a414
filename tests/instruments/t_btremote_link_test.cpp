// The remote task beside the UART and NMEA tasks: its requests reach the external port's peer
// as the receiver's sentences, each with its checksum.
#include <cstdio>

#include "instruments/t_btremote_internal.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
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

class RemoteLink : public UartTask {
 protected:
  void SetUp() override {
    UartTask::SetUp();
    L_MBOX_DefineSema(M_NMEA, SEMA_MBOX_NMEA);
    L_MBOX_DefineSema(M_BT_REMOTE, SEMA_MBOX_BTREMOTE);
    ASSERT_EQ(L_TASK_Start(NMEATASK), 0);
    ASSERT_EQ(L_TASK_Start(BTREMOTETASK), 0);
    ASSERT_TRUE(TEST_bWaitFor([] {
      return L_SEMA_GetWaitingTaskID(SEMA_MBOX_NMEA) == NMEATASK &&
             L_SEMA_GetWaitingTaskID(SEMA_MBOX_BTREMOTE) == BTREMOTETASK;
    }));
  }
  static void toRemote(REMOTE_MSG_TYPE type, U8 value) {
    auto* p = static_cast<MSG_BLUETOOTH_REMOTE_GENERIC*>(H_MEMORY_pvCalloc(1, sizeof(MSG_BLUETOOTH_REMOTE_GENERIC)));
    p->header.Cmd = CMD_ID_BLUETOOTH_REMOTE_RX;
    p->eMsgtype = type;
    p->u8Value = value;
    L_MBOX_Send(M_BT_REMOTE, p, NORMAL_PRIORITY, 0);
  }
  // Reads the peer until the sentence came (resends may come before it).
  bool peerGets(const std::string& sentence) {
    std::string got;
    return TEST_bWaitFor([&] {
      got += readPeer(UART_EXTERNAL_PORT, 1, 50);
      return got.find(sentence) != std::string::npos;
    }, 10000);
  }
};

TEST_F(RemoteLink, EachRequestReachesThePeerAsItsSentence) {
  waitStartUpOver(UART_EXTERNAL_PORT);
  // The receiver's first message: the remote task asks for the operating mode.
  toRemote(BLUETOOTH_TYPE_HELLO, 0);
  EXPECT_TRUE(peerGets(Sentence("PKVX127,01"))) << "no operating-mode request";
  // The NMEA task told the remote task the checksum it sent; the acknowledgement ends the wait.
  ASSERT_TRUE(TEST_bWaitFor([] { return g_sBtRemote.u8LastMessageChecksum == 0x0C; }));
  toRemote(BLUETOOTH_TYPE_ACK, 0x0C);
  T_BTREMOTE_vSyncNewRemote();
  EXPECT_TRUE(peerGets(Sentence("PKVX126,04"))) << "no pairing request";
}

}  // namespace
