// Keypad wrapper layer: samples the five logical keys at each poll of the key task (every
// 25 ms), makes press, release and repeat events and the cursor direction. The key states
// are touched only on the key task's thread; the cursor-key mode word is written by the
// navigation task and read here, one word without a lock.
#include "drivers/h_keyboard.h"

#include <array>
#include <atomic>

#include "drivers/dd_keyboard.h"
#include "tasklayer/l_timer.h"

namespace {

// Each poll copies the raw slots into one shared buffer and compares every logical key with its
// record in s_aKeys. A press, a release or a due repeat marks the record as changed, and the fetch
// call later reads state, count and direction from it. Events are not queued: a second change
// before the fetch replaces the first, so the caller sees the latest state. Initialise before
// setting up keys, because initialising turns repeat off for all of them.
constexpr S32 s_kFirstRepeatMs = 500;
constexpr S32 s_kCursorFirstRepeatNoMenuMs = 200;
constexpr S32 s_kCursorFirstRepeatMenuMs = 400;
constexpr S32 s_kRepeatMs = 125;
constexpr U32 s_kNoMenuMode = 3;

// One row per combination of the four switches. Up and left together give 0x5, row 5,
// CURSOR_NORTH_WEST with 2 directions; opposite switches, or three and more, give CURSOR_ILLEGAL
// with 0.
struct CursorFold {
  CURSOR_POSITION direction;
  int directions;  // directions counted: 2 for a diagonal
};

// Switch value (up 0x1, down 0x2, left 0x4, right 0x8) -> direction.
constexpr std::array<CursorFold, 16> s_aCursorFold = {{
    {CURSOR_UP, 0},         {CURSOR_NORTH, 1},      {CURSOR_SOUTH, 1},      {CURSOR_ILLEGAL, 0},
    {CURSOR_WEST, 1},       {CURSOR_NORTH_WEST, 2}, {CURSOR_SOUTH_WEST, 2}, {CURSOR_ILLEGAL, 0},
    {CURSOR_EAST, 1},       {CURSOR_NORTH_EAST, 2}, {CURSOR_SOUTH_EAST, 2}, {CURSOR_ILLEGAL, 0},
    {CURSOR_ILLEGAL, 0},    {CURSOR_ILLEGAL, 0},    {CURSOR_ILLEGAL, 0},    {CURSOR_ILLEGAL, 0},
}};

std::array<H_KEY_STATE, HKEY_NUM_KEYS> s_aKeys{};
std::atomic<U32> s_keyType{s_kNoMenuMode};
U8 s_au8Slots[DKEY_NUM_KEYS];

// Arms the first delay and restarts the repeat count at 1, so a new press never inherits the count
// of an earlier hold.
void H_KEYBOARD_vInitRepeat(HKEY_ID key) {
  H_KEY_STATE& k = s_aKeys[key];
  if (key == HKEY_CURSOR) {
    k.count_down = s_keyType.load(std::memory_order_relaxed) == s_kNoMenuMode
                       ? s_kCursorFirstRepeatNoMenuMs
                       : s_kCursorFirstRepeatMenuMs;
  } else {
    k.count_down = s_kFirstRepeatMs;
  }
  k.acceleration_count = 1;
  k.elapsed = 0;
  L_TIMER_GetElapsed(&k.elapsed);  // stamps now
}

BOOLEAN H_KEYBOARD_bCheck(HKEY_ID key, bool bPressed) {
  H_KEY_STATE& k = s_aKeys[key];
  if (!bPressed) {
    if (k.state == KEY_UP) return FALSE;
    k.state = KEY_UP;
    k.changed = TRUE;
    return TRUE;
  }
  if (k.state != KEY_DOWN) {
    k.state = KEY_DOWN;
    k.changed = TRUE;
    // Arming at the press makes the first delay run from this poll, not from the key's set-up.
    if (k.repeat) H_KEYBOARD_vInitRepeat(key);
    return TRUE;
  }
  if (!k.repeat || k.count_down == 0) return FALSE;
  // Reading the timer also restamps it, so each poll subtracts only the time since the last one.
  // With 10 ms left and 25 ms gone the count becomes -15, then 110 for the next repeat.
  k.count_down -= static_cast<S32>(L_TIMER_GetElapsed(&k.elapsed));
  if (k.count_down > 0) return FALSE;
  // The overshoot carries over, so repeats stay on a 125 ms grid.
  k.count_down += s_kRepeatMs;
  k.changed = TRUE;
  if (k.accelerate) ++k.acceleration_count;
  return TRUE;
}

BOOLEAN H_KEYBOARD_bProcCursor() {
  U32 switches = (s_au8Slots[DKEY_CURSOR_UP] ? 0x1u : 0u) | (s_au8Slots[DKEY_CURSOR_DOWN] ? 0x2u : 0u) |
                 (s_au8Slots[DKEY_CURSOR_LEFT] ? 0x4u : 0u) | (s_au8Slots[DKEY_CURSOR_RIGHT] ? 0x8u : 0u);
  H_KEY_STATE& pad = s_aKeys[HKEY_CURSOR];
  CursorFold fold = s_aCursorFold[switches];
  // Row 5 (up and left) thus reads CURSOR_ILLEGAL in four-way mode, while the pad still counts as
  // held.
  if (pad.c_mode == CURSOR_4 && fold.directions == 2) fold.direction = CURSOR_ILLEGAL;
  if (fold.direction != pad.cursor) {
    pad.cursor = fold.direction;
    pad.changed = TRUE;
  }
  // Any closed switch keeps the pad down, so rolling from up to right is a change of direction
  // without a release, and the running repeat delay continues.
  return H_KEYBOARD_bCheck(HKEY_CURSOR, switches != 0);
}

}  // namespace

void H_KEYBOARD_vInit(void) {
  DD_KEYBOARD_vInit();
  for (int i = 0; i < HKEY_NUM_KEYS; ++i) {
    H_KEY_STATE& k = s_aKeys[i];
    k.cursor = CURSOR_UP;
    k.repeat = FALSE;
    k.accelerate = FALSE;
    k.elapsed = 0;
    k.c_mode = i == HKEY_CURSOR ? CURSOR_4 : NOT_CURSOR_KEY;
  }
  // This poll records the present key states before the flags are cleared; in the reverse order a
  // key held at start would report a press.
  H_KEYBOARD_bProcessKeys();
  for (H_KEY_STATE& k : s_aKeys) k.changed = FALSE;
}

BOOLEAN H_KEYBOARD_bProcessKeys(void) {
  DD_KEYBOARD_vGetState(s_au8Slots);
  BOOLEAN bFound = FALSE;
  // The |= evaluates every check; a short-circuit || would skip the remaining keys once one had
  // changed.
  bFound |= H_KEYBOARD_bCheck(HKEY_POWER, s_au8Slots[DKEY_POWER] != 0);
  bFound |= H_KEYBOARD_bCheck(HKEY_MENU, s_au8Slots[DKEY_MENU] != 0);
  bFound |= H_KEYBOARD_bCheck(HKEY_VIEW, s_au8Slots[DKEY_VIEW] != 0);
  bFound |= H_KEYBOARD_bCheck(HKEY_EXIT, s_au8Slots[DKEY_EXIT] != 0);
  bFound |= H_KEYBOARD_bProcCursor();
  return bFound;
}

// Gives one event a call, so call it until it returns FALSE. Any output pointer may be null.
BOOLEAN H_KEYBOARD_bFetchKeyEvent(U32* phKey, KEY_STATE* pState, U32* pu32RepeatCount,
                                  CURSOR_POSITION* pCursor) {
  for (int i = 0; i < HKEY_NUM_KEYS; ++i) {
    H_KEY_STATE& k = s_aKeys[i];
    if (!k.changed) continue;
    k.changed = FALSE;
    if (phKey) *phKey = static_cast<U32>(i);
    if (pState) *pState = k.state;
    if (pu32RepeatCount) *pu32RepeatCount = k.acceleration_count;
    if (pCursor) *pCursor = k.cursor;
    return TRUE;
  }
  return FALSE;
}

void H_KEYBOARD_vSetupKey(HKEY_ID key, BOOLEAN bRepeat, BOOLEAN bAccelerate, CURSOR_MODE cursor_mode) {
  if (key < 0 || key >= HKEY_NUM_KEYS) return;
  H_KEY_STATE& k = s_aKeys[key];
  k.c_mode = cursor_mode;
  k.accelerate = bAccelerate;
  k.repeat = bRepeat;
  k.changed = FALSE;
  // The sampled state stays as it is: a key already held gets no new press, but starts repeating
  // after its first delay.
  if (bRepeat) {
    H_KEYBOARD_vInitRepeat(key);
  } else {
    k.count_down = 0;
    k.acceleration_count = 0;
    k.elapsed = 0;
  }
}

BOOLEAN H_KEYBOARD_bIsDown(HKEY_ID hKey) {
  if (hKey < 0 || hKey >= HKEY_NUM_KEYS) return FALSE;
  return s_aKeys[hKey].state == KEY_DOWN;
}

BOOLEAN H_KEYBOARD_bIdle(void) {
  for (const H_KEY_STATE& k : s_aKeys) {
    if (k.state == KEY_DOWN || k.changed) return FALSE;
  }
  return DD_KEYBOARD_bSettled();
}

BOOLEAN H_KEYBOARD_bIsPowerPressed(void) {
  // A local buffer keeps this extra reading out of the slots the poll works on.
  U8 au8Slots[DKEY_NUM_KEYS];
  DD_KEYBOARD_vGetState(au8Slots);
  return au8Slots[DKEY_POWER] ? TRUE : FALSE;
}

// The mode is read when a delay is armed, so a change during a hold leaves the running delay
// alone.
void H_KEYBOARD_vSetCursorKeyMode(U32 mode) { s_keyType.store(mode, std::memory_order_relaxed); }
