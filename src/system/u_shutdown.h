// Orderly shutdown: every task is told CMD_ID_SHUTDOWN, the settings task last.
#pragma once

#include "system/fourcharid.h"

// Sends CMD_ID_SHUTDOWN to the mailbox of every T item of the data store except TKBD and the
// items of the 0-terminated no-kill list (nullptr for none), waiting at most 500 ms for each
// acknowledgement; then to the settings task (TNVR), waiting without limit while it saves.
// Runs on the caller's thread.
void U_SHUTDOWN_vShutdown(const FOURCHARID* pNoKill);
