// Bluetooth adapter access: forwards to the platform's adapter.
#include "drivers/h_bluetooth.h"

#include "platform/plat_bluetooth.h"

// Each function passes its arguments unchanged to the PLAT_BT function of the matching name and
// hands back that function's result. No state is kept and no argument is checked here, so
// descriptors, buffers and lengths go through exactly as the caller gave them.
int H_BT_iSocket(int domain, int type, int protocol) { return PLAT_BT_iSocket(domain, type, protocol); }
int H_BT_iIoctl(int fd, unsigned long request, void* pArg) { return PLAT_BT_iIoctl(fd, request, pArg); }
int H_BT_iConnect(int fd, const struct sockaddr* pAddr, socklen_t len) { return PLAT_BT_iConnect(fd, pAddr, len); }
ssize_t H_BT_write(int fd, const void* pBuf, size_t n) { return PLAT_BT_write(fd, pBuf, n); }
ssize_t H_BT_recv(int fd, void* pBuf, size_t n, int flags) { return PLAT_BT_recv(fd, pBuf, n, flags); }
int H_BT_iClose(int fd) { return PLAT_BT_iClose(fd); }
// The callback and its arg go down untouched, so func is called with the values the platform layer
// supplies.
int H_BT_hci_for_each_dev(int flag, int (*func)(int s, int dev_id, long arg), long arg) {
  return PLAT_BT_hci_for_each_dev(flag, func, arg);
}
int H_BT_hci_open_dev(int dev_id) { return PLAT_BT_hci_open_dev(dev_id); }
int H_BT_hci_close_dev(int dd) { return PLAT_BT_hci_close_dev(dd); }
// The timeout to is passed on as given, with no default or limit added.
int H_BT_hci_read_bd_addr(int dd, bdaddr_t* pAddr, int to) { return PLAT_BT_hci_read_bd_addr(dd, pAddr, to); }
int H_BT_hci_read_rssi(int dd, uint16_t handle, int8_t* pRssi, int to) {
  return PLAT_BT_hci_read_rssi(dd, handle, pRssi, to);
}
