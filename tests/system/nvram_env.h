// A fresh data directory and unit root per test process, and small file helpers for the
// settings-file tests.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/host_root.h"
#include "platform/plat_fs.h"
#include "system/h_nvram.h"
#include "system/l_utils.h"
#include "system/task_layer_env.h"

inline std::string NvrMakeTempDir() { return TEST_sMakeTempDir("nvrtest"); }

// Points the data directory and UNIT_ROOT at fresh folders; returns the data directory. The
// tasks and the settings an earlier test of the process left are gone first: what they had
// pending goes to that test's folder, and the next access loads the new folder's files.
inline std::string NvrSetUpDirectories() {
  TEST_nEndTasks();
  H_NVRAM_vCloseAll();
  std::string root = NvrMakeTempDir();
  std::string data = root + "/data";
  mkdir(data.c_str(), 0777);
  setenv("TESSIL_CWD", data.c_str(), 1);
  setenv("UNIT_ROOT", (root + "/unit").c_str(), 1);
  setenv("UNIT_PLATFORM", "host", 1);
  PLAT_vReloadEnvironment();
  L_UTILS_vReloadDataDirectory();
  return data;
}

inline std::vector<unsigned char> NvrReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline long NvrFileSize(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

inline unsigned NvrWordAt(const std::vector<unsigned char>& bytes, size_t offset) {
  if (offset + 4 > bytes.size()) return 0;
  return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 | static_cast<unsigned>(bytes[offset + 3]) << 24;
}

template <typename F>
bool NvrWaitFor(F cond, std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!cond()) {
    if (std::chrono::steady_clock::now() > end) return cond();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}
