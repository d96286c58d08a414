// Information task (task 10): keeps the readout slots and options, builds the choice lists
// of the readout menus from the box items of the data store, runs the one-second blink
// phase (and the countdown timer's check), and loads the information palette. It draws
// nothing itself; its state is read by the information layer's draw callbacks on the view
// task's thread, one byte or word at a time, without a lock.
#include "ui/t_info.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <atomic>

#include "graphics/g_color.h"
#include "graphics/g_truetype.h"
#include "lang_messages.h"
#include "system/error.h"
#include "system/h_database.h"
#include "system/lm_log.h"
#include "system/u_reset.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "tasklayer/l_timer.h"
#include "ui/u_menu.h"
#include "util/u_wstring.h"

// Runs an event loop that turns mailbox messages, rebuild requests and a periodic timer into a few
// flags, three choice lists and four palette entries, which other code reads through the getters.
// vStart resets the state, writes defaults and subscribes to the data store. The first
// CMD_ID_RUN_SYSTEM then builds the menus and starts the timer; data notices before it are
// ignored. The selector menus are given pointers into the choice lists, so their items are
// unregistered before a rebuild and registered again after it.
const FOURCHARID fcidSelectionSonar[6] = {FCID_SIS1, FCID_SIS2, FCID_SIS3, FCID_SIS4, FCID_SIS5, 0};
// The closing 0 ends the walk in T_INFO_u32XOrigin; the five entries before it are also reached by
// index from the menu code.
const FOURCHARID fcidSelectionTrackChart[6] = {FCID_SIS1, FCID_SIS2, FCID_SIS3, FCID_SIS4, FCID_SIS5, 0};
const FOURCHARID fcidSelectionNavigation[6] = {FCID_SC50, FCID_SC51, FCID_SC52, FCID_SC53, FCID_SC54, 0};

namespace {

// ---- Task state (written only by this task; single bytes and words) ----------------------
DATA_BOXES_OPTION s_eDataBoxOption = DATA_BOXES_OVERLAY;
// Follows whether FCID_CCLO is non-zero.
BOOLEAN s_bChirpLabelOn = FALSE;
BOOLEAN s_bBlinkStateOn = FALSE;
// Low byte of the last value given to T_INFO_vSetAlpha; T_INFO_vResetTaskState does not change it.
U8 s_u8Alpha = 0;
BOOLEAN s_bUseInvertedXTEBoatIcon = FALSE;
// Set by the first CMD_ID_RUN_SYSTEM. Until then data notices and rebuild requests are ignored.
BOOLEAN s_bRunning = FALSE;
// Tells T_INFO_vUpdateInfoboxChoices whether there are slot menus from an earlier build to take
// down first.
BOOLEAN s_bMenusRegistered = FALSE;
// Allocated on this task's own thread, because a timer can be started only by the task that
// allocated it.
TIMER_INFO* s_pBlinkTimer = nullptr;

constexpr TICKS BLINK_PERIOD_MS = 1000;
// Characters of a text that decide its place in a choice list.
constexpr U32 SORT_CHARACTERS = 10;

// ---- Choice lists -------------------------------------------------------------------------
struct ChoiceList {
  // Parallel to ids: texts[i] and ids[i] describe one choice and have to be moved together. They
  // are separate arrays because the selector menus take them that way.
  std::array<MENU_TEXT, INFO_MAX_CHOICES> texts{};
  std::array<U32, INFO_MAX_CHOICES> ids{};
  // Entries at and beyond count are leftovers and must not be read.
  U32 count = 0;
};
ChoiceList s_aBox[3];  // INFO_CHOICES_B, INFO_CHOICES_Q, INFO_CHOICES_B_PLUS_Q

// ---- Defaults -----------------------------------------------------------------------------
struct SlotDefault {
  FOURCHARID slot;
  FOURCHARID normal;
  FOURCHARID ice;
};
// In ice mode slot FCID_SIS2, for example, starts with FCID_BTMO instead of FCID_BTMP. The five
// FCID_SC slots have the same default in both modes.
constexpr SlotDefault s_aSlotDefaults[] = {
    {FCID_SIS1, FCID_BDEP, FCID_BDEP}, {FCID_SIS2, FCID_BTMP, FCID_BTMO}, {FCID_SIS3, FCID_BPOS, FCID_BBAT},
    {FCID_SIS4, FCID_BTMO, FCID_BVLT}, {FCID_SIS5, FCID_BSPD, FCID_BPOS}, {FCID_SC50, FCID_BDEP, FCID_BDEP},
    {FCID_SC51, FCID_BHDG, FCID_BHDG}, {FCID_SC52, FCID_QBRG, FCID_QBRG}, {FCID_SC53, FCID_QCTD, FCID_QCTD},
    {FCID_SC54, FCID_QTSP, FCID_QTSP},
};

// ---- Information palette ------------------------------------------------------------------
constexpr COLOR acInfoPaletteBlueBackground[4] = {0x2815, 0x7BFF, 0x8410, 0xFFFF};
// All three tables are loaded into the same four colour indices, so a position must keep its role
// in each of them.
constexpr COLOR acInfoPaletteBlackBackground[4] = {0x0000, 0x5AF5, 0x4208, 0xFFFF};
constexpr COLOR acInfoPaletteWhiteBackground[4] = {0xFFFF, 0xA510, 0x4208, 0x0000};

// ---- Menus --------------------------------------------------------------------------------
const MENU_TEXT s_apReadoutOptionTexts[] = {Boxes, Overlay, Off};
// Paired with the texts by position: choosing "Boxes" stores DATA_BOXES_ON. The same holds for the
// two pairs below.
const U32 s_au32ReadoutOptionValues[] = {DATA_BOXES_ON, DATA_BOXES_OVERLAY, DATA_BOXES_OFF};
const MENU_TEXT s_apDigitsTexts[] = {Small_tenths, Large_tenths, No_tenths};
const U32 s_au32DigitsValues[] = {SMALL_TENTHS, LARGE_TENTHS, NO_TENTHS};
const MENU_TEXT s_apDepthUnitTexts[] = {Meters, Feet, Fathoms};
const U32 s_au32DepthUnitValues[] = {U_METRES, U_FEET, U_FATHOMS};
const MENU_TEXT s_apSonarSlotLabels[] = {Readout_1, Readout_2, Readout_3, Readout_4, Readout_5};
const MENU_TEXT s_apNavSlotLabels[] = {Nav_Readout_1, Nav_Readout_2, Nav_Readout_3, Nav_Readout_4,
                                       Nav_Readout_5};

// The attribute holds because the reset is not expected to come back; vStart relies on it and has
// no path for continuing.
[[noreturn]] void vFatal(U32 u32Line, const char* pcText) {
  ERROR_error(__FILE__, u32Line, pcText);
  U_RESET_vReset(FALSE, FALSE);
}

// Fails when the item cannot be fetched or, unless bNeedValid is false, when its value is not
// valid. Callers that ignore the result preset *pu32 with their fallback.
bool bFetchU32(FOURCHARID id, U32* pu32, bool bNeedValid = true) {
  BOOLEAN bValid = FALSE;
  return H_DATABASE_bFetchU32(id, pu32, &bValid, nullptr) && (bValid || !bNeedValid);
}

bool bIceMode() { return T_INFO_bFCIDNonZero(FCID_SICE); }

// The text of a message in the current language.
const char* pcText(MENU_TEXT pMessage) { return pMessage[nCurrentLanguage()]; }

// The limit is in bytes, so languages with two-byte text get 20 instead of 10. Texts that agree in
// their first 10 characters count as equal, and the insertion rule then decides their order.
S32 s32Compare(MENU_TEXT a, MENU_TEXT b) {
  const U32 u32Bytes = U_WSTRING_bIsUnicodeLanguage() ? 2 * SORT_CHARACTERS : SORT_CHARACTERS;
  return U_WSTRING_s32w_strncmp(pcText(a), pcText(b), u32Bytes);
}

// Inserts after every entry whose text is not greater than the new one's (stable).
void vInsertSorted(ChoiceList& list, MENU_TEXT pText, U32 u32Id) {
  // A full list drops the new entry silently. The test also keeps the shift below inside the
  // arrays, since it writes to index count.
  if (list.count >= INFO_MAX_CHOICES) return;
  U32 u32At = 0;
  while (u32At < list.count && s32Compare(list.texts[u32At], pText) <= 0) ++u32At;
  // Runs from the end downwards so that no entry is overwritten before it has been copied.
  for (U32 i = list.count; i > u32At; --i) {
    list.texts[i] = list.texts[i - 1];
    list.ids[i] = list.ids[i - 1];
  }
  list.texts[u32At] = pText;
  list.ids[u32At] = u32Id;
  ++list.count;
}

// "Off" and every named item beginning with the letter, ordered by text.
U32 vFetchAllBeginningWith(BYTE cLetter, ChoiceList& list) {
  // "Off" is sorted by its text like any other choice, so it need not come first. Its id 0 is what
  // T_INFO_bFCIDIsValidSelection rejects as an empty slot.
  list.count = 0;
  vInsertSorted(list, Off, 0);
  MULTI_FETCH_CONTROL_STRUCTURE control{};
  control.cMatch = cLetter;
  // The control structure carries the position from one fetch to the next, so one instance has to
  // serve the whole loop. The count is tested first, which ends the scan once the list is full.
  while (list.count < INFO_MAX_CHOICES && H_DATABASE_bFetchNextBeginningWith(&control)) {
    // An item without a text has nothing to show in a menu.
    if (control.extras.ppcText == nullptr) continue;
    vInsertSorted(list, control.extras.ppcText, control.id);
  }
  return list.count;
}

// The Q list with every B entry merged in; a B entry whose id meets an equal id at its
// place is dropped (the second "Off"). The merged list is cut at 50 entries.
void vMergeLists() {
  // Starts from the complete Q list, so it is the B entries that are cut at the limit. With 30 Q
  // and 25 B entries that share only "Off", 24 would be added; the loop stops at 50, after 20 of
  // them.
  ChoiceList& merged = s_aBox[INFO_CHOICES_B_PLUS_Q];
  merged = s_aBox[INFO_CHOICES_Q];
  const ChoiceList& b = s_aBox[INFO_CHOICES_B];
  for (U32 k = 0; k < b.count && merged.count < INFO_MAX_CHOICES; ++k) {
    U32 u32At = 0;
    while (u32At < merged.count && s32Compare(b.texts[k], merged.texts[u32At]) > 0) ++u32At;
    // Only the entry at the insertion place is compared. Both lists hold "Off" with id 0, so the
    // second one stops at the first and is skipped. With equal texts but different ids, the B
    // entry goes in front.
    if (u32At < merged.count && merged.ids[u32At] == b.ids[k]) continue;
    for (U32 i = merged.count; i > u32At; --i) {
      merged.texts[i] = merged.texts[i - 1];
      merged.ids[i] = merged.ids[i - 1];
    }
    merged.texts[u32At] = b.texts[k];
    merged.ids[u32At] = b.ids[k];
    ++merged.count;
  }
}

// PALETTE2 selects the blue table and PALETTE3 the black one; any other value gets the white one.
// The inverted boat icon goes with the two dark tables.
void vApplyPalette() {
  U32 u32Palette = 0;
  bFetchU32(FCID_SPAL, &u32Palette, false);
  const COLOR* pColors = acInfoPaletteWhiteBackground;
  BOOLEAN bInverted = FALSE;
  if (u32Palette == PALETTE2) {
    pColors = acInfoPaletteBlueBackground;
    bInverted = TRUE;
  } else if (u32Palette == PALETTE3) {
    pColors = acInfoPaletteBlackBackground;
    bInverted = TRUE;
  }
  COLOR_vSetColorTableSection(COLOR_INDEX_INFO, 4, pColors);
  s_bUseInvertedXTEBoatIcon = bInverted;
}

void vReadDataBoxOption() {
  U32 u32 = DATA_BOXES_OVERLAY;
  // When the item cannot be fetched, the option in force is kept.
  if (bFetchU32(FCID_SDBO, &u32, false)) s_eDataBoxOption = static_cast<DATA_BOXES_OPTION>(u32);
}

// Called once per task run, under the s_bRunning test; unlike the slot menus, these are never
// taken down here.
void vRegisterRunMenus() {
  U_MENU_bRegisterMainSelectorMenu(Digits_Format, Setup, MENU_DIGITS_FORMAT, FCID_SFMT, 3, s_apDigitsTexts,
                                   s_au32DigitsValues, M_ADVANCED);
  U_MENU_bRegisterMainSelectorMenu(Units_Depth, Setup, MENU_UNITS_DEPTH, FCID_SUDP, 3, s_apDepthUnitTexts,
                                   s_au32DepthUnitValues, M_BASIC);
}

// The alarm's once-a-second check, registered at start-up (none: nothing is called).
std::atomic<T_INFO_SECOND_TICK> s_pfnSecondTick{nullptr};

void vBlinkTick() {
  // Loaded once into a local, so the pointer tested is the pointer called. The routine runs on
  // this task's thread, and a slow one delays the blink and the mailbox.
  if (const T_INFO_SECOND_TICK pfn = s_pfnSecondTick.load()) pfn();
  // One flip per tick of 1000 ms makes a full on-and-off cycle two seconds long. The flip precedes
  // the signal, so the redraw sees the new phase.
  s_bBlinkStateOn = s_bBlinkStateOn ? FALSE : TRUE;
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

void vHandleNewData(const MESSAGE_NEW_DATA* pMsg) {
  if (!s_bRunning) return;
  switch (pMsg->FourCharId) {
    case FCID_SPAL:
      vApplyPalette();
      break;
    case FCID_SDBO:
      s_eDataBoxOption = static_cast<DATA_BOXES_OPTION>(pMsg->dbValue.u32Val);
      break;
    case FCID_CCLO:
      s_bChirpLabelOn = pMsg->dbValue.u32Val != 0 ? TRUE : FALSE;
      break;
    case FCID_SICE:
      // The slot defaults differ between the modes, so they are written again with normal
      // priority. The lists follow, because the battery item's text depends on the mode as well.
      T_INFO_vSetDefaultSettings(TRUE);
      T_INFO_vUpdateInfoboxChoices();
      log_me("[%d]%s: ice mode change done", 895, "T_INFO_vHandleNewData");
      break;
    case FCID_SLNG:
      // The lists are ordered by text in the current language, so a new language needs a new sort
      // and not just new labels.
      T_INFO_vUpdateInfoboxChoices();
      U_FONTS_vSelectFontSet(pMsg->dbValue.u32Val);
      break;
    default:
      break;
  }
}

void vHandleMessage(GENERIC_MESSAGE* pMsg) {
  switch (pMsg->Cmd) {
    case CMD_ID_RESET_POS:
      T_INFO_vSetDefaultSettings(TRUE);
      break;
    case CMD_ID_RUN_SYSTEM:
      // A repeated CMD_ID_RUN_SYSTEM must not register the menus twice.
      if (!s_bRunning) {
        vRegisterRunMenus();
        T_INFO_vUpdateInfoboxChoices();
        // Its notices before now were dropped, and no unchanged write repeats them.
        s_bChirpLabelOn = T_INFO_bFCIDNonZero(FCID_CCLO);
        s_bRunning = TRUE;
      }
      // Tested apart from s_bRunning: if no timer was free the first time, the next
      // CMD_ID_RUN_SYSTEM tries again.
      if (s_pBlinkTimer == nullptr) {
        s_pBlinkTimer = L_TIMER_Allocate();
        if (s_pBlinkTimer != nullptr) L_TIMER_Start(s_pBlinkTimer, BLINK_PERIOD_MS, BLINK_PERIOD_MS, SEMA_TIMER_INFO);
      }
      break;
    case CMD_ID_NEW_DATA:
      vHandleNewData(reinterpret_cast<MESSAGE_NEW_DATA*>(pMsg));
      break;
    default:
      break;
  }
}

void vStart() {
  T_INFO_vResetTaskState();
  // A true result is taken to mean that the item existed already, so another task has claimed this
  // mailbox; that is fatal.
  if (H_DATABASE_bUpdateEverythingU32(FCID_TINF, M_INFO, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE))
    vFatal(__LINE__, "Somebody else registered the Info Task Maibox");
  // Done before the reads below, so that they find a value. The default priority sets this
  // start-up write apart from a forced factory reset.
  T_INFO_vSetDefaultSettings(FALSE);
  H_DATABASE_bRegisterForDataWithConditions(FCID_SLNG, M_INFO, TRUE, FALSE, FALSE);
  U32 u32 = 0;
  if (bFetchU32(FCID_SLNG, &u32, false)) U_FONTS_vSelectFontSet(u32);
  // Changes only: the sonar view writes the flag every frame, mostly unchanged. Subscribed
  // before the read, so a change between the two is not lost.
  H_DATABASE_bRegisterForDataWithConditions(FCID_CCLO, M_INFO, TRUE, FALSE, FALSE);
  s_bChirpLabelOn = T_INFO_bFCIDNonZero(FCID_CCLO);
  H_DATABASE_bRegisterForDataWithConditions(FCID_SDBO, M_INFO, TRUE, FALSE, FALSE);
  vReadDataBoxOption();
  H_DATABASE_bRegisterForDataWithConditions(FCID_SPAL, M_INFO, TRUE, FALSE, FALSE);
  vApplyPalette();
  H_DATABASE_bRegisterForDataWithConditions(FCID_SICE, M_INFO, TRUE, FALSE, FALSE);
  H_DATABASE_bUpdateEverythingU32(FCID_ITAW, 0, P_NORMAL, D_TIME, nullptr, DB_NEVER_STALE);
  // A box item holds the id of the item whose value it shows, here FCID_ITAW. The text Timer is
  // what lets a choice list accept it.
  H_DATABASE_bUpdateEverythingU32(FCID_BTAW, FCID_ITAW, P_NORMAL, D_FCID, Timer, DB_NEVER_STALE);
}

}  // namespace

// Forgets the blink timer without releasing it: timers of an ended task are freed from outside by
// L_TIMER_u32ReleaseAllOf. The second-tick routine is kept, as it is registered from elsewhere.
void T_INFO_vResetTaskState(void) {
  s_eDataBoxOption = DATA_BOXES_OVERLAY;
  s_bChirpLabelOn = FALSE;
  s_bBlinkStateOn = FALSE;
  s_bUseInvertedXTEBoatIcon = FALSE;
  s_bRunning = FALSE;
  s_bMenusRegistered = FALSE;
  s_pBlinkTimer = nullptr;
  for (ChoiceList& list : s_aBox) list = ChoiceList{};
}

// The mode is read once, so all ten slots get defaults from the same column even if ice mode
// changes meanwhile.
void T_INFO_vSetDefaultSettings(BOOLEAN bForceFactoryDefaults) {
  const U32 u32Priority = bForceFactoryDefaults ? P_NORMAL : P_DEFAULT_SETTING;
  const bool bIce = bIceMode();
  for (const SlotDefault& d : s_aSlotDefaults) {
    H_DATABASE_bUpdateEverythingU32(d.slot, bIce ? d.ice : d.normal, u32Priority, D_FCID, nullptr, DB_NEVER_STALE);
  }
  H_DATABASE_bUpdateEverythingU32(FCID_SDBO, DATA_BOXES_OVERLAY, u32Priority, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(FCID_SFMT, SMALL_TENTHS, u32Priority, D_UNKNOWN, nullptr, DB_NEVER_STALE);
}

BOOLEAN T_INFO_bBlinkState(void) { return s_bBlinkStateOn; }

// A null pointer switches the check off.
void T_INFO_vRegisterSecondTick(T_INFO_SECOND_TICK pfnTick) { s_pfnSecondTick = pfnTick; }

// A missing, invalid or zero item all give FALSE, so callers cannot tell them apart.
BOOLEAN T_INFO_bFCIDNonZero(FOURCHARID fcid) {
  U32 u32 = 0;
  return bFetchU32(fcid, &u32) && u32 != 0 ? TRUE : FALSE;
}

// Follows slot to box item: a slot holding FCID_BDEP is usable when it has type D_FCID and
// FCID_BDEP can be fetched. The validity flags are not consulted, so a box without a current value
// still counts.
BOOLEAN T_INFO_bFCIDIsValidSelection(FOURCHARID slot) {
  U32 u32Box = 0;
  DB_ATTRIBUTES attributes{};
  BOOLEAN bValid = FALSE;
  if (!H_DATABASE_bFetchU32(slot, &u32Box, &bValid, &attributes)) return FALSE;
  if (attributes.DataType != D_FCID || u32Box == 0) return FALSE;
  DB_DATA_TYPE value{};
  return H_DATABASE_bFetch(u32Box, &value, &bValid, nullptr);
}

BOOLEAN T_INFO_bNavigating(void) { return T_INFO_bFCIDNonZero(FCID_INIP); }

// Chosen afresh on each call, so a caller should not keep the pointer across a change of
// navigation state.
const FOURCHARID* T_INFO_pSlotListInForce(void) {
  return T_INFO_bNavigating() ? fcidSelectionNavigation : fcidSelectionSonar;
}

BOOLEAN T_INFO_bFCIDIsValidBoxSelection(S32 nBox) {
  // Index 5 is the closing 0 of the list, not a slot.
  if (nBox < 0 || nBox > 4) return FALSE;
  return T_INFO_bFCIDIsValidSelection(T_INFO_pSlotListInForce()[nBox]);
}

U8 T_INFO_u8ConvertAlphaVector(U32 u32AlphaVector) { return static_cast<U8>(u32AlphaVector & 0xFF); }

void T_INFO_vSetAlpha(U32 u32AlphaVector) { s_u8Alpha = T_INFO_u8ConvertAlphaVector(u32AlphaVector); }

U8 T_INFO_u8GetAlpha(void) { return s_u8Alpha; }

DATA_BOXES_OPTION T_INFO_eDataBoxOption(void) { return s_eDataBoxOption; }

BOOLEAN T_INFO_bChirpLabelOn(void) { return s_bChirpLabelOn; }

BOOLEAN T_INFO_bUseInvertedXTEBoatIcon(void) { return s_bUseInvertedXTEBoatIcon; }

// Gives 300 for views 22 and 65, and otherwise 160 or 0. View 21 with DATA_BOXES_ON and one usable
// slot gives 160; with the overlay option it gives 0. Views 151 to 153 skip the option test but
// still need a usable slot.
U32 T_INFO_u32XOrigin(void) {
  U32 u32View = 0;
  bFetchU32(FCID_CVEW, &u32View, false);
  const bool bIgnoresOption = u32View == 22 || u32View == 65 || (u32View >= 151 && u32View <= 153);
  if (!bIgnoresOption) {
    // Read from the data store instead of s_eDataBoxOption, so the result does not wait for this
    // task to handle the notice.
    U32 u32Option = DATA_BOXES_OVERLAY;
    if (!bFetchU32(FCID_SDBO, &u32Option, false) || u32Option != DATA_BOXES_ON) return 0;
  }
  if (u32View <= 6 || (u32View >= 60 && u32View <= 62) || u32View == 68 || (u32View >= 155 && u32View <= 159))
    return 0;
  if (u32View == 22 || u32View == 65) return 300;
  // One usable slot is enough to reserve the width.
  for (const FOURCHARID* p = T_INFO_pSlotListInForce(); *p != 0; ++p)
    if (T_INFO_bFCIDIsValidSelection(*p)) return 160;
  return 0;
}

// The pointers lead into the live lists, which the next rebuild rewrites, and the count fits them
// only until then. eList must be one of the three list values, as it is used as an index
// unchecked.
U32 T_INFO_u32GetChoices(INFO_CHOICE_LIST eList, const char* const* const** pppTexts, const U32** ppIds) {
  const ChoiceList& list = s_aBox[eList];
  if (pppTexts != nullptr) *pppTexts = list.texts.data();
  if (ppIds != nullptr) *ppIds = list.ids.data();
  return list.count;
}

void T_INFO_vUpdateInfoboxChoices(void) {
  if (!s_bMenusRegistered) {
    U_MENU_bRegisterMainSelectorMenu(Digital_Readouts, Setup, MENU_READOUTS_OPTION, FCID_SDBO, 3,
                                     s_apReadoutOptionTexts, s_au32ReadoutOptionValues, M_ADVANCED);
    vReadDataBoxOption();
    s_bMenusRegistered = TRUE;
  } else {
    // Removed before the arrays are refilled, because these menus were registered with pointers
    // into them.
    for (U32 i = 0; i < 5; ++i) {
      U_MENU_bUnregisterSubMenuItem(Select_Readouts, s_apSonarSlotLabels[i]);
      U_MENU_bUnregisterSubMenuItem(Select_Nav_Readouts, s_apNavSlotLabels[i]);
    }
  }
  // Outside DATA_BOXES_ON the slot menus move to the super-user level. On the first build the
  // option has just been read above, so the level matches the store.
  const MENU_USER_LEVEL eLevel = s_eDataBoxOption == DATA_BOXES_ON ? M_ADVANCED : M_SUPER_USER;
  U_MENU_bRegisterMainSubMenu(Select_Readouts, Setup, MENU_DIGITAL_READOUTS, nullptr, nullptr, nullptr, 0, eLevel);
  U_MENU_bRegisterMainSubMenu(Select_Nav_Readouts, Setup, MENU_DIGITAL_NAV_READOUTS, nullptr, nullptr, nullptr, 0,
                              eLevel);

  DB_DATA_TYPE battery{};
  battery.u32Val = FCID_IBAT;
  // Outside ice mode the battery box gets no text, and the scan passes over items without one.
  // This has to come before the 'B' scan below.
  const DB_ATTRIBUTES batteryAttributes = {D_FCID, bIceMode() ? Battery : nullptr, DB_NEVER_STALE};
  H_DATABASE_vReadOrSetDefault(FCID_BBAT, &battery, P_NORMAL, &batteryAttributes);

  vFetchAllBeginningWith('B', s_aBox[INFO_CHOICES_B]);
  vFetchAllBeginningWith('Q', s_aBox[INFO_CHOICES_Q]);
  // Needs both source lists finished, as it copies one and inserts the other.
  vMergeLists();

  const ChoiceList& b = s_aBox[INFO_CHOICES_B];
  const ChoiceList& bq = s_aBox[INFO_CHOICES_B_PLUS_Q];
  // Sonar slots offer the B items alone; navigation slots offer the merged list.
  for (U32 i = 0; i < 5; ++i) {
    U_MENU_bRegisterSubMenuSelectorMenu(s_apSonarSlotLabels[i], Select_Readouts, nullptr, MENU_PRIORITY_0 + i,
                                        fcidSelectionSonar[i], b.count, b.texts.data(), b.ids.data(), M_BASIC);
    U_MENU_bRegisterSubMenuSelectorMenu(s_apNavSlotLabels[i], Select_Nav_Readouts, nullptr, MENU_PRIORITY_0 + i,
                                        fcidSelectionNavigation[i], bq.count, bq.texts.data(), bq.ids.data(),
                                        M_BASIC);
  }
}

void T_INFO_vMain(void) {
  // The 0 ends the list of semaphores to wait for.
  const SEMA asWait[] = {SEMA_MBOX_INFO, SEMA_INFOBOX_UPDATE, SEMA_TIMER_INFO, 0};
  log_me("[%d]%s: LWP ID %ld", 347, "T_INFO_vMain", static_cast<long>(syscall(SYS_gettid)));
  vStart();
  for (;;) {
    const S32 s32Sema = L_SEMA_WaitMultiple(asWait);
    if (s32Sema == SEMA_TIMER_INFO) {
      vBlinkTick();
    } else if (s32Sema == SEMA_INFOBOX_UPDATE) {
      // A request that comes too early is not lost: the first CMD_ID_RUN_SYSTEM builds the lists
      // anyway.
      if (s_bRunning) T_INFO_vUpdateInfoboxChoices();
    } else if (s32Sema == SEMA_MBOX_INFO) {
      // Empties the mailbox on each wake-up, so messages that arrived together are handled in one
      // pass.
      while (void* pv = L_MBOX_Receive(M_INFO)) {
        vHandleMessage(static_cast<GENERIC_MESSAGE*>(pv));
        // Every message is freed here after handling, so a handler must copy what it wants to
        // keep.
        H_MEMORY_vDumpMail(pv);
      }
    }
  }
}
