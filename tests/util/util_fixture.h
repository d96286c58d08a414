// Helpers of the util tests: a fresh temporary folder, whole-file reads and writes.
#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host_root.h"
#include "tasklayer/l_mem.h"
#include "tasklayer/l_mutex.h"

inline std::string util_tempDir() { return TEST_sMakeTempDir("util-test-"); }

inline void util_writeFile(const std::string& path, const std::string& data) {
  std::ofstream(path, std::ios::binary) << data;
}

inline std::string util_readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// n bytes of a pattern in which every position differs from its neighbours.
inline std::string util_pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + i / 251) & 0xFF);
  return s;
}

// The memory partitions and resources the helpers allocate from and lock, as main sets them up.
inline void util_initTaskLayer() {
  static bool s_bDone = false;
  if (s_bDone) return;
  s_bDone = true;
  MUTEX_Init();
  MEM_Init();
}
