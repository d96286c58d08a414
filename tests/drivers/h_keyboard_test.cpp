// Keypad driver over the host keypad FIFO: key records reach the slots and the wrapper's
// events, with the repeat timings, cursor folding and the edge cases of sampling.
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include "drivers/dd_keyboard.h"
#include "drivers/h_keyboard.h"
#include "platform/host_root.h"
#include "platform/plat_dev.h"
#include "platform/plat_keypad.h"
#include "system/lm_options.h"
#include "tasklayer/l_clock.h"

namespace {

using namespace std::chrono_literals;

constexpr U16 kPower = 46, kMenu = 50, kUp = 105, kDown = 108, kLeft = 23;

struct Event {
  U32 key;
  KEY_STATE state;
  U32 count;
  CURSOR_POSITION cursor;
  // Task-layer clock just before and just after the poll that found it, and just before the
  // poll ahead of that one. The driver reads the clock somewhere inside its poll, and the test
  // thread can be held up anywhere on a loaded machine, so a time between two events is only
  // known to lie within these stamps.
  U64 from, to, prevFrom;
};

// Writes a key record and waits until the reader thread has stored it in its slot.
void key(U16 code, int value) {
  ASSERT_TRUE(PLAT_KEYPAD_bInject(code, value));
  int slot = DD_KEYBOARD_iSlotOfCode(code);
  auto deadline = std::chrono::steady_clock::now() + 5s;
  U8 au8[DKEY_NUM_KEYS];
  do {
    DD_KEYBOARD_vGetState(au8);
    if (au8[slot] == value) return;
    std::this_thread::sleep_for(1ms);
  } while (std::chrono::steady_clock::now() < deadline);
  FAIL() << "key code " << code << " never reached its slot";
}

class HKeyboard : public ::testing::Test {
 protected:
  void SetUp() override {
    TEST_sUseFreshRoot();
    DD_KEYBOARD_vForgetKeysForTests();  // keys an earlier test left down are up
    DD_KEYBOARD_vInit();
  }
  // One poll and every event it makes available.
  static std::vector<Event> poll(U64 prevFrom = 0) {
    std::vector<Event> events;
    const U64 from = L_CLOCK_qwGetTimeInMillis();
    H_KEYBOARD_bProcessKeys();
    const U64 to = L_CLOCK_qwGetTimeInMillis();
    Event e{};
    while (H_KEYBOARD_bFetchKeyEvent(&e.key, &e.state, &e.count, &e.cursor)) {
      e.from = from;
      e.to = to;
      e.prevFrom = prevFrom;
      events.push_back(e);
    }
    return events;
  }
  // Polls every 25 ms for the given time (or, with `enough`, until that many events came, for
  // at most 10 s), collecting events.
  static std::vector<Event> pollFor(std::chrono::milliseconds span, size_t enough = 0) {
    std::vector<Event> events;
    auto end = std::chrono::steady_clock::now() + (enough > 0 ? 10000ms : span);
    U64 prevFrom = L_CLOCK_qwGetTimeInMillis();
    while (std::chrono::steady_clock::now() < end && (enough == 0 || events.size() < enough)) {
      const U64 from = L_CLOCK_qwGetTimeInMillis();
      for (const Event& e : poll(prevFrom)) events.push_back(e);
      prevFrom = from;
      std::this_thread::sleep_for(25ms);
    }
    return events;
  }
};

TEST_F(HKeyboard, HeldMenuRepeatsAfter500msThenEvery125ms) {
  H_KEYBOARD_vInit();
  for (BOOLEAN bAccelerate : {FALSE, TRUE}) {
    H_KEYBOARD_vSetupKey(HKEY_MENU, TRUE, bAccelerate, NOT_CURSOR_KEY);
    key(kMenu, 1);
    std::vector<Event> events = pollFor(1000ms);
    key(kMenu, 0);
    std::vector<Event> release = poll();
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[0].state, KEY_DOWN);
    EXPECT_EQ(events[0].count, 1u);
    for (size_t i = 1; i < events.size(); ++i) {
      EXPECT_EQ(events[i].key, static_cast<U32>(HKEY_MENU));
      EXPECT_EQ(events[i].state, KEY_DOWN);
      // A repeat never comes before its time: 500 ms, then a 125 ms grid from the press.
      EXPECT_GE(events[i].to - events[0].from, 500u + 125u * (i - 1)) << i;
      EXPECT_EQ(events[i].count, bAccelerate ? i + 1 : 1u);
    }
    // Nor later than the first poll after it: the poll before still found it not due.
    EXPECT_LT(events[1].prevFrom, events[0].to + 500u);
    ASSERT_EQ(release.size(), 1u);
    EXPECT_EQ(release[0].state, KEY_UP);
    EXPECT_EQ(release[0].count, events.back().count);  // a release reports the last count
  }
}

TEST_F(HKeyboard, CursorPadFirstRepeatDependsOnTheMenuMode) {
  H_KEYBOARD_vInit();
  struct {
    U32 mode;
    U64 firstRepeatMs;
  } cases[] = {{3, 200}, {1, 400}};
  for (auto& c : cases) {
    H_KEYBOARD_vSetCursorKeyMode(c.mode);
    H_KEYBOARD_vSetupKey(HKEY_CURSOR, TRUE, FALSE, CURSOR_4);
    key(kUp, 1);
    std::vector<Event> events = pollFor(std::chrono::milliseconds(c.firstRepeatMs + 300));
    key(kUp, 0);
    poll();
    ASSERT_GE(events.size(), 2u) << c.mode;
    EXPECT_EQ(events[0].cursor, CURSOR_NORTH);
    EXPECT_GE(events[1].to - events[0].from, c.firstRepeatMs) << c.mode;
    EXPECT_LT(events[1].prevFrom, events[0].to + c.firstRepeatMs) << c.mode;
  }
}

TEST_F(HKeyboard, CursorSwitchesFoldIntoDirections) {
  H_KEYBOARD_vInit();
  struct {
    CURSOR_MODE mode;
    std::vector<U16> keys;
    CURSOR_POSITION expected;
  } cases[] = {
      {CURSOR_4, {kUp, kLeft}, CURSOR_ILLEGAL},
      {CURSOR_8, {kUp, kLeft}, CURSOR_NORTH_WEST},
      {CURSOR_8, {kUp, kDown}, CURSOR_ILLEGAL},
      {CURSOR_4, {kDown}, CURSOR_SOUTH},
  };
  for (auto& c : cases) {
    H_KEYBOARD_vSetupKey(HKEY_CURSOR, FALSE, FALSE, c.mode);
    for (U16 code : c.keys) key(code, 1);
    std::vector<Event> pressed = poll();
    for (U16 code : c.keys) key(code, 0);
    std::vector<Event> released = poll();
    ASSERT_EQ(pressed.size(), 1u);
    EXPECT_EQ(pressed[0].state, KEY_DOWN);
    EXPECT_EQ(pressed[0].cursor, c.expected);
    EXPECT_EQ(pressed[0].count, 0u);  // no repeat: count 0
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0].state, KEY_UP);
    EXPECT_EQ(released[0].cursor, CURSOR_UP);
  }
}

TEST_F(HKeyboard, SamplingEdgeCases) {
  key(kPower, 1);  // held while the wrapper starts
  H_KEYBOARD_vInit();
  EXPECT_TRUE(H_KEYBOARD_bIsDown(HKEY_POWER));
  EXPECT_TRUE(H_KEYBOARD_bIsPowerPressed());
  EXPECT_TRUE(poll().empty());  // no press reported
  key(kPower, 0);
  std::vector<Event> events = poll();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].state, KEY_UP);

  // Pressed and released while the driver alone was read (the test's own reads took both
  // changes): the wrapper's poll finds nothing.
  key(kMenu, 1);
  key(kMenu, 0);
  EXPECT_FALSE(H_KEYBOARD_bProcessKeys());

  // POWER and MENU in the same poll: two fetches, POWER first.
  key(kPower, 1);
  key(kMenu, 1);
  events = poll();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].key, static_cast<U32>(HKEY_POWER));
  EXPECT_EQ(events[1].key, static_cast<U32>(HKEY_MENU));

  // Setting a key up drops its pending event.
  key(kMenu, 0);
  EXPECT_TRUE(H_KEYBOARD_bProcessKeys());
  H_KEYBOARD_vSetupKey(HKEY_MENU, FALSE, FALSE, NOT_CURSOR_KEY);
  U32 u32Key;
  KEY_STATE state;
  EXPECT_FALSE(H_KEYBOARD_bFetchKeyEvent(&u32Key, &state, nullptr, nullptr));
}

// Taps that come and go between two polls (a quick finger, or a key task held up by a busy
// machine) are each seen, in the device's order, also across the cursor pad's switches.
TEST_F(HKeyboard, TapsBetweenTwoPollsAreEachSeenInOrder) {
  H_KEYBOARD_vInit();
  H_KEYBOARD_vSetupKey(HKEY_MENU, FALSE, FALSE, NOT_CURSOR_KEY);
  H_KEYBOARD_vSetupKey(HKEY_CURSOR, FALSE, FALSE, CURSOR_4);
  constexpr U16 kRight = 49;
  for (U16 code : {kUp, kUp, kDown, kMenu, kMenu}) {
    ASSERT_TRUE(PLAT_KEYPAD_bInject(code, 1));
    ASSERT_TRUE(PLAT_KEYPAD_bInject(code, 0));
  }
  ASSERT_TRUE(PLAT_KEYPAD_bInject(kRight, 1));
  const std::vector<Event> events = pollFor(0ms, 11);
  struct Expected {
    U32 key;
    KEY_STATE state;
    CURSOR_POSITION cursor;
  } expected[] = {
      {HKEY_CURSOR, KEY_DOWN, CURSOR_NORTH}, {HKEY_CURSOR, KEY_UP, CURSOR_UP},
      {HKEY_CURSOR, KEY_DOWN, CURSOR_NORTH}, {HKEY_CURSOR, KEY_UP, CURSOR_UP},
      {HKEY_CURSOR, KEY_DOWN, CURSOR_SOUTH}, {HKEY_CURSOR, KEY_UP, CURSOR_UP},
      {HKEY_MENU, KEY_DOWN, CURSOR_UP},      {HKEY_MENU, KEY_UP, CURSOR_UP},
      {HKEY_MENU, KEY_DOWN, CURSOR_UP},      {HKEY_MENU, KEY_UP, CURSOR_UP},
      {HKEY_CURSOR, KEY_DOWN, CURSOR_EAST},
  };
  ASSERT_EQ(events.size(), std::size(expected));
  for (size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].key, expected[i].key) << i;
    EXPECT_EQ(events[i].state, expected[i].state) << i;
    if (expected[i].key == HKEY_CURSOR && expected[i].state == KEY_DOWN) {
      EXPECT_EQ(events[i].cursor, expected[i].cursor) << i;
    }
  }
  key(kRight, 0);
}

// A write cut short in the keypad FIFO (the reproducer's seven bytes) does not shift the
// records after it: every later key reaches its own slot.
TEST_F(HKeyboard, KeysAfterAPartialRecordReachTheirSlots) {
  H_KEYBOARD_vInit();
  H_KEYBOARD_vSetupKey(HKEY_MENU, FALSE, FALSE, NOT_CURSOR_KEY);
  H_KEYBOARD_vSetupKey(HKEY_POWER, FALSE, FALSE, NOT_CURSOR_KEY);
  key(kLeft, 1);  // the reader has the FIFO open
  key(kLeft, 0);
  pollFor(100ms);
  const std::string stray = TEST_sReadFile(std::string(UNIT_TEST_DATA) + "/reliability/keypad/stray7.bin");
  ASSERT_EQ(stray.size(), 7u);
  const int writer = open(PLAT_KEYPAD_sFifoPath().c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(write(writer, stray.data(), stray.size()), 7);
  close(writer);
  const struct {
    U16 code;
    U32 key;
  } keys[] = {{kMenu, HKEY_MENU}, {kPower, HKEY_POWER}, {kMenu, HKEY_MENU}};
  for (const auto& k : keys) {
    ASSERT_TRUE(PLAT_KEYPAD_bInject(k.code, 1));
    ASSERT_TRUE(PLAT_KEYPAD_bInject(k.code, 0));
    std::vector<Event> events = pollFor(0ms, 2);
    ASSERT_EQ(events.size(), 2u) << k.code;
    for (size_t i = 0; i < events.size(); ++i) {
      EXPECT_EQ(events[i].key, k.key) << k.code;
      EXPECT_EQ(events[i].state, i == 0 ? KEY_DOWN : KEY_UP) << k.code;
    }
  }
}

TEST_F(HKeyboard, FakeKeyPressesFor100msAndReleasesFor250ms) {
  opt_fakekey = DKEY_VIEW;
  H_KEYBOARD_vInit();  // its poll is the first toggle: VIEW pressed
  EXPECT_TRUE(H_KEYBOARD_bIsDown(HKEY_VIEW));
  std::vector<Event> events = pollFor(0ms, 3);
  opt_fakekey = -1;
  ASSERT_GE(events.size(), 3u);
  for (size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].key, static_cast<U32>(HKEY_VIEW));
    EXPECT_EQ(events[i].state, i % 2 == 0 ? KEY_UP : KEY_DOWN) << i;
    if (i > 0) {  // 100 ms down, 250 ms up, each ended by the first poll after it
      U64 held = events[i].to - events[i - 1].from + 2;  // 2: the driver's own clock reading
      EXPECT_GE(held, events[i].state == KEY_UP ? 100u : 250u) << i;
    }
  }
}

// The key task sleeps while the keypad is idle: the reader thread calls the change hook for
// every change it queues, and the wrapper is idle only with every key up, no event pending and
// nothing queued (a tap queued whole keeps it busy until both halves were polled), and never
// while a fake key plays.
std::atomic<int> s_nHookCalls{0};
void s_vCountHook() { ++s_nHookCalls; }

TEST_F(HKeyboard, IdleOnlyWithEveryKeyUpAndNothingQueuedAndEachChangeCallsTheHook) {
  DD_KEYBOARD_vSetChangeHook(s_vCountHook);
  s_nHookCalls = 0;
  H_KEYBOARD_vInit();
  H_KEYBOARD_vSetupKey(HKEY_MENU, TRUE, FALSE, NOT_CURSOR_KEY);
  EXPECT_TRUE(H_KEYBOARD_bIdle());
  auto waitCalls = [](int n) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (s_nHookCalls.load() < n && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    return s_nHookCalls.load();
  };
  ASSERT_TRUE(PLAT_KEYPAD_bInject(kMenu, 1));
  ASSERT_EQ(waitCalls(1), 1);
  EXPECT_FALSE(H_KEYBOARD_bIdle());  // queued, not polled yet
  EXPECT_EQ(poll().size(), 1u);      // the press
  EXPECT_FALSE(H_KEYBOARD_bIdle());  // held: repeats and the POWER hold need the polls
  ASSERT_TRUE(PLAT_KEYPAD_bInject(kMenu, 0));
  ASSERT_EQ(waitCalls(2), 2);
  EXPECT_EQ(poll().size(), 1u);  // the release
  EXPECT_TRUE(H_KEYBOARD_bIdle());
  // A tap queued whole: busy until its release was polled.
  ASSERT_TRUE(PLAT_KEYPAD_bInject(kUp, 1));
  ASSERT_TRUE(PLAT_KEYPAD_bInject(kUp, 0));
  ASSERT_EQ(waitCalls(4), 4);
  EXPECT_EQ(poll().size(), 1u);
  EXPECT_FALSE(H_KEYBOARD_bIdle());
  EXPECT_EQ(poll().size(), 1u);
  EXPECT_TRUE(H_KEYBOARD_bIdle());
  // A repeated state (the device's own auto-repeat, a second press record) is no change.
  ASSERT_TRUE(PLAT_KEYPAD_bInject(kMenu, 2));
  ASSERT_TRUE(PLAT_KEYPAD_bInject(kMenu, 0));
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(s_nHookCalls.load(), 4);
  EXPECT_TRUE(H_KEYBOARD_bIdle());
  opt_fakekey = DKEY_VIEW;
  EXPECT_FALSE(H_KEYBOARD_bIdle());
  opt_fakekey = -1;
  DD_KEYBOARD_vSetChangeHook(nullptr);
}

TEST(HKeyboardAbsent, WithoutTheDeviceNoKeyEverChanges) {
  TEST_sUseFreshRoot();
  PLAT_vSetDeviceAbsent("/dev/input/event6", true);
  H_KEYBOARD_vInit();
  PLAT_KEYPAD_bInject(kMenu, 1);
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(H_KEYBOARD_bProcessKeys());
  EXPECT_FALSE(H_KEYBOARD_bIsDown(HKEY_MENU));
}

// A reader started while the device is absent ends at once, and may end before its start has
// returned; a start soon after (the device back) must still give a reader that reads keys.
TEST(HKeyboardAbsent, AStartAfterAReaderThatEndedAtOnceReadsKeys) {
  for (int round = 0; round < 20; ++round) {
    TEST_sUseFreshRoot();
    PLAT_vSetDeviceAbsent("/dev/input/event6", true);
    // A reader that runs ends here: its device ends, and it cannot be opened again.
    ASSERT_TRUE(PLAT_KEYPAD_bInject(kMenu, 0));
    DD_KEYBOARD_vInit();
    if (round % 2 == 1) std::this_thread::sleep_for(5ms);  // the reader has ended, or not yet
    TEST_sUseFreshRoot();
    DD_KEYBOARD_vForgetKeysForTests();
    DD_KEYBOARD_vInit();
    key(kMenu, 1);
    key(kMenu, 0);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
