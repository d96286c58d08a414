// The descriptor pool over queue 9, the hand-over message and the ping list.
#include "sonar/t_n_pingpool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

#include "system/task_layer_env.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_clock.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_queue.h"
#include "tasklayer/l_sema.h"

namespace {

class PingPool : public ::testing::Test {
 protected:
  void SetUp() override {
    InitTaskLayer();
    T_N_PING_vResetPingListForTests();
  }
};

template <typename F>
bool WaitFor(F cond) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!cond()) {
    if (std::chrono::steady_clock::now() > end) return cond();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

std::vector<BEAM> Next(int n) {
  std::vector<BEAM> beams;
  for (int i = 0; i < n; ++i) beams.push_back(T_N_PING_beamNextFromPingList(nullptr));
  return beams;
}

}  // namespace

TEST_F(PingPool, EighteenDescriptorsWithTheirOwnBuffers) {
  T_N_PING_vInitDescriptorPool();
  EXPECT_EQ(L_QUEUE_Inquire(Q_PING), 18);
  EXPECT_EQ(L_SEMA_WaitTicks(SEMA_PING_QNE, 0), 0);  // the puts signalled the free-descriptor semaphore

  std::vector<PING_DESCRIPTOR*> taken;
  std::set<U8*> buffers;
  for (int k = 0; k < 18; ++k) {
    PING_DESCRIPTOR* p = T_N_PING_pTakeDescriptor();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->pu8TvgdData, p->pu8RawSonarData + 33000);
    EXPECT_EQ(p->u16MilliSecondsBetweenPings, 0);
    EXPECT_EQ(p->u16MilliSecondsBeforeNextPing, 0);
    buffers.insert(p->pu8RawSonarData);
    taken.push_back(p);
  }
  EXPECT_EQ(std::set<PING_DESCRIPTOR*>(taken.begin(), taken.end()).size(), 18u);
  // Descriptors k and k+1 of one block lie 66,000 bytes apart; every buffer is writable whole.
  EXPECT_EQ(taken[1]->pu8RawSonarData - taken[0]->pu8RawSonarData, 66000);
  EXPECT_EQ(buffers.size(), 18u);
  for (PING_DESCRIPTOR* p : taken) {
    std::fill(p->pu8RawSonarData, p->pu8RawSonarData + 33000, 0x11);
    std::fill(p->pu8TvgdData, p->pu8TvgdData + 33000, 0x22);
  }
  for (PING_DESCRIPTOR* p : taken) {
    EXPECT_EQ(p->pu8RawSonarData[32999], 0x11);
    EXPECT_EQ(p->pu8TvgdData[0], 0x22);
  }

  // With all 18 out, a take waits until one comes back.
  std::atomic<PING_DESCRIPTOR*> got{nullptr};
  std::thread taker([&] { got = T_N_PING_pTakeDescriptor(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(got.load(), nullptr);
  T_N_PING_vReturnDescriptor(taken[5]);
  EXPECT_TRUE(WaitFor([&] { return got.load() != nullptr; }));
  taker.join();
  EXPECT_EQ(got.load(), taken[5]);
}

TEST_F(PingPool, PostedDescriptorReachesTheProcessingMailbox) {
  T_N_PING_vInitDescriptorPool();
  PING_DESCRIPTOR* p = T_N_PING_pTakeDescriptor();
  ASSERT_TRUE(T_N_PING_bPostDescriptor(p));
  auto* msg = static_cast<PING_MESSAGE*>(L_MBOX_Receive(M_PROCESS));
  ASSERT_NE(msg, nullptr);
  EXPECT_EQ(msg->Header.Cmd, CMD_ID_SONAR_PROCESS_PING);
  EXPECT_EQ(msg->pReturnDescriptor, p);
  EXPECT_EQ(msg->Header.msghdr.MsgPriority, 3);
  H_MEMORY_vDumpMail(msg);
  EXPECT_EQ(L_QUEUE_Inquire(Q_PING), 17);
}

TEST_F(PingPool, PingListOrderAndLimits) {
  // One beam: that beam on every ping.
  ASSERT_TRUE(T_N_PING_bAddBeamToPingList(0, FALSE));
  EXPECT_EQ(Next(3), (std::vector<BEAM>{0, 0, 0}));

  // Beams 1, 0 alternate. A clear keeps the index (now 1), which is still inside the new list.
  T_N_PING_vClearPingList(FALSE);
  T_N_PING_bAddBeamToPingList(1, FALSE);
  T_N_PING_bAddBeamToPingList(0, FALSE);
  U8 size = 0;
  EXPECT_EQ(T_N_PING_beamNextFromPingList(&size), 0);
  EXPECT_EQ(size, 2);
  EXPECT_EQ(Next(3), (std::vector<BEAM>{1, 0, 1}));

  // The 11th add is refused and the first 10 stay (the index is 1 again).
  T_N_PING_vClearPingList(FALSE);
  for (BEAM b = 0; b < 10; ++b) EXPECT_TRUE(T_N_PING_bAddBeamToPingList(b % 5, FALSE)) << int(b);
  EXPECT_FALSE(T_N_PING_bAddBeamToPingList(4, TRUE));
  EXPECT_EQ(Next(11), (std::vector<BEAM>{1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1}));

  // Index past the new size after a clear: the next selection starts at entry 0.
  Next(4);  // index now 6
  T_N_PING_vClearPingList(FALSE);
  T_N_PING_bAddBeamToPingList(3, FALSE);
  T_N_PING_bAddBeamToPingList(2, FALSE);
  EXPECT_EQ(Next(3), (std::vector<BEAM>{3, 2, 3}));

  // An add under the caller's own hold of the resource (it is re-entered).
  L_MUTEX_LockWait(RES_PINGLIST);
  EXPECT_TRUE(T_N_PING_bAddBeamToPingList(4, FALSE));
  L_MUTEX_Unlock(RES_PINGLIST);
  EXPECT_EQ(L_MUTEX_GetOwnerTaskID(RES_PINGLIST), 0);
}

TEST_F(PingPool, EmptyListGivesTheHighFrequencyBeamAfterAPause) {
  T_N_PING_vClearPingList(FALSE);
  const U64 start = L_CLOCK_qwGetTimeInMillis();
  U8 size = 99;
  EXPECT_EQ(T_N_PING_beamNextFromPingList(&size), BEAM_HIGH_FREQUENCY);
  EXPECT_GE(L_CLOCK_qwGetTimeInMillis() - start, 100u);
  EXPECT_EQ(size, 0);
}
