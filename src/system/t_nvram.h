// Settings task (task 14, mailbox 14): loads the stored settings at start, saves changed
// settings every 600 s, on semaphore 102 and at shutdown, and serves the settings requests.
#pragma once

#include "system/h_nvram.h"
#include "system/message.h"
#include "system/types.h"

// Request naming one item (CMD_ID_WRITE_TO_HEADER, CMD_ID_WRITE_TO_NVR).
typedef struct tag_MSG_NVR_ID {
  GENERIC_MESSAGE Header;
  FOURCHARID id;
} MSG_NVR_ID;

// CMD_ID_READ_SONAR_DATA / CMD_ID_WRITE_SONAR_DATA: the block and the result.
typedef struct tag_MSG_SONAR_DATA {
  GENERIC_MESSAGE Header;
  SONAR_DATA_BLOCK* pSonarData;
  BOOLEAN bSuccess;
} MSG_SONAR_DATA;

// CMD_ID_READ_PERSONALIZED / CMD_ID_WRITE_PERSONALIZED: the owner text and the result.
typedef struct tag_MSG_READ_PERSONALIZED {
  GENERIC_MESSAGE Header;
  PERSONALIZATION_DATA_BLOCK* pPersonData;
  BOOLEAN bSuccess;
} MSG_READ_PERSONALIZED;

// What the settings task hands to the floors above it: the owner's notice of a storage fault
// (a plain message box shown for u32Seconds) and the set-up that runs on the task once the
// settings are loaded (the backlight's). The start-up root registers them before the task
// starts; an empty one is skipped (the fault is still logged).
typedef struct tag_T_NVRAM_HOOKS {
  void (*pfShowNotice)(const char* pcText, U32 u32Seconds);
  void (*pfSettingsLoaded)(void);
} T_NVRAM_HOOKS;
void T_NVRAM_vRegisterHooks(const T_NVRAM_HOOKS& hooks);

// Task body of task 14.
void T_NVRAM_vMain();

// The format check: creates or checks the settings files; a file set of another format is
// erased, keeping SMDL and SCFO through the data store. Settings files that cannot be read
// or written, or are damaged, never stop the unit: it runs on the defaults (or on what a
// damaged file still held), logs the cause with its errno text and shows a notice.
void T_NVRAM_vInitHardware();

// Saves the settings that changed (header items always); in burn-in and shop demo only the
// save-always list.
void T_NVRAM_vHandleDataSave();

// The start's load: the unit header and every stored setting into the data store at
// priority 2, each checked against the settings registry. Called once by the task, after
// T_NVRAM_vInitHardware.
void T_NVRAM_vLoadSettings();

// Has the settings task save the changed settings now and waits for that save, at most
// u32WaitMs: TRUE when a save that began after the call has written them to the files.
// FALSE when the settings task is not running, the wait ran out or the save failed. Any task
// but the settings task may call it (a writer that must know its settings are stored, such
// as the PC link before its acknowledgement).
BOOLEAN T_NVRAM_bSaveNow(U32 u32WaitMs);

// Row of the id in the unit header, 0xFFFFFFFF when absent.
U32 T_NVRAM_u32FetchItemNumber(FOURCHARID id);
