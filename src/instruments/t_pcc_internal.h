// Shared between the PC-link task's command side (t_pcc.cpp) and its software update
// (t_pcc_update.cpp). Not for other modules.
#pragma once

#include "system/types.h"

// Progress of a software update; it never goes back within one process.
typedef enum tag_PCC_UPDATE {
  PCC_UPDATE_NONE = 1,
  PCC_UPDATE_DOWNLOAD = 2,  // the transfer has started
  PCC_UPDATE_REFLASH = 3,   // the image was accepted and is being handed over
  PCC_UPDATE_REFUSED = 4,   // the image was refused or the download failed: the reason shows
} PCC_UPDATE;

// Why an update was not handed over (shown while PCC_UPDATE_REFUSED).
typedef enum tag_PCC_REFUSAL {
  PCC_REFUSAL_NONE = 0,
  PCC_REFUSAL_TRANSFER = 1,  // the download did not complete (or could not be stored)
  PCC_REFUSAL_IMAGE = 2,     // no readable trailer, or larger than any image
  PCC_REFUSAL_MODEL = 3,     // the image is for another model
  PCC_REFUSAL_VERSION = 4,   // no version, or the running one
} PCC_REFUSAL;

// Written by the PC-link task, read without a lock by the screen's draw routine.
extern volatile PCC_UPDATE g_ePccUpdateState;
extern volatile U32 g_u32PccNewVersion;  // the received image's version x 1000
extern volatile PCC_REFUSAL g_ePccRefusal;

// How long the reason of a refused update shows before the PC-connect screen returns (ms).
inline constexpr U32 PCC_REFUSAL_NOTICE_MS = 6000;

// The largest update image taken (bytes). Not a setting: the PC link can write settings.
inline constexpr U64 PCC_UPDATE_IMAGE_LIMIT = 64ull * 1024 * 1024;

// Unit paths of the update image and of the hand-over file naming it.
inline constexpr char PCC_UPDATE_IMAGE_PATH[] = "/tmp/tessil_update.bin";
inline constexpr char PCC_UPDATE_HANDOVER_PATH[] = "/tmp/up_fname.txt";

// The image being received (the parameter of T_PCC_vSaveXmodemBlock).
typedef struct tag_PCC_IMAGE_FILE {
  int fd;          // open for reading and writing
  U64 u64Size;     // bytes written
  BOOLEAN bTooLarge;
  BOOLEAN bWriteFailed;
} PCC_IMAGE_FILE;

// Sends the reply bytes through port 2's transmit queue, waiting while it is full.
void T_PCC_vSendReply(const char* pcReply, size_t nLength);
void T_PCC_vSendText(const char* pcReply);
// Changes port 2's rate through the UART task and waits until it has done so, then 2 ms.
void T_PCC_vShiftBaudrate(U32 u32Rate);

// Creates a fixed file afresh: removes whatever entry has the name, then creates it without
// following a link and failing when something appeared in between. -1 on failure.
int T_PCC_nCreateFresh(const char* pcUnitPath, int nAccess);

// "B" and "d": receive, check and hand over an update image (ends the process with status 30
// when the image is accepted).
BOOLEAN T_PCC_bStartReFlash(U8* pu8NotUsed);
// The checks of a received image's trailer (its last 512 bytes): right model and a version
// other than 0 and the running one. *pu32Version gets the image's version; *peReason (when
// given) why the image was refused.
BOOLEAN T_PCC_bCheckImage(int fd, U32* pu32Version, PCC_REFUSAL* peReason = nullptr);
// Writes the hand-over file naming the image; failures are reported on standard error.
void T_PCC_vWriteHandOverFile(void);
