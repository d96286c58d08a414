// Host keypad: the stand-in for the keypad's input-event device "/dev/input/event6".
//
// On the host the device path is a FIFO under UNIT_ROOT that carries the board's 16-byte
// input-event records. The platform keeps a writer of its own open on it, so the keypad's
// reader never sees end of file; the window's keys and tools/unitctl write into it.
#pragma once

#include <cstdint>
#include <string>

// One input-event record as the board's 32-bit kernel delivers it (16 bytes,
// little-endian): time stamp, event type, key code, value.
struct PLAT_INPUT_EVENT {
  uint32_t u32Sec;
  uint32_t u32Usec;
  uint16_t u16Type;
  uint16_t u16Code;
  int32_t s32Value;
};
static_assert(sizeof(PLAT_INPUT_EVENT) == 16, "the board's input event is 16 bytes");

// Opener of "/dev/input/event6" (see plat_dev.h): makes the FIFO and the platform's own
// writer, then opens the FIFO as asked.
int PLAT_KEYPAD_iOpen(const char* pcPath, int flags);

// The FIFO's path under the current UNIT_ROOT.
std::string PLAT_KEYPAD_sFifoPath();

// Input key code of a key name (POWER, MENU, EXIT, VIEW, UP, DOWN, LEFT, RIGHT, also
// ZOOM_IN, ZOOM_OUT, MARK, GOTO, INFO; any case); -1 for an unknown name.
int PLAT_KEYPAD_iKeyCode(const std::string& name);

// Fills a key record (type key, the given code and value 1 press or 0 release) and the
// synchronisation record that follows it, stamped with the calendar clock.
void PLAT_KEYPAD_vMakeKeyEvent(uint16_t u16Code, int32_t s32Value, PLAT_INPUT_EVENT aEvents[2]);

// Writes a press (1) or release (0) of a key code into the FIFO through the platform's own
// writer, making the FIFO first when needed. FALSE when it cannot be written.
bool PLAT_KEYPAD_bInject(uint16_t u16Code, int32_t s32Value);
