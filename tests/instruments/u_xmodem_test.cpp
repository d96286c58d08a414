// Tests of the XMODEM-1K sender and receiver against a scripted peer on port 2's queues: good
// streams, broken and repeated blocks, cancels, silence, an unconfirmed end and a stream that
// does not fit.
#include <gtest/gtest.h>

#include <thread>

#include "system/task_layer_env.h"
#include "xmodem_peer.h"

namespace {

using namespace xmodem_peer;

class Xmodem : public ::testing::Test {
 protected:
  void SetUp() override {
    InitTaskLayer();
    // Bytes an earlier test left on the line (the rest of a refused stream) belong to no one.
    U16 u16 = 0;
    while (L_QUEUE_Get(Q_RECEIVE_UART2, &u16) == 0) {
    }
    U8 u8 = 0;
    while (L_QUEUE_Get(Q_TRANSMIT_UART2, &u8) == 0) {
    }
  }
  void TearDown() override {
    if (peer.joinable()) peer.join();
  }

  // Runs the peer's script beside the unit's side.
  template <typename F>
  void runPeer(F script) {
    peer = std::thread(script);
  }

  // Receives into a plain buffer of the given size.
  BOOLEAN receive(Bytes* pOut, S32 s32Size = 8 * 1024) {
    pOut->assign(static_cast<size_t>(s32Size), 0);
    S32 s32Count = s32Size;
    const BOOLEAN b = U_XMODEM_bReceive(2, pOut->data(), &s32Count, nullptr, nullptr);
    pOut->resize(static_cast<size_t>(s32Count));
    return b;
  }

  std::thread peer;
};

// Sends the end of a stream and checks it is confirmed as the receiver should.
void finishStream() {
  send({XMODEM_EOT_CHAR});
  EXPECT_TRUE(await(XMODEM_NAK));
  send({XMODEM_EOT_CHAR});
  EXPECT_TRUE(await(XMODEM_ACK));
}

TEST(XmodemCrc, MatchesTheStandardCheckValue) {
  const Bytes check = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(crc(check.data(), check.size()), 0x31C3);
}

TEST_F(Xmodem, ReceivesAStreamOfLongAndShortBlocks) {
  const Bytes data = pattern(2 * 1024 + 128);
  runPeer([&] {
    ASSERT_TRUE(await('C'));
    send(block(1, Bytes(data.begin(), data.begin() + 1024)));
    ASSERT_TRUE(await(XMODEM_ACK));
    send(block(2, Bytes(data.begin() + 1024, data.begin() + 2048)));
    ASSERT_TRUE(await(XMODEM_ACK));
    send(block(3, Bytes(data.begin() + 2048, data.end()), 128));
    ASSERT_TRUE(await(XMODEM_ACK));
    finishStream();
  });
  Bytes got;
  EXPECT_TRUE(receive(&got));
  EXPECT_EQ(got, data);
}

TEST_F(Xmodem, BlockFunctionSeesEveryBlockAtTheBufferStartAndTheEnd) {
  struct Sink {
    std::vector<Bytes> blocks;
    int nEnds = 0;
  } sink;
  auto fn = [](U32 u32Count, U8* pu8, void* pParam) {
    auto* s = static_cast<Sink*>(pParam);
    if (u32Count == 0) {
      EXPECT_EQ(pu8, nullptr);
      ++s->nEnds;
    } else {
      s->blocks.emplace_back(pu8, pu8 + u32Count);
    }
  };
  runPeer([&] {
    ASSERT_TRUE(await('C'));
    send(block(1, pattern(1024, 3)));
    ASSERT_TRUE(await(XMODEM_ACK));
    send(block(2, pattern(10, 9)));
    ASSERT_TRUE(await(XMODEM_ACK));
    finishStream();
  });
  Bytes buffer(1024);
  S32 s32Size = 1024;
  EXPECT_TRUE(U_XMODEM_bReceive(2, buffer.data(), &s32Size, fn, &sink));
  ASSERT_EQ(sink.blocks.size(), 2u);
  EXPECT_EQ(sink.blocks[0], pattern(1024, 3));
  EXPECT_EQ(Bytes(sink.blocks[1].begin(), sink.blocks[1].begin() + 10), pattern(10, 9));
  EXPECT_EQ(sink.nEnds, 1);
  EXPECT_EQ(s32Size, 1024);  // the last block's size
}

TEST_F(Xmodem, EmptyStreamEndsWithConfirmedEot) {
  runPeer([&] {
    ASSERT_TRUE(await('C'));
    finishStream();
  });
  Bytes got;
  EXPECT_TRUE(receive(&got));
  EXPECT_TRUE(got.empty());
}

// A broken block (bad check, wrong complement, cut short) is drained and asked for again; the
// stream still arrives whole.
TEST_F(Xmodem, BrokenBlocksAreAskedForAgain) {
  const Bytes data = pattern(1024, 5);
  runPeer([&] {
    ASSERT_TRUE(await('C'));
    Bytes bad = block(1, data);
    bad[500] ^= 0xFF;  // check fails
    send(bad);
    ASSERT_TRUE(await(XMODEM_NAK));
    Bytes badComplement = block(1, data);
    badComplement[2] = 0;
    send(badComplement);
    ASSERT_TRUE(await(XMODEM_NAK));
    Bytes cut = block(1, data);
    cut.resize(600);  // the rest never comes: the receiver waits for quiet, then asks
    send(cut);
    ASSERT_TRUE(await(XMODEM_NAK, 5000));
    send(block(1, data));
    ASSERT_TRUE(await(XMODEM_ACK));
    finishStream();
  });
  Bytes got;
  EXPECT_TRUE(receive(&got));
  EXPECT_EQ(got, data);
}

// The sender missed an ACK and sends the same block again: acknowledged, stored once.
TEST_F(Xmodem, RepeatedBlockAfterALostAckIsAcknowledgedNotStored) {
  const Bytes data = pattern(3 * 1024, 11);
  auto part = [&](int n) { return Bytes(data.begin() + n * 1024, data.begin() + (n + 1) * 1024); };
  runPeer([&] {
    ASSERT_TRUE(await('C'));
    send(block(1, part(0)));
    ASSERT_TRUE(await(XMODEM_ACK));
    send(block(2, part(1)));
    ASSERT_TRUE(await(XMODEM_ACK));
    send(block(2, part(1)));  // as if the ACK was lost
    ASSERT_TRUE(await(XMODEM_ACK));
    send(block(3, part(2)));
    ASSERT_TRUE(await(XMODEM_ACK));
    finishStream();
  });
  Bytes got;
  EXPECT_TRUE(receive(&got));
  EXPECT_EQ(got, data);
}

// A sender started late finds several "C"s waiting and sends block 1 for each before it reads
// a reply (lrzsz's sx does). Only the first copy is answered, so the sender's next reply is the
// one to its end of transmission: the NAK that asks to confirm it.
TEST_F(Xmodem, CopiesOfBlockOneForWaitingRequestsGetNoReply) {
  const Bytes data = pattern(1024, 13);
  runPeer([&] {
    ASSERT_TRUE(await('C'));
    ASSERT_TRUE(await('C'));  // a second asks after a silent second
    send(block(1, data));
    send(block(1, data));
    ASSERT_TRUE(await(XMODEM_ACK));
    send({XMODEM_EOT_CHAR});
    EXPECT_EQ(read(), std::optional<U8>(XMODEM_NAK)) << "the copy of block 1 was answered";
    send({XMODEM_EOT_CHAR});
    EXPECT_TRUE(await(XMODEM_ACK));
  });
  Bytes got;
  EXPECT_TRUE(receive(&got));
  EXPECT_EQ(got, data);
}

TEST_F(Xmodem, TwoCansEndTheTransferOneDoesNot) {
  int nEnds = 0;
  auto fn = [](U32 u32Count, U8*, void* p) {
    if (u32Count == 0) ++*static_cast<int*>(p);
  };
  runPeer([&] {
    ASSERT_TRUE(await('C'));
    send(block(1, pattern(1024)));
    ASSERT_TRUE(await(XMODEM_ACK));
    send({XMODEM_CAN, 'x'});  // a lone CAN is passed over
    send(block(2, pattern(1024)));
    ASSERT_TRUE(await(XMODEM_ACK));
    send({XMODEM_CAN, XMODEM_CAN});
  });
  Bytes buffer(1024);
  S32 s32Size = 1024;
  EXPECT_FALSE(U_XMODEM_bReceive(2, buffer.data(), &s32Size, fn, &nEnds));
  EXPECT_EQ(nEnds, 1);
}

// A sender that cancelled with a single CAN and went away, before its first block: the receive
// ends within seconds, not after the start phase's two minutes of "C".
TEST_F(Xmodem, ACanAndASilentSecondEndTheStartPhase) {
  runPeer([&] {
    ASSERT_TRUE(await('C'));
    send({XMODEM_CAN});
  });
  const TICKS start = TEST_ticksNow();
  Bytes got;
  EXPECT_FALSE(receive(&got));
  EXPECT_LT(TEST_ticksNow() - start, 30000u);
  EXPECT_TRUE(got.empty());
  EXPECT_FALSE(U_XMODEM_bTakeCommandStart());
}

// The PC talks commands again where the sender's header belongs (it gave up on the transfer, or
// never started one): the receive ends at the "#", which it hands back, and leaves the rest of
// the command line in the queue.
TEST_F(Xmodem, ACommandWhereAHeaderBelongsEndsTheReceive) {
  struct Case {
    const char* pcName;
    bool bBlockFirst;
    Bytes line;
  };
  const Case aCases[] = {
      {"before the first block", false, {'\r', '#', 'T', '\r'}},
      {"between blocks", true, {'\r', '#', 'T', '\r'}},
      {"right after a CAN", false, {XMODEM_CAN, '#', 'T', '\r'}},
  };
  for (const Case& c : aCases) {
    SCOPED_TRACE(c.pcName);
    runPeer([&] {
      ASSERT_TRUE(await('C'));
      if (c.bBlockFirst) {
        send(block(1, pattern(1024)));
        ASSERT_TRUE(await(XMODEM_ACK));
      }
      send(c.line);
    });
    const TICKS start = TEST_ticksNow();
    Bytes got;
    EXPECT_FALSE(receive(&got));
    EXPECT_LT(TEST_ticksNow() - start, 30000u);
    peer.join();
    EXPECT_TRUE(U_XMODEM_bTakeCommandStart());
    EXPECT_FALSE(U_XMODEM_bTakeCommandStart()) << "taken once";
    U16 u16 = 0;
    ASSERT_EQ(L_QUEUE_Get(Q_RECEIVE_UART2, &u16), 0);
    EXPECT_EQ(u16, 'T');
    ASSERT_EQ(L_QUEUE_Get(Q_RECEIVE_UART2, &u16), 0);
    EXPECT_EQ(u16, '\r');
    U8 u8 = 0;
    while (L_QUEUE_Get(Q_TRANSMIT_UART2, &u8) == 0) {
    }
  }
}

TEST_F(Xmodem, SilenceBetweenBlocksEndsTheTransfer) {
  runPeer([&] {
    ASSERT_TRUE(await('C'));
    send(block(1, pattern(1024)));
    ASSERT_TRUE(await(XMODEM_ACK));
    // ... and the sender is gone.
  });
  const TICKS start = TEST_ticksNow();
  Bytes got;
  EXPECT_FALSE(receive(&got));
  EXPECT_GE(TEST_ticksNow() - start, 4900u);
  EXPECT_EQ(got.size(), 1024u);
}

// An EOT that the sender never confirms is not taken as the end of the stream.
// The NAK that asks to confirm an end is repeated while the line is silent, so a sender that
// threw the first one away still confirms.
TEST_F(Xmodem, EndIsAskedForAgainWhenTheNakWasLost) {
  runPeer([&] {
    ASSERT_TRUE(await('C'));
    send(block(1, pattern(1024)));
    ASSERT_TRUE(await(XMODEM_ACK));
    send({XMODEM_EOT_CHAR});
    ASSERT_TRUE(await(XMODEM_NAK));  // ... lost: no answer
    ASSERT_TRUE(await(XMODEM_NAK, 5000)) << "the NAK was not repeated";
    send({XMODEM_EOT_CHAR});
    EXPECT_TRUE(await(XMODEM_ACK));
  });
  Bytes got;
  EXPECT_TRUE(receive(&got));
  EXPECT_EQ(got.size(), 1024u);
}

TEST_F(Xmodem, UnconfirmedEndFailsWithCans) {
  runPeer([&] {
    ASSERT_TRUE(await('C'));
    send(block(1, pattern(1024)));
    ASSERT_TRUE(await(XMODEM_ACK));
    send({XMODEM_EOT_CHAR});
    ASSERT_TRUE(await(XMODEM_NAK));
    send({XMODEM_CAN});
    EXPECT_EQ(countCans(), 8);
  });
  Bytes got;
  EXPECT_FALSE(receive(&got));
}

TEST_F(Xmodem, ElevenBadBlocksInARowEndWithCans) {
  runPeer([&] {
    ASSERT_TRUE(await('C'));
    Bytes bad = block(1, pattern(1024));
    bad.back() ^= 1;
    for (int i = 0; i < 10; ++i) {
      send(bad);
      ASSERT_TRUE(await(XMODEM_NAK));
    }
    send(bad);
    EXPECT_EQ(countCans(), 8);
  });
  Bytes got;
  EXPECT_FALSE(receive(&got));
}

TEST_F(Xmodem, StreamLongerThanTheBufferEndsWithCans) {
  runPeer([&] {
    ASSERT_TRUE(await('C'));
    send(block(1, pattern(1024)));
    ASSERT_TRUE(await(XMODEM_ACK));
    send(block(2, pattern(1024)));
    EXPECT_EQ(countCans(), 8);
  });
  Bytes got;
  EXPECT_FALSE(receive(&got, 1024 + 512));
  EXPECT_EQ(got.size(), 1024u);
}

// ---- Sender.

TEST_F(Xmodem, SendsABufferInPaddedBlocks) {
  const Bytes data = pattern(1025, 2);
  Bytes copy = data;
  std::vector<Received> blocks;
  runPeer([&] {
    send({'C'});
    for (int i = 0; i < 2; ++i) {
      auto b = readBlock();
      ASSERT_TRUE(b);
      blocks.push_back(*b);
      send({XMODEM_ACK});
    }
    ASSERT_TRUE(await(XMODEM_EOT_CHAR));
    send({XMODEM_NAK});
    ASSERT_TRUE(await(XMODEM_EOT_CHAR));
    send({XMODEM_ACK});
  });
  EXPECT_TRUE(U_XMODEM_bTransmit(2, copy.data(), static_cast<S32>(copy.size()), nullptr, nullptr));
  peer.join();
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].u8Number, 1);
  EXPECT_EQ(blocks[1].u8Number, 2);
  EXPECT_EQ(Bytes(blocks[0].data.begin(), blocks[0].data.end()), Bytes(data.begin(), data.begin() + 1024));
  EXPECT_EQ(blocks[1].data[0], data[1024]);
  EXPECT_EQ(blocks[1].data[1], XMODEM_PAD);
  EXPECT_EQ(blocks[1].data[1023], XMODEM_PAD);
}

// A NAK is answered with the block again straight away, not after the whole reply wait (10 s).
TEST_F(Xmodem, SenderResendsABlockOnNak) {
  const Bytes data = pattern(1024, 3);
  Bytes copy = data;
  runPeer([&] {
    send({'C'});
    ASSERT_TRUE(readBlock());
    send({XMODEM_NAK});
    const auto again = readBlock(6000);
    ASSERT_TRUE(again) << "no resend within 6 s of the NAK";
    EXPECT_EQ(again->u8Number, 1);
    EXPECT_EQ(again->data, data);
    send({XMODEM_ACK});
    ASSERT_TRUE(await(XMODEM_EOT_CHAR));
    send({XMODEM_ACK});
  });
  EXPECT_TRUE(U_XMODEM_bTransmit(2, copy.data(), static_cast<S32>(copy.size()), nullptr, nullptr));
}

TEST_F(Xmodem, EmptyBlockSourceGoesStraightToTheEnd) {
  runPeer([&] {
    send({'C'});
    ASSERT_EQ(read(), XMODEM_EOT_CHAR);
    send({XMODEM_ACK});
  });
  Bytes buffer(1024);
  EXPECT_TRUE(U_XMODEM_bTransmit(2, buffer.data(), 0, [](U8*, void*) -> U32 { return 0; }, nullptr));
}

// A receiver that takes EOT as the end only after a second of silence (lrzsz's rx) answers just
// after that second: the end still counts as acknowledged. A receiver that never answers fails
// the transfer.
TEST_F(Xmodem, EndAcknowledgedAfterTheReceiversSilentSecondCounts) {
  for (const bool bAnswers : {true, false}) {
    runPeer([&] {
      send({'C'});
      ASSERT_EQ(read(), XMODEM_EOT_CHAR);
      std::this_thread::sleep_for(std::chrono::milliseconds(1200));  // the receiver's silence check
      if (bAnswers) send({XMODEM_ACK});
    });
    Bytes buffer(1024);
    EXPECT_EQ(U_XMODEM_bTransmit(2, buffer.data(), 0, [](U8*, void*) -> U32 { return 0; }, nullptr),
              bAnswers ? TRUE : FALSE);
    peer.join();
  }
}

// Block numbers wrap after 255; a block source is asked again after a short last block.
TEST_F(Xmodem, BlockNumbersWrap) {
  struct Source {
    int nLeft = 257;
  } source;
  auto fn = [](U8* pu8, void* p) -> U32 {
    auto* s = static_cast<Source*>(p);
    if (s->nLeft == 0) return 0;
    --s->nLeft;
    pu8[0] = static_cast<U8>(s->nLeft);
    return 1;
  };
  std::vector<U8> numbers;
  runPeer([&] {
    send({'C'});
    for (int i = 0; i < 257; ++i) {
      auto b = readBlock();
      ASSERT_TRUE(b);
      numbers.push_back(b->u8Number);
      send({XMODEM_ACK});
    }
    ASSERT_EQ(read(), XMODEM_EOT_CHAR);
    send({XMODEM_ACK});
  });
  Bytes buffer(1024);
  EXPECT_TRUE(U_XMODEM_bTransmit(2, buffer.data(), 0, fn, &source));
  peer.join();
  ASSERT_EQ(numbers.size(), 257u);
  EXPECT_EQ(numbers[254], 255);
  EXPECT_EQ(numbers[255], 0);
  EXPECT_EQ(numbers[256], 1);
}

TEST_F(Xmodem, SenderStopsOnCan) {
  runPeer([&] {
    send({'x', 'C'});
    ASSERT_TRUE(readBlock());
    send({XMODEM_CAN});
  });
  Bytes data = pattern(4096);
  EXPECT_FALSE(U_XMODEM_bTransmit(2, data.data(), static_cast<S32>(data.size()), nullptr, nullptr));
}

}  // namespace
