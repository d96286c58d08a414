// Fuzz target: the picture loader's BMP reader. The reader takes the picture's size from the
// destination bitmap, so the input chooses a small one and each run reads a file of at most
// a few kilobytes:
//   byte 0: width - 1 (1..32 pixels: rows with 0 to 3 bytes of padding)
//   byte 1: bits 0-3 height - 1 (1..16 rows); bits 4-5 the name asked for (dots in the base
//           name and in a folder name); bit 6 the rest is repeated or cut to the one size the
//           reader accepts; bit 7 no file at all
//   the rest: the file.
// Checked on every run: a file of the accepted size comes out pixel for pixel (B, G, R rows
// from the bottom, each padded to a multiple of 4 bytes); any other leaves the background.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_env.h"
#include "graphics/g_bitmap.h"
#include "graphics/g_color.h"
#include "services/t_mmc.h"

namespace {

constexpr size_t kHeaderBytes = 54;
constexpr U32 kBackground = 34;  // colour-table entry the reader fills the bitmap with first

// The name asked for (no PNG file has it) and the BMP file the reader then opens.
struct NAMES {
  const char* pcAsked;
  const char* pcBmp;
};
constexpr NAMES kNames[4] = {
    {"/mnt/mmc0/FUZZ.PNG", "/mnt/mmc0/FUZZ.BMP"},
    {"/mnt/mmc0/FUZZ", "/mnt/mmc0/FUZZ.BMP"},
    {"/mnt/mmc0/A.B.PNG", "/mnt/mmc0/A.BMP"},
    {"/mnt/mmc0/d.x/F.PNG", "/mnt/mmc0/d.BMP"},
};

// One destination bitmap per geometry, made on first use and kept for the run.
BITMAP* s_apBitmaps[32][16] = {};

BITMAP* s_pBitmap(S32 w, S32 h) {
  BITMAP*& p = s_apBitmaps[w - 1][h - 1];
  if (p == nullptr) p = G_BUFFERS_pCreateBitmap(static_cast<U32>(w), static_cast<U32>(h), nullptr, nullptr);
  return p;
}

COLOR s_colorOf(const uint8_t* pBgr) {
  return static_cast<COLOR>((pBgr[2] & 0xF8) << 8 | (pBgr[1] & 0xFC) << 3 | pBgr[0] >> 3);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FUZZ_vSetUp();
  PLAT_mkdir("/mnt", 0755);
  PLAT_mkdir("/mnt/mmc0", 0755);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size) {
  if (size < 2) return 0;
  const S32 w = 1 + pData[0] % 32;
  const S32 h = 1 + (pData[1] & 0x0F);
  const NAMES& names = kNames[(pData[1] >> 4) & 3];
  const bool bExact = (pData[1] & 0x40) != 0;
  const bool bNoFile = (pData[1] & 0x80) != 0;
  const uint8_t* pFile = pData + 2;
  const size_t nPayload = size - 2;

  const size_t nStride = (3 * static_cast<size_t>(w) + 3) & ~size_t{3};
  const size_t nAccepted = kHeaderBytes + static_cast<size_t>(h) * nStride;
  static std::vector<uint8_t> s_file;
  if (bExact) {
    s_file.assign(nAccepted, 0);
    for (size_t i = 0; nPayload > 0 && i < nAccepted; ++i) s_file[i] = pFile[i % nPayload];
  } else {
    s_file.assign(pFile, pFile + nPayload);
  }
  for (const NAMES& n : kNames) PLAT_unlink(n.pcBmp);
  if (!bNoFile) FUZZ_vWrite(names.pcBmp, s_file.data(), s_file.size());

  BITMAP* pBitmap = s_pBitmap(w, h);
  const size_t nAsked = std::strlen(names.pcAsked) + 1;
  auto* pcName = static_cast<char*>(H_MEMORY_pvMalloc(nAsked));
  std::memcpy(pcName, names.pcAsked, nAsked);
  T_MMC_vReadBMP16(pcName, pBitmap, 1, nullptr);

  const bool bRead = !bNoFile && s_file.size() == nAccepted;
  for (S32 y = 0; y < h; ++y) {
    for (S32 x = 0; x < w; ++x) {
      const COLOR expected = bRead ? s_colorOf(&s_file[kHeaderBytes + static_cast<size_t>(y) * nStride + 3 * x])
                                   : gCOLOR_pcolColorTable[kBackground];
      if (G_PIXEL_colorGetLogicalPixelProtected(pBitmap, x, y) != expected) std::abort();
    }
  }
  return 0;
}
