// Factory accessory-chip and Bluetooth tests, on the factory test task's thread: the chip
// through the I2C device interface (PLAT_dev*), Bluetooth through the platform's BlueZ seam.
// A failing adapter, connection list or RSSI reading makes the test fail with what was read;
// the process goes on serving the station.
#include "factory/t_inlinetest_accessory.h"

#include <fcntl.h>
#include <linux/i2c-dev.h>
#include <linux/i2c.h>
#include <time.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "drivers/h_bluetooth.h"
#include "drivers/h_i2c.h"
#include "factory/t_inlinetest.h"
#include "factory/t_inlinetest_hw.h"
#include "factory/t_inlinetest_state.h"
#include "system/lm_log.h"
#include "tasklayer/l_clock.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"

namespace {

// Runs two production tests, each start to finish on the caller's thread. The accessory-chip test
// opens the I2C bus, writes a register number, reads the registers back and compares them with
// expected bytes. The Bluetooth test connects to the address in the command data, finds the
// adapter holding that link to read its signal strength, then checks a text echo. Both publish
// progress through the shared test state under its lock, signal the view after releasing it, and
// write their reply into the caller's buffer before storing the verdict.
constexpr char kBus[] = "/dev/i2c-1";
constexpr long kSelectPauseNs = 500 * 1000;
constexpr long kTransferPauseNs = 1000 * 1000;
// Capacity of the connection list: a link that the kernel does not return among these ten entries
// counts as not found.
constexpr int kConnections = 10;
constexpr int kRssiTimeOutMs = 1000;
constexpr TICKS kEchoWaitTicks = 1000;
// Six two-digit hex pairs and five colons: 12 + 5 = 17.
constexpr size_t kAddressChars = 17;
constexpr size_t kReceiveBytes = 15;

// Keep ns below 1,000,000,000: the seconds are fixed at 0, and nanosleep rejects a larger value
// without pausing.
void s_vPause(long ns) {
  const timespec pause = {0, ns};
  nanosleep(&pause, nullptr);
}

}  // namespace

// Keeps the last address given, across tests; btrssi reads it through s_bReadRssi, so it must be
// set before any reading.
static char dest[kAddressChars + 1] = "00:11:22:33:44:55";
static const char testStr[12] = "Hello World";

static INLINETEST_STATE& S() { return T_INLINETEST_sState(); }

static void s_vReply(U8* pU8Buffer, const char* pcText) {
  std::snprintf(reinterpret_cast<char*>(pU8Buffer), INLINETEST_BUFFER_SIZE, "%s", pcText);
}

// Result and idle state change under one lock, so a reader holding the lock never sees a verdict
// paired with the wrong test. Call it after the reply is written, on each way out of a test.
static void s_vEnd(TEST_RESULT eResult) {
  {
    INLINETEST_LOCK lock;
    S().eTestResult = eResult;
    S().eCurrentTest = WAITING_FOR_TEST;
  }
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

// ---- Test 46 -----------------------------------------------------------------------------------

static bool s_bSelectChip(int fd, U8 addr) {
  // I2C_SLAVE sets the address used by the later plain read on this descriptor; the I2C_RDWR
  // message carries its own address.
  for (int i = 0; i < INLINETEST_MFI_ATTEMPTS; ++i) {
    if (H_I2C_iIoctl(fd, I2C_SLAVE, reinterpret_cast<void*>(static_cast<uintptr_t>(addr))) >= 0) {
      log_me("chip selected");
      s_vPause(kTransferPauseNs);
      return true;
    }
    log_me("Select Chip error");
    std::perror("Select Chip");
    s_vPause(kSelectPauseNs);
  }
  return false;
}

// Each round sends the register number as a one-byte write and then reads count bytes in a
// separate transfer. Returns count, or -1 when selection fails or either kind of error uses up its
// attempts; buf must hold count bytes and is meaningful only on success.
int read_mfi_regs(int fd, U8 addr, U8 reg, int count, U8* buf) {
  log_me("Starting Read Regs");
  int nFailedTransfers = 0;
  int nShortReads = 0;
  // When selection fails the loop is skipped, so the timeout line logs 0, 0.
  if (s_bSelectChip(fd, addr)) {
    // The chip sleeps between requests and does not acknowledge until it woke up.
    while (nFailedTransfers < INLINETEST_MFI_ATTEMPTS && nShortReads < INLINETEST_MFI_ATTEMPTS) {
      s_vPause(kTransferPauseNs);
      U8 u8Register = reg;
      i2c_msg msg = {addr, 0, 1, &u8Register};
      i2c_rdwr_ioctl_data transfer = {&msg, 1};
      if (H_I2C_iIoctl(fd, I2C_RDWR, &transfer) < 0) {
        ++nFailedTransfers;
        continue;
      }
      s_vPause(kTransferPauseNs);
      if (H_I2C_read(fd, buf, static_cast<size_t>(count)) == count) return count;
      // A short or failed read has its own budget, and the next round sends the register number
      // again before reading.
      ++nShortReads;
    }
  }
  log_me("Timeout %x, %x\r\n", nFailedTransfers, nShortReads);
  return -1;
}

void T_INLINETEST_vRunMFITest(U8* pU8Buffer) {
  log_me("TESTING_MFI");
  {
    INLINETEST_LOCK lock;
    S().eTestResult = PENDING;
    S().eCurrentTest = TESTING_MFI;
  }
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
  log_me("Opening %s", kBus);
  const int fd = H_I2C_iOpen(kBus, O_RDWR);
  if (fd < 0) {
    log_me("can't open %s\r\n", kBus);
    s_vReply(pU8Buffer, "MFI Chip--FAIL--cant open i2c bus");
    s_vEnd(PENDING);
    return;
  }
  U8 au8Regs[20] = {};
  log_me("Reading Regs");
  // Only a full match changes this to PASS; a failed read and a mismatch both reach the common
  // close and s_vEnd as FAIL.
  TEST_RESULT eResult = FAIL;
  if (read_mfi_regs(fd, INLINETEST_MFI_ADDRESS, INLINETEST_MFI_REGISTER, INLINETEST_MFI_REGISTER_BYTES, au8Regs) < 0) {
    log_me("Failure");
    s_vReply(pU8Buffer, "MFI Chip--FAIL--cant read MFI chip");
  } else {
    char acRegs[8 * INLINETEST_MFI_REGISTER_BYTES + 1] = {};
    // Each register takes five characters, such as "0x07 ", and the sixth byte is the terminator
    // that the next register overwrites: register 2 starts at offset 10.
    for (int i = 0; i < INLINETEST_MFI_REGISTER_BYTES; ++i) std::snprintf(acRegs + 5 * i, 6, "0x%.2x ", au8Regs[i]);
    log_me("Registers: %s\r\n", acRegs);
    log_me("Success reading MFI");
    U8 u8Error = 0;
    for (int i = 0; i < 4; ++i) {
      // One bit per register: mismatches in registers 0 and 2 give 0x01 | 0x04, reported as error
      // code 0x05.
      if (au8Regs[i] != INLINETEST_MFI_EXPECTED[i]) u8Error |= static_cast<U8>(1u << i);
    }
    // Registers 4 to 7 count as one value, so any difference among them sets the single bit 0x10.
    if (std::memcmp(au8Regs + 4, INLINETEST_MFI_EXPECTED + 4, 4) != 0) u8Error |= 0x10;
    if (u8Error == 0) {
      eResult = PASS;
      log_me("Success");
      s_vReply(pU8Buffer, "MFI Chip--PASS");
    } else {
      log_me("Failure--error 0x%.2x", u8Error);
      std::snprintf(reinterpret_cast<char*>(pU8Buffer), INLINETEST_BUFFER_SIZE, "FAIL--error code 0x%.2x", u8Error);
    }
  }
  H_I2C_vClose(fd);
  s_vEnd(eResult);
}

// ---- Test 47 -----------------------------------------------------------------------------------

int find_conn(int s, int dev_id, long arg) {
  // Callback for hci_for_each_dev: 0 moves on to the next adapter, 1 stops the search and makes
  // that adapter's id the result. The request ends in a variable-length array, hence the extra
  // room for the entries.
  auto* pList = static_cast<hci_conn_list_req*>(std::calloc(1, sizeof(hci_conn_list_req) + kConnections * sizeof(hci_conn_info)));
  if (pList == nullptr) {
    std::perror("Can't allocate memory");
    return 0;
  }
  pList->dev_id = static_cast<uint16_t>(dev_id);
  // Capacity on the way in; the kernel replaces it with the number of entries it filled.
  pList->conn_num = kConnections;
  int nFound = 0;
  if (H_BT_iIoctl(s, HCIGETCONNLIST, pList) < 0) {
    std::perror("Can't get connection list");
  } else {
    const auto* pAddress = reinterpret_cast<const bdaddr_t*>(arg);
    for (int i = 0; i < pList->conn_num && i < kConnections; ++i) {
      if (bacmp(pAddress, &pList->conn_info[i].bdaddr) == 0) {
        nFound = 1;
        break;
      }
    }
  }
  std::free(pList);
  return nFound;
}

// Needs an existing link to pcDest, since the adapter is found by searching the connection lists.
// Gets the link's handle first, because the RSSI request addresses the link by handle, and returns
// BTRSSI_FAILED if any step fails.
int btrssi(char* pcDest) {
  log_me("Starting btrssi\n");
  bdaddr_t address{};
  str2ba(pcDest, &address);
  log_me("Getting dev_id\n");
  const int devId = H_BT_hci_for_each_dev(HCI_UP, find_conn, reinterpret_cast<long>(&address));
  log_me("dev_id = %d\n", devId);
  if (devId < 0) {
    std::fprintf(stderr, "Not connected.\n");
    return BTRSSI_FAILED;
  }
  log_me("opening dev_id\n");
  const int dd = H_BT_hci_open_dev(devId);
  log_me("dd = %d\n", dd);
  if (dd < 0) {
    std::perror("HCI device open failed");
    return BTRSSI_FAILED;
  }
  log_me("Allocating memory\n");
  auto* pRequest = static_cast<hci_conn_info_req*>(std::calloc(1, sizeof(hci_conn_info_req) + sizeof(hci_conn_info)));
  log_me("*cr = %p\n", static_cast<void*>(pRequest));
  int nRssi = BTRSSI_FAILED;
  if (pRequest == nullptr) {
    std::perror("Can't allocate memory");
  } else {
    bacpy(&pRequest->bdaddr, &address);
    pRequest->type = ACL_LINK;
    int8_t s8Rssi = 0;
    if (H_BT_iIoctl(dd, HCIGETCONNINFO, pRequest) < 0) {
      // HCI carries the handle in little-endian order, so htobs converts it from host order.
      std::perror("Get connection info failed");
    } else if (H_BT_hci_read_rssi(dd, htobs(pRequest->conn_info[0].handle), &s8Rssi, kRssiTimeOutMs) < 0) {
      std::perror("Read RSSI failed");
    } else {
      nRssi = s8Rssi;
      log_me("RSSI return value: %d\n", nRssi);
    }
    std::free(pRequest);
  }
  H_BT_hci_close_dev(dd);
  return nRssi;
}

// Writes the text and checks that the device sent it back within the echo wait.
static bool s_bEcho(int s) {
  // Sends 11 bytes, without the terminating zero; a partial write fails the test.
  const ssize_t nWritten = H_BT_write(s, testStr, sizeof testStr - 1);
  if (nWritten != static_cast<ssize_t>(sizeof testStr - 1)) {
    std::perror("Write failed:");
    return false;
  }
  char acReceived[kReceiveBytes];
  std::memset(acReceived, 'X', sizeof acReceived);
  L_CLOCK_Sleep(kEchoWaitTicks);
  // Whatever arrived within the wait: a device that has not answered by then has failed.
  const ssize_t nRead = H_BT_recv(s, acReceived, sizeof testStr - 1, MSG_DONTWAIT);
  if (nRead <= 0) {
    std::perror("Read failed:");
    return false;
  }
  log_me("we read: %.*s", static_cast<int>(nRead), acReceived);
  // There is a single receive, so a partial echo fails: "Hello" alone gives 5, not 11.
  return nRead == static_cast<ssize_t>(sizeof testStr - 1) && std::memcmp(acReceived, testStr, sizeof testStr - 1) == 0;
}

// Reads the RSSI while it is 0 or more; FALSE when a reading failed. *pnRssi keeps the last
// reading taken (unchanged when none was).
static bool s_bReadRssi(int* pnRssi) {
  // A negative reading ends the loop early: 0, 0, -7 stops at the third with -7. If none is
  // negative, the last reading stands and the result is still true.
  for (int i = 0; i < INLINETEST_RSSI_READINGS; ++i) {
    const int nReading = btrssi(dest);
    if (nReading == BTRSSI_FAILED) return false;
    *pnRssi = nReading;
    if (nReading < 0) break;
  }
  return true;
}

// The buffer is both input and output: field 0 is the test number, field 1 the device address.
// Both fields must be used before the reply overwrites the buffer.
void T_INLINETEST_vRunBluetoothTest(U8* pU8Buffer) {
  {
    INLINETEST_LOCK lock;
    S().eTestResult = PENDING;
  }
  char* const* pFields = scan_strs(reinterpret_cast<char*>(pU8Buffer));
  {
    INLINETEST_LOCK lock;
    S().eCurrentTest = static_cast<TEST_TYPE>(std::strtol(pFields[0], nullptr, 10));
  }
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
  log_me("dest = %s", dest);
  int nRssi = INLINETEST_NO_RSSI;
  bool bPass = false;
  // Without an address there is no device to test: the test fails without a link.
  if (pFields[1] != nullptr && pFields[1][0] != '\0') {
    // Copies the address out of the command data, cut to 17 characters if longer.
    std::snprintf(dest, sizeof dest, "%s", pFields[1]);
    log_me("dest = %s", dest);
    const int s = H_BT_iSocket(AF_BLUETOOTH, SOCK_STREAM, BTPROTO_RFCOMM);
    sockaddr_rc addr{};
    addr.rc_family = AF_BLUETOOTH;
    str2ba(dest, &addr.rc_bdaddr);
    addr.rc_channel = 1;
    log_me("Connecting to %s ...", dest);
    // A failed socket becomes status -1 without a connect attempt, and the close below is skipped
    // for it.
    const int status = s < 0 ? -1 : H_BT_iConnect(s, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    if (status != 0) {
      std::perror(status < 0 ? "Error connecting" : "uh oh");
    } else {
      log_me("Connection established, sock = %d\n", s);
      int nReading = INLINETEST_NO_RSSI;
      // Must run while the socket is connected, as btrssi looks for the live link. A failed
      // reading skips the echo, and the reply then shows the last reading taken, or
      // INLINETEST_NO_RSSI if there was none.
      const bool bRead = s_bReadRssi(&nReading);
      nRssi = nReading;
      bPass = bRead && s_bEcho(s);
    }
    if (s >= 0) H_BT_iClose(s);
  }
  // A pass with a reading of -7 gives "Bluetooth Test--Pass--RSSI value: -7".
  std::snprintf(reinterpret_cast<char*>(pU8Buffer), INLINETEST_BUFFER_SIZE, "Bluetooth Test--%sRSSI value: %d",
                bPass ? "Pass--" : "Fail--", nRssi);
  log_me("RSSI value: %d\r\n", nRssi);
  log_me("%s", reinterpret_cast<const char*>(pU8Buffer));
  s_vEnd(bPass ? PASS : FAIL);
}
