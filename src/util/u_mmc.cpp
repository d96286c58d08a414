// Buffered file I/O over the C library's streams, used by the picture loader task and the
// sonar simulator (which reads its recordings through two 16 KB buffers and seeks by record
// offsets). Runs on the caller's thread.
#include "util/u_mmc.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <string_view>

#include "platform/plat_fs.h"
#include "tasklayer/h_memory.h"

namespace {

constexpr int s_nDefaultBlock = 512;

struct ACCESS_MODES {
  const char* pcMode;
  U8 u8Flags;
};

// Append entries carry the write flag as well, so s_isWrite holds for them and the write, tell and
// close paths treat them like plain writers.
constexpr ACCESS_MODES s_AccessModes[6] = {
    {"r", U_MMC_MODE_READ},
    {"rb", U_MMC_MODE_READ},
    {"w", U_MMC_MODE_WRITE},
    {"wb", U_MMC_MODE_WRITE},
    {"a", U_MMC_MODE_WRITE | U_MMC_MODE_APPEND},
    {"ab", U_MMC_MODE_WRITE | U_MMC_MODE_APPEND},
};

bool s_isRead(const BUFFERED_IO_CONTROL* p) { return (p->u8ModeFlags & U_MMC_MODE_READ) != 0; }
bool s_isWrite(const BUFFERED_IO_CONTROL* p) { return (p->u8ModeFlags & U_MMC_MODE_WRITE) != 0; }

// Sets up the buffer of a record: the caller's, or an owned one. nLength 0 means 512.
void s_setBuffer(BUFFERED_IO_CONTROL* p, char* pBuffer, int nLength) {
  p->numBufferSize = nLength == 0 ? s_nDefaultBlock : nLength;
  // Ownership is settled here: s_freeBuffer releases only a buffer this layer allocated, and a
  // caller's pBuffer stays the caller's to free.
  p->bAllocated = pBuffer == nullptr;
  p->pcBuffer = pBuffer != nullptr ? pBuffer : static_cast<char*>(H_MEMORY_pvMalloc(p->numBufferSize));
  p->pcCurrentPointer = p->pcBuffer;
  p->numCount = 0;
}

// Clears pcBuffer even when the caller owns the memory, because read, write, seek and close test
// it for null to refuse a record without a buffer. A second call does nothing.
void s_freeBuffer(BUFFERED_IO_CONTROL* p) {
  if (p->bAllocated && p->pcBuffer != nullptr) H_MEMORY_vFree(p->pcBuffer);
  p->pcBuffer = nullptr;
  p->pcCurrentPointer = nullptr;
  p->bAllocated = FALSE;
}

// Reads the next block into the buffer; the bytes read.
int s_refill(BUFFERED_IO_CONTROL* p) {
  // The stream now stands after the whole block while the caller has consumed none of it;
  // U_MMC_nBufferedTell subtracts numCount to make up for that.
  size_t nRead = std::fread(p->pcBuffer, 1, static_cast<size_t>(p->numBufferSize), p->pFile);
  p->pcCurrentPointer = p->pcBuffer;
  p->numCount = static_cast<int>(nRead);
  return p->numCount;
}

// Writes the held bytes; TRUE when all went out. The buffer is emptied only then.
bool s_writeHeld(BUFFERED_IO_CONTROL* p) {
  size_t nHeld = static_cast<size_t>(p->numCount);
  if (nHeld == 0) return true;
  if (std::fwrite(p->pcBuffer, 1, nHeld, p->pFile) != nHeld) return false;
  p->pcCurrentPointer = p->pcBuffer;
  p->numCount = 0;
  return true;
}

int s_read(void* pBuffer, int nSize, BUFFERED_IO_CONTROL* p) {
  auto* pcOut = static_cast<char*>(pBuffer);
  int nDone = 0;
  while (nDone < nSize) {
    // Only an empty buffer is refilled, and a refill of 0 bytes ends the call short. With 512-byte
    // blocks, 12 bytes left and a request for 600, the loop copies 12, 512 and 76 bytes and leaves
    // 436 for the next call.
    if (p->numCount <= 0 && s_refill(p) == 0) break;
    int nChunk = std::min(nSize - nDone, p->numCount);
    std::memcpy(pcOut + nDone, p->pcCurrentPointer, static_cast<size_t>(nChunk));
    p->pcCurrentPointer += nChunk;
    p->numCount -= nChunk;
    nDone += nChunk;
  }
  return nDone;
}

int s_write(const U8* pBuffer, int nSize, BUFFERED_IO_CONTROL* p) {
  int nDone = 0;
  while (nDone < nSize) {
    int nChunk = std::min(nSize - nDone, p->numBufferSize - p->numCount);
    std::memcpy(p->pcCurrentPointer, pBuffer + nDone, static_cast<size_t>(nChunk));
    p->pcCurrentPointer += nChunk;
    p->numCount += nChunk;
    nDone += nChunk;
    // A block goes out as soon as it fills, so the next pass has room again. When that write
    // fails, its bytes are already counted in nDone: the result tells how many bytes were taken,
    // not how many reached the stream.
    if (p->numCount == p->numBufferSize && !s_writeHeld(p)) break;
  }
  return nDone;
}

// Append mode: opens the file for update at the start of its last partial block, with that
// block's bytes held in the buffer, so block writes land on block boundaries and the held
// bytes go back over their own place.
FS_FILE* s_openAppend(const char* pcName, BUFFERED_IO_CONTROL* p) {
  // "r+b" keeps the contents but needs an existing file; "w+b" creates one. Mode "ab" would not
  // do, since it sends every write to the end of the file and the held tail could not go back over
  // its own place.
  FS_FILE* pFile = PLAT_fopen(pcName, "r+b");
  if (pFile == nullptr) pFile = PLAT_fopen(pcName, "w+b");
  if (pFile == nullptr) return nullptr;
  U32 u32Size = FS_GetFileSize(pFile);
  if (u32Size == 0xFFFFFFFFu || u32Size > 0x7FFFFFFFu) {
    std::fclose(pFile);
    return nullptr;
  }
  // A 1300-byte file with 512-byte blocks gives nTail 276 and nTailStart 1024, so 236 new bytes
  // complete the block.
  long nTail = static_cast<long>(u32Size % static_cast<U32>(p->numBufferSize));
  long nTailStart = static_cast<long>(u32Size) - nTail;
  // The second seek undoes the advance made by the read; C also requires a repositioning between
  // reading and writing on an update stream.
  if (std::fseek(pFile, nTailStart, SEEK_SET) != 0 ||
      std::fread(p->pcBuffer, 1, static_cast<size_t>(nTail), pFile) != static_cast<size_t>(nTail) ||
      std::fseek(pFile, nTailStart, SEEK_SET) != 0) {
    std::fclose(pFile);
    return nullptr;
  }
  p->numCount = static_cast<int>(nTail);
  p->pcCurrentPointer = p->pcBuffer + nTail;
  return pFile;
}

}  // namespace

BUFFERED_IO_CONTROL* U_MMC_psBufferedOpen(const char* pcName, const char* pcMode, char* pBuffer,
                                          int nBufferLength) {
  if (pcName == nullptr || pcMode == nullptr || nBufferLength < 0) return nullptr;
  // The mode must match an entry exactly, so "r+" is refused.
  const ACCESS_MODES* pMode = std::find_if(
      std::begin(s_AccessModes), std::end(s_AccessModes),
      [&](const ACCESS_MODES& m) { return std::string_view(m.pcMode) == pcMode; });
  if (pMode == std::end(s_AccessModes)) return nullptr;

  auto* p = static_cast<BUFFERED_IO_CONTROL*>(H_MEMORY_pvMalloc(sizeof(BUFFERED_IO_CONTROL)));
  std::memset(p, 0, sizeof *p);
  p->u8ModeFlags = pMode->u8Flags;
  // The buffer has to exist before the open: s_openAppend reads the tail into it and divides by
  // numBufferSize.
  s_setBuffer(p, pBuffer, nBufferLength);
  p->pFile = (p->u8ModeFlags & U_MMC_MODE_APPEND) ? s_openAppend(pcName, p)
                                                   : PLAT_fopen(pcName, pcMode);
  if (p->pFile == nullptr) {
    s_freeBuffer(p);
    H_MEMORY_vFree(p);
    return nullptr;
  }
  // Keeps the descriptor from being inherited by a program started with exec.
  fcntl(fileno(p->pFile), F_SETFD, FD_CLOEXEC);
  return p;
}

int U_MMC_nBufferedRead(void* pBuffer, int nSize, BUFFERED_IO_CONTROL* p) {
  if (p == nullptr || p->pcBuffer == nullptr || !s_isRead(p) || nSize <= 0) return 0;
  return s_read(pBuffer, nSize, p);
}

int U_MMC_nBufferedWrite(const U8* pBuffer, int nSize, BUFFERED_IO_CONTROL* p) {
  if (p == nullptr || p->pcBuffer == nullptr || !s_isWrite(p) || nSize <= 0) return 0;
  return s_write(pBuffer, nSize, p);
}

// A reader's stream is ahead of the caller by the unread bytes, a writer's is behind by the held
// ones. With 512-byte blocks, 100 bytes read gives 512 - 412 = 100, and 600 bytes written gives
// 512 + 88 = 600.
int U_MMC_nBufferedTell(BUFFERED_IO_CONTROL* p) {
  if (p == nullptr || p->pFile == nullptr) return -1;
  long nPosition = std::ftell(p->pFile);
  if (nPosition < 0) return -1;
  if (s_isRead(p)) return static_cast<int>(nPosition - p->numCount);
  if (s_isWrite(p)) return static_cast<int>(nPosition + p->numCount);
  return -1;
}

int U_MMC_nBufferedSeek(BUFFERED_IO_CONTROL* p, int nOffset, int nOrigin) {
  // Writers are refused: their numCount counts held bytes, not unread ones, and a refill would
  // overwrite them.
  if (p == nullptr || p->pcBuffer == nullptr || !s_isRead(p)) return -1;
  long nPos = U_MMC_nBufferedTell(p);
  if (nPos < 0) return -1;
  long nTarget;
  switch (nOrigin) {
    case 0: nTarget = nOffset; break;
    case 1: nTarget = nPos + nOffset; break;
    case 2: {
      U32 u32Size = FS_GetFileSize(p->pFile);
      if (u32Size == 0xFFFFFFFFu) return -1;
      nTarget = static_cast<long>(u32Size) + nOffset;
      break;
    }
    default: return -1;
  }
  if (nTarget < 0) return -1;
  // Splits the target into an aligned block start and an offset in that block: 1300 with 512-byte
  // blocks gives 1024 and 276.
  long nBlock = p->numBufferSize;
  long nInBlock = nTarget % nBlock;
  long nBlockStart = nTarget - nInBlock;

  if (nBlockStart >= nPos - nBlock && nBlockStart < nPos) {
    // The buffer holds that block: move inside it.
    char* pcValidEnd = p->pcCurrentPointer + p->numCount;
    char* pcTarget = std::min(p->pcBuffer + nInBlock, pcValidEnd);
    p->pcCurrentPointer = pcTarget;
    p->numCount = static_cast<int>(pcValidEnd - pcTarget);
    return 0;
  }
  if (std::fseek(p->pFile, nBlockStart, SEEK_SET) != 0) return -1;
  int nRead = s_refill(p);
  // Seeking to the end of a file that ends on a block boundary fails here: position 1024 of a
  // 1024-byte file has no bytes in its block.
  if (nRead == 0) return -1;
  // A target past the end of the file leaves nothing to read.
  int nSkip = std::min(static_cast<int>(nInBlock), nRead);
  p->pcCurrentPointer = p->pcBuffer + nSkip;
  p->numCount = nRead - nSkip;
  return 0;
}

// Held bytes stay in the buffer until their block fills or the record is closed; callers cannot
// use this call to bring them to the file.
int U_MMC_nBufferedFlush(BUFFERED_IO_CONTROL*) { return 0; }

int U_MMC_nBufferedClose(BUFFERED_IO_CONTROL* p) {
  if (p == nullptr || p->pcBuffer == nullptr || p->pFile == nullptr) return -1;
  // On this return the record and its buffer are still allocated, as the stream is still open.
  if (s_isWrite(p) && !s_writeHeld(p)) return -1;
  s_freeBuffer(p);
  int nResult = LS_fclose(p->pFile);
  // The record goes whatever nResult says, so the caller must not use p again even after a failed
  // close.
  H_MEMORY_vFree(p);
  return nResult;
}

BOOLEAN U_MMC_bBufferedIO(BUFFERED_IO_COMMAND eCommand, BUFFERED_IO_CONTROL* pIoControl,
                          char* pData, int numByteCount, FS_FILE* pFile) {
  if (pIoControl == nullptr) return FALSE;
  BUFFERED_IO_CONTROL* p = pIoControl;
  switch (eCommand) {
    case INITIALIZE_READ:
      if (pFile == nullptr || numByteCount < 0) return FALSE;
      p->pFile = pFile;
      p->u8ModeFlags = U_MMC_MODE_READ;
      s_setBuffer(p, pData, numByteCount);
      // FALSE for an empty stream still leaves the buffer and the stream in the record, and
      // CLOSE_READ is needed to release them.
      return s_refill(p) > 0;
    case INITIALIZE_WRITE:
      if (pFile == nullptr || numByteCount < 0) return FALSE;
      p->pFile = pFile;
      p->u8ModeFlags = U_MMC_MODE_WRITE;
      s_setBuffer(p, pData, numByteCount);
      return TRUE;
    case BUFFERED_READ:
      if (p->pcBuffer == nullptr || !s_isRead(p) || pData == nullptr) return FALSE;
      return s_read(pData, numByteCount, p) == numByteCount;
    case BUFFERED_WRITE:
      if (p->pcBuffer == nullptr || !s_isWrite(p) || pData == nullptr) return FALSE;
      // s_write also counts the bytes of a block whose write failed, so the count alone is not
      // enough: a buffer that is still full reveals the failure.
      return s_write(reinterpret_cast<const U8*>(pData), numByteCount, p) == numByteCount &&
             p->numCount < p->numBufferSize;
    case CLOSE_READ:
      if (p->pFile != nullptr) LS_fclose(p->pFile);
      p->pFile = nullptr;
      s_freeBuffer(p);
      return TRUE;
    case CLOSE_WRITE: {
      // The held bytes must go out before the buffer is freed. Unlike U_MMC_nBufferedClose, a
      // short write here does not stop the release: the stream is closed anyway and only the
      // result turns FALSE.
      bool bAll = p->pcBuffer != nullptr && s_writeHeld(p);
      s_freeBuffer(p);
      if (p->pFile != nullptr && LS_fclose(p->pFile) != 0) bAll = false;
      p->pFile = nullptr;
      return bAll;
    }
  }
  return FALSE;
}
