// Picture loader task (mailbox item TMMC): the request to load a picture file into a bitmap.
#pragma once

#include "graphics/g_bitmap.h"
#include "system/message.h"
#include "system/types.h"

// CMD_ID_LOAD_BMP. The loader owns pFileName (a memory block) and drops the request when
// u32RequestID is no longer *pu32LatestRequestID; it signals the message's semaphore when done.
typedef struct tag_MSG_LOAD_BITMAP {
  GENERIC_MESSAGE Header;
  BITMAP* pBitmap;
  char* pFileName;
  U32 u32RequestID;
  U32* pu32LatestRequestID;
} MSG_LOAD_BITMAP;
