// What every fuzz target sets up once: a private UNIT_ROOT on the host platform, the task
// layer (the calling thread becomes the main thread) and an empty data store.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/plat_fs.h"
#include "system/task_layer_env.h"
#include "tasklayer/h_memory.h"

// The unit root of the run (a new folder under /tmp).
inline std::string g_fuzzRoot;

inline void FUZZ_vSetUp() {
  char acTemplate[] = "/tmp/unit-fuzz-XXXXXX";
  g_fuzzRoot = mkdtemp(acTemplate);
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(g_fuzzRoot, ec);
  });
  setenv("UNIT_PLATFORM", "host", 1);
  setenv("UNIT_ROOT", g_fuzzRoot.c_str(), 1);
  setenv("UNIT_DISPLAY", "headless", 1);
  PLAT_vReloadEnvironment();
  InitTaskLayerAndDatabase();
}

// Writes the bytes to a unit path (replacing the file).
inline void FUZZ_vWrite(const char* pcUnitPath, const unsigned char* pData, size_t size) {
  FILE* f = PLAT_fopen(pcUnitPath, "wb");
  if (f == nullptr) std::abort();
  if (size > 0) std::fwrite(pData, 1, size, f);
  std::fclose(f);
}
