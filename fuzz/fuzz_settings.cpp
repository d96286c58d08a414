// Fuzz target: the settings files at start. The input describes a file set: byte 0 holds
// flags (bit 0: the format mark of this format; bit 1: the bitmap cut to byte 1 x 23 bytes at most;
// bit 2: the slot values cut to half), then 6-byte records of a slot (16 bits, taken modulo
// the slots) and its value (32 bits). The format check and the load run as at start; every
// setting that reaches the data store must be one the program defines, with a value of its
// kind.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_env.h"
#include "system/h_database.h"
#include "system/h_nvram.h"
#include "system/t_nvram.h"
#include "system/u_setting_check.h"
#include "tasklayer/l_mbox.h"

namespace {

std::string s_dataDir;

void WriteFile(const std::string& name, const void* pData, size_t size) {
  FILE* f = std::fopen((s_dataDir + "/" + name).c_str(), "wb");
  if (f == nullptr) std::abort();
  if (size > 0) std::fwrite(pData, 1, size, f);
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FUZZ_vSetUp();
  s_dataDir = g_fuzzRoot + "/data";
  mkdir(s_dataDir.c_str(), 0777);
  setenv("TESSIL_CWD", s_dataDir.c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size) {
  if (size < 2) return 0;
  const U32 u32Slots = NVRAM_STATBIT_WORDS * 32;
  std::vector<U32> bits(NVRAM_STATBIT_WORDS, 0);
  std::vector<U32> entries;
  auto set = [&](U32 u32Slot, U32 u32Value) {
    if (entries.size() <= u32Slot) entries.resize(u32Slot + 1, 0);
    entries[u32Slot] = u32Value;
    bits[u32Slot / 32] |= 1u << (u32Slot % 32);
  };
  if ((pData[0] & 1) != 0) set(NVRAM_SLOT_NVER, NVRAM_VERSION);
  for (size_t n = 2; n + 6 <= size; n += 6) {
    U32 u32Value = 0;
    std::memcpy(&u32Value, pData + n + 2, 4);
    set(static_cast<U32>(pData[n] | pData[n + 1] << 8) % u32Slots, u32Value);
  }
  size_t nBitmap = NVRAM_STATBIT_BYTES;
  if ((pData[0] & 2) != 0) nBitmap = std::min<size_t>(static_cast<size_t>(pData[1]) * 23, NVRAM_STATBIT_BYTES);
  size_t nEntries = entries.size() * 4;
  if ((pData[0] & 4) != 0) nEntries /= 2;
  WriteFile("nvr_statbit.dat", bits.data(), nBitmap);
  WriteFile("nvr_entries.dat", entries.data(), nEntries);
  unlink((s_dataDir + "/nvr_statbit.dat.bad").c_str());
  unlink((s_dataDir + "/nvr_entries.dat.bad").c_str());

  H_NVRAM_vCloseAll();
  T_NVRAM_vInitHardware();
  T_NVRAM_vLoadSettings();

  MULTI_FETCH_CONTROL_STRUCTURE control{};
  control.cMatch = 'S';
  while (H_DATABASE_bFetchNextBeginningWith(&control)) {
    if (U_SETTING_eCheck(control.id, control.data) != SETTING_OK) std::abort();
  }
  // Change notices and screen notices the load left in mailboxes nobody reads.
  for (MBOX m = 1; m <= 81; ++m)
    while (void* pv = L_MBOX_Receive(m)) H_MEMORY_vDumpMail(pv);
  return 0;
}
