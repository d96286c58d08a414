// Bluetooth remote task, key assignments and key actions: which remote view the current view
// and pane are, the assignment table behind the SK settings, the per-view action tables, and
// what +/-, the menu key and the mark hold do with them (single-centred menus stepped through
// the menu task, confirmation boxes, chart zoom). Runs on the remote task's thread.
#include <cstring>

#include "instruments/t_btremote_internal.h"
#include "lang_messages.h"
#include "system/h_database.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_tables.h"
#include "graphics/g_icons.h"
#include "ui/t_menu.h"
#include "screen/u_keyboard.h"

namespace {

// Key codes for MSG_KEY_CHANGE: the cursor code goes to the menu task together with a direction,
// the two zoom codes go to the navigation task.
constexpr U32 kUnitKeyCursor = 0x10;
constexpr U32 kZoomIn = 0x20;
constexpr U32 kZoomOut = 0x40;

// An item edit: {FALSE, none, item, confirmation, label, location, choice kind}.
constexpr REMOTE_KEY_ACTION Edit(FOURCHARID fcid, VISUAL_CONFIRMATION_TYPE eConf, MENU_TEXT pLabel,
                                 MENU_TEXT pLocation, U32 u32Kind) {
  // The initialisation is by position, so it must follow the field order of REMOTE_KEY_ACTION.
  return {FALSE, nullptr, fcid, eConf, pLabel, pLocation, u32Kind};
}
// A function action carries no item and no confirmation, so running it sets neither a menu label
// nor a box label.
constexpr REMOTE_KEY_ACTION Function(void (*pfn)(void), MENU_TEXT pLabel, MENU_TEXT pLocation) {
  return {TRUE, pfn, 0, VISUAL_CONF_NONE, pLabel, pLocation, MENU_CHOICES_NONE};
}
constexpr VISUAL_CONFIRMATION_TYPE kMenu = VISUAL_CONF_MENU;
constexpr VISUAL_CONFIRMATION_TYPE kBox = VISUAL_CONF_MESSAGEBOX;

// In all these tables the position of an entry is the value an SK setting selects it by, so
// inserting or reordering entries changes what existing settings mean. A last argument of 0 relies
// on a menu already registered under the label; any other value makes the remote register its own.
const REMOTE_KEY_ACTION s_KeyActionSonar2D_PlusMinus[] = {
    Edit(FCID_SSS2, kMenu, Sensitivity_Label, nullptr, 0),
    Edit(FCID_SSSP, kMenu, Chart_Speed, nullptr, MENU_CHOICES_CHART_SPEED),
    Edit(FCID_SSCL, kMenu, Surface_Clutter, Sonar, 0),
    Edit(FCID_SSMD, kMenu, Lower_Range, nullptr, 0),
    Edit(FCID_SSNF, kMenu, Noise_Filter, Sonar, MENU_CHOICES_NOISEFILTER),
};
const REMOTE_KEY_ACTION s_KeyActionSonar2D_Menu[] = {
    Edit(FCID_SSSV, kBox, Display_Frequency_2D, Sonar, 0),
    Edit(FCID_SSRW, kBox, LPW_Window, Sonar, 0),
    Edit(FCID_STVG, kBox, Pulsara_2D, Sonar, 0),
    Edit(FCID_SSEN, kBox, Sonar, nullptr, MENU_CHOICES_BOOLEAN),
    Edit(FCID_SSPL, kBox, Sonar_Colors, nullptr, 0),
    Edit(FCID_SSFI, kBox, Fishglyph_Plus, Sonar, 0),
};
const REMOTE_KEY_ACTION s_KeyActionSonarPV_PlusMinus[] = {
    Edit(FCID_SDSS, kMenu, Down_Sensitivity, nullptr, 0),
    Edit(FCID_SSSP, kMenu, Chart_Speed, nullptr, MENU_CHOICES_CHART_SPEED),
    Edit(FCID_SDSN, kMenu, Contrast_Label, nullptr, MENU_CHOICES_CONTRAST),
    Edit(FCID_SDSL, kMenu, Sharpness, nullptr, MENU_CHOICES_SHARPNESS),
    Edit(FCID_SSMD, kMenu, Lower_Range, nullptr, 0),
    Edit(FCID_SSNF, kMenu, Noise_Filter, Sonar, MENU_CHOICES_NOISEFILTER),
};
// Entry 1, the colours, is the default for the menu key and its hold in this view, see
// T_BTREMOTE_u32DefaultAssignment.
const REMOTE_KEY_ACTION s_KeyActionSonarPV_Menu[] = {
    Edit(FCID_SPVF, kBox, Imaging_Display_Frequency, Sonar, MENU_CHOICES_PVFREQ),
    Edit(FCID_SDSC, kBox, Imaging_Colors, nullptr, MENU_CHOICES_PVCOLOR),
    Edit(FCID_SSEN, kBox, Sonar, nullptr, MENU_CHOICES_BOOLEAN),
};
const REMOTE_KEY_ACTION s_KeyActionSonarFV_PlusMinus[] = {
    Edit(FCID_SSSS, kMenu, FV_Sensitivity, nullptr, 0),
    Edit(FCID_SSSP, kMenu, Chart_Speed, nullptr, MENU_CHOICES_CHART_SPEED),
    Edit(FCID_SSSN, kMenu, Contrast_Label, nullptr, MENU_CHOICES_CONTRAST),
    Edit(FCID_SSSL, kMenu, Sharpness, nullptr, MENU_CHOICES_SHARPNESS),
    Edit(FCID_SSSR, kMenu, FV_Range, nullptr, 0),
    Edit(FCID_SSNF, kMenu, Noise_Filter, Sonar, MENU_CHOICES_NOISEFILTER),
};
// Entry 1's item follows the view and pane (g_sBtRemote.fcidFvSide).
const REMOTE_KEY_ACTION s_KeyActionSonarFV_Menu[] = {
    Edit(FCID_SITM, kBox, Contour_Mode, nullptr, MENU_CHOICES_CONTOUR),
    Edit(FCID_SSWV, kBox, FV_Side, nullptr, MENU_CHOICES_FVSIDE),
    Edit(FCID_SFVF, kBox, Imaging_Display_Frequency, Sonar, MENU_CHOICES_FVFREQ),
    Edit(FCID_SSSC, kBox, Imaging_Colors, nullptr, MENU_CHOICES_PVCOLOR),
    Edit(FCID_SSEN, kBox, Sonar, nullptr, MENU_CHOICES_BOOLEAN),
};
// Entry 0 is the one function in the +/- tables: the zoom goes to the navigation task as key
// events instead of stepping a menu.
const REMOTE_KEY_ACTION s_KeyActionChartNav_PlusMinus[] = {
    Function(T_BTREMOTE_vChartZoom, Zoom, Chart),
    Edit(FCID_SNCR, kMenu, Casting_Rings, Nav_Tab, 0),
    Edit(FCID_SCSD, kMenu, Shaded_Depth, Chart, 0),
};
const REMOTE_KEY_ACTION s_KeyActionChartNav_Menu[] = {
    Edit(FCID_SCDL, kBox, Chart_Detail_Level, Chart, 0),
    Edit(FCID_SCOR, kBox, Chart_Orientation, Chart, 0),
    Edit(FCID_SNWP, kBox, Waypoint_Proximity_Flags, Nav_Tab, MENU_CHOICES_WPT_PROXIMITY_FLAG),
};
// Shared by all views. Entry 0 is also the fallback for an index out of range.
const REMOTE_KEY_ACTION s_KeyAction_MarkHold[] = {
    Function(T_BTREMOTE_vPowerOff, Power_Off, nullptr),
    Function(T_BTREMOTE_vMOB, MOB_Label, nullptr),
    Edit(FCID_SSEN, kBox, Sonar, nullptr, MENU_CHOICES_BOOLEAN),
};

// A null p always goes with n == 0; callers test either one to find that a view has no table.
struct ActionTable {
  const REMOTE_KEY_ACTION* p;
  U32 n;
};
// Takes the length from the array type, so the count cannot drift from the table when entries are
// added.
template <size_t N>
constexpr ActionTable Table(const REMOTE_KEY_ACTION (&a)[N]) {
  return {a, N};
}

// Per remote view 0..4; views from 5 up have none.
const ActionTable s_aPlusMinusTables[] = {Table(s_KeyActionSonar2D_PlusMinus), Table(s_KeyActionSonarPV_PlusMinus),
                                          Table(s_KeyActionSonarFV_PlusMinus), {nullptr, 0},
                                          Table(s_KeyActionChartNav_PlusMinus)};
// Must keep the same view order as s_aPlusMinusTables, since s_Lookup indexes both with the remote
// view.
const ActionTable s_aMenuTables[] = {Table(s_KeyActionSonar2D_Menu), Table(s_KeyActionSonarPV_Menu),
                                     Table(s_KeyActionSonarFV_Menu), {nullptr, 0}, Table(s_KeyActionChartNav_Menu)};

ActionTable s_Lookup(const ActionTable* pTables, REMOTE_KEY_VIEW eView) {
  // Keeps views without a table, such as REMOTE_VIEW_INVALID, from indexing beyond the five
  // entries.
  if (eView < REMOTE_VIEW_SONAR_2D || eView > REMOTE_VIEW_CHART_NAV) return {nullptr, 0};
  return pTables[eView];
}

// Row of the assignment table of a view digit of an SK id: 1 2D, 2 PV, 3 FV, 4 360, 5 chart
// COR, 6 chart, 7 radar.
constexpr REMOTE_KEY_VIEW s_aRowOfDigit[8] = {REMOTE_VIEW_INVALID,    REMOTE_VIEW_SONAR_2D,  REMOTE_VIEW_SONAR_PV,
                                              REMOTE_VIEW_SONAR_FV,   REMOTE_VIEW_SONAR_360, REMOTE_VIEW_CHART_COR,
                                              REMOTE_VIEW_CHART_NAV, REMOTE_VIEW_RADAR};

// Remote views of the split views: the pane that decides, the view in that pane, the other.
struct SplitView {
  LAYER_ID eView;
  SPLIT_WINDOW_TYPE ePane;
  REMOTE_KEY_VIEW eInPane;
  REMOTE_KEY_VIEW eOther;
};
// In SONAR_SIDEVIEW_AND_DOWN, for example, the keys act on FV while the left pane is current and
// on PV otherwise. REMOTE_VIEW_INVALID as the other view means that +/- and the menu key find no
// table in that pane.
constexpr SplitView s_aSplitViews[] = {
    {PLUMBVIEW_PLUS_2D_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW, REMOTE_VIEW_SONAR_PV, REMOTE_VIEW_SONAR_2D},
    {SONAR_SIDEVIEW_AND_DOWN, SPLIT_LEFT_WINDOW, REMOTE_VIEW_SONAR_FV, REMOTE_VIEW_SONAR_PV},
    {SONAR_SIDESCAN_PLUS_2D_PRIORITY, SPLIT_RIGHT_WINDOW, REMOTE_VIEW_SONAR_FV, REMOTE_VIEW_SONAR_2D},
    {PLUMBVIEW_PLUS_SIDESCAN_PLUS_2D_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW, REMOTE_VIEW_SONAR_FV, REMOTE_VIEW_SONAR_2D},
    {SONAR_PPI_PLUS_2D_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW, REMOTE_VIEW_SONAR_360, REMOTE_VIEW_SONAR_2D},
    {PLUMBVIEW_PLUS_SIDESCAN_VIEW_PRIORITY, SPLIT_LEFT_WINDOW, REMOTE_VIEW_SONAR_PV, REMOTE_VIEW_SONAR_FV},
    {FV_ON_TOP_AND_PV_ON_BOTTOM_VIEW_PRIORITY, SPLIT_LEFT_WINDOW, REMOTE_VIEW_SONAR_FV, REMOTE_VIEW_SONAR_PV},
    {FV_ON_TOP_AND_2D_PV_ON_BOTTOM_VIEW_PRIORITY, SPLIT_LEFT_WINDOW, REMOTE_VIEW_SONAR_FV, REMOTE_VIEW_SONAR_2D},
    {CHART_ON_LEFT_PLUS_FV_PV_ON_RIGHT_VIEW_PRIORITY, SPLIT_LEFT_WINDOW, REMOTE_VIEW_CHART_NAV, REMOTE_VIEW_SONAR_FV},
    {CHART_PLUS_SIDESCAN_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW, REMOTE_VIEW_CHART_NAV, REMOTE_VIEW_SONAR_FV},
    {CHART_PLUS_FV_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW, REMOTE_VIEW_CHART_NAV, REMOTE_VIEW_SONAR_FV},
    {CHART_PLUS_2D_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW, REMOTE_VIEW_CHART_NAV, REMOTE_VIEW_SONAR_2D},
    {CHART_PLUS_2D_ICE_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW, REMOTE_VIEW_CHART_NAV, REMOTE_VIEW_SONAR_2D},
    {CHART_PLUS_2D_PLUS_PLUMBVIEW_VIEW_PRIORITY, SPLIT_LEFT_WINDOW, REMOTE_VIEW_CHART_NAV, REMOTE_VIEW_SONAR_2D},
    {CHART_PLUS_FLASHER_ICE_VIEW_PRIORITY, SPLIT_LEFT_WINDOW, REMOTE_VIEW_CHART_NAV, REMOTE_VIEW_INVALID},
    {CHART_PLUS_DOWNRIGGER_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW, REMOTE_VIEW_CHART_NAV, REMOTE_VIEW_INVALID},
};

struct WholeView {
  LAYER_ID eView;
  REMOTE_KEY_VIEW eRemote;
};
// Views listed here map to one remote view whatever pane is current. This table is searched first,
// so a view entered in both tables would never reach its split entry.
constexpr WholeView s_aWholeViews[] = {
    {SONAR_VIEW_PRIORITY, REMOTE_VIEW_SONAR_2D},
    {MEGA_DIGIT_VIEW_PRIORITY, REMOTE_VIEW_SONAR_2D},
    {SONAR_2D_PLUS_PV_VIEW_PRIORITY, REMOTE_VIEW_SONAR_2D},
    {SONAR_2D_PLUS_FV_VIEW_PRIORITY, REMOTE_VIEW_SONAR_2D},
    {SONAR_ZOOM_VIEW_PRIORITY, REMOTE_VIEW_SONAR_2D},
    {SONAR_DUAL_BEAM_VIEW_PRIORITY, REMOTE_VIEW_SONAR_2D},
    {SONAR_ICE_VIEW_PRIORITY, REMOTE_VIEW_SONAR_2D},
    {SONAR_ZOOM_ICE_VIEW_PRIORITY, REMOTE_VIEW_SONAR_2D},
    {MEGA_DIGIT_ICE_VIEW_PRIORITY, REMOTE_VIEW_SONAR_2D},
    {SONAR_DUAL_BEAM_ICE_VIEW_PRIORITY, REMOTE_VIEW_SONAR_2D},
    {PLUMBVIEW_VIEW_PRIORITY, REMOTE_VIEW_SONAR_PV},
    {PV_PLUS_FV_VIEW_PRIORITY, REMOTE_VIEW_SONAR_PV},
    {SONAR_SIDEVIEW, REMOTE_VIEW_SONAR_FV},
    {SONAR_SIDE_PLUS_SIDE_VIEW_PRIORITY, REMOTE_VIEW_SONAR_FV},
    {PV_PLUS_FV_PLUS_SONAR_VIEW_PRIORITY, REMOTE_VIEW_SONAR_FV},
    {SONAR_PPI_DISPLAY_VIEW_PRIORITY, REMOTE_VIEW_SONAR_360},
    {SONAR_PPI_DISPLAY_HALF_VIEW_PRIORITY, REMOTE_VIEW_SONAR_360},
    {CHART_VIEW_PRIORITY, REMOTE_VIEW_CHART_NAV},
    {CHART_PLUS_BIRDS_EYE_VIEW_PRIORITY, REMOTE_VIEW_CHART_NAV},
    {BIRDS_EYE_VIEW_PRIORITY, REMOTE_VIEW_CHART_NAV},
    {CHART_ICE_VIEW_PRIORITY, REMOTE_VIEW_CHART_NAV},
};

// Posts a cursor event to the menu task, which steps the shown single-centred menu.
void s_vPostMenuCursor(KEY_STATE eState, CURSOR_POSITION eCursor) {
  // With FCID_TMNU at 0, which is also the fallback of the fetch, there is nothing to step and the
  // event is dropped.
  if (H_DATABASE_u32FetchOr(FCID_TMNU, 0) == 0) return;
  // Allocated without waiting: when memory is short the key event is lost, but the remote task is
  // not held up.
  auto* pMsg = static_cast<MSG_KEY_CHANGE*>(H_MEMORY_pvMallocNoWait(sizeof(MSG_KEY_CHANGE)));
  if (pMsg == nullptr) return;
  *pMsg = {};
  pMsg->Header.Cmd = CMD_ID_KEY_CHANGE;
  pMsg->key = kUnitKeyCursor;
  pMsg->state = eState;
  pMsg->count = 1;
  pMsg->cursor = eCursor;
  // From here on the message belongs to the mailbox; it is neither used nor freed by this
  // function.
  L_MBOX_Send(M_MENU, pMsg, NORMAL_PRIORITY, 0);
}

void s_vPostNavKey(U32 u32Key, KEY_STATE eState) {
  // Works like s_vPostMenuCursor, but without the FCID_TMNU condition and with no cursor
  // direction, because the key code alone says what to do.
  auto* pMsg = static_cast<MSG_KEY_CHANGE*>(H_MEMORY_pvMallocNoWait(sizeof(MSG_KEY_CHANGE)));
  if (pMsg == nullptr) return;
  *pMsg = {};
  pMsg->Header.Cmd = CMD_ID_KEY_CHANGE;
  pMsg->key = u32Key;
  pMsg->state = eState;
  pMsg->count = 1;
  L_MBOX_Send(M_NAV, pMsg, NORMAL_PRIORITY, 0);
}

void s_vActivate(const REMOTE_KEY_ACTION& a, MENU_TEXT pLabel, BOOLEAN bShown, BOOLEAN bLoop) {
  // An item with a choice kind gets a menu registered by the remote itself; the others activate
  // the menu already known by the label, in the tab a.pLocationMenuString names. With bShown FALSE
  // the menu works without being displayed.
  if (a.u32AddMenuIndex != MENU_CHOICES_NONE) {
    T_BTREMOTE_vAddUnhandledMenu(&a, bShown, bLoop);
  } else {
    U_MENU_vActivateSingleCenteredMenu(pLabel, g_sBtRemote.eCurrentView, bShown, bLoop, a.pLocationMenuString);
  }
}

// Affects only whether the values of the menu wrap around.
enum class KeyKind { PlusMinus, Menu, Mark };

// Steps 2 to 4: the labels, then the shown menu or the box with its hidden menu.
void s_vShowConfirmation(const REMOTE_KEY_ACTION& a, KeyKind eKind) {
  BTREMOTE_STATE& s = g_sBtRemote;
  // The labels double as state: they stay set until T_BTREMOTE_vClearVisualConfirmation and tell
  // later key presses that a confirmation is already up.
  if (a.eConf == VISUAL_CONF_MENU) s.pMenuString = a.pString;
  if (a.eConf == VISUAL_CONF_MESSAGEBOX) s.pMessageBoxString = a.pString;
  const bool bSonarOnOff = a.fcid == FCID_SSEN;
  // Activates the menu only once per confirmation. Further presses skip this branch and only step
  // the menu that is already there.
  if (s.pMenuString != nullptr && !s.bMenuActive) {
    // The menu key and the mark hold step in one direction only, so their values must wrap to
    // reach them all again. The +/- keys can go both ways and stop at the ends.
    const BOOLEAN bLoop = eKind == KeyKind::Menu || (eKind == KeyKind::Mark && bSonarOnOff) ? TRUE : FALSE;
    s_vActivate(a, s.pMenuString, TRUE, bLoop);
    s.bMenuActive = TRUE;
  } else if (s.pMessageBoxString != nullptr && s.pMessageBox.load() == nullptr) {
    const BOOLEAN bLoop = eKind == KeyKind::Menu || (eKind == KeyKind::Mark && bSonarOnOff) ? TRUE : FALSE;
    // The hidden menu does the stepping, and s_vStatement reads the box text from it through the
    // same label.
    s_vActivate(a, s.pMessageBoxString, FALSE, bLoop);
    auto* pBox = static_cast<CONF_MSG_BOX*>(H_MEMORY_pvMallocNoWait(sizeof(CONF_MSG_BOX)));
    if (pBox == nullptr) return;  // the label stays set: the next key action tries again
    // Leaves cStatement empty and terminated until the first draw fills it.
    std::memset(pBox, 0, sizeof *pBox);
    pBox->pTitle = s.pMessageBoxString;
    pBox->pTitleIcon = &confirm_icon;
    // Stored only after the title is set, because the draw callback picks up this pointer on
    // another thread. The layer is registered last, when the box is ready to draw.
    s.pMessageBox = pBox;
    U_VIEW_bRegisterLayer(T_BTREMOTE_vRenderMessageBox, INFO_BT_CONF_LAYER, USED_BY_ALL, 0, 0, TRUE, nullptr,
                          nullptr, nullptr);
  }
}

// The FV menu table's side entry edits the item of the current view and pane.
REMOTE_KEY_ACTION s_Resolve(const REMOTE_KEY_ACTION* pTable, U32 u32Index) {
  // Works on a copy, so the constant table keeps its placeholder item. The index must already be
  // checked, as nothing here tests it.
  REMOTE_KEY_ACTION a = pTable[u32Index];
  // Tied to the position of the FV_Side entry: if that entry moves in the table, this index must
  // move with it.
  if (pTable == s_KeyActionSonarFV_Menu && u32Index == 1) a.fcid = g_sBtRemote.fcidFvSide;
  return a;
}

// An index into a table of n entries; a damaged one falls back to the setting's default.
U32 s_u32Checked(U32 u32Index, U32 n, U32 u32Default) { return u32Index < n ? u32Index : (u32Default < n ? u32Default : 0); }

}  // namespace

// ---- Tables.

const REMOTE_KEY_ACTION* T_BTREMOTE_pPlusMinusTable(REMOTE_KEY_VIEW eView, U32* pu32Count) {
  // For a view without a table the count is 0 and the result null, so a caller can check an index
  // against the count alone.
  const ActionTable t = s_Lookup(s_aPlusMinusTables, eView);
  *pu32Count = t.n;
  return t.p;
}

const REMOTE_KEY_ACTION* T_BTREMOTE_pMenuTable(REMOTE_KEY_VIEW eView, U32* pu32Count) {
  const ActionTable t = s_Lookup(s_aMenuTables, eView);
  *pu32Count = t.n;
  return t.p;
}

const REMOTE_KEY_ACTION* T_BTREMOTE_pMarkHoldTable(U32* pu32Count) {
  *pu32Count = std::size(s_KeyAction_MarkHold);
  return s_KeyAction_MarkHold;
}

// SK23 and SK24 are the PV menu key and its hold; their default 1 selects Imaging_Colors, while
// the other settings start at entry 0.
U32 T_BTREMOTE_u32DefaultAssignment(FOURCHARID fcid) { return fcid == FCID_SK23 || fcid == FCID_SK24 ? 1 : 0; }

// ---- Views and assignments.

REMOTE_KEY_VIEW T_BTREMOTE_eActiveView(void) {
  const SPLIT_WINDOW_TYPE ePane = U_VIEW_eCurrentSplit();
  const LAYER_ID eView = g_sBtRemote.eCurrentView;
  // The current pane plays no part for these views, so they are settled before ePane is looked at.
  for (const WholeView& w : s_aWholeViews) {
    if (w.eView == eView) return w.eRemote;
  }
  for (const SplitView& v : s_aSplitViews) {
    if (v.eView == eView) return ePane == v.ePane ? v.eInPane : v.eOther;
  }
  // A view in neither table gives REMOTE_VIEW_INVALID, for which the table lookups return null and
  // the keys do nothing.
  return REMOTE_VIEW_INVALID;
}

void T_BTREMOTE_vSetSelected(U32 fcid, U32 u32Value) {
  auto& defs = g_sBtRemote.u32ViewKeyDefs;
  // The mark hold does not depend on the view, so its one setting is copied into the hold column
  // of every row.
  if (fcid == FCID_SK01) {
    U32 n = 0;
    T_BTREMOTE_pMarkHoldTable(&n);
    const U32 u32Index = s_u32Checked(u32Value, n, 0);
    for (auto& row : defs) row[kMarkHoldColumn] = u32Index;
    return;
  }
  if (FOURCHARID_CHAR(fcid, 0) != 'S' || FOURCHARID_CHAR(fcid, 1) != 'K') return;
  const char cView = FOURCHARID_CHAR(fcid, 2), cKey = FOURCHARID_CHAR(fcid, 3);
  // These limits keep cView - '0' within the eight entries of s_aRowOfDigit and leave '4' as the
  // only key for the default case below. Other ids are ignored without touching the assignments.
  if (cView < '1' || cView > '7' || cKey < '2' || cKey > '4') return;
  const REMOTE_KEY_VIEW eRow = s_aRowOfDigit[cView - '0'];
  U32 n = 0;
  // The third character picks the row and the fourth the key: 2 for +/-, 3 for the menu key, 4 for
  // its hold, the last two sharing one table. FCID_SK23 with a value of 7, for example, finds
  // three PV menu entries, falls back to default 1 and writes it to the menu column of the PV row.
  if (cKey == '2') {
    T_BTREMOTE_pPlusMinusTable(eRow, &n);
  } else {
    T_BTREMOTE_pMenuTable(eRow, &n);
  }
  // Rows without a table never index one; their values are kept as they are.
  const U32 u32Index = n == 0 ? u32Value : s_u32Checked(u32Value, n, T_BTREMOTE_u32DefaultAssignment(fcid));
  switch (cKey) {
    case '2':
      // Both keys get the same entry, so plus and minus change the same item in opposite
      // directions. T_BTREMOTE_vKeyPlusMinus reads only the plus column.
      defs[eRow][REMOTE_KEY_MINUS] = u32Index;
      defs[eRow][REMOTE_KEY_PLUS] = u32Index;
      break;
    case '3': defs[eRow][REMOTE_KEY_MENU] = u32Index; break;
    default: defs[eRow][kMenuHoldColumn] = u32Index; break;
  }
}

U32 T_BTREMOTE_u32Assignment(REMOTE_KEY_VIEW eView, U32 u32Column) {
  // Out-of-range arguments give 0, which cannot be told apart from a real assignment to entry 0.
  if (eView < 0 || eView >= REMOTE_VIEW_COUNT || u32Column >= kRemoteKeyColumns) return 0;
  return g_sBtRemote.u32ViewKeyDefs[eView][u32Column];
}

// ---- Key actions.

void T_BTREMOTE_vKeyPlusMinus(REMOTE_KEY_STATE eKeyState) {
  BTREMOTE_STATE& s = g_sBtRemote;
  const REMOTE_KEY_VIEW eView = T_BTREMOTE_eActiveView();
  U32 n = 0;
  const REMOTE_KEY_ACTION* pTable = T_BTREMOTE_pPlusMinusTable(eView, &n);
  // Must come before the assignment is read: a table exists only for views 0 to 4, so passing this
  // test also proves that eView is a valid row.
  if (pTable == nullptr) return;
  const REMOTE_KEY_ACTION a = s_Resolve(pTable, s_u32Checked(s.u32ViewKeyDefs[eView][REMOTE_KEY_PLUS], n, 0));
  // Any key other than plus counts as minus.
  const CURSOR_POSITION eCursor = s.eKey == REMOTE_KEY_PLUS ? CURSOR_EAST : CURSOR_WEST;
  if (eKeyState == REMOTE_KEY_PRESS) {
    // While a menu label is set the confirmation is left alone, so repeated presses go on stepping
    // the same menu.
    if (a.eConf != VISUAL_CONF_NONE && s.pMenuString == nullptr) s_vShowConfirmation(a, KeyKind::PlusMinus);
    if (a.bAction) {
      // Called on the press only; a release never runs the function again.
      if (a.pfn != nullptr) a.pfn();
    } else {
      s_vPostMenuCursor(KEY_DOWN, eCursor);
    }
  } else {
    s_vPostMenuCursor(KEY_UP, eCursor);
    // Started at the release and not at the press, so the confirmation time does not begin while
    // the key is still held.
    T_BTREMOTE_vStartTimer(SEMA_TIMER_BT_CONF);
  }
}

void T_BTREMOTE_vKeyMenu(REMOTE_KEY_VIEW eView, U32 u32Option) {
  U32 n = 0;
  const REMOTE_KEY_ACTION* pTable = T_BTREMOTE_pMenuTable(eView, &n);
  if (pTable == nullptr) return;
  const REMOTE_KEY_ACTION a = s_Resolve(pTable, s_u32Checked(u32Option, n, 0));
  // Comes before the cursor events, because the menu must be active for them to step it. The first
  // press therefore shows the confirmation and also changes the value.
  s_vShowConfirmation(a, KeyKind::Menu);
  if (a.bAction) {
    if (a.pfn != nullptr) a.pfn();
  } else {
    // Press and release are posted together, so one call makes one complete step whatever the
    // physical key does afterwards.
    s_vPostMenuCursor(KEY_DOWN, CURSOR_EAST);
    s_vPostMenuCursor(KEY_UP, CURSOR_EAST);
  }
  T_BTREMOTE_vStartTimer(SEMA_TIMER_BT_CONF);
}

void T_BTREMOTE_vKeyMark(U32 u32Option) {
  U32 n = 0;
  const REMOTE_KEY_ACTION* pTable = T_BTREMOTE_pMarkHoldTable(&n);
  // No s_Resolve is needed, as only the FV menu table has an entry whose item varies. The table is
  // never null, so there is no check for that either.
  const REMOTE_KEY_ACTION a = pTable[s_u32Checked(u32Option, n, 0)];
  s_vShowConfirmation(a, KeyKind::Mark);
  if (a.bAction) {
    if (a.pfn != nullptr) a.pfn();
  } else {
    s_vPostMenuCursor(KEY_DOWN, CURSOR_EAST);
    s_vPostMenuCursor(KEY_UP, CURSOR_EAST);
  }
  // Power off and MOB show no confirmation, so there is nothing to take down later and the timer
  // is not started for them.
  if (a.eConf == VISUAL_CONF_MESSAGEBOX) T_BTREMOTE_vStartTimer(SEMA_TIMER_BT_CONF);
}

void T_BTREMOTE_vAddUnhandledMenu(const REMOTE_KEY_ACTION* pAction, BOOLEAN bDisplayMenu, BOOLEAN bLoopValues) {
  // The lists are static so that the pointers handed to the menu registration stay valid after
  // this function returns. Names and values are paired by position: the fourth noise choice,
  // High_1, stores 75.
  static const MENU_TEXT s_aOffOn[] = {Off, On};
  static const U32 s_aOffOnValues[] = {0, 1};
  static const MENU_TEXT s_aSharpness[] = {Off, Low, Med, High};
  static const U32 s_aSharpnessValues[] = {0, 1, 2, 3};
  static const MENU_TEXT s_aNoise[] = {Off, Low, Medium, High_1, High_2, High_3};
  static const U32 s_aNoiseValues[] = {0, 25, 50, 75, 100, 125};
  static const MENU_TEXT s_aFlags[] = {Hidden, Visible};
  static const U32 s_aFlagValues[] = {0, 1};
  static const MENU_TEXT s_aSide[] = {Left, Both_Choice, Right};
  // The values do not follow the display order: stepping from Left through Both_Choice to Right
  // stores 1, 3, 2.
  static const U32 s_aSideValues[] = {1, 3, 2};
  static const MENU_TEXT s_aPalettes[] = {Palette_1, Palette_2, Palette_3, Palette_4,  Palette_5,  Palette_6,
                                          Palette_7, Palette_8, Palette_9, Palette_10, Palette_11, Palette_12};
  // The stored value differs from the position: Palette_1 stores 5 and Palette_4 stores 4. The
  // confirmation box looks names up by selector index, so s_aPalettes must keep the order of
  // SIColors in the drawing file.
  static const U32 s_aPaletteValues[] = {5, 6, 7, 4, 3, 1, 2, 8, 9, 10, 11, 12};
  static const MENU_TEXT s_aFrequencies[] = {Freq_455_kHz, Freq_800_kHz};
  // Here the stored value is itself an item id, not a number to count with.
  static const U32 s_aFrequencyValues[] = {FCID_SSF4, FCID_SSF5};
  static const MENU_LIMITS s_aContrast[] = {{U_NONE, 1.0f, 20.0f, 1.0f}};
  static const MENU_LIMITS s_aChartSpeed[] = {{U_NONE, 1.0f, 10.0f, 1.0f}};
  if (pAction == nullptr) return;
  // The menu is registered under the action's label, the same name that
  // T_BTREMOTE_vClearVisualConfirmation later uses to unregister it.
  const MENU_TEXT pName = pAction->pString;
  const FOURCHARID id = pAction->fcid;
  // The count n applies to both lists and is written by hand in each case below, so it must be
  // changed along with the arrays.
  auto selector = [&](const MENU_TEXT* pList, const U32* pValues, U32 n) {
    U_MENU_bRegisterSingleCenteredMenuSelectorMenu(pName, id, n, pList, pValues, bDisplayMenu, bLoopValues);
  };
  auto slider = [&](const MENU_LIMITS* pLimits) {
    U_MENU_bRegisterSingleCenteredMenuSliderMenu(pName, id, pLimits, nullptr, nullptr, nullptr, bDisplayMenu,
                                                 bLoopValues);
  };
  switch (pAction->u32AddMenuIndex) {
    case MENU_CHOICES_BOOLEAN:
    case MENU_CHOICES_CONTOUR: selector(s_aOffOn, s_aOffOnValues, 2); break;
    case MENU_CHOICES_CONTRAST: slider(s_aContrast); break;
    case MENU_CHOICES_SHARPNESS: selector(s_aSharpness, s_aSharpnessValues, 4); break;
    case MENU_CHOICES_NOISEFILTER: selector(s_aNoise, s_aNoiseValues, 6); break;
    case MENU_CHOICES_WPT_PROXIMITY_FLAG: selector(s_aFlags, s_aFlagValues, 2); break;
    case MENU_CHOICES_FVSIDE: selector(s_aSide, s_aSideValues, 3); break;
    case MENU_CHOICES_PVCOLOR: selector(s_aPalettes, s_aPaletteValues, 12); break;
    case MENU_CHOICES_PVFREQ:
    case MENU_CHOICES_FVFREQ: selector(s_aFrequencies, s_aFrequencyValues, 2); break;
    case MENU_CHOICES_CHART_SPEED: slider(s_aChartSpeed); break;
    // Choice kinds without a case here, such as MENU_CHOICES_360RANGE, register no menu.
    default: break;
  }
}

void T_BTREMOTE_vClearVisualConfirmation(void) {
  BTREMOTE_STATE& s = g_sBtRemote;
  // The pairing-complete box shares the layer and timer with the confirmations but has no menu and
  // no allocated box, so it is taken down here and the rest is skipped. The flag is cleared last,
  // so a draw before the layer goes still shows that box.
  if (s.bSyncComplete) {
    T_BTREMOTE_vCancelTimer(SEMA_TIMER_BT_CONF);
    U_VIEW_bUnRegisterLayer(INFO_BT_CONF_LAYER);
    s.bSyncComplete = false;
    return;
  }
  // Held across the whole teardown, because T_BTREMOTE_vRenderMessageBox uses the box under the
  // same mutex on the view task's thread.
  L_MUTEX_LockWait(RES_BT_REMOTE);
  T_BTREMOTE_vCancelTimer(SEMA_TIMER_BT_CONF);
  U_VIEW_bUnRegisterLayer(INFO_BT_CONF_LAYER);
  if (s.pMenuString != nullptr) {
    T_MENU_vDoRemoveSingleCenteredMenu();
    // The label is the menu's name, so it must be used here before it is cleared. Resetting
    // bMenuActive as well lets the next press activate a menu again.
    U_MENU_bUnregisterSingleCenteredMenu(s.pMenuString);
    s.pMenuString = nullptr;
    s.bMenuActive = FALSE;
  }
  // Not an alternative to the block above: a menu and a box can both be up, for instance when the
  // menu key is pressed while a +/- menu is shown, and one call removes both.
  if (CONF_MSG_BOX* pBox = s.pMessageBox.load()) {
    T_MENU_vDoRemoveSingleCenteredMenu();
    if (s.pMessageBoxString != nullptr) U_MENU_bUnregisterSingleCenteredMenu(s.pMessageBoxString);
    // The shared pointer is cleared before the memory is freed, so a draw that gets the mutex
    // afterwards finds null and draws no box.
    s.pMessageBox = nullptr;
    H_MEMORY_vFree(pBox);
    s.pMessageBoxString = nullptr;
  }
  L_MUTEX_Unlock(RES_BT_REMOTE);
  s.eLastKey = REMOTE_KEY_NONE;
}

void T_BTREMOTE_vChartZoom(void) {
  // Reads the key from the task state, since actions take no arguments; eKey must therefore be set
  // before the action runs. Anything but plus zooms out.
  const U32 u32Key = g_sBtRemote.eKey == REMOTE_KEY_PLUS ? kZoomIn : kZoomOut;
  s_vPostNavKey(u32Key, KEY_DOWN);
  // The release follows at once, so each press of the remote key gives one complete zoom key
  // stroke and holding it does not keep the zoom key down.
  s_vPostNavKey(u32Key, KEY_UP);
}
