// Serial port device layer: three ttys in raw mode, a reader thread per port ("uart") that
// moves received bytes into the port's 256-byte ring (as many as the device holds and the ring
// takes, per read) and signals its receive semaphore, and the byte calls of the UART task.
// Each ring has one producer (its reader thread) and one consumer (the UART task); each index
// is published with a release store after its bytes and read with acquire ordering, so no
// lock is needed.
#include "drivers/dd_uart.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "platform/plat_dev.h"
#include "system/l_utils.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"

namespace {

constexpr XLAT_BAUD xbtable[9] = {{300, B300},     {1200, B1200},   {2400, B2400},
                                  {4800, B4800},   {9600, B9600},   {19200, B19200},
                                  {38400, B38400}, {57600, B57600}, {115200, B115200}};

UART_INFO s_aUarts[DD_UART_NUM_PORTS] = {
    {"/dev/ttyO4", 0, SEMA_RECEIVE_RDY_UART0, TRUE, {0}, {0}, {0}, {}},
    {"/dev/ttyO1", 0, SEMA_RECEIVE_RDY_UART1, TRUE, {0}, {0}, {0}, {}},
    {"/dev/ttyO3", 0, SEMA_RECEIVE_RDY_UART2, TRUE, {0}, {0}, {0}, {}},
};
// Wakes a port's reader when the port is closed: closing a descriptor does not end a read
// that another thread is blocked in, so the reader waits on this as well.
std::array<int, DD_UART_NUM_PORTS> s_aiStopFds = {-1, -1, -1};
std::array<std::atomic<bool>, DD_UART_NUM_PORTS> s_abStop{};
// A reader runs for the port: set before its thread starts, cleared by the thread as it ends
// (the thread handle alone could be stored after a reader that ended at once).
std::array<std::atomic<bool>, DD_UART_NUM_PORTS> s_abReading{};

bool s_bOpen(const UART_INFO& u) { return u.dev_handle > 0; }

int s_portOf(const UART_INFO* pInfo) { return static_cast<int>(pInfo - s_aUarts); }

// Waits until the reader's fd has a byte. FALSE when the port is being closed.
bool s_bWaitReadable(int port, int fd) {
  pollfd fds[2] = {{fd, POLLIN, 0}, {s_aiStopFds[port], POLLIN, 0}};
  for (;;) {
    if (s_abStop[port].load()) return false;
    int n = poll(fds, 2, -1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || (fds[1].revents & POLLIN)) return false;
    return true;  // readable, or an error the read will report
  }
}

// Free places of a ring (one stays empty to tell a full ring from an empty one).
U32 s_u32Room(U32 put, U32 get) { return (get + DD_UART_RING_SIZE - put - 1) % DD_UART_RING_SIZE; }

}  // namespace

void* DD_UART_ReadThread(void* pArg) {
  auto* pInfo = static_cast<UART_INFO*>(pArg);
  int port = s_portOf(pInfo);
  int fd = pInfo->dev_handle;
  for (;;) {
    const U32 put = pInfo->putidx.load(std::memory_order_relaxed);
    // A full ring: wait for the consumer, the bytes stay in the device meanwhile.
    U32 room = 0;
    while ((room = s_u32Room(put, pInfo->getidx.load(std::memory_order_acquire))) == 0) {
      if (s_abStop[port].load()) break;
      std::this_thread::sleep_for(std::chrono::microseconds(1));
    }
    if (s_abStop[port].load()) break;
    if (!s_bWaitReadable(port, fd)) break;
    // Everything the device holds that fits up to the ring's end, in one read.
    const U32 contiguous = room < DD_UART_RING_SIZE - put ? room : DD_UART_RING_SIZE - put;
    ssize_t n = PLAT_devRead(fd, &pInfo->qbuffer[put], contiguous);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    pInfo->putidx.store((put + static_cast<U32>(n)) % DD_UART_RING_SIZE, std::memory_order_release);
    L_SEMA_Signal(pInfo->receive_sema);
  }
  pInfo->uart_read_thread.store(0);
  s_abReading[port].store(false);
  return nullptr;
}

void DD_UART_vInit(U8 port) {
  if (port >= DD_UART_NUM_PORTS) return;
  UART_INFO& u = s_aUarts[port];
  if (!s_bOpen(u)) {
    u.dev_handle = PLAT_devOpen(u.dev_name, O_RDWR | O_NOCTTY);
    if (u.dev_handle <= 0) {
      u.dev_handle = 0;
      return;
    }
  }
  termios t{};
  if (tcgetattr(u.dev_handle, &t) != 0) return;
  t.c_iflag = 0;
  t.c_oflag = 0;
  // No local modes; external processing stays as the device has it (a UART never sets it; the
  // host's terminal stand-in uses it to report setting changes to its relay).
  t.c_lflag &= EXTPROC;
  t.c_cflag = (t.c_cflag & CBAUD) | CS8 | CREAD | CLOCAL;
  tcsetattr(u.dev_handle, TCSANOW, &t);
  if (!s_abReading[port].load()) {
    if (s_aiStopFds[port] < 0) s_aiStopFds[port] = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    s_abStop[port].store(false);
    s_abReading[port].store(true);
    pthread_t thread = L_UTILS_threadCreateSimpleThread("uart", DD_UART_ReadThread, &u);
    if (thread == 0) {
      s_abReading[port].store(false);
    } else if (s_abReading[port].load()) {
      u.uart_read_thread.store(thread);
    }
  }
}

void DD_UART_vChangeBaudRate(U8 port, U32 baud) {
  if (port >= DD_UART_NUM_PORTS || !s_bOpen(s_aUarts[port])) return;
  for (const XLAT_BAUD& row : xbtable) {
    if (static_cast<U32>(row.baudrate) != baud) continue;
    termios t{};
    if (tcgetattr(s_aUarts[port].dev_handle, &t) != 0) return;
    cfsetispeed(&t, static_cast<speed_t>(row.baudbits));
    cfsetospeed(&t, static_cast<speed_t>(row.baudbits));
    tcsetattr(s_aUarts[port].dev_handle, TCSANOW, &t);
    return;
  }
}

void DD_UART_vTxRxEnable(U8 port, BOOLEAN bTxEnable, BOOLEAN bRxEnable) {
  if (port >= DD_UART_NUM_PORTS) return;
  UART_INFO& u = s_aUarts[port];
  u.xmit_enable = bTxEnable;
  if (!s_bOpen(u)) return;
  termios t{};
  if (tcgetattr(u.dev_handle, &t) != 0) return;
  if (bRxEnable) {
    t.c_cflag |= CREAD;
  } else {
    t.c_cflag &= ~static_cast<tcflag_t>(CREAD);
  }
  tcsetattr(u.dev_handle, TCSANOW, &t);
}

void DD_UART_vSendByte(U8 port, U8 data) {
  if (port >= DD_UART_NUM_PORTS) return;
  UART_INFO& u = s_aUarts[port];
  if (!u.xmit_enable || !s_bOpen(u)) return;
  (void)PLAT_devWrite(u.dev_handle, &data, 1);
}

void DD_UART_vSendBytes(U8 port, const U8* pData, U32 u32Count) {
  if (port >= DD_UART_NUM_PORTS || pData == nullptr) return;
  UART_INFO& u = s_aUarts[port];
  if (!u.xmit_enable || !s_bOpen(u)) return;
  while (u32Count > 0) {
    const ssize_t n = PLAT_devWrite(u.dev_handle, pData, u32Count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    pData += n;
    u32Count -= static_cast<U32>(n);
  }
}

U8 DD_UART_u8Getch(U8 port) {
  if (port >= DD_UART_NUM_PORTS) return 255;
  UART_INFO& u = s_aUarts[port];
  U32 get = u.getidx.load(std::memory_order_relaxed);
  if (get == u.putidx.load(std::memory_order_acquire)) return 255;
  U8 data = u.qbuffer[get];
  u.getidx.store((get + 1) % DD_UART_RING_SIZE, std::memory_order_release);
  return data;
}

BOOLEAN DD_UART_bRxCharAvail(U8 port) {
  if (port >= DD_UART_NUM_PORTS) return FALSE;
  UART_INFO& u = s_aUarts[port];
  return s_bOpen(u) && u.getidx.load(std::memory_order_relaxed) !=
                           u.putidx.load(std::memory_order_acquire);
}

U32 DD_UART_u32FetchTxCount(U8 port) {
  if (port >= DD_UART_NUM_PORTS || !s_bOpen(s_aUarts[port])) return 0;
  int pending = 0;
  if (PLAT_devIoctl(s_aUarts[port].dev_handle, TIOCOUTQ, &pending) != 0 || pending < 0) return 0;
  return static_cast<U32>(pending);
}

BOOLEAN DD_UART_bIsTxShifterEmpty(U8 port) { return DD_UART_u32FetchTxCount(port) == 0; }

BOOLEAN DD_UART_bTxComplete(U8 port) { return DD_UART_u32FetchTxCount(port) == 0; }

BOOLEAN DD_UART_bTxBufferEmpty(U8) { return TRUE; }

U8 DD_UART_u8GetRxStatus(void) { return 0; }

U32 DD_UART_u32ReadReceiveError(U8) { return 0; }

BOOLEAN DD_UART_bIsRxIntEnabled(U8) { return TRUE; }

void DD_UART_vKill(U8 port) {
  if (port >= DD_UART_NUM_PORTS) return;
  UART_INFO& u = s_aUarts[port];
  if (!s_bOpen(u)) return;
  if (s_abReading[port].load() && s_aiStopFds[port] >= 0) {
    s_abStop[port].store(true);
    U64 one = 1;
    (void)!write(s_aiStopFds[port], &one, sizeof one);
    // The reader leaves at once; the bound only guards against a reader stuck elsewhere.
    for (int i = 0; i < 2000 && s_abReading[port].load(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    U64 drained;
    (void)!read(s_aiStopFds[port], &drained, sizeof drained);
  }
  PLAT_devClose(u.dev_handle);
  u.dev_handle = 0;
}
