// Key registration requests: run on the caller's thread and post one message each to the key
// task's mailbox (the number published under TKBD); the key task applies them later.
#include "screen/u_keyboard.h"

#include "system/fourcharid.h"
#include "system/h_database.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_mbox.h"

// The key task's mailbox, when its item is published and valid.
static BOOLEAN s_bKeyTaskMailbox(MBOX* pMbox) {
  U32 u32Mailbox = 0;
  BOOLEAN bValid = FALSE;
  if (!H_DATABASE_bFetchU32(FCID_TKBD, &u32Mailbox, &bValid, nullptr) || !bValid) return FALSE;
  *pMbox = static_cast<MBOX>(u32Mailbox);
  return TRUE;
}

BOOLEAN U_KEYBOARD_bRegisterKeys(MBOX mboxOwner, U32 u32Keys, KEY_STATE state, BOOLEAN bRepeat, BOOLEAN bAccelerate,
                                 CURSOR_MODE cursorMode, KEY_USAGE usage) {
  MBOX mboxKeys = 0;
  if (!s_bKeyTaskMailbox(&mboxKeys)) return FALSE;
  auto* pMsg = static_cast<MSG_REGISTER_FOR_KEYS*>(H_MEMORY_pvCalloc(1, sizeof(MSG_REGISTER_FOR_KEYS)));
  pMsg->Header.Cmd = CMD_ID_REGISTER_FOR_KEYS;
  pMsg->keys = u32Keys;
  pMsg->mailbox = mboxOwner;
  pMsg->state = state;
  pMsg->usage = usage;
  pMsg->cursor_mode = cursorMode;
  pMsg->repeat = bRepeat;
  pMsg->accelerate = bAccelerate;
  L_MBOX_Send(mboxKeys, pMsg, NORMAL_PRIORITY, 0);
  return TRUE;
}

BOOLEAN U_KEYBOARD_bUnregisterKeys(MBOX mboxOwner, U32 u32Keys) {
  MBOX mboxKeys = 0;
  if (!s_bKeyTaskMailbox(&mboxKeys)) return FALSE;
  auto* pMsg = static_cast<MSG_UNREGISTER_FOR_KEYS*>(H_MEMORY_pvCalloc(1, sizeof(MSG_UNREGISTER_FOR_KEYS)));
  pMsg->Header.Cmd = CMD_ID_UNREGISTER_FOR_KEYS;
  pMsg->keys = u32Keys;
  pMsg->mailbox = mboxOwner;
  L_MBOX_Send(mboxKeys, pMsg, NORMAL_PRIORITY, 0);
  return TRUE;
}
