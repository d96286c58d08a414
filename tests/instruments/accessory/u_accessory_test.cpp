// Accessory register bus: request bytes and register packing in both byte orders, the frame
// check, the messages to the communication task, and the code download block by block with
// its resends against a scripted accessory that answers as the communication task would.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

#include "instruments/accessory/u_accessory.h"
#include "platform/host_root.h"
#include "system/fourcharid.h"
#include "system/task_layer_env.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_tables.h"

namespace {

// Requests are taken from kComm, and replies come back on kHost. Where a test uses kHost + 1 it
// checks the message's reply field and sends nothing there.
constexpr MBOX kComm = M_ACC_COMM;
constexpr MBOX kHost = M_ACC_REPLY;

// Registers travel high byte first, so bytes 0x12 0x34 read as 0x1234 whatever the host's own byte
// order.
U16 Be16(const U8* p) { return static_cast<U16>(p[0] << 8 | p[1]); }

// The communication task's mailbox is left unpublished here, because one test checks the wait for
// it. Fixtures that need it at once call PublishComm themselves.
class RegisterBus : public ::testing::Test {
 protected:
  void SetUp() override {
    TEST_sUseFreshRoot();
    InitTaskLayerAndDatabase();
  }
  static void PublishComm() {
    H_DATABASE_bUpdateEverythingU32(FCID_TACC, kComm, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
  }
  // Gives up after 5000 ticks and returns null, so a message that was not sent fails the caller's
  // assertion instead of hanging the test.
  static MSG_SEND_2_ACCESSORY* Take(MBOX mbox) {
    return static_cast<MSG_SEND_2_ACCESSORY*>(L_MBOX_ReceiveWaitTicks(mbox, 5000));
  }
  // Transmit and receive pointers name the same buffer in these messages, so it is freed through
  // one of them; freeing both would free it twice.
  static void Release(MSG_SEND_2_ACCESSORY* pMsg) {
    H_MEMORY_vFree(pMsg->pu8Receive);
    H_MEMORY_vFree(pMsg);
  }
};

// A write request is address, function 16, start register, register count, and the number of data
// bytes, followed by the data from byte 7. For 4 registers from start 0 the byte count is 2 * 4 =
// 8, and address 0x1234 is cut to 0x34.
TEST_F(RegisterBus, WriteRequestAndRegisterValues) {
  U8* pu8 = U_ACCESSORY_pu8GetTxMessageBuffer(4, 0x1234);  // the low byte is the bus address
  ASSERT_NE(pu8, nullptr);
  const U8 header[] = {0x34, 16, 0, 0, 0x00, 0x04, 8};
  EXPECT_EQ(0, std::memcmp(pu8, header, sizeof header));
  // Register n starts at byte 7 + 2 * n. Register 0 therefore fills bytes 7 and 8, and the 32-bit
  // value at register 1 fills bytes 9 to 12, high word first.
  U_ACCESSORY_vInsertRegister(pu8, 0, 0x1122);
  U_ACCESSORY_vInsertRegister32(pu8, 1, 0x40490FDB);
  volatile float f = -2.5f;  // 0xC0200000
  U_ACCESSORY_vInsertRegisterFloat(pu8, 3, &f);
  const U8 values[] = {0x11, 0x22, 0x40, 0x49, 0x0F, 0xDB, 0xC0, 0x20};
  EXPECT_EQ(0, std::memcmp(pu8 + 7, values, sizeof values));
  H_MEMORY_vFree(pu8);
  // A negative register count yields no buffer at all, so a caller has to check for null before
  // inserting registers.
  EXPECT_EQ(U_ACCESSORY_pu8GetTxMessageBuffer(-1, 1), nullptr);

  // Image bytes onto registers: as they are for a big-endian destination, pairs exchanged
  // otherwise; a count of 0 copies nothing.
  const U8 image[] = {0x11, 0x22, 0x33, 0x44};
  // The 11 expected bytes are the 7 header bytes, which must stay untouched, and two registers.
  // The start index moves the destination but not the source: with start 1 and count 1 the first
  // image pair, 0x11 0x22, lands in bytes 9 and 10. The value 7 is neither named byte order and is
  // handled like little-endian.
  struct Case {
    DESTINATION_ENDIAN_MODE eEndian;
    int nStart, nCount;
    U8 expected[11];
  } cases[] = {
      {DESTINATION_BIG_ENDIAN, 0, 2, {0, 0, 0, 0, 0, 0, 0, 0x11, 0x22, 0x33, 0x44}},
      {DESTINATION_LITTLE_ENDIAN, 0, 2, {0, 0, 0, 0, 0, 0, 0, 0x22, 0x11, 0x44, 0x33}},
      {static_cast<DESTINATION_ENDIAN_MODE>(7), 1, 1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0x22, 0x11}},
      {DESTINATION_BIG_ENDIAN, 0, 0, {}},
  };
  for (const Case& c : cases) {
    U8 buffer[11] = {};
    U_ACCESSORY_vStuffBuffer(buffer, image, c.nStart, c.nCount, c.eEndian);
    EXPECT_EQ(0, std::memcmp(buffer, c.expected, sizeof buffer)) << c.eEndian << " " << c.nStart;
  }
}

TEST_F(RegisterBus, ReplyValuesGoodRepliesAndTheFrameCheck) {
  // In a read reply the registers begin at byte 3, after address, function and byte count, not at
  // byte 7 as in a write request. Register 2 is therefore bytes 7 and 8, 0xFFFE.
  U8 reply[] = {0x21, 3, 6, 0x40, 0x49, 0x0F, 0xDB, 0xFF, 0xFE};
  EXPECT_EQ(U_ACCESSORY_vExtractRegister(reply, 0), 0x4049);
  EXPECT_EQ(U_ACCESSORY_vExtractRegister(reply, 2), 0xFFFE);
  EXPECT_EQ(U_ACCESSORY_vExtractRegister32(reply, 0), 0x40490FDBu);
  EXPECT_FLOAT_EQ(U_ACCESSORY_vExtractRegisterFloat(reply, 0), 3.14159274f);

  // A reply is good when two independent conditions hold: the transfer reported no error, and the
  // function byte has its top bit clear. 0x90 is 16 with 0x80 set, so it fails although the
  // transfer itself succeeded.
  struct Case {
    ACC_COMM_ERROR error;
    U8 function;
    BOOLEAN good;
  } cases[] = {{ERROR_NO_ERROR, 16, TRUE},
               {ERROR_NO_ERROR, 3, TRUE},
               {ERROR_NO_ERROR, 0x90, FALSE},  // the accessory refused function 16
               {ERROR_TIMEOUT, 16, FALSE},
               {ERROR_LRC, 16, FALSE}};
  for (const Case& c : cases) {
    U8 bytes[3] = {1, c.function, 0};
    MSG_SEND_2_ACCESSORY msg{};
    msg.pu8Receive = bytes;
    msg.error = c.error;
    EXPECT_EQ(U_ACCESSORY_bTransmitGood(&msg), c.good) << c.error << " " << int(c.function);
  }

  U8 two[] = {0x01, 0x02};
  // The result is the negated byte sum in full 32-bit width: 1 + 2 = 3 gives 0xFFFFFFFD. Whoever
  // puts it in a frame has to take the low byte, as the next check does: 1 + 3 + 0x0A = 0x0E, and
  // 0x100 - 0x0E = 0xF2.
  EXPECT_EQ(U_ACCESSORY_u32CalculateLRC(two, 2), 0xFFFFFFFDu);
  EXPECT_EQ(U_ACCESSORY_u32CalculateLRC(two, 0), 0u);
  U8 frame[] = {0x01, 0x03, 0x00, 0x00, 0x00, 0x0A};  // read ten registers of accessory 1
  EXPECT_EQ(U_ACCESSORY_u32CalculateLRC(frame, sizeof frame) & 0xFF, 0xF2u);
  std::vector<U8> big(70000, 0xFF);  // the byte sum passes 16 bits
  EXPECT_EQ(U_ACCESSORY_u32CalculateLRC(big.data(), static_cast<U32>(big.size())), 0u - 70000u * 255u);
}

TEST_F(RegisterBus, MessagesToTheCommunicationTask) {
  U8* pu8 = U_ACCESSORY_pu8GetTxMessageBuffer(3, 0x21);
  // Sending hands the buffer over with the message, so the test does not free pu8 itself; Release
  // does that at the end, after the message has been sent twice.
  U_ACCESSORY_vSendTransmitMessage(pu8, 7, 8, kComm, kHost);
  MSG_SEND_2_ACCESSORY* pMsg = Take(kComm);
  ASSERT_NE(pMsg, nullptr);
  EXPECT_EQ(pMsg->header.Cmd, CMD_ID_SEND_2_ACCESSORY);
  EXPECT_EQ(pMsg->pu8Transmit, pu8);
  EXPECT_EQ(pMsg->pu8Receive, pu8);
  // Three registers make 7 + 2 * 3 = 13 bytes. The caller gives no length: it follows from the
  // register count already in the buffer.
  EXPECT_EQ(pMsg->u32TxCount, 13u);
  EXPECT_EQ(pMsg->u32RxCount, 13u);
  EXPECT_EQ(pMsg->error, ERROR_NO_ERROR);
  EXPECT_EQ(pMsg->replyMailbox, kHost);
  EXPECT_EQ(pMsg->private1, 7u);
  EXPECT_EQ(pMsg->private2, 8u);
  // A message got back goes out again with its outcome cleared.
  pMsg->error = ERROR_TIMEOUT;
  // The same message and buffer are used again, so an old timeout left in the error field would
  // look like the outcome of the new transfer. The reply mailbox is replaced as well.
  U_ACCESSORY_vSend2Accessory(pMsg, kComm, kHost + 1);
  pMsg = Take(kComm);
  ASSERT_NE(pMsg, nullptr);
  EXPECT_EQ(pMsg->error, ERROR_NO_ERROR);
  EXPECT_EQ(pMsg->replyMailbox, kHost + 1);
  Release(pMsg);

  U_ACCESSORY_vSendReceiveMessage(1, 2, kComm, kHost, 0x0102, 4, 0x21);
  pMsg = Take(kComm);
  ASSERT_NE(pMsg, nullptr);
  const U8 request[] = {0x21, 3, 0x01, 0x02, 0x00, 0x04};
  EXPECT_EQ(0, std::memcmp(pMsg->pu8Transmit, request, sizeof request));
  // Only 6 bytes go out, but the reply is written over the request in the same buffer, so the
  // buffer has to be sized for the larger receive count, 7 + 2 * 4 = 15.
  EXPECT_EQ(pMsg->u32TxCount, 6u);
  EXPECT_EQ(pMsg->u32RxCount, 15u);  // room for the reply's 8 register bytes
  EXPECT_EQ(pMsg->pu8Receive, pMsg->pu8Transmit);
  Release(pMsg);
  // A negative count must leave the mailbox empty; a message without a usable buffer would
  // otherwise reach the communication task.
  U_ACCESSORY_vSendReceiveMessage(1, 2, kComm, kHost, 0, -2, 0x21);  // no such request
  EXPECT_EQ(L_MBOX_Receive(kComm), nullptr);
}

TEST_F(RegisterBus, MailboxFetchWaitsUntilTheTaskPublishesIt) {
  // The delay makes it likely that the fetch starts while nothing is published, so that it has to
  // wait. The thread must be joined before it goes out of scope, or the program terminates.
  std::thread publisher([] {
    L_CLOCK_Sleep(100);
    PublishComm();
  });
  EXPECT_EQ(U_ACCESSORY_mboxFetchAccessoryTaskMailbox(), kComm);
  publisher.join();
}

// ---- Download --------------------------------------------------------------------------------

// One request the accessory saw.
struct Request {
  // A copy of the request, taken because the reply is written into the message's own buffer.
  // Start, Count and Reg assume the write layout: start in bytes 2 and 3, count in 4 and 5,
  // registers from byte 7.
  std::vector<U8> bytes;
  U32 u32TxCount = 0;
  U32 private1 = 0;
  U32 private2 = 0;
  U16 Start() const { return Be16(&bytes[2]); }
  U16 Count() const { return Be16(&bytes[4]); }
  U16 Reg(int i) const { return Be16(&bytes[7 + 2 * i]); }
};

// What the accessory does with the n-th request (from 0): answer, refuse, or not be heard.
enum class Answer { Ok, Refuse, Timeout };

// The communication task and the accessory behind it: takes the requests from its mailbox,
// records them, writes the reply over the request and returns the message.
class ScriptedAccessory {
 public:
  // The thread starts in the constructor's body, when the script, stop flag, mutex and list it
  // uses are already constructed.
  explicit ScriptedAccessory(std::function<Answer(size_t)> script) : m_script(std::move(script)) {
    m_thread = std::thread([this] { Run(); });
  }
  // Run looks at the flag at least after each 20-tick wait, so the join ends soon. Joining here
  // also keeps a later accessory on the same mailbox from competing with this one for requests.
  ~ScriptedAccessory() {
    m_stop = true;
    m_thread.join();
  }
  // Returns a copy under the lock, since the thread may append while the test is reading.
  std::vector<Request> Requests() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
  }

 private:
  void Run() {
    while (!m_stop) {
      auto* pMsg = static_cast<MSG_SEND_2_ACCESSORY*>(L_MBOX_ReceiveWaitTicks(kComm, 20));
      if (pMsg == nullptr) continue;
      Request r;
      // Copied before the answer is written: a refusal changes the function byte in this buffer,
      // and the record has to show what was sent.
      r.bytes.assign(pMsg->pu8Transmit, pMsg->pu8Transmit + pMsg->u32TxCount);
      r.u32TxCount = pMsg->u32TxCount;
      r.private1 = pMsg->private1;
      r.private2 = pMsg->private2;
      size_t n;
      {
        // The index and the entry are taken under one lock. Recording comes before the reply is
        // sent, so a test that has received a reply finds its request in Requests(). The index
        // counts on through all downloads this accessory serves.
        std::lock_guard<std::mutex> lock(m_mutex);
        n = m_requests.size();
        m_requests.push_back(r);
      }
      const Answer answer = m_script(n);
      if (answer == Answer::Timeout) {
        // Only the error field tells of a timeout; the buffer still holds the request, whose
        // function byte would pass as a good reply.
        pMsg->error = ERROR_TIMEOUT;
      } else {
        // A write reply echoes address, function, start and count.
        pMsg->pu8Receive[1] = static_cast<U8>(r.bytes[1] | (answer == Answer::Refuse ? 0x80 : 0));
        pMsg->error = ERROR_NO_ERROR;
      }
      // From here the message belongs to the receiver, which may free it or send it again, so
      // nothing may touch pMsg afterwards.
      L_MBOX_Send(pMsg->replyMailbox, pMsg, NORMAL_PRIORITY, 0);
    }
  }

  std::function<Answer(size_t)> m_script;
  std::atomic<bool> m_stop{false};
  std::mutex m_mutex;
  std::vector<Request> m_requests;
  std::thread m_thread;
};

class CodeDownload : public RegisterBus {
 protected:
  // The start call is given the host's mailbox but not the communication task's, so that one is
  // published before any download begins.
  void SetUp() override {
    RegisterBus::SetUp();
    PublishComm();
  }
  // Bytes count up from 1 and wrap to 0 after 255. The downloaded images have at most 190 bytes,
  // so each byte value occurs once and a shifted or repeated block shows up in the comparison.
  static std::vector<U8> Image(size_t n) {
    std::vector<U8> image(n);
    std::iota(image.begin(), image.end(), U8{1});
    return image;
  }
  // Runs a download as its host task would; the steps' results in order.
  static std::vector<E_STATUS> Run(std::vector<U8>& image, DESTINATION_ENDIAN_MODE eEndian, U32 u32FirstWord = 0x12345678) {
    // Each reply is passed to U_ACCESSORY_eProcessProgramming, which sends the next request or a
    // resend while it returns DOWNLOAD_RUNNING. The list therefore holds one result per reply, bad
    // replies included, and its last entry is the outcome. A missing reply ends the loop early.
    std::vector<E_STATUS> results;
    void* pCtl = U_ACCESSORY_pvStartCodeDownload(0x42, image.data(), static_cast<U32>(image.size()), kHost,
                                                 u32FirstWord, 0xC0DE, eEndian);
    EXPECT_NE(pCtl, nullptr);
    if (pCtl == nullptr) return results;
    for (;;) {
      auto* pMsg = static_cast<MSG_SEND_2_ACCESSORY*>(L_MBOX_ReceiveWaitTicks(kHost, 10000));
      EXPECT_NE(pMsg, nullptr) << "no reply";
      if (pMsg == nullptr) return results;
      EXPECT_EQ(pMsg->private1, 0xC0DEu);
      results.push_back(U_ACCESSORY_eProcessProgramming(pCtl, pMsg));
      if (results.back() != DOWNLOAD_RUNNING) return results;
    }
  }
  // The image bytes a block's registers carry from register first on, as the destination
  // expects them.
  static std::vector<U8> Carried(const Request& r, int first, DESTINATION_ENDIAN_MODE eEndian) {
    std::vector<U8> bytes;
    // Starting at first leaves out the registers that are not image data: the sequence, and in
    // block 0 also the first word. For little-endian, register 0x0201 gives back the bytes 0x01
    // 0x02.
    for (int i = first; i < r.Count(); ++i) {
      const U16 u16 = r.Reg(i);
      if (eEndian == DESTINATION_BIG_ENDIAN) {
        bytes.push_back(static_cast<U8>(u16 >> 8));
        bytes.push_back(static_cast<U8>(u16));
      } else {
        bytes.push_back(static_cast<U8>(u16));
        bytes.push_back(static_cast<U8>(u16 >> 8));
      }
    }
    return bytes;
  }
  // The request that precedes block 0: one register, value 2, written to register 5, in 7 + 2 = 9
  // bytes. Its second private value is 0.
  static void ExpectSwitch(const Request& r) {
    EXPECT_EQ(r.bytes[0], 0x42);
    EXPECT_EQ(r.bytes[1], 16);
    EXPECT_EQ(r.Start(), 5);
    EXPECT_EQ(r.Count(), 1);
    EXPECT_EQ(r.Reg(0), 2);
    EXPECT_EQ(r.u32TxCount, 9u);
    EXPECT_EQ(r.private1, 0xC0DEu);
    EXPECT_EQ(r.private2, 0u);
  }
  static void ExpectBlock(const Request& r, U16 u16Sequence, const std::vector<U8>& expected,
                          DESTINATION_ENDIAN_MODE eEndian, int firstImageRegister = 1) {
    EXPECT_EQ(r.Start(), 16);
    EXPECT_EQ(r.Reg(0), u16Sequence);
    EXPECT_EQ(r.bytes[6], 2 * r.Count());
    EXPECT_EQ(r.u32TxCount, 7u + 2 * r.Count());
    // Carried reads up to the request's own register count, so a block with too many or too few
    // registers fails here as well as one with wrong bytes.
    EXPECT_EQ(Carried(r, firstImageRegister, eEndian), expected) << "sequence " << std::hex << u16Sequence;
  }
};

TEST_F(CodeDownload, BlocksOfEachImageSizeInBothByteOrders) {
  ScriptedAccessory accessory([](size_t) { return Answer::Ok; });
  // After the 60 bytes of block 0, blocks of 64 go out while more than 64 bytes remain; the rest
  // forms the last block, whose sequence has 0x8000 added. With 190 bytes, 130 remain: 64, 64,
  // then 2 under 0x8003. With 60 nothing remains, yet an empty last block is still sent.
  struct Case {
    size_t size;
    DESTINATION_ENDIAN_MODE eEndian;
    std::vector<U16> sequences;  // of the blocks after block 0
  } cases[] = {
      {60, DESTINATION_LITTLE_ENDIAN, {0x8001}},       // block 0 and an empty last block
      {124, DESTINATION_BIG_ENDIAN, {0x8001}},         // 64 bytes left are the last block
      {188, DESTINATION_LITTLE_ENDIAN, {1, 0x8002}},   // one data block, then the last 64
      {190, DESTINATION_BIG_ENDIAN, {1, 2, 0x8003}},   // two data blocks, a last one of 2 bytes
  };
  // One accessory serves all cases and its list keeps growing, so seen marks where the current
  // case's requests begin.
  size_t seen = 0;
  for (const Case& c : cases) {
    std::vector<U8> image = Image(c.size);
    const std::vector<E_STATUS> results = Run(image, c.eEndian);
    ASSERT_FALSE(results.empty());
    EXPECT_EQ(results.back(), DOWNLOAD_SUCCESS) << c.size;
    const std::vector<Request> all = accessory.Requests();
    const std::vector<Request> r(all.begin() + static_cast<long>(seen), all.end());
    seen = all.size();
    ASSERT_EQ(r.size(), 2 + c.sequences.size()) << c.size;
    ExpectSwitch(r[0]);
    // Block 0: sequence 0, the first word (registers 1 and 2), image bytes 0 to 59.
    EXPECT_EQ(r[1].Count(), 33);
    // The first word follows the byte order by exchanging its two registers, while the value
    // within each register stays readable: 0x12345678 goes out as 0x5678, 0x1234 for
    // little-endian. Image bytes are exchanged within a register instead.
    const bool bBig = c.eEndian == DESTINATION_BIG_ENDIAN;
    EXPECT_EQ(r[1].Reg(1), bBig ? 0x1234 : 0x5678) << c.size;
    EXPECT_EQ(r[1].Reg(2), bBig ? 0x5678 : 0x1234) << c.size;
    ExpectBlock(r[1], 0, std::vector<U8>(image.begin(), image.begin() + 60), c.eEndian, 3);
    size_t at = 60;
    for (size_t k = 0; k < c.sequences.size(); ++k) {
      // Every block but the last carries 64 bytes; the last takes what is left, which is 0 for the
      // 60-byte image.
      const size_t n = k + 1 < c.sequences.size() ? 64 : c.size - at;
      ExpectBlock(r[2 + k], c.sequences[k], std::vector<U8>(image.begin() + static_cast<long>(at),
                                                            image.begin() + static_cast<long>(at + n)),
                  c.eEndian);
      at += n;
    }
  }
  // Little-endian: image bytes 0x01 0x02 go out as register 0x0201.
  EXPECT_EQ(accessory.Requests()[1].Reg(3), 0x0201);
}

TEST_F(CodeDownload, BadRepliesAreResentTwicePerStep) {
  // Requests: 0 switch, 1 block 0 refused, 2 block 0 again, 3 data block not heard, 4 the same
  // data block, 5 last block refused, 6 refused again, 7 the last block taken.
  ScriptedAccessory accessory([](size_t n) {
    // Four replies are bad in all, more than one step survives, but no step gets more than two.
    // The download succeeds only if the count of resends starts again with each step.
    if (n == 1 || n == 5 || n == 6) return Answer::Refuse;
    if (n == 3) return Answer::Timeout;
    return Answer::Ok;
  });
  std::vector<U8> image = Image(188);
  const std::vector<E_STATUS> results = Run(image, DESTINATION_BIG_ENDIAN);
  ASSERT_EQ(results.size(), 8u);
  EXPECT_EQ(results.back(), DOWNLOAD_SUCCESS);
  const std::vector<Request> r = accessory.Requests();
  ASSERT_EQ(r.size(), 8u);
  // Comparing all bytes also shows that the 0x80 a refusal puts into the function byte does not go
  // out with the resend.
  for (int i : {1, 2}) EXPECT_EQ(r[i].bytes, r[1].bytes) << "block 0 again from the start: " << i;
  EXPECT_EQ(r[3].Reg(0), 1);
  EXPECT_EQ(r[4].bytes, r[3].bytes) << "the same block with the same sequence";
  for (int i : {5, 6, 7}) {
    EXPECT_EQ(r[i].Reg(0), 0x8002);
    EXPECT_EQ(r[i].bytes, r[5].bytes);
  }
}

// A step is sent once and resent twice, so its third bad reply is final. The expected counts are
// the good requests before it plus three: 0 + 3, 1 + 3 and 2 + 3.
TEST_F(CodeDownload, ThirdBadReplyEndsTheDownload) {
  struct Case {
    const char* name;
    std::function<Answer(size_t)> script;
    size_t requests;
  } cases[] = {
      {"switch never taken", [](size_t) { return Answer::Refuse; }, 3},
      {"block 0 never heard", [](size_t n) { return n == 0 ? Answer::Ok : Answer::Timeout; }, 4},
      {"last block refused", [](size_t n) { return n < 2 ? Answer::Ok : Answer::Refuse; }, 5},
  };
  for (const Case& c : cases) {
    // A new accessory for each case makes the script's request index start from 0 again.
    ScriptedAccessory accessory(c.script);
    std::vector<U8> image = Image(60);
    const std::vector<E_STATUS> results = Run(image, DESTINATION_LITTLE_ENDIAN);
    ASSERT_FALSE(results.empty()) << c.name;
    EXPECT_EQ(results.back(), DOWNLOAD_FAIL) << c.name;
    EXPECT_EQ(accessory.Requests().size(), c.requests) << c.name;
  }
}

TEST_F(CodeDownload, ImagesTheBlocksCannotCarryAreRefused) {
  std::vector<U8> image = Image(62);
  // 58 bytes cannot fill the 60 image bytes of block 0, and 61 would leave half a register. The
  // null image is tried with 62, an even size above 60, so the pointer alone is the reason for its
  // refusal.
  EXPECT_EQ(U_ACCESSORY_pvStartCodeDownload(1, image.data(), 58, kHost, 0, 1, DESTINATION_BIG_ENDIAN), nullptr);
  EXPECT_EQ(U_ACCESSORY_pvStartCodeDownload(1, image.data(), 61, kHost, 0, 1, DESTINATION_BIG_ENDIAN), nullptr);
  EXPECT_EQ(U_ACCESSORY_pvStartCodeDownload(1, nullptr, 62, kHost, 0, 1, DESTINATION_BIG_ENDIAN), nullptr);
  // The buffer holds just 62 bytes, so the size has to be refused before the image is read.
  EXPECT_EQ(U_ACCESSORY_pvStartCodeDownload(1, image.data(), ACCESSORY_MAX_IMAGE_BYTES + 2, kHost, 0, 1,
                                            DESTINATION_BIG_ENDIAN),
            nullptr);
  EXPECT_EQ(L_MBOX_Receive(kComm), nullptr) << "nothing was sent";
}

}  // namespace
