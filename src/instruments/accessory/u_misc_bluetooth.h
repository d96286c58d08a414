// The unit's identity for pairing with a phone or tablet over Bluetooth, in the form the
// identification parameters of the accessory protocol carry it: names, serial number,
// versions, the message identifiers it takes, power, the external-accessory protocol, the
// languages and the Bluetooth transport with the adapter's address.
//
// Texts are NUL-terminated 8-bit strings; byte lists are returned with their length in
// *iLength. Computed results live in static buffers of the module, each overwritten by the
// next call of the same operation, so two threads must not fetch the same value at once. The
// address read and the transport group ask the adapter (through the platform's Bluetooth
// seam) and block for up to 1,000 ms per raw-mode adapter; every other call returns at once.
#pragma once

#include "system/model.h"
#include "system/types.h"

// Composite parameters: a 4-byte header (length including the header, identifier; both
// big-endian) and the data.
inline constexpr int MISC_BLUETOOTH_PROTOCOL_GROUP_BYTES = 35;
inline constexpr int MISC_BLUETOOTH_TRANSPORT_GROUP_BYTES = 34;
// Offset of the adapter's address in the transport group.
inline constexpr int MISC_BLUETOOTH_TRANSPORT_ADDRESS_AT = 28;
// The protocol name of the phone application's transfer service (20 characters).
inline constexpr char MISC_BLUETOOTH_PROTOCOL_NAME[] = "com.pellham.transfer";
static_assert(sizeof MISC_BLUETOOTH_PROTOCOL_NAME == 21);

// SMDL; 593 when the item does not exist.
MODEL_TYPE U_MISC_BLUETOOTH_eFetchModelNumber(void);
// The model's display text (also the model name).
const char* U_MISC_BLUETOOTH_pcFetchUnitName(void);
const char* U_MISC_BLUETOOTH_pcFetchModelName(void);
// "Pellham".
const char* U_MISC_BLUETOOTH_pcFetchManufacturerName(void);
// SEDU, SEIU and SENU as "%05d%02d%04d" (at most 14 characters).
const char* U_MISC_BLUETOOTH_pcFetchSerialNumber(void);
// The program's version, "%1d.%03d" of major and minor: "2.000".
const char* U_MISC_BLUETOOTH_pcFetchFirmwareVersion(void);
// CREV with "%d" (at most 9 characters); "1.0." when CREV is 0, "1.0" without the item.
const char* U_MISC_BLUETOOTH_pcFetchHardwareVersion(void);

// No external-accessory messages: length 0.
const U8* U_MISC_BLUETOOTH_pu8FetchExternalAccessoryMessageIDs(int* iLength);
// 0xEA 0x00 0xEA 0x01: the session start and stop messages the unit takes from the device.
const U8* U_MISC_BLUETOOTH_pu8FetchDeviceMessageIDs(int* iLength);
// One byte 0: the unit provides no power.
const U8* U_MISC_BLUETOOTH_pu8FetchPowerProvidingCapability(int* iLength);
// Two bytes 0: no current drawn from the device.
const U8* U_MISC_BLUETOOTH_pu8MaximumCurrentDrawnFromDevice(int* iLength);
// The protocol group: identifier 1, MISC_BLUETOOTH_PROTOCOL_NAME, match action 0 (35 bytes).
const U8* U_MISC_BLUETOOTH_pu8SupportedExternalAccessoryProtocol(int* iLength);
// "en", whatever the interface language.
const char* U_MISC_BLUETOOTH_pcFetchCurrentLanguage(void);
const char* U_MISC_BLUETOOTH_pcFetchSupportedLanguages(void);
// The transport group: component 1 named "Bluetooth", iAP2 connections, the adapter's
// address (34 bytes).
const U8* U_MISC_BLUETOOTH_pu8BluetoothTransportComponent(int* iLength);

// Writes the adapter's 6-byte address into buffer, most significant byte first, and returns
// TRUE. The last adapter whose information could be read gives it; without one (no
// Bluetooth, no adapter) the address is all zero. Failures are logged.
BOOLEAN U_MISC_BLUETOOTH_bFetchMyBluetoothMACAddress(U8* buffer);
