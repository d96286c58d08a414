// Mailboxes: priority order, the wake-up rule, acknowledged requests, waits and the dump.
#include <gtest/gtest.h>

#include <atomic>
#include <regex>

#include "system/message.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_clock.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_queue.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_task.h"
#include "tl_fixture.h"

namespace {

struct MSG_TEST {
  GENERIC_MESSAGE hdr;
  int tag;
  int answer;
};

MSG_TEST *newMessage(int tag) {
  MSG_TEST *msg = static_cast<MSG_TEST *>(H_MEMORY_pvCalloc(1, sizeof(MSG_TEST)));
  msg->hdr.Cmd = CMD_ID_NEW_DATA;
  msg->tag = tag;
  return msg;
}

class Mbox : public ::testing::Test {
 protected:
  void SetUp() override { tl_initLayer(); }
};
}  // namespace

TEST_F(Mbox, PriorityOrderAndOnlyTheFirstSendSignals) {
  ASSERT_EQ(L_MBOX_DefineSema(M_STARTUP, SEMA_MBOX_STARTUP), 0);
  const struct {
    PRIORITY priority;
    int tag;
  } sends[] = {{3, 1}, {1, 2}, {3, 3}, {2, 4}};
  for (const auto &send : sends) {
    ASSERT_EQ(L_MBOX_Send(M_STARTUP, newMessage(send.tag), send.priority, 0), 0);
    if (send.tag == 1) {
      EXPECT_EQ(L_SEMA_GetWaitingTaskID(SEMA_MBOX_STARTUP), -lsSEMA_DONE);
      ASSERT_EQ(L_SEMA_WaitTicks(SEMA_MBOX_STARTUP, 0), 0);
    } else {
      EXPECT_EQ(L_SEMA_GetWaitingTaskID(SEMA_MBOX_STARTUP), -lsSEMA_PENDING) << send.tag;
    }
  }
  for (int expected : {2, 4, 1, 3}) {
    MSG_TEST *msg = static_cast<MSG_TEST *>(L_MBOX_Receive(M_STARTUP));
    ASSERT_NE(msg, nullptr);
    EXPECT_EQ(msg->tag, expected);
    EXPECT_EQ(msg->hdr.msghdr.task, MAIN_THREAD_TASK);
    H_MEMORY_vDumpMail(msg);
  }
  EXPECT_EQ(L_MBOX_Receive(M_STARTUP), nullptr);
  // Empty again: the next message signals again.
  L_MBOX_Send(M_STARTUP, newMessage(5), 3, 0);
  EXPECT_EQ(L_SEMA_GetWaitingTaskID(SEMA_MBOX_STARTUP), -lsSEMA_DONE);
}

TEST_F(Mbox, InvalidNumbers) {
  MSG_TEST *msg = newMessage(1);
  for (MBOX m : {0, -1, 82}) {
    EXPECT_EQ(L_MBOX_Send(m, msg, 3, 0), -lsMBOX_INVALID) << m;
    EXPECT_EQ(L_MBOX_Receive(m), nullptr) << m;
    EXPECT_EQ(L_MBOX_ReceiveWait(m), nullptr) << m;
    EXPECT_EQ(L_MBOX_DefineSema(m, 5), -lsMBOX_INVALID) << m;
  }
  EXPECT_EQ(L_MBOX_DefineSema(5, 318), -lsSEMA_INVALID);
  EXPECT_EQ(L_MBOX_DefineSema(5, -1), -lsSEMA_INVALID);
  EXPECT_EQ(L_MBOX_DefineSema(5, 0), 0);
  EXPECT_EQ(L_MBOX_SendWait(5, msg, 3, 0), -lsSEMA_INVALID);  // no way to learn of the answer
  EXPECT_EQ(L_MBOX_Receive(5), nullptr);                      // and nothing was sent
}

TEST_F(Mbox, SendWaitGetsTheAnswerInTheSameRecord) {
  ASSERT_EQ(L_MBOX_DefineSema(M_VIEW, SEMA_MBOX_VIEW), 0);
  tl_setTaskBody(3, [] {
    for (;;) {
      if (L_SEMA_Wait(SEMA_MBOX_VIEW) != 0) return;
      while (MSG_TEST *msg = static_cast<MSG_TEST *>(L_MBOX_Receive(M_VIEW))) {
        msg->answer = msg->tag * 10;
        H_MEMORY_vDumpMail(msg);
      }
    }
  });
  ASSERT_EQ(L_TASK_Start(3), 0);
  for (int round = 1; round <= 20; ++round) {
    MSG_TEST *msg = newMessage(round);
    L_SEMA_Signal(200);  // a stale signal is withdrawn by the send
    ASSERT_EQ(L_MBOX_SendWait(M_VIEW, msg, 3, 200), 0);
    EXPECT_EQ(msg->answer, round * 10);
    EXPECT_EQ(msg->hdr.msghdr.sema, 0);  // the acknowledgement is given once
    tl_clearLog();
    H_MEMORY_vFree(msg);  // still the sender's: not freed by the receiver
    EXPECT_TRUE(tl_logLines().empty());
  }
}

TEST_F(Mbox, SendWaitTicksTimesOutWithoutReceiver) {
  MSG_TEST *msg = newMessage(1);
  EXPECT_EQ(L_MBOX_SendWaitTicks(M_MENU, msg, 3, 201, 50), -lsTIMEOUT);
  EXPECT_EQ(L_MBOX_Receive(M_MENU), msg);
}

// A sender that gave up waiting takes the acknowledgement back: the late receiver then frees
// the record and signals nothing; once given, an acknowledgement can no longer be withdrawn.
TEST_F(Mbox, WithdrawnAcknowledgementIsNeverSignalledAndTheReceiverFrees) {
  MSG_TEST *msg = newMessage(1);
  EXPECT_EQ(L_MBOX_SendWaitTicks(M_MENU, msg, 3, 201, 10), -lsTIMEOUT);
  EXPECT_TRUE(L_MBOX_bWithdrawAck(msg));
  H_MEMORY_vDumpMail(L_MBOX_Receive(M_MENU));
  EXPECT_EQ(L_SEMA_GetWaitingTaskID(201), -lsSEMA_PENDING);
  EXPECT_EQ(newMessage(2), msg);  // freed by the receiver

  MSG_TEST *answered = newMessage(3);
  L_MBOX_Send(M_MENU, answered, 3, 201);
  H_MEMORY_vDumpMail(L_MBOX_Receive(M_MENU));
  EXPECT_FALSE(L_MBOX_bWithdrawAck(answered));  // too late: the record is the sender's
  EXPECT_EQ(L_SEMA_GetWaitingTaskID(201), -lsSEMA_DONE);
}

TEST_F(Mbox, DumpMailWithoutAcknowledgementFrees) {
  MSG_TEST *msg = newMessage(1);
  L_MBOX_Send(M_NAV, msg, 3, 0);
  H_MEMORY_vDumpMail(L_MBOX_Receive(M_NAV));
  EXPECT_EQ(newMessage(2), msg);  // the same block is free again
}

TEST_F(Mbox, BlockingReceives) {
  const U64 before = L_CLOCK_qwGetTimeInTicks();
  EXPECT_EQ(L_MBOX_ReceiveWaitTicks(M_PING, 80), nullptr);
  EXPECT_GE(L_CLOCK_qwGetTimeInTicks() - before, 80u);
  std::atomic<void *> got{nullptr};
  tl_setTaskBody(23, [&] { got = L_MBOX_ReceiveWait(M_PING); });
  ASSERT_EQ(L_TASK_Start(23), 0);
  L_CLOCK_Sleep(20);
  MSG_TEST *msg = newMessage(7);
  ASSERT_EQ(L_MBOX_Send(M_PING, msg, 3, 0), 0);
  EXPECT_TRUE(tl_waitFor([&] { return got.load() == msg; }));
  L_MBOX_Send(M_PING, newMessage(8), 3, 0);
  EXPECT_NE(L_MBOX_ReceiveWaitSeconds(M_PING, 20), nullptr);
}

TEST_F(Mbox, DumpFormat) {
  L_MBOX_DefineSema(M_STARTUP, SEMA_MBOX_STARTUP);
  L_MBOX_Send(M_STARTUP, newMessage(1), 3, 0);
  L_MBOX_Send(M_STARTUP, newMessage(2), 1, SEMA_TIMER_STARTUP);
  tl_clearLog();
  L_MBOX_Debug();
  const auto lines = tl_logLines();
  ASSERT_EQ(lines.size(), 1u + 81u + 2u);
  EXPECT_EQ(lines[0], "mbox information (81 total)");
  EXPECT_EQ(lines[1], "  01 M_CBUG: sema #0 () mutex.lock 0");
  EXPECT_EQ(lines[17], "  17 M_STARTUP: sema #52 (SEMA_MBOX_STARTUP) mutex.lock 0");
  EXPECT_EQ(lines[18], "    msg #1: sema 76 (SEMA_TIMER_STARTUP) priority 1 task 72 (MAINTHREAD)");
  EXPECT_EQ(lines[19], "    msg #2: sema 0 () priority 3 task 72 (MAINTHREAD)");
}

// The sonar's hand-over between two tasks: one takes a free element when the queue's
// not-empty semaphore wakes it and mails it on; the other receives it, waiting in the
// mailbox, and puts it back. With one element every round needs both wake-ups (each given
// after the sender let its lock go), so a lost wake-up stops the exchange: the limited waits
// then time out and the rounds fall short. Each element arrives once and in order.
TEST_F(Mbox, HandOverThroughQueueSemaphoreAndMailboxLosesNoWakeUp) {
  constexpr int ROUNDS = 3000;
  constexpr SEMA FREE = 202;
  ASSERT_EQ(L_QUEUE_Define(Q_PING, sizeof(int), 4, nullptr, 0), 0);
  ASSERT_EQ(L_QUEUE_DefineSema(Q_PING, FREE, QNE), 0);
  while (void *stale = L_MBOX_Receive(M_PROCESS)) H_MEMORY_vDumpMail(stale);
  std::atomic<int> sent{0}, received{0}, timeouts{0}, misordered{0};
  tl_setTaskBody(3, [&] {
    while (sent.load() < ROUNDS) {
      if (L_SEMA_WaitTicks(FREE, 5000) != lsSUCCESS) {
        ++timeouts;
        return;
      }
      int element = 0;
      if (L_QUEUE_Get(Q_PING, &element) != lsSUCCESS) continue;
      MSG_TEST *msg = newMessage(sent.load());
      ++sent;
      if (L_MBOX_Send(M_PROCESS, msg, 3, 0) != lsSUCCESS) return;
    }
  });
  tl_setTaskBody(23, [&] {
    while (received.load() < ROUNDS) {
      MSG_TEST *msg = static_cast<MSG_TEST *>(L_MBOX_ReceiveWaitTicks(M_PROCESS, 5000));
      if (msg == nullptr) {
        ++timeouts;
        return;
      }
      if (msg->tag != received.load()) ++misordered;
      ++received;
      H_MEMORY_vDumpMail(msg);
      const int element = 1;
      L_QUEUE_Put(Q_PING, &element);
    }
  });
  ASSERT_EQ(L_TASK_Start(23), 0);
  ASSERT_EQ(L_TASK_Start(3), 0);
  const int element = 1;
  ASSERT_EQ(L_QUEUE_Put(Q_PING, &element), 0);
  EXPECT_TRUE(tl_waitFor([&] { return received.load() == ROUNDS || timeouts.load() > 0; }, std::chrono::seconds(60)));
  EXPECT_EQ(received.load(), ROUNDS);
  EXPECT_EQ(timeouts.load(), 0);
  EXPECT_EQ(misordered.load(), 0);
  EXPECT_EQ(L_MBOX_Receive(M_PROCESS), nullptr);
}
