// Notices of the navigation store: the registered handler tables of the navigation task and
// the waypoint manager, and the calls the store makes through them. Any task; the tables are
// swapped whole through an atomic pointer, so a notice never sees half a registration.
#include "nav/t_nav_notice.h"

#include <atomic>

namespace {

// Forwards events and questions from the navigation store to whichever handlers the navigation
// task and the waypoint manager have registered. Two pointers, both null at start, are the only
// state; each call loads one of them, checks the wanted entry and runs it synchronously on the
// caller's thread. Without a handler a plain notice is dropped, not queued, and a call with a
// result returns a fallback.
std::atomic<const NAV_TASK_NOTICES*> s_pTask{nullptr};
std::atomic<const NAV_MANAGER_NOTICES*> s_pManager{nullptr};

// Calls the task's handler named by the member pointer when one is registered.
template <typename Fn, typename... Args>
void s_vTask(Fn NAV_TASK_NOTICES::*pfn, Args... args) {
  // Loaded once, so the checks and the call use the same table even if another is registered in
  // between. The acquire pairs with the release store, making entries filled in before
  // registration visible here.
  const NAV_TASK_NOTICES* p = s_pTask.load(std::memory_order_acquire);
  if (p != nullptr && p->*pfn != nullptr) (p->*pfn)(args...);
}

}  // namespace

void T_NAV_NOTICE_vRegisterTask(const NAV_TASK_NOTICES* pNotices) {
  // Only the address is kept: the table must outlive its registration, and a call already under
  // way may still use the old one after this store.
  s_pTask.store(pNotices, std::memory_order_release);
}

void T_NAV_NOTICE_vRegisterManager(const NAV_MANAGER_NOTICES* pNotices) {
  s_pManager.store(pNotices, std::memory_order_release);
}

void T_NAV_NOTICE_vCursorWaypointGone(void) { s_vTask(&NAV_TASK_NOTICES::pfnCursorWaypointGone); }
void T_NAV_NOTICE_vLastWaypointGone(void) { s_vTask(&NAV_TASK_NOTICES::pfnLastWaypointGone); }
void T_NAV_NOTICE_vTargetWaypointGone(void) { s_vTask(&NAV_TASK_NOTICES::pfnTargetWaypointGone); }
void T_NAV_NOTICE_vGridWaypointGone(void) { s_vTask(&NAV_TASK_NOTICES::pfnGridWaypointGone); }
void T_NAV_NOTICE_vWaypointsDeleted(void) { s_vTask(&NAV_TASK_NOTICES::pfnWaypointsDeleted); }
void T_NAV_NOTICE_vLastSavedRouteGone(void) { s_vTask(&NAV_TASK_NOTICES::pfnLastSavedRouteGone); }
void T_NAV_NOTICE_vStorageFault(void) { s_vTask(&NAV_TASK_NOTICES::pfnStorageFault); }

void T_NAV_NOTICE_vWaypointLeavesCurrentRoute(U16 u16Slot) {
  s_vTask(&NAV_TASK_NOTICES::pfnWaypointLeavesCurrentRoute, u16Slot);
}

void T_NAV_NOTICE_vDrawDialog(BITMAP* pBitmap, const char* pcText) {
  s_vTask(&NAV_TASK_NOTICES::pfnDrawDialog, pBitmap, pcText);
}

const ROUTE* T_NAV_NOTICE_pCurrentRoute(void) {
  const NAV_TASK_NOTICES* p = s_pTask.load(std::memory_order_acquire);
  // Null also when no handler is registered, so test the result before use.
  return p != nullptr && p->pfnCurrentRoute != nullptr ? p->pfnCurrentRoute() : nullptr;
}

void T_NAV_NOTICE_vAllWaypointsErased(void) {
  const NAV_MANAGER_NOTICES* p = s_pManager.load(std::memory_order_acquire);
  if (p != nullptr && p->pfnAllWaypointsErased != nullptr) p->pfnAllWaypointsErased();
}

U16 T_NAV_NOTICE_u16CopyForLink(BOOLEAN bDestinationNotShared, U16 u16DestinationGroup, U16 u16Item) {
  const NAV_MANAGER_NOTICES* p = s_pManager.load(std::memory_order_acquire);
  // Without a handler the item links to itself: item 7 gives 7, whatever the group.
  if (p == nullptr || p->pfnCopyForLink == nullptr) return u16Item;
  return p->pfnCopyForLink(bDestinationNotShared, u16DestinationGroup, u16Item);
}

SELECT_EXPORT_DATA* T_NAV_NOTICE_pTakeExportSelection(SELECT_EXPORT_DATA* pExport) {
  const NAV_MANAGER_NOTICES* p = s_pManager.load(std::memory_order_acquire);
  if (p != nullptr && p->pfnTakeExportSelection != nullptr) return p->pfnTakeExportSelection(pExport);
  // Zeroing the count makes the selection read as empty instead of keeping a stale count; the
  // other fields stay untouched.
  if (pExport != nullptr) pExport->SelectedExportCount = 0;
  return pExport;
}

void T_NAV_NOTICE_vNote(const char* pcText, U32 u32Countdown) {
  const NAV_MANAGER_NOTICES* p = s_pManager.load(std::memory_order_acquire);
  if (p != nullptr && p->pfnNote != nullptr) p->pfnNote(pcText, u32Countdown);
}
