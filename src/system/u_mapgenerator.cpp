// Live-mapping notifier: tells the chart side that the contour data changed by writing
// its two data-store flags. Runs on the caller's thread.

#include "system/u_mapgenerator.h"

#include "system/fourcharid.h"
#include "system/h_database.h"

BOOLEAN U_MAPGENERATOR_bSetCnlUpdated(void) {
  H_DATABASE_bUpdateValueBoolean(FCID_CACD, TRUE, P_NORMAL);
  return H_DATABASE_bUpdateValueBoolean(FCID_CALL, TRUE, P_NORMAL);
}
