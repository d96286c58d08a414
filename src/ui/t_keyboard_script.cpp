// Store-demo script interpreter: reads the tutorial script one line per tick of the demo
// timer and carries out its command (views, photos, balloons, data-store writes, simulated
// keys, chapters), draws the balloon and the exit box, and holds the built-in scripts. Runs
// on the key task's thread under resource 40 (RES_POS_TUTORIAL); the drawing runs on the
// view task's thread under the same resource.
//
// Every search through the script (the next valid line, a balloon's text, a block's end, a
// chapter) stops after one full pass, so a script without the line it looks for stops with
// an error instead of holding the key task for ever.
#include "ui/t_keyboard_script.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "drivers/h_display.h"
#include "graphics/g_box.h"
#include "graphics/g_circle.h"
#include "graphics/g_color.h"
#include "graphics/g_fonts.h"
#include "graphics/g_string.h"
#include "lang_messages.h"
#include "platform/plat_fs.h"
#include "screen/t_view.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/layer_id.h"
#include "system/lm_log.h"
#include "system/message.h"
#include "system/model.h"
#include "system/u_setting_check.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "ui/t_keyboard.h"
#include "ui/t_keyboard_pos.h"
#include "ui/u_dialog.h"
#include "util/u_wstring.h"

namespace {

// ---- The built-in English script ------------------------------------------------------

constexpr char s_acEnglishScript[] =
    "CHAPTER BASIC sonarplot tutorial\r\n"
    "// The shop tutorial: photos of the unit at work between live views. Played from the\r\n"
    "// top after the opening VIEW presses; ENDCHAPTER starts it again at the second line.\r\n"
    "ExitMessageBox\r\n"
    "WAIT 2\r\n"
    "// Settings the demo shows best with.\r\n"
    "set STVG 0\r\n"
    "set SSS2 6\r\n"
    "set SSSP 5\r\n"
    "set SDBO 1\r\n"
    "// Sonar.\r\n"
    "VIEW sonar VIEW\r\n"
    "WAIT 6\r\n"
    "PHOTO PHOTO28.png\r\n"
    "WAIT 8\r\n"
    "PHOTO PHOTO16.png\r\n"
    "WAIT 8\r\n"
    "SPLASH\r\n"
    "PHOTO OFF\r\n"
    "WAIT 6\r\n"
    "// Fish and structure.\r\n"
    "PHOTO PHOTO2.png\r\n"
    "WAIT 8\r\n"
    "PHOTO PHOTO4.png\r\n"
    "WAIT 8\r\n"
    "PHOTO PHOTO6.png\r\n"
    "WAIT 8\r\n"
    "PHOTO PHOTO8.png\r\n"
    "WAIT 8\r\n"
    "VIEW sonar VIEW\r\n"
    "PHOTO OFF\r\n"
    "WAIT 6\r\n"
    "// Colour palettes.\r\n"
    "PHOTO PHOTO7.png\r\n"
    "WAIT 8\r\n"
    "VIEW sonar VIEW\r\n"
    "PHOTO OFF\r\n"
    "WAIT 5\r\n"
    "sset SSPL 1 // not a command: skipped\r\n"
    "WAIT 5\r\n"
    "set SSPL 18\r\n"
    "WAIT 5\r\n"
    "set SSPL 5\r\n"
    "WAIT 5\r\n"
    "set SSPL 3\r\n"
    "WAIT 5\r\n"
    "SPLASH\r\n"
    "WAIT 6\r\n"
    "// Down imaging.\r\n"
    "PHOTO PHOTO10.png\r\n"
    "WAIT 8\r\n"
    "PHOTO PHOTO12.png\r\n"
    "WAIT 8\r\n"
    "PHOTO PHOTO14.png\r\n"
    "WAIT 8\r\n"
    "PHOTO PHOTO17.png\r\n"
    "WAIT 8\r\n"
    "VIEW plumbview VIEW\r\n"
    "PHOTO OFF\r\n"
    "WAIT 6\r\n"
    "PHOTO PHOTO3.png\r\n"
    "WAIT 8\r\n"
    "VIEW plumbview VIEW\r\n"
    "WAIT 2\r\n"
    "PHOTO OFF\r\n"
    "WAIT 15\r\n"
    "SPLASH\r\n"
    "WAIT 6\r\n"
    "// Navigation.\r\n"
    "PHOTO PHOTO19.png\r\n"
    "WAIT 8\r\n"
    "PHOTO PHOTO21.png\r\n"
    "WAIT 8\r\n"
    "PHOTO PHOTO23.png\r\n"
    "WAIT 8\r\n"
    "PHOTO PHOTO25.png\r\n"
    "WAIT 8\r\n"
    "PHOTO PHOTO27.png\r\n"
    "WAIT 8\r\n"
    "VIEW sonar VIEW\r\n"
    "PHOTO OFF\r\n"
    "WAIT 6\r\n"
    "endchapter\r\n";

// One row per language number (28 rows); only English has a script.
constexpr TUTORIAL_DATA s_internalScripts[28] = {
    {s_acEnglishScript, sizeof s_acEnglishScript - 1},
};

// ---- Interpreter state (key task; resource 40 where the drawing reads it) ---------------

const char* s_pPOS_FileData = s_acEnglishScript;
U32 s_POS_FileSize = sizeof s_acEnglishScript - 1;
U32 s_u32CurOffset = 0;
char s_aTextLine[POS_LINE_SIZE];
U32 s_u32LongestLine = 1;
U32 s_u32PreambleCount = 6;
ERROR_CODE s_scriptError = NO_ERROR;
CHAPTER_ITEM s_chptStack[POS_CHAPTER_STACK];
S8 s_stackTop = -1;
S8 s_activeChapter = -1;
U32 s_u32ChapterAssignment[3];
U32 s_u32ChapterSelection = 0;
D_BALLOON s_curBalloon;
BITMAP* s_pPhotoImage = nullptr;
BOOLEAN s_bShowImage = FALSE;
POINT s_exitBoxAnchor = {-1, -1};

constexpr const char* s_apcErrorText[MAX_ERROR_CODES] = {
    "",
    "No View name in POS script",
    "Bad view name in POS script",
    "No Chapter name in POS script",
    "No Key name in POS script",
    "Bad Key name in POS script",
    "No wait time in POS script",
    "No Balloon info in POS script",
    "Error: Not enough balloon parameters",
    "No FCID following SET cmd",
    "No FCID data to set",
    "Pointer end inside balloon",
    "Error in text annotation",
    "Error no photo name",
    "Error photo not found",
};

constexpr struct {
  const char* pcKeyword;
  POS_COMMAND eCommand;
} s_aKeywords[] = {
    {"CHAPTER", CHAPTER},       {"ENDCHAPTER", END_CHAPTER},
    {"VIEW", CHANGE_VIEW},      {"KEY", CHANGE_KEY},
    {"WAIT", WAIT},             {"BALLOON", BALLOON},
    {"ENDBALLOON", END_BALLOON}, {"NOBALLOON", NO_BALLOON},
    {"MOREINFO", MORE_INFO},    {"ENDMOREINFO", END_MORE_INFO},
    {"SET", SET_DB_ITEM},       {"PHOTO", PHOTO},
    {"SPLASH", SPLASH},         {"EXITMESSAGEBOX", EXIT_MESSAGE_BOX},
    {"SELECTCHAPTER", SELECT_CHAPTER}, {"SUBCHAPTER", SUB_CHAPTER},
};

constexpr U32 kCommandWord = 15;  // longest command word read
constexpr U32 kNameWord = 19;     // photo, chapter and chapter-selection words
constexpr U32 kKeyWord = 13;
constexpr const char* s_apcPhotoFolders[] = {"/mnt/mmc0/", "/mnt/mmc1/", "/usr/tessil/posphoto/480_800/"};
constexpr TICKS kPreambleMs = 10000;
constexpr TICKS kSetMs = 300;
constexpr TICKS kStepMs = 100;
constexpr TICKS kPhotoWaitMs = 30000;  // a load takes well under a second

const char* s_pcKeyword(POS_COMMAND e) {
  for (const auto& k : s_aKeywords)
    if (k.eCommand == e) return k.pcKeyword;
  return "";
}

BOOLEAN s_bBlank(char c) { return c == ' ' || c == '\t'; }
BOOLEAN s_bSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

void s_vUpper(char* p) {
  for (; *p != '\0'; ++p) *p = static_cast<char>(toupper(static_cast<unsigned char>(*p)));
}

// The argument text of a command: one character after the keyword, or "" for a line that
// ends at the keyword.
const char* s_pcArgument(const char* pcLine, POS_COMMAND e) {
  const size_t n = std::strlen(s_pcKeyword(e));
  return std::strlen(pcLine) > n ? pcLine + n + 1 : "";
}

// Copies the word at p (up to a blank or tab) into pcWord, cut to nMax characters; returns
// the place after the word.
const char* s_pcWord(const char* p, char* pcWord, U32 nMax) {
  U32 n = 0;
  for (; *p != '\0' && !s_bBlank(*p); ++p)
    if (n < nMax) pcWord[n++] = *p;
  pcWord[n] = '\0';
  return p;
}

void s_vSetError(ERROR_CODE e) {
  if (s_scriptError == NO_ERROR) {
    s_scriptError = e;
    log_me("[%d]%s: %s at offset %u", __LINE__, __func__, s_apcErrorText[e], static_cast<unsigned>(s_u32CurOffset));
  }
}

// Reads a whole pass of the script can take: every line read moves on by at least one
// byte or wraps to the top.
U32 s_u32PassLimit() { return s_POS_FileSize + 2; }

// Reads lines until a valid one. A script of comments only gives an empty line after one
// pass (otherwise the reader would go round it for ever).
void s_vReadValidLine(char* pcLine) {
  for (U32 n = 0; n < s_u32PassLimit(); ++n)
    if (T_KEYBOARD_eGetScriptLine(pcLine, nullptr, nullptr) == VALID_LINE) return;
  pcLine[0] = '\0';
}

// Reads valid lines from the top of the script, for one pass, until match says yes; the
// position is then after that line. FALSE when no line matches.
template <typename Match>
BOOLEAN s_bSearchFromTop(Match match) {
  const U32 u32Zero = 0;
  char acLine[POS_LINE_SIZE];
  if (T_KEYBOARD_eGetScriptLine(acLine, nullptr, &u32Zero) == VALID_LINE && match(acLine)) return TRUE;
  while (s_u32CurOffset != 0) {  // the offset grows until the reader wraps to the top
    if (T_KEYBOARD_eGetScriptLine(acLine, nullptr, nullptr) == VALID_LINE && match(acLine)) return TRUE;
  }
  return FALSE;
}

// Reads valid lines from the position on until one whose command is e; the position is then
// after it. With pcText, the lines passed over are collected there (each without its leading
// blanks, followed by LF; cut where the buffer ends, two bytes kept for CR and NUL). FALSE
// when a whole pass finds none.
BOOLEAN s_bSkipTo(POS_COMMAND e, char* pcText = nullptr, size_t textSize = 0) {
  size_t used = 0;
  char acLine[POS_LINE_SIZE];
  for (U32 n = 0; n < s_u32PassLimit(); ++n) {
    if (T_KEYBOARD_eGetScriptLine(acLine, nullptr, nullptr) != VALID_LINE) continue;
    if (T_KEYBOARD_eGetCommand(acLine) == e) return TRUE;
    if (pcText == nullptr) continue;
    const char* p = acLine;
    while (s_bBlank(*p)) ++p;
    for (; *p != '\0' && used + 3 < textSize; ++p) pcText[used++] = *p;
    if (used + 3 < textSize) pcText[used++] = '\n';
    pcText[used] = '\0';
  }
  return FALSE;
}

void s_vFreePhoto() {
  if (s_pPhotoImage != nullptr) {
    if (s_pPhotoImage->pBuffer != nullptr) H_DISPLAY_vFreeDisplayBuffer(s_pPhotoImage->pBuffer);
    G_BUFFERS_vFreeFullScreenBitmapHeader(s_pPhotoImage);
    s_pPhotoImage = nullptr;
  }
  s_bShowImage = FALSE;
}

const FONT_DEF* s_pBoldFont() {
  return U_WSTRING_bIsUnicodeLanguage() ? arialuni_size17_font_def_ptr : myriad_pro_bold_size17_font_def_ptr;
}
const FONT_DEF* s_pRegularFont() {
  return U_WSTRING_bIsUnicodeLanguage() ? arialuni_size17_font_def_ptr : myriad_pro_size17_font_def_ptr;
}

U32 s_u32ExitTextWidth() {
  return G_STRING_u32GetWidth(s_pBoldFont(), Press_EXIT_to_leave_demo[nCurrentLanguage()]);
}

// ---- Commands ---------------------------------------------------------------------------

void s_vChapter(const char* pcLine) {
  if (s_stackTop != -1) return;
  char acName[sizeof s_chptStack[0].chapterName];
  s_pcWord(s_pcArgument(pcLine, CHAPTER), acName, sizeof acName - 1);
  if (acName[0] == '\0') return s_vSetError(ERR_NO_CHAPTER);
  s_vUpper(acName);
  CHAPTER_ITEM& root = s_chptStack[0];
  std::strcpy(root.chapterName, acName);
  root.chapterStart = root.chapterResume = s_u32CurOffset;
  s_stackTop = 0;
  s_activeChapter = 0;
}

void s_vEndChapter() {
  if (s_activeChapter <= 0) {
    if (s_stackTop >= 0) s_u32CurOffset = s_chptStack[0].chapterStart;
    return;
  }
  // A more-information chapter has played: back to its parent, after the block that
  // offered it. The finished chapter leaves the stack with its offer.
  T_KEYBOARD_vSendResetMessages();
  s_activeChapter = static_cast<S8>(s_activeChapter - 1);
  s_stackTop = s_activeChapter;
  s_curBalloon.bMoreInfo = FALSE;
  s_u32CurOffset = s_chptStack[s_activeChapter].chapterResume;
}

void s_vView(const char* pcLine) {
  char acName[POS_LINE_SIZE];
  std::strcpy(acName, s_pcArgument(pcLine, CHANGE_VIEW));
  s_vUpper(acName);
  T_KEYBOARD_psTrim(acName);
  if (acName[0] == '\0') return s_vSetError(ERR_NO_VIEW);
  const LAYER_ID layer = T_VIEW_GetSelectableView(acName);
  if (layer == UNKNOWN_VIEW) return s_vSetError(ERR_BAD_VIEW);
  H_DATABASE_bUpdateValueS32(FCID_CVEW, layer, P_NORMAL);
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

// WAIT: whole tenths of the seconds given (fraction cut off, negative values 0), read
// digit by digit so that 2.3 is 23 tenths exactly. FALSE without a number.
BOOLEAN s_bWaitTicks(const char* pcLine, TICKS* pTicks) {
  const char* p = s_pcArgument(pcLine, WAIT);
  while (s_bBlank(*p)) ++p;
  BOOLEAN bNegative = FALSE;
  if (*p == '+' || *p == '-') bNegative = *p++ == '-';
  if (!isdigit(static_cast<unsigned char>(*p)) &&
      !(*p == '.' && isdigit(static_cast<unsigned char>(p[1]))))
    return FALSE;
  U64 u64Tenths = 0;
  for (; isdigit(static_cast<unsigned char>(*p)); ++p)
    if (u64Tenths < 100000000) u64Tenths = u64Tenths * 10 + static_cast<U64>(*p - '0');
  u64Tenths *= 10;
  if (*p == '.' && isdigit(static_cast<unsigned char>(p[1]))) u64Tenths += static_cast<U64>(p[1] - '0');
  if (bNegative) u64Tenths = 0;
  const U64 u64Ms = u64Tenths * 100;
  *pTicks = u64Ms > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<TICKS>(u64Ms);
  return TRUE;
}

BOOLEAN s_bNumber(const char** pp, S32* pValue) {
  const char* p = *pp;
  while (s_bSpace(*p)) ++p;
  char* pEnd = nullptr;
  const long n = std::strtol(p, &pEnd, 10);
  if (pEnd == p) return FALSE;
  *pValue = n > 0x7FFFFFFFL ? 0x7FFFFFFF : n < -0x7FFFFFFFL ? -0x7FFFFFFF : static_cast<S32>(n);
  *pp = pEnd;
  return TRUE;
}

void s_vBalloon(const char* pcLine) {
  const char* p = s_pcArgument(pcLine, BALLOON);
  if (*p == '\0') return s_vSetError(ERR_NO_BALLOON);
  D_BALLOON b{};
  S32 x = 0, y = 0, w = 0, h = 0;
  if (!s_bNumber(&p, &x) || !s_bNumber(&p, &y) || !s_bNumber(&p, &w) || !s_bNumber(&p, &h))
    return s_vSetError(ERR_BALLOON_PARAMETERS);
  const char* pOpen = std::strchr(p, '"');
  const char* pClose = pOpen != nullptr ? std::strchr(pOpen + 1, '"') : nullptr;
  if (pClose == nullptr) return s_vSetError(ERR_BALLOON_PARAMETERS);
  const size_t titleLen = std::min<size_t>(static_cast<size_t>(pClose - pOpen - 1), sizeof b.title - 1);
  std::memcpy(b.title, pOpen + 1, titleLen);
  b.title[titleLen] = '\0';
  p = pClose + 1;
  S32 px = -1, py = -1;
  if (s_bNumber(&p, &px) && !s_bNumber(&p, &py)) return s_vSetError(ERR_BALLOON_PARAMETERS);
  b.llAnchor = {x, y};
  b.widthPixels = w < 0 ? 0 : static_cast<U32>(w);
  b.heightLines = static_cast<U8>(h < 0 ? 0 : h > 255 ? 255 : h);
  b.pointerAnchor = {px, py};
  if (!s_bSkipTo(END_BALLOON, b.text, sizeof b.text)) {
    log_me("[%d]%s: balloon \"%s\" has no ENDBALLOON", __LINE__, __func__, b.title);
    return s_vSetError(ERR_NO_BALLOON);
  }
  const size_t n = std::strlen(b.text);
  b.text[n] = '\r';
  b.text[n + 1] = '\0';
  BOOLEAN bShown = FALSE;
  if (!H_DATABASE_bFetchBoolean(FCID_SDBV, &bShown, nullptr, nullptr)) bShown = FALSE;
  b.bActive = bShown;
  b.bMoreInfo = s_curBalloon.bMoreInfo;
  s_curBalloon = b;
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

void s_vMoreInfo(const char* pcLine) {
  char acName[kNameWord + 1];
  s_pcWord(s_pcArgument(pcLine, MORE_INFO), acName, kNameWord);
  s_vUpper(acName);
  if (acName[0] == '\0' || s_stackTop < 0) return s_vSetError(ERR_NO_CHAPTER);
  if (std::strcmp(acName, s_chptStack[s_stackTop].chapterName) == 0) return;
  if (s_stackTop + 1 >= POS_CHAPTER_STACK) {
    log_me("[%d]%s: more than %d chapters open", __LINE__, __func__, POS_CHAPTER_STACK);
    return s_vSetError(ERR_NO_CHAPTER);
  }
  const U32 u32Block = s_u32CurOffset;
  if (!s_bSkipTo(END_MORE_INFO)) {
    log_me("[%d]%s: MOREINFO %s has no ENDMOREINFO", __LINE__, __func__, acName);
    return s_vSetError(ERR_NO_CHAPTER);
  }
  const U32 u32After = s_u32CurOffset;
  const BOOLEAN bFound = s_bSearchFromTop([&](const char* pcText) {
    if (T_KEYBOARD_eGetCommand(pcText) != CHAPTER) return false;
    char acChapter[kNameWord + 1];
    s_pcWord(s_pcArgument(pcText, CHAPTER), acChapter, kNameWord);
    return std::strcmp(acChapter, acName) == 0;
  });
  if (!bFound) {
    log_me("[%d]%s: no CHAPTER %s in the script", __LINE__, __func__, acName);
    s_u32CurOffset = u32Block;
    return s_vSetError(ERR_NO_CHAPTER);
  }
  s_chptStack[s_stackTop].chapterResume = u32After;
  s_stackTop = static_cast<S8>(s_stackTop + 1);
  CHAPTER_ITEM& top = s_chptStack[s_stackTop];
  std::strcpy(top.chapterName, acName);
  top.chapterStart = top.chapterResume = s_u32CurOffset;
  s_u32CurOffset = u32Block;
  s_curBalloon.bMoreInfo = TRUE;
}

void s_vEndMoreInfo() {
  if (s_stackTop > s_activeChapter) {
    s_stackTop = static_cast<S8>(s_stackTop - 1);
    s_curBalloon.bMoreInfo = FALSE;
  }
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

// SET lines refused so far; the first ones are logged.
constexpr U32 REFUSED_SETS_LOGGED = 8;
U32 s_u32RefusedSets = 0;

// SET ID value: the id is the four characters after "SET "; the value word starts at the
// tenth character of the line, in C notation.
void s_vSet(const char* pcLine) {
  const size_t len = std::strlen(pcLine);
  if (len <= 4) return s_vSetError(ERR_NO_FCID);
  if (len <= 9) return s_vSetError(ERR_NO_FCID_DATA);
  const auto* pu8Id = reinterpret_cast<const U8*>(pcLine + 4);
  const FOURCHARID id = U32{pu8Id[0]} | U32{pu8Id[1]} << 8 | U32{pu8Id[2]} << 16 | U32{pu8Id[3]} << 24;
  char acValue[POS_LINE_SIZE];
  s_pcWord(pcLine + 9, acValue, sizeof acValue - 1);
  const U32 u32Value = static_cast<U32>(std::strtoul(acValue, nullptr, 0));
  DB_DATA_TYPE value{};
  value.RawData = u32Value;
  // Only ids the program defines, and settings only with a value of their kind and range: a
  // script from a card must not fill the data store with ids of its own. The line is passed
  // over; the first refusals are logged (a demo script runs round and round).
  const SETTING_CHECK eCheck = U_SETTING_eCheck(id, value);
  if (eCheck != SETTING_OK && eCheck != SETTING_NOT_A_SETTING) {
    if (s_u32RefusedSets < REFUSED_SETS_LOGGED) {
      log_me("[%d]%s: SET %.4s 0x%X refused, %s at offset %u", __LINE__, __func__, pcLine + 4, u32Value,
             U_SETTING_pcCheckText(eCheck), static_cast<unsigned>(s_u32CurOffset));
      if (++s_u32RefusedSets == REFUSED_SETS_LOGGED) log_me("[%d]%s: further refused SET lines not logged", __LINE__, __func__);
    }
    return;
  }
  H_DATABASE_bUpdateValueU32(id, u32Value, P_NORMAL);
}

void s_vPhoto(const char* pcLine) {
  char acName[kNameWord + 1];
  s_pcWord(s_pcArgument(pcLine, PHOTO), acName, kNameWord);
  s_vUpper(acName);
  if (acName[0] == '\0') {
    s_vFreePhoto();
    return s_vSetError(ERR_NO_NAME);
  }
  if (std::strcmp(acName, "OFF") == 0) {
    s_vFreePhoto();
    L_SEMA_Signal(SEMA_VIEW_UPDATE);
    return;
  }
  char acPath[64];
  BOOLEAN bFound = FALSE;
  for (const char* pcFolder : s_apcPhotoFolders) {
    std::snprintf(acPath, sizeof acPath, "%s%s", pcFolder, acName);
    if (FILE* f = PLAT_fopen(acPath, "rb")) {
      std::fclose(f);
      bFound = TRUE;
      break;
    }
  }
  if (!bFound) return s_vSetError(ERR_NO_PHOTO);
  acPath[std::strcspn(acPath, ".")] = '\0';
  if (T_VIEW_bRequestSnapshotImage(&s_pPhotoImage, acPath, SEMA_SERIAL_KEYBOARD_DISABLE)) {
    if (L_SEMA_WaitTicks(SEMA_SERIAL_KEYBOARD_DISABLE, kPhotoWaitMs) != 0)
      log_me("[%d]%s: the picture loader did not answer for %s", __LINE__, __func__, acPath);
  }
  if (s_pPhotoImage != nullptr) s_bShowImage = TRUE;
}

void s_vSelectChapter(const char* pcLine) {
  const char* p = s_pcArgument(pcLine, SELECT_CHAPTER);
  U32 u32Mode = 0;
  while (*p != '\0') {
    char acWord[kNameWord + 1];
    p = s_pcWord(p, acWord, kNameWord);
    if (*p != '\0') ++p;  // the separator
    s_vUpper(acWord);
    if (std::strcmp(acWord, "DEFAULT") == 0) {
      u32Mode = 1;
    } else if (std::strcmp(acWord, "ICE") == 0) {
      u32Mode = 2;
    } else if (u32Mode != 0 && acWord[0] != '\0' && std::strspn(acWord, "0123456789") == std::strlen(acWord)) {
      const unsigned long n = std::strtoul(acWord, nullptr, 10);
      if (n < 100) {
        s_u32ChapterAssignment[u32Mode] = static_cast<U32>(n);
        u32Mode = 0;
      }
    }
  }
  s_u32ChapterSelection = MODEL_bIceModel() ? s_u32ChapterAssignment[2] : s_u32ChapterAssignment[1];
  if (s_u32ChapterSelection == 0) return s_vSetError(ERR_NO_CHAPTER);
  const U32 u32Here = s_u32CurOffset;
  const BOOLEAN bFound = s_bSearchFromTop([](const char* pcText) {
    if (T_KEYBOARD_eGetCommand(pcText) != SUB_CHAPTER) return false;
    char acNumber[kNameWord + 1];
    s_pcWord(s_pcArgument(pcText, SUB_CHAPTER), acNumber, kNameWord);
    return acNumber[0] != '\0' && std::strtoul(acNumber, nullptr, 10) == s_u32ChapterSelection;
  });
  if (!bFound) {
    log_me("[%d]%s: no SUBCHAPTER %u in the script", __LINE__, __func__, static_cast<unsigned>(s_u32ChapterSelection));
    s_u32CurOffset = u32Here;
    s_vSetError(ERR_NO_CHAPTER);
  }
}

// Runs one command line; returns the time to the next step.
TICKS s_ticksExecute(const char* pcLine) {
  switch (T_KEYBOARD_eGetCommand(pcLine)) {
    case CHAPTER: s_vChapter(pcLine); break;
    case END_CHAPTER: s_vEndChapter(); break;
    case CHANGE_VIEW: s_vView(pcLine); break;
    case CHANGE_KEY: T_KEYBOARD_vHandlePOSKeyChange(pcLine); break;
    case WAIT: {
      TICKS ticks = 0;
      if (s_bWaitTicks(pcLine, &ticks)) return ticks;
      s_vSetError(ERR_NO_WAIT);
      break;
    }
    case BALLOON: s_vBalloon(pcLine); break;
    case NO_BALLOON:
      s_curBalloon.bActive = FALSE;
      L_SEMA_Signal(SEMA_VIEW_UPDATE);
      break;
    case MORE_INFO: s_vMoreInfo(pcLine); break;
    case END_MORE_INFO: s_vEndMoreInfo(); break;
    case SET_DB_ITEM: s_vSet(pcLine); return kSetMs;
    case PHOTO: s_vPhoto(pcLine); break;
    case SPLASH: H_DATABASE_bUpdateValueS32(FCID_CVEW, STARTUP_SPLASH_VIEW_PRIORITY, P_NORMAL); break;
    case EXIT_MESSAGE_BOX: T_KEYBOARD_vShowExitBox(); break;
    case SELECT_CHAPTER: s_vSelectChapter(pcLine); break;
    case END_BALLOON:
    case SUB_CHAPTER:
    case BAD_COMMAND: break;
  }
  return kStepMs;
}

// ---- Balloon drawing --------------------------------------------------------------------

constexpr U32 kColourText = 35;
constexpr S32 kLineStep = 34;

COLOR s_colour(U32 u32Index) { return gCOLOR_pcolColorTable[u32Index]; }

// "[...]" at p: draws or moves as the annotation says; returns the place after it and its
// trailing blanks, or NULL for an annotation that does not close or is not known.
const char* s_pcAnnotation(BITMAP* pBitmap, const char* p, POINT* pPen, S32 s32Left) {
  const char* pClose = std::strchr(p, ']');
  if (pClose == nullptr) return nullptr;
  char acTag[POS_LINE_SIZE];
  const size_t n = std::min<size_t>(static_cast<size_t>(pClose - p - 1), sizeof acTag - 1);
  std::memcpy(acTag, p + 1, n);
  acTag[n] = '\0';
  s_vUpper(acTag);
  const char* pNext = pClose + 1;
  while (s_bBlank(*pNext)) ++pNext;
  const S32 s32Number = n > 7 ? static_cast<S32>(std::strtol(acTag + 7, nullptr, 10)) : 0;
  if (std::strncmp(acTag, "IC", 2) == 0 || std::strncmp(acTag, "BI", 2) == 0) return pNext;
  if (std::strncmp(acTag, "BU", 2) == 0) {
    const POINT centre = {pPen->x + 5, pPen->y + 9};
    G_CIRCLE_vDrawFilled(pBitmap, s_colour(kColourText), &centre, 5);
    pPen->x += 20;
    return pNext;
  }
  if (std::strncmp(acTag, "HS", 2) == 0) {
    pPen->x += s32Number;
    return pNext;
  }
  if (std::strncmp(acTag, "VS", 2) == 0) {
    if (pPen->x != s32Left + 10) *pPen = {s32Left + 10, pPen->y - kLineStep};
    pPen->y -= s32Number;
    return pNext;
  }
  return nullptr;
}

}  // namespace

// ---- Interface ----------------------------------------------------------------------------

const TUTORIAL_DATA* T_KEYBOARD_psInternalScript(U32 u32Language) {
  static constexpr TUTORIAL_DATA kNone = {nullptr, 0};
  return u32Language < std::size(s_internalScripts) ? &s_internalScripts[u32Language] : &kNone;
}

void T_KEYBOARD_vSetPOSScript(const char* pcData, U32 u32Size) {
  s_pPOS_FileData = pcData != nullptr ? pcData : "";
  s_POS_FileSize = pcData != nullptr ? u32Size : 0;
  s_u32CurOffset = 0;
}

void T_KEYBOARD_vHideExitBox(void) { s_exitBoxAnchor = {-1, -1}; }

void T_KEYBOARD_vResetPOSScript(U32 u32Preamble) {
  s_scriptError = NO_ERROR;
  s_curBalloon = D_BALLOON{};
  s_curBalloon.pointerAnchor = {-1, -1};
  s_u32PreambleCount = u32Preamble;
  s_u32CurOffset = 0;
  s_u32LongestLine = 1;
  std::memset(s_chptStack, 0, sizeof s_chptStack);
  s_stackTop = -1;
  s_activeChapter = -1;
  s_exitBoxAnchor = {-1, -1};
  s_vFreePhoto();
  std::memset(s_u32ChapterAssignment, 0, sizeof s_u32ChapterAssignment);
  s_u32ChapterSelection = 0;
}

SCRIPT_LINE T_KEYBOARD_eGetScriptLine(char* scriptLine, U32* lineOffset, const U32* gotoOffset) {
  const char* const pText = s_pPOS_FileData;
  const U32 size = s_POS_FileSize;
  std::memset(scriptLine, 0, POS_LINE_SIZE);
  U32 pos = gotoOffset != nullptr ? *gotoOffset : s_u32CurOffset;
  if (pos > size) pos = 0;
  while (pos < size && s_bSpace(pText[pos])) ++pos;
  if (lineOffset != nullptr) *lineOffset = pos;
  SCRIPT_LINE eLine = VALID_LINE;
  if (pos + 1 < size && pText[pos] == '/' && pText[pos + 1] == '/') {
    while (pos < size && pText[pos] != '\n') ++pos;
    if (pos < size) ++pos;                          // the LF
    if (pos < size && pText[pos] == '\r') ++pos;    // and one CR right after it
    eLine = COMMENT_LINE;
  } else {
    U32 n = 0;
    for (; pos < size && pText[pos] != '\r' && pText[pos] != '\n'; ++pos)
      if (n < POS_LINE_SIZE - 1) scriptLine[n++] = pText[pos];  // longer lines are cut
    while (pos < size && (pText[pos] == '\r' || pText[pos] == '\n')) ++pos;
    while (n > 0 && s_bSpace(scriptLine[n - 1])) scriptLine[--n] = '\0';
    if (n > s_u32LongestLine) s_u32LongestLine = n;
  }
  s_u32CurOffset = pos >= size ? 0 : pos;
  return eLine;
}

POS_COMMAND T_KEYBOARD_eGetCommand(const char* scriptLine) {
  char acWord[kCommandWord + 1];
  const char* pEnd = s_pcWord(scriptLine, acWord, kCommandWord);
  if (static_cast<U32>(pEnd - scriptLine) > kCommandWord) return BAD_COMMAND;  // longer than any keyword
  s_vUpper(acWord);
  for (const auto& k : s_aKeywords)
    if (std::strcmp(acWord, k.pcKeyword) == 0) return k.eCommand;
  return BAD_COMMAND;
}

void T_KEYBOARD_vHandlePOSKeyChange(const char* scriptLine) {
  char acName[kKeyWord + 1];
  s_pcWord(s_pcArgument(scriptLine, CHANGE_KEY), acName, kKeyWord);
  s_vUpper(acName);
  if (acName[0] == '\0') return s_vSetError(ERR_NO_KEY);
  static constexpr struct {
    const char* pcName;
    U32 u32Key;
    CURSOR_POSITION eCursor;
  } kKeys[] = {
      {"POWER", KEY_BIT_POWER, CURSOR_ILLEGAL},        {"MENU", KEY_BIT_MENU, CURSOR_ILLEGAL},
      {"EXIT", KEY_BIT_EXIT, CURSOR_ILLEGAL},          {"VIEW", KEY_BIT_VIEW, CURSOR_ILLEGAL},
      {"CURSOR_UP", KEY_BIT_CURSOR, CURSOR_NORTH},     {"CURSOR_DOWN", KEY_BIT_CURSOR, CURSOR_SOUTH},
      {"CURSOR_LEFT", KEY_BIT_CURSOR, CURSOR_WEST},    {"CURSOR_RIGHT", KEY_BIT_CURSOR, CURSOR_EAST},
  };
  for (const auto& k : kKeys) {
    if (std::strcmp(acName, k.pcName) != 0) continue;
    const KEY_USER* pClient = T_KEYBOARD_psKeyClients(k.u32Key);
    while (pClient != nullptr && pClient->mailbox == M_KEYB) pClient = pClient->next;
    if (pClient == nullptr) return;
    for (const KEY_STATE state : {KEY_DOWN, KEY_UP}) {
      auto* pMsg = static_cast<MSG_KEY_CHANGE*>(H_MEMORY_pvCalloc(1, sizeof(MSG_KEY_CHANGE)));
      pMsg->Header.Cmd = CMD_ID_KEY_CHANGE;
      pMsg->key = pClient->key_ID;
      pMsg->state = state;
      pMsg->count = 1;
      pMsg->cursor = k.eCursor;
      pMsg->flag = pClient->flag;
      L_MBOX_Send(pClient->mailbox, pMsg, EXTREMELY_HIGH_PRIORITY, 0);
    }
    return;
  }
  s_vSetError(ERR_BAD_KEY);
}

char* T_KEYBOARD_psTrim(char* psIn) {
  char* pComment = std::strstr(psIn, "//");
  if (pComment == nullptr) return psIn;
  *pComment = '\0';
  for (size_t n = std::strlen(psIn); n > 0 && s_bBlank(psIn[n - 1]); --n) psIn[n - 1] = '\0';
  return psIn;
}

void T_KEYBOARD_vProcessPOSScript(void) {
  BOOLEAN bBalloons = FALSE;
  if (H_DATABASE_bFetchBoolean(FCID_SDBV, &bBalloons, nullptr, nullptr) && bBalloons)
    H_DATABASE_bUpdateValueBoolean(FCID_CDSM, TRUE, P_NORMAL);
  if (s_u32PreambleCount != 0) {
    --s_u32PreambleCount;
    T_KEYBOARD_vHandlePOSKeyChange("key VIEW");
    T_KEYBOARD_vStartPOSTimer(kPreambleMs);
    return;
  }
  if (s_scriptError != NO_ERROR) return;
  s_vReadValidLine(s_aTextLine);
  T_KEYBOARD_vStartPOSTimer(s_ticksExecute(s_aTextLine));
}

ERROR_CODE T_KEYBOARD_eScriptError(void) { return s_scriptError; }
const D_BALLOON* T_KEYBOARD_psBalloon(void) { return &s_curBalloon; }
U32 T_KEYBOARD_u32ScriptOffset(void) { return s_u32CurOffset; }
S8 T_KEYBOARD_s8ChapterTop(void) { return s_stackTop; }
S8 T_KEYBOARD_s8ActiveChapter(void) { return s_activeChapter; }
const CHAPTER_ITEM* T_KEYBOARD_psChapter(int nIndex) {
  return nIndex >= 0 && nIndex < POS_CHAPTER_STACK ? &s_chptStack[nIndex] : nullptr;
}
BOOLEAN T_KEYBOARD_bPhotoShown(void) { return s_bShowImage; }
const BITMAP* T_KEYBOARD_psPhoto(void) { return s_pPhotoImage; }
POINT T_KEYBOARD_sExitBoxAnchor(void) { return s_exitBoxAnchor; }

const char* T_KEYBOARD_pcErrorText(ERROR_CODE eError) {
  return eError >= NO_ERROR && eError < MAX_ERROR_CODES ? s_apcErrorText[eError] : "";
}

BOOLEAN T_KEYBOARD_bOpenMoreInfo(void) {
  if (!s_curBalloon.bMoreInfo) return FALSE;
  if (s_activeChapter < s_stackTop) {
    T_KEYBOARD_vSendResetMessages();
    s_activeChapter = static_cast<S8>(s_activeChapter + 1);
    s_u32CurOffset = s_chptStack[s_activeChapter].chapterStart;
  }
  return TRUE;
}

void T_KEYBOARD_vShowExitBox(void) {
  const U32 w = s_u32ExitTextWidth();
  s_exitBoxAnchor = {static_cast<S32>(w > 766 ? 0 : (766 - w) / 2), 0};
}

void T_KEYBOARD_vDrawExitMessage(BITMAP* pBitmap) {
  const S32 x = s_exitBoxAnchor.x, y = s_exitBoxAnchor.y;
  if (x < 0 || y < 0) return;
  const U32 w = s_u32ExitTextWidth();
  const struct {
    U32 colour;
    S32 dx, dy;
    U32 width, height;
  } kBoxes[] = {
      {32, 0, 0, 2, 37},  {236, 2, 0, 1, 35},  {32, 0, 35, w + 34, 2}, {236, 2, 34, w + 30, 1},
      {32, static_cast<S32>(32 + w), 0, 2, 37}, {239, static_cast<S32>(31 + w), 0, 1, 34},
  };
  for (const auto& b : kBoxes) {
    const POINT a = {x + b.dx, y + b.dy};
    G_BOX_vDrawFilled(pBitmap, s_colour(b.colour), &a, b.width, b.height);
  }
  const POINT glass = {x + 3, y};
  G_BOX_vDrawFilledAlpha(pBitmap, s_colour(238), &glass, w + 28, 34, 63);
  POINT text = {static_cast<S32>((800 - static_cast<S32>(w)) / 2), y + 10};
  G_STRING_vPut(pBitmap, s_colour(kColourText), &text, s_pBoldFont(), Press_EXIT_to_leave_demo[nCurrentLanguage()]);
}

void T_KEYBOARD_vDrawBalloon(BITMAP* pBitmap) {
  const D_BALLOON& b = s_curBalloon;
  const S32 x = b.llAnchor.x, y = b.llAnchor.y;
  const S32 h = b.heightLines;
  const S32 m = std::max<S32>(kLineStep * h + 20, 43);
  const S32 width = static_cast<S32>(std::min<U32>(b.widthPixels, 2 * G_SCREEN_WIDTH));
  U_DIALOG_vDrawBorderAndTitle(pBitmap, &b.llAnchor, b.title, JUSTIFICATION_CENTER, width + 36, m + 55, m, FALSE);
  const S32 left = x + 18;
  POINT pen = {left, y + 29 + kLineStep * (h - 1)};
  const FONT_DEF* pFont = s_pRegularFont();
  for (const char* p = b.text; *p != '\0' && *p != '\r';) {
    if (*p == '\n') {
      pen = {left, pen.y - kLineStep};
      ++p;
    } else if (*p == '[') {
      p = s_pcAnnotation(pBitmap, p, &pen, x);
      if (p == nullptr) {
        s_vSetError(ERR_BAD_ANNOTATION);
        break;
      }
    } else {
      G_FONTS_vPut(pBitmap, s_colour(kColourText), &pen, pFont, static_cast<U8>(*p++));
    }
  }
  if (b.bMoreInfo) {
    POINT more = {left, y + 8};
    G_STRING_vPut(pBitmap, s_colour(kColourText), &more, pFont, Press_for_more_information[nCurrentLanguage()]);
  }
}

void T_KEYBOARD_vDrawTutorial(BITMAP* pBitmap) {
  if (s_scriptError != NO_ERROR) {
    // The error texts are 8-bit: a wide language draws them widened, in the wide font.
    constexpr size_t kMaxErrorChars = 79;
    char acText[2 * kMaxErrorChars + 2] = {};
    std::snprintf(acText, kMaxErrorChars + 1, "%s", s_apcErrorText[s_scriptError]);
    U_WSTRING_vReplaceNarrowWithWide(acText);
    U_DIALOG_vDrawDialog(pBitmap, acText, s_pBoldFont(), nullptr, nullptr, JUSTIFICATION_CENTER,
                         JUSTIFICATION_SCREEN_CENTER);
  } else {
    if (s_bShowImage && s_pPhotoImage != nullptr && s_pPhotoImage->pBuffer != nullptr)
      G_BMP_vCopyRegion(s_pPhotoImage, pBitmap, 0, 0, G_SCREEN_WIDTH);
    if (s_curBalloon.bActive) T_KEYBOARD_vDrawBalloon(pBitmap);
  }
  T_KEYBOARD_vDrawExitMessage(pBitmap);
}
