// ADC task: it releases every message of its mailbox, which acknowledges a shutdown.
#include <gtest/gtest.h>

#include "drivers/h_coproc.h"
#include "system/message.h"
#include "system/task_layer_env.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_task.h"

namespace {

TEST(TAdc, AShutdownSentToTheAdcTaskIsAcknowledged) {
  InitTaskLayer();
  ASSERT_EQ(L_TASK_Start(ADCTASK), 0);
  for (int round = 0; round < 2; ++round) {
    auto* pMsg = static_cast<MSG_SHUTDOWN*>(H_MEMORY_pvMalloc(sizeof(MSG_SHUTDOWN)));
    pMsg->Cmd = CMD_ID_SHUTDOWN;
    EXPECT_EQ(L_MBOX_SendWaitTicks(M_ADC, pMsg, SHUTDOWN_PRIORITY, 200, 5000), 0) << round;
    H_MEMORY_vFree(pMsg);
  }
}

}  // namespace
