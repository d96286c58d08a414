// Menu task (task 15): publishes its mailbox in TMNU, follows the items that change what the
// menus show (CUSR, CVEW, CVAS, SLNG, SBMO, SDBO), takes the menu requests and the key
// events routed to it, and closes menus. Each message is handled with RES_MENU held; the
// lists, navigation, keys and language are their own modules over the one menu state.
#include "ui/t_menu.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "drivers/h_control.h"
#include "lang_messages.h"
#include "screen/u_keyboard.h"
#include "system/error.h"
#include "system/h_database.h"
#include "system/lm_log.h"
#include "system/model.h"
#include "system/u_reset.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "tasklayer/l_task.h"
#include "ui/t_menukeys.h"
#include "ui/t_menulang.h"
#include "ui/t_menulist.h"
#include "util/u_wstring.h"

namespace {

// CUSR (the mode in use) and SUSR (the mode saved for the next run) hold these two values;
// s_vShutdown folds anything other than kUserCustom back to kUserBasic.
constexpr U32 kUserBasic = 1;
constexpr U32 kUserCustom = 2;
constexpr U32 kRunStateShopDemo = 6;
constexpr S32 kDataBoxColumnOn = 2;
constexpr S32 kBirdsEyeMenuOffset = 38;
constexpr TICKS kExitKeyHoldMs = 400;
constexpr U32 kCloseKeys = 0xFB92;  // VIEW, CURSOR and 0x80..0x8000 but 0x400; not MENU, not EXIT
// This is kCloseKeys plus bit 0x0008 (0xFB92 | 0x0008 = 0xFB9A). The single-centred closing
// releases the whole mask at once and starts no exit timer.
constexpr U32 kCloseSingleKeys = 0xFB9A;
constexpr MENU_TEXT kUserModeChoices[] = {Angler, Custom};
// Paired by index with kUserModeChoices: Angler stores 1 and Custom stores 2. Keep both arrays in
// the same order and of the length passed in s_vRunSystem.
constexpr U32 kUserModeValues[] = {kUserBasic, kUserCustom};

}  // namespace

// The single menu state, shared by the menu task, the draw callbacks on the view task and tasks
// that close menus. s_vStart overwrites it in place, so a pointer to it stays valid across a
// restart of the task.
static MENU_STATE s_state;

// Hands out the address without locking; the caller must hold RES_MENU for as long as it reads or
// writes through the pointer.
MENU_STATE* T_MENU_pState(void) { return &s_state; }

// Filled at start-up (the composition root), before the tasks run.
static MENU_NAV_HOOKS s_sNavHooks{};

// The table is copied, so the caller's struct need not outlive the call. No lock is taken here.
void T_MENU_vRegisterNavHooks(const MENU_NAV_HOOKS* pHooks) {
  s_sNavHooks = pHooks != nullptr ? *pHooks : MENU_NAV_HOOKS{};
}

// An empty entry or an unknown eHook leaves pfn null and nothing is called. Several callers hold
// RES_MENU at this point, so a hook must not wait for another task that needs that mutex.
void T_MENU_vCallNavHook(MENU_NAV_HOOK eHook) {
  void (*pfn)(void) = nullptr;
  switch (eHook) {
    case MENU_NAV_CLEAR_GO_TO_MENU: pfn = s_sNavHooks.pfnClearGoToMenu; break;
    case MENU_NAV_CLOSE_WAYPOINT_MANAGER: pfn = s_sNavHooks.pfnCloseWaypointManager; break;
    case MENU_NAV_GO_TO_WAYPOINT: pfn = s_sNavHooks.pfnGoToWaypointInMenu; break;
  }
  if (pfn != nullptr) pfn();
}

// Tells T_MENU_vDoRemoveMenus whether it may start the exit timer, whose semaphore is waited on by
// the menu task's loop.
static BOOLEAN s_bOnMenuTask() { return L_TASK_GetID(pthread_self()) == MENUTASK; }

// ---- The host control channel's "menu NAME" answer (tools/unitctl menu): the count of
// main-menu rows titled NAME, then the English title of each row of every sub-menu named NAME.

static bool s_bTitled(MENU_TEXT p, const std::string& name) {
  // The comparison uses the English text whatever language is shown, so a host command works in
  // each language. A missing title or missing English text never matches.
  return p != nullptr && p[LANGUAGE_ENGLISH] != nullptr && name == p[LANGUAGE_ENGLISH];
}

// "menu @highlight": the open menu (ACTIVE_MENU), the main menu's tab, the highlighted row and
// the highlighted choice of its open choice list, in English ("-" for none), so that a test
// walks to a row by its title, not by a position.
static std::string s_sDescribeHighlight() {
  const MENU_STATE& s = s_state;
  const auto english = [](MENU_TEXT p) {
    return p != nullptr && p[LANGUAGE_ENGLISH] != nullptr ? std::string(p[LANGUAGE_ENGLISH]) : std::string("-");
  };
  std::string tab = "-";
  if (s.activeTab >= 0 && s.activeTab < NUM_TAB_PRIORITIES) tab = english(s.mainMenuTabs[s.activeTab].pTabTitle);
  std::string row = "-";
  std::string choice = "-";
  // Entries of activeMenuList count only below numActiveMenuItems, so the index is checked at both
  // ends before the row is read.
  if (s.bMenuItemActive && s.activeMenuItemIndex >= 0 && s.activeMenuItemIndex < s.numActiveMenuItems) {
    const MENU_ITEM* p = s.activeMenuList[s.activeMenuItemIndex];
    row = english(p->pMenuTitle);
    // While a choice list is open, the row's value holds the index of the highlighted choice; it
    // is checked against numberChoices before use.
    const U32 k = p->value.u32Val;
    if ((p->control == M_SUB_MENU || p->control == M_SUB_MENU_HOT) && p->parameters.subMenu.bIsActive &&
        p->parameters.subMenu.pSubMenuChoices != nullptr && k < p->parameters.subMenu.numberChoices) {
      choice = english(p->parameters.subMenu.pSubMenuChoices[k]);
    } else if ((p->control == M_ACTION_LIST || p->control == M_ACTION_LIST_SHRUNKEN) &&
               p->parameters.actionList.bIsActive && p->parameters.actionList.pActionListChoices != nullptr &&
               k < p->parameters.actionList.numberChoices) {
      choice = english(p->parameters.actionList.pActionListChoices[k]);
    }
  }
  // Four lines in fixed order: kind as a number, tab, row, choice. With no active row the last two
  // are both "-", so the host can still split the answer by line.
  return std::to_string(static_cast<int>(s.activeMenu)) + "\n" + tab + "\n" + row + "\n" + choice + "\n";
}

// Runs as the handler of the host's "menu" command and takes RES_MENU itself, because the lists
// can change on the menu task. The answer is built as a string of its own, so nothing in it points
// into the state after the unlock.
static std::string s_sDescribeMenu(const std::string& name) {
  if (name == "@highlight") {
    L_MUTEX_LockWait(RES_MENU);
    std::string answer = s_sDescribeHighlight();
    L_MUTEX_Unlock(RES_MENU);
    return answer;
  }
  std::string rows;
  int nTabRows = 0;
  L_MUTEX_LockWait(RES_MENU);
  for (const MENU_TAB& t : s_state.mainMenuTabs) {
    if (t.pTabTitle == nullptr) continue;
    // Each match adds 1, over the rows of all titled tabs; a name found nowhere gives "0" and no
    // rows.
    for (const MENU_ITEM* p = t.pFirstItem; p != nullptr; p = p->pNextMenu) nTabRows += s_bTitled(p->pMenuTitle, name);
  }
  for (const SUB_MENU& m : s_state.subMenus) {
    // Registered sub-menus that share the name all contribute, their rows following one another.
    if (!m.menuRegistered || !s_bTitled(m.pSubMenuName, name)) continue;
    for (const MENU_ITEM* p = m.pFirstItem; p != nullptr; p = p->pNextMenu) {
      if (p->pMenuTitle != nullptr && p->pMenuTitle[LANGUAGE_ENGLISH] != nullptr)
        rows += std::string(p->pMenuTitle[LANGUAGE_ENGLISH]) + "\n";
    }
  }
  L_MUTEX_Unlock(RES_MENU);
  return std::to_string(nTabRows) + "\n" + rows;
}

// ---- Closing.

static void s_vUnregisterMenuLayers() {
  // The four layers are dropped whichever menu is open, so a closing does not depend on the
  // current kind.
  for (LAYER_ID layer : {CONFIRM_MENU_LAYER, SUB_MENU_LAYER, MAIN_MENU_LAYER, EXPRESS_MENU_LAYER}) {
    U_VIEW_bUnRegisterLayer(layer);
  }
}

// Closes the choice list of the highlighted row and, in a hot menu, remembers that row.
static void s_vLeaveHighlightedRow() {
  MENU_STATE& s = s_state;
  if (s.activeMenu == EXPRESS_MENU && s.activeHotMenu >= 0 && s.activeHotMenu < MENU_NUM_HOT_MENUS) {
    s.hotMenus[s.activeHotMenu].lastUsedMenuItem = s.activeMenuItemIndex;
  }
  // With no rows shown there is no choice list to close, and activeMenuList must not be read.
  if (s.activeMenuItemIndex < 0 || s.activeMenuItemIndex >= s.numActiveMenuItems) return;
  MENU_ITEM* p = s.activeMenuList[s.activeMenuItemIndex];
  if (p->control == M_SUB_MENU || p->control == M_SUB_MENU_HOT) {
    p->parameters.subMenu.bIsActive = FALSE;
    // The value served as the index of the highlighted choice; clearing it keeps that index from
    // being left in the row after the list closes.
    p->value = {};
  } else if (p->control == M_ACTION_LIST || p->control == M_ACTION_LIST_SHRUNKEN) {
    p->parameters.actionList.bIsActive = FALSE;
    p->value = {};
  }
}

// Call it after s_vLeaveHighlightedRow, which still needs activeMenu and numActiveMenuItems. With
// TRUE both are kept, and the caller sets the new kind itself.
static void s_vClosedState(BOOLEAN bWillPopNewMenu) {
  MENU_STATE& s = s_state;
  s.repeatActive = FALSE;
  if (!bWillPopNewMenu) {
    T_MENU_vSetActiveMenu(NO_MENU);
    s.numActiveMenuItems = 0;  // nothing shown; the rows may go away while no menu is open
  }
  s.bConfirmActive = FALSE;
  // Forgets the trail of calling rows and menus together with the level, so the next menu starts
  // at level 0 with nothing to return to.
  for (MENU_ITEM*& p : s.subMenuCallingItem) p = nullptr;
  for (ACTIVE_MENU& e : s.callingMenu) e = NO_MENU;
  s.menuLevel = 0;
}

void T_MENU_vDoRemoveMenus(BOOLEAN bWillPopNewMenu) {
  MENU_STATE& s = s_state;
  s_vUnregisterMenuLayers();
  U_KEYBOARD_bUnregisterKeys(M_MENU, kCloseKeys);
  // EXIT stays for 400 ms so that a second EXIT after a closing is swallowed. The timer is
  // the menu task's own; a closing on another task lets EXIT go at once.
  if (s.pExitTimer != nullptr || !s_bOnMenuTask()) {
    U_KEYBOARD_bUnregisterKeys(M_MENU, KEY_BIT_EXIT);
  } else {
    // When the timer runs out, SEMA_TIMER_EXIT_KEY wakes T_MENU_vMain, and s_vExitTimerFired
    // releases EXIT. If no timer can be had, EXIT is released at once, since nothing would do so
    // later.
    s.pExitTimer = L_TIMER_Start(nullptr, kExitKeyHoldMs, 0, SEMA_TIMER_EXIT_KEY);
    if (s.pExitTimer == nullptr) U_KEYBOARD_bUnregisterKeys(M_MENU, KEY_BIT_EXIT);
  }
  s_vLeaveHighlightedRow();
  s_vClosedState(bWillPopNewMenu);
}

// s_vHandle calls this with RES_MENU already held, so the code relies on the mutex being lockable
// again by its owner.
void T_MENU_vRemoveMenus(void) {
  L_MUTEX_LockWait(RES_MENU);
  // The hook has to come before the closing, which sets the kind to NO_MENU and would hide that a
  // floating menu was open.
  if (s_state.activeMenu == FLOATING_MENU) T_MENU_vCallNavHook(MENU_NAV_CLEAR_GO_TO_MENU);
  if (!s_state.bQuickConfigMenuDisplayed) T_MENU_vDoRemoveMenus(FALSE);
  L_MUTEX_Unlock(RES_MENU);
}

// Does the same steps as T_MENU_vDoRemoveMenus, but with the wider key mask and without the 400 ms
// hold. The row is left before the state is cleared, because clearing sets the row count to 0.
void T_MENU_vDoRemoveSingleCenteredMenu(void) {
  L_MUTEX_LockWait(RES_MENU);
  s_vUnregisterMenuLayers();
  U_KEYBOARD_bUnregisterKeys(M_MENU, kCloseSingleKeys);
  s_vLeaveHighlightedRow();
  s_vClosedState(FALSE);
  L_MUTEX_Unlock(RES_MENU);
}

void T_MENU_vRemoveHotMenuListIfActive(MENU_TEXT pTitle) {
  L_MUTEX_LockWait(RES_MENU);
  MENU_STATE& s = s_state;
  // The title is compared by pointer, not by text, so the caller must pass the same text table
  // that the row was registered with.
  const BOOLEAN bOnlyRow = s.activeMenu == EXPRESS_MENU && !s.bShowMenuList && s.activeMenuItemIndex >= 0 &&
                           s.activeMenuItemIndex < s.numActiveMenuItems &&
                           s.activeMenuList[s.activeMenuItemIndex]->pMenuTitle == pTitle;
  if (bOnlyRow) T_MENU_vRemoveMenus();
  L_MUTEX_Unlock(RES_MENU);
}

// Passing TRUE lets the kind go straight from the old one to the new one, without NO_MENU in
// between. NO_MENU as the argument closes no layer or key; it just sets the kind.
void T_MENU_vUpdateActivateMenu(ACTIVE_MENU activeMenu) {
  L_MUTEX_LockWait(RES_MENU);
  if (activeMenu != NO_MENU) T_MENU_vDoRemoveMenus(TRUE);
  T_MENU_vSetActiveMenu(activeMenu);
  L_MUTEX_Unlock(RES_MENU);
}

// ---- Commands.

static U32 s_u32Fetch(FOURCHARID fcid, U32 u32Default, BOOLEAN* pbFound = nullptr) {
  U32 u32Value = 0;
  BOOLEAN bValid = FALSE;
  const BOOLEAN bFound = H_DATABASE_bFetchU32(fcid, &u32Value, &bValid, nullptr);
  if (pbFound != nullptr) *pbFound = bFound;
  // A missing entry gives the default. A caller that must tell it from a stored value passes
  // pbFound, as s_vRunSystem does.
  return bFound ? u32Value : u32Default;
}

// Saves the mode for s_vRunSystem to read at the next start: CUSR 2 is saved as 2, while a missing
// entry or any other number is saved as 1. Then it closes menus on the same terms as
// T_MENU_vRemoveMenus and gives back the MENU key.
static void s_vShutdown() {
  const U32 u32User = s_u32Fetch(FCID_CUSR, kUserBasic) == kUserCustom ? kUserCustom : kUserBasic;
  H_DATABASE_bUpdateValueU32(FCID_SUSR, u32User, P_NORMAL);
  if (s_state.activeMenu == FLOATING_MENU) T_MENU_vCallNavHook(MENU_NAV_CLEAR_GO_TO_MENU);
  if (!s_state.bQuickConfigMenuDisplayed) T_MENU_vDoRemoveMenus(FALSE);
  U_KEYBOARD_bUnregisterKeys(M_MENU, KEY_BIT_MENU);
}

// The readout rows of the Setup tab are for the custom mode while the data-box column is on,
// else for super users only.
static void s_vReadoutRowsLevel(S32 s32DataBoxOption) {
  const S32 i = T_MENU_s32FindTab(Setup);
  // Without a Setup tab there are no rows to change.
  if (i < 0) return;
  const MENU_USER_LEVEL eLevel = s32DataBoxOption == kDataBoxColumnOn ? M_ADVANCED : M_SUPER_USER;
  for (MENU_TEXT pTitle : {Select_Readouts, Select_Nav_Readouts}) {
    for (MENU_ITEM* p = s_state.mainMenuTabs[i].pFirstItem; p != nullptr; p = p->pNextMenu) {
      // Titles are matched by pointer, and the search stops at the first match for each title.
      if (p->pMenuTitle == pTitle) {
        p->activeLevel = eLevel;
        break;
      }
    }
    T_MENU_vUpdateActiveMenuList();
  }
}

// Handles the values this task registered for: CUSR in s_vRunSystem, the others in s_vStart. An id
// added here needs a registration there as well.
static void s_vNewData(const MESSAGE_NEW_DATA* pMsg) {
  switch (pMsg->FourCharId) {
    case FCID_SBMO: s_state.bBluetoothMobileOn = pMsg->dbValue.u32Val != 0; break;
    case FCID_CVEW:
      // The offset is 38 in the bird's eye view and 0 in others. It is set before the hot menu is
      // retargeted for the new view.
      s_state.s32MainMenuOffset = pMsg->dbValue.s32Val == BIRDS_EYE_VIEW_PRIORITY ? kBirdsEyeMenuOffset : 0;
      T_MENU_vRetargetHotMenu();
      break;
    case FCID_CVAS: T_MENU_vRetargetHotMenu(); break;
    case FCID_CUSR: T_MENU_vUpdateActiveMenuList(); break;
    case FCID_SLNG: T_MENU_vLanguageChanged(pMsg->dbValue.u32Val); break;
    case FCID_SDBO: s_vReadoutRowsLevel(pMsg->dbValue.s32Val); break;
    default: break;
  }
}

// Writing CUSR here does not filter the rows directly; the change reaches s_vNewData through the
// registration made in s_vRunSystem.
static void s_vResetPosition() {
  s_state.activeTab = T_MENU_s32FallbackTab();
  H_DATABASE_bUpdateValueU32(FCID_CUSR, kUserBasic, P_NORMAL);
  T_MENU_vRemoveMenus();
}

static void s_vRunSystem() {
  BOOLEAN bFound = FALSE;
  U32 u32User = s_u32Fetch(FCID_SUSR, kUserBasic, &bFound);
  // Shop demo ignores the saved mode: SUSR 2 with CCST 6 gives CUSR 1, whereas SUSR 2 with another
  // run state gives 2.
  if (!bFound || s_u32Fetch(FCID_CCST, 0) == kRunStateShopDemo) u32User = kUserBasic;
  H_DATABASE_bUpdateValueU32(FCID_CUSR, u32User, P_NORMAL);
  H_DATABASE_bRegisterForDataWithConditions(FCID_CUSR, M_MENU, TRUE, FALSE, FALSE);
  // The MENU key is taken here and not in s_vStart, so it reaches this task from the run command
  // on, until s_vShutdown releases it.
  U_KEYBOARD_bRegisterKeys(M_MENU, KEY_BIT_MENU, KEY_DOWN, FALSE, FALSE, NOT_CURSOR_KEY, REGISTER_EXCLUSIVE);
  U_MENU_bRegisterMainSelectorMenu(User_Mode, Setup, MENU_USER_MODE, FCID_CUSR, 2, kUserModeChoices, kUserModeValues,
                                   M_BASIC);
}

// Runs on the menu task with RES_MENU held. Cmd alone decides which struct the message is cast to,
// so sender and case must agree on the type. The loop frees the message after the return, so a
// handler must not keep a pointer into it.
static void s_vHandle(GENERIC_MESSAGE* pMsg) {
  switch (pMsg->Cmd) {
    case CMD_ID_SHUTDOWN: s_vShutdown(); break;
    case CMD_ID_NEW_DATA: s_vNewData(reinterpret_cast<MESSAGE_NEW_DATA*>(pMsg)); break;
    case CMD_ID_RESET_POS: s_vResetPosition(); break;
    case CMD_ID_REGISTER_MENU_TAB: T_MENU_vRegisterTab(reinterpret_cast<MSG_ADD_MENU_TAB*>(pMsg)); break;
    case CMD_ID_REGISTER_MENU_ITEM: T_MENU_vRegisterItem(reinterpret_cast<MSG_ADD_MENU_ITEM*>(pMsg)); break;
    case CMD_ID_REGISTER_HOT_MENU: {
      const auto* p = reinterpret_cast<MSG_ADD_HOT_MENU*>(pMsg);
      T_MENU_vRegisterHotMenu(p->view, p->type);
      break;
    }
    case CMD_ID_REGISTER_INFO_MENU:
      T_MENU_vRegisterInfoMenu(reinterpret_cast<MSG_ADD_INFO_MENU*>(pMsg)->pInfoMenuName);
      break;
    case CMD_ID_REGISTER_FLOATING_MENU:
      T_MENU_vRegisterFloatingMenu(reinterpret_cast<MSG_ADD_FLOATING_MENU*>(pMsg));
      break;
    case CMD_ID_UNREGISTER_FLOATING_MENU:
      T_MENU_vUnregisterFloatingMenu(reinterpret_cast<MSG_MENU_NAME*>(pMsg)->pName);
      break;
    case CMD_ID_REGISTER_FLOATING_MENU_ITEM:
      T_MENU_vRegisterFloatingItem(reinterpret_cast<MSG_ADD_MENU_ITEM*>(pMsg));
      break;
    case CMD_ID_UNREGISTER_FLOATING_MENU_ITEM:
      T_MENU_vUnregisterFloatingItem(reinterpret_cast<MSG_REMOVE_MENU*>(pMsg));
      break;
    case CMD_ID_ACTIVATE_FLOATING_MENU:
      T_MENU_vActivateFloatingMenu(reinterpret_cast<MSG_MENU_NAME*>(pMsg)->pName);
      break;
    case CMD_ID_UNREGISTER_SINGLE_CENTERED_MENU:
      T_MENU_vUnregisterSingleCenteredMenu(reinterpret_cast<MSG_MENU_NAME*>(pMsg)->pName);
      break;
    case CMD_ID_REGISTER_SINGLE_CENTERED_MENU_ITEM:
      T_MENU_vRegisterSingleCenteredItem(reinterpret_cast<MSG_ADD_SINGLE_CENTERED_MENU_ITEM*>(pMsg));
      break;
    case CMD_ID_ACTIVATE_SINGLE_CENTERED_MENU:
      T_MENU_vActivateSingleCenteredMenu(reinterpret_cast<MSG_ACTIVATE_SINGLE_CENTERED_MENU*>(pMsg));
      break;
    case CMD_ID_UNREGISTER_MENU_TAB: T_MENU_vUnregisterTab(reinterpret_cast<MSG_MENU_NAME*>(pMsg)->pName); break;
    case CMD_ID_UNREGISTER_MENU_ITEM: T_MENU_vUnregisterItem(reinterpret_cast<MSG_REMOVE_MENU*>(pMsg)); break;
    case CMD_ID_ACTIVATE_INFO_MENU: T_MENU_vActivateInfoMenu(reinterpret_cast<MSG_ACTIVATE_INFO_MENU*>(pMsg)); break;
    case CMD_ID_ACTIVATE_HOT_MENU:
      T_MENU_vActivateSpecifiedHotMenu(reinterpret_cast<MSG_ACTIVATE_HOT_MENU*>(pMsg)->u32view);
      break;
    case CMD_ID_CLEAR_MENU:
      T_MENU_vRemoveMenus();
      T_MENU_vCallNavHook(MENU_NAV_CLOSE_WAYPOINT_MANAGER);
      break;
    // Just a flag: layers and keys stay registered, and the hot, sub and main draw callbacks
    // return early while it is set.
    case CMD_ID_HIDE_MENU: s_state.bMenuHidden = TRUE; break;
    case CMD_ID_RESTORE_MENU: s_state.bMenuHidden = FALSE; break;
    case CMD_ID_KEY_CHANGE: T_MENU_vKeyChange(reinterpret_cast<MSG_KEY_CHANGE*>(pMsg)); break;
    case CMD_ID_RUN_SYSTEM: s_vRunSystem(); break;
    default: break;  // CMD_ID_REGISTER_SUB_MENU and the rest
  }
}

// ---- Start and loop.

static void s_vStart() {
  // A true result is treated as a mailbox clash and leads to a reset, because requests would
  // otherwise go to another owner.
  if (H_DATABASE_bUpdateEverythingU32(FCID_TMNU, M_MENU, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE)) {
    ERROR_error(__FILE__, __LINE__, "Somebody else registered the Menu Task Maibox");
    U_RESET_vReset(FALSE, FALSE);
  }
  L_MUTEX_LockWait(RES_MENU);
  // Every start begins from the load state: no list, no open menu, no exit timer (a task started
  // again in the same process must not inherit what the earlier run left open).
  T_MENU_vInitLists();
  s_state = MENU_STATE{};
  // The assignment above wiped whatever the first call had written to s_state, so the lists are
  // set up once more on the fresh state.
  T_MENU_vInitLists();
  s_state.activeMenu = NO_MENU;
  s_state.activeMenuItemIndex = 0;
  s_state.bConfirmActive = FALSE;
  s_state.activeTab = SETUP_TAB_PRIORITY;
  // -1 means none is selected; the drawing code checks these indexes for being negative before it
  // uses them.
  s_state.activeHotMenu = -1;
  s_state.activeInfoMenu = -1;
  s_state.activeFloatingMenu = -1;
  U_WSTRING_vUpdateCurrentLanguage();
  for (FOURCHARID fcid : {FCID_SLNG, FCID_CVEW, FCID_CVAS}) {
    H_DATABASE_bRegisterForDataWithConditions(fcid, M_MENU, TRUE, FALSE, FALSE);
  }
  // Read once directly, so the flag is right before the first SBMO message arrives.
  s_state.bBluetoothMobileOn = s_u32Fetch(FCID_SBMO, 0) != 0;
  H_DATABASE_bRegisterForDataWithConditions(FCID_SBMO, M_MENU, TRUE, FALSE, TRUE);
  H_DATABASE_bUpdateEverythingS32(FCID_CMNU, NO_MENU, P_DEFAULT_SETTING, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  s_state.bIceModel = MODEL_bIceModel();
  H_DATABASE_bRegisterForDataWithConditions(FCID_SDBO, M_MENU, TRUE, FALSE, FALSE);
  L_MUTEX_Unlock(RES_MENU);
  // Comes last, when the state is complete and RES_MENU is free, because the handler can be called
  // from then on and takes the mutex itself.
  H_CONTROL_vRegister("menu", s_sDescribeMenu);
}

// Ends the hold begun in T_MENU_vDoRemoveMenus. Clearing pExitTimer matters: while it is set, a
// closing releases EXIT at once instead of starting a new hold.
static void s_vExitTimerFired() {
  L_MUTEX_LockWait(RES_MENU);
  if (s_state.pExitTimer != nullptr) {
    U_KEYBOARD_bUnregisterKeys(M_MENU, KEY_BIT_EXIT);
    L_TIMER_Release(s_state.pExitTimer);
    s_state.pExitTimer = nullptr;
  }
  L_MUTEX_Unlock(RES_MENU);
}

void T_MENU_vMain(void) {
  log_me("[%d]%s: LWP ID %ld", __LINE__, __func__, static_cast<long>(syscall(SYS_gettid)));
  // The semaphore is tied to the mailbox before s_vStart publishes that mailbox and registers for
  // data, so that early messages can wake the loop.
  L_MBOX_DefineSema(M_MENU, SEMA_MBOX_MENU);
  s_vStart();
  // The 0 ends the list.
  static constexpr SEMA kWaitList[] = {SEMA_TIMER_EXIT_KEY, SEMA_MBOX_MENU, 0};
  for (;;) {
    if (L_SEMA_WaitMultiple(kWaitList) == SEMA_TIMER_EXIT_KEY) {
      s_vExitTimerFired();
      continue;
    }
    // One wake-up may stand for several messages, so the mailbox is drained until it returns null.
    while (void* pMsg = L_MBOX_Receive(M_MENU)) {
      // Locked per message, not for the whole drain, so the view task can draw between two
      // messages.
      L_MUTEX_LockWait(RES_MENU);
      s_vHandle(static_cast<GENERIC_MESSAGE*>(pMsg));
      L_MUTEX_Unlock(RES_MENU);
      H_MEMORY_vDumpMail(pMsg);
    }
  }
}
