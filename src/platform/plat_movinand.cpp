// Host stand-in of the internal flash's raw content: a file under UNIT_ROOT read and written
// as the device's byte stream. Used by the base-map service on its caller's thread.
#include "platform/plat_movinand.h"

#include <cstdio>
#include <unistd.h>

#include "platform/plat_fs.h"

struct PLAT_MOVINAND {
  FILE* pFile;          // NULL: an absent device read as empty
  std::uint64_t u64Position;
  bool bWrite;
};

PLAT_MOVINAND* PLAT_MOVINAND_pOpen(bool bWrite) {
  if (bWrite) PLAT_vMakeParents(PLAT_sResolve(PLAT_MOVINAND_DEVICE));
  FILE* pFile = PLAT_fopen(PLAT_MOVINAND_DEVICE, bWrite ? "wb" : "rb");
  if (pFile == nullptr && bWrite) return nullptr;
  return new PLAT_MOVINAND{pFile, 0, bWrite};
}

long PLAT_MOVINAND_lRead(PLAT_MOVINAND* pFlash, void* pBuffer, std::size_t nBytes) {
  if (pFlash == nullptr || pFlash->bWrite || pBuffer == nullptr) return -1;
  if (pFlash->pFile == nullptr) return 0;
  const std::size_t n = std::fread(pBuffer, 1, nBytes, pFlash->pFile);
  if (n == 0 && std::ferror(pFlash->pFile)) return -1;
  pFlash->u64Position += n;
  return static_cast<long>(n);
}

long PLAT_MOVINAND_lWrite(PLAT_MOVINAND* pFlash, const void* pBuffer, std::size_t nBytes) {
  if (pFlash == nullptr || !pFlash->bWrite || pFlash->pFile == nullptr || pBuffer == nullptr) return -1;
  const std::uint64_t u64Room = PLAT_MOVINAND_CAPACITY - pFlash->u64Position;
  if (nBytes > u64Room) nBytes = static_cast<std::size_t>(u64Room);
  const std::size_t n = std::fwrite(pBuffer, 1, nBytes, pFlash->pFile);
  if (n == 0 && nBytes != 0) return -1;
  pFlash->u64Position += n;
  return static_cast<long>(n);
}

bool PLAT_MOVINAND_bClose(PLAT_MOVINAND* pFlash) {
  if (pFlash == nullptr) return false;
  bool bOk = true;
  if (pFlash->pFile != nullptr) {
    if (pFlash->bWrite) bOk = std::fflush(pFlash->pFile) == 0 && fsync(fileno(pFlash->pFile)) == 0;
    bOk = std::fclose(pFlash->pFile) == 0 && bOk;
  }
  delete pFlash;
  return bOk;
}
