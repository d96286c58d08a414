// Display task (task 4, "DISPTASK", mailbox 4): opens the LCD before any other task draws,
// publishes its mailbox and the frame-buffer pointer, creates the display items and tells
// the start-up task (semaphore 170) that the display is ready; at shutdown it blanks the LCD.
#include "screen/t_display.h"

#include <sys/syscall.h>
#include <unistd.h>

#include "drivers/h_display.h"
#include "system/error.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/lm_log.h"
#include "system/model.h"
#include "system/u_reset.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"

static const char* const s_pcPaletteText = "Color Palette";
static const char* const s_pcZoomText = "Zoom Level";
static const char* const s_pcIceText = "Ice Fishing Mode";

static void s_vCreateItems() {
  H_DATABASE_bUpdateEverythingU32(FCID_SPAL, 1, P_DEFAULT_SETTING, D_UNSIGNED32, &s_pcPaletteText, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(FCID_CZLV, 1, P_DEFAULT_SETTING, D_UNSIGNED32, &s_pcZoomText, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(FCID_SICE, MODEL_bIceModel() ? 1 : 0, P_DEFAULT_SETTING, D_UNSIGNED32, &s_pcIceText,
                                  DB_NEVER_STALE);
  H_DATABASE_bUpdateValueBoolean(FCID_CSBM, FALSE, P_NORMAL);
}

static void s_vDrainMailbox() {
  while (void* pvMsg = L_MBOX_Receive(M_DISPLAY)) {
    if (static_cast<GENERIC_MESSAGE*>(pvMsg)->Cmd == CMD_ID_SHUTDOWN) H_DISPLAY_vPowerDown();
    H_MEMORY_vDumpMail(pvMsg);
  }
}

void T_DISPLAY_vMain(void) {
  log_me("[%d]%s: LWP ID %ld", __LINE__, __func__, static_cast<long>(syscall(SYS_gettid)));
  H_DISPLAY_vInitScreen(M_DISPLAY);
  L_MBOX_DefineSema(M_DISPLAY, SEMA_MBOX_DISPLAY);
  if (H_DATABASE_bUpdateEverythingU32(FCID_TDSP, M_DISPLAY, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE)) {
    ERROR_error(__FILE__, __LINE__, "Somebody else registered the Display Task Maibox");
    U_RESET_vReset(FALSE, FALSE);
  }
  if (H_DATABASE_bUpdateEverythingVoidPointer(FCID_DSFB, H_DISPLAY_psbGetFrameBufferPointer(), P_NORMAL, D_POINTER,
                                              nullptr, DB_NEVER_STALE)) {
    ERROR_error(__FILE__, __LINE__, "Somebody else registered the Screen Frame Buffer Pointer");
    U_RESET_vReset(FALSE, FALSE);
  }
  s_vCreateItems();
  L_SEMA_Signal(SEMA_DISPINIT_COMPLETE);
  static constexpr SEMA kWaitList[] = {SEMA_MBOX_DISPLAY, SEMA_TIMER_DISPLAY1, SEMA_TIMER_DISPLAY2, 0};
  for (;;) {
    if (L_SEMA_WaitMultiple(kWaitList) == SEMA_MBOX_DISPLAY) s_vDrainMailbox();
  }
}
