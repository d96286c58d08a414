// Factory tests of the wireless accessory hardware: test 46 reads the identification
// registers of the accessory authentication chip on the I2C bus "/dev/i2c-1" and compares
// them with the expected chip; test 47 opens an RFCOMM link to a station device, reads the
// link's RSSI and exchanges a short text with the device. Both run inside the 't' command on
// the factory test task's thread and answer with one result line; neither ends the process.
#pragma once

#include "system/types.h"

// The chip: its I2C address, the register its identification starts at, and what it holds
// there (device version, firmware version, protocol major and minor, 32-bit device id).
inline constexpr U8 INLINETEST_MFI_ADDRESS = 0x11;
inline constexpr U8 INLINETEST_MFI_REGISTER = 0;
inline constexpr int INLINETEST_MFI_REGISTER_BYTES = 8;
inline constexpr U8 INLINETEST_MFI_EXPECTED[INLINETEST_MFI_REGISTER_BYTES] = {0x05, 0x01, 0x02, 0x00,
                                                                               0x00, 0x00, 0x02, 0x00};
// Attempts at selecting the chip, failed transfers and short reads before giving up.
inline constexpr int INLINETEST_MFI_ATTEMPTS = 1000;
// RSSI readings taken while they are 0 or more.
inline constexpr int INLINETEST_RSSI_READINGS = 100;
// The RSSI reported when none could be read.
inline constexpr int INLINETEST_NO_RSSI = 9999;
// btrssi's answer when no reading could be taken (outside the 8-bit RSSI range).
inline constexpr int BTRSSI_FAILED = -0x10000;

// Test 46, data "46": "MFI Chip--PASS", "FAIL--error code 0x%.2x" (bit 0x01 to 0x08 for the
// first four bytes, 0x10 for the device id), "MFI Chip--FAIL--cant read MFI chip" or "MFI
// Chip--FAIL--cant open i2c bus".
void T_INLINETEST_vRunMFITest(U8* pU8Buffer);
// Selects the chip at addr on the open bus and reads count bytes from register reg into buf,
// retrying as the chip wakes up. Returns count, or -1 when the attempts ran out.
int read_mfi_regs(int fd, U8 addr, U8 reg, int count, U8* buf);

// Test 47, data "47,XX:XX:XX:XX:XX:XX": "Bluetooth Test--Pass--RSSI value: %d" or the same
// with "Fail--"; the RSSI is the last reading, 9999 when none was taken (no link, or no
// address given).
void T_INLINETEST_vRunBluetoothTest(U8* pU8Buffer);
// One RSSI reading of the connection to the device at dest (text address), through the
// first adapter connected to it; BTRSSI_FAILED when there is no such connection or the
// reading fails.
int btrssi(char* dest);
// hci_for_each_dev callback: 1 when the adapter dev_id has a connection to the address arg
// points to, else 0 (also when its connection list cannot be had).
int find_conn(int s, int dev_id, long arg);
