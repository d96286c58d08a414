// Test fixture helper: a fresh temporary UNIT_ROOT on the host platform, headless.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>
#include <unistd.h>

#include "platform/plat_control.h"
#include "platform/plat_coproc.h"
#include "platform/plat_dev.h"
#include "platform/plat_fb.h"
#include "platform/plat_fs.h"
#include "platform/plat_serial.h"

// Temporary folders made by this process. The process that made them removes them at its
// exit (a forked child inherits the exit handler and leaves them alone).
inline std::vector<std::string> g_testTempDirs;
inline pid_t g_testTempDirOwner = 0;

inline void TEST_vRemoveTempDirs() {
  if (getpid() != g_testTempDirOwner) return;
  std::error_code ec;
  for (const std::string& dir : g_testTempDirs) std::filesystem::remove_all(dir, ec);
}

// Makes a new empty folder /tmp/<prefix>XXXXXX, removed at the process's exit.
inline std::string TEST_sMakeTempDir(const char* pcPrefix) {
  std::string path = std::string("/tmp/") + pcPrefix + "XXXXXX";
  if (mkdtemp(path.data()) == nullptr) std::abort();
  if (g_testTempDirOwner != getpid()) {
    g_testTempDirs.clear();  // a forked child's list is its parent's
    g_testTempDirOwner = getpid();
    std::atexit(TEST_vRemoveTempDirs);
  }
  g_testTempDirs.push_back(path);
  return path;
}

// The folder made by the latest TEST_sUseFreshRoot.
inline std::string g_testRoot;

// Points the platform at a new empty folder (removed at exit) and returns it. The device
// models start afresh with it, as in a process of its own: the ports, the framebuffer, the
// sonar coprocessor and the absent devices of an earlier test of the process are gone.
inline std::string TEST_sUseFreshRoot() {
  const std::string root = TEST_sMakeTempDir("unit-test-");
  g_testRoot = root;
  // Before the root changes, so that nothing of the earlier test is written into the new one.
  PLAT_SERIAL_vResetForTests();
  PLAT_FB_vResetForTests();
  PLAT_COPROC_vResetForTests();
  setenv("UNIT_PLATFORM", "host", 1);
  setenv("UNIT_ROOT", root.c_str(), 1);
  setenv("UNIT_DISPLAY", "headless", 1);
  unsetenv("UNIT_ABSENT");
  unsetenv("UNIT_SCREENSHOT");
  PLAT_vReloadEnvironment();
  PLAT_vForgetAbsentDevicesForTests();
  PLAT_CONTROL_vFollowRootForTests();
  return root;
}

// Writes text to a file (replacing it).
inline void TEST_vWriteFile(const std::string& path, const std::string& text) {
  FILE* pFile = std::fopen(path.c_str(), "w");
  if (pFile == nullptr) return;
  std::fputs(text.c_str(), pFile);
  std::fclose(pFile);
}

// Reads a whole text file ("" when missing).
inline std::string TEST_sReadFile(const std::string& path) {
  std::string text;
  FILE* pFile = std::fopen(path.c_str(), "r");
  if (pFile == nullptr) return text;
  char ac[4096];
  size_t n;
  while ((n = std::fread(ac, 1, sizeof ac, pFile)) > 0) text.append(ac, n);
  std::fclose(pFile);
  return text;
}
