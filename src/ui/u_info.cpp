// Requests to the information layer: a task that first publishes a box item may ask for it
// to be placed in an empty readout slot. Runs on the caller's thread; the slot settings
// are data-store items, so no lock of its own is needed beyond the request count.
#include "ui/u_info.h"

#include <atomic>

#include "system/h_database.h"
#include "ui/t_info.h"

namespace {
// Requests honoured since start, whatever their outcome.
std::atomic<U32> s_u32Requests{0};
constexpr U32 MAX_REQUESTS = 5;
}  // namespace

BOOLEAN U_INFO_bDisplayInInfoBox(FOURCHARID id, U32 u32Window) {
  if (u32Window > 5) return FALSE;
  if (s_u32Requests.fetch_add(1) >= MAX_REQUESTS) return FALSE;
  U32 au32Slot[5] = {};
  for (U32 i = 0; i < 5; ++i) {
    BOOLEAN bValid = FALSE;
    H_DATABASE_bFetchU32(fcidSelectionSonar[i], &au32Slot[i], &bValid, nullptr);
    if (au32Slot[i] == id) return TRUE;
  }
  // Slots from the window on first, then from the first slot.
  const U32 u32First = u32Window == 0 ? 0 : u32Window - 1;
  for (U32 n = 0; n < 5; ++n) {
    const U32 i = (u32First + n) % 5;
    if (au32Slot[i] != 0) continue;
    H_DATABASE_bUpdateEverythingU32(fcidSelectionSonar[i], id, P_NORMAL, D_FCID, nullptr, DB_NEVER_STALE);
    return TRUE;
  }
  return FALSE;
}
