// The PC link's transfers against a scripted XMODEM peer on port 2's queues: an import ("E")
// replaces the navigation store only after a confirmed end, and every failed import (cancel,
// a sender that falls silent, an end never confirmed, a stream longer than a full store)
// leaves it as it was; an export ("e") that fails releases the store; an update ("B") image of
// the wrong model or of the running version, or a cancelled one, is refused without wiping the
// settings and with its reason on the screen.
#include <gtest/gtest.h>

#include <thread>

#include "instruments/t_pcc.h"
#include "instruments/t_pcc_internal.h"
#include "nav/t_nav_data_stream.h"
#include "nav/t_nav_group_data.h"
#include "nav/t_nav_ops_fixture.h"
#include "system/version.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_queue.h"
#include "tasklayer/l_sema.h"
#include "system/task_layer_env.h"
#include "xmodem_peer.h"

namespace {

using namespace xmodem_peer;

class PccTransfer : public NavOps {
 protected:
  void SetUp() override {
    NavOps::SetUp();
    SEMA_Init();
    MBOX_Init();
    QUEUE_Init();
    WAYPOINT a = waypoint("ONE", 1000, 2000);
    WAYPOINT b = waypoint("TWO", 3000, 4000);
    const U16 u16A = T_NAV_u16WaypointAdd(&a, TRUE, FALSE);
    const U16 u16B = T_NAV_u16WaypointAdd(&b, TRUE, FALSE);
    const ROUTE r = route("RT", {u16A, u16B});
    T_NAV_u16RouteAdd(&r);
    T_NAV_GROUP_DATA_vInitGroups();
    before = exportAll();
  }
  void TearDown() override {
    if (peer.joinable()) peer.join();
  }

  static Bytes exportAll() {
    Bytes s;
    T_NAV_DATA_vFillBufferInit();
    U8 segment[NAV_DATA_SEGMENT_BYTES];
    while (const U32 n = T_NAV_DATA_u32FillBufferSegment(segment)) s.insert(s.end(), segment, segment + n);
    return s;
  }

  // Runs a command of the table as the PC-link task does, beside the peer's script.
  template <typename F>
  void run(char cLetter, F script, U8* pu8Data = nullptr) {
    peer = std::thread(script);
    const PCC_COMMAND* pCommand = T_PCC_pFetchCommand(static_cast<U8>(cLetter));
    ASSERT_NE(pCommand, nullptr);
    pCommand->pFunction(pu8Data);
    peer.join();
  }

  // The stream as blocks 1, 2, ... (the last padded).
  static void sendStream(const Bytes& s, size_t nBlocks = SIZE_MAX) {
    U8 u8Number = 1;
    for (size_t pos = 0; pos < s.size() && nBlocks > 0; pos += 1024, --nBlocks, ++u8Number) {
      send(block(u8Number, Bytes(s.begin() + pos, s.begin() + std::min(s.size(), pos + 1024))));
      ASSERT_TRUE(await(XMODEM_ACK));
    }
  }

  static bool lockIsFree() { return L_MUTEX_GetOwnerTaskID(RES_NAV_DATA) == 0; }

  Bytes before;
  std::thread peer;
};

// A different store's stream: the same items under other names.
Bytes Renamed(Bytes s) {
  for (size_t i = 0; i + 3 <= s.size(); ++i) {
    if (std::memcmp(&s[i], "ONE", 3) == 0) s[i] = 'X';
  }
  return s;
}

TEST_F(PccTransfer, ImportReplacesTheStoreOnlyAfterAConfirmedEnd) {
  const Bytes other = Renamed(before);
  ASSERT_NE(other, before);
  run('E', [&] {
    ASSERT_EQ(read(), '#');
    ASSERT_TRUE(await('C'));
    sendStream(other);
    send({XMODEM_EOT_CHAR});
    ASSERT_TRUE(await(XMODEM_NAK));
    send({XMODEM_EOT_CHAR});
    ASSERT_TRUE(await(XMODEM_ACK));
  });
  EXPECT_EQ(exportAll(), other);
  EXPECT_TRUE(lockIsFree());
}

TEST_F(PccTransfer, FailedImportsLeaveTheStoreAsItWas) {
  const Bytes other = Renamed(before);
  struct Case {
    const char* pcName;
    void (*pEnding)();
  } cases[] = {
      {"CAN in the middle", [] { send({XMODEM_CAN, XMODEM_CAN}); }},
      {"sender falls silent", [] {}},
      {"end never confirmed", [] {
         send({XMODEM_EOT_CHAR});
         await(XMODEM_NAK);
         send({'x'});
         countCans(11000);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pcName);
    run('E', [&] {
      ASSERT_TRUE(await('C'));
      sendStream(other, 2);
      c.pEnding();
    });
    EXPECT_EQ(exportAll(), before);
    EXPECT_TRUE(lockIsFree());
  }
}

// More than a full store's stream ends the transfer with the receiver's CANs; nothing changes.
TEST_F(PccTransfer, StreamLongerThanAFullStoreIsCancelled) {
  int nCans = 0;
  run('E', [&] {
    ASSERT_TRUE(await('C'));
    const Bytes filler(1024, 0x1A);
    U8 u8Number = 1;
    for (U32 n = 0; n < NAV_DATA_IMPORT_MAX_BYTES / 1024; ++n, ++u8Number) {
      send(block(u8Number, filler));
      if (!await(XMODEM_ACK)) return;
    }
    send(block(u8Number, filler));
    nCans = countCans();
  });
  EXPECT_EQ(nCans, 8);
  EXPECT_EQ(exportAll(), before);
}

TEST_F(PccTransfer, ExportSendsTheStoreAndAFailedOneReleasesIt) {
  Bytes received;
  U8 u8Data[1] = {0};
  run('e', [&] {
    ASSERT_TRUE(await('\r'));  // "#ACK\n\r"
    send({'C'});
    for (;;) {
      const auto h = read();
      ASSERT_TRUE(h);
      if (*h == XMODEM_EOT_CHAR) break;
      ASSERT_EQ(*h, XMODEM_STX);
      // readBlock reads its own header: give the byte back by reading the rest here.
      const auto n = read();
      const auto nc = read();
      ASSERT_TRUE(n && nc);
      for (int i = 0; i < 1024; ++i) received.push_back(*read());
      read();
      read();
      send({XMODEM_ACK});
    }
    send({XMODEM_ACK});
  }, u8Data);
  ASSERT_GE(received.size(), before.size());
  EXPECT_EQ(Bytes(received.begin(), received.begin() + static_cast<long>(before.size())), before);
  EXPECT_TRUE(lockIsFree());

  run('e', [&] {
    ASSERT_TRUE(await('\r'));
    send({'C'});
    ASSERT_TRUE(readBlock());
    send({XMODEM_CAN});
  }, u8Data);
  EXPECT_TRUE(lockIsFree());
  EXPECT_EQ(exportAll(), before);  // a new export starts from the beginning
}

// An image that fails its checks is not handed over and wipes nothing; the screen shows why,
// then the PC-connect screen again. So does a download that does not complete.
TEST_F(PccTransfer, RefusedUpdateImagesLeaveTheSettingsAndShowTheReason) {
  const char* pc = reinterpret_cast<const char*>(VERSION_pversion_infoGetCurrentVersion()->version);
  const std::string running = std::to_string(static_cast<U32>(std::atof(pc) * 1000 + 0.5));
  struct Case {
    std::string trailer;  // empty: the PC cancels the transfer
    PCC_REFUSAL eReason;
  };
  const Case aCases[] = {
      {"model=no-such-model" + std::string(1, '\0') + "version=99999", PCC_REFUSAL_MODEL},
      {"model=all" + std::string(1, '\0') + "version=" + running, PCC_REFUSAL_VERSION},
      {"", PCC_REFUSAL_TRANSFER},
  };
  H_DATABASE_bUpdateValueU32(FCID_SMDL, 593, 2);
  for (const Case& c : aCases) {
    SCOPED_TRACE(c.trailer);
    Bytes image(1500, 0x42);
    std::string t = c.trailer;
    t.resize(512, '\0');
    image.insert(image.end(), t.begin(), t.end());
    PCC_UPDATE eShown = PCC_UPDATE_NONE;
    PCC_REFUSAL eReason = PCC_REFUSAL_NONE;
    run('B', [&] {
      ASSERT_TRUE(await('\r'));  // "#ACK\n\r"
      ASSERT_TRUE(await('C'));
      if (c.trailer.empty()) {
        send({XMODEM_CAN, XMODEM_CAN});
      } else {
        sendStream(image);
        send({XMODEM_EOT_CHAR});
        ASSERT_TRUE(await(XMODEM_NAK));
        send({XMODEM_EOT_CHAR});
        ASSERT_TRUE(await(XMODEM_ACK));
      }
      ASSERT_TRUE(TEST_bWaitFor([] { return g_ePccUpdateState == PCC_UPDATE_REFUSED; }, 30000));
      eShown = g_ePccUpdateState;
      eReason = g_ePccRefusal;
    });
    EXPECT_EQ(eShown, PCC_UPDATE_REFUSED);
    EXPECT_EQ(eReason, c.eReason);
    EXPECT_EQ(g_ePccUpdateState, PCC_UPDATE_NONE) << "the PC-connect screen is back";
    BOOLEAN bWiped = FALSE;
    EXPECT_FALSE(H_DATABASE_bFetchBoolean(FCID_SSRD, &bWiped, nullptr, nullptr) && bWiped);
    EXPECT_EQ(access(host("/tmp/up_fname.txt").c_str(), F_OK), -1);
    // The image is kept, its pad trimmed.
    if (!c.trailer.empty()) {
      EXPECT_EQ(readFile("/tmp/tessil_update.bin"), image);
    }
  }
}

}  // namespace
