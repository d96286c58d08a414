// Host board inputs and outputs: the stand-ins for the ADC inputs, the paddle-wheel pulse
// counter, the buzzer and the board's sysfs files, as small files under UNIT_ROOT that
// tests change while the program runs.
//
//   dev/ainput0, dev/ainput1, dev/ainput2  the ADC readings (supply voltage, external and
//       transducer temperature) as decimal text, 0..65535; each read of the device returns
//       the file's current value as a little-endian U16. Defaults: 1992 (12.0 V supply),
//       2400 and 2400 (17 degrees C).
//   dev/paddlewheel  the paddle wheel's pulse rate in pulses per second (decimal, 0 = no
//       speed); each 4-byte read returns the running pulse count as a little-endian U32.
//   buzzer.log  one line per buzzer write, "<ms> <Hz>", and "<ms> 0" when the buzzer is
//       closed (silenced); ms is the monotonic clock in milliseconds.
//   sys/class/backlight/pwm-backlight/brightness ("250"), sys/class/pwm/ehrpwm.2:0/run ("1"),
//   sys/module/board_am335x_lumisto/parameters/system_id ("0"): plain files.
#pragma once

#include <string>

// Openers (see plat_dev.h) of "/dev/ainput0".."/dev/ainput2", "/dev/paddlewheel",
// "/dev/buzzer0" and "/dev/buzzer". An ADC or paddle-wheel file that is missing makes the
// open fail with ENOENT, as a missing device does.
int PLAT_BOARD_iOpenAdc(const char* pcPath, int flags);
int PLAT_BOARD_iOpenPaddleWheel(const char* pcPath, int flags);
int PLAT_BOARD_iOpenBuzzer(const char* pcPath, int flags);

// Creates the board's files with their defaults under a root where they are missing; files
// that exist are left as they are. Called once per root when a device or board path is
// first resolved.
void PLAT_BOARD_vPrepareRoot(const std::string& root);

// The buzzer log of the current UNIT_ROOT.
std::string PLAT_BOARD_sBuzzerLog();
