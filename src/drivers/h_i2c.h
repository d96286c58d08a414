// The I2C bus device ("/dev/i2c-1"): open, transfer requests, reads and close, with the
// arguments and results of open(2), ioctl(2), read(2) and close(2).
#pragma once

#include <cstddef>
#include <sys/types.h>

int H_I2C_iOpen(const char* pcPath, int flags);
int H_I2C_iIoctl(int fd, unsigned long request, void* pArg);
ssize_t H_I2C_read(int fd, void* pBuf, size_t n);
void H_I2C_vClose(int fd);
