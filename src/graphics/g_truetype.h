// TrueType text engine: three embedded faces drawn through FreeType's cache sub-system.
//
// Text is 8-bit (mapped through the selected code page of the font set, or through the
// Unicode map in ASCII mode) or, while the language mode is wide, UTF-16BE through the
// Unicode face. Every FreeType call is made holding resource RES_TRUETYPE_FONT (106), so
// measuring and drawing may be called from any thread.
#pragma once

#include "graphics/g_bitmap.h"
#include "system/types.h"

#include <vector>

struct CHAR_DESC;
struct tag_FontInfo;

// The font handle that every text call takes. In a face record the first word holds the
// TrueType bytes and u32MaxWidth their size; in a size record it refers to the size's
// cache description and the other fields hold the size's metrics.
typedef struct tag_FONT_DEF {
  union {
    CHAR_DESC** ppCharDesc;          // glyph table of a bitmap font (none in this system)
    U8* pu8TTFdata;                  // face record: the TrueType file
    struct tag_FontInfo* pFontInfo;  // size record: the size's scaler and image type
  };
  U32 u32Height;            // size number N (1..161); pixel size floor(N * 60 / 44)
  U32 u32Ascender;          // line height of the face at this size, whole pixels
  U32 u32Descender;         // depth below the baseline, pixels (positive)
  U32 u32MaxWidth;          // largest advance, pixels; face record: data size in bytes
  U32 u32InterCharSpacing;  // always 0
} FONT_DEF;

// Number of entries of a size table; entry N is size N, entry 0 is never used.
inline constexpr int G_TRUETYPE_NUMBER_OF_SIZES = 162;

// The face records: the embedded bold and regular 8-bit faces and the Unicode face.
extern const FONT_DEF MyriadPro_Bold_CVcoding;
extern const FONT_DEF MyriadPro_Regular_CVcoding;
extern const FONT_DEF ARIALUNI;

// Size tables: row 0 bold, row 1 regular; and the Unicode face's. Filled by G_TRUETYPE_bInit.
extern FONT_DEF myriad_pro_fonts[2][G_TRUETYPE_NUMBER_OF_SIZES];
extern FONT_DEF arialuni_fonts[G_TRUETYPE_NUMBER_OF_SIZES];

// Named size handles. Callers pick an arialuni handle in wide mode, a Myriad one otherwise.
#define G_TRUETYPE_DECLARE_SIZE(N)                              \
  extern const FONT_DEF* const arialuni_size##N##_font_def_ptr; \
  extern const FONT_DEF* const myriad_pro_bold_size##N##_font_def_ptr;
#define G_TRUETYPE_DECLARE_REGULAR(N) extern const FONT_DEF* const myriad_pro_size##N##_font_def_ptr;
G_TRUETYPE_DECLARE_SIZE(9)
G_TRUETYPE_DECLARE_SIZE(12)
G_TRUETYPE_DECLARE_SIZE(14)
G_TRUETYPE_DECLARE_SIZE(16)
G_TRUETYPE_DECLARE_SIZE(17)
G_TRUETYPE_DECLARE_SIZE(19)
G_TRUETYPE_DECLARE_SIZE(21)
G_TRUETYPE_DECLARE_SIZE(26)
G_TRUETYPE_DECLARE_SIZE(32)
G_TRUETYPE_DECLARE_SIZE(38)
G_TRUETYPE_DECLARE_SIZE(44)
G_TRUETYPE_DECLARE_SIZE(57)
G_TRUETYPE_DECLARE_SIZE(62)
G_TRUETYPE_DECLARE_SIZE(71)
G_TRUETYPE_DECLARE_SIZE(76)
G_TRUETYPE_DECLARE_SIZE(100)
G_TRUETYPE_DECLARE_SIZE(133)
G_TRUETYPE_DECLARE_SIZE(161)
G_TRUETYPE_DECLARE_REGULAR(12)
G_TRUETYPE_DECLARE_REGULAR(14)
G_TRUETYPE_DECLARE_REGULAR(16)
G_TRUETYPE_DECLARE_REGULAR(17)
G_TRUETYPE_DECLARE_REGULAR(19)
G_TRUETYPE_DECLARE_REGULAR(21)
G_TRUETYPE_DECLARE_REGULAR(26)
G_TRUETYPE_DECLARE_REGULAR(32)
G_TRUETYPE_DECLARE_REGULAR(38)
G_TRUETYPE_DECLARE_REGULAR(44)
G_TRUETYPE_DECLARE_REGULAR(57)
G_TRUETYPE_DECLARE_REGULAR(62)
G_TRUETYPE_DECLARE_REGULAR(71)
G_TRUETYPE_DECLARE_REGULAR(76)
G_TRUETYPE_DECLARE_REGULAR(100)
G_TRUETYPE_DECLARE_REGULAR(133)
G_TRUETYPE_DECLARE_REGULAR(161)
#undef G_TRUETYPE_DECLARE_SIZE
#undef G_TRUETYPE_DECLARE_REGULAR

// Builds the size tables, starts FreeType, its cache manager (limits by model class:
// domestic 2 faces, 4 sizes, 256 KB; others 3 faces, 1 size, 32 KB), the small-bitmap and
// character-map caches, and fills the metrics of every size. TRUE when FreeType and all the
// caches started; on FALSE later calls measure 0 and draw nothing. Called once, by the
// start-up task; a second call returns TRUE and changes nothing.
BOOLEAN G_TRUETYPE_bInit(void);

// Stops FreeType and its caches and empties the size tables, so the next G_TRUETYPE_bInit
// starts afresh for the unit model of that moment. For tests that start the text engine for
// another model class in the same process; the program never calls it.
void G_TRUETYPE_vEndForTests(void);

// Number of blocks FreeType has asked for so far. Text whose glyphs are in the caches is
// measured and drawn without asking for more.
U32 G_TRUETYPE_u32FreeTypeAllocations(void);

// Selects the character map for 8-bit text: nSelectSet when it is 1 or 2, else 0.
void G_TRUETYPE_vSelectFontSet(int nSelectSet);

// While TRUE, 8-bit text is mapped through the bold face's Unicode map (bytes as code
// points 0..255) in place of the selected code page.
void G_TRUETYPE_vSetASCIIMode(BOOLEAN bASCII);

// Width in pixels that G_TRUETYPE_M_vPut advances for the string (each glyph's bitmap width
// + u32Height / 64 + 1, a space u32Height / 2, plus kerning); 0 when the size cannot be set
// up or pText or pFontPtr is null.
U32 G_TRUETYPE_M_u32GetWidth(const char* pText, const FONT_DEF* pFontPtr);

// Draws the string with its baseline-left corner at the anchor (logical, y up). Nothing
// when the anchor x is outside the clip columns or at or past pixels_wide. Glyph columns
// are cut at the bitmap's last column; the first glyph whose rows would leave the bitmap
// (lowest row below 0, or top row at or above pixels_high) ends the string. Unless the
// size-based wrappers are running, the anchor's x moves to the x reached.
void G_TRUETYPE_M_vPut(BITMAP* pBmp, const char* pText, POINT* pAnchor, COLOR colorText,
                       const FONT_DEF* pFontPtr);

// A string's coverage as G_TRUETYPE_M_vPut lays it out from an anchor at (0, 0) when no
// glyph is cut: one byte a pixel (0 uncovered, 255 fully covered), s32Rows rows of
// s32Columns from the lowest row up.
struct G_TRUETYPE_MASK {
  S32 s32Left;       // column of the first mask column, counted from the anchor
  S32 s32Low;        // row of the lowest mask row, counted upwards from the anchor's row
  S32 s32Columns;
  S32 s32Rows;
  S32 s32GlyphLow;   // lowest row of any glyph box (a glyph whose box leaves the bitmap ends
  S32 s32GlyphTop;   // the string), and the highest glyph box's lowest row + rows; 0 and 0
                     // when the string has no glyph
  S32 s32Width;      // the x the whole string reaches
  bool bOverlap;     // two glyphs cover one pixel (the mask holds the later one's coverage)
  std::vector<U8> coverage;
};

// Fills the mask of the string in the current character mapping. FALSE (mask unspecified)
// when the size cannot be set up or a glyph could not be loaded.
BOOLEAN G_TRUETYPE_bGetMask(const char* pText, const FONT_DEF* pFontPtr, G_TRUETYPE_MASK* pMask);

// A number that changes whenever one text in one size handle may lay out differently: the
// character mapping (wide mode, ASCII mode, code page) and every start of the engine.
U32 G_TRUETYPE_u32LayoutKey(void);

// A text colour with its channels spread for G_TRUETYPE_colBlendSpread (G_PIXEL_u64Spread).
constexpr U64 G_TRUETYPE_u64Spread(COLOR c) { return G_PIXEL_u64Spread(c); }

// The text engine's blend of a spread text colour into a pixel with coverage a (0..255): each
// channel (a * text + (255 - a) * background) / 255, rounded down, on the three channels at
// once (G_PIXEL_colorBlendSpread).
constexpr COLOR G_TRUETYPE_colBlendSpread(COLOR background, U64 u64Text, U32 a) {
  return G_PIXEL_colorBlendSpread(background, u64Text * a, 255 - a);
}

// Blends the text colour into n pixels by their coverage bytes as G_TRUETYPE_colBlendSpread
// blends one: that blend leaves a pixel as it is at coverage 0 and gives the text colour at
// 255, so a run is blended whole, eight pixels at a time, with the same result pixel for pixel.
void G_TRUETYPE_vBlendRun(COLOR* pDst, const U8* pCoverage, S32 n, COLOR colorText);

// TRUE while the string is kept laid out for the current character mapping (drawn again
// without glyph or kerning look-ups), and the bytes all kept strings are counted at (never
// more than the string cache's bound). For tests of what the string cache keeps.
BOOLEAN G_TRUETYPE_bIsKept(const char* pText, const FONT_DEF* pFontPtr);
U32 G_TRUETYPE_u32KeptBytes(void);

// Size-based measure: arialuni_fonts[size] in wide mode, else myriad_pro_fonts[1][size] for
// style 1 and myriad_pro_fonts[0][size] otherwise; sizes outside 1..161 give 0.
U32 G_TRUETYPE_u32GetWidth(const char* pText, U32 u32Size, U32 u32FontStyle);

// Size-based draw with the same choice of handle (wide mode draws sizes above 130 at 130);
// sizes outside 1..161 draw nothing. The anchor is not moved.
void G_TRUETYPE_vPut(BITMAP* pBmp, const char* pText, POINT* pAnchor, COLOR colorText,
                     U32 u32Height, U32 u32FontStyle);

// Does nothing; kept for the callers that announce a language.
void U_FONTS_vSelectFontSet(U32 u32Language);
