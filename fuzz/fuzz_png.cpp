// Fuzz target: the picture loader's PNG reader on any file content.
#include <cstdint>
#include <cstring>

#include "fuzz_env.h"
#include "services/t_mmc.h"

// Allocated once at set-up and passed to the reader for every input; nothing here clears it
// between runs.
static BITMAP* s_pBitmap = nullptr;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FUZZ_vSetUp();
  // The parent comes first, since mkdir makes one level only.
  PLAT_mkdir("/mnt", 0755);
  PLAT_mkdir("/mnt/mmc0", 0755);
  s_pBitmap = G_BUFFERS_pCreateFullScreenBitmap();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size) {
  FUZZ_vWrite("/mnt/mmc0/FUZZ.PNG", pData, size);
  static const char kName[] = "/mnt/mmc0/FUZZ.PNG";
  // sizeof counts the terminator: 18 characters and the NUL, 19 bytes.
  auto* pcName = static_cast<char*>(H_MEMORY_pvMalloc(sizeof kName));
  std::memcpy(pcName, kName, sizeof kName);
  T_MMC_vReadBMP16(pcName, s_pBitmap, 1, nullptr);
  return 0;
}
