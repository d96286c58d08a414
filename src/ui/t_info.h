// Information task (task 10): the user's choice of digital readouts (the five readout slots
// of the sonar views and of the navigation views), the readout options, the choice lists
// that the readout menus offer, the one-second blink phase and the information palette.
// The drawing modules of the information layer (t_info_box, t_info_layer, ...) read the
// state kept here on the view task's thread.
#pragma once

#include "system/fourcharid.h"
#include "system/types.h"

// How readouts are drawn: the setting SDBO.
typedef enum tag_DATA_BOXES_OPTION : U32 {
  DATA_BOXES_OFF = 0,
  DATA_BOXES_OVERLAY = 1,
  DATA_BOXES_ON = 2,
} DATA_BOXES_OPTION;

// How tenths are shown: the setting SFMT. DONT_FORCE is never stored; drawing functions
// take it to mean that SFMT decides.
typedef enum tag_DIGITS_FORMAT : U32 {
  DONT_FORCE = 0,
  SMALL_TENTHS = 1,
  LARGE_TENTHS = 2,
  NO_TENTHS = 3,
} DIGITS_FORMAT;

// Direction argument of a box renderer.
typedef enum tag_VIB_DIRECTION : U32 {
  VIBD_UP = 0,
  VIBD_DOWN = 1,
} VIB_DIRECTION;

// Renderer of one 158 x 94 readout box, held by a D_POINTER box item: bitmap, lower-left
// point of the slot, direction, language.
struct tag_BITMAP;
typedef void (*INFO_BOX_RENDERING_FUNCTION)(struct tag_BITMAP* pBitmap, POINT* ppt, VIB_DIRECTION eDirection,
                                            U32 nLang);

// The two slot lists, each the five slot ids (slot 1 at the top) followed by 0.
extern const FOURCHARID fcidSelectionSonar[6];
extern const FOURCHARID fcidSelectionTrackChart[6];
extern const FOURCHARID fcidSelectionNavigation[6];

// Task body of task 10.
void T_INFO_vMain(void);

// Writes the default readout slots, SDBO and SFMT (ice-mode slots while SICE is set) at
// writer priority 2 with bForceFactoryDefaults, else at 15 so stored settings win.
void T_INFO_vSetDefaultSettings(BOOLEAN bForceFactoryDefaults);

// The task's own state as at load: not running, no menus registered, no blink timer (one held
// by an earlier run went back with its task), blink phase off, empty choice lists, options
// at their defaults. The task's start does this; a test that draws without the task too.
void T_INFO_vResetTaskState(void);

// The blink phase: toggles every second once the system runs; FALSE before.
BOOLEAN T_INFO_bBlinkState(void);

// Called at each blink tick (once a second, on the information task's thread) before the
// phase toggles: the alarm's countdown check. One; NULL takes it away. Registered at start-up
// before the task starts.
typedef void (*T_INFO_SECOND_TICK)(void);
void T_INFO_vRegisterSecondTick(T_INFO_SECOND_TICK pfnTick);

// TRUE when the item exists, is valid and is not 0.
BOOLEAN T_INFO_bFCIDNonZero(FOURCHARID fcid);

// TRUE when the slot item exists with kind D_FCID, is not 0, and the item it names exists
// (valid or not).
BOOLEAN T_INFO_bFCIDIsValidSelection(FOURCHARID slot);

// T_INFO_bFCIDIsValidSelection on slot nBox (0..4) of the slot list in force: the
// navigation list while navigating (INIP valid and not 0), else the sonar list.
BOOLEAN T_INFO_bFCIDIsValidBoxSelection(S32 nBox);

// TRUE while navigating: INIP valid and not 0.
BOOLEAN T_INFO_bNavigating(void);

// The slot list in force for the sonar views: the navigation list while navigating.
const FOURCHARID* T_INFO_pSlotListInForce(void);

// The alpha byte (low 8 bits) of an alpha vector.
U8 T_INFO_u8ConvertAlphaVector(U32 u32AlphaVector);
// Stores the alpha byte of the semi-transparent box styles (draw callbacks set it from
// their window's user value).
void T_INFO_vSetAlpha(U32 u32AlphaVector);
// The alpha byte last stored.
U8 T_INFO_u8GetAlpha(void);

// The data-box option, chirp-label flag and inverted-boat flag that the task keeps.
DATA_BOXES_OPTION T_INFO_eDataBoxOption(void);
BOOLEAN T_INFO_bChirpLabelOn(void);
BOOLEAN T_INFO_bUseInvertedXTEBoatIcon(void);

// Left edge of the current view's drawing area: 300 in the large-digit views 22 and 65;
// 160 when the readout column is on and a slot of the list in force names an item; 0
// otherwise (always 0 in views 0..6, 60..62, 68 and 155..159).
U32 T_INFO_u32XOrigin(void);

// The choice lists of the readout menus: the B list, the Q list and the merged B+Q list,
// each at most 50 entries, "Off" (id 0) among them, ordered by the first 10 characters
// of their text in the current language.
typedef enum tag_INFO_CHOICE_LIST {
  INFO_CHOICES_B = 0,
  INFO_CHOICES_Q = 1,
  INFO_CHOICES_B_PLUS_Q = 2,
} INFO_CHOICE_LIST;
inline constexpr U32 INFO_MAX_CHOICES = 50;

// The number of entries of a list and, when given, its texts and ids (arrays the task
// rewrites at every rebuild).
U32 T_INFO_u32GetChoices(INFO_CHOICE_LIST eList, const char* const* const** pppTexts, const U32** ppIds);

// Rebuilds the choice lists and re-registers the readout menus (on the task's thread).
void T_INFO_vUpdateInfoboxChoices(void);
