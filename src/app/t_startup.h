// Start-up task (task 18, mailbox 17): brings the unit from power-on to a running system
// (initialisation, splash screen, first run state), starts the system after 8 s or on the
// user's choice, and then follows the run state, the operating time and the stale sweep of
// the data store for the life of the process.
#pragma once

#include "graphics/g_bitmap.h"
#include "screen/t_view.h"
#include "system/types.h"

// Task body of task 18. Runs the initialisation, sets bStartupTaskInitialized (app_main.h)
// and then serves its semaphores for ever.
void T_STARTUP_vMain(void);

// TRUE in burn-in, else whether a sonar transducer counts as connected. Any thread.
BOOLEAN T_STARTUP_bIsSonarTransducerDetected(void);

// Draw callback of the splash layer (1): the start-up picture and, on model 593, the badge,
// the start-up prompt and the owner text. Also called directly by screens that use the
// splash as their background. View task's thread.
void T_STARTUP_vDisplaySplashScreen(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindowSpec);

// Registers the splash layer (1) with the view task. FALSE when the view task is not up.
BOOLEAN T_STARTUP_bRegisterSplashScreen(void);

// Waits up to 5 s for the settings task's mailbox (TNVR) to be published; TRUE when it is,
// valid and not 0.
BOOLEAN T_STARTUP_mboxFetchMailbox(void);
// Ends the full splash (prompt and owner text) and unregisters layer 1.
void T_STARTUP_vUnRegisterSplashScreen(void);

// Draw callbacks of the start-up menu (layer 2), the no-transducer notice (319) and the
// system-status view (151). View task's thread.
void T_STARTUP_vDisplayStartupMenu(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindowSpec);
void T_STARTUP_vDrawTransducerNotDetected(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindowSpec);
void T_STARTUP_vDrawSelfTestView(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindowSpec);

// The burn-in notice's text for a unit that has been in burn-in for s32Seconds (negative: the
// clock has not started): "Burn-In", a blank, the base-map state text and " hh:mm:ss " capped
// at 99:59:59, at most 55 characters. Writes into pcText (at least 56 bytes).
void T_STARTUP_vFormatBurnInText(char* pcText, S32 s32Seconds);

// The system-status view's serial number from its three parts (production date code, line,
// unit number) as "%05d%02d%04d"; empty while any part is unset (0xFFFFFFFF: the factory
// has not written it). Writes into pcText (at least 32 bytes).
void T_STARTUP_vFormatSerialNumber(char* pcText, U32 u32DateCode, U32 u32Line, U32 u32Unit);

// Splits an owner text (lines separated by 0x03, ended by a zero byte) into at most four
// lines; an empty line keeps its place. Returns the number of lines; each line is copied,
// zero-terminated, into the 241-byte row of apcLines.
U32 T_STARTUP_u32SplitOwnerText(const char* pcOwner, U32 u32Size, char (*apcLines)[241]);
