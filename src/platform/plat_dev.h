// Device access for the drivers: the board's devices, or the host's stand-ins for them.
//
// Drivers open their unit device paths ("/dev/fb0", "/dev/sonar0", "/dev/ttyO4", ...)
// through PLAT_devOpen and use the returned descriptor with the calls below. On the board
// every call is the system call of the same name. On the host a device path with a model
// (framebuffer, sonar coprocessor, ADC inputs, paddle wheel, buzzer, I2C bus) gets a descriptor
// that the model serves; the keypad and the serial ports get real descriptors (a FIFO,
// pseudo-terminals) set up on first open; any other path is opened under UNIT_ROOT.
#pragma once

#include <cstddef>
#include <memory>
#include <sys/types.h>

// A host device model: the operations a driver may apply to its descriptor.
// Each call gets the descriptor it came through; the defaults fail as a device that
// does not support the operation would.
class PlatDevice {
 public:
  virtual ~PlatDevice() = default;
  virtual ssize_t read(int fd, void* pBuf, size_t n);
  virtual ssize_t write(int fd, const void* pBuf, size_t n);
  virtual int ioctl(int fd, unsigned long request, void* pArg);
  virtual void* mmap(int fd, size_t len, int prot, int flags, off_t offset);
  // Called once when the descriptor is closed, before it is released.
  virtual void close(int fd);
};

// Opens a unit device path (flags as open(2)). Returns the descriptor, or -1 with errno
// set (ENOENT for a device marked absent).
int PLAT_devOpen(const char* pcPath, int flags);
ssize_t PLAT_devRead(int fd, void* pBuf, size_t n);
ssize_t PLAT_devWrite(int fd, const void* pBuf, size_t n);
int PLAT_devIoctl(int fd, unsigned long request, void* pArg);
void* PLAT_devMmap(void* pAddr, size_t len, int prot, int flags, int fd, off_t offset);
int PLAT_devMunmap(void* pAddr, size_t len);
int PLAT_devClose(int fd);

// Hands out a descriptor served by pModel (host models call it from their openers).
// Returns -1 with errno set when no descriptor is left.
int PLAT_devAttach(std::shared_ptr<PlatDevice> pModel);

// Lets pModel serve an open descriptor of the host's own (a stand-in that filters what a real
// file or FIFO gives): PLAT_devRead and the other calls go to the model, which may use the
// descriptor itself; PLAT_devClose closes it. Returns fd.
int PLAT_devAttachTo(int fd, std::shared_ptr<PlatDevice> pModel);

// Marks a unit device path absent (its opens fail with ENOENT) or present again.
// UNIT_ABSENT (unit paths separated by commas or spaces) marks devices absent at start.
void PLAT_vSetDeviceAbsent(const char* pcPath, bool bAbsent);
bool PLAT_bIsDeviceAbsent(const char* pcPath);

// For tests that give each case a fresh environment: the marks are forgotten, and UNIT_ABSENT
// is read again at the next look.
void PLAT_vForgetAbsentDevicesForTests();
