// Saving and clearing the current route and track, and wiping the navigation directories
// (navigation module; the menu actions run on the menu task, the answers of their
// confirmation boxes on the message-box task, the wipe message on the navigation task).
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "chart/t_nav.h"
#include "chart/t_nav_alarm.h"
#include "chart/t_nav_internal.h"
#include "chart/t_nav_save.h"
#include "graphics/g_icons.h"
#include "lang_messages.h"
#include "nav/t_nav_defaultname.h"
#include "nav/t_nav_group_data.h"
#include "nav/t_nav_nvram_movinand.h"
#include "nav/t_nav_twr_route.h"
#include "nav/t_nav_twr_track.h"
#include "nav/t_nav_twr_waypoint.h"
#include "nav/u_nav_track.h"
#include "system/menu_priority.h"
#include "ui/t_info_format.h"
#include "ui/u_menu.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/lm_log.h"
#include "system/u_shutdown.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_tables.h"
#include "tasklayer/l_task.h"
#include "ui/t_keyboard.h"
#include "ui/t_messagebox.h"
#include "ui/u_dialog.h"
#include "graphics/g_truetype.h"
#include "util/u_wstring.h"

using namespace tnav;

namespace {

// Copies the current route and track into the stored lists, empties the track, and deletes or
// formats the stored navigation data. The save, clear and stop actions hold RES_NAV_DATA while
// they touch the current route or track and release it on every return. Starting and stopping
// tracking swap the action list of the Current_Track menu item and publish the new state in CTRE.
// Deleting and wiping run in two halves: a menu action sets up a confirmation box, and the answer
// to it starts the work. The wipe ends the process.
constexpr int kWipeExitStatus = 5;

// Adapter for the confirmation box, whose callback returns nothing, while T_NAV_bWipeFlash is
// declared with a BOOLEAN result.
void s_vWipeAnswerYes(void) { T_NAV_bWipeFlash(); }

// A centred dialog of wrapped text in the bold 14 font (the Unicode face in wide languages).
void s_vDrawNotice(BITMAP* pBitmap, const char* const* pMessage) {
  const FONT_DEF* pFont =
      U_WSTRING_bIsUnicodeLanguage() ? arialuni_size14_font_def_ptr : myriad_pro_bold_size14_font_def_ptr;
  // pMessage is a table with one text per language, so it needs an entry for each value
  // nCurrentLanguage() can give.
  U_DIALOG_vDrawDialog(pBitmap, pMessage[nCurrentLanguage()], pFont, nullptr, nullptr, JUSTIFICATION_CENTER,
                       JUSTIFICATION_CENTER);
}

}  // namespace

void T_NAV_vTrackMemoryWarning(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  s_vDrawNotice(pBitmap, Track_Memory_Warning);
}

void T_NAV_vBusyFormatNoticeDisplay(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  s_vDrawNotice(pBitmap, Nav_Formatting_Notice);
}

namespace {

// Copies a UI text (8-bit, or UTF-16BE in the wide languages) of at most u32Size bytes,
// stopping at its end.
void s_vCopyName(char* pcDest, U32 u32Size, const char* pcSrc) {
  const BOOLEAN bWide = U_WSTRING_bIsUnicodeLanguage();
  // Wide text advances by two bytes, because a single zero byte does not end it: the letter A is
  // 00 41 in UTF-16BE. Only a pair of zeros stops the copy.
  for (U32 i = 0; i < u32Size; i += bWide ? 2 : 1) {
    if (!bWide) {
      if ((pcDest[i] = pcSrc[i]) == 0) return;
    } else if (i + 1 < u32Size) {
      // Pairs are copied whole; with an odd u32Size the last byte stays untouched. A text that
      // fills the destination gets no terminator, so the caller supplies a zeroed, larger buffer.
      pcDest[i] = pcSrc[i];
      pcDest[i + 1] = pcSrc[i + 1];
      if (pcSrc[i] == 0 && pcSrc[i + 1] == 0) return;
    }
  }
}

}  // namespace

void T_NAV_vSaveCurrentRoute(void) {
  L_MUTEX_LockWait(RES_NAV_DATA);
  // The clamp keeps the copy loop below inside the waypoint array.
  const U32 nCount = std::min<U32>(sRoute().route.nCount, NAV_MAX_ROUTE_POINTS);
  // An empty route is no error: nothing is stored and the good click sounds.
  if (nCount == 0) {
    L_MUTEX_Unlock(RES_NAV_DATA);
    vClickGood();
    return;
  }
  ROUTE route = {};
  // -1 means the current route replaces no stored one, so it gets a default name. Any other value
  // is the index of the stored route this save replaces, and name and time are then carried over.
  if (sRoute().s16UnifiedRouteSave == -1) {
    const char* pcName = T_NAV_GROUP_pGetDefaultRouteName();
    if (pcName == nullptr) {
      L_MUTEX_Unlock(RES_NAV_DATA);
      T_NAV_vSetNavUIError(Out_Of_Route_Memory);
      vClickBad();
      return;
    }
    char acName[160] = {};
    // The copy is limited to the size of route.sName; the larger buffer leaves room for
    // U_WSTRING_vReplaceNarrowWithWide, which changes the text in place.
    s_vCopyName(acName, sizeof route.sName, pcName);
    vSetCurrentRouteName(acName);
    U_WSTRING_vReplaceNarrowWithWide(acName);
    std::memcpy(route.sName, acName, sizeof route.sName);
  } else {
    std::memcpy(route.sName, sRoute().route.sName, sizeof route.sName);
    route.u32DateTime = sRoute().route.u32DateTime;
  }
  // The first point of the current route is not stored. With nCount 4 the stored route has 3
  // points, and entries 1, 2, 3 move to 0, 1, 2.
  route.nCount = (nCount - 1) & 0x3FFFFFFFu;
  for (U32 i = 1; i < nCount; ++i) {
    route.anWaypoint[i - 1] = sRoute().route.anWaypoint[i];
    // The stored route refers to its waypoints by number, so they have to outlast the current
    // route.
    T_NAV_vMakeWaypointPermanent(sRoute().route.anWaypoint[i]);
  }
  const U16 u16Index = T_NAV_nAddRoute(&route);
  T_NAV_vActivateUpdateHideStatus();
  if (u16Index == NAV_ID_NONE) {
    T_NAV_vSetNavUIError(Out_Of_Route_Memory);
    vClickBad();
  } else {
    // The link carries the route index in its low bits: index 5 gives 0x8805.
    T_NAV_GROUP_DATA_bAddLink(T_NAV_GROUP_DATA_nGetDefaultGroup(), static_cast<U16>(0x8800 | u16Index));
    // The two extra zero bytes end a name that fills the whole field, in 8-bit and in wide text.
    char acSaved[sizeof route.sName + 2] = {};
    if (const ROUTE* p = T_NAV_pGetRoute(u16Index)) std::memcpy(acSaved, p->sName, sizeof p->sName);
    T_NAV_vSetNavUINote(Route_Saved, acSaved, FALSE);
    vClickGood();
    // The replaced route is deleted only after the new one is in the store, so a full store leaves
    // the old route in place.
    if (sRoute().s16UnifiedRouteSave != -1) T_NAV_bDeleteRoute(static_cast<U16>(sRoute().s16UnifiedRouteSave), FALSE);
  }
  vForgetUnifiedRouteSave();
  L_MUTEX_Unlock(RES_NAV_DATA);
}

namespace {

// Clears the track in memory and its copy in NVRAM together, so that the two stay in step. The
// callers hold RES_NAV_DATA.
void s_vEmptyCurrentTrack(void) {
  vClearCurrentTrack();
  T_NAV_NVRAM_vEraseCurrentTrack();
}

// Labels, functions and confirmation flags are parallel arrays joined by index, and their length
// is passed as a number at registration. A new entry must go into all three and raise that number.
const MENU_TEXT s_apTrackingChoices[4] = {Save, Clear, Appearance, Stop_Tracking};
MENU_ACTION* const s_apTrackingFunctions[4] = {T_NAV_vSaveCurrentTrack, T_NAV_vClearCurrentTrack,
                                               T_NAV_vCurrentTrackAppearance, T_NAV_vStopTrack};
const BOOLEAN s_abTrackingConfirm[4] = {TRUE, TRUE, FALSE, FALSE};
const MENU_TEXT s_apStoppedChoices[2] = {Appearance, Start_Tracking};
MENU_ACTION* const s_apStoppedFunctions[2] = {T_NAV_vCurrentTrackAppearance, T_NAV_vStartTrack};
const BOOLEAN s_abStoppedConfirm[2] = {FALSE, FALSE};

// Writes fixed values, 1 to three settings and 0 to SWID. It runs when the deletion is requested
// and again when it is confirmed.
void s_vCounterSettings(void) {
  for (FOURCHARID id : {FCID_SGID, FCID_SWCN, FCID_SRCN}) {
    H_DATABASE_bUpdateEverythingS32(id, 1, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  }
  H_DATABASE_bUpdateEverythingS32(FCID_SWID, 0, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
}

}  // namespace

void T_NAV_vSaveCurrentTrack(void) {
  L_MUTEX_LockWait(RES_NAV_DATA);
  U32 u32Now = 0;
  BOOLEAN bValid = FALSE;
  char acName[96] = {};
  const char* pcName = nullptr;
  // The name is date, space, time, and is given only when the clock value is marked valid.
  // Otherwise the track is added with a null name and time 0.
  if (H_DATABASE_bFetchU32(FCID_IDTM, &u32Now, &bValid, nullptr) && bValid) {
    char acTime[64] = {};
    char acDate[20] = {};
    T_INFO_vFormatTimeAscii(static_cast<S32>(u32Now), FALSE, TRUE, acTime, acDate, nullptr, FALSE);
    std::snprintf(acName, sizeof acName, "%s %s", acDate, acTime);
    pcName = acName;
  } else {
    u32Now = 0;
  }
  const U16 u16Index = T_NAV_nAddTrack(T_NAV_pGetCurrentTrackPtr(), u32Now, pcName, FALSE);
  // On a full store the function leaves before the current track is emptied, so the recording is
  // kept.
  if (u16Index == NAV_ID_NONE) {
    L_MUTEX_Unlock(RES_NAV_DATA);
    T_NAV_vSetNavUIError(Out_Of_Track_Memory);
    vClickBad();
    return;
  }
  // Builds the link from 0x8000, the unit bits and the index: with unit bits of 0, index 7 gives
  // 0x8007. An index of 50 or more gives 0xFFFF.
  const U16 u16Id = u16Index < 50 ? static_cast<U16>(0x8000 | T_NAV_GROUP_DATA_u16Getu7UnitID() | u16Index) : 0xFFFF;
  T_NAV_GROUP_DATA_bAddLink(T_NAV_GROUP_DATA_nGetDefaultGroup(), u16Id);
  s_vEmptyCurrentTrack();
  char acSaved[2 * sizeof(TRACK_HEADER::sName) + 2] = {};
  // The stored name is copied while the lock is still held, so the note can be shown from the
  // local copy after the release.
  T_NAV_vCopyTrackInfo(u16Index, acSaved, sizeof acSaved, nullptr, nullptr);
  L_MUTEX_Unlock(RES_NAV_DATA);
  T_NAV_vSetNavUINote(Track_Saved, acSaved, FALSE);
  vClickGood();
}

void T_NAV_vClearCurrentTrack(void) {
  L_MUTEX_LockWait(RES_NAV_DATA);
  s_vEmptyCurrentTrack();
  L_MUTEX_Unlock(RES_NAV_DATA);
  vClickGood();
}

// Discards the recorded points without saving them, then switches the menu, the navigation views
// and the track flag to the stopped state.
void T_NAV_vStopTrack(void) {
  L_MUTEX_LockWait(RES_NAV_DATA);
  s_vEmptyCurrentTrack();
  L_MUTEX_Unlock(RES_NAV_DATA);
  vClickGood();
  // The old entry goes first, since the same item is registered again under the same name with the
  // shorter list.
  U_MENU_bUnregisterMainMenuItem(Current_Track, Nav_Tab);
  U_MENU_bRegisterMainActionListMenu(Current_Track, Nav_Tab, MENU_CURRENT_TRACK, s_apStoppedChoices,
                                     s_apStoppedFunctions, 2, M_BASIC, 0, s_abStoppedConfirm);
  vUnregisterFromNavViews(Clear_Current_Track);
  vUnregisterFromNavViews(Save_Current_Track);
  T_NAV_vSetNavUINote(Track_Cleared, nullptr, FALSE);
  vSetTrackEnable(FALSE);
  H_DATABASE_bUpdateEverythingBoolean(FCID_CTRE, FALSE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  vClickGood();
}

// Counterpart of T_NAV_vStopTrack: it brings back the four-entry menu and the clear and save
// entries in the navigation views. The track itself is not touched.
void T_NAV_vStartTrack(void) {
  U_MENU_bUnregisterMainMenuItem(Current_Track, Nav_Tab);
  U_MENU_bRegisterMainActionListMenu(Current_Track, Nav_Tab, MENU_CURRENT_TRACK, s_apTrackingChoices,
                                     s_apTrackingFunctions, 4, M_BASIC, 0, s_abTrackingConfirm);
  vRegisterInNavViews(Clear_Current_Track, &clear_icon, MENU_CLEAR_CTRACK, T_NAV_vClearCurrentTrack, TRUE);
  vRegisterInNavViews(Save_Current_Track, &Save_icon, MENU_SAVE_CTRACK, T_NAV_vSaveCurrentTrack, TRUE);
  vSetTrackEnable(TRUE);
  H_DATABASE_bUpdateEverythingBoolean(FCID_CTRE, TRUE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  vClickGood();
}

void T_NAV_vDeleteAllNavData(void) {
  s_vCounterSettings();
  U32 u32Inip = 0;
  // Only a value that was fetched and is not zero refuses the deletion; a failed fetch lets it go
  // on to the confirmation box.
  if (H_DATABASE_bFetchU32(FCID_INIP, &u32Inip, nullptr, nullptr) && u32Inip != 0) {
    T_NAV_vSetNavUINote(Delete_All_Refused, nullptr, FALSE);
    vClickBad();
    return;
  }
  T_MESSAGEBOX_vSetupConfMessageWithTitle(Delete_All_Saved_Tracks_And_Waypoints[nCurrentLanguage()], nullptr,
                                          T_NAV_vDoDeleteAllNavData, TRUE, 0);
  vClickGood();
}

void T_NAV_vDoDeleteAllNavData(void) {
  s_vCounterSettings();
  T_NAV_vSetBusyNotice(TRUE);
  U_VIEW_bRegisterLayer(T_NAV_vBusyNoticeDisplay, NOTE_LAYER, USED_BY_ALL, 0, 0, TRUE, nullptr, nullptr, nullptr);
  T_VIEW_vRequestExpeditedViewUpdate();
  // The pause gives the display time to draw the busy notice before the deletion starts.
  T_NAV_vSleep(1000000);
  T_NAV_vDeleteAllTracksWaypointsRoutes(FALSE);
  T_NAV_vSetBusyNotice(FALSE);
  U_VIEW_bUnRegisterLayer(NOTE_LAYER);
  vClickGood();
}

void T_NAV_vWipeNav(void) {
  T_MESSAGEBOX_vSetupConfMessageWithTitle(Continue_Format_Nav_Directories[nCurrentLanguage()],
                                          nullptr, s_vWipeAnswerYes, TRUE, 0);
  vClickGood();
}

// Runs on the task that delivers the confirmation or the wipe message, and does not return to it,
// because lm_exit ends the process.
BOOLEAN T_NAV_bWipeFlash(void) {
  vClickGood();
  U_VIEW_bRegisterLayer(T_NAV_vBusyFormatNoticeDisplay, CONFIRM_MENU_LAYER, USED_BY_ALL, 0, 0, TRUE, nullptr, nullptr,
                        nullptr);
  T_VIEW_vRequestExpeditedViewUpdate();
  // One second for the notice to appear before the keys stop and the erase begins.
  usleep(1000000);
  // No key or menu action may follow; the key task stops routing keys by itself.
  T_KEYBOARD_vStopKeys();
  // The store's lock is held from the erase to the exit, so that neither the track log nor
  // an item file is written between the erase and the end of the process.
  L_MUTEX_LockWait(RES_NAV_DATA);
  // The erase is followed by the init, so the store is set up again before the process ends.
  T_NAV_NVRAM_vErase();
  T_NAV_NVRAM_vInit();
  log_me("[%d]%s: navigation directories formatted", __LINE__, __func__);
  // The view and display tasks keep the notice on the screen; the navigation task does not
  // wait for its own acknowledgement when the wipe runs on it.
  const FOURCHARID aSparedOnNav[] = {FCID_TVUE, FCID_TDSP, FCID_TNAV, 0};
  // Both lists end with 0, which has to stay last.
  const FOURCHARID aSpared[] = {FCID_TVUE, FCID_TDSP, 0};
  U_SHUTDOWN_vShutdown(L_TASK_GetID(0) == NAVTASK ? aSparedOnNav : aSpared);
  lm_exit(__FILE_NAME__, __LINE__, kWipeExitStatus);
}
