// Reads the host buzzer's log: one line per frequency written, "<ms> <hz>", with 0 Hz for
// the device closed.
#pragma once

#include <sstream>
#include <vector>

#include "platform/host_root.h"
#include "platform/plat_board.h"

struct BuzzerEntry {
  unsigned long long ms;
  int hz;
};

// Every line logged so far (none when the log does not exist).
inline std::vector<BuzzerEntry> BuzzerLog() {
  std::vector<BuzzerEntry> entries;
  std::istringstream in(TEST_sReadFile(PLAT_BOARD_sBuzzerLog()));
  BuzzerEntry e{};
  while (in >> e.ms >> e.hz) entries.push_back(e);
  return entries;
}
