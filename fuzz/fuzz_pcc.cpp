// Fuzz target: the PC link's command parser and the item texts of "s". The input is fed to
// the parser character by character; each command it completes is checked (a known letter,
// data within the buffer and terminated), and the data of a completed command is split at ","
// and parsed as item texts, as "s" does; every item text taken must format back to itself.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz_env.h"
#include "instruments/t_pcc.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FUZZ_vSetUp();
  return 0;
}

static void s_vCheckItems(const U8* pu8Data, size_t nData) {
  size_t nStart = 0;
  while (nStart < nData) {
    size_t nEnd = nStart;
    while (nEnd < nData && pu8Data[nEnd] != ',') ++nEnd;
    FOURCHARID id = 0;
    U32 u32Value = 0;
    if (T_PCC_bParseItemText(pu8Data + nStart, nEnd - nStart, &id, &u32Value)) {
      if (nEnd - nStart != 14) std::abort();
      U8 au8Text[14];
      T_PCC_vFormatItemText(id, u32Value, au8Text);
      for (size_t i = 0; i < 14; ++i) {
        if (i == 5) continue;  // "x" or "X"
        if (std::toupper(au8Text[i]) != std::toupper(pu8Data[nStart + i])) std::abort();
      }
    }
    nStart = nEnd + 1;
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size) {
  static PCC_RX_STATE s_state;
  T_PCC_vResetParser(&s_state);
  for (size_t i = 0; i < size; ++i) {
    const PCC_RX_EVENT e = T_PCC_eParseCharacter(&s_state, pData[i]);
    if (s_state.nData >= PCC_DATA_BYTES) std::abort();
    if (e != PCC_RX_RUN) continue;
    const PCC_COMMAND* pCommand = s_state.pCommand;
    if (pCommand == nullptr || T_PCC_pFetchCommand(pCommand->u8FunctionCode) != pCommand) std::abort();
    if (pCommand->bHasData) {
      if (s_state.au8Data[s_state.nData] != 0) std::abort();
      s_vCheckItems(s_state.au8Data, s_state.nData);
    }
    T_PCC_vResetParser(&s_state);
  }
  return 0;
}
