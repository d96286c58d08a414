// Buffered file I/O: a one-block cache over a stream for modules that read a file in many
// small pieces (the picture loader, the sonar simulator). Blocks are aligned to multiples of
// the buffer size in the file, so seeking inside the buffered block costs no file access.
// A control record belongs to one thread; the layer takes no locks.
#pragma once

#include "system/types.h"
#include "util/l_fs.h"

// Mode flags of a control record.
constexpr U8 U_MMC_MODE_READ = 1;
constexpr U8 U_MMC_MODE_WRITE = 2;
constexpr U8 U_MMC_MODE_APPEND = 4;

typedef struct tag_BUFFERED_IO_CONTROL {
  char* pcBuffer;          // the block buffer
  char* pcCurrentPointer;  // next byte to read or write in the buffer
  FS_FILE* pFile;          // the open stream
  int numCount;            // read: bytes left in the buffer; write: bytes held
  int numBufferSize;       // the block size
  U8 u8ModeFlags;          // U_MMC_MODE_...
  BOOLEAN bAllocated;      // the layer allocated the buffer and frees it
} BUFFERED_IO_CONTROL;

typedef enum tag_BUFFERED_IO_COMMAND {
  INITIALIZE_READ = 1,
  INITIALIZE_WRITE = 2,
  BUFFERED_READ = 3,
  BUFFERED_WRITE = 4,
  CLOSE_READ = 5,
  CLOSE_WRITE = 6
} BUFFERED_IO_COMMAND;

// Opens pcName (a unit path) with mode "r", "rb", "w", "wb", "a" or "ab" over a block of
// nBufferLength bytes (512 when 0): the caller's pBuffer when given, else one allocated
// here. Null for another mode, a negative length, or a file that does not open. In append
// mode the file's last partial block is read back first, so writes stay block-aligned and
// the file grows by exactly the bytes written.
BUFFERED_IO_CONTROL* U_MMC_psBufferedOpen(const char* pcName, const char* pcMode, char* pBuffer,
                                          int nBufferLength);

// Reads up to nSize bytes (read mode only, else 0); fewer only at the end of the file.
int U_MMC_nBufferedRead(void* pBuffer, int nSize, BUFFERED_IO_CONTROL* p);

// Takes up to nSize bytes (write mode only; nSize <= 0 gives 0), writing each full block;
// a short block write ends the call with the bytes taken so far.
int U_MMC_nBufferedWrite(const U8* pBuffer, int nSize, BUFFERED_IO_CONTROL* p);

// The logical position; -1 on failure.
int U_MMC_nBufferedTell(BUFFERED_IO_CONTROL* p);

// Moves the read position (origins 0 start, 1 current, 2 end; read mode only). A target in
// the buffered block needs no file access. 0, or -1 on failure (negative target, bad origin,
// failed seek, nothing at the target's block).
int U_MMC_nBufferedSeek(BUFFERED_IO_CONTROL* p, int nOffset, int nOrigin);

// Does nothing; returns 0.
int U_MMC_nBufferedFlush(BUFFERED_IO_CONTROL* p);

// Writes out held bytes (write mode), frees the buffer if owned, closes the stream through
// LS_fclose and frees the record. Returns the close result; -1 for a record without buffer
// or stream, or when the last write is short (the file then stays open).
int U_MMC_nBufferedClose(BUFFERED_IO_CONTROL* p);

// The same buffering by command over a record and stream the caller keeps. INITIALIZE_READ
// and INITIALIZE_WRITE take pData as the buffer (or allocate one) of numByteCount bytes (512
// when 0); INITIALIZE_READ reads the first block (FALSE when it reads nothing). BUFFERED_READ
// and BUFFERED_WRITE move numByteCount bytes (FALSE when not all could be moved). CLOSE_READ
// closes; CLOSE_WRITE writes the held bytes and closes (FALSE when a write was short).
BOOLEAN U_MMC_bBufferedIO(BUFFERED_IO_COMMAND eCommand, BUFFERED_IO_CONTROL* pIoControl,
                          char* pData, int numByteCount, FS_FILE* pFile);
