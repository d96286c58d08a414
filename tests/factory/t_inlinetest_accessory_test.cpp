// Factory accessory-chip and Bluetooth tests through the running factory test task: first
// without a chip or adapter (the failure replies, and the task goes on serving the station),
// then against the host's I2C bus and Bluetooth adapter stand-ins described under UNIT_ROOT.
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "factory/t_inlinetest_accessory.h"
#include "factory_fixture.h"
#include "platform/plat_bluetooth.h"

namespace {

class AccessoryTest : public FactoryTask {
 protected:
  void SetUp() override {
    FactoryTask::SetUp();
    Connect();
  }
  void Describe(const char* pcDevice, const std::string& text) {
    std::filesystem::create_directories(root + "/dev");
    std::ofstream(root + "/dev/" + pcDevice) << text;
  }
  static INLINETEST_STATE Snapshot() {
    INLINETEST_LOCK lock;
    return T_INLINETEST_sState();
  }
  // The task still answers the station.
  void StillServing() { EXPECT_EQ(Command("#g\r"), "GPS Reset"); }
};

TEST_F(AccessoryTest, WithoutChipOrAdapterTheTestsFailAndTheTaskGoesOn) {
  EXPECT_EQ(Command("#t46\r"), "MFI Chip--FAIL--cant open i2c bus");
  EXPECT_EQ(Snapshot().eCurrentTest, WAITING_FOR_TEST);
  StillServing();
  EXPECT_EQ(Command("#t47,00:11:22:33:44:55\r"), "Bluetooth Test--Fail--RSSI value: 9999");
  EXPECT_EQ(Snapshot().eCurrentTest, WAITING_FOR_TEST);
  EXPECT_EQ(Snapshot().eTestResult, FAIL);
  StillServing();
}

TEST_F(AccessoryTest, ChipRegistersComparedWithTheExpectedChip) {
  struct Case {
    const char* name;
    const char* description;
    const char* reply;
    TEST_RESULT result;
  } cases[] = {
      {"the expected chip", "chip 0x11 05 01 02 00 00 00 02 00\n", "MFI Chip--PASS", PASS},
      {"a chip that sleeps through its first transfers", "chip 0x11 05 01 02 00 00 00 02 00 ff\nnak 0x11 5\n",
       "MFI Chip--PASS", PASS},
      {"firmware version 2", "chip 0x11 05 02 02 00 00 00 02 00\n", "FAIL--error code 0x02", FAIL},
      {"another device version and id", "# comment\nchip 0x11 06 01 02 00 00 00 03 00\n", "FAIL--error code 0x11",
       FAIL},
      {"protocol versions", "chip 0x11 05 01 03 01 00 00 02 00\n", "FAIL--error code 0x0c", FAIL},
      {"no chip at its address", "chip 0x10 05 01 02 00 00 00 02 00\n", "MFI Chip--FAIL--cant read MFI chip", FAIL},
      {"its address taken by a driver", "busy 0x11\nchip 0x11 05 01 02 00 00 00 02 00\n",
       "MFI Chip--FAIL--cant read MFI chip", FAIL},
  };
  for (const Case& c : cases) {
    Describe("i2c-1", c.description);
    EXPECT_EQ(Command("#t46\r", 60000), c.reply) << c.name;
    const INLINETEST_STATE state = Snapshot();
    EXPECT_EQ(state.eTestResult, c.result) << c.name;
    EXPECT_EQ(state.eCurrentTest, WAITING_FOR_TEST) << c.name;
  }
  StillServing();
}

TEST_F(AccessoryTest, BluetoothLinkRssiAndEcho) {
  struct Case {
    const char* name;
    const char* description;
    const char* frame;
    const char* reply;
  } cases[] = {
      {"readings until a negative one, then the echo",
       "address 00:1A:7D:DA:71:13\npeer 00:11:22:33:44:55 rssi 5,0,-7,-9 echo\n", "#t47,00:11:22:33:44:55\r",
       "Bluetooth Test--Pass--RSSI value: -7"},
      {"a device that does not echo", "peer 00:11:22:33:44:55 rssi -12\n", "#t47,00:11:22:33:44:55\r",
       "Bluetooth Test--Fail--RSSI value: -12"},
      {"no such device in range", "peer 00:11:22:33:44:55 echo\n", "#t47,AA:BB:CC:DD:EE:01\r",
       "Bluetooth Test--Fail--RSSI value: 9999"},
      {"an address that is no address", "peer 00:11:22:33:44:55 echo\n", "#t47,hello\r",
       "Bluetooth Test--Fail--RSSI value: 9999"},
      {"an RSSI read that fails keeps what was read", "peer 00:11:22:33:44:55 rssi 4,fail echo\n",
       "#t47,00:11:22:33:44:55\r", "Bluetooth Test--Fail--RSSI value: 4"},
      {"no RSSI at all", "peer 00:11:22:33:44:55 rssi fail echo\n", "#t47,00:11:22:33:44:55\r",
       "Bluetooth Test--Fail--RSSI value: 9999"},
      {"readings that stay at 0: one hundred, then the echo", "peer 00:11:22:33:44:55 rssi 0 echo\n",
       "#t47,00:11:22:33:44:55\r", "Bluetooth Test--Pass--RSSI value: 0"},
      {"no address given", "peer 00:11:22:33:44:55 echo\n", "#t47\r", "Bluetooth Test--Fail--RSSI value: 9999"},
  };
  for (const Case& c : cases) {
    Describe("hci0", c.description);
    EXPECT_EQ(Command(c.frame, 30000), c.reply) << c.name;
    EXPECT_EQ(Snapshot().eCurrentTest, WAITING_FOR_TEST) << c.name;
    StillServing();
  }
}

// The real library on this PC: without Bluetooth the kernel refuses the family's sockets and
// the test answers as without an adapter. Skipped where Bluetooth sockets are allowed (a PC
// that may have an adapter).
class AccessoryTestWithBlueZ : public AccessoryTest {
 protected:
  void SetUp() override {
    setenv("UNIT_BLUETOOTH", "bluez", 1);
    PLAT_BT_vForgetChoiceForTests();
    AccessoryTest::SetUp();
  }
  // The tests after it use the stand-in again, as a process without the setting does.
  void TearDown() override {
    AccessoryTest::TearDown();
    unsetenv("UNIT_BLUETOOTH");
    PLAT_BT_vForgetChoiceForTests();
  }
};

TEST_F(AccessoryTestWithBlueZ, RefusedBluetoothSocketsMeanNoAdapter) {
  const int s = ::socket(AF_BLUETOOTH, SOCK_RAW | SOCK_CLOEXEC, BTPROTO_HCI);
  if (s >= 0) {
    ::close(s);
    GTEST_SKIP() << "this system allows Bluetooth sockets";
  }
  ASSERT_TRUE(PLAT_BT_bUsesBlueZ());
  Describe("hci0", "peer 00:11:22:33:44:55 echo\n");  // the stand-in is not asked
  EXPECT_EQ(Command("#t47,00:11:22:33:44:55\r"), "Bluetooth Test--Fail--RSSI value: 9999");
  EXPECT_LT(btrssi(const_cast<char*>("00:11:22:33:44:55")), -255);
  StillServing();
}

}  // namespace
