// Unit identity for accessory pairing: each value from one fetch, on the caller's thread.
// Computed texts and the two parameter groups are written into the module's static buffers;
// the adapter's address comes from the HCI device list through the platform's Bluetooth seam.
#include "instruments/accessory/u_misc_bluetooth.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "drivers/h_bluetooth.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/lm_log.h"
#include "system/version.h"

namespace {

constexpr size_t kSerialNumberBytes = 15;
constexpr size_t kHardwareVersionBytes = 10;
constexpr size_t kGroupBytes = 48;
constexpr size_t kAddressBytes = 6;
constexpr int kReadAddressTimeOutMs = 1000;

constexpr U8 kDeviceMessageIds[] = {0xEA, 0x00, 0xEA, 0x01};
constexpr U8 kPowerProvidingCapability[] = {0x00};
constexpr U8 kMaximumCurrentDrawn[] = {0x00, 0x00};

// Header of one parameter: length (with the header) and identifier, both big-endian.
constexpr std::array<U8, 4> Header(U8 u8Length, U8 u8Id) { return {0x00, u8Length, 0x00, u8Id}; }

constexpr std::array<U8, MISC_BLUETOOTH_PROTOCOL_GROUP_BYTES> kProtocolGroup = [] {
  std::array<U8, MISC_BLUETOOTH_PROTOCOL_GROUP_BYTES> group{};
  size_t at = 0;
  auto put = [&](const auto& bytes) {
    for (U8 u8 : bytes) group[at++] = u8;
  };
  put(Header(5, 0));
  put(std::array<U8, 1>{1});  // protocol identifier
  put(Header(4 + sizeof MISC_BLUETOOTH_PROTOCOL_NAME, 1));
  for (char c : MISC_BLUETOOTH_PROTOCOL_NAME) group[at++] = static_cast<U8>(c);  // with its NUL
  put(Header(5, 2));
  put(std::array<U8, 1>{0});  // match action
  return group;
}();

constexpr char kTransportName[] = "Bluetooth";

}  // namespace

static char s_acSerialNumber[kSerialNumberBytes];
static char s_acHardwareVersion[kHardwareVersionBytes];
static char s_acFirmwareVersion[16];
static U8 s_au8TransportGroup[kGroupBytes];

static U32 s_u32Item(FOURCHARID id, U32 u32Missing) {
  U32 u32Value = u32Missing;
  BOOLEAN bValid = FALSE;
  H_DATABASE_bFetchU32(id, &u32Value, &bValid, nullptr);
  return u32Value;
}

MODEL_TYPE U_MISC_BLUETOOTH_eFetchModelNumber(void) {
  return static_cast<MODEL_TYPE>(s_u32Item(FCID_SMDL, MODEL_DEFAULT));
}

const char* U_MISC_BLUETOOTH_pcFetchUnitName(void) { return MODEL_pcFetchModelText(U_MISC_BLUETOOTH_eFetchModelNumber()); }

const char* U_MISC_BLUETOOTH_pcFetchModelName(void) { return U_MISC_BLUETOOTH_pcFetchUnitName(); }

const char* U_MISC_BLUETOOTH_pcFetchManufacturerName(void) { return "Pellham"; }

const char* U_MISC_BLUETOOTH_pcFetchSerialNumber(void) {
  // The start-up creates the three items; a new unit's 0xFFFFFFFF prints as -1.
  const S32 s32Date = static_cast<S32>(s_u32Item(FCID_SEDU, 0xFFFFFFFFu));
  const S32 s32Line = static_cast<S32>(s_u32Item(FCID_SEIU, 0xFFFFFFFFu));
  const S32 s32Unit = static_cast<S32>(s_u32Item(FCID_SENU, 0xFFFFFFFFu));
  std::snprintf(s_acSerialNumber, sizeof s_acSerialNumber, "%05d%02d%04d", static_cast<int>(s32Date),
                static_cast<int>(s32Line), static_cast<int>(s32Unit));
  return s_acSerialNumber;
}

const char* U_MISC_BLUETOOTH_pcFetchFirmwareVersion(void) {
  std::snprintf(s_acFirmwareVersion, sizeof s_acFirmwareVersion, "%1d.%03d", static_cast<int>(VERSION_u32Number / 1000),
                static_cast<int>(VERSION_u32Number % 1000));
  return s_acFirmwareVersion;
}

const char* U_MISC_BLUETOOTH_pcFetchHardwareVersion(void) {
  U32 u32Revision = 0;
  BOOLEAN bValid = FALSE;
  if (!H_DATABASE_bFetchU32(FCID_CREV, &u32Revision, &bValid, nullptr)) return "1.0";
  if (u32Revision == 0) return "1.0.";
  std::snprintf(s_acHardwareVersion, sizeof s_acHardwareVersion, "%d", static_cast<int>(u32Revision));
  return s_acHardwareVersion;
}

const U8* U_MISC_BLUETOOTH_pu8FetchExternalAccessoryMessageIDs(int* iLength) {
  *iLength = 0;
  return kDeviceMessageIds;  // no bytes of it count
}

const U8* U_MISC_BLUETOOTH_pu8FetchDeviceMessageIDs(int* iLength) {
  *iLength = sizeof kDeviceMessageIds;
  return kDeviceMessageIds;
}

const U8* U_MISC_BLUETOOTH_pu8FetchPowerProvidingCapability(int* iLength) {
  *iLength = sizeof kPowerProvidingCapability;
  return kPowerProvidingCapability;
}

const U8* U_MISC_BLUETOOTH_pu8MaximumCurrentDrawnFromDevice(int* iLength) {
  *iLength = sizeof kMaximumCurrentDrawn;
  return kMaximumCurrentDrawn;
}

const U8* U_MISC_BLUETOOTH_pu8SupportedExternalAccessoryProtocol(int* iLength) {
  *iLength = MISC_BLUETOOTH_PROTOCOL_GROUP_BYTES;
  return kProtocolGroup.data();
}

const char* U_MISC_BLUETOOTH_pcFetchCurrentLanguage(void) { return "en"; }

const char* U_MISC_BLUETOOTH_pcFetchSupportedLanguages(void) { return "en"; }

const U8* U_MISC_BLUETOOTH_pu8BluetoothTransportComponent(int* iLength) {
  U8* p = s_au8TransportGroup;
  auto put = [&](const auto& bytes) {
    for (U8 u8 : bytes) *p++ = u8;
  };
  put(Header(6, 0));
  put(std::array<U8, 2>{0x00, 0x01});  // transport component identifier
  put(Header(4 + sizeof kTransportName, 1));
  for (char c : kTransportName) *p++ = static_cast<U8>(c);  // with its NUL
  put(Header(4, 2));  // no data: the transport supports an iAP2 connection
  put(Header(4 + kAddressBytes, 3));
  U_MISC_BLUETOOTH_bFetchMyBluetoothMACAddress(p);
  *iLength = MISC_BLUETOOTH_TRANSPORT_GROUP_BYTES;
  return s_au8TransportGroup;
}

// Reads the information of every listed adapter into *pInfo, the last readable one staying
// there; a raw-mode adapter that reports no address is asked for it by its controller.
static void s_vReadAdapters(hci_dev_info* pInfo) {
  const int s = H_BT_iSocket(AF_BLUETOOTH, SOCK_RAW | SOCK_CLOEXEC, BTPROTO_HCI);
  if (s < 0) {
    log_me("Can't open HCI socket.");
    return;
  }
  auto* pList = static_cast<hci_dev_list_req*>(
      std::calloc(1, sizeof(hci_dev_list_req) + HCI_MAX_DEV * sizeof(hci_dev_req)));
  if (pList == nullptr) {
    log_me("Can't allocate memory");
    H_BT_iClose(s);
    return;
  }
  pList->dev_num = HCI_MAX_DEV;
  if (H_BT_iIoctl(s, HCIGETDEVLIST, pList) < 0) {
    log_me("Can't get device list");
  } else {
    const bdaddr_t any{};
    for (int i = 0; i < pList->dev_num && i < HCI_MAX_DEV; ++i) {
      hci_dev_info info{};
      info.dev_id = pList->dev_req[i].dev_id;
      if (H_BT_iIoctl(s, HCIGETDEVINFO, &info) < 0) continue;
      *pInfo = info;
      if (hci_test_bit(HCI_RAW, &pInfo->flags) && bacmp(&pInfo->bdaddr, &any) == 0) {
        const int dd = H_BT_hci_open_dev(pInfo->dev_id);
        if (dd >= 0) {
          H_BT_hci_read_bd_addr(dd, &pInfo->bdaddr, kReadAddressTimeOutMs);
          H_BT_hci_close_dev(dd);
        }
      }
    }
  }
  std::free(pList);
  H_BT_iClose(s);
}

BOOLEAN U_MISC_BLUETOOTH_bFetchMyBluetoothMACAddress(U8* buffer) {
  hci_dev_info info{};  // all zero until an adapter's information is read
  s_vReadAdapters(&info);
  // BlueZ keeps the address least significant byte first.
  for (size_t i = 0; i < kAddressBytes; ++i) buffer[i] = info.bdaddr.b[kAddressBytes - 1 - i];
  return TRUE;
}
