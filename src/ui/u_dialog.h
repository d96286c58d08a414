// Dialog drawing toolkit: word wrap of language texts into lines, the bevelled dialog frame,
// the generic dialog with its choices and its variants (picture, pane-bound, two sentences,
// two instructions), the alarm and notification banners, message blocks and the
// text-message popup. Texts are in the current language's form (8-bit, or UTF-16BE in
// languages 22..26). Call only from draw callbacks on the view task's thread: the line
// buffers and the popup-box record are shared and not locked.
#pragma once

#include "graphics/g_icon.h"
#include "graphics/g_truetype.h"
#include "system/types.h"

// One word-wrapped line.
typedef struct tag_LINEOFTEXT {
  const char* pcStartOfText;  // first character of the line, inside the wrapped text
  U8 u8NumberOfCharsInLine;   // characters (8-bit) or bytes (UTF-16BE, 2 per character)
  U16 u16WidthOfLine;         // pixel width, less the line-end correction of the wrap
  BOOLEAN bIndent;            // continues a paragraph that is to be indented
} LINEOFTEXT;

// Lines of one line array; no text makes more.
inline constexpr int U_DIALOG_MAX_LINES = 20;

// Placement of lines (text justification) and of boxes (box justification).
typedef enum tag_JUSTIFICATION {
  JUSTIFICATION_NOT_USED = 0,
  JUSTIFICATION_LEFT = 1,
  JUSTIFICATION_RIGHT = 2,
  JUSTIFICATION_CENTER = 3,
  JUSTIFICATION_TOP = 4,
  JUSTIFICATION_BOTTOM = 5,
  JUSTIFICATION_SCREEN_CENTER = 6,
  JUSTIFICATION_BT_SCAN_SPECIAL = 7,
} JUSTIFICATION;

// Notification icons of the notification banner.
typedef enum tag_INFO_ICON_TYPE {
  ICON_NULL = 0,
  ICON_INCOMING_PHONE_CALL = 1,
  ICON_MISSED_PHONE_CALL = 2,
  ICON_NORMAL_MESSAGE = 3,
  ICON_ATTACTMENT_MESSAGE = 4,
  NUMBER_OF_ICONS = 5,
} INFO_ICON_TYPE;

// Wraps pChar into at most 20 lines of at most u16WidthInPixels pixels by the current
// language's rules: 8-bit texts by words (a word ending in backslash-n ends its line; a
// word wider than the width is cut), languages 22..25 character by character, language 26
// by the 8-bit rules on a narrowed copy. Returns the number of lines; 0 for an empty or
// null text (the array untouched). bLeftJustifyIndent marks every line but the first.
U16 U_DIALOG_u16ExtractTextIntoLines(const char* pChar, LINEOFTEXT* pLinesOfTextArray,
                                     const FONT_DEF* pFont, U16 u16WidthInPixels,
                                     BOOLEAN bLeftJustifyIndent);

// The bevelled frame of a box with lower-left corner *pptAnchor, its title bar (when sTemp
// is not null) with the title placed by eTitleJustification, and the body fill of height
// nMessageHeight; bTrailer adds the trailer strip under the body.
void U_DIALOG_vDrawBorderAndTitle(BITMAP* pBitmap, const POINT* pptAnchor, const char* sTemp,
                                  JUSTIFICATION eTitleJustification, S32 nBoxWidth,
                                  S32 nBoxHeight, S32 nMessageHeight, BOOLEAN bTrailer);

// Lays out and draws a box of already wrapped lines with optional choices: NoOption shows
// the left arrow and pLeftString, YesOption the right arrow and pRightString. The box is
// placed right of the data-box column by eBoxJustification; the title is centred.
void U_DIALOG_vDrawGenericDialog(BITMAP* pBitmap, const char* pTitle,
                                 const LINEOFTEXT* pLinesOfTextArray, U32 u32MessageBoxWidth,
                                 const FONT_DEF* pFont, const char* pLeftString,
                                 const char* pRightString, JUSTIFICATION eTextJustification,
                                 JUSTIFICATION eBoxJustification, BOOLEAN NoOption,
                                 BOOLEAN YesOption, U16 u16NumberOfLines, BOOLEAN bTrailer,
                                 U32 u32WidthOverride, U32 u32ExtraLeftMargin,
                                 U32 u32HeightOverride);

// Chooses the box width from the statement (420 with a title; the text width + 94 up to
// 481 pixels of text without), wraps pString and draws the generic dialog; 12 lines or more
// widen the box by 250 pixels.
void U_DIALOG_vDrawDialogWithConfirm(BITMAP* pBitmap, const char* pTitle, const char* pString,
                                     const FONT_DEF* pFont, const char* pLeftString,
                                     const char* pRightString, JUSTIFICATION eTextJustification,
                                     JUSTIFICATION eBoxJustification, BOOLEAN NoOption,
                                     BOOLEAN YesOption, BOOLEAN bTrailer, U32 u32WidthOverride);

// U_DIALOG_vDrawDialogWithConfirm without title, choices, trailer or override; the two
// icons are not drawn.
void U_DIALOG_vDrawDialog(BITMAP* pBitmap, const char* pString, const FONT_DEF* pFont,
                          const ICON* pLeftHandIcon, const ICON* pRightHandIcon,
                          JUSTIFICATION TextJustification, JUSTIFICATION BoxJustification);

// Wraps both sentences at 326 pixels, one after the other, into a 420-pixel generic dialog.
void U_DIALOG_vDraw2SentenceDialogWithConfirm(BITMAP* pBitmap, const char* pTitle,
                                              const char* pString, const char* pString2,
                                              const FONT_DEF* pFont, const char* pLeftString,
                                              const char* pRightString,
                                              JUSTIFICATION eTextJustification,
                                              JUSTIFICATION eBoxJustification, BOOLEAN NoOption,
                                              BOOLEAN YesOption);

// Two paragraphs (one empty line between them) beside a picture in a u32Width x u32Height
// generic dialog; the picture at the box's left.
void U_DIALOG_vDrawTwoInstructionDialogWithIconAndConfirm(
    BITMAP* pBitmap, const char* pTitle, const ICON* pIcon, const char* pString1,
    const char* pString2, const FONT_DEF* pFont, const char* pLeftString,
    const char* pRightString, JUSTIFICATION eTextJustification, JUSTIFICATION eBoxJustification,
    BOOLEAN NoOption, BOOLEAN YesOption, U32 u32Width, U32 u32Height);

// Several statement texts (u32NumberOfInputLines of them) and an optional picture; 3 lines
// or more widen the box by 200 pixels, 4 or more use the 14-pixel font.
void U_DIALOG_vDrawDialogWithFixedImage(BITMAP* pBitmap, const char* pTitle,
                                        const char* const* pString, U32 u32NumberOfInputLines,
                                        const FONT_DEF* pFont, const char* pLeftString,
                                        const char* pRightString,
                                        JUSTIFICATION eTextJustification,
                                        JUSTIFICATION eBoxJustification, BOOLEAN NoOption,
                                        BOOLEAN YesOption, BOOLEAN bTrailer,
                                        U32 u32WidthOverride, const ICON* pIcon);

// The layout of the fixed-image dialog: the generic layout with the font's own line pitch
// and the picture above the choices.
void U_DIALOG_vDrawGenericDialogWithImage(
    BITMAP* pBitmap, const char* pTitle, const LINEOFTEXT* pLinesOfTextArray,
    U32 u32MessageBoxWidth, const FONT_DEF* pFont, const char* pLeftString,
    const char* pRightString, JUSTIFICATION eTextJustification, JUSTIFICATION eBoxJustification,
    BOOLEAN NoOption, BOOLEAN YesOption, U16 u16NumberOfLines, BOOLEAN bTrailer,
    U32 u32WidthOverride, U32 u32ExtraLeftMargin, U32 u32HeightOverride, const ICON* pIcon);

// A narrower dialog (320 pixels with a title) kept between s32ClipLeft and s32ClipRight and
// never past 764 or before 35 pixels, with optional statement and choice icons.
void U_DIALOG_vDrawLocalDialogWithConfirm(BITMAP* pBitmap, const char* pTitle,
                                          const char* pString, const FONT_DEF* pFont,
                                          const char* pLeftString, const char* pRightString,
                                          JUSTIFICATION eTextJustification,
                                          JUSTIFICATION eBoxJustification, BOOLEAN NoOption,
                                          BOOLEAN YesOption, BOOLEAN bTrailer,
                                          U32 u32WidthOverride, S32 s32ClipLeft,
                                          S32 s32ClipRight, const ICON* pStatementIcon,
                                          const ICON* pLeftIcon, const ICON* pRightIcon);

// The local dialog with two sentences and no icons, between s32ClipLeft and the right edge.
void U_DIALOG_vDraw2SentenceLocalDialogWithConfirm(
    BITMAP* pBitmap, const char* pTitle, const char* pString, const char* pString2,
    const FONT_DEF* pFont, const char* pLeftString, const char* pRightString,
    JUSTIFICATION eTextJustification, JUSTIFICATION eBoxJustification, BOOLEAN NoOption,
    BOOLEAN YesOption, BOOLEAN bTrailer, U32 u32WidthOverride, S32 s32ClipLeft);

// The alarm banner across the top of the view area, below the cursor box when one shows.
void U_DIALOG_vDrawDialogAlarm(BITMAP* pBitmap, const char* pString);

// The notification banner along the bottom of the view area.
void U_DIALOG_vDrawDialogGenericNotification(BITMAP* pBitmap, const char* pString);

// The notification banner with a notification icon (one line, cut with "..." to fit).
void U_DIALOG_vDrawDialogGenericNotificationWithIcon(BITMAP* pBitmap, const char* pString,
                                                     INFO_ICON_TYPE eIcon);

// A filled block of text wrapped at u32BoxWidth at the anchor; returns its height. A box
// justification other than top, bottom or centre is fatal ("Invalid box justification").
U32 U_DIALOG_u32DrawMessageBlock(BITMAP* pBitmap, const char* pString, const FONT_DEF* pFont,
                                 U32 u32PixelsBetweenLines, JUSTIFICATION TextJustification,
                                 JUSTIFICATION BoxJustification, const POINT* ppointAnchor,
                                 U32 u32BoxWidth, COLOR colorBackground, COLOR colorForeground);

// The message block with a rounded double outline in colorOutline.
void U_DIALOG_vDrawMessageBlockOutlined(BITMAP* pBitmap, const char* pString,
                                        const FONT_DEF* pFont, U32 u32PixelsBetweenLines,
                                        JUSTIFICATION TextJustification,
                                        JUSTIFICATION BoxJustification,
                                        const POINT* ppointAnchor, U32 u32BoxWidth,
                                        COLOR colorBackground, COLOR colorForeground,
                                        COLOR colorOutline);

// Pixel width of the widest blank-separated word of an 8-bit text (0 for an empty text).
U32 U_DIALOG_u32GetMaxWordLength(const char* pString, const FONT_DEF* pFont);

// A 420-pixel popup for a received text message: at most 6 lines, "Close" on the left,
// "(n) More" on the right when more messages wait, the message icon and the footer arrows.
void U_DIALOG_vDrawTextMsgPopup(BITMAP* pBitmap, const char* pTitle,
                                const LINEOFTEXT* pLineText, U8 u8TotalLine,
                                const FONT_DEF* pFont, U32 u32UpDownArrow, U32 u32TotalMsgs,
                                U8 u8Attachment);

// The toolkit's pictures, for callers and tests that place things beside them.
extern const ICON U_DIALOG_ActionArrowLeft;
extern const ICON U_DIALOG_ActionArrowRight;
