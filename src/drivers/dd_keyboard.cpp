// Keypad device layer: the reader thread ("keyboard", real-time FIFO priority 98) that turns
// the keypad's input events into 13 raw key slots, and the copy the key task's poll takes of
// them. The reader queues each change of a slot; every poll takes the oldest one, so a press
// and release that both fall between two polls (a quick tap, or a poll held up by a busy
// machine) are still seen as a press and a release, in the device's order. The slots shown
// to the poller are written only on the poller's thread (the queued changes and the fake
// key); the queue is shared with the reader under one lock.
#include "drivers/dd_keyboard.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <time.h>

#include "platform/plat_dev.h"
#include "system/l_utils.h"
#include "system/lm_options.h"

namespace {

// Input key code of each slot.
constexpr std::array<U16, DKEY_NUM_KEYS> s_aKeyCodes = {46, 50, 30, 28, 106, 103, 36,
                                                       18, 24, 105, 108, 23, 49};
constexpr U16 s_kEventKey = 1;
constexpr size_t s_kEventBytes = 16;  // the board's input event: sec, usec, type, code, value

std::array<std::atomic<U8>, DKEY_NUM_KEYS> s_au8Keys{};

// Changes of the slots (pressed 1, released 0) in the order the device gave them, which the
// poller has not taken yet. The cursor pad's four slots fold into one key, so the order
// across slots matters as much as within one.
struct Change {
  U8 u8Slot;
  U8 u8State;
};
std::mutex s_pendingMutex;
std::array<Change, 64> s_aPending{};
U32 s_u32PendingHead = 0;
U32 s_u32PendingCount = 0;
// Each slot's state once every queued change is taken: the device's present state.
std::array<U8, DKEY_NUM_KEYS> s_au8Latest{};
// Set when the queue overflowed: the next poll shows the present state of every slot.
bool s_bShowLatest = false;

std::atomic<void (*)(void)> s_pfnChangeHook{nullptr};

void s_vQueueChangeLocked(int slot, U8 u8State);

// Queues the change, then tells the poller (outside the lock).
void s_vQueueChange(int slot, U8 u8State) {
  {
    std::lock_guard<std::mutex> lock(s_pendingMutex);
    if (s_au8Latest[static_cast<size_t>(slot)] == u8State) return;
    s_vQueueChangeLocked(slot, u8State);
  }
  if (void (*pfn)(void) = s_pfnChangeHook.load()) pfn();
}

void s_vQueueChangeLocked(int slot, U8 u8State) {
  if (s_au8Latest[static_cast<size_t>(slot)] == u8State) return;
  s_au8Latest[static_cast<size_t>(slot)] = u8State;
  if (s_u32PendingCount == s_aPending.size()) {
    // The poller has fallen far behind: drop the backlog, keep the present state.
    s_u32PendingCount = 0;
    s_bShowLatest = true;
    return;
  }
  s_aPending[(s_u32PendingHead + s_u32PendingCount) % s_aPending.size()] = Change{static_cast<U8>(slot), u8State};
  ++s_u32PendingCount;
}

// Moves the oldest queued change into the slots the poller reads: one change per poll, so
// every press and release is seen by a poll of its own, in order.
void s_vTakeChange() {
  std::lock_guard<std::mutex> lock(s_pendingMutex);
  if (s_bShowLatest) {
    s_bShowLatest = false;
    for (size_t i = 0; i < s_au8Latest.size(); ++i) s_au8Keys[i].store(s_au8Latest[i], std::memory_order_relaxed);
    return;
  }
  if (s_u32PendingCount == 0) return;
  const Change c = s_aPending[s_u32PendingHead];
  s_au8Keys[c.u8Slot].store(c.u8State, std::memory_order_relaxed);
  s_u32PendingHead = (s_u32PendingHead + 1) % s_aPending.size();
  --s_u32PendingCount;
}

// Whether a reader thread runs and has not decided to end, and whether a start was asked for
// while it ran (it then reads on instead of ending). Both change only under s_readerMutex, so
// a start never takes a reader that is ending, or one that ended before its start returned,
// for a running one.
std::mutex s_readerMutex;
bool s_bReaderRunning = false;
bool s_bReaderWanted = false;
// Fake key: next toggle in monotonic milliseconds, and its present state.
U64 s_u64FakeToggleMs = 200;
U8 s_u8FakeState = 0;

U64 s_u64MonotonicMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<U64>(ts.tv_sec) * 1000 + static_cast<U64>(ts.tv_nsec) / 1000000;
}

// Reads one whole event; a read cut short by the device is completed by the next reads.
// FALSE at end of file or on a read error other than an interrupted call.
bool s_bReadEvent(int fd, U8* pEvent) {
  size_t got = 0;
  while (got < s_kEventBytes) {
    ssize_t n = PLAT_devRead(fd, pEvent + got, s_kEventBytes - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  return true;
}

void s_playFakeKey() {
  S32 slot = opt_fakekey;
  // A slot number outside the table is ignored.
  if (slot < 0 || slot >= DKEY_NUM_KEYS) return;
  U64 now = s_u64MonotonicMs();
  if (now <= s_u64FakeToggleMs) return;
  s_u8FakeState = s_u8FakeState ? 0 : 1;
  s_au8Keys[slot].store(s_u8FakeState, std::memory_order_relaxed);
  s_u64FakeToggleMs = now + (s_u8FakeState ? 100 : 250);
}

}  // namespace

int DD_KEYBOARD_iSlotOfCode(U16 u16Code) {
  for (int i = 0; i < DKEY_NUM_KEYS; ++i) {
    if (s_aKeyCodes[i] == u16Code) return i;
  }
  return -1;
}

void DD_KEYBOARD_vInit(void) {
  std::lock_guard<std::mutex> lock(s_readerMutex);
  if (s_bReaderRunning) {
    s_bReaderWanted = true;
    return;
  }
  DD_KEYBOARD_vForgetKeysForTests();
  s_bReaderRunning = true;  // before the thread can end: it clears this under the lock
  if (L_UTILS_threadCreateSimpleThread("keyboard", DD_KEYBOARD_vThread, nullptr) == 0) s_bReaderRunning = false;
}

void DD_KEYBOARD_vForgetKeysForTests(void) {
  for (auto& slot : s_au8Keys) slot.store(0, std::memory_order_relaxed);
  std::lock_guard<std::mutex> lock(s_pendingMutex);
  s_u32PendingCount = 0;
  s_au8Latest = {};
  s_bShowLatest = false;
}

void DD_KEYBOARD_vGetState(U8* pbList) {
  s_vTakeChange();
  s_playFakeKey();
  for (int i = 0; i < DKEY_NUM_KEYS; ++i) pbList[i] = s_au8Keys[i].load(std::memory_order_relaxed);
}

namespace {

// Reads key records until the device ends; TRUE when it gave any.
bool s_bReadRecords(int fd) {
  bool bAny = false;
  U8 au8Event[s_kEventBytes];
  while (s_bReadEvent(fd, au8Event)) {
    bAny = true;
    U16 u16Type = static_cast<U16>(au8Event[8] | (au8Event[9] << 8));
    U16 u16Code = static_cast<U16>(au8Event[10] | (au8Event[11] << 8));
    S32 s32Value = static_cast<S32>(au8Event[12] | (au8Event[13] << 8) | (au8Event[14] << 16) |
                                    (static_cast<U32>(au8Event[15]) << 24));
    // Value 2 is the device's own auto-repeat: repeats are made by the poller.
    if (u16Type != s_kEventKey || (s32Value != 0 && s32Value != 1)) continue;
    int slot = DD_KEYBOARD_iSlotOfCode(u16Code);
    if (slot >= 0) s_vQueueChange(slot, static_cast<U8>(s32Value));
  }
  return bAny;
}

}  // namespace

void* DD_KEYBOARD_vThread(void*) {
  sched_param param{};
  param.sched_priority = 98;
  // Without the right to real-time scheduling (a PC) the thread runs at normal priority.
  pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
  // The thread was started detached (L_UTILS_threadCreateSimpleThread).
  show_linux_priority("key thread");
  // The device is opened again when it ends: the host's keypad ends when its unit root
  // changes (tests) and the same path then names the new root's keypad. A device that cannot
  // be opened, or ends twice without a single record, ends the thread, unless a start was
  // asked for meanwhile.
  for (;;) {
    for (int nEmpty = 0; nEmpty < 2;) {
      int fd = PLAT_devOpen("/dev/input/event6", O_RDONLY);
      if (fd <= 0) break;
      const bool bAny = s_bReadRecords(fd);
      PLAT_devClose(fd);
      nEmpty = bAny ? 0 : nEmpty + 1;
    }
    std::lock_guard<std::mutex> lock(s_readerMutex);
    if (!s_bReaderWanted) {
      s_bReaderRunning = false;  // a later start starts a new reader
      return nullptr;
    }
    s_bReaderWanted = false;
  }
}

void DD_KEYBOARD_vPhasedScan(void) {}

void DD_KEYBOARD_vSetChangeHook(void (*pfnHook)(void)) { s_pfnChangeHook.store(pfnHook); }

BOOLEAN DD_KEYBOARD_bSettled(void) {
  if (opt_fakekey >= 0 && opt_fakekey < DKEY_NUM_KEYS) return FALSE;
  std::lock_guard<std::mutex> lock(s_pendingMutex);
  return s_u32PendingCount == 0 && !s_bShowLatest ? TRUE : FALSE;
}
