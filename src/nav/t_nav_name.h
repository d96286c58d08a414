// Names of waypoints, routes and tracks: the waypoint-type codes of the CJK languages and
// their localized words, measuring and drawing a name, the name-entry alphabets and the
// steps through them. Stateless; runs on the caller's thread and takes no lock.
#pragma once

#include "graphics/g_bitmap.h"
#include "graphics/g_truetype.h"
#include "system/types.h"

// A waypoint-type code and its word: sName points at a language message (27 texts).
typedef struct tag_CHINESE_WPT_TYPE {
  const char* const* sName;
  U16 u16Id;
} CHINESE_WPT_TYPE;

// Type codes 0xFDD0..0xFDED; 0xFDFF marks a name without a type.
inline constexpr U16 NAV_WPT_TYPE_FIRST = 0xFDD0;
inline constexpr U16 NAV_WPT_TYPE_LAST = 0xFDED;
inline constexpr U16 NAV_WPT_TYPE_NONE = 0xFDFF;
// Index of the table's end entry (code 0xFDFF, no word).
inline constexpr U8 NAV_WPT_TYPE_END_INDEX = 30;

// The table entry at u8Index, 0..30 (30 is the end entry). Larger indices give the end entry.
const CHINESE_WPT_TYPE* T_NAV_EDIT_sGetChineseWyptType(U8 u8Index);
// Index of the entry holding the code; 30 when no entry before the end entry does.
U8 T_NAV_EDIT_u8GetChineseWyptIndex(U16 u16Code);
// Width of the code's word in the current language; 2 for a code without a word.
U32 T_NAV_EDIT_u32GetWidthChineseWypt(const FONT_DEF* pFont, U16 u16Code);
// Draws the code's word at the anchor, which ends where the rest of the name follows; a
// code without a word draws nothing and moves the anchor 2 pixels right.
void T_NAV_EDIT_vPutChineseWypt(BITMAP* pBitmap, COLOR color, POINT* pAnchor, const FONT_DEF* pFont,
                                U16 u16Code);
// Pixel width of a waypoint name as it is shown (with its type word in Korean and Chinese).
U32 T_NAV_EDIT_u32GetWidthWaypointName(const FONT_DEF* pFont, const char* pName);
// Draws a waypoint, route or track name (a field of at most 20 bytes) with its baseline-left
// end at the anchor moved 3 pixels up; nothing when the anchor lies outside the clip box or
// the name does not fit. The name is never written: it is widened in a local copy bounded
// to the largest name field. A drawn name leaves the anchor's x at its end.
void T_NAV_EDIT_vRenderWyptRteTrkName(BITMAP* pBitmap, COLOR color, POINT* pAnchor, const FONT_DEF* pFont,
                                      const char* pName);
// Case-insensitive comparisons of 8-bit texts (only 'A'..'Z' fold): 1, -1 or 0.
S32 T_NAV_EDIT_s32StrcmpIgnoreCase(const char* pText1, const char* pText2);
// As above over at most u32Length bytes; a length of 0 or 1 compares the first byte only.
S32 T_NAV_EDIT_s32StrncmpIgnoreCase(const char* pText1, const char* pText2, U32 u32Length);

// The unit after / before cThis in the wide alphabet of nLang (the wide Latin alphabet while
// the current language is English); a unit not in the alphabet gives the first / last one.
U16 T_NAV_u16NextWCharInAlphabet(U32 nLang, U16 cThis);
U16 T_NAV_u16PrevWCharInAlphabet(U32 nLang, U16 cThis);
// The character after / before cThis in the 8-bit alphabet of nLang.
char T_NAV_cNextCharInAlphabet(U32 nLang, char cThis);
char T_NAV_cPrevCharInAlphabet(U32 nLang, char cThis);
// Next / previous waypoint-type code: 0xFDD0 .. 0xFDED, 0xFDFF and round again.
U16 T_NAV_EDIT_u16NextChineseWaypoint(U16 u16Code);
U16 T_NAV_EDIT_u16PrevChineseWaypoint(U16 u16Code);
