// Host I2C bus "/dev/i2c-1": the stand-in for the Linux I2C device interface of the bus that
// carries the accessory authentication chip.
//
// The bus is described by the text file UNIT_ROOT/dev/i2c-1, read when the device is opened;
// without the file the bus is absent (the open fails with ENOENT), which is the default. One
// statement per line ('#' starts a comment):
//   chip ADDR B0 B1 ...   a chip at the 7-bit address ADDR whose registers 0, 1, ... hold the
//                         bytes B0, B1, ... (numbers in C notation: 0x11, 17; bytes in hex)
//   busy ADDR             a kernel driver has claimed ADDR: selecting it fails with EBUSY
//   nak ADDR N            the chip at ADDR does not acknowledge its first N transfers (it is
//                         asleep), which fail with EREMOTEIO
// The device answers I2C_SLAVE (the address is the ioctl's argument itself), I2C_RDWR
// (write messages set the register pointer with their first byte; read messages read from
// it), and read(2)/write(2) to the selected address, like the kernel's i2c-dev. A transfer
// to an address without a chip fails with ENXIO. Reads past the described registers give
// 0xFF; the register pointer advances with every byte read.
#pragma once

// Opener of "/dev/i2c-1" (see plat_dev.h).
int PLAT_I2C_iOpen(const char* pcPath, int flags);
