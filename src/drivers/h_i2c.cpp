// The I2C bus device: forwards to the platform's device layer.
#include "drivers/h_i2c.h"

#include "platform/plat_dev.h"

int H_I2C_iOpen(const char* pcPath, int flags) { return PLAT_devOpen(pcPath, flags); }
int H_I2C_iIoctl(int fd, unsigned long request, void* pArg) { return PLAT_devIoctl(fd, request, pArg); }
ssize_t H_I2C_read(int fd, void* pBuf, size_t n) { return PLAT_devRead(fd, pBuf, n); }
void H_I2C_vClose(int fd) { PLAT_devClose(fd); }
