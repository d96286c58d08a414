// The unit root of the tests that drive the key task through the keypad FIFO.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/host_root.h"
#include "platform/plat_board.h"
#include "platform/plat_control.h"
#include "platform/plat_dev.h"
#include "platform/plat_fs.h"
#include "platform/plat_keypad.h"
#include "system/task_layer_env.h"

// The keypad's reader thread starts with the first key task of the process and reads the FIFO
// under the unit root of that moment from then on, while a test writes its keys into the FIFO
// under the current root. So every test that presses keys through the FIFO works in one root:
// the first call makes a fresh one; each later call starts the device models afresh as a fresh
// root does, empties the one root again but for the FIFO (the reader's) and points the
// platform back at it. Returns the root.
inline std::string TEST_sUseKeypadRoot() {
  static std::string s_root;
  const std::string fresh = TEST_sUseFreshRoot();
  if (s_root.empty() || !std::filesystem::is_directory(s_root)) {
    s_root = fresh;
    return s_root;
  }
  setenv("UNIT_ROOT", s_root.c_str(), 1);
  PLAT_vReloadEnvironment();
  PLAT_vForgetAbsentDevicesForTests();
  PLAT_CONTROL_vFollowRootForTests();
  g_testRoot = s_root;
  // Down the FIFO's path, everything beside it goes at each level.
  const std::filesystem::path fifo = PLAT_KEYPAD_sFifoPath();
  std::error_code ec;
  std::filesystem::path dir = s_root;
  for (const std::filesystem::path& part : fifo.lexically_relative(s_root)) {
    std::vector<std::filesystem::path> gone;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
      if (entry.path().filename() != part) gone.push_back(entry.path());
    }
    for (const std::filesystem::path& path : gone) std::filesystem::remove_all(path, ec);
    dir /= part;
    if (!std::filesystem::is_directory(dir)) break;
  }
  PLAT_BOARD_vPrepareRoot(s_root);  // the board's files, as the first use of a root makes them
  return s_root;
}

// Descriptors of this process open on the keypad FIFO of the current root: the platform's own
// writer, and the reader thread's once it has opened the device.
inline int TEST_nKeypadFifoDescriptors() {
  const std::filesystem::path fifo = PLAT_KEYPAD_sFifoPath();
  std::error_code ec;
  int n = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    std::error_code ecLink;
    if (std::filesystem::read_symlink(entry.path(), ecLink) == fifo) ++n;
  }
  return n;
}

// The reader thread opens the device a while after the first key task of the process started
// it: a test that starts the key task waits for that before the root may change again (else
// the reader would open the FIFO of the next test's root). FALSE when it never did.
inline bool TEST_bWaitForKeypadReader() {
  return TEST_bWaitFor([] { return TEST_nKeypadFifoDescriptors() >= 2; }, 5000);
}
