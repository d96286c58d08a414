// Data-box slot requests, run on the caller's thread (the speed and temperature tasks). The
// slots are data-store settings, written under the data store's own lock; the kept requests
// are not locked, as their two callers make them at their start.
#include "ui/u_info.h"

#include "system/h_database.h"

namespace {
constexpr U32 kSlots = 5;
constexpr FOURCHARID fcidWindow[kSlots] = {FCID_SIS1, FCID_SIS2, FCID_SIS3, FCID_SIS4, FCID_SIS5};

// A slot is free only when its setting exists and holds 0.
bool s_bTakeIfFree(U32 u32Slot, FOURCHARID fcidItem) {
  U32 u32Value = 0;
  if (!H_DATABASE_bFetchU32(fcidWindow[u32Slot], &u32Value, nullptr, nullptr) || u32Value != 0) return false;
  H_DATABASE_bUpdateValueU32(fcidWindow[u32Slot], fcidItem, P_NORMAL);
  return true;
}
}  // namespace

static U32 s_nRequests = 0;
static FOURCHARID s_fcid[kSlots];
static U32 s_nWindow[kSlots];

BOOLEAN U_INFO_bSelectBox(FOURCHARID fcidItemToBeDisplayed, U32 u32Desired_window) {
  if (u32Desired_window < 1 || u32Desired_window > kSlots) return FALSE;
  for (FOURCHARID fcid : fcidWindow) {
    U32 u32Value = 0;
    if (H_DATABASE_bFetchU32(fcid, &u32Value, nullptr, nullptr) && u32Value == fcidItemToBeDisplayed) return TRUE;
  }
  const U32 u32First = u32Desired_window - 1;
  for (U32 i = u32First; i < kSlots; ++i) {
    if (s_bTakeIfFree(i, fcidItemToBeDisplayed)) return TRUE;
  }
  for (U32 i = 0; i < u32First; ++i) {
    if (s_bTakeIfFree(i, fcidItemToBeDisplayed)) return TRUE;
  }
  return FALSE;
}

BOOLEAN U_INFO_bDisplayInInfoBox(FOURCHARID fcidItemToBeDisplayed, U32 u32Desired_window) {
  if (s_nRequests >= kSlots) return FALSE;
  s_fcid[s_nRequests] = fcidItemToBeDisplayed;
  s_nWindow[s_nRequests] = u32Desired_window;
  ++s_nRequests;
  return U_INFO_bSelectBox(fcidItemToBeDisplayed, u32Desired_window);
}

void U_INFO_vReinitializeInfoBoxes(void) {
  for (U32 i = 0; i < s_nRequests; ++i) U_INFO_bSelectBox(s_fcid[i], s_nWindow[i]);
}

void U_INFO_vForgetRequestsForTests(void) { s_nRequests = 0; }
