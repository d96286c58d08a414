// Host keypad: the stand-in for the keypad's input-event device "/dev/input/event6".
//
// On the host the device path is a FIFO under UNIT_ROOT that carries the board's 16-byte
// input-event records. The platform keeps a writer of its own open on it, so the keypad's
// reader never sees end of file; the window's keys and tools/unitctl write into it. Anyone
// may write into a FIFO, so a stray write can leave a part of a record in it; the device's
// reads hand out only whole records that pass the checks below, and find the next record
// after any bytes that start none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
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

// TRUE for a record the keypad's writers make: a key record (type 1, a code up to the last
// key code 0x2ff, value 0 release, 1 press or 2 repeat) or a synchronisation report (type
// 0, code 0, value 0), with a microsecond field below 1,000,000. Anything else is taken for
// bytes out of step with the records.
bool PLAT_KEYPAD_bValidEvent(const PLAT_INPUT_EVENT* pEvent);

// Splits a byte stream into input-event records: bytes go in as they come (in pieces of any
// size), whole valid records come out in order. Every writer of the FIFO writes a key record
// and the synchronisation report that closes it in one write, both with one time stamp: a key
// record counts only with that report behind it, and a report only right behind the key
// record it closes (sixteen stray zero bytes look like a report of their own). Where the
// bytes at the front start no such record, they are dropped one at a time until a key
// record and its report start there, so the records after a partial or stray write are
// found again.
class PlatKeypadFramer {
 public:
  void vPush(const uint8_t* pBytes, size_t n);
  // The next whole valid record; false when the bytes held so far hold none.
  bool bNext(PLAT_INPUT_EVENT* pEvent);
  // Bytes dropped so far to find the records.
  size_t nDropped() const { return m_nDropped; }

 private:
  std::deque<uint8_t> m_bytes;
  size_t m_nDropped = 0;
  bool m_bReportNext = false;  // the front of m_bytes is the report of the key just handed out
};

// Opener of "/dev/input/event6" (see plat_dev.h): makes the FIFO and the platform's own
// writer, then opens the FIFO as asked. The descriptor is the FIFO's own (it polls as the
// FIFO), but its reads through PLAT_devRead give whole valid records only (see above).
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
