// Unit identity for accessory pairing: the texts from the unit's items, the byte groups as
// the identification message carries them, and the adapter's address from the host's stand-in
// adapter (also one in raw mode) and, where the system refuses Bluetooth, from real BlueZ.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "instruments/accessory/u_misc_bluetooth.h"
#include "platform/host_root.h"
#include "platform/plat_bluetooth.h"
#include "system/fourcharid.h"
#include "system/task_layer_env.h"

namespace {

class UnitIdentity : public ::testing::Test {
 protected:
  void SetUp() override {
    UseStandInAdapter();
    root = TEST_sUseFreshRoot();
    InitTaskLayerAndDatabase();
  }
  // The tests after one on real BlueZ use the stand-in again, as a process without the setting does.
  void TearDown() override { UseStandInAdapter(); }
  // The adapter choice is remembered once made, so changing the environment has no effect until
  // that choice is forgotten. Keep this order.
  static void UseStandInAdapter() {
    unsetenv("UNIT_BLUETOOTH");
    PLAT_BT_vForgetChoiceForTests();
  }
  static void Set(FOURCHARID id, U32 u32Value) {
    H_DATABASE_bUpdateEverythingU32(id, u32Value, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  }
  // Opening the stream truncates the file, so each call replaces the earlier description. The
  // temporary stream closes at the end of the statement, so the text is on disk before the next
  // fetch.
  void DescribeAdapter(const std::string& text) {
    std::filesystem::create_directories(root + "/dev");
    std::ofstream(root + "/dev/hci0") << text;
  }
  static std::vector<U8> Address() {
    // The 0xAA filling shows that an all-zero address was really written and not just left over.
    // The fetch must report success in that case too.
    std::vector<U8> address(6, 0xAA);
    EXPECT_TRUE(U_MISC_BLUETOOTH_bFetchMyBluetoothMACAddress(address.data()));
    return address;
  }
  std::string root;
};

TEST_F(UnitIdentity, TextsFromTheUnitItems) {
  EXPECT_EQ(U_MISC_BLUETOOTH_eFetchModelNumber(), 593u);  // no SMDL
  EXPECT_STREQ(U_MISC_BLUETOOTH_pcFetchUnitName(), MODEL_pcFetchModelText(MODEL_DEFAULT));
  Set(FCID_SMDL, 471);
  EXPECT_EQ(U_MISC_BLUETOOTH_eFetchModelNumber(), 471u);
  EXPECT_STREQ(U_MISC_BLUETOOTH_pcFetchModelName(), MODEL_pcFetchModelText(static_cast<MODEL_TYPE>(471)));
  EXPECT_STRNE(U_MISC_BLUETOOTH_pcFetchModelName(), MODEL_pcFetchModelText(MODEL_DEFAULT));
  EXPECT_STREQ(U_MISC_BLUETOOTH_pcFetchUnitName(), U_MISC_BLUETOOTH_pcFetchModelName());
  EXPECT_STREQ(U_MISC_BLUETOOTH_pcFetchManufacturerName(), "Pellham");
  EXPECT_STREQ(U_MISC_BLUETOOTH_pcFetchFirmwareVersion(), "2.000");

  // The parts are printed as signed numbers with minimum widths 5, 2 and 4: 19123, 7 and 42 give
  // 19123, 07 and 0042. All ones is -1, hence -0001, -1 and -001.
  struct Serial {
    U32 date, line, unit;
    const char* text;
  } serials[] = {
      {19123, 7, 42, "19123070042"},
      {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, "-0001-1-001"},  // a new unit
      {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, "21474836472147"},  // cut to the buffer's 14 characters
  };
  for (const Serial& s : serials) {
    Set(FCID_SEDU, s.date);
    Set(FCID_SEIU, s.line);
    Set(FCID_SENU, s.unit);
    EXPECT_STREQ(U_MISC_BLUETOOTH_pcFetchSerialNumber(), s.text);
  }

  EXPECT_STREQ(U_MISC_BLUETOOTH_pcFetchHardwareVersion(), "1.0");  // no CREV
  // A stored 0 and a missing item give different texts, so the missing case has to be checked
  // before the first Set. Longer numbers are cut to nine characters, and 0xFFFFFFFF is read as
  // signed.
  struct Revision {
    U32 crev;
    const char* text;
  } revisions[] = {{3, "3"}, {0, "1.0."}, {1234567890, "123456789"}, {0xFFFFFFFF, "-1"}};
  for (const Revision& r : revisions) {
    Set(FCID_CREV, r.crev);
    EXPECT_STREQ(U_MISC_BLUETOOTH_pcFetchHardwareVersion(), r.text) << r.crev;
  }

  Set(FCID_SLNG, 3);  // another interface language
  EXPECT_STREQ(U_MISC_BLUETOOTH_pcFetchCurrentLanguage(), "en");
  EXPECT_STREQ(U_MISC_BLUETOOTH_pcFetchSupportedLanguages(), "en");
}

std::vector<U8> Bytes(const U8* p, int n) { return std::vector<U8>(p, p + n); }

TEST_F(UnitIdentity, ByteGroupsAsTheIdentificationCarriesThem) {
  // Starting from -1 shows that the count of 0 was written by the call; an empty group still has a
  // non-null pointer.
  int n = -1;
  EXPECT_NE(U_MISC_BLUETOOTH_pu8FetchExternalAccessoryMessageIDs(&n), nullptr);
  EXPECT_EQ(n, 0);
  const U8* p = U_MISC_BLUETOOTH_pu8FetchDeviceMessageIDs(&n);
  EXPECT_EQ(Bytes(p, n), (std::vector<U8>{0xEA, 0x00, 0xEA, 0x01}));
  p = U_MISC_BLUETOOTH_pu8FetchPowerProvidingCapability(&n);
  EXPECT_EQ(Bytes(p, n), (std::vector<U8>{0}));
  p = U_MISC_BLUETOOTH_pu8MaximumCurrentDrawnFromDevice(&n);
  EXPECT_EQ(Bytes(p, n), (std::vector<U8>{0, 0}));

  p = U_MISC_BLUETOOTH_pu8SupportedExternalAccessoryProtocol(&n);
  ASSERT_EQ(n, 35);
  // The explicit lengths matter because the literals hold NUL bytes, where a plain C string would
  // end. The size is 9 + 21 + 5 = 35, and the length field 0x19 is 25: four header bytes plus the
  // 21 of the name with its NUL.
  std::string expected("\x00\x05\x00\x00\x01\x00\x19\x00\x01", 9);
  expected.append(MISC_BLUETOOTH_PROTOCOL_NAME, 21);
  expected.append("\x00\x05\x00\x02\x00", 5);
  const std::vector<U8> protocol(expected.begin(), expected.end());
  EXPECT_EQ(Bytes(p, n), protocol);
  EXPECT_EQ(p[29], 0) << "the name's terminating NUL";

  DescribeAdapter("address 00:11:22:33:44:55\n");
  p = U_MISC_BLUETOOTH_pu8BluetoothTransportComponent(&n);
  ASSERT_EQ(n, 34);
  // Each group's length is big-endian and counts its own four header bytes: 0x0E is 4 + 9 letters
  // + NUL. The groups take 6 + 14 + 4 + 10 = 34 bytes, so the address starts at offset 28.
  const std::vector<U8> transport = {0x00, 0x06, 0x00, 0x00, 0x00, 0x01,                          // identifier 1
                                     0x00, 0x0E, 0x00, 0x01, 'B', 'l', 'u', 'e', 't', 'o', 'o', 't', 'h', 0,
                                     0x00, 0x04, 0x00, 0x02,                                      // iAP2 capable
                                     0x00, 0x0A, 0x00, 0x03, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
  EXPECT_EQ(Bytes(p, n), transport);
}

TEST_F(UnitIdentity, AdapterAddressMostSignificantByteFirst) {
  struct Case {
    const char* name;
    const char* description;  // nullptr: no adapter
    std::vector<U8> address;
  } cases[] = {
      {"no adapter", nullptr, {0, 0, 0, 0, 0, 0}},
      {"an adapter", "address 00:11:22:33:44:55\n", {0x00, 0x11, 0x22, 0x33, 0x44, 0x55}},
      {"raw mode: the controller gives it", "raw\naddress 0A:0B:0C:DD:EE:FF\n", {0x0A, 0x0B, 0x0C, 0xDD, 0xEE, 0xFF}},
      {"an adapter without an address", "peer 00:11:22:33:44:55\n", {0, 0, 0, 0, 0, 0}},
  };
  // The choice of adapter is not reset between cases, so each fetch has to see the description as
  // it is now.
  for (const Case& c : cases) {
    if (c.description == nullptr) {
      std::remove((root + "/dev/hci0").c_str());
    } else {
      DescribeAdapter(c.description);
    }
    EXPECT_EQ(Address(), c.address) << c.name;
  }
}

// Real BlueZ on a PC without Bluetooth: the refused socket is logged and the address is all
// zero. Skipped where the system allows Bluetooth sockets.
TEST_F(UnitIdentity, RealBlueZWithoutBluetooth) {
  setenv("UNIT_BLUETOOTH", "bluez", 1);
  PLAT_BT_vForgetChoiceForTests();
  const int s = ::socket(AF_BLUETOOTH, SOCK_RAW | SOCK_CLOEXEC, BTPROTO_HCI);
  if (s >= 0) {
    ::close(s);
    GTEST_SKIP() << "this system allows Bluetooth sockets";
  }
  ASSERT_TRUE(PLAT_BT_bUsesBlueZ());
  DescribeAdapter("address 00:11:22:33:44:55\n");  // not asked
  EXPECT_EQ(Address(), (std::vector<U8>{0, 0, 0, 0, 0, 0}));
  int n = 0;
  const U8* p = U_MISC_BLUETOOTH_pu8BluetoothTransportComponent(&n);
  ASSERT_EQ(n, 34);
  // Without an address the message keeps its full length and carries zeros in the address field.
  EXPECT_EQ(Bytes(p + MISC_BLUETOOTH_TRANSPORT_ADDRESS_AT, 6), (std::vector<U8>{0, 0, 0, 0, 0, 0}));
}

}  // namespace
