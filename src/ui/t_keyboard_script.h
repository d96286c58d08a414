// Store-demo script interpreter, on the key task's thread under resource 40
// (RES_POS_TUTORIAL): one command line per tick of the demo timer (views, photos, text
// balloons, data-store writes, simulated keys, chapters), the balloon drawing, and the
// built-in scripts (English only).
#pragma once

#include "graphics/g_bitmap.h"
#include "system/types.h"

typedef enum tag_SCRIPT_LINE { BLANK_LINE = 1, COMMENT_LINE = 2, VALID_LINE = 3 } SCRIPT_LINE;

typedef enum tag_POS_COMMAND {
  BAD_COMMAND = 1,
  CHAPTER = 2,
  END_CHAPTER = 3,
  CHANGE_VIEW = 4,
  CHANGE_KEY = 5,
  WAIT = 6,
  BALLOON = 7,
  END_BALLOON = 8,
  NO_BALLOON = 9,
  MORE_INFO = 10,
  END_MORE_INFO = 11,
  SET_DB_ITEM = 12,
  PHOTO = 13,
  SPLASH = 14,
  EXIT_MESSAGE_BOX = 15,
  SELECT_CHAPTER = 16,
  SUB_CHAPTER = 17,
} POS_COMMAND;

typedef enum tag_ERROR_CODE {
  NO_ERROR = 0,
  ERR_NO_VIEW = 1,
  ERR_BAD_VIEW = 2,
  ERR_NO_CHAPTER = 3,
  ERR_NO_KEY = 4,
  ERR_BAD_KEY = 5,
  ERR_NO_WAIT = 6,
  ERR_NO_BALLOON = 7,
  ERR_BALLOON_PARAMETERS = 8,
  ERR_NO_FCID = 9,
  ERR_NO_FCID_DATA = 10,
  ERR_POINTER_IN_BALLOON = 11,
  ERR_BAD_ANNOTATION = 12,
  ERR_NO_NAME = 13,
  ERR_NO_PHOTO = 14,
  MAX_ERROR_CODES = 15,
} ERROR_CODE;

// A line holds at most 99 characters; longer lines are cut.
inline constexpr U32 POS_LINE_SIZE = 100;
inline constexpr int POS_CHAPTER_STACK = 5;

typedef struct tag_CHAPTER_ITEM {
  char chapterName[30];  // upper case
  U32 chapterStart;      // offset of its first line
  U32 chapterResume;     // where its parent goes on after a more-information block
} CHAPTER_ITEM;

typedef struct tag_D_BALLOON {
  char title[40];
  U32 widthPixels;
  U8 heightLines;
  POINT llAnchor;       // lower-left corner
  POINT pointerAnchor;  // read, not drawn; (-1, -1) when absent
  char text[500];       // lines joined by LF, ended by CR and NUL
  BOOLEAN bActive;      // shown
  BOOLEAN bMoreInfo;    // a more-information chapter is offered
} D_BALLOON;

// A built-in script: its text and length.
typedef struct tag_TUTORIAL_DATA {
  const char* data;
  U32 dataSize;
} TUTORIAL_DATA;

// The built-in script of a language (0..27); an empty row (data NULL) for all but English.
const TUTORIAL_DATA* T_KEYBOARD_psInternalScript(U32 u32Language);

// Makes the text the script the interpreter plays (the caller keeps it alive; it must be
// followed by a NUL byte), read from its top. The rest of the state stays.
void T_KEYBOARD_vSetPOSScript(const char* pcData, U32 u32Size);
// Hides the exit box.
void T_KEYBOARD_vHideExitBox(void);
// Back to the beginning: no error, position 0, preamble u32Preamble VIEW presses, empty
// chapter stack and selection, balloon hidden, exit box hidden, photo freed.
void T_KEYBOARD_vResetPOSScript(U32 u32Preamble);

// One interpreter step (a tick of the demo timer in a tutorial run). Restarts the demo
// timer as the command asks; does nothing once an error is set.
void T_KEYBOARD_vProcessPOSScript(void);
// Reads the next line into scriptLine (POS_LINE_SIZE bytes): with gotoOffset, from there;
// with lineOffset, tells where the line began. Comment lines give COMMENT_LINE; at the end
// of the text reading goes on at the top.
SCRIPT_LINE T_KEYBOARD_eGetScriptLine(char* scriptLine, U32* lineOffset, const U32* gotoOffset);
// The command of a line (its first word, upper-cased).
POS_COMMAND T_KEYBOARD_eGetCommand(const char* scriptLine);
// The KEY command: sends the first client of the named key but the demo itself a press and a
// release. Also the preamble's "key VIEW".
void T_KEYBOARD_vHandlePOSKeyChange(const char* scriptLine);
// Cuts a "//" comment and the blanks before it off the string, in place; returns psIn.
char* T_KEYBOARD_psTrim(char* psIn);
// Draws the balloon (the caller holds resource 40).
void T_KEYBOARD_vDrawBalloon(BITMAP* pBitmap);
// Draws the script's state: the error text, or the photo and the balloon; then the exit box.
// The caller holds resource 40.
void T_KEYBOARD_vDrawTutorial(BITMAP* pBitmap);
// The text of an error code ("" for NO_ERROR or a value out of range).
const char* T_KEYBOARD_pcErrorText(ERROR_CODE eError);

// State, for the demo and tests (read under resource 40).
ERROR_CODE T_KEYBOARD_eScriptError(void);
const D_BALLOON* T_KEYBOARD_psBalloon(void);
U32 T_KEYBOARD_u32ScriptOffset(void);
S8 T_KEYBOARD_s8ChapterTop(void);
S8 T_KEYBOARD_s8ActiveChapter(void);
const CHAPTER_ITEM* T_KEYBOARD_psChapter(int nIndex);
BOOLEAN T_KEYBOARD_bPhotoShown(void);
const BITMAP* T_KEYBOARD_psPhoto(void);
POINT T_KEYBOARD_sExitBoxAnchor(void);
// Cursor-right on a balloon that offers more information: when the active chapter is below
// the stack top, broadcasts a reset, makes the next chapter active and goes to its start.
// FALSE (bad-key click) without an offer.
BOOLEAN T_KEYBOARD_bOpenMoreInfo(void);
// Height of the exit box above its anchor.
constexpr S32 T_KEYBOARD_EXIT_BOX_HEIGHT = 37;
// Shows the exit box (anchor ((766 - w) / 2, 0), w the width of "Press EXIT to leave demo").
void T_KEYBOARD_vShowExitBox(void);
// Draws the exit box at the anchor when both coordinates are 0 or more.
void T_KEYBOARD_vDrawExitMessage(BITMAP* pBitmap);
