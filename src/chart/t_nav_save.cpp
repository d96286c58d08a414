// Saving and clearing the current route and track, and wiping the navigation directories
// (navigation module; the menu actions run on the menu task, the answers of their
// confirmation boxes on the message-box task, the wipe message on the navigation task).
// Least bodies until saving is built: saving or clearing the route or track only clicks and
// starting the track turns recording on. The notices and the wipe are whole.
#include <unistd.h>

#include "chart/t_nav.h"
#include "chart/t_nav_internal.h"
#include "chart/t_nav_save.h"
#include "lang_messages.h"
#include "nav/t_nav_nvram_movinand.h"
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
#include "util/language.h"
#include "util/u_wstring.h"

using namespace tnav;

namespace {

constexpr int kWipeExitStatus = 5;

void s_vWipeAnswerYes(void) { T_NAV_bWipeFlash(); }

// A centred dialog of wrapped text in the bold 14 font (the Unicode face in wide languages).
void s_vDrawNotice(BITMAP* pBitmap, const char* const* pMessage) {
  const FONT_DEF* pFont =
      U_WSTRING_bIsUnicodeLanguage() ? arialuni_size14_font_def_ptr : myriad_pro_bold_size14_font_def_ptr;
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

TRACK* T_NAV_pGetCurrentTrackPtr(void) { return &s_CurrentTrack; }

void T_NAV_vSaveCurrentRoute(void) { vClickGood(); }

void T_NAV_vSaveCurrentTrack(void) { vClickGood(); }

void T_NAV_vClearCurrentTrack(void) { vClickGood(); }

void T_NAV_vStartTrack(void) {
  s_bTrackEnable = TRUE;
  H_DATABASE_bUpdateValueBoolean(FCID_CTRE, TRUE, P_NORMAL);
  vClickGood();
}

void T_NAV_vWipeNav(void) {
  T_MESSAGEBOX_vSetupConfMessageWithTitle(Continue_Format_Nav_Directories[nCurrentLanguage()],
                                          nullptr, s_vWipeAnswerYes, TRUE, 0);
  vClickGood();
}

BOOLEAN T_NAV_bWipeFlash(void) {
  vClickGood();
  U_VIEW_bRegisterLayer(T_NAV_vBusyFormatNoticeDisplay, CONFIRM_MENU_LAYER, USED_BY_ALL, 0, 0, TRUE, nullptr, nullptr,
                        nullptr);
  T_VIEW_vRequestExpeditedViewUpdate();
  usleep(1000000);
  // No key or menu action may follow; the key task stops routing keys by itself.
  T_KEYBOARD_vStopKeys();
  // The store's lock is held from the erase to the exit, so that neither the track log nor
  // an item file is written between the erase and the end of the process.
  L_MUTEX_LockWait(RES_NAV_DATA);
  T_NAV_NVRAM_vErase();
  T_NAV_NVRAM_vInit();
  log_me("[%d]%s: navigation directories formatted", __LINE__, __func__);
  // The view and display tasks keep the notice on the screen; the navigation task does not
  // wait for its own acknowledgement when the wipe runs on it.
  const FOURCHARID aSparedOnNav[] = {FCID_TVUE, FCID_TDSP, FCID_TNAV, 0};
  const FOURCHARID aSpared[] = {FCID_TVUE, FCID_TDSP, 0};
  U_SHUTDOWN_vShutdown(L_TASK_GetID(0) == NAVTASK ? aSparedOnNav : aSpared);
  lm_exit(__FILE_NAME__, __LINE__, kWipeExitStatus);
}
