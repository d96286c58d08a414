// Information layer queries used by the dialogs and views: where the view area starts
// right of the data-box column, and whether an item is set. Callable from any thread; reads
// the data store at every call.
#include "ui/t_info.h"

#include <initializer_list>

#include "system/h_database.h"

static bool s_fetch(FOURCHARID id, U32* pu32Value) {
  BOOLEAN bValid = FALSE;
  return H_DATABASE_bFetchU32(id, pu32Value, &bValid, nullptr) && bValid;
}

BOOLEAN T_INFO_bFCIDNonZero(FOURCHARID id) {
  U32 u32Value = 0;
  return s_fetch(id, &u32Value) && u32Value != 0;
}

U32 T_INFO_u32XOrigin(void) {
  U32 u32View = 0;
  s_fetch(FCID_CVEW, &u32View);
  if (u32View == 22 || u32View == 65) return 300;
  if (u32View <= 6 || (u32View >= 60 && u32View <= 62) || u32View == 68 ||
      (u32View >= 155 && u32View <= 159)) {
    return 0;
  }
  if (!T_INFO_bFCIDNonZero(FCID_SDBO)) return 0;
  for (FOURCHARID id : {FCID_SIS1, FCID_SIS2, FCID_SIS3, FCID_SIS4, FCID_SIS5}) {
    if (T_INFO_bFCIDNonZero(id)) return 160;
  }
  return 0;
}
