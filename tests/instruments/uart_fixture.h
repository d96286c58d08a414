// Instrument tests: the UART task running in the test process over the host serial stand-ins,
// the external port's peer terminal, and requests sent to the UART task as any task.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "drivers/dd_uart.h"
#include "instruments/t_uart.h"
#include "instruments/u_uart.h"
#include "platform/host_root.h"
#include "platform/plat_serial.h"
#include "system/task_layer_env.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_queue.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "tasklayer/l_task.h"

// The semaphore the test thread waits on for acknowledgements (no task of the tests uses it).
inline constexpr SEMA kUartTestAck = 310;

// Sends a copy of a request to the UART task as if task sender had sent it, waits until the
// task has handled it and returns the handled record. The mailbox's wake-up is held back while
// the sender field is rewritten, so the task reads the record only once it is complete.
template <typename T>
T TEST_tSendToUartAs(TASK sender, const T& record) {
  auto* pMsg = static_cast<T*>(H_MEMORY_pvCalloc(1, sizeof(T)));
  *pMsg = record;
  // The task must be back in its wait, past the end of any mailbox drain.
  EXPECT_TRUE(TEST_bWaitFor([] { return L_SEMA_GetWaitingTaskID(SEMA_MBOX_COM1A) == UARTTASK; }));
  L_SEMA_SetPending(kUartTestAck);
  L_MBOX_DefineSema(M_COM1A, 0);
  L_MBOX_Send(M_COM1A, pMsg, NORMAL_PRIORITY, kUartTestAck);
  static_cast<MSGHEADER*>(static_cast<void*>(pMsg))->task = sender;  // every message starts with it
  L_MBOX_DefineSema(M_COM1A, SEMA_MBOX_COM1A);
  L_SEMA_Signal(SEMA_MBOX_COM1A);
  EXPECT_EQ(L_SEMA_WaitTicks(kUartTestAck, 10000), 0) << "the UART task did not handle the request";
  T answer = *pMsg;
  H_MEMORY_vFree(pMsg);
  return answer;
}

// Waits until the UART task has handled every request posted before (from this thread).
inline void TEST_vSyncUart() {
  GENERIC_MESSAGE m{};
  m.Cmd = CMD_ID_INVALID_ID;
  TEST_tSendToUartAs(MAIN_THREAD_TASK, m);
}

inline BOOLEAN TEST_bCapture(TASK sender, U8 port, BYTE c, SEMA sema) {
  MSG_CAPTURE_CHANNEL m{};
  m.Header.Cmd = CMD_ID_CAPTURE_CHANNEL;
  m.uart = port;
  m.byteMatchCharacter = c;
  m.semaphore = sema;
  return TEST_tSendToUartAs(sender, m).flag;
}

inline BOOLEAN TEST_bChangeRate(TASK sender, U8 port, U32 baud) {
  MSG_CHANGE_BAUD_RATE m{};
  m.Header.Cmd = CMD_ID_CHANGE_BAUD_RATE;
  m.uart = port;
  m.baud_rate = baud;
  return TEST_tSendToUartAs(sender, m).flag;
}

inline void TEST_vRelease(TASK sender, U8 port, BOOLEAN bForce4800) {
  MSG_DISCONNECT m{};
  m.Header.Cmd = CMD_ID_DISCONNECT;
  m.channel = port;
  m.flag = bForce4800;
  TEST_tSendToUartAs(sender, m);
}

// The UART task started in this process with every port's peer.
class UartTask : public ::testing::Test {
 protected:
  void SetUp() override {
    s_vClosePorts();  // an earlier test's: the UART task opens the new root's terminals
    root = TEST_sUseFreshRoot();
    InitTaskLayerAndDatabase();
    L_MBOX_DefineSema(M_COM1A, SEMA_MBOX_COM1A);
    ticksStart = TEST_ticksNow();
    ASSERT_EQ(L_TASK_Start(UARTTASK), 0);
    ASSERT_TRUE(TEST_bWaitFor([] { return L_SEMA_GetWaitingTaskID(SEMA_MBOX_COM1A) == UARTTASK; }));
    for (int port = 0; port < 3; ++port) {
      std::string path = PLAT_SERIAL_sPeerPath(port);
      ASSERT_FALSE(path.empty());
      peer[port] = open(path.c_str(), O_RDWR | O_NOCTTY);
      ASSERT_GE(peer[port], 0);
    }
  }
  void TearDown() override {
    for (int fd : peer) {
      if (fd >= 0) close(fd);
    }
    s_vClosePorts();
    T_UART_vResetForTests();  // no owner or registration left for a later test
  }

  // Ends the tasks (the UART task among them) and closes the three ports with their readers.
  static void s_vClosePorts() {
    TEST_nEndTasks();
    for (U8 port = 0; port < 3; ++port) DD_UART_vKill(port);
  }

  void write(int port, const std::string& s) { ASSERT_EQ(::write(peer[port], s.data(), s.size()), ssize_t(s.size())); }

  // Everything in the port's receive queue now.
  static std::string received(U8 port) {
    std::string got;
    U16 element = 0;
    while (L_QUEUE_Get(T_UART_nGetQueue(port, FALSE), &element) == 0) got += static_cast<char>(element & 0xff);
    return got;
  }

  // Collects the receive queue until it holds n characters (or the generous deadline passes).
  static std::string receive(U8 port, size_t n) {
    std::string got;
    TEST_bWaitFor([&] {
      got += received(port);
      return got.size() >= n;
    }, 10000);
    return got;
  }

  // Bytes the peer reads until n arrived or the deadline passed.
  std::string readPeer(int port, size_t n, int limitMs = 10000) {
    std::string got;
    const TICKS start = TEST_ticksNow();
    while (got.size() < n && TEST_ticksNow() - start < TICKS(limitMs)) {
      pollfd pfd{peer[port], POLLIN, 0};
      if (::poll(&pfd, 1, 20) <= 0) continue;
      char ac[512];
      const ssize_t r = ::read(peer[port], ac, sizeof ac);
      if (r > 0) got.append(ac, size_t(r));
    }
    return got;
  }

  // The speed the program's side of the port is set to.
  static speed_t deviceSpeed(int port) {
    int fd = open(PLAT_SERIAL_sProgramPath(port).c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    termios t{};
    if (fd < 0 || tcgetattr(fd, &t) != 0) ADD_FAILURE() << "cannot read the port's settings";
    if (fd >= 0) close(fd);
    return cfgetospeed(&t);
  }

  // Waits for the end of the start-up period: a captured port passes characters once it is
  // over. Leaves the port released at its initial rate and seeking a line end.
  void waitStartUpOver(U8 port) {
    ASSERT_TRUE(TEST_bCapture(MAIN_THREAD_TASK, port, 0, UART_FORCED_CAPTURE));
    const bool bPassed = TEST_bWaitFor([&] {
      write(port, "x");
      L_CLOCK_Sleep(20);
      return !received(port).empty();
    }, 10000);
    ASSERT_TRUE(bPassed) << "the start-up period never ended";
    // Probes still on their way would reach the test that follows: a last character, taken
    // in, shows that every probe before it was taken in too.
    write(port, "~");
    std::string tail;
    const bool bAllIn = TEST_bWaitFor([&] {
      tail += received(port);
      return tail.find('~') != std::string::npos;
    }, 10000);
    ASSERT_TRUE(bAllIn) << "the probes' end never came through";
    TEST_vRelease(MAIN_THREAD_TASK, port, FALSE);
  }

  std::string root;
  int peer[3] = {-1, -1, -1};
  TICKS ticksStart = 0;
};
