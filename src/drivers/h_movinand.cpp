// The internal flash's raw content: forwards to the platform's device.
#include "drivers/h_movinand.h"

#include "platform/plat_movinand.h"

static_assert(H_MOVINAND_CAPACITY == PLAT_MOVINAND_CAPACITY);

// The driver's handle is the platform's device record.
struct H_MOVINAND {
  PLAT_MOVINAND* pDevice;
};

H_MOVINAND* H_MOVINAND_pOpen(bool bWrite) {
  PLAT_MOVINAND* pDevice = PLAT_MOVINAND_pOpen(bWrite);
  return pDevice != nullptr ? new H_MOVINAND{pDevice} : nullptr;
}

long H_MOVINAND_lRead(H_MOVINAND* pFlash, void* pBuffer, std::size_t nBytes) {
  return pFlash != nullptr ? PLAT_MOVINAND_lRead(pFlash->pDevice, pBuffer, nBytes) : -1;
}

long H_MOVINAND_lWrite(H_MOVINAND* pFlash, const void* pBuffer, std::size_t nBytes) {
  return pFlash != nullptr ? PLAT_MOVINAND_lWrite(pFlash->pDevice, pBuffer, nBytes) : -1;
}

bool H_MOVINAND_bClose(H_MOVINAND* pFlash) {
  if (pFlash == nullptr) return false;
  const bool bOk = PLAT_MOVINAND_bClose(pFlash->pDevice);
  delete pFlash;
  return bOk;
}
