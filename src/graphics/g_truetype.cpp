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
// the character to and its coverage cut into row spans. Each span is a run of covered
// pixels of one row that are either all fully covered (drawn as one fill) or all partly
// covered (blended one by one with their coverage bytes); uncovered pixels are left out.
struct GlyphSpan {
  S16 s16Row;     // row counted from the glyph's lowest row
  S16 s16Column;  // first column
  U16 u16Length;
  bool bSolid;
  U32 u32Coverage;  // index of the first coverage byte of a partly covered span
};

struct CachedGlyph {
  FT_UInt uIndex;    // 0: the character has no glyph
  bool bHasBitmap;   // the caches gave a bitmap (false: no advance, nothing drawn)
  int nWidth;
  int nRows;
  int nTop;
  std::vector<GlyphSpan> spans;
  std::vector<U8> coverage;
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

// A string as drawing needs it, kept between frames: its glyphs' spans laid out from the
// anchor, so a string drawn before is one pass over its spans with no glyph or kerning
// look-ups. Colour-free: the colour is applied as the spans are drawn.
struct StringSpan {
  S32 s32Column;  // first column, counted from the anchor
  S32 s32Row;     // row counted upwards from the anchor's row
  U16 u16Length;
  bool bSolid;
  U32 u32Coverage;  // index of the first coverage byte of a partly covered span
};

// A glyph of a kept string: where it lies (drawing stops at the first glyph that does not fit
// between the bitmap's bottom and top rows) and its first span.
struct StringGlyph {
  S32 s32X;
  S32 s32Low;  // lowest row counted from the anchor's row
  S32 s32Rows;
  U32 u32FirstSpan;
};

struct KeptString {
  std::vector<StringGlyph> glyphs;
  std::vector<StringSpan> spans;
  std::vector<U8> coverage;
  S32 s32Width;  // the x the whole string reaches
};

// Bounds of the glyph and kerning caches; a cache that would pass its bound starts empty.
constexpr size_t MAX_GLYPH_CACHE_BYTES = 1u << 20;
constexpr size_t MAX_KERNING_PAIRS = 4096;
constexpr size_t MAX_STRING_CACHE_BYTES = 512u << 10;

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
std::unordered_map<KerningKey, S32, KerningKeyHash> s_kerningCache;
// Kept strings by key: the size handle's address, the character mapping and the text's bytes.
std::unordered_map<std::string, KeptString> s_stringCache;
size_t s_stringCacheBytes = 0;
std::string s_stringKey;  // the key being looked up (reused; used under the lock)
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
  s_kerningCache.clear();
  s_stringCache.clear();
  s_stringCacheBytes = 0;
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

// Cuts a glyph's coverage bitmap into row spans (see GlyphSpan), rows counted from the
// lowest, as drawing walks them.
static void s_vCutSpans(const GlyphBitmap& bm, CachedGlyph* pGlyph) {
  for (int i = 0; i < bm.nRows; ++i) {
    const U8* pSrc = bm.pBuffer + static_cast<ptrdiff_t>(bm.nRows - 1 - i) * bm.nPitch;
    auto coverage = [&](int c) -> U32 {
      return bm.bMono ? ((pSrc[c >> 3] >> (7 - (c & 7))) & 1) * 255 : pSrc[c];
    };
    int c = 0;
    while (c < bm.nWidth) {
      const U32 a = coverage(c);
      if (a == 0) {
        ++c;
        continue;
      }
      const bool bSolid = a == 255;
      const int nFrom = c;
      GlyphSpan span{static_cast<S16>(i), static_cast<S16>(nFrom), 0, bSolid,
                     static_cast<U32>(pGlyph->coverage.size())};
      while (c < bm.nWidth) {
        const U32 b = coverage(c);
        if (b == 0 || (b == 255) != bSolid) break;
        if (!bSolid) pGlyph->coverage.push_back(static_cast<U8>(b));
        ++c;
      }
      span.u16Length = static_cast<U16>(c - nFrom);
      pGlyph->spans.push_back(span);
    }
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
    s_vCutSpans(bm, &glyph);
  }
  const size_t bytes = sizeof(CachedGlyph) + sizeof(GlyphKey) + 32 +
                       glyph.spans.size() * sizeof(GlyphSpan) + glyph.coverage.size();
  if (s_glyphCacheBytes + bytes > MAX_GLYPH_CACHE_BYTES) {
    s_glyphCache.clear();
    s_glyphCacheBytes = 0;
  }
  s_glyphCacheBytes += bytes;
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

// ---- Kept strings -----------------------------------------------------------------------

// The kept form of a string in the current mapping, or null. Leaves the string's key in
// s_stringKey for s_vKeepString (empty when the engine has not started).
static const KeptString* s_pFindString(const char* pText, const FONT_DEF* pFont) {
  s_stringKey.clear();
  if (s_ftc_Manager == nullptr || pFont->pFontInfo == nullptr) return nullptr;
  const bool bWide = U_WSTRING_bIsUnicodeLanguage();
  const U32 u32Map = bWide ? 0x100u : s_bASCII ? 0x200u : static_cast<U32>(s_nCharmap);
  s_stringKey.append(reinterpret_cast<const char*>(&pFont), sizeof pFont);
  s_stringKey.append(reinterpret_cast<const char*>(&u32Map), sizeof u32Map);
  s_stringKey.append(pText, U_WSTRING_u32w_strlen(pText, FALSE));
  const auto it = s_stringCache.find(s_stringKey);
  return it == s_stringCache.end() ? nullptr : &it->second;
}

// Lays out the string s_pFindString looked for and keeps it. Not kept when the size cannot
// be set up or a glyph could not be loaded (a later drawing tries again).
static void s_vKeepString(const char* pText, const FONT_DEF* pFont) {
  if (s_stringKey.empty()) return;
  KeptString kept{};
  bool bNoSize = false;
  kept.s32Width = s_walk(pText, pFont, &bNoSize, [&](const CachedGlyph& glyph, S32 xRel) {
    const S32 s32Low = glyph.nTop - glyph.nRows;
    kept.glyphs.push_back(StringGlyph{xRel, s32Low, glyph.nRows, static_cast<U32>(kept.spans.size())});
    const U32 u32Base = static_cast<U32>(kept.coverage.size());
    for (const GlyphSpan& span : glyph.spans) {
      kept.spans.push_back(StringSpan{xRel + span.s16Column, s32Low + span.s16Row, span.u16Length,
                                      span.bSolid, u32Base + span.u32Coverage});
    }
    kept.coverage.insert(kept.coverage.end(), glyph.coverage.begin(), glyph.coverage.end());
    return true;
  });
  if (bNoSize || s_bWalkLeftOut) return;
  const size_t bytes = s_stringKey.size() + sizeof(KeptString) + 64 +
                       kept.glyphs.size() * sizeof(StringGlyph) +
                       kept.spans.size() * sizeof(StringSpan) + kept.coverage.size();
  if (s_stringCacheBytes + bytes > MAX_STRING_CACHE_BYTES) {
    s_stringCache.clear();
    s_stringCacheBytes = 0;
  }
  s_stringCacheBytes += bytes;
  s_stringCache.emplace(s_stringKey, std::move(kept));
}

U32 G_TRUETYPE_M_u32GetWidth(const char* pText, const FONT_DEF* pFontPtr) {
  if (pText == nullptr || pFontPtr == nullptr) return 0;
  TrueTypeLock lock;
  if (const KeptString* pKept = s_pFindString(pText, pFontPtr)) {
    return static_cast<U32>(std::max<S32>(pKept->s32Width, 0));
  }
  bool bNoSize = false;
  const S32 x = s_walk(pText, pFontPtr, &bNoSize, [](const CachedGlyph&, S32) { return true; });
  if (bNoSize) return 0;
  return static_cast<U32>(x < 0 ? 0 : x);
}

constexpr U64 s_u64Spread(COLOR c) { return G_TRUETYPE_u64Spread(c); }

static COLOR G_TRUETYPE_GetBlendedColor(COLOR background, U64 u64Text, U32 a) {
  return G_TRUETYPE_colBlendSpread(background, u64Text, a);
}

// Draws a kept string with its anchor at (x0, y) as the glyph walk below draws it: the
// string ends at the first glyph that does not fit between the bitmap's bottom and top rows,
// and columns outside the bitmap are cut. Returns the x reached, counted from x0.
static S32 s_drawKept(BITMAP* pBmp, const KeptString& kept, S32 x0, S32 y, COLOR colorText, U64 u64Text) {
  size_t nSpans = kept.spans.size();
  S32 xEnd = kept.s32Width;
  for (const StringGlyph& glyph : kept.glyphs) {
    const S32 y0 = y + glyph.s32Low;
    if (y0 < 0 || y0 + glyph.s32Rows >= pBmp->pixels_high) {
      nSpans = glyph.u32FirstSpan;
      xEnd = glyph.s32X;
      break;
    }
  }
  const S32 s32Columns = pBmp->pixels_wide;
  for (size_t i = 0; i < nSpans; ++i) {
    const StringSpan& span = kept.spans[i];
    const S32 first = x0 + span.s32Column;
    const S32 from = std::max<S32>(first, 0);
    const S32 to = std::min<S32>(first + span.u16Length, s32Columns);
    if (from >= to) continue;
    COLOR* pRow = G_PIXEL_pAddress(pBmp, 0, y + span.s32Row);
    if (span.bSolid) {
      std::fill(pRow + from, pRow + to, colorText);
      continue;
    }
    const U8* pCoverage = kept.coverage.data() + span.u32Coverage;
    for (S32 c = from; c < to; ++c) {
      pRow[c] = G_TRUETYPE_GetBlendedColor(pRow[c], u64Text, pCoverage[c - first]);
    }
  }
  return xEnd;
}

void G_TRUETYPE_M_vPut(BITMAP* pBmp, const char* pText, POINT* pAnchor, COLOR colorText,
                       const FONT_DEF* pFontPtr) {
  if (pBmp == nullptr || pText == nullptr || pAnchor == nullptr || pFontPtr == nullptr) return;
  if (pAnchor->x < pBmp->s32ClipLeft || pAnchor->x > pBmp->s32ClipRight) return;
  if (pAnchor->x >= pBmp->pixels_wide) return;
  TrueTypeLock lock;
  bool bNoSize = false;
  const KeptString* pKept = s_pFindString(pText, pFontPtr);
  if (pAnchor->x <= 0) {
    // A string that would end exactly at column 0 is not drawn; only an anchor at or left of
    // column 0 can, so only then is the string measured first.
    const S32 s32Measured =
        pKept ? pKept->s32Width
              : s_walk(pText, pFontPtr, &bNoSize, [](const CachedGlyph&, S32) { return true; });
    if (bNoSize) return;
    if (pAnchor->x + std::max<S32>(s32Measured, 0) == 0) return;
  }

  const U64 u64Text = s_u64Spread(colorText);
  const S32 x0 = pAnchor->x, y = pAnchor->y;
  const S32 s32LastColumn = pBmp->pixels_wide - 1;
  if (pKept != nullptr) {
    const S32 xEnd = s_drawKept(pBmp, *pKept, x0, y, colorText, u64Text);
    if (s_bMove) pAnchor->x = x0 + xEnd;
    return;
  }
  const S32 xEnd = s_walk(pText, pFontPtr, &bNoSize, [&](const CachedGlyph& glyph, S32 xRel) {
    const S32 x = x0 + xRel;
    const S32 y0 = y + glyph.nTop - glyph.nRows;
    if (y0 < 0 || y0 + glyph.nRows >= pBmp->pixels_high) return false;
    const S32 cFrom = x < 0 ? -x : 0;
    const S32 cTo = std::min<S32>(glyph.nWidth, s32LastColumn - x + 1);
    for (const GlyphSpan& span : glyph.spans) {
      const S32 from = std::max<S32>(span.s16Column, cFrom);
      const S32 to = std::min<S32>(span.s16Column + span.u16Length, cTo);
      if (from >= to) continue;
      COLOR* pDst = G_PIXEL_pAddress(pBmp, x, y0 + span.s16Row);
      if (span.bSolid) {
        std::fill(pDst + from, pDst + to, colorText);
        continue;
      }
      const U8* pCoverage = glyph.coverage.data() + span.u32Coverage - span.s16Column;
      for (S32 c = from; c < to; ++c) {
        pDst[c] = G_TRUETYPE_GetBlendedColor(pDst[c], u64Text, pCoverage[c]);
      }
    }
    return true;
  });
  if (bNoSize) return;
  if (s_bMove) pAnchor->x = x0 + xEnd;
  s_vKeepString(pText, pFontPtr);
}

BOOLEAN G_TRUETYPE_bGetMask(const char* pText, const FONT_DEF* pFontPtr, G_TRUETYPE_MASK* pMask) {
  if (pText == nullptr || pFontPtr == nullptr || pMask == nullptr) return FALSE;
  TrueTypeLock lock;
  G_TRUETYPE_MASK& m = *pMask;
  m = G_TRUETYPE_MASK{0, 0, 0, 0, 0, 0, 0, false, {}};
  // The glyphs' spans placed from the anchor, copied as the walk goes (a glyph look-up may
  // empty the glyph cache).
  std::vector<StringSpan> spans;
  std::vector<U8> coverage;
  bool bGlyph = false;
  bool bNoSize = false;
  m.s32Width = s_walk(pText, pFontPtr, &bNoSize, [&](const CachedGlyph& glyph, S32 x) {
    const S32 s32Low = glyph.nTop - glyph.nRows;
    m.s32GlyphLow = bGlyph ? std::min(m.s32GlyphLow, s32Low) : s32Low;
    m.s32GlyphTop = bGlyph ? std::max(m.s32GlyphTop, s32Low + glyph.nRows) : s32Low + glyph.nRows;
    bGlyph = true;
    const U32 u32Base = static_cast<U32>(coverage.size());
    for (const GlyphSpan& span : glyph.spans) {
      spans.push_back(StringSpan{x + span.s16Column, s32Low + span.s16Row, span.u16Length, span.bSolid,
                                 u32Base + span.u32Coverage});
    }
    coverage.insert(coverage.end(), glyph.coverage.begin(), glyph.coverage.end());
    return true;
  });
  if (bNoSize || s_bWalkLeftOut) return FALSE;
  if (spans.empty()) return TRUE;
  S32 left = spans[0].s32Column, right = left, low = spans[0].s32Row, top = low;
  for (const StringSpan& span : spans) {
    left = std::min(left, span.s32Column);
    right = std::max(right, span.s32Column + S32{span.u16Length});
    low = std::min(low, span.s32Row);
    top = std::max(top, span.s32Row + 1);
  }
  m.s32Left = left;
  m.s32Low = low;
  m.s32Columns = right - left;
  m.s32Rows = top - low;
  m.coverage.assign(static_cast<size_t>(m.s32Columns) * static_cast<size_t>(m.s32Rows), 0);
  for (const StringSpan& span : spans) {
    U8* pCell = m.coverage.data() + static_cast<size_t>(span.s32Row - low) * static_cast<size_t>(m.s32Columns) +
                (span.s32Column - left);
    for (S32 k = 0; k < span.u16Length; ++k) {
      if (pCell[k] != 0) m.bOverlap = true;
      pCell[k] = span.bSolid ? 255 : coverage[span.u32Coverage + static_cast<U32>(k)];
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
