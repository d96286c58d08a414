// Picture loader task (task 29, mailbox 29, mailbox item TMMC): loads full-screen pictures
// (an 800 x 480 RGB PNG, or a 24-bit BMP of the same base name) into a requester's bitmap,
// and reads the text trailer of a software-update image.
#pragma once

#include "graphics/g_bitmap.h"
#include "screen/t_view.h"  // MSG_LOAD_BITMAP, the request this task serves
#include "system/types.h"

// Size of the text trailer at the end of an update image.
inline constexpr U32 MMC_TRAILER_SIZE = 512;

// One row of the build-name table: the build name the update images of a unit model carry.
typedef struct tag_LINUX_MODEL_NAMES {
  U32 u32ModelNumber;
  const char* pName;
} LINUX_MODEL_NAMES;

// The task body: publishes TMMC and serves load requests one at a time; every other message
// is released unread.
void T_MMC_vMain(void);

// Loads one picture into the full-screen bitmap on the caller's thread. An outdated request
// (u32RequestID != *pu32LatestRequestID) leaves the bitmap alone. Otherwise the bitmap is
// filled with colour-table entry 34 and then drawn from pFileName as PNG, or, when that file
// does not open, from the same name with the extension "BMP"; a bad or short file leaves
// the rows not drawn in colour 34. Frees pFileName (a memory block) in every case.
void T_MMC_vReadBMP16(char* pFileName, BITMAP* pFileBitmap, U32 u32RequestID, U32* pu32LatestRequestID);

// TRUE when the first "model=" line of the 512-byte trailer names this unit's build name
// (by SMDL) or "all"; FALSE without SMDL, for a model without a build name, or when an empty
// line or the end of the block comes first. Never reads past the 512 bytes.
BOOLEAN T_MMC_bVerifyNewCodeModel(char* pBuffer);

// The decimal number of the first "version=" line of the 512-byte trailer; 0 without one.
// Never reads past the 512 bytes.
U32 T_MMC_u32FetchNewCodeVersion(char* pcBuffer);

// The build name of a unit model; NULL for a model that has none.
const char* T_MMC_pcBuildName(U32 u32Model);
