// NMEA task (task 20, mailbox 19). Least body until the instruments are built: it publishes
// its mailbox item, tells the navigation task at the run start of the shop demo that a GPS
// is there (the navigation task then plays the GPS itself), and releases every message.
// Runs on its own thread.
#include "instruments/t_nmea.h"

#include "system/error.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/system_state.h"
#include "system/u_reset.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"

void T_NMEA_vMain(void) {
  if (H_DATABASE_bUpdateEverythingU32(FCID_TNME, M_NMEA, 2, D_MAILBOX, nullptr, DB_NEVER_STALE)) {
    ERROR_error(__FILE_NAME__, __LINE__, "Somebody else registered the NMEA Task Mailbox");
    U_RESET_vReset(FALSE, FALSE);
  }
  static constexpr SEMA aWait[] = {SEMA_MBOX_NMEA, 0};
  for (;;) {
    if (L_SEMA_WaitMultiple(aWait) != SEMA_MBOX_NMEA) continue;
    while (void* pv = L_MBOX_Receive(M_NMEA)) {
      if (static_cast<GENERIC_MESSAGE*>(pv)->Cmd == CMD_ID_RUN_SYSTEM &&
          H_DATABASE_u32FetchOr(FCID_CCST, 0) == STATE_POINT_OF_SALE) {
        L_SEMA_Signal(SEMA_GPS_DETECTED);
      }
      H_MEMORY_vDumpMail(pv);
    }
  }
}
