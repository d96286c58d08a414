// TrueType text engine: opens the three embedded faces on demand through FreeType's cache
// manager, keeps the 162 size records per face, maps 8-bit and UTF-16BE text to glyphs and
// measures and draws strings into RGB565 bitmaps with kerning and coverage blending. Glyphs,
// kerning pairs and laid-out strings are kept between drawings.
// Called on the view task's thread (draw callbacks) and by any task that measures text;
// every FreeType call is made holding resource 106 (RES_TRUETYPE_FONT), which is
// recursive, so drawing measures under the lock it already holds.
#include "graphics/g_truetype.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CACHE_H
#include FT_MODULE_H
#include FT_SYSTEM_H

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "system/lm_log.h"
#include "system/model.h"
#include "tasklayer/l_mutex.h"
#include "util/u_wstring.h"

struct tag_FontInfo {
  FTC_ScalerRec scaler;
  FTC_ImageTypeRec imageType;
};

namespace {

// One opened face: its bytes and, once the cache manager asked for it, the face handle.
// The descriptor's address is the face id the caches know the face by.
struct FontFaceDescriptor {
  U8* pData;
  long nSize;
  FT_Face face;
};

// A glyph's coverage bitmap as the caches hand it over.
struct GlyphBitmap {
  int nWidth;
  int nRows;
  int nTop;
  int nPitch;
  bool bMono;
  const U8* pBuffer;
};

// A glyph as drawing needs it, kept between strings: the glyph index the current mode maps
// the character to, its bitmap's size (the advance and the rows that must fit in the bitmap)
// and its coverage cut to the smallest box that holds every covered pixel.
struct CachedGlyph {
  FT_UInt uIndex;    // 0: the character has no glyph
  bool bHasBitmap;   // the caches gave a bitmap (false: no advance, nothing drawn)
  int nWidth;
  int nRows;
  int nTop;
  S32 s32InkLeft;     // first covered column of the bitmap
  S32 s32InkLow;      // lowest covered row, counted from the bitmap's lowest row
  S32 s32InkColumns;  // 0 when no pixel is covered
  S32 s32InkRows;
  std::vector<U8> coverage;  // the covered box, s32InkColumns bytes a row, lowest row first
};

// Key of a cached glyph: the size handle, how characters map to glyphs (wide, ASCII mode
// or code page) and the character.
struct GlyphKey {
  const FONT_DEF* pFont;
  U32 u32Map;
  U32 u32Char;
  bool operator==(const GlyphKey&) const = default;
};

struct GlyphKeyHash {
  size_t operator()(const GlyphKey& k) const {
    const size_t h = std::hash<const void*>{}(k.pFont);
    return h ^ (std::hash<U64>{}(U64{k.u32Map} << 32 | k.u32Char) + 0x9E3779B97F4A7C15ULL +
                (h << 6) + (h >> 2));
  }
};

struct KerningKey {
  const FONT_DEF* pFont;
  FT_UInt uLeft;
  FT_UInt uRight;
  bool operator==(const KerningKey&) const = default;
};

struct KerningKeyHash {
  size_t operator()(const KerningKey& k) const {
    const size_t h = std::hash<const void*>{}(k.pFont);
    return h ^ (std::hash<U64>{}(U64{k.uLeft} << 32 | k.uRight) + 0x9E3779B97F4A7C15ULL +
                (h << 6) + (h >> 2));
  }
};

// A string's glyphs placed from the anchor, as the glyph walk below finds them. Its glyphs
// stay in the glyph cache while u32GlyphEpoch is the cache's epoch (the cache is only emptied
// between calls, see s_vStartCall).
struct PlacedGlyph {
  const CachedGlyph* pGlyph;
  S32 s32X;  // left column counted from the anchor
};

struct Layout {
  std::string key;  // the string's key (see s_bMakeKey); empty: not reusable
  U32 u32GlyphEpoch;
  S32 s32Width;   // the x the whole string reaches
  bool bLeftOut;  // a glyph FreeType could not load was left out
  std::vector<PlacedGlyph> glyphs;
};

// A string as drawing needs it: the coverage of its glyphs composed into one box laid out
// from the anchor, so drawing is one pass over whole rows with no glyph or kerning look-ups.
// Glyphs whose covered pixels meet go into successive layers of the box, drawn in order, so
// a pixel two glyphs cover is blended twice as the glyph walk blends it. Colour-free.
struct KeptString {
  S32 s32Width;     // the x the whole string reaches
  bool bGlyphs;     // the string has a glyph with a bitmap
  S32 s32GlyphLow;  // lowest row of any glyph's bitmap and the highest bitmap's top (one
  S32 s32GlyphTop;  // past), counted upwards from the anchor's row: the rows that must fit
  S32 s32Left;      // the covered box: first column counted from the anchor,
  S32 s32Low;       // lowest row counted upwards from the anchor's row,
  S32 s32Columns;   // and its size (0 when nothing is covered)
  S32 s32Rows;
  S32 s32Layers;
  std::vector<U8> coverage;  // s32Layers boxes of s32Rows rows, lowest row first
  U32 u32Sweep;              // the string-cache sweep in which it was last drawn or measured
};

// Bounds of the glyph and kerning caches: the kerning cache starts empty when it would pass
// its bound; the glyph cache, once it passed its bound, at the next call (its glyphs are
// pointed to while a call lasts).
constexpr size_t MAX_GLYPH_CACHE_BYTES = 1u << 20;
constexpr size_t MAX_KERNING_PAIRS = 4096;
// Bound of the kept strings (see s_vKeep) and how many string layouts are remembered for the
// calls that follow (a string is mostly measured once or twice, then drawn).
constexpr size_t MAX_STRING_CACHE_BYTES = 512u << 10;
constexpr size_t RECENT_LAYOUTS = 4;
// Largest box of a string drawn and not kept that stays allocated for the next one.
constexpr size_t MAX_COMPOSED_BYTES = 64u << 10;

constexpr int FACE_BOLD = 0;
constexpr int FACE_REGULAR = 1;
constexpr int FACE_UNICODE = 2;
constexpr int NUMBER_OF_FACES = 3;
constexpr U32 MAX_WIDE_SIZE = 130;
constexpr FT_Int32 LOAD_RENDER = 4;  // FT_LOAD_RENDER

// Sizes and pixel heights of the size tables: entry N is size N, floor(N * 60 / 44) pixels.
constexpr auto s_s32Sizes = [] {
  std::array<S32, G_TRUETYPE_NUMBER_OF_SIZES> a{};
  for (int n = 0; n < G_TRUETYPE_NUMBER_OF_SIZES; ++n) a[n] = n;
  return a;
}();
constexpr auto s_s32Heights = [] {
  std::array<S32, G_TRUETYPE_NUMBER_OF_SIZES> a{};
  for (int n = 0; n < G_TRUETYPE_NUMBER_OF_SIZES; ++n) a[n] = n * 60 / 44;
  return a;
}();
static_assert(s_s32Heights[12] == 16 && s_s32Heights[17] == 23 && s_s32Heights[161] == 219);

FontFaceDescriptor s_FontFaceDesciptor[NUMBER_OF_FACES];
tag_FontInfo s_FontInfo[NUMBER_OF_FACES][G_TRUETYPE_NUMBER_OF_SIZES];

FT_Library s_FontLibrary = nullptr;
FTC_Manager s_ftc_Manager = nullptr;
FTC_SBitCache s_sbits_cache = nullptr;
FTC_CMapCache s_cmap_cache = nullptr;
// Glyphs too large for a small bitmap (rows, width, top or advance beyond a byte) are
// rendered through this cache instead, so the biggest sizes draw whole.
FTC_ImageCache s_image_cache = nullptr;
std::unordered_map<GlyphKey, CachedGlyph, GlyphKeyHash> s_glyphCache;
size_t s_glyphCacheBytes = 0;
U32 s_u32GlyphEpoch = 0;  // changes whenever the glyph cache is emptied
std::unordered_map<KerningKey, S32, KerningKeyHash> s_kerningCache;
// Kept strings by key: the size handle's address, the character mapping and the text's bytes.
std::unordered_map<std::string, KeptString> s_stringCache;
size_t s_stringCacheBytes = 0;
size_t s_refusedBytes = 0;  // bytes of the strings not kept since the last sweep
U32 s_u32Sweep = 0;
std::string s_stringKey;  // the key being looked up (reused; used under the lock)
std::array<Layout, RECENT_LAYOUTS> s_recentLayouts;
size_t s_nNextLayout = 0;
KeptString s_composed;  // the string being drawn when it is not kept (reused)
int s_nCharmap = 0;
BOOLEAN s_bASCII = FALSE;
BOOLEAN s_bMove = TRUE;
bool s_bStarted = false;
U32 s_u32Starts = 0;  // engine starts so far (part of the layout key)

// FreeType's allocator, handing out zeroed blocks only. The library leaves some blocks it
// takes uninitialised: the cache manager's running weight among them (FreeType 2.12), and a
// manager that starts with a weight beyond its limit drops every glyph the moment it is
// rendered, so each string would be hinted and rendered afresh. Zeroing every block keeps
// the caches working whatever the heap held before.
std::atomic<U32> s_u32FreeTypeAllocations{0};

void* s_ftAlloc(FT_Memory /*memory*/, long size) {
  ++s_u32FreeTypeAllocations;
  return std::calloc(1, static_cast<size_t>(size));
}

void s_ftFree(FT_Memory /*memory*/, void* block) { std::free(block); }

void* s_ftRealloc(FT_Memory /*memory*/, long /*cur_size*/, long new_size, void* block) {
  ++s_u32FreeTypeAllocations;
  return std::realloc(block, static_cast<size_t>(new_size));
}

FT_MemoryRec_ s_ftMemory{nullptr, s_ftAlloc, s_ftFree, s_ftRealloc};

// Holds resource 106 for a scope.
class TrueTypeLock {
 public:
  TrueTypeLock() { L_MUTEX_LockWait(RES_TRUETYPE_FONT); }
  ~TrueTypeLock() { L_MUTEX_Unlock(RES_TRUETYPE_FONT); }
  TrueTypeLock(const TrueTypeLock&) = delete;
  TrueTypeLock& operator=(const TrueTypeLock&) = delete;
};

}  // namespace

FONT_DEF myriad_pro_fonts[2][G_TRUETYPE_NUMBER_OF_SIZES];
FONT_DEF arialuni_fonts[G_TRUETYPE_NUMBER_OF_SIZES];

#define G_TRUETYPE_DEFINE_SIZE(N)                                                    \
  const FONT_DEF* const arialuni_size##N##_font_def_ptr = &arialuni_fonts[N];        \
  const FONT_DEF* const myriad_pro_bold_size##N##_font_def_ptr = &myriad_pro_fonts[0][N];
#define G_TRUETYPE_DEFINE_REGULAR(N) \
  const FONT_DEF* const myriad_pro_size##N##_font_def_ptr = &myriad_pro_fonts[1][N];
G_TRUETYPE_DEFINE_SIZE(9)
G_TRUETYPE_DEFINE_SIZE(12)
G_TRUETYPE_DEFINE_SIZE(14)
G_TRUETYPE_DEFINE_SIZE(16)
G_TRUETYPE_DEFINE_SIZE(17)
G_TRUETYPE_DEFINE_SIZE(19)
G_TRUETYPE_DEFINE_SIZE(21)
G_TRUETYPE_DEFINE_SIZE(26)
G_TRUETYPE_DEFINE_SIZE(32)
G_TRUETYPE_DEFINE_SIZE(38)
G_TRUETYPE_DEFINE_SIZE(44)
G_TRUETYPE_DEFINE_SIZE(57)
G_TRUETYPE_DEFINE_SIZE(62)
G_TRUETYPE_DEFINE_SIZE(71)
G_TRUETYPE_DEFINE_SIZE(76)
G_TRUETYPE_DEFINE_SIZE(100)
G_TRUETYPE_DEFINE_SIZE(133)
G_TRUETYPE_DEFINE_SIZE(161)
G_TRUETYPE_DEFINE_REGULAR(12)
G_TRUETYPE_DEFINE_REGULAR(14)
G_TRUETYPE_DEFINE_REGULAR(16)
G_TRUETYPE_DEFINE_REGULAR(17)
G_TRUETYPE_DEFINE_REGULAR(19)
G_TRUETYPE_DEFINE_REGULAR(21)
G_TRUETYPE_DEFINE_REGULAR(26)
G_TRUETYPE_DEFINE_REGULAR(32)
G_TRUETYPE_DEFINE_REGULAR(38)
G_TRUETYPE_DEFINE_REGULAR(44)
G_TRUETYPE_DEFINE_REGULAR(57)
G_TRUETYPE_DEFINE_REGULAR(62)
G_TRUETYPE_DEFINE_REGULAR(71)
G_TRUETYPE_DEFINE_REGULAR(76)
G_TRUETYPE_DEFINE_REGULAR(100)
G_TRUETYPE_DEFINE_REGULAR(133)
G_TRUETYPE_DEFINE_REGULAR(161)

static void s_vClearGlyphCaches() {
  s_glyphCache.clear();
  s_glyphCacheBytes = 0;
  ++s_u32GlyphEpoch;
  s_kerningCache.clear();
  s_stringCache.clear();
  s_stringCacheBytes = 0;
  s_refusedBytes = 0;
  for (Layout& layout : s_recentLayouts) layout.key.clear();
}

// Starts a call that walks glyphs: empties the glyph cache if it passed its bound, so the
// glyphs a call finds stay where they are until it returns.
static void s_vStartCall() {
  if (s_glyphCacheBytes <= MAX_GLYPH_CACHE_BYTES) return;
  s_glyphCache.clear();
  s_glyphCacheBytes = 0;
  ++s_u32GlyphEpoch;
}

// ---- Faces and sizes --------------------------------------------------------------------

// Face-opening callback of the cache manager: opens a descriptor's face from memory once
// and keeps it (the manager's limits never evict one); the Unicode face gets its Unicode map.
static FT_Error G_TRUETYPE_FaceRequester(FTC_FaceID face_id, FT_Library library,
                                         FT_Pointer /*request_data*/, FT_Face* aface) {
  FontFaceDescriptor* pDesc = nullptr;
  for (auto& desc : s_FontFaceDesciptor) {
    if (&desc == face_id) pDesc = &desc;
  }
  if (pDesc == nullptr) {
    log_me("Unknown face id: %p", face_id);
    return 1;
  }
  if (pDesc->pData == nullptr) return FT_Err_Invalid_Argument;
  if (pDesc->face == nullptr) {
    FT_Error error = FT_New_Memory_Face(library, pDesc->pData, pDesc->nSize, 0, &pDesc->face);
    if (error) {
      pDesc->face = nullptr;
      return error;
    }
    if (pDesc == &s_FontFaceDesciptor[FACE_UNICODE]) {
      FT_Select_Charmap(pDesc->face, FT_ENCODING_UNICODE);
    }
  }
  *aface = pDesc->face;
  return 0;
}

static FT_Face s_faceOf(int nFace) {
  FT_Face face = nullptr;
  if (s_ftc_Manager == nullptr ||
      FTC_Manager_LookupFace(s_ftc_Manager, &s_FontFaceDesciptor[nFace], &face) != 0) {
    return nullptr;
  }
  return face;
}

// The size of a handle made current, or null when it cannot be set up.
static FT_Size s_lookupSize(const FONT_DEF* pFont) {
  if (s_ftc_Manager == nullptr || pFont == nullptr || pFont->pFontInfo == nullptr) return nullptr;
  FT_Size size = nullptr;
  if (FTC_Manager_LookupSize(s_ftc_Manager, &pFont->pFontInfo->scaler, &size) != 0) return nullptr;
  return size;
}

static void G_TRUETYPE_vSetMetrics(FONT_DEF* pFont) {
  FT_Size size = s_lookupSize(pFont);
  if (size == nullptr) return;
  pFont->u32Ascender = static_cast<U32>(size->metrics.height / 64);
  pFont->u32Descender = static_cast<U32>(-(size->metrics.descender / 64));
  pFont->u32MaxWidth = static_cast<U32>(size->metrics.max_advance / 64);
}

static void s_buildSizeTable(int nFace, FONT_DEF* pTable) {
  FTC_FaceID faceId = &s_FontFaceDesciptor[nFace];
  for (int n = 0; n < G_TRUETYPE_NUMBER_OF_SIZES; ++n) {
    const FT_UInt px = static_cast<FT_UInt>(s_s32Heights[n]);
    tag_FontInfo& info = s_FontInfo[nFace][n];
    info.scaler = FTC_ScalerRec{faceId, px, px, 1, 0, 0};
    info.imageType = FTC_ImageTypeRec{faceId, px, px, LOAD_RENDER};
    pTable[n] = FONT_DEF{};
    pTable[n].pFontInfo = &info;
    pTable[n].u32Height = static_cast<U32>(s_s32Sizes[n]);
  }
}

BOOLEAN G_TRUETYPE_bInit(void) {
  TrueTypeLock lock;
  if (s_bStarted) return TRUE;
  s_vClearGlyphCaches();
  const bool bDomestic = MODEL_bDomesticModel();
  const FONT_DEF* apFaces[NUMBER_OF_FACES] = {&MyriadPro_Bold_CVcoding,
                                              &MyriadPro_Regular_CVcoding, &ARIALUNI};
  const int nFaces = bDomestic ? 2 : 3;
  for (int f = 0; f < NUMBER_OF_FACES; ++f) {
    s_FontFaceDesciptor[f] = FontFaceDescriptor{nullptr, 0, nullptr};
    if (f < nFaces) {
      s_FontFaceDesciptor[f].pData = apFaces[f]->pu8TTFdata;
      s_FontFaceDesciptor[f].nSize = static_cast<long>(apFaces[f]->u32MaxWidth);
    }
  }
  s_buildSizeTable(FACE_BOLD, myriad_pro_fonts[0]);
  s_buildSizeTable(FACE_REGULAR, myriad_pro_fonts[1]);
  if (!bDomestic) s_buildSizeTable(FACE_UNICODE, arialuni_fonts);

  // As FT_Init_FreeType, with the zeroing allocator.
  if (FT_New_Library(&s_ftMemory, &s_FontLibrary) != 0) return FALSE;
  FT_Add_Default_Modules(s_FontLibrary);
  FT_Set_Default_Properties(s_FontLibrary);
  const FT_UInt maxFaces = bDomestic ? 2 : 3;
  const FT_UInt maxSizes = bDomestic ? 4 : 1;
  const FT_ULong maxBytes = bDomestic ? 262144 : 32768;
  if (FTC_Manager_New(s_FontLibrary, maxFaces, maxSizes, maxBytes, G_TRUETYPE_FaceRequester,
                      nullptr, &s_ftc_Manager) != 0) {
    s_ftc_Manager = nullptr;
    return FALSE;
  }
  if (FTC_SBitCache_New(s_ftc_Manager, &s_sbits_cache) != 0 ||
      FTC_CMapCache_New(s_ftc_Manager, &s_cmap_cache) != 0 ||
      FTC_ImageCache_New(s_ftc_Manager, &s_image_cache) != 0) {
    FTC_Manager_Done(s_ftc_Manager);
    s_ftc_Manager = nullptr;
    return FALSE;
  }
  for (int n = 0; n < G_TRUETYPE_NUMBER_OF_SIZES; ++n) {
    G_TRUETYPE_vSetMetrics(&myriad_pro_fonts[0][n]);
    G_TRUETYPE_vSetMetrics(&myriad_pro_fonts[1][n]);
    if (!bDomestic) G_TRUETYPE_vSetMetrics(&arialuni_fonts[n]);
  }
  s_bStarted = true;
  ++s_u32Starts;
  return TRUE;
}

void G_TRUETYPE_vEndForTests(void) {
  TrueTypeLock lock;
  s_vClearGlyphCaches();
  if (s_ftc_Manager != nullptr) FTC_Manager_Done(s_ftc_Manager);  // frees the caches too
  if (s_FontLibrary != nullptr) FT_Done_Library(s_FontLibrary);
  s_ftc_Manager = nullptr;
  s_sbits_cache = nullptr;
  s_cmap_cache = nullptr;
  s_image_cache = nullptr;
  s_FontLibrary = nullptr;
  for (int n = 0; n < G_TRUETYPE_NUMBER_OF_SIZES; ++n) {
    myriad_pro_fonts[0][n] = FONT_DEF{};
    myriad_pro_fonts[1][n] = FONT_DEF{};
    arialuni_fonts[n] = FONT_DEF{};
  }
  s_bStarted = false;
}

U32 G_TRUETYPE_u32FreeTypeAllocations(void) { return s_u32FreeTypeAllocations; }

void G_TRUETYPE_vSelectFontSet(int nSelectSet) {
  s_nCharmap = (nSelectSet == 1 || nSelectSet == 2) ? nSelectSet : 0;
}

void G_TRUETYPE_vSetASCIIMode(BOOLEAN bASCII) { s_bASCII = bASCII; }

void U_FONTS_vSelectFontSet(U32 /*u32Language*/) {}

// ---- Glyphs -----------------------------------------------------------------------------

// Glyph index of one character as the current mode maps it (0: no glyph).
static FT_UInt s_glyphIndex(const FONT_DEF* pFont, U32 u32Char, bool bWide) {
  if (bWide) {
    FT_Face face = s_faceOf(FACE_UNICODE);
    return face ? FT_Get_Char_Index(face, u32Char) : 0;
  }
  if (s_bASCII) {
    FT_Face face = s_faceOf(FACE_BOLD);  // its default map is Unicode
    return face ? FT_Get_Char_Index(face, u32Char) : 0;
  }
  return FTC_CMapCache_Lookup(s_cmap_cache, pFont->pFontInfo->imageType.face_id, s_nCharmap,
                              u32Char);
}

// The glyph's coverage bitmap from the small-bitmap cache, or from the image cache when the
// glyph is too large for a small bitmap. FALSE when there is none.
static bool s_glyphBitmap(const FONT_DEF* pFont, FT_UInt g, GlyphBitmap* pOut) {
  FTC_ImageType type = &pFont->pFontInfo->imageType;
  FTC_SBit sbit = nullptr;
  if (FTC_SBitCache_Lookup(s_sbits_cache, type, g, &sbit, nullptr) != 0 || sbit == nullptr) {
    return false;
  }
  if (sbit->buffer != nullptr || sbit->width != 255) {
    *pOut = GlyphBitmap{sbit->width, sbit->height, sbit->top, sbit->pitch,
                        sbit->format == FT_PIXEL_MODE_MONO, sbit->buffer};
    return true;
  }
  FT_Glyph glyph = nullptr;
  if (FTC_ImageCache_Lookup(s_image_cache, type, g, &glyph, nullptr) != 0 || glyph == nullptr ||
      glyph->format != FT_GLYPH_FORMAT_BITMAP) {
    return false;
  }
  const FT_BitmapGlyph bg = reinterpret_cast<FT_BitmapGlyph>(glyph);
  *pOut = GlyphBitmap{static_cast<int>(bg->bitmap.width), static_cast<int>(bg->bitmap.rows),
                      bg->top, bg->bitmap.pitch, bg->bitmap.pixel_mode == FT_PIXEL_MODE_MONO,
                      bg->bitmap.buffer};
  return true;
}

// Cuts a glyph's coverage bitmap to the box of its covered pixels, rows counted from the
// lowest, as drawing walks them.
static void s_vCutInk(const GlyphBitmap& bm, CachedGlyph* pGlyph) {
  auto coverage = [&](int i, int c) -> U8 {
    const U8* pSrc = bm.pBuffer + static_cast<ptrdiff_t>(bm.nRows - 1 - i) * bm.nPitch;
    return bm.bMono ? static_cast<U8>(((pSrc[c >> 3] >> (7 - (c & 7))) & 1) * 255) : pSrc[c];
  };
  int nLeft = bm.nWidth, nRight = 0, nLow = bm.nRows, nTop = 0;
  for (int i = 0; i < bm.nRows; ++i) {
    for (int c = 0; c < bm.nWidth; ++c) {
      if (coverage(i, c) == 0) continue;
      nLeft = std::min(nLeft, c);
      nRight = std::max(nRight, c + 1);
      nLow = std::min(nLow, i);
      nTop = std::max(nTop, i + 1);
    }
  }
  if (nLeft >= nRight) return;
  pGlyph->s32InkLeft = nLeft;
  pGlyph->s32InkLow = nLow;
  pGlyph->s32InkColumns = nRight - nLeft;
  pGlyph->s32InkRows = nTop - nLow;
  pGlyph->coverage.resize(static_cast<size_t>(nRight - nLeft) * static_cast<size_t>(nTop - nLow));
  U8* pOut = pGlyph->coverage.data();
  for (int i = nLow; i < nTop; ++i) {
    for (int c = nLeft; c < nRight; ++c) *pOut++ = coverage(i, c);
  }
}

// The cached glyph of one character in the current mapping, loaded through FreeType's
// caches when it is not held yet. Null when FreeType could not load it (not kept, so a
// later call tries again).
static const CachedGlyph* s_cachedGlyph(const FONT_DEF* pFont, U32 u32Char, bool bWide,
                                        bool* pbNoSize) {
  const U32 u32Map = bWide ? 0x100u : s_bASCII ? 0x200u : static_cast<U32>(s_nCharmap);
  const GlyphKey key{pFont, u32Map, u32Char};
  if (auto it = s_glyphCache.find(key); it != s_glyphCache.end()) return &it->second;
  if (s_lookupSize(pFont) == nullptr) {
    *pbNoSize = true;
    return nullptr;
  }
  CachedGlyph glyph{};
  glyph.uIndex = s_glyphIndex(pFont, u32Char, bWide);
  if (glyph.uIndex != 0) {
    GlyphBitmap bm;
    if (!s_glyphBitmap(pFont, glyph.uIndex, &bm)) return nullptr;
    glyph.bHasBitmap = true;
    glyph.nWidth = bm.nWidth;
    glyph.nRows = bm.nRows;
    glyph.nTop = bm.nTop;
    s_vCutInk(bm, &glyph);
  }
  s_glyphCacheBytes += sizeof(CachedGlyph) + sizeof(GlyphKey) + 32 + glyph.coverage.size();
  return &s_glyphCache.emplace(key, std::move(glyph)).first->second;
}

// Kerning between two glyphs of a size in whole pixels (rounded down), kept once asked.
static bool s_kerning(const FONT_DEF* pFont, FT_UInt p, FT_UInt g, S32* pKerning) {
  const KerningKey key{pFont, p, g};
  if (auto it = s_kerningCache.find(key); it != s_kerningCache.end()) {
    *pKerning = it->second;
    return true;
  }
  FT_Size size = s_lookupSize(pFont);
  if (size == nullptr) return false;
  FT_Vector delta{0, 0};
  *pKerning = FT_Get_Kerning(size->face, p, g, FT_KERNING_UNFITTED, &delta) != 0
                  ? 0
                  : static_cast<S32>(delta.x >> 6);
  if (s_kerningCache.size() >= MAX_KERNING_PAIRS) s_kerningCache.clear();
  s_kerningCache.emplace(key, *pKerning);
  return true;
}

// Walks the text as measuring and drawing do: calls visit(glyph, x) for every glyph that
// has a bitmap, where x is its left column counted from 0; visit returns false to stop.
// Returns the x reached. Glyphs and kerning come from the engine's own caches, so text
// drawn before asks FreeType for nothing; a glyph FreeType cannot load is left out as if it
// had no bitmap. *pbNoSize is set when the size cannot be set up.
static bool s_bWalkLeftOut = false;  // the last walk left out a glyph FreeType could not load

template <typename Visit>
static S32 s_walk(const char* pText, const FONT_DEF* pFont, bool* pbNoSize, Visit visit) {
  if (s_ftc_Manager == nullptr || pFont->pFontInfo == nullptr) {
    *pbNoSize = true;
    return 0;
  }
  const bool bWide = U_WSTRING_bIsUnicodeLanguage();
  const U32 u32Length = U_WSTRING_u32w_strlen(pText, FALSE);
  const U32 u32Step = bWide ? 2 : 1;
  const S32 s32Space = static_cast<S32>(pFont->u32Height / 2);
  const S32 s32Extra = static_cast<S32>(pFont->u32Height / 64 + 1);
  const U8* pu8 = reinterpret_cast<const U8*>(pText);
  S32 x = 0;
  FT_UInt p = 0;
  s_bWalkLeftOut = false;
  for (U32 i = 0; i + u32Step <= u32Length; i += u32Step) {
    const U32 c = bWide ? (U32{pu8[i]} << 8 | pu8[i + 1]) : pu8[i];
    if (c == 0x20 || (bWide && c == 0x3000)) {
      x += s32Space;
      p = 0;
      continue;
    }
    const CachedGlyph* pGlyph = s_cachedGlyph(pFont, c, bWide, pbNoSize);
    if (*pbNoSize) return x;
    if (pGlyph == nullptr) s_bWalkLeftOut = true;
    const FT_UInt g = pGlyph ? pGlyph->uIndex : s_glyphIndex(pFont, c, bWide);
    if (g != 0) {
      S32 s32Kerning = 0;
      if (p != 0 && s_kerning(pFont, p, g, &s32Kerning)) x += s32Kerning;
      if (pGlyph != nullptr && pGlyph->bHasBitmap) {
        if (!visit(*pGlyph, x)) return x;
        x += pGlyph->nWidth + s32Extra;
      }
    }
    p = g;
  }
  return x;
}

// ---- Layouts -----------------------------------------------------------------------------

// The key of a string in the current mapping, left in s_stringKey: the size handle's address,
// the character mapping and the text's bytes. FALSE (the key empty) when the engine has not
// started or the handle has no size.
static bool s_bMakeKey(const char* pText, const FONT_DEF* pFont) {
  s_stringKey.clear();
  if (s_ftc_Manager == nullptr || pFont->pFontInfo == nullptr) return false;
  const bool bWide = U_WSTRING_bIsUnicodeLanguage();
  const U32 u32Map = bWide ? 0x100u : s_bASCII ? 0x200u : static_cast<U32>(s_nCharmap);
  s_stringKey.append(reinterpret_cast<const char*>(&pFont), sizeof pFont);
  s_stringKey.append(reinterpret_cast<const char*>(&u32Map), sizeof u32Map);
  s_stringKey.append(pText, U_WSTRING_u32w_strlen(pText, FALSE));
  return true;
}

// The glyphs of the string whose key is in s_stringKey, placed as the walk places them: a
// layout remembered from the last calls, or a new one (remembered unless the size could not
// be set up, *pbNoSize, or a glyph was left out). Valid until the next call that lays out.
static const Layout& s_layout(const char* pText, const FONT_DEF* pFont, bool* pbNoSize) {
  if (!s_stringKey.empty()) {
    for (const Layout& layout : s_recentLayouts) {
      if (layout.u32GlyphEpoch == s_u32GlyphEpoch && layout.key == s_stringKey) return layout;
    }
  }
  Layout& layout = s_recentLayouts[s_nNextLayout];
  layout.key.clear();
  layout.glyphs.clear();
  layout.s32Width = s_walk(pText, pFont, pbNoSize, [&](const CachedGlyph& glyph, S32 x) {
    layout.glyphs.push_back(PlacedGlyph{&glyph, x});
    return true;
  });
  layout.bLeftOut = s_bWalkLeftOut;
  layout.u32GlyphEpoch = s_u32GlyphEpoch;
  if (!*pbNoSize && !layout.bLeftOut && !s_stringKey.empty()) {
    layout.key = s_stringKey;
    s_nNextLayout = (s_nNextLayout + 1) % RECENT_LAYOUTS;
  }
  return layout;
}

// Whether a covered pixel of the glyph at column c0, row r0 of a box falls on a covered
// pixel of the box.
static bool s_bInkMeets(const U8* pBox, S32 s32Columns, const CachedGlyph& glyph, S32 c0, S32 r0) {
  for (S32 r = 0; r < glyph.s32InkRows; ++r) {
    const U8* pCell = pBox + static_cast<size_t>(r0 + r) * static_cast<size_t>(s32Columns) + c0;
    const U8* pInk = glyph.coverage.data() + static_cast<size_t>(r) * static_cast<size_t>(glyph.s32InkColumns);
    for (S32 c = 0; c < glyph.s32InkColumns; ++c) {
      if (pCell[c] != 0 && pInk[c] != 0) return true;
    }
  }
  return false;
}

// The rows the first nGlyphs glyphs of a layout take and the box their covered pixels take,
// relative to the anchor.
struct InkBox {
  S32 s32GlyphLow = 0, s32GlyphTop = 0;
  S32 s32Left = 0, s32Low = 0, s32Columns = 0, s32Rows = 0;
  bool bInk = false;
};

static InkBox s_inkBox(const Layout& layout, size_t nGlyphs) {
  InkBox box;
  S32 right = 0, top = 0;
  for (size_t i = 0; i < nGlyphs; ++i) {
    const CachedGlyph& g = *layout.glyphs[i].pGlyph;
    const S32 s32Low = g.nTop - g.nRows;
    box.s32GlyphLow = i == 0 ? s32Low : std::min(box.s32GlyphLow, s32Low);
    box.s32GlyphTop = i == 0 ? g.nTop : std::max(box.s32GlyphTop, g.nTop);
    if (g.s32InkColumns == 0) continue;
    const S32 l = layout.glyphs[i].s32X + g.s32InkLeft, b = s32Low + g.s32InkLow;
    box.s32Left = box.bInk ? std::min(box.s32Left, l) : l;
    box.s32Low = box.bInk ? std::min(box.s32Low, b) : b;
    right = box.bInk ? std::max(right, l + g.s32InkColumns) : l + g.s32InkColumns;
    top = box.bInk ? std::max(top, b + g.s32InkRows) : b + g.s32InkRows;
    box.bInk = true;
  }
  box.s32Columns = right - box.s32Left;
  box.s32Rows = top - box.s32Low;
  return box;
}

// Composes the first nGlyphs glyphs of a layout into *pOut (see KeptString).
static void s_vCompose(const Layout& layout, size_t nGlyphs, KeptString* pOut) {
  KeptString& k = *pOut;
  const InkBox ink = s_inkBox(layout, nGlyphs);
  k.s32Width = layout.s32Width;
  k.bGlyphs = nGlyphs > 0;
  k.s32GlyphLow = ink.s32GlyphLow;
  k.s32GlyphTop = ink.s32GlyphTop;
  k.s32Left = ink.s32Left;
  k.s32Low = ink.s32Low;
  k.s32Columns = ink.s32Columns;
  k.s32Rows = ink.s32Rows;
  k.s32Layers = ink.bInk ? 1 : 0;
  const S32 left = ink.s32Left, low = ink.s32Low;
  const size_t box = static_cast<size_t>(k.s32Columns) * static_cast<size_t>(k.s32Rows);
  k.coverage.assign(box, 0);
  // Columns at and right of s32LayerRight hold no glyph of the current layer yet.
  S32 s32LayerRight = 0;
  for (size_t i = 0; i < nGlyphs; ++i) {
    const CachedGlyph& g = *layout.glyphs[i].pGlyph;
    if (g.s32InkColumns == 0) continue;
    const S32 c0 = layout.glyphs[i].s32X + g.s32InkLeft - left;
    const S32 r0 = g.nTop - g.nRows + g.s32InkLow - low;
    U8* pBox = k.coverage.data() + static_cast<size_t>(k.s32Layers - 1) * box;
    if (c0 < s32LayerRight && s_bInkMeets(pBox, k.s32Columns, g, c0, r0)) {
      ++k.s32Layers;
      k.coverage.resize(static_cast<size_t>(k.s32Layers) * box, 0);
      pBox = k.coverage.data() + static_cast<size_t>(k.s32Layers - 1) * box;
      s32LayerRight = 0;
    }
    for (S32 r = 0; r < g.s32InkRows; ++r) {
      U8* pCell = pBox + static_cast<size_t>(r0 + r) * static_cast<size_t>(k.s32Columns) + c0;
      const U8* pInk = g.coverage.data() + static_cast<size_t>(r) * static_cast<size_t>(g.s32InkColumns);
      if (c0 >= s32LayerRight) {
        std::memcpy(pCell, pInk, static_cast<size_t>(g.s32InkColumns));
      } else {
        for (S32 c = 0; c < g.s32InkColumns; ++c) pCell[c] |= pInk[c];  // one of them is 0
      }
    }
    s32LayerRight = std::max(s32LayerRight, c0 + g.s32InkColumns);
  }
}

// ---- Kept strings -----------------------------------------------------------------------

// The kept form of the string whose key is in s_stringKey, or null.
static KeptString* s_pFindKept() {
  if (s_stringKey.empty()) return nullptr;
  const auto it = s_stringCache.find(s_stringKey);
  return it == s_stringCache.end() ? nullptr : &it->second;
}

// What a kept string counts against the cache's bound: its key, its record with the map's
// own share, and its coverage.
static size_t s_keptCharge(const std::string& key, const KeptString& kept) {
  return key.size() + sizeof(KeptString) + 64 + kept.coverage.size();
}

// Keeps the composed string under the key in s_stringKey. The kept strings take at most
// MAX_STRING_CACHE_BYTES; a string that does not fit is not kept. Once the strings refused
// since the last sweep add up to twice that bound, a sweep drops every string not drawn or
// measured since the sweep before. So a working set larger than the cache keeps a fixed part
// of itself (emptying the cache for each new string would keep none of it from one frame to
// the next), and strings no longer drawn make room within a few sweeps.
static void s_vKeep(KeptString&& composed) {
  const size_t bytes = s_keptCharge(s_stringKey, composed);
  if (s_stringCacheBytes + bytes > MAX_STRING_CACHE_BYTES) {
    s_refusedBytes += bytes;
    if (s_refusedBytes < 2 * MAX_STRING_CACHE_BYTES) return;
    s_refusedBytes = 0;
    for (auto it = s_stringCache.begin(); it != s_stringCache.end();) {
      if (it->second.u32Sweep == s_u32Sweep) {
        ++it;
        continue;
      }
      s_stringCacheBytes -= s_keptCharge(it->first, it->second);
      it = s_stringCache.erase(it);
    }
    ++s_u32Sweep;
    if (s_stringCacheBytes + bytes > MAX_STRING_CACHE_BYTES) return;
  }
  s_stringCacheBytes += bytes;
  composed.u32Sweep = s_u32Sweep;
  s_stringCache.emplace(s_stringKey, std::move(composed));
}

U32 G_TRUETYPE_M_u32GetWidth(const char* pText, const FONT_DEF* pFontPtr) {
  if (pText == nullptr || pFontPtr == nullptr) return 0;
  TrueTypeLock lock;
  s_vStartCall();
  s_bMakeKey(pText, pFontPtr);
  if (KeptString* pKept = s_pFindKept()) {
    pKept->u32Sweep = s_u32Sweep;
    return static_cast<U32>(std::max<S32>(pKept->s32Width, 0));
  }
  bool bNoSize = false;
  const S32 x = s_layout(pText, pFontPtr, &bNoSize).s32Width;
  if (bNoSize) return 0;
  return static_cast<U32>(x < 0 ? 0 : x);
}

BOOLEAN G_TRUETYPE_bIsKept(const char* pText, const FONT_DEF* pFontPtr) {
  if (pText == nullptr || pFontPtr == nullptr) return FALSE;
  TrueTypeLock lock;
  s_bMakeKey(pText, pFontPtr);
  return s_pFindKept() != nullptr ? TRUE : FALSE;
}

U32 G_TRUETYPE_u32KeptBytes(void) {
  TrueTypeLock lock;
  return static_cast<U32>(s_stringCacheBytes);
}

// ---- Blending ---------------------------------------------------------------------------

// Coverage 0 and 255 give the background and the text colour exactly, so runs need not
// leave their uncovered and fully covered pixels out.
static_assert([] {
  for (U32 c = 0; c < 0x10000; c += 7) {
    const COLOR col = static_cast<COLOR>(c);
    if (G_TRUETYPE_colBlendSpread(col, G_TRUETYPE_u64Spread(0xA5F3), 0) != col) return false;
    if (G_TRUETYPE_colBlendSpread(0xA5F3, G_TRUETYPE_u64Spread(col), 255) != col) return false;
  }
  return true;
}());

typedef U16 V8 __attribute__((vector_size(16)));
typedef U8 V8B __attribute__((vector_size(8)));

// A text colour as the run blend uses it: whole, spread, and its channels in eight lanes.
struct TextColour {
  COLOR color;
  U64 u64Spread;
  V8 vColor, vRed, vGreen, vBlue;
};

static TextColour s_textColour(COLOR c) {
  const U16 r = c >> 11, g = (c >> 5) & 0x3F, b = c & 0x1F;
  return TextColour{c, G_TRUETYPE_u64Spread(c), V8{} + c, V8{} + r, V8{} + g, V8{} + b};
}

// Eight pixels blended as G_TRUETYPE_colBlendSpread blends one: each 5- or 6-bit channel
// (a * text + (255 - a) * background) / 255, at most 63 * 255 in a 16-bit lane.
static inline V8 s_v8Blend(V8 p, V8B coverage, const TextColour& t) {
  const V8 a = __builtin_convertvector(coverage, V8);
  const V8 na = 255 - a;
  V8 r = t.vRed * a + (p >> 11) * na;
  V8 g = t.vGreen * a + ((p >> 5) & 0x3F) * na;
  V8 b = t.vBlue * a + (p & 0x1F) * na;
  r = G_PIXEL_tDiv255(r);
  g = G_PIXEL_tDiv255(g);
  b = G_PIXEL_tDiv255(b);
  return r << 11 | g << 5 | b;
}

static void s_vBlendRun(COLOR* pDst, const U8* pCoverage, S32 n, const TextColour& t) {
  S32 i = 0;
  for (; i + 8 <= n; i += 8) {
    U64 u64Coverage;
    std::memcpy(&u64Coverage, pCoverage + i, sizeof u64Coverage);
    if (u64Coverage == 0) continue;
    if (u64Coverage == ~U64{0}) {
      std::memcpy(pDst + i, &t.vColor, sizeof t.vColor);
      continue;
    }
    V8B coverage;
    V8 p;
    std::memcpy(&coverage, pCoverage + i, sizeof coverage);
    std::memcpy(&p, pDst + i, sizeof p);
    p = s_v8Blend(p, coverage, t);
    std::memcpy(pDst + i, &p, sizeof p);
  }
  if (i == n) return;
  if (n >= 8) {
    // The last eight pixels, with the coverage of those blended above taken as 0.
    const S32 s32From = n - 8;
    V8B coverage;
    V8 p;
    std::memcpy(&coverage, pCoverage + s32From, sizeof coverage);
    const V8B lane = {0, 1, 2, 3, 4, 5, 6, 7};
    coverage &= reinterpret_cast<V8B>(lane >= static_cast<U8>(i - s32From));
    std::memcpy(&p, pDst + s32From, sizeof p);
    p = s_v8Blend(p, coverage, t);
    std::memcpy(pDst + s32From, &p, sizeof p);
    return;
  }
  for (; i < n; ++i) {
    const U32 a = pCoverage[i];
    if (a == 0) continue;
    pDst[i] = a == 255 ? t.color : G_TRUETYPE_colBlendSpread(pDst[i], t.u64Spread, a);
  }
}

void G_TRUETYPE_vBlendRun(COLOR* pDst, const U8* pCoverage, S32 n, COLOR colorText) {
  if (pDst == nullptr || pCoverage == nullptr || n <= 0) return;
  s_vBlendRun(pDst, pCoverage, n, s_textColour(colorText));
}

// ---- Drawing ----------------------------------------------------------------------------

// Draws a composed string with its anchor at (x0, y), columns outside the bitmap cut; its
// rows lie inside the bitmap.
static void s_vDrawComposed(BITMAP* pBmp, const KeptString& k, S32 x0, S32 y, const TextColour& t) {
  const S32 first = x0 + k.s32Left;
  const S32 from = std::max<S32>(first, 0);
  const S32 to = std::min<S32>(first + k.s32Columns, pBmp->pixels_wide);
  if (from >= to) return;
  const size_t box = static_cast<size_t>(k.s32Columns) * static_cast<size_t>(k.s32Rows);
  for (S32 layer = 0; layer < k.s32Layers; ++layer) {
    const U8* pBox = k.coverage.data() + static_cast<size_t>(layer) * box + (from - first);
    for (S32 r = 0; r < k.s32Rows; ++r) {
      COLOR* pRow = G_PIXEL_pAddress(pBmp, 0, y + k.s32Low + r);
      s_vBlendRun(pRow + from, pBox + static_cast<size_t>(r) * static_cast<size_t>(k.s32Columns), to - from, t);
    }
  }
}

// Whether every glyph of a kept string fits between the bitmap's bottom and top rows.
static bool s_bFits(const BITMAP* pBmp, const KeptString& k, S32 y) {
  return !k.bGlyphs || (y + k.s32GlyphLow >= 0 && y + k.s32GlyphTop < pBmp->pixels_high);
}

void G_TRUETYPE_M_vPut(BITMAP* pBmp, const char* pText, POINT* pAnchor, COLOR colorText,
                       const FONT_DEF* pFontPtr) {
  if (pBmp == nullptr || pText == nullptr || pAnchor == nullptr || pFontPtr == nullptr) return;
  if (pAnchor->x < pBmp->s32ClipLeft || pAnchor->x > pBmp->s32ClipRight) return;
  if (pAnchor->x >= pBmp->pixels_wide) return;
  TrueTypeLock lock;
  s_vStartCall();
  const TextColour t = s_textColour(colorText);
  const S32 x0 = pAnchor->x, y = pAnchor->y;
  s_bMakeKey(pText, pFontPtr);
  KeptString* pKept = s_pFindKept();
  if (pKept != nullptr) {
    // A string that would end exactly at column 0 is not drawn; only an anchor at or left of
    // column 0 can.
    if (x0 <= 0 && x0 + std::max<S32>(pKept->s32Width, 0) == 0) return;
    pKept->u32Sweep = s_u32Sweep;
    if (s_bFits(pBmp, *pKept, y)) {
      s_vDrawComposed(pBmp, *pKept, x0, y, t);
      if (s_bMove) pAnchor->x = x0 + pKept->s32Width;
      return;
    }
  }
  bool bNoSize = false;
  const Layout& layout = s_layout(pText, pFontPtr, &bNoSize);
  if (pKept == nullptr && x0 <= 0) {
    if (bNoSize) return;
    if (x0 + std::max<S32>(layout.s32Width, 0) == 0) return;
  }
  // The string ends at the first glyph that does not fit between the bitmap's bottom and top
  // rows.
  size_t nGlyphs = layout.glyphs.size();
  S32 xEnd = layout.s32Width;
  for (size_t i = 0; i < layout.glyphs.size(); ++i) {
    const CachedGlyph& g = *layout.glyphs[i].pGlyph;
    const S32 y0 = y + g.nTop - g.nRows;
    if (y0 < 0 || y0 + g.nRows >= pBmp->pixels_high) {
      nGlyphs = i;
      xEnd = layout.glyphs[i].s32X;
      break;
    }
  }
  s_vCompose(layout, nGlyphs, &s_composed);
  s_vDrawComposed(pBmp, s_composed, x0, y, t);
  if (bNoSize) return;
  if (s_bMove) pAnchor->x = x0 + xEnd;
  if (pKept == nullptr && !layout.bLeftOut && nGlyphs == layout.glyphs.size() && !s_stringKey.empty()) {
    s_vKeep(std::move(s_composed));
    s_composed = KeptString{};
  } else if (s_composed.coverage.capacity() > MAX_COMPOSED_BYTES) {
    s_composed = KeptString{};  // a big string not kept: its box is not held on to
  }
}

BOOLEAN G_TRUETYPE_bGetMask(const char* pText, const FONT_DEF* pFontPtr, G_TRUETYPE_MASK* pMask) {
  if (pText == nullptr || pFontPtr == nullptr || pMask == nullptr) return FALSE;
  TrueTypeLock lock;
  s_vStartCall();
  G_TRUETYPE_MASK& m = *pMask;
  m = G_TRUETYPE_MASK{0, 0, 0, 0, 0, 0, 0, false, {}};
  s_bMakeKey(pText, pFontPtr);
  bool bNoSize = false;
  const Layout& layout = s_layout(pText, pFontPtr, &bNoSize);
  if (bNoSize || layout.bLeftOut) return FALSE;
  m.s32Width = layout.s32Width;
  const InkBox ink = s_inkBox(layout, layout.glyphs.size());
  m.s32GlyphLow = ink.s32GlyphLow;
  m.s32GlyphTop = ink.s32GlyphTop;
  if (!ink.bInk) return TRUE;
  m.s32Left = ink.s32Left;
  m.s32Low = ink.s32Low;
  m.s32Columns = ink.s32Columns;
  m.s32Rows = ink.s32Rows;
  m.coverage.assign(static_cast<size_t>(m.s32Columns) * static_cast<size_t>(m.s32Rows), 0);
  for (const PlacedGlyph& placed : layout.glyphs) {
    const CachedGlyph& g = *placed.pGlyph;
    const S32 c0 = placed.s32X + g.s32InkLeft - m.s32Left;
    const S32 r0 = g.nTop - g.nRows + g.s32InkLow - m.s32Low;
    for (S32 r = 0; r < g.s32InkRows; ++r) {
      U8* pCell = m.coverage.data() + static_cast<size_t>(r0 + r) * static_cast<size_t>(m.s32Columns) + c0;
      const U8* pInk = g.coverage.data() + static_cast<size_t>(r) * static_cast<size_t>(g.s32InkColumns);
      for (S32 c = 0; c < g.s32InkColumns; ++c) {
        if (pInk[c] == 0) continue;
        if (pCell[c] != 0) m.bOverlap = true;
        pCell[c] = pInk[c];
      }
    }
  }
  return TRUE;
}

U32 G_TRUETYPE_u32LayoutKey(void) {
  TrueTypeLock lock;
  const U32 u32Map = U_WSTRING_bIsUnicodeLanguage() ? 0x100u : s_bASCII ? 0x200u : static_cast<U32>(s_nCharmap);
  return s_u32Starts << 12 | u32Map;
}

// ---- Size-based wrappers ----------------------------------------------------------------

static const FONT_DEF* G_TRUETYPE_pGetFont(U32 u32Size, U32 u32FontStyle) {
  if (u32Size < 1 || u32Size >= static_cast<U32>(G_TRUETYPE_NUMBER_OF_SIZES)) return nullptr;
  if (U_WSTRING_bIsUnicodeLanguage()) return &arialuni_fonts[u32Size];
  return &myriad_pro_fonts[u32FontStyle == 1 ? 1 : 0][u32Size];
}

U32 G_TRUETYPE_u32GetWidth(const char* pText, U32 u32Size, U32 u32FontStyle) {
  const FONT_DEF* pFont = G_TRUETYPE_pGetFont(u32Size, u32FontStyle);
  return pFont ? G_TRUETYPE_M_u32GetWidth(pText, pFont) : 0;
}

void G_TRUETYPE_vPut(BITMAP* pBmp, const char* pText, POINT* pAnchor, COLOR colorText,
                     U32 u32Height, U32 u32FontStyle) {
  if (U_WSTRING_bIsUnicodeLanguage() && u32Height > MAX_WIDE_SIZE &&
      u32Height < static_cast<U32>(G_TRUETYPE_NUMBER_OF_SIZES)) {
    u32Height = MAX_WIDE_SIZE;
  }
  const FONT_DEF* pFont = G_TRUETYPE_pGetFont(u32Height, u32FontStyle);
  if (pFont == nullptr) return;
  s_bMove = FALSE;
  G_TRUETYPE_M_vPut(pBmp, pText, pAnchor, colorText, pFont);
  s_bMove = TRUE;
}
