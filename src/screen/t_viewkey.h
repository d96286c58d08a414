// View-key task (task 6, mailbox 6): VIEW steps to the next view, a held VIEW opens the
// view-select menu, EXIT steps back; restores the saved view at start and saves it at
// shutdown.
#pragma once

#include "system/types.h"

// The view restored on a factory reset and when no view was saved.
inline constexpr S32 VIEWKEY_DEFAULT_VIEW = 23;

// The view-key task's body (slot 6).
void T_VIEWKEY_vMain(void);
