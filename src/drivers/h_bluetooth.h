// Bluetooth adapter access for the accessory stack and the factory tests: the BlueZ socket
// and HCI calls, carried by the host's adapter stand-in or by BlueZ itself (see
// plat_bluetooth.h). Same arguments and results as the BlueZ calls of the same names.
#pragma once

#include <sys/ioctl.h>  // before the HCI header, whose request numbers need it
#include <bluetooth/bluetooth.h>
#include <bluetooth/hci.h>
#include <bluetooth/hci_lib.h>
#include <bluetooth/rfcomm.h>
#include <sys/socket.h>
#include <sys/types.h>

#include <cstdint>

int H_BT_iSocket(int domain, int type, int protocol);
int H_BT_iIoctl(int fd, unsigned long request, void* pArg);
int H_BT_iConnect(int fd, const struct sockaddr* pAddr, socklen_t len);
ssize_t H_BT_write(int fd, const void* pBuf, size_t n);
ssize_t H_BT_recv(int fd, void* pBuf, size_t n, int flags);
int H_BT_iClose(int fd);
int H_BT_hci_for_each_dev(int flag, int (*func)(int s, int dev_id, long arg), long arg);
int H_BT_hci_open_dev(int dev_id);
int H_BT_hci_close_dev(int dd);
int H_BT_hci_read_bd_addr(int dd, bdaddr_t* pAddr, int to);
int H_BT_hci_read_rssi(int dd, uint16_t handle, int8_t* pRssi, int to);
