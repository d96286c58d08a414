// Picture loader: the task that fills a requester's full-screen bitmap from a picture file
// (so the requesting view never blocks on reading and inflating), the PNG and BMP readers it
// uses, and the reader of an update image's text trailer. The task runs as task 29; the
// readers run on the caller's thread and keep no state between calls.
#include "services/t_mmc.h"

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <cstdlib>
#include <cstring>

#include "graphics/g_color.h"
#include "platform/plat_fs.h"
#include "system/data_types.h"
#include "system/error.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/lm_log.h"
#include "system/model.h"
#include "system/u_reset.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "util/u_file.h"
#include "util/u_mmc.h"

namespace {

// ---- Build names ------------------------------------------------------------------------

constexpr MODEL_FEATURES s_modelFeatures[MODEL_NUMBER_OF_ROWS] = {
#include "../../data/unit_models.inc"
};
constexpr U64 kIceModelBit = 1ULL << 32;

// Update images are built per family: the ice-fishing models run a build of their own.
constexpr std::array<LINUX_MODEL_NAMES, MODEL_NUMBER_OF_ROWS> s_MakeModelNames() {
  std::array<LINUX_MODEL_NAMES, MODEL_NUMBER_OF_ROWS> rows{};
  for (int i = 0; i < MODEL_NUMBER_OF_ROWS; ++i) {
    rows[i].u32ModelNumber = s_modelFeatures[i].eModel;
    rows[i].pName = (s_modelFeatures[i].support_flags & kIceModelBit) != 0 ? "sonarplot-ice" : "sonarplot";
  }
  return rows;
}
constexpr std::array<LINUX_MODEL_NAMES, MODEL_NUMBER_OF_ROWS> LINUX_MODEL_NAMES_TABLE = s_MakeModelNames();
static_assert(LINUX_MODEL_NAMES_TABLE[79].u32ModelNumber == 593);

// ---- Pictures ---------------------------------------------------------------------------

constexpr U32 kColourBackground = 34;   // colour-table entry of the parts not drawn
constexpr int kFileBufferSize = 512;    // block of the buffered file layer
constexpr int kInflateInputSize = 16384;
constexpr S32 kPngWidth = 800;
constexpr S32 kPngHeight = 480;
constexpr int kPngRowBytes = 1 + 3 * kPngWidth;  // filter byte and R, G, B per pixel
constexpr U8 kPngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
constexpr int kBmpHeaderBytes = 54;

COLOR s_colorRgb565(U8 r, U8 g, U8 b) { return static_cast<COLOR>((r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3); }

U32 s_u32BigEndian(const U8* p) { return U32{p[0]} << 24 | U32{p[1]} << 16 | U32{p[2]} << 8 | p[3]; }

BOOLEAN s_bReadExactly(BUFFERED_IO_CONTROL* pFile, void* pDest, int nBytes) {
  return U_MMC_nBufferedRead(pDest, nBytes, pFile) == nBytes;
}

// The IDAT stream of a PNG file as the inflater's input: chunk by chunk, other chunks skipped.
struct PngInput {
  BUFFERED_IO_CONTROL* pFile;
  U8* pBuffer;           // kInflateInputSize bytes
  U32 u32ChunkLeft;      // unread data bytes of the current IDAT chunk
  BOOLEAN bInChunk;      // a chunk's data is being read (its CRC follows)
  BOOLEAN bEnd;          // IEND seen, or the file failed
};

// Moves to the next IDAT chunk's data. FALSE at IEND or on a read or seek failure.
BOOLEAN s_bNextDataChunk(PngInput* pIn) {
  if (pIn->bInChunk) {
    if (U_MMC_nBufferedSeek(pIn->pFile, 4, 1) != 0) return FALSE;  // the CRC
    pIn->bInChunk = FALSE;
  }
  for (;;) {
    U8 header[8];
    if (!s_bReadExactly(pIn->pFile, header, sizeof header)) return FALSE;
    const U32 u32Length = s_u32BigEndian(header);
    if (u32Length > 0x7FFFFFFFu) return FALSE;  // the format's own limit
    if (std::memcmp(header + 4, "IEND", 4) == 0) return FALSE;
    if (std::memcmp(header + 4, "IDAT", 4) == 0) {
      pIn->u32ChunkLeft = u32Length;
      pIn->bInChunk = TRUE;
      if (u32Length > 0) return TRUE;
      if (U_MMC_nBufferedSeek(pIn->pFile, 4, 1) != 0) return FALSE;
      pIn->bInChunk = FALSE;
      continue;
    }
    // Another chunk: its data and CRC. The position stays well inside an int for any file
    // the loader can meet; a longer skip fails like a failed seek.
    const U64 u64Skip = U64{u32Length} + 4;
    const int nPos = U_MMC_nBufferedTell(pIn->pFile);
    if (nPos < 0 || u64Skip + static_cast<U64>(nPos) > 0x7FFFFFFFu) return FALSE;
    if (U_MMC_nBufferedSeek(pIn->pFile, static_cast<int>(u64Skip), 1) != 0) return FALSE;
  }
}

// Gives the inflater up to 16,384 more bytes. FALSE when the data has ended.
BOOLEAN s_bFeed(PngInput* pIn, z_stream* pStream) {
  if (pIn->bEnd) return FALSE;
  if (pIn->u32ChunkLeft == 0 && !s_bNextDataChunk(pIn)) {
    pIn->bEnd = TRUE;
    return FALSE;
  }
  const int nWant = pIn->u32ChunkLeft < static_cast<U32>(kInflateInputSize) ? static_cast<int>(pIn->u32ChunkLeft)
                                                                           : kInflateInputSize;
  const int nGot = U_MMC_nBufferedRead(pIn->pBuffer, nWant, pIn->pFile);
  if (nGot <= 0) {
    pIn->bEnd = TRUE;
    return FALSE;
  }
  pIn->u32ChunkLeft -= static_cast<U32>(nGot);
  pStream->next_in = pIn->pBuffer;
  pStream->avail_in = static_cast<uInt>(nGot);
  return TRUE;
}

// Fills one whole row from the inflater. FALSE on an inflate error or a stream that ends
// before the row is full.
BOOLEAN s_bInflateRow(PngInput* pIn, z_stream* pStream, U8* pRow) {
  pStream->next_out = pRow;
  pStream->avail_out = kPngRowBytes;
  while (pStream->avail_out > 0) {
    if (pStream->avail_in == 0 && !s_bFeed(pIn, pStream)) {
      // No more input: let the inflater give what it still holds.
      const int nResult = inflate(pStream, Z_FINISH);
      return pStream->avail_out == 0 && (nResult == Z_OK || nResult == Z_STREAM_END || nResult == Z_BUF_ERROR);
    }
    const int nResult = inflate(pStream, Z_NO_FLUSH);
    if (nResult == Z_STREAM_END) return pStream->avail_out == 0;
    if (nResult != Z_OK && nResult != Z_BUF_ERROR) return FALSE;
  }
  return TRUE;
}

// Filter type 1 (Sub) for 3 bytes per pixel: each byte from the fourth on adds the restored
// byte three places before it. Other filter types are used as they are.
void s_vUndoFilter(U8* pRow) {
  if (pRow[0] != 1) return;
  U8* pData = pRow + 1;
  for (int i = 3; i < 3 * kPngWidth; ++i) pData[i] = static_cast<U8>(pData[i] + pData[i - 3]);
}

BOOLEAN s_bPngHeaderOk(BUFFERED_IO_CONTROL* pFile) {
  U8 head[8 + 8 + 13];
  if (!s_bReadExactly(pFile, head, sizeof head)) return FALSE;
  if (std::memcmp(head, kPngSignature, sizeof kPngSignature) != 0) return FALSE;
  if (s_u32BigEndian(head + 8) != 13 || std::memcmp(head + 12, "IHDR", 4) != 0) return FALSE;
  const U8* pIhdr = head + 16;
  if (s_u32BigEndian(pIhdr) != static_cast<U32>(kPngWidth) || s_u32BigEndian(pIhdr + 4) != static_cast<U32>(kPngHeight))
    return FALSE;
  if (pIhdr[8] != 8 || pIhdr[9] != 2) return FALSE;  // bit depth 8, truecolour RGB
  return U_MMC_nBufferedSeek(pFile, 4, 1) == 0;       // the IHDR CRC
}

void s_vReadPng(BUFFERED_IO_CONTROL* pFile, BITMAP* pBitmap) {
  if (!s_bPngHeaderOk(pFile)) {
    log_me("[%d]%s: not an 800x480 RGB PNG", __LINE__, __func__);
    return;
  }
  z_stream stream{};
  if (inflateInit2(&stream, 15) != Z_OK) return;
  auto* pInput = static_cast<U8*>(H_MEMORY_pvMalloc(kInflateInputSize));
  auto* pRow = static_cast<U8*>(H_MEMORY_pvMalloc(kPngRowBytes));
  PngInput input{pFile, pInput, 0, FALSE, FALSE};
  for (S32 row = 0; row < kPngHeight; ++row) {
    if (!s_bInflateRow(&input, &stream, pRow)) {
      log_me("[%d]%s: picture data ends at row %d", __LINE__, __func__, static_cast<int>(row));
      break;
    }
    s_vUndoFilter(pRow);
    const S32 y = kPngHeight - 1 - row;
    const U8* p = pRow + 1;
    for (S32 x = 0; x < kPngWidth; ++x, p += 3) G_PIXEL_vPut(pBitmap, x, y, s_colorRgb565(p[0], p[1], p[2]));
  }
  inflateEnd(&stream);
  H_MEMORY_vFree(pRow);
  H_MEMORY_vFree(pInput);
}

void s_vReadBmp(const char* pcPngName, BITMAP* pBitmap) {
  const size_t len = std::strcspn(pcPngName, ".");
  auto* pcName = static_cast<char*>(H_MEMORY_pvMalloc(len + sizeof(".BMP")));
  std::memcpy(pcName, pcPngName, len);
  pcName[len] = '\0';
  U_FILE_vAddExtension(pcName, "BMP");
  const S32 w = pBitmap->pixels_wide_full_screen;
  const S32 h = pBitmap->pixels_high_full_screen;
  const int nStride = (3 * w + 3) & ~3;
  struct stat st{};
  BUFFERED_IO_CONTROL* pFile = nullptr;
  if (PLAT_stat(pcName, &st) != 0) {
    log_me("[%d]%s: no picture %s", __LINE__, __func__, pcName);
  } else if (st.st_size != kBmpHeaderBytes + static_cast<off_t>(h) * nStride) {
    log_me("[%d]%s: %s has %lld bytes, not an %dx%d 24-bit picture", __LINE__, __func__, pcName,
           static_cast<long long>(st.st_size), static_cast<int>(w), static_cast<int>(h));
  } else {
    pFile = U_MMC_psBufferedOpen(pcName, "rb", nullptr, kFileBufferSize);
  }
  if (pFile != nullptr) {
    auto* pRow = static_cast<U8*>(H_MEMORY_pvMalloc(static_cast<size_t>(nStride)));
    U8 headers[kBmpHeaderBytes];
    BOOLEAN bOk = s_bReadExactly(pFile, headers, sizeof headers);
    for (S32 y = 0; bOk && y < h; ++y) {  // rows bottom first, B, G, R
      bOk = s_bReadExactly(pFile, pRow, nStride);
      const U8* p = pRow;
      for (S32 x = 0; bOk && x < w; ++x, p += 3) G_PIXEL_vPut(pBitmap, x, y, s_colorRgb565(p[2], p[1], p[0]));
    }
    if (!bOk) log_me("[%d]%s: %s is short", __LINE__, __func__, pcName);
    H_MEMORY_vFree(pRow);
    U_MMC_nBufferedClose(pFile);
  }
  H_MEMORY_vFree(pcName);
}

// ---- Update-image trailer -------------------------------------------------------------

constexpr size_t kMaxValue = 63;

// Walks the NUL-terminated lines of the trailer until an empty line or the end of the
// block, and copies the value of the first line "<key>=..." (at most 63 characters, up to
// the first white space when bStopAtSpace). FALSE when there is none.
BOOLEAN s_bFindTrailerValue(const char* pBuffer, const char* pcKey, BOOLEAN bStopAtSpace, char* pcValue) {
  if (pBuffer == nullptr) return FALSE;
  const size_t keyLen = std::strlen(pcKey);
  size_t offset = 0;
  while (offset < MMC_TRAILER_SIZE) {
    const char* pLine = pBuffer + offset;
    const size_t lineLen = strnlen(pLine, MMC_TRAILER_SIZE - offset);
    if (lineLen == 0) return FALSE;
    if (lineLen > keyLen && std::strncmp(pLine, pcKey, keyLen) == 0 && pLine[keyLen] == '=') {
      size_t n = 0;
      for (size_t i = keyLen + 1; i < lineLen && n < kMaxValue; ++i) {
        const char c = pLine[i];
        if (bStopAtSpace && (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f')) break;
        pcValue[n++] = c;
      }
      pcValue[n] = '\0';
      return TRUE;
    }
    offset += lineLen + 1;
  }
  return FALSE;
}

void s_vPublishMailbox() {
  if (H_DATABASE_bUpdateEverythingU32(FCID_TMMC, M_MMC, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE)) {
    ERROR_error(__FILE__, __LINE__, "Somebody else registered the MMC Task Maibox");
    U_RESET_vReset(FALSE, FALSE);
  }
}

void s_vDrainMailbox() {
  while (auto* pMsg = static_cast<GENERIC_MESSAGE*>(L_MBOX_Receive(M_MMC))) {
    if (pMsg->Cmd == CMD_ID_LOAD_BMP) {
      auto* pLoad = reinterpret_cast<MSG_LOAD_BITMAP*>(pMsg);
      T_MMC_vReadBMP16(pLoad->pFileName, pLoad->pBitmap, pLoad->u32RequestID, pLoad->pu32LatestRequestID);
      pLoad->pFileName = nullptr;
      const SEMA ack = pMsg->msghdr.sema;
      if (ack != 0) {
        pMsg->msghdr.sema = 0;
        L_SEMA_Signal(ack);
      }
      L_SEMA_Signal(SEMA_VIEW_UPDATE);
    }
    H_MEMORY_vDumpMail(pMsg);
  }
}

}  // namespace

const char* T_MMC_pcBuildName(U32 u32Model) {
  for (const LINUX_MODEL_NAMES& row : LINUX_MODEL_NAMES_TABLE) {
    if (row.u32ModelNumber == u32Model) return row.pName;
  }
  return nullptr;
}

void T_MMC_vReadBMP16(char* pFileName, BITMAP* pFileBitmap, U32 u32RequestID, U32* pu32LatestRequestID) {
  if (pFileName == nullptr) return;
  if (pFileBitmap == nullptr || (pu32LatestRequestID != nullptr && *pu32LatestRequestID != u32RequestID)) {
    H_MEMORY_vFree(pFileName);
    return;
  }
  G_BMP_vSet(pFileBitmap, gCOLOR_pcolColorTable[kColourBackground]);
  BUFFERED_IO_CONTROL* pFile = U_MMC_psBufferedOpen(pFileName, "rb", nullptr, kFileBufferSize);
  if (pFile != nullptr) {
    s_vReadPng(pFile, pFileBitmap);
    U_MMC_nBufferedClose(pFile);
  } else {
    s_vReadBmp(pFileName, pFileBitmap);
  }
  H_MEMORY_vFree(pFileName);
}

BOOLEAN T_MMC_bVerifyNewCodeModel(char* pBuffer) {
  U32 u32Model = 0;
  if (!H_DATABASE_bFetchU32(FCID_SMDL, &u32Model, nullptr, nullptr)) return FALSE;
  const char* pcBuild = T_MMC_pcBuildName(u32Model);
  if (pcBuild == nullptr) return FALSE;
  char acValue[kMaxValue + 1];
  if (!s_bFindTrailerValue(pBuffer, "model", TRUE, acValue)) return FALSE;
  return std::strcmp(acValue, pcBuild) == 0 || std::strcmp(acValue, "all") == 0;
}

U32 T_MMC_u32FetchNewCodeVersion(char* pcBuffer) {
  char acValue[kMaxValue + 1];
  if (!s_bFindTrailerValue(pcBuffer, "version", FALSE, acValue)) return 0;
  return static_cast<U32>(std::strtoul(acValue, nullptr, 10));
}

void T_MMC_vMain(void) {
  log_me("[%d]%s: LWP ID %ld", __LINE__, __func__, static_cast<long>(syscall(SYS_gettid)));
  s_vPublishMailbox();
  static constexpr SEMA kWaitList[] = {SEMA_MBOX_MMC, 0};
  for (;;) {
    if (L_SEMA_WaitMultiple(kWaitList) == SEMA_MBOX_MMC) s_vDrainMailbox();
  }
}
