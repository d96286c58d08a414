// Test support for the task layer: the process-shell stand-ins' captured output, spare task
// slots whose bodies a test chooses, and waiting with a generous deadline.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "system/types.h"

// Log lines written through the log_me stand-in, in order.
std::vector<std::string> tl_logLines();
void tl_clearLog();
// Fatal records passed to the ERROR_error stand-in ("<description> in <file> at <line>").
std::vector<std::string> tl_fatalRecords();

// Slots never started by the program; a test gives them bodies. The body runs on the task's
// thread; when it returns the task ends itself.
inline constexpr TASK TL_SPARE_TASKS[] = {3, 23, 28, 31};
void tl_setTaskBody(TASK n, std::function<void()> body);

// Initialises every object of the layer in main's order (TASK_Init last).
void tl_initLayer();

// Runs checks in a fresh process (this program started again for the current test alone), so
// they see the layer as before its first initialisation, or may use up what it has, whatever
// the other tests of this process did. A check that fails there fails the test here.
void tl_expectInFreshProcess(const std::function<void()> &checks);

// Moves the calendar clock (CLOCK_REALTIME) as this program reads it by that many seconds, as a
// clock set from a GPS fix moves it; 0 puts it back. The monotonic clocks stay as they are.
void tl_shiftCalendarClock(S64 s64Seconds);

// Polls cond every millisecond until it holds or the deadline passes; returns its last value.
template <typename F>
bool tl_waitFor(F cond, std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!cond()) {
    if (std::chrono::steady_clock::now() > end) return cond();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}
