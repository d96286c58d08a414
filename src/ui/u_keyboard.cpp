// Key task interface, caller's side. This build has no key task to route keys yet: a
// registration is accepted while the key task's item TKBD is published and refused
// otherwise, and no message is sent.
#include "ui/u_keyboard.h"

#include "system/h_database.h"

BOOLEAN U_KEYBOARD_bRegisterKeys(MBOX, U32, KEY_STATE, BOOLEAN, BOOLEAN, CURSOR_MODE, KEY_USAGE) {
  U32 u32Mailbox = 0;
  BOOLEAN bValid = FALSE;
  if (!H_DATABASE_bFetchU32(FOURCHARID_MAKE("TKBD"), &u32Mailbox, &bValid, nullptr) || !bValid) return FALSE;
  return TRUE;
}
