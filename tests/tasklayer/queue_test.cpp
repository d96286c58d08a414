// Queues: full and empty answers, order and wrap-around, condition semaphores, re-shaping over
// a caller's buffer, waits, purge and the dump.
#include <gtest/gtest.h>

#include <atomic>

#include "tasklayer/l_clock.h"
#include "tasklayer/l_queue.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_task.h"
#include "tl_fixture.h"

namespace {
// Tests the queues through Q_SOUND, whose four conditions the fixture ties to the semaphores
// below, and Q_PING. Most tests first reshape a queue with L_QUEUE_Define and then check return
// codes, contents and signals. The dump test expects Q_SOUND at width 2 and depth 16 again, so
// when the tests share a process it relies on tl_initLayer to restore the generated shapes.
constexpr SEMA S_QNE = 15, S_QNF = 16, S_QF = 17, S_QE = 18;

// The done state means a signal that no wait has consumed yet; asking for it leaves the signal in
// place.
bool signalled(SEMA s) { return L_SEMA_GetWaitingTaskID(s) == -lsSEMA_DONE; }

// Signals stay until consumed or withdrawn, so they are cleared before a step to show only what
// that step raises.
void clearAll() {
  for (SEMA s : {S_QNE, S_QNF, S_QF, S_QE}) L_SEMA_SetPending(s);
}

class Queue : public ::testing::Test {
 protected:
  void SetUp() override {
    tl_initLayer();
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with
    // conditions left unbound.
    ASSERT_EQ(L_QUEUE_DefineSema(Q_SOUND, S_QNE, QNE), 0);
    ASSERT_EQ(L_QUEUE_DefineSema(Q_SOUND, S_QNF, QNF), 0);
    ASSERT_EQ(L_QUEUE_DefineSema(Q_SOUND, S_QF, QF), 0);
    ASSERT_EQ(L_QUEUE_DefineSema(Q_SOUND, S_QE, QE), 0);
  }
};
}  // namespace

// Conditions are signalled on a change, not while they hold. With depth 2, the put from 0 to 1
// raises QNE alone and the put from 1 to 2 raises QF alone; the gets raise QNF and then QE.
// Refused calls raise nothing.
TEST_F(Queue, FullEmptyAndConditionSignals) {
  ASSERT_EQ(L_QUEUE_Define(Q_SOUND, 4, 2, nullptr, 0), 0);
  struct Step {
    bool put;
    U32 value;
    ERC result;
    bool qne, qnf, qf, qe;
  } steps[] = {
      {true, 11, 0, true, false, false, false},               {true, 22, 0, true, false, true, false},
      {true, 33, -lsQUEUE_FULL, false, false, false, false},  {false, 11, 0, false, true, false, false},
      {false, 22, 0, false, false, false, true},              {false, 0, -lsQUEUE_EMPTY, false, false, false, false},
  };
  for (const Step &step : steps) {
    clearAll();
    U32 value = step.value;
    U32 out = 0;
    const ERC rc = step.put ? L_QUEUE_Put(Q_SOUND, &value) : L_QUEUE_Get(Q_SOUND, &out);
    EXPECT_EQ(rc, step.result);
    if (!step.put && rc == 0) {
      EXPECT_EQ(out, step.value);
    }
    EXPECT_EQ(signalled(S_QNE), step.qne);
    EXPECT_EQ(signalled(S_QNF), step.qnf);
    EXPECT_EQ(signalled(S_QF), step.qf);
    EXPECT_EQ(signalled(S_QE), step.qe);
  }
}

TEST_F(Queue, GeneratedShapeAndWrapAround) {
  for (U16 i = 0; i < 64; ++i) ASSERT_EQ(L_QUEUE_Put(Q_PING, &i), 0) << i;
  U16 extra = 99;
  EXPECT_EQ(L_QUEUE_Put(Q_PING, &extra), -lsQUEUE_FULL);
  EXPECT_EQ(L_QUEUE_Inquire(Q_PING), 64);
  U16 next = 64, expected = 0;
  // Each round takes one element and adds one, so the queue is full again after it. 200 rounds
  // over 64 places pass the end of the ring three times, and the values must still come out in
  // order.
  for (int round = 0; round < 200; ++round) {  // keeps wrapping past the end of the ring
    U16 out = 0;
    ASSERT_EQ(L_QUEUE_Get(Q_PING, &out), 0);
    EXPECT_EQ(out, expected++);
    ASSERT_EQ(L_QUEUE_Put(Q_PING, &next), 0);
    ++next;
  }
  EXPECT_EQ(L_QUEUE_Inquire(Q_PING), 64);
}

TEST_F(Queue, CallersBufferOfAddresses) {
  void *descriptors[18] = {};
  // The last argument is the number of elements already in the buffer, here none. The elements are
  // the addresses themselves, so items is never read and needs no values.
  ASSERT_EQ(L_QUEUE_Define(Q_PING, sizeof(void *), 18, descriptors, 0), 0);
  EXPECT_EQ(L_QUEUE_Inquire(Q_PING), 0);
  int items[19];
  for (int i = 0; i < 18; ++i) {
    void *address = &items[i];
    ASSERT_EQ(L_QUEUE_Put(Q_PING, &address), 0);
  }
  void *address = &items[18];
  EXPECT_EQ(L_QUEUE_Put(Q_PING, &address), -lsQUEUE_FULL);
  // The 18th element lies in the caller's own array, so the queue works in that buffer and not in
  // a copy.
  EXPECT_EQ(descriptors[17], &items[17]);
  void *out = nullptr;
  ASSERT_EQ(L_QUEUE_Get(Q_PING, &out), 0);
  EXPECT_EQ(out, &items[0]);
}

TEST_F(Queue, CallersFullBuffer) {
  U32 ring[3] = {7, 8, 9};
  // A count equal to the depth means the buffer starts full: reading begins at ring[0], which
  // gives 7, and a put is refused until one element has been taken.
  ASSERT_EQ(L_QUEUE_Define(Q_SOUND, 4, 3, ring, 3), 0);
  U32 value = 10, out = 0;
  EXPECT_EQ(L_QUEUE_Put(Q_SOUND, &value), -lsQUEUE_FULL);
  ASSERT_EQ(L_QUEUE_Get(Q_SOUND, &out), 0);
  EXPECT_EQ(out, 7u);
  ASSERT_EQ(L_QUEUE_Put(Q_SOUND, &value), 0);
  EXPECT_EQ(ring[0], 10u);  // the write position wrapped to the base
  for (U32 expected : {8u, 9u, 10u}) {
    ASSERT_EQ(L_QUEUE_Get(Q_SOUND, &out), 0);
    EXPECT_EQ(out, expected);
  }
  // A starting count of 4 exceeds the depth of 3, and a width of 0 gives no element to store; both
  // are refused with the same code.
  EXPECT_EQ(L_QUEUE_Define(Q_SOUND, 4, 3, ring, 4), -lsQUEUE_NO_MEMORY);
  EXPECT_EQ(L_QUEUE_Define(Q_SOUND, 0, 3, nullptr, 0), -lsQUEUE_NO_MEMORY);
}

TEST_F(Queue, InvalidArguments) {
  U32 value = 0;
  // The valid queues are 1 to 13, so 0 and 14 are the nearest invalid numbers. The waiting calls
  // must refuse them too instead of blocking.
  for (QUEUE q : {0, -1, 14}) {
    EXPECT_EQ(L_QUEUE_Put(q, &value), -lsQUEUE_INVALID) << q;
    EXPECT_EQ(L_QUEUE_Get(q, &value), -lsQUEUE_INVALID) << q;
    EXPECT_EQ(L_QUEUE_PutWait(q, &value), -lsQUEUE_INVALID) << q;
    EXPECT_EQ(L_QUEUE_GetWait(q, &value), -lsQUEUE_INVALID) << q;
    EXPECT_EQ(L_QUEUE_Purge(q), -lsQUEUE_INVALID) << q;
    EXPECT_EQ(L_QUEUE_Inquire(q), -lsQUEUE_INVALID) << q;
    EXPECT_EQ(L_QUEUE_Define(q, 4, 4, nullptr, 0), -lsQUEUE_INVALID) << q;
    EXPECT_EQ(L_QUEUE_DefineSema(q, 1, QNE), -lsQUEUE_INVALID) << q;
  }
  // Queue 1 is valid, so these two refusals come from the condition and from the semaphore number,
  // 318 being one past the last.
  EXPECT_EQ(L_QUEUE_DefineSema(1, 1, static_cast<QUEUE_CONDITION>(4)), -lsQCOND_INVALID);
  EXPECT_EQ(L_QUEUE_DefineSema(1, 318, QNE), -lsSEMA_INVALID);
}

TEST_F(Queue, LimitedWaits) {
  // With depth 1 a single put fills the queue, so both time limits can be tested without a second
  // task.
  ASSERT_EQ(L_QUEUE_Define(Q_SOUND, 4, 1, nullptr, 0), 0);
  U32 value = 1, out = 0;
  U64 before = L_CLOCK_qwGetTimeInTicks();
  EXPECT_EQ(L_QUEUE_GetWaitTicks(Q_SOUND, &out, 50), -lsQUEUE_EMPTY);
  EXPECT_GE(L_CLOCK_qwGetTimeInTicks() - before, 50u);
  ASSERT_EQ(L_QUEUE_Put(Q_SOUND, &value), 0);
  before = L_CLOCK_qwGetTimeInTicks();
  EXPECT_EQ(L_QUEUE_PutWaitTicks(Q_SOUND, &value, 50), -lsQUEUE_FULL);
  EXPECT_GE(L_CLOCK_qwGetTimeInTicks() - before, 50u);
}

TEST_F(Queue, WaitingPutAndGetAcrossTasks) {
  ASSERT_EQ(L_QUEUE_Define(Q_SOUND, 4, 2, nullptr, 0), 0);
  // The queue holds only 2 elements, so the sender can never be far ahead and has to wait for the
  // task whenever it is full. The sum must reach 500 * 501 / 2 = 125250; a lost element would
  // leave it short.
  constexpr U32 COUNT = 500;
  std::atomic<U32> sum{0};
  tl_setTaskBody(3, [&] {
    for (U32 i = 0; i < COUNT; ++i) {
      U32 out = 0;
      if (L_QUEUE_GetWait(Q_SOUND, &out) != 0) return;
      sum += out;
    }
  });
  ASSERT_EQ(L_TASK_Start(3), 0);
  for (U32 i = 1; i <= COUNT; ++i) ASSERT_EQ(L_QUEUE_PutWait(Q_SOUND, &i), 0);
  EXPECT_TRUE(tl_waitFor([&] { return sum.load() == COUNT * (COUNT + 1) / 2; }));
}

TEST_F(Queue, Purge) {
  ASSERT_EQ(L_QUEUE_Define(Q_SOUND, 4, 2, nullptr, 0), 0);
  clearAll();
  EXPECT_EQ(L_QUEUE_Purge(Q_SOUND), 0);  // empty: no signals
  EXPECT_FALSE(signalled(S_QE));
  U32 value = 5;
  L_QUEUE_Put(Q_SOUND, &value);
  L_QUEUE_Put(Q_SOUND, &value);
  // Withdraws the signals raised by the two puts, so those seen next come from the purge.
  clearAll();
  EXPECT_EQ(L_QUEUE_Purge(Q_SOUND), 0);
  // Purging from full to empty changes two conditions at once: the queue is no longer full, and it
  // is empty.
  EXPECT_TRUE(signalled(S_QNF));
  EXPECT_TRUE(signalled(S_QE));
  EXPECT_EQ(L_QUEUE_Inquire(Q_SOUND), 0);
  U32 out;
  EXPECT_EQ(L_QUEUE_Get(Q_SOUND, &out), -lsQUEUE_EMPTY);
}

TEST_F(Queue, DumpFormat) {
  U16 value = 1;
  L_QUEUE_Put(Q_TRANSMIT_UART0, &value);
  tl_clearLog();
  L_QUEUE_Debug();
  const auto lines = tl_logLines();
  // A header and 13 queues, so the line index equals the queue number. The semaphore numbers shown
  // for Q_SOUND are those bound in SetUp.
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[0], "queue information (13 total)");
  EXPECT_EQ(lines[1], "  01 Q_TRANSMIT_UART0: width 1 depth 128 count 1 QNE 0 QNF 0 QF 0 QE 0 mutex.lock 0");
  EXPECT_EQ(lines[11], "  11 Q_SOUND: width 2 depth 16 count 0 QNE 15 QNF 16 QF 17 QE 18 mutex.lock 0");
}
