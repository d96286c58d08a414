// Fuzz target: the picture loader's BMP reader. An input whose first byte is odd is grown
// (repeated) or cut to the exact size of an 800 x 480 24-bit file, so the pixel rows are
// read; otherwise it is written as it is, for the size check.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_env.h"
#include "services/t_mmc.h"

static BITMAP* s_pBitmap = nullptr;
static constexpr size_t kExactSize = 54 + 480 * 2400;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FUZZ_vSetUp();
  PLAT_mkdir("/mnt", 0755);
  PLAT_mkdir("/mnt/mmc0", 0755);
  s_pBitmap = G_BUFFERS_pCreateFullScreenBitmap();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size) {
  if (size > 0 && (pData[0] & 1) != 0) {
    static std::vector<uint8_t> s_file(kExactSize);
    for (size_t i = 0; i < kExactSize; ++i) s_file[i] = pData[i % size];
    FUZZ_vWrite("/mnt/mmc0/FUZZ.BMP", s_file.data(), s_file.size());
  } else {
    FUZZ_vWrite("/mnt/mmc0/FUZZ.BMP", pData, size);
  }
  static const char kName[] = "/mnt/mmc0/FUZZ.PNG";  // missing: the BMP of the base name is read
  auto* pcName = static_cast<char*>(H_MEMORY_pvMalloc(sizeof kName));
  std::memcpy(pcName, kName, sizeof kName);
  T_MMC_vReadBMP16(pcName, s_pBitmap, 1, nullptr);
  return 0;
}
