// Test fixture helper: a fresh temporary UNIT_ROOT on the host platform, headless.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

#include "platform/plat_fs.h"

// The folder made by TEST_sUseFreshRoot and the process that made it: only that process
// removes it at exit (a forked child inherits the exit handler).
inline std::string g_testRoot;
inline pid_t g_testRootOwner = 0;

inline void TEST_vRemoveRoot() {
  std::error_code ec;
  if (getpid() == g_testRootOwner && !g_testRoot.empty()) std::filesystem::remove_all(g_testRoot, ec);
}

// Points the platform at a new empty folder (removed at exit) and returns it. Each test case
// runs in its own process, so the platform's process-wide state starts fresh with it.
inline std::string TEST_sUseFreshRoot() {
  char acTemplate[] = "/tmp/unit-test-XXXXXX";
  std::string root = mkdtemp(acTemplate);
  if (g_testRootOwner == 0) std::atexit(TEST_vRemoveRoot);
  g_testRoot = root;
  g_testRootOwner = getpid();
  setenv("UNIT_PLATFORM", "host", 1);
  setenv("UNIT_ROOT", root.c_str(), 1);
  setenv("UNIT_DISPLAY", "headless", 1);
  unsetenv("UNIT_ABSENT");
  unsetenv("UNIT_SCREENSHOT");
  PLAT_vReloadEnvironment();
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
