// Bluetooth through BlueZ: the adapter list and information, opening an adapter, its own
// address, the connection list and a connection's information, RSSI, and RFCOMM links.
//
// Each call is the BlueZ call (libbluetooth, or the socket call) of the same name. On the board
// every call goes to libbluetooth and the kernel's Bluetooth sockets. On the host the calls are
// served by a stand-in adapter "hci0" (device id 0) described by the text file
// UNIT_ROOT/dev/hci0; without that file the host has no adapter and every Bluetooth socket
// is refused with EAFNOSUPPORT, as on a PC without Bluetooth. UNIT_BLUETOOTH=bluez on the host
// selects the real library instead (read at the first call).
//
// The description, one statement per line ('#' starts a comment):
//   address XX:XX:XX:XX:XX:XX   the adapter's own address (default all zero)
//   raw                         the adapter is in raw mode: its information reports no
//                               address, only the controller's address read gives it
//   peer XX:XX:XX:XX:XX:XX [rssi R1,R2,...] [echo]
//       a device connected to the adapter: it is in the connection list, accepts RFCOMM
//       links on channel 1 and, with "echo", sends back whatever is written to it. Each RSSI
//       read of its connection takes the next value of the series (the last one repeats;
//       default -40); a value "fail" makes that read fail with EIO.
// The file is read again whenever its text changes; the RSSI series restart then.
#pragma once

#include <sys/ioctl.h>  // before the HCI header, whose request numbers need it
#include <bluetooth/bluetooth.h>
#include <bluetooth/hci.h>
#include <bluetooth/hci_lib.h>
#include <bluetooth/rfcomm.h>
#include <sys/socket.h>
#include <sys/types.h>

#include <cstdint>

// The real library is in use (the board, or UNIT_BLUETOOTH=bluez on the host).
bool PLAT_BT_bUsesBlueZ();
// For tests: the next use chooses the library again from UNIT_BLUETOOTH.
void PLAT_BT_vForgetChoiceForTests();

// Sockets: AF_BLUETOOTH with SOCK_RAW / BTPROTO_HCI (flags such as SOCK_CLOEXEC may be or-ed
// into the type) or SOCK_STREAM / BTPROTO_RFCOMM. -1 with errno set on failure.
int PLAT_BT_iSocket(int domain, int type, int protocol);
// HCIGETDEVLIST, HCIGETDEVINFO, HCIGETCONNLIST, HCIGETCONNINFO on an HCI socket or an opened
// adapter.
int PLAT_BT_iIoctl(int fd, unsigned long request, void* pArg);
// Connects an RFCOMM socket (a sockaddr_rc).
int PLAT_BT_iConnect(int fd, const struct sockaddr* pAddr, socklen_t len);
ssize_t PLAT_BT_write(int fd, const void* pBuf, size_t n);
// As recv(2); MSG_DONTWAIT returns -1 with EAGAIN when nothing has arrived.
ssize_t PLAT_BT_recv(int fd, void* pBuf, size_t n, int flags);
int PLAT_BT_iClose(int fd);

// libbluetooth's HCI helpers.
int PLAT_BT_hci_for_each_dev(int flag, int (*func)(int s, int dev_id, long arg), long arg);
int PLAT_BT_hci_open_dev(int dev_id);
int PLAT_BT_hci_close_dev(int dd);
int PLAT_BT_hci_read_bd_addr(int dd, bdaddr_t* pAddr, int to);
int PLAT_BT_hci_read_rssi(int dd, uint16_t handle, int8_t* pRssi, int to);
