// Fuzz target: the Base64 decoder and check. The input (up to its first NUL) is the text; a
// decoded buffer must encode to a text that decodes to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_env.h"
#include "instruments/accessory/base64.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FUZZ_vSetUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size) {
  // A block of its own on the heap, so that a read past the terminator is caught.
  auto* pcText = new char[size + 1];
  std::memcpy(pcText, pData, size);
  pcText[size] = '\0';
  BASE64_bIsBase64(pcText);
  int n = -1;
  U8* pu8 = BASE64_pu8Decode(pcText, &n);
  delete[] pcText;
  if (pu8 == nullptr) {
    if (n != 0) std::abort();
    return 0;
  }
  if (n > 0) {
    char* pcAgain = BASE64_pcEncode(pu8, n);
    if (pcAgain == nullptr || !BASE64_bIsBase64(pcAgain)) std::abort();
    int m = -1;
    U8* pu8Again = BASE64_pu8Decode(pcAgain, &m);
    if (pu8Again == nullptr || m != n || std::memcmp(pu8, pu8Again, static_cast<size_t>(n)) != 0) std::abort();
    H_MEMORY_vFree(pu8Again);
    H_MEMORY_vFree(pcAgain);
  }
  H_MEMORY_vFree(pu8);
  return 0;
}
