// Chart-card product-identification operations: this build reads no card's product list, so
// each reports that no card is there.
#include "instruments/accessory/u_json.h"

#include <cstdio>

S32 U_JSON_s32FindDeviceNumber(const char* /*pEncrypTxt*/) { return -1; }

BOOLEAN U_JSON_bGetProductIds(const char* /*sDeviceId*/) {
  std::printf("[%d]%s: card with specified cid is not in slot(s)\n", __LINE__, "U_JSON_bGetProductIds");
  return FALSE;
}

S32 U_JSON_s32DisableProductId(const char* /*pcDeviceId*/) {
  std::printf("[%d]%s: card not found\n", __LINE__, "U_JSON_s32DisableProductId");
  return JSON_DISABLE_CARD_NOT_FOUND;
}

char* U_JSON_pcCreateMMCEntry(const char* /*pcDeviceId*/) { return nullptr; }
