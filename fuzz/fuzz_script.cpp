// Fuzz target: the store-demo script interpreter. The input is the script; the target plays
// up to 64 steps of it and draws the demo's tutorial state after each 16.
#include <cstdint>
#include <cstring>

#include "fuzz_env.h"
#include "graphics/g_truetype.h"
#include "ui/t_keyboard_script.h"

static BITMAP* s_pFrame = nullptr;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FUZZ_vSetUp();
  G_TRUETYPE_bInit();
  s_pFrame = G_BUFFERS_pCreateFullScreenBitmap();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size) {
  // The interpreter reads the text in place and relies on the NUL after it.
  auto* pcScript = new char[size + 1];
  std::memcpy(pcScript, pData, size);
  pcScript[size] = '\0';
  T_KEYBOARD_vResetPOSScript(0);
  T_KEYBOARD_vSetPOSScript(pcScript, static_cast<U32>(size));
  for (int step = 1; step <= 64; ++step) {
    L_MUTEX_LockWait(RES_POS_TUTORIAL);
    T_KEYBOARD_vProcessPOSScript();
    if (step % 16 == 0) T_KEYBOARD_vDrawTutorial(s_pFrame);
    L_MUTEX_Unlock(RES_POS_TUTORIAL);
    if (T_KEYBOARD_eScriptError() != NO_ERROR) break;
  }
  L_MUTEX_LockWait(RES_POS_TUTORIAL);
  T_KEYBOARD_vDrawTutorial(s_pFrame);
  T_KEYBOARD_vSetPOSScript(nullptr, 0);
  L_MUTEX_Unlock(RES_POS_TUTORIAL);
  // Messages the script's resets and keys left in mailboxes nobody reads.
  for (MBOX m = 1; m <= 81; ++m)
    while (void* pv = L_MBOX_Receive(m)) H_MEMORY_vDumpMail(pv);
  delete[] pcScript;
  return 0;
}
