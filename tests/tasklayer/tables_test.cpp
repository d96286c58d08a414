// The generated object tables at known entries.
#include <gtest/gtest.h>

#include <string>

#include "system/message.h"
#include "tasklayer/l_tables.h"

// Spot-checks the generated tables against fixed numbers, names and parameters, so that a shift in
// the numbering shows up here. In the name tables checked at their count, such as
// str_semaphores[nsemas], entry 0 is not an object, so the count is also the last valid index. The
// checks only read constant data and need no initialised layer.
TEST(Tables, CountsAndNamesAtKnownNumbers) {
  EXPECT_EQ(std::string(str_semaphores[SEMA_VIEW_UPDATE]), "SEMA_VIEW_UPDATE");
  EXPECT_EQ(SEMA_VIEW_UPDATE, 104);
  EXPECT_EQ(SEMA_PING_QNE, 124);
  EXPECT_EQ(std::string(str_semaphores[nsemas]), "SEMA_TIMER_UNPAUSE_PING");
  EXPECT_EQ(std::string(str_mailboxes[M_STARTUP]), "M_STARTUP");
  EXPECT_EQ(std::string(str_mailboxes[nmboxes]), "M_PIVEX_NETWORKING");
  EXPECT_EQ(std::string(str_mutexes[RES_TRUETYPE_FONT]), "RES_TRUETYPE_FONT");
  EXPECT_EQ(RES_TRUETYPE_FONT, 106);
  EXPECT_EQ(std::string(str_mutexes[nres]), "RES_DEVICE_LIST");
  EXPECT_EQ(std::string(str_queues[Q_PING]), "Q_PING");
  EXPECT_EQ(std::string(str_tasks[STARTTASK]), "STARTTASK");
  EXPECT_EQ(std::string(str_tasks[MAIN_THREAD_TASK]), "MAINTHREAD");
  EXPECT_EQ(std::string(str_tasks[0]), "");
  EXPECT_EQ(std::string(str_memblocks[0]), "");
}

TEST(Tables, SlotAndQueueParameters) {
  struct Row {
    TASK task;
    U16 stack;
    PRIORITY priority;
  };
  const Row rows[] = {{UARTTASK, 1024, 70}, {MENUTASK, 4098, 98}, {CHARTTASK, 20480, 100},
                      {BTNCTASK, 32768, 100}, {PIVEXNETWORKTASK, 1024, 85}};
  for (const Row &row : rows) {
    EXPECT_EQ(TaskParams[row.task].TParamStackSize, row.stack) << str_tasks[row.task];
    EXPECT_EQ(TaskParams[row.task].TParamPriority, row.priority) << str_tasks[row.task];
  }
  // The slot needs a function even though its task ends at once: task_test.cpp starts BTNCTASK and
  // expects success.
  EXPECT_NE(TaskParams[BTNCTASK].TParamStartFunction, nullptr);
  EXPECT_EQ(QueueParams[Q_RECEIVE_UART0].QParamWidth, 2u);
  EXPECT_EQ(QueueParams[Q_RECEIVE_UART0].QParamDepth, 1050u);
  EXPECT_EQ(QueueParams[Q_JSON_MSG].QParamWidth, 4u);
  EXPECT_EQ(QueueParams[Q_JSON_MSG].QParamDepth, 200u);
}

TEST(Tables, CommandNumbers) {
  EXPECT_EQ(CMD_ID_INVALID_ID, 0);
  EXPECT_EQ(CMD_ID_KEY_CHANGE, 39);
  EXPECT_EQ(CMD_ID_PLAY_TONE, 51);
  EXPECT_EQ(CMD_ID_BLUETOOTH_REMOTE_TX, 147);
  EXPECT_EQ(sizeof(CMD_ID), 4u);
  // With the header at offset 0, a message and its header share one address.
  EXPECT_EQ(offsetof(GENERIC_MESSAGE, msghdr), 0u);
}

// The tables are compile-time data.
static_assert(QueueParams[Q_PING].QParamDepth == 64);
// Index 5 is the first character after "SEMA_", here the C of CLEAR. Since this is checked while
// compiling, a wrong table stops the build.
static_assert(str_semaphores[SEMA_CLEAR_ALARMS][5] == 'C');
