// Fuzz target: the update-image trailer checks on any 512-byte block (the input, cut or
// filled up with its first byte).
#include <cstdint>
#include <cstring>

#include "fuzz_env.h"
#include "services/t_mmc.h"
#include "system/fourcharid.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FUZZ_vSetUp();
  H_DATABASE_bUpdateValueU32(FCID_SMDL, 593, P_NORMAL);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size) {
  // A block of its own on the heap, so that a read past its end is caught.
  auto* pBlock = new char[MMC_TRAILER_SIZE];
  std::memset(pBlock, size > 0 ? pData[0] : 0, MMC_TRAILER_SIZE);
  std::memcpy(pBlock, pData, size < MMC_TRAILER_SIZE ? size : MMC_TRAILER_SIZE);
  T_MMC_bVerifyNewCodeModel(pBlock);
  T_MMC_u32FetchNewCodeVersion(pBlock);
  delete[] pBlock;
  return 0;
}
