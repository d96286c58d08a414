// View task (task 5, "VIEWTASK", mailbox 5). Tasks register layers here; the task keeps them
// in one list ordered by layer number, follows the current view (CVEW) and the active pane
// (CVAS), and composes frames from the current background view and the overlays into the
// LCD's pages: at most one paced frame per 100 ms, expedited frames at once. The
// registration calls and the queries run on the caller's thread.
#include "screen/t_view.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "drivers/h_display.h"
#include "graphics/g_box.h"
#include "graphics/g_color.h"
#include "graphics/g_icon.h"
#include "graphics/g_icons.h"
#include "graphics/g_image32.h"
#include "graphics/g_line.h"
#include "screen/u_viewowner.h"
#include "system/error.h"
#include "system/h_database.h"
#include "system/lm_log.h"
#include "system/model.h"
#include "system/system_state.h"
#include "system/u_reset.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_clock.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_task.h"
#include "tasklayer/l_timer.h"
#include "util/u_wstring.h"
#include "lang_messages.h"
#include "util/u_file.h"

namespace {

// Expedite state of the next frame.
enum EXPEDITED_VIEW_UPDATE_STATE : S32 { EVU_DONE = 0, EVU_REQUESTED = 1, EVU_IN_PROGRESS = 2 };

constexpr TICKS kRefreshPeriod = 100;   // ms between paced frames
constexpr U16 kPriorityUnknown = 101;   // the task priority has not been read yet
constexpr S32 kDataBoxColumnOn = 2;     // SDBO value of the data-box column
constexpr U32 kRunStateUnknown = 1;     // start-up
constexpr TICKS kBannerPeriod = 1000;   // ms per banner tick
constexpr size_t kViewNameBuffer = 44;  // bytes of the view-by-name comparison

// Colour-table entries of the frame.
constexpr U32 kColourNoView = 34;
constexpr U32 kColourDividerEdge = 128;
constexpr U32 kColourDividerBody = 131;
constexpr U32 kColourDim = 131;
// 51 of 256 is about 0.2, so a dimmed pane keeps roughly a fifth of its own picture and the rest
// is the dim colour.
constexpr U8 kDimAlpha = 51;  // share of the pane's own pixel under the dimming, in 256ths
constexpr S32 kMenuExpress = 2;  // CMNU: a hot menu is open

}  // namespace

// Head of the layer list, ascending by layer number. Each record in the next chain is the first
// pane of its layer; the layer's other panes hang behind it through pSplit and carry the same next
// pointer. The view task changes the list and does so under RES_VIEW_LIST, so it may read the list
// without the lock while it composes, but another thread has to take the lock.
static LAYER_ITEM* s_playerHeadPointer = nullptr;
// The view task's own copy of the current view and active pane, plus the window of the layer being
// drawn; draw functions get a pointer to it. currentLayer follows CVEW through its notice, so it
// can lag behind the stored value for a while.
static WINDOW_SPECIFICATION s_windowSpec = {NO_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW, SPLIT_FULL_WINDOW, {0, 0, 0, 0},
                                            FALSE, 0};
// Last SDBO value seen. With the value 2 the split point is measured from the X origin instead of
// column 0.
static S32 s_eDataBoxOption = 0;
static U32 s_state = kRunStateUnknown;
static BOOLEAN s_bSimPlaybackMsgEnabled = TRUE;
// Blink phase of the banner: its layer stays registered all the time the banner runs and draws
// nothing while this is false.
static std::atomic<bool> s_bDisplaySimMessage{false};
// Seconds spent in the present blink phase; set back to 0 at each change of phase.
static U32 s_u32BannerTicks = 0;
static TIMER_INFO* s_pSimMessageTimer = nullptr;
// TRUE from s_vStartBanner to s_vStopBanner, so that a run-state notice and a switch notice cannot
// start or stop the banner twice.
static BOOLEAN s_bBannerRunning = FALSE;
static BOOLEAN s_bRunSystemSeen = FALSE;

// Frame flags and expedite state: written by other threads, read between layers.
static std::atomic<bool> s_bViewChanged{false};
// Tells the frame being composed to stop. It is looked at between panes and between overlays, and
// once more at the end, where a cancelled frame's page is given back instead of shown.
static std::atomic<bool> s_bViewUpdateCancelled{false};
// Runs DONE, REQUESTED, IN_PROGRESS, DONE. A request that arrives during IN_PROGRESS sets it back
// to REQUESTED, which is how a further expedited frame is remembered.
static std::atomic<S32> s_eExpeditedViewUpdateState{EVU_DONE};
// Tick count at the start of the last frame begun, paced or expedited; the pacing distance is
// measured from here.
static TICKS LastUpdateTime = 0;
static std::atomic<S32> s_s32RefreshesSinceLastRequest{0};
static TIMER_INFO* s_pRefreshTimer = nullptr;
// The refresh timer runs and its frame has not begun: a paced request needs no wake-up (the
// view task writes it; T_VIEW_vRequestPacedUpdate reads it on any thread).
static std::atomic<bool> s_bRefreshTimerRunning{false};
// Both priorities stay unknown until the RUN_SYSTEM message has been handled; up to then expedited
// frames are drawn without a change of task priority.
static std::atomic<U16> s_priorityNormal{kPriorityUnknown};
static std::atomic<U16> s_priorityHigh{kPriorityUnknown};
// Number of the newest snapshot request. Each message carries its own number and the address of
// this counter, so a holder of the message can compare the two to see whether a newer request has
// been made.
static std::atomic<U32> s_u32LatestRequestID{0};
static BOOLEAN s_bViewNamesLogged = FALSE;

// ---- Small helpers --------------------------------------------------------------------------

static TICKS s_ticksNow() { return static_cast<TICKS>(L_CLOCK_qwGetTimeInTicks()); }

static COLOR s_colour(U32 u32Index) { return gCOLOR_pcolColorTable[u32Index]; }

// The result says whether the fetch worked; the item's validity flag is dropped. Callers that need
// a fallback set it beforehand or test the result.
static BOOLEAN s_bFetchS32(FOURCHARID id, S32* ps32Value) {
  BOOLEAN bValid = FALSE;
  return H_DATABASE_bFetchS32(id, ps32Value, &bValid, nullptr);
}

static BOOLEAN s_bFetchRunState(U32* pu32State) {
  BOOLEAN bValid = FALSE;
  return H_DATABASE_bFetchU32(FCID_CCST, pu32State, &bValid, nullptr);
}

// Writes the stored view alone. s_windowSpec.currentLayer is left as it is until the CVEW notice
// comes back through the mailbox, and that notice also asks for an expedited frame.
static void s_vWriteCurrentView(LAYER_ID layer) {
  log_me("[%d]%s: update CVEW to %d", __LINE__, __func__, layer);
  H_DATABASE_bUpdateValueS32(FCID_CVEW, layer, P_NORMAL);
}

// The split point's offset: P(W - X)/100 + X, divisions unsigned as on the unit.
static U32 s_u32XForSplit() { return s_eDataBoxOption == kDataBoxColumnOn ? T_VIEW_u32XOrigin() : 0; }

// For a width of 800 and 50 percent the split is at column 400 with X = 0. With X = 100 it is 100
// + 50 * 700 / 100 = 450, so the percentage divides what remains to the right of the origin. The
// percentage has to be 0 to 100, because the arithmetic is unsigned.
static S32 s_s32SplitPoint(S32 s32Width, S32 s32Percent) {
  const U32 x = s_u32XForSplit();
  return static_cast<S32>(x + static_cast<U32>(s32Percent) * (static_cast<U32>(s32Width) - x) / 100u);
}

// The row of a horizontal split: H(100 - P)/100.
static S32 s_s32SplitRow(S32 s32Height, S32 s32Percent) {
  // Rows grow upwards here (the top clip is the larger number), and the SPLIT_LEFT pane lies above
  // this row. For a height of 480 and 30 percent the row is 480 * 70 / 100 = 336, which leaves
  // about 30 percent of the height to that pane.
  return static_cast<S32>(static_cast<U32>(s32Height) * static_cast<U32>(100 - s32Percent) / 100u);
}

// The menus, dialogs and readouts above, registered at start-up.
static const VIEW_MENU_HOOKS s_sNoHooks{};
// Never null: an empty table stands in when nothing is registered, so users test the single entry
// and not the pointer.
static std::atomic<const VIEW_MENU_HOOKS*> s_psMenuHooks{&s_sNoHooks};

// The table is kept by pointer and read from then on, so it has to stay in existence for as long
// as it is registered.
void T_VIEW_vRegisterMenuHooks(const VIEW_MENU_HOOKS* pHooks) {
  s_psMenuHooks = pHooks != nullptr ? pHooks : &s_sNoHooks;
}

const VIEW_MENU_HOOKS* T_VIEW_psMenuHooks(void) { return s_psMenuHooks.load(); }

// Without the hook the origin is column 0, which makes the split formulas plain percentages of the
// width.
U32 T_VIEW_u32XOrigin(void) {
  const VIEW_MENU_HOOKS* pHooks = s_psMenuHooks.load();
  return pHooks->pfnXOrigin != nullptr ? pHooks->pfnXOrigin() : 0;
}

// The views that s_bStepBackground passes over in the shop demo when the model is not an ice
// model.
static BOOLEAN s_bIceView(LAYER_ID layer) {
  return layer == SONAR_2D_PLUS_FLASHER_ICE_PRIORITY || layer == SONAR_2D_ZOOM_PLUS_FLASHER_ICE_PRIORITY ||
         layer == SONAR_FLASHER_ICE_PRIORITY || layer == CHART_PLUS_FLASHER_ICE_VIEW_PRIORITY;
}

// ---- Registration calls (caller's thread) ----------------------------------------------------

static BOOLEAN s_bViewMailbox(U32* pu32Mailbox) {
  BOOLEAN bValid = FALSE;
  // TVUE has to be present and valid. Until the view task has published it, the registration calls
  // return FALSE and send nothing, so a caller that starts early has to try again.
  return H_DATABASE_bFetchU32(FCID_TVUE, pu32Mailbox, &bValid, nullptr) && bValid;
}

// Common sender of the three registration calls. TRUE means that the message was queued, not that
// the layer was accepted: that is decided later on the view task, in s_vHandleRegister. The
// message belongs to the view task once sent, which disposes of it after handling.
static BOOLEAN s_bSendRegister(DRAW_FUNCTION* pfnDraw, LAYER_ID layer, LAYER_ID layerWhereUsed, U32 u32User,
                               FOURCHARID fcidControl, BOOLEAN bDefaultState, LANGUAGE_MESSAGE pPlaybackString,
                               LANGUAGE_MESSAGE pSimString, LANGUAGE_MESSAGE pPOSString, SPLIT_WINDOW_TYPE eLocation,
                               FOURCHARID fcidSplitControl, BOOLEAN bHorizontal) {
  U32 u32Mailbox = 0;
  if (!s_bViewMailbox(&u32Mailbox)) return FALSE;
  auto* pMsg = static_cast<MSG_REGISTER_LAYER*>(H_MEMORY_pvCalloc(1, sizeof(MSG_REGISTER_LAYER)));
  pMsg->Header.Cmd = CMD_ID_REGISTER_LAYER;
  pMsg->layer = layer;
  pMsg->where_used = layerWhereUsed;
  pMsg->pDrawFunction = pfnDraw;
  pMsg->fcidDisplayFlag = fcidControl;
  pMsg->bDisplay = bDefaultState;
  pMsg->user = u32User;
  pMsg->pPlaybackString = pPlaybackString;
  pMsg->pSimString = pSimString;
  pMsg->pPOSString = pPOSString;
  pMsg->eLocation = eLocation;
  pMsg->fcidSplitControl = fcidSplitControl;
  pMsg->bHorizontalSplit = bHorizontal;
  L_MBOX_Send(static_cast<MBOX>(u32Mailbox), pMsg, NORMAL_PRIORITY, 0);
  return TRUE;
}

BOOLEAN U_VIEW_bRegisterLayer(DRAW_FUNCTION* pfnDraw, LAYER_ID layer, LAYER_ID layerWhereUsed, U32 u32User,
                              FOURCHARID fcidControl, BOOLEAN bDefaultState, LANGUAGE_MESSAGE pPlaybackString,
                              LANGUAGE_MESSAGE pSimString, LANGUAGE_MESSAGE pPOSString) {
  // A full-window layer has no split control and no orientation; with SPLIT_FULL_WINDOW it can
  // never share its layer number with another record.
  return s_bSendRegister(pfnDraw, layer, layerWhereUsed, u32User, fcidControl, bDefaultState, pPlaybackString,
                         pSimString, pPOSString, SPLIT_FULL_WINDOW, 0, FALSE);
}

BOOLEAN U_VIEW_bRegisterLayerSplit(DRAW_FUNCTION* pfnDraw, LAYER_ID layer, LAYER_ID layerWhereUsed, U32 u32User,
                                   FOURCHARID fcidControl, BOOLEAN bDefaultState, LANGUAGE_MESSAGE pPlaybackString,
                                   LANGUAGE_MESSAGE pSimString, LANGUAGE_MESSAGE pPOSString,
                                   SPLIT_WINDOW_TYPE eLocation, FOURCHARID fcidSplitControl) {
  return s_bSendRegister(pfnDraw, layer, layerWhereUsed, u32User, fcidControl, bDefaultState, pPlaybackString,
                         pSimString, pPOSString, eLocation, fcidSplitControl, FALSE);
}

BOOLEAN U_VIEW_bRegisterLayerSplitHorizontal(DRAW_FUNCTION* pfnDraw, LAYER_ID layer, LAYER_ID layerWhereUsed,
                                             U32 u32User, FOURCHARID fcidControl, BOOLEAN bDefaultState,
                                             LANGUAGE_MESSAGE pPlaybackString, LANGUAGE_MESSAGE pSimString,
                                             LANGUAGE_MESSAGE pPOSString, SPLIT_WINDOW_TYPE eLocation,
                                             FOURCHARID fcidSplitControl) {
  return s_bSendRegister(pfnDraw, layer, layerWhereUsed, u32User, fcidControl, bDefaultState, pPlaybackString,
                         pSimString, pPOSString, eLocation, fcidSplitControl, TRUE);
}

// Removes one pane of a layer; if a pane on the other side exists it stays and keeps the view
// alive. As with registration, TRUE means queued. Whether anything matched is known only on the
// view task.
BOOLEAN U_VIEW_bUnRegisterLayerSplit(LAYER_ID layer, SPLIT_WINDOW_TYPE eLocation) {
  U32 u32Mailbox = 0;
  if (!s_bViewMailbox(&u32Mailbox)) return FALSE;
  auto* pMsg = static_cast<MSG_UNREGISTER_LAYER*>(H_MEMORY_pvCalloc(1, sizeof(MSG_UNREGISTER_LAYER)));
  pMsg->Header.Cmd = CMD_ID_UNREGISTER_LAYER;
  pMsg->layer = layer;
  pMsg->eLocation = eLocation;
  L_MBOX_Send(static_cast<MBOX>(u32Mailbox), pMsg, NORMAL_PRIORITY, 0);
  return TRUE;
}

// Matches a record registered for the full window. The panes of a split layer have to be taken
// away one by one with their own location.
BOOLEAN U_VIEW_bUnRegisterLayer(LAYER_ID layer) { return U_VIEW_bUnRegisterLayerSplit(layer, SPLIT_FULL_WINDOW); }

// ---- Queries --------------------------------------------------------------------------------

LAYER_ID U_VIEW_eCurrentView(void) {
  S32 s32View = NO_VIEW_PRIORITY;
  // Reads the stored item, which may already be newer than the view task's copy in s_windowSpec.
  return s_bFetchS32(FCID_CVEW, &s32View) ? s32View : NO_VIEW_PRIORITY;
}

SPLIT_WINDOW_TYPE U_VIEW_eCurrentSplit(void) {
  S32 s32Pane = NO_SPLIT_WINDOW;
  return s_bFetchS32(FCID_CVAS, &s32Pane) ? static_cast<SPLIT_WINDOW_TYPE>(s32Pane) : NO_SPLIT_WINDOW;
}

BOOLEAN T_VIEW_bIsLayerActive(LAYER_ID layer) {
  L_MUTEX_LockWait(RES_VIEW_LIST);
  BOOLEAN bFound = FALSE;
  // Looking at the first pane of each layer is enough, since all panes of a layer share its
  // number. A layer that is switched off counts as well.
  for (const LAYER_ITEM* p = s_playerHeadPointer; p != nullptr && !bFound; p = p->next) bFound = p->layer == layer;
  L_MUTEX_Unlock(RES_VIEW_LIST);
  return bFound;
}

// Takes no lock. A caller on another thread has to hold RES_VIEW_LIST for as long as it walks the
// list, because the view task frees records when layers are removed.
const LAYER_ITEM* T_VIEW_psFirstLayer(void) { return s_playerHeadPointer; }

static void s_vLogViewNames() {
  for (const LAYER_ITEM* p = s_playerHeadPointer; p != nullptr; p = p->next) {
    if (p->fcidDisplay == 0) continue;
    if (p->pString != nullptr) {
      log_me("[%d]%s: layer %d name %s", __LINE__, __func__, p->layer, p->pString[nCurrentLanguage()]);
    } else {
      log_me("[%d]%s: layer %d has no name", __LINE__, __func__, p->layer);
    }
  }
}

// The name's current-language text, upper-cased, up to its first zero byte. A name that does
// not fit the buffer (with its zero) is never matched: it is not the name the caller gave.
static BOOLEAN s_bUpperName(LANGUAGE_MESSAGE pString, char (&acName)[kViewNameBuffer]) {
  const char* pcText = pString[nCurrentLanguage()];
  const size_t len = strnlen(pcText, kViewNameBuffer);
  if (len >= kViewNameBuffer) return FALSE;
  // The loop runs up to and including len, so the closing zero is copied too. A text of 43 bytes
  // just fits; one of 44 has been turned away above.
  for (size_t i = 0; i <= len; ++i) acName[i] = static_cast<char>(toupper(static_cast<unsigned char>(pcText[i])));
  return TRUE;
}

// Finds a view by name and switches it on, without making it the current view. Only the list's
// names are upper-cased, so pcName has to be in upper case already. Views without a display item
// are not selectable and are passed over. UNKNOWN_VIEW comes back for a null name or when nothing
// matches.
LAYER_ID T_VIEW_GetSelectableView(const char* pcName) {
  L_MUTEX_LockWait(RES_VIEW_LIST);
  // The names are logged at the first call, as the list stands then; the mark is not cleared when
  // the task restarts.
  if (!s_bViewNamesLogged) {
    s_bViewNamesLogged = TRUE;
    s_vLogViewNames();
  }
  LAYER_ID found = UNKNOWN_VIEW;
  for (const LAYER_ITEM* p = s_playerHeadPointer; p != nullptr && found == UNKNOWN_VIEW; p = p->next) {
    if (p->fcidDisplay == 0) continue;
    if (p->pString == nullptr) {
      log_me("[%d]%s: layer %d has no name, skipped", __LINE__, __func__, p->layer);
      continue;
    }
    char acName[kViewNameBuffer];
    if (pcName != nullptr && s_bUpperName(p->pString, acName) && strcmp(acName, pcName) == 0) {
      // Goes through the database item and not through bCurrentDisplayMode: the item's notice sets
      // the flag on the view task, so the view becomes visible a little later than this call
      // returns.
      H_DATABASE_bUpdateValueBoolean(p->fcidDisplay, TRUE, P_NORMAL);
      found = p->layer;
    }
  }
  L_MUTEX_Unlock(RES_VIEW_LIST);
  return found;
}

// Queues the loading of a picture into *ppBitmap. When that is null, a display page and a header
// are taken for it, and they stay in *ppBitmap even if the call then fails for want of the TMMC
// mailbox. TRUE means that the request was sent, not that the picture has been loaded.
BOOLEAN T_VIEW_bRequestSnapshotImage(BITMAP** ppBitmap, const char* pcName, SEMA sema) {
  if (*ppBitmap == nullptr) {
    U32* pu32Page = H_DISPLAY_pu32GetDisplayBuffer();
    if (pu32Page == nullptr) return FALSE;
    *ppBitmap = G_BUFFERS_pCreateFullScreenBitmapHeader();
    (*ppBitmap)->pBuffer = pu32Page;
  }
  // Cleared before the request goes out, so a load that draws nothing leaves the plain no-view
  // colour and not the page's earlier contents.
  G_BMP_vSet(*ppBitmap, s_colour(kColourNoView));
  U32 u32Mailbox = 0;
  BOOLEAN bValid = FALSE;
  if (!H_DATABASE_bFetchU32(FCID_TMMC, &u32Mailbox, &bValid, nullptr)) return FALSE;
  // The name is cut at its first dot, wherever that is. For SNAP.BMP len is 4 and the buffer has 4
  // + 5 = 9 bytes: the stem, a dot, three letters and the zero.
  const size_t len = strcspn(pcName, ".");
  auto* pcFile = static_cast<char*>(H_MEMORY_pvMalloc(len + sizeof(".PNG")));
  memcpy(pcFile, pcName, len);
  pcFile[len] = '\0';
  U_FILE_vAddExtension(pcFile, "PNG");
  auto* pMsg = static_cast<MSG_LOAD_BITMAP*>(H_MEMORY_pvCalloc(1, sizeof(MSG_LOAD_BITMAP)));
  pMsg->Header.Cmd = CMD_ID_LOAD_BMP;
  pMsg->pBitmap = *ppBitmap;
  pMsg->pFileName = pcFile;
  // Counted up before sending, so this request is the newest from now on and the ones still
  // waiting carry a smaller number.
  pMsg->u32RequestID = ++s_u32LatestRequestID;
  pMsg->pu32LatestRequestID = reinterpret_cast<U32*>(&s_u32LatestRequestID);
  L_MBOX_Send(static_cast<MBOX>(u32Mailbox), pMsg, NORMAL_PRIORITY, sema);
  return TRUE;
}

// ---- Next background view --------------------------------------------------------------------

static BOOLEAN s_bEligible(const LAYER_ITEM* p, BOOLEAN bSkipIceViews) {
  // Only background views that are switched on can be stepped to; a layer with a where_used of its
  // own is an overlay.
  if (p->where_used != USED_BY_NONE || !p->bCurrentDisplayMode) return FALSE;
  if (bSkipIceViews && s_bIceView(p->layer)) {
    log_me("[%d]%s: layer is %d, keep going", __LINE__, __func__, p->layer);
    return FALSE;
  }
  return TRUE;
}

// A view that is registered but switched off counts as not found. That is what makes
// s_bStepBackground and T_VIEW_vComposeFrame move on from a view the user has just hidden.
static const LAYER_ITEM* s_psVisibleHead(LAYER_ID layer) {
  for (const LAYER_ITEM* p = s_playerHeadPointer; p != nullptr; p = p->next) {
    if (p->layer == layer && p->bCurrentDisplayMode) return p;
  }
  return nullptr;
}

// Steps CVEW to the next visible background view after the stored one. The stored view, not
// this task's copy, is the one to step from: the view-key task may have written a newer one
// whose notice has not arrived yet. With bKeepNewerChoice (the current view was lost) a stored
// view that is newer than the copy and still visible stays; FALSE then, nothing written.
// Reading and writing CVEW under RES_VIEW_LIST keeps the view-key task's steps in order.
static BOOLEAN s_bStepBackground(BOOLEAN bKeepNewerChoice) {
  U32 u32State = 0;
  const BOOLEAN bHaveState = s_bFetchRunState(&u32State);
  const BOOLEAN bSkipIce = bHaveState && u32State == STATE_POINT_OF_SALE && !MODEL_bIceModel();
  // s_vHandleUnregister gets here with RES_VIEW_LIST already held, and U_VIEW_eCurrentView is read
  // under it, so the mutex has to accept a second lock by the same thread.
  L_MUTEX_LockWait(RES_VIEW_LIST);
  const LAYER_ID stored = U_VIEW_eCurrentView();
  const LAYER_ITEM* pCurrent = s_psVisibleHead(stored);
  // Example: the copy still says view A, which has been removed, while the view-key task has just
  // stored visible view B. B stays, and its notice will bring it to the screen.
  if (bKeepNewerChoice && stored != s_windowSpec.currentLayer && pCurrent != nullptr) {
    L_MUTEX_Unlock(RES_VIEW_LIST);
    return FALSE;
  }
  const LAYER_ITEM* pChoice = nullptr;
  // The search runs from the record after the current view to the end of the list, then from the
  // start. With views 10, 20 and 30 all visible and 30 stored, the first loop finds nothing and
  // the second picks 10. If the stored view is gone or hidden, the search begins at the start at
  // once.
  if (pCurrent != nullptr) {
    for (const LAYER_ITEM* p = pCurrent->next; p != nullptr && pChoice == nullptr; p = p->next) {
      if (s_bEligible(p, bSkipIce)) pChoice = p;
    }
  }
  // This loop can come round to the current view itself, which is then chosen again when it is the
  // only one eligible.
  for (const LAYER_ITEM* p = s_playerHeadPointer; p != nullptr && pChoice == nullptr; p = p->next) {
    if (s_bEligible(p, bSkipIce)) pChoice = p;
  }
  // With no eligible view at all NO_VIEW_PRIORITY is stored, and frames then show the plain
  // no-view colour with the overlays.
  const LAYER_ID next = pChoice != nullptr ? pChoice->layer : NO_VIEW_PRIORITY;
  log_me("[%d]%s: call T_VIEWKEY_vSetBackgroundLayer(%d)", __LINE__, __func__, next);
  s_vWriteCurrentView(next);
  L_MUTEX_Unlock(RES_VIEW_LIST);
  return TRUE;
}

void T_VIEW_vSetNextBackgroundLayer(void) { s_bStepBackground(FALSE); }

// ---- Frame flags and expedite ------------------------------------------------------------------

void T_VIEW_vMarkViewChanged(void) {
  // Both flags are cleared when the next frame begins. The first records why the frame was given
  // up, for T_VIEW_bViewChangedWhileRendering; the second is the one that stops it.
  s_bViewChanged = true;
  s_bViewUpdateCancelled = true;
}

// Callable from any thread. Requests merge: while one is waiting, a further call changes nothing.
// From DONE the frame under way is cancelled and the task's priority is changed for the coming
// frame. During an expedited frame that frame is allowed to finish, the priority is already set,
// and one more frame is queued.
void T_VIEW_vRequestExpeditedViewUpdate(void) {
  S32 s32State = s_eExpeditedViewUpdateState.load();
  // A failed exchange reloads s32State with the value another thread has just written, so each
  // round decides afresh from the true state.
  for (;;) {
    if (s32State == EVU_REQUESTED) return;
    if (s32State == EVU_DONE) {
      // Cancel before publishing the request, so the frame under way cannot miss it.
      s_bViewUpdateCancelled = true;
      if (s_eExpeditedViewUpdateState.compare_exchange_weak(s32State, EVU_REQUESTED)) {
        L_SEMA_Signal(SEMA_VIEW_UPDATE);
        if (s_priorityHigh != kPriorityUnknown) L_TASK_SetPriority(VIEWTASK, s_priorityHigh);
        return;
      }
    } else if (s_eExpeditedViewUpdateState.compare_exchange_weak(s32State, EVU_REQUESTED)) {
      L_SEMA_Signal(SEMA_VIEW_UPDATE);  // another expedited frame follows the one being drawn
      return;
    }
  }
}

void T_VIEW_vRequestPacedUpdate(void) {
  // The caller's writes come before the look (the frame that clears the flag reads them).
  std::atomic_thread_fence(std::memory_order_seq_cst);
  // Pairs with the fence in T_VIEW_vMain. Either this thread sees the flag cleared and signals, or
  // the frame about to start sees the caller's writes; without the two fences both could miss each
  // other and the change would wait for some later request.
  if (!s_bRefreshTimerRunning.load()) L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

BOOLEAN T_VIEW_bViewUpdateCancelled(void) { return s_bViewUpdateCancelled ? TRUE : FALSE; }

BOOLEAN T_VIEW_bViewChangedWhileRendering(void) { return s_bViewChanged ? TRUE : FALSE; }

void T_VIEW_vClearFrameFlagsForTests(void) {
  s_bViewChanged = false;
  s_bViewUpdateCancelled = false;
}

// Read and reset in one step, so a refresh counted by the view task at the same moment is not
// lost. Refreshes skipped for want of a free page are counted too.
S32 T_VIEW_s32RefreshesSinceLastRequest(void) { return s_s32RefreshesSinceLastRequest.exchange(0); }

// ---- Pane geometry --------------------------------------------------------------------------

S32 T_VIEW_s32SplitViewLeftWidth(S32 s32Width, S32 s32Percent) { return s_s32SplitPoint(s32Width, s32Percent) - 2; }

// At a width of 800, 50 percent and X = 0 the split is column 400. The right pane has 800 - 400 -
// 3 = 397 columns, 403 to 799, and the left pane 398, columns 0 to 397; the divider takes the five
// between them.
S32 T_VIEW_s32SplitViewRightWidth(S32 s32Width, S32 s32Percent) {
  return s32Width - s_s32SplitPoint(s32Width, s32Percent) - 3;
}

S32 T_VIEW_s32SplitViewClipLeft(S32 s32Width, S32 s32Percent, SPLIT_WINDOW_TYPE eSplit) {
  // The split column and two columns on either side of it belong to the divider, hence the 3 here
  // and in the right clip. These have to agree with T_VIEW_vSetupWindow and s_vDrawDivider.
  if (eSplit == SPLIT_RIGHT_WINDOW) return s_s32SplitPoint(s32Width, s32Percent) + 3;
  return static_cast<S32>(T_VIEW_u32XOrigin());
}

S32 T_VIEW_s32SplitViewClipRight(S32 s32Width, S32 s32Percent, SPLIT_WINDOW_TYPE eSplit) {
  if (eSplit == SPLIT_LEFT_WINDOW) return s_s32SplitPoint(s32Width, s32Percent) - 3;
  return s32Width - 1;
}

// Fills in the window one layer may draw in, starting from the frame's clip and cutting it at the
// split for a left or right pane. currentLayer, activeWindow and u32User are left alone, so the
// caller sets the user value itself before it draws.
void T_VIEW_vSetupWindow(const BITMAP* pFrame, const LAYER_ITEM* pLayer, WINDOW_SPECIFICATION* pSpec) {
  WINDOW_LOCATION& w = pSpec->drawWindow;
  w = {pFrame->s32ClipLeft, pFrame->s32ClipTop, pFrame->s32ClipRight, pFrame->s32ClipBottom};
  pSpec->drawWindowType = pLayer->eSplit;
  const S32 P = pLayer->s32SplitPercentage;
  if (pLayer->eSplit != SPLIT_LEFT_WINDOW && pLayer->eSplit != SPLIT_RIGHT_WINDOW) return;
  if (pLayer->bHorizontalSplit) {
    // For a height of 480 and 50 percent the row is 240: the upper (left) pane begins at row 243,
    // the lower (right) pane ends at row 237, and rows 238 to 242 are left for the divider.
    const S32 row = s_s32SplitRow(pFrame->pixels_high, P);
    if (pLayer->eSplit == SPLIT_LEFT_WINDOW) {
      w.s32ClipBottom = row + 3;
    } else {
      w.s32ClipTop = row - 3;
    }
  } else {
    const S32 col = s_s32SplitPoint(pFrame->pixels_wide, P);
    if (pLayer->eSplit == SPLIT_LEFT_WINDOW) {
      w.s32ClipRight = col - 3;
    } else {
      w.s32ClipLeft = col + 3;
    }
  }
}

// ---- Frame composition -------------------------------------------------------------------------

static void s_vDrawDivider(BITMAP* pFrame, const LAYER_ITEM* pHead) {
  // Five lines centred on the split, an edge colour outside and the body colour between, offsets
  // -2 to +2. They fill exactly the gap that T_VIEW_vSetupWindow leaves between the panes.
  static constexpr U32 kColours[5] = {kColourDividerEdge, kColourDividerBody, kColourDividerBody, kColourDividerBody,
                                      kColourDividerEdge};
  const S32 P = pHead->s32SplitPercentage;
  for (S32 i = 0; i < 5; ++i) {
    POINT a, b;
    if (pHead->bHorizontalSplit) {
      const S32 y = s_s32SplitRow(pFrame->pixels_high, P) - 2 + i;
      a = {static_cast<S32>(T_VIEW_u32XOrigin()), y};
      b = {pFrame->s32ClipRight, y};
    } else {
      const S32 x = s_s32SplitPoint(pFrame->pixels_wide, P) - 2 + i;
      a = {x, pFrame->s32ClipBottom};
      b = {x, pFrame->s32ClipTop};
    }
    G_LINE_vDraw(pFrame, s_colour(kColours[i]), &a, &b);
  }
}

static void s_vOutline(BITMAP* pFrame, U32 u32Colour, S32 x, S32 y, S32 w, S32 h) {
  // Also guards the casts below, where a negative size would turn into a huge unsigned one. The
  // nested outlines of the pane highlight rely on it when a pane is too small for the inner ones.
  if (w <= 0 || h <= 0) return;
  const POINT a = {x, y};
  G_BOX_vDraw(pFrame, s_colour(u32Colour), &a, static_cast<U32>(w), static_cast<U32>(h));
}

static void s_vLine(BITMAP* pFrame, U32 u32Colour, S32 x0, S32 y0, S32 x1, S32 y1) {
  const POINT a = {x0, y0};
  const POINT b = {x1, y1};
  G_LINE_vDraw(pFrame, s_colour(u32Colour), &a, &b);
}

// The highlight frame of the active pane while a hot menu is open.
static void T_VIEW_vDrawPaneHighlight(BITMAP* pFrame, const WINDOW_LOCATION& r) {
  const S32 L = r.s32ClipLeft, T = r.s32ClipTop, R = r.s32ClipRight, B = r.s32ClipBottom;
  // Clip edges are inclusive, hence the + 1. T is the larger row number, so the height is T - B +
  // 1.
  const S32 w = R - L + 1, h = T - B + 1;
  s_vOutline(pFrame, 240, L, B, w, h);
  s_vOutline(pFrame, 240, L + 1, B + 1, w - 2, h - 2);
  for (S32 i = 2; i <= 6; ++i) s_vOutline(pFrame, 241, L + i, B + i, w - 2 * i, h - 2 * i);
  s_vOutline(pFrame, 240, L + 6, B + 7, w - 12, h - 13);
  s_vOutline(pFrame, 240, L + 7, B + 8, w - 14, h - 15);
  s_vLine(pFrame, 242, L + 1, B, R + 1, B);
  s_vLine(pFrame, 242, L + 2, B + 1, R + 1, B + 1);
  s_vLine(pFrame, 242, R, T - 1, R, B);
  s_vLine(pFrame, 242, R - 1, T - 2, R - 1, B);
  s_vLine(pFrame, 242, L + 5, B + 7, L + 5, T - 6);
  s_vLine(pFrame, 242, L + 6, B + 8, L + 6, T - 6);
  s_vLine(pFrame, 242, L + 5, T - 6, R - 6, T - 6);
  s_vLine(pFrame, 242, L + 5, T - 7, R - 7, T - 7);
  s_vOutline(pFrame, 32, L + 7, B + 9, w - 15, h - 17);
}

// Draws the active pane's icon. It relies on s_windowSpec.drawWindow still holding this pane's
// window, so it has to run straight after the pane is drawn and before the next one is set up.
static void s_vDrawActivePaneMarker(BITMAP* pFrame, const LAYER_ITEM* pPane) {
  const WINDOW_LOCATION& r = s_windowSpec.drawWindow;
  const LAYER_ID view = s_windowSpec.currentLayer;
  S32 y;
  if (T_N_HISTORY_bInFlankviewView()) {
    y = r.s32ClipTop - 81;
  } else if (view == CHART_PLUS_FLASHER_ICE_VIEW_PRIORITY || view == SONAR_2D_PLUS_FLASHER_ICE_PRIORITY ||
             view == SONAR_2D_ZOOM_PLUS_FLASHER_ICE_PRIORITY) {
    y = r.s32ClipTop - 90;
  } else {
    y = r.s32ClipTop - 66;
  }
  // The shifts add up. With the pane's top at row 479 an ordinary view puts the icon at 413, an
  // instrument view at 332, and an instrument view with a valid, non-zero ICAC at 276.
  if (T_NAV_bIsMyInstrumentView(view)) {
    y -= 81;
    U32 u32Ice = 0;
    BOOLEAN bValid = FALSE;
    if (H_DATABASE_bFetchU32(FCID_ICAC, &u32Ice, &bValid, nullptr) && bValid && u32Ice != 0) y -= 56;
  }
  S32 x;
  if (s_windowSpec.activeWindow == SPLIT_LEFT_WINDOW) {
    // The icon is anchored at its left side, so its width comes off as well to leave 14 columns
    // free at the pane's right edge.
    x = r.s32ClipRight - 14 - static_cast<S32>(G_ICON_u32GetWidth(&active_pane_icon));
  } else if (s_windowSpec.activeWindow == SPLIT_RIGHT_WINDOW) {
    // A horizontal pane keeps the frame's own left clip, which takes no account of the X origin;
    // the larger of the two keeps the icon clear of the columns left of the origin.
    x = pPane->bHorizontalSplit ? std::max(r.s32ClipLeft, static_cast<S32>(T_VIEW_u32XOrigin())) + 14
                                : r.s32ClipLeft + 14;
  } else {
    return;
  }
  const POINT anchor = {x, y};
  G_IMAGE32_vPutOld(pFrame, &active_pane_icon, &anchor);
}

// Paints over a pane just drawn. With a hot menu open for a view other than the virtual display,
// the inactive pane is dimmed and the active one gets the highlight frame and the marker. In other
// cases the active pane gets its marker and the inactive one stays as it is.
static void s_vDecoratePane(BITMAP* pFrame, const LAYER_ITEM* pPane, S32 s32Menu) {
  const BOOLEAN bActive = s_windowSpec.drawWindowType == s_windowSpec.activeWindow;
  const VIEW_MENU_HOOKS* pHooks = T_VIEW_psMenuHooks();
  const U32 u32HotView = pHooks->pfnHotMenuView != nullptr ? pHooks->pfnHotMenuView() : 0;
  if (s32Menu == kMenuExpress && u32HotView != static_cast<U32>(VIRTUAL_DISPLAY_VIEW_LAYER)) {
    const WINDOW_LOCATION& r = s_windowSpec.drawWindow;
    if (!bActive) {
      const POINT a = {r.s32ClipLeft, r.s32ClipBottom};
      G_BOX_vDrawFilledAlpha(pFrame, s_colour(kColourDim), &a, static_cast<U32>(r.s32ClipRight - r.s32ClipLeft + 1),
                             static_cast<U32>(r.s32ClipTop - r.s32ClipBottom + 1), kDimAlpha);
      return;
    }
    T_VIEW_vDrawPaneHighlight(pFrame, r);
  }
  if (bActive) s_vDrawActivePaneMarker(pFrame, pPane);
}

static const LAYER_ITEM* s_psFindBackground() { return s_psVisibleHead(s_windowSpec.currentLayer); }

// Draws the background's panes; returns with the frame's overlay start.
static void s_vDrawBackground(BITMAP* pFrame, const LAYER_ITEM* pHead) {
  S32 s32Menu = 0;
  // Read once per frame, so both panes are decorated for the same menu state even if CMNU changes
  // in between. A failed fetch counts as no menu.
  if (!s_bFetchS32(FCID_CMNU, &s32Menu)) s32Menu = 0;
  const BOOLEAN bSplit = pHead->eSplit != SPLIT_FULL_WINDOW;
  for (const LAYER_ITEM* p = pHead; p != nullptr; p = p->pSplit) {
    T_VIEW_vSetupWindow(pFrame, p, &s_windowSpec);
    s_windowSpec.u32User = p->user;
    p->pDrawFunction(pFrame, &s_windowSpec);
    if (bSplit) s_vDecoratePane(pFrame, p, s32Menu);
    // The rest of a cancelled frame would be thrown away, so the remaining panes are not drawn.
    if (s_bViewUpdateCancelled) break;
  }
  if (bSplit) s_vDrawDivider(pFrame, pHead);
}

// List order is drawing order, so a higher layer number covers a lower one. The layer being drawn
// on comes from the caller: over a background the walk starts just after it, which means that
// overlays numbered below the background are not drawn; without a background it starts at the head
// of the list.
static void s_vDrawOverlays(BITMAP* pFrame, const LAYER_ITEM* pFirst) {
  if (s_windowSpec.currentLayer == STARTUP_CHART_DISCLAIMER) return;
  for (const LAYER_ITEM* p = pFirst; p != nullptr && !s_bViewUpdateCancelled; p = p->next) {
    if (p->where_used != s_windowSpec.currentLayer && p->where_used != USED_BY_ALL) continue;
    T_VIEW_vSetupWindow(pFrame, p, &s_windowSpec);
    s_windowSpec.u32User = p->user;
    p->pDrawFunction(pFrame, &s_windowSpec);
  }
}

// Draws one whole frame into pFrame on the view task. The outcome is read from
// s_bViewUpdateCancelled: when it is set on return the picture is incomplete and must not be
// shown.
void T_VIEW_vComposeFrame(BITMAP* pFrame) {
  // A change of language landing mid-frame takes effect with the next frame: every text of this
  // one is looked up and read in one encoding.
  struct LanguageHold {
    // Tied to the scope, so the early return for a skipped frame lets go of the language as well.
    LanguageHold() { U_WSTRING_vHoldLanguage(); }
    ~LanguageHold() { U_WSTRING_vReleaseLanguage(); }
    LanguageHold(const LanguageHold&) = delete;
    LanguageHold& operator=(const LanguageHold&) = delete;
  } hold;
  // Cleared before the view is looked up, so a change that arrives from here on cancels this frame
  // and is not wiped out by it.
  s_bViewChanged = false;
  s_bViewUpdateCancelled = false;
  const LAYER_ITEM* pHead = s_windowSpec.currentLayer == NO_VIEW_PRIORITY ? nullptr : s_psFindBackground();
  if (pHead == nullptr) {
    // A newer choice whose notice is on the way is kept: this frame is skipped.
    if (!s_bStepBackground(TRUE)) {  // the step takes effect with its CVEW notice
      // Nothing has been drawn yet. The flag makes T_VIEW_vHandleRefreshDisplay give the page
      // back, and the screen keeps its last picture until the notice arrives.
      s_bViewUpdateCancelled = true;
      return;
    }
    pHead = s_psFindBackground();
  }
  if (pHead == nullptr) {
    // Shown while there is no view to draw; the overlays still appear on the plain colour. Once
    // CVEW names a view, its notice asks for the frame that draws it.
    G_BMP_vSet(pFrame, s_colour(kColourNoView));
    s_vDrawOverlays(pFrame, s_playerHeadPointer);
  } else {
    s_vDrawBackground(pFrame, pHead);
    s_vDrawOverlays(pFrame, pHead->next);
  }
}

// ---- Frame-time readout (UNIT_FRAME_STATS=N: one log line per N frames) ------------------------

static double s_dThreadSeconds() {
  timespec ts{};
  // Counts the time this thread was running, while s_dWallSeconds also counts waiting and time
  // taken by other threads; the difference between the two shows how long a frame was held up.
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

static double s_dWallSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Frames per readout line; 0 when the environment does not ask for it (read once).
static size_t s_nFrameStatsWindow() {
  // Unset or empty gives 0, which switches the readout off. A number above 0 is used up to a limit
  // of 10000. Other text, 0 or a negative number gives 50.
  static const size_t s_n = [] {
    const char* pc = std::getenv("UNIT_FRAME_STATS");
    if (pc == nullptr || *pc == '\0') return size_t{0};
    const long l = std::strtol(pc, nullptr, 10);
    return l > 0 ? static_cast<size_t>(std::min(l, 10000L)) : size_t{50};
  }();
  return s_n;
}

// The vector is taken by value because nth_element reorders it. It must not be empty. For 50
// samples the fraction 0.5 picks index 25 and 0.9 picks index 45 of the sorted order; the min
// keeps a fraction of 1 inside the vector.
static double s_dPercentile(std::vector<double> v, double dFraction) {
  const size_t k = std::min(v.size() - 1, static_cast<size_t>(dFraction * static_cast<double>(v.size())));
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
  return v[k];
}

// Records one composed frame's processor and wall time; logs the medians and 90th percentiles
// of the last window's frames, all of one view (a new view starts a new window).
static void s_vRecordFrame(double dCpu, double dWall) {
  static std::vector<double> s_cpu, s_wall;
  static LAYER_ID s_view = NO_VIEW_PRIORITY;
  const size_t n = s_nFrameStatsWindow();
  if (s_view != s_windowSpec.currentLayer) {
    s_view = s_windowSpec.currentLayer;
    s_cpu.clear();
    s_wall.clear();
  }
  s_cpu.push_back(dCpu);
  s_wall.push_back(dWall);
  if (s_cpu.size() < n) return;
  log_me("frame stats: view %d frames %zu cpu median %.0f us p90 %.0f us wall median %.0f us p90 %.0f us",
         static_cast<int>(s_windowSpec.currentLayer), n, s_dPercentile(s_cpu, 0.5) * 1e6,
         s_dPercentile(s_cpu, 0.9) * 1e6, s_dPercentile(s_wall, 0.5) * 1e6, s_dPercentile(s_wall, 0.9) * 1e6);
  s_cpu.clear();
  s_wall.clear();
}

// Takes a free page, has the frame composed into it, then either shows it or gives it back. Paced
// and expedited frames both come through here.
static void T_VIEW_vHandleRefreshDisplay() {
  // Counted before the page is asked for, so a skipped frame counts as a refresh too.
  ++s_s32RefreshesSinceLastRequest;
  U32* pu32Page = H_DISPLAY_pu32GetDisplayBuffer();
  if (pu32Page == nullptr) return;  // every page taken: skip this frame
  BITMAP* pFrame = G_BUFFERS_pCreateFullScreenBitmapHeader();
  pFrame->pBuffer = pu32Page;
  if (s_nFrameStatsWindow() == 0) {
    T_VIEW_vComposeFrame(pFrame);
  } else {
    const double dCpu0 = s_dThreadSeconds(), dWall0 = s_dWallSeconds();
    T_VIEW_vComposeFrame(pFrame);
    // A cancelled frame stops part way, and its short time would distort the figures.
    if (!s_bViewUpdateCancelled) s_vRecordFrame(s_dThreadSeconds() - dCpu0, s_dWallSeconds() - dWall0);
  }
  if (s_bViewUpdateCancelled) {
    H_DISPLAY_vFreeDisplayBuffer(pu32Page);  // the screen keeps its previous frame
  } else {
    H_DISPLAY_vDisplayBitmap(pFrame);
  }
  // The header goes back on both paths, whether the frame was shown or dropped.
  G_BUFFERS_vFreeFullScreenBitmapHeader(pFrame);
}

// ---- Layer list changes (view task) ------------------------------------------------------------

static void s_vSetUpNewLayer(LAYER_ITEM* pItem) {
  // Settles a new layer's visibility in steps: its default first, then always visible if it has no
  // display item, otherwise the stored value of the item. An item that does not exist yet is not
  // subscribed to here, and the layer keeps its default.
  pItem->bCurrentDisplayMode = pItem->bDefault;  // also when the visibility item does not exist
  if (pItem->fcidDisplay == 0) {
    pItem->bCurrentDisplayMode = TRUE;
  } else {
    DB_DATA_TYPE value{};
    BOOLEAN bValid = FALSE;
    DB_ATTRIBUTES attributes{};
    if (H_DATABASE_bFetch(pItem->fcidDisplay, &value, &bValid, &attributes)) {
      // Only the low byte of the value carries the flag, here as in s_vNewData.
      pItem->bCurrentDisplayMode = static_cast<BOOLEAN>(value.u32Val & 0xFF);
      H_DATABASE_bRegisterForDataWithConditions(pItem->fcidDisplay, M_VIEW, TRUE, FALSE, FALSE);
      // The view's name is the text of its display item, in all languages;
      // T_VIEW_GetSelectableView searches by it.
      pItem->pString = attributes.ppcText;
      const VIEW_MENU_HOOKS* pHooks = T_VIEW_psMenuHooks();
      if (pHooks->pfnViewRegistered != nullptr) pHooks->pfnViewRegistered(pItem);
    }
  }
  S32 s32Split = 0;
  // Without a split control, or when it cannot be read, the percentage stays 0 from the zeroed
  // record.
  if (pItem->fcidSplitControl != 0 && s_bFetchS32(pItem->fcidSplitControl, &s32Split)) {
    H_DATABASE_bRegisterForDataWithConditions(pItem->fcidSplitControl, M_VIEW, TRUE, FALSE, FALSE);
    pItem->s32SplitPercentage = s32Split;
  }
}

// Hangs a pane behind the panes of head H. FALSE when the layer refuses it.
static BOOLEAN s_bJoinLayer(LAYER_ITEM* pHead, LAYER_ITEM* pItem) {
  // A pane may join if it is not full-window, uses the same split control as the first pane, and
  // its side is still free. A full-window layer refuses any partner, and a second pane for a side
  // already taken is refused too.
  if (pItem->eSplit == SPLIT_FULL_WINDOW || pItem->fcidSplitControl != pHead->fcidSplitControl) return FALSE;
  LAYER_ITEM* pLast = pHead;
  for (LAYER_ITEM* p = pHead; p != nullptr; p = p->pSplit) {
    if (p->eSplit == pItem->eSplit || p->eSplit == SPLIT_FULL_WINDOW) return FALSE;
    pLast = p;
  }
  pLast->pSplit = pItem;
  // The newcomer takes its neighbour's link, visibility, split and name, whatever its own message
  // said, since the panes of a layer are shown, hidden and resized together. Its draw function and
  // user value stay its own. The shared next pointer is what lets it take over as first pane
  // later.
  pItem->next = pLast->next;
  pItem->where_used = pLast->where_used;
  pItem->fcidDisplay = pLast->fcidDisplay;
  pItem->bDefault = pLast->bDefault;
  pItem->bCurrentDisplayMode = pLast->bCurrentDisplayMode;
  pItem->s32SplitPercentage = pLast->s32SplitPercentage;
  pItem->pString = pLast->pString;
  pItem->bHorizontalSplit = pLast->bHorizontalSplit;
  return TRUE;
}

// Points every pane of head pPrev (or the list's head pointer) at pTarget.
static void s_vRelink(LAYER_ITEM* pPrev, LAYER_ITEM* pTarget) {
  if (pPrev == nullptr) {
    s_playerHeadPointer = pTarget;
    return;
  }
  // All panes are changed, not just the first: when the first pane is removed the next one takes
  // its place and its next pointer has to be right already.
  for (LAYER_ITEM* p = pPrev; p != nullptr; p = p->pSplit) p->next = pTarget;
}

static BOOLEAN s_bInsertLayer(LAYER_ITEM* pItem) {
  LAYER_ITEM* pPrev = nullptr;
  LAYER_ITEM* p = s_playerHeadPointer;
  while (p != nullptr && p->layer < pItem->layer) {
    pPrev = p;
    p = p->next;
  }
  // An equal number means a further pane of an existing layer. Joining leaves the list's order and
  // links untouched, and the pane inherits its settings, so s_vSetUpNewLayer is not run for it.
  if (p != nullptr && p->layer == pItem->layer) return s_bJoinLayer(p, pItem);
  // With layers 10 and 30 in the list and 20 arriving, pPrev is 10 and p is 30: 20 is pointed at
  // 30 first, then every pane of 10 at 20.
  pItem->next = p;
  s_vRelink(pPrev, pItem);
  s_vSetUpNewLayer(pItem);
  return TRUE;
}

// Turns the message into a list record of its own, because the message is disposed of once it has
// been handled. The string pointers are copied as pointers, so the texts have to stay in existence
// while the layer does.
static void s_vHandleRegister(MSG_REGISTER_LAYER* pMsg) {
  auto* pItem = static_cast<LAYER_ITEM*>(H_MEMORY_pvCalloc(1, sizeof(LAYER_ITEM)));
  pItem->layer = pMsg->layer;
  pItem->where_used = pMsg->where_used;
  pItem->pDrawFunction = pMsg->pDrawFunction;
  pItem->fcidDisplay = pMsg->fcidDisplayFlag;
  pItem->bDefault = pMsg->bDisplay;
  pItem->pPlaybackString = pMsg->pPlaybackString;
  pItem->pSimString = pMsg->pSimString;
  pItem->pPOSString = pMsg->pPOSString;
  pItem->user = pMsg->user;
  pItem->fcidSplitControl = pMsg->fcidSplitControl;
  pItem->eSplit = pMsg->eLocation;
  pItem->bHorizontalSplit = pMsg->eLocation == SPLIT_FULL_WINDOW ? FALSE : pMsg->bHorizontalSplit;

  L_MUTEX_LockWait(RES_VIEW_LIST);
  // The result is stored in the message before the pane hook runs. The hook is called for a
  // refused pane as well, under RES_VIEW_LIST, and can tell the two cases apart by this flag.
  pMsg->flag = s_bInsertLayer(pItem);
  const VIEW_MENU_HOOKS* pHooks = T_VIEW_psMenuHooks();
  if (pMsg->eLocation != SPLIT_FULL_WINDOW && pHooks->pfnPaneRegistered != nullptr) pHooks->pfnPaneRegistered(pMsg);
  L_MUTEX_Unlock(RES_VIEW_LIST);
  // A refused record was never linked into the list, so it is freed here and nothing else refers
  // to it.
  if (!pMsg->flag) H_MEMORY_vFree(pItem);
}

// The pane has to be unlinked already: the hook is told by layer and side, then the record is
// freed.
static void s_vForgetPane(LAYER_ITEM* pPane) {
  const VIEW_MENU_HOOKS* pHooks = T_VIEW_psMenuHooks();
  if (pPane->eSplit != SPLIT_FULL_WINDOW && pHooks->pfnPaneRemoved != nullptr) {
    pHooks->pfnPaneRemoved(pPane->layer, pPane->eSplit);
  }
  H_MEMORY_vFree(pPane);
}

static BOOLEAN s_bRemovePane(LAYER_ID layer, SPLIT_WINDOW_TYPE eLocation) {
  LAYER_ITEM* pPrev = nullptr;
  LAYER_ITEM* pHead = s_playerHeadPointer;
  while (pHead != nullptr && pHead->layer != layer) {
    pPrev = pHead;
    pHead = pHead->next;
  }
  if (pHead == nullptr) return FALSE;
  if (pHead->eSplit == eLocation) {
    if (pHead->pSplit != nullptr) {
      // The second pane becomes the first. Its own next pointer already leads to the following
      // layer, so only the links that led to the old first pane change.
      s_vRelink(pPrev, pHead->pSplit);
    } else {
      s_vRelink(pPrev, pHead->next);
      const VIEW_MENU_HOOKS* pHooks = T_VIEW_psMenuHooks();
      // Called when the last pane goes, since only then has the view itself disappeared, and
      // before the record is freed, because the hook is given the record.
      if (pHead->fcidDisplay != 0 && pHooks->pfnViewRemoved != nullptr) pHooks->pfnViewRemoved(pHead);
    }
    s_vForgetPane(pHead);
    return TRUE;
  }
  for (LAYER_ITEM* p = pHead; p->pSplit != nullptr; p = p->pSplit) {
    if (p->pSplit->eSplit == eLocation) {
      LAYER_ITEM* pGone = p->pSplit;
      p->pSplit = pGone->pSplit;
      s_vForgetPane(pGone);
      return TRUE;
    }
  }
  return FALSE;
}

static void s_vHandleUnregister(MSG_UNREGISTER_LAYER* pMsg) {
  L_MUTEX_LockWait(RES_VIEW_LIST);
  pMsg->flag = s_bRemovePane(pMsg->layer, pMsg->eLocation);
  // Runs while the lock is still held, so no other thread can step the view between the removal
  // and the new choice. A newer visible view that is already stored is kept.
  if (pMsg->layer == s_windowSpec.currentLayer) s_bStepBackground(TRUE);
  L_MUTEX_Unlock(RES_VIEW_LIST);
}

// ---- Simulation banner ---------------------------------------------------------------------

static BOOLEAN s_bBannerState(U32 u32State) {
  return u32State == STATE_SIMULATION || u32State == STATE_POINT_OF_SALE || u32State == STATE_PLAYBACK;
}

static void T_VIEW_vDrawSimMessage(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pSpec);

// The timer is allocated once and used again at later starts. The layer is registered through this
// task's own mailbox, so the banner appears after that message has been handled, at the earliest
// with the frame that follows.
static void s_vStartBanner() {
  if (s_pSimMessageTimer == nullptr) s_pSimMessageTimer = L_TIMER_Allocate();
  L_TIMER_Start(s_pSimMessageTimer, kBannerPeriod, kBannerPeriod, SEMA_TIMER_SIM_MSG);
  s_bBannerRunning = TRUE;
  s_u32BannerTicks = 0;
  U_VIEW_bRegisterLayer(T_VIEW_vDrawSimMessage, SIMULATION_MESSAGE_LAYER, USED_BY_ALL, 0, 0, TRUE, nullptr, nullptr,
                        nullptr);
  s_bDisplaySimMessage = true;
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

static void s_vStopBanner() {
  // The timer is stopped but kept for the next start.
  if (s_pSimMessageTimer != nullptr) L_TIMER_Stop(s_pSimMessageTimer);
  s_bBannerRunning = FALSE;
  U_VIEW_bUnRegisterLayer(SIMULATION_MESSAGE_LAYER);
  s_bDisplaySimMessage = false;
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

static void s_vBannerTick() {
  ++s_u32BannerTicks;
  // The third tick hides the text and the eighth tick after that shows it again: about 3 seconds
  // on and 8 seconds off. A redraw is asked for only when the phase changes.
  if (s_bDisplaySimMessage && s_u32BannerTicks > 2) {
    s_bDisplaySimMessage = false;
    s_u32BannerTicks = 0;
    L_SEMA_Signal(SEMA_VIEW_UPDATE);
  } else if (!s_bDisplaySimMessage && s_u32BannerTicks > 7) {
    s_bDisplaySimMessage = true;
    s_u32BannerTicks = 0;
    L_SEMA_Signal(SEMA_VIEW_UPDATE);
  }
}

// Starts or stops the banner when the run state crosses between banner and other states. A change
// from simulation to the shop demo leaves it running, and the text follows s_state at the next
// drawing.
static void s_vRunStateNotice(U32 u32State) {
  const BOOLEAN bWasBanner = s_bBannerState(s_state);
  s_state = u32State;
  if (bWasBanner) {
    if (!s_bBannerState(u32State) && s_bSimPlaybackMsgEnabled && s_bBannerRunning) s_vStopBanner();
  } else if (s_bBannerState(u32State) && s_bSimPlaybackMsgEnabled && !s_bBannerRunning) {
    s_vStartBanner();
  }
}

static void s_vBannerSwitchNotice(BOOLEAN bOn) {
  s_bSimPlaybackMsgEnabled = bOn;
  // Outside the banner states the switch is just remembered; s_vRunStateNotice looks at it when
  // such a state is entered.
  if (!s_bBannerState(s_state)) return;
  if (bOn && !s_bBannerRunning) s_vStartBanner();
  if (!bOn && s_bBannerRunning) s_vStopBanner();
}

static void T_VIEW_vDrawSimMessage(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pSpec) {
  BOOLEAN bDemoScript = FALSE;
  BOOLEAN bValid = FALSE;
  if (H_DATABASE_bFetchBoolean(FCID_CDSM, &bDemoScript, &bValid, nullptr) && bDemoScript) return;
  if (!s_bDisplaySimMessage) return;
  // The words belong to the current background view and not to the banner's own layer, so each
  // view can have its own text. No visible view, or a view without a text for the state, draws
  // nothing.
  const LAYER_ITEM* pView = s_psVisibleHead(pSpec->currentLayer);
  if (pView == nullptr) return;
  LANGUAGE_MESSAGE pText = nullptr;
  if (s_state == STATE_SIMULATION) pText = pView->pSimString;
  if (s_state == STATE_POINT_OF_SALE) pText = pView->pPOSString;
  if (pText == nullptr) return;
  const VIEW_MENU_HOOKS* pHooks = T_VIEW_psMenuHooks();
  if (pHooks->pfnDrawNotification != nullptr) pHooks->pfnDrawNotification(pBitmap, pText[nCurrentLanguage()]);
}

// ---- Messages ----------------------------------------------------------------------------------

static void s_vNewData(const MESSAGE_NEW_DATA* pMsg) {
  const FOURCHARID id = pMsg->FourCharId;
  const DB_DATA_TYPE v = pMsg->dbValue;
  if (id == FCID_CVAS) {
    s_windowSpec.activeWindow = static_cast<SPLIT_WINDOW_TYPE>(v.s32Val);
    L_SEMA_Signal(SEMA_VIEW_UPDATE);
  } else if (id == FCID_SDBO) {
    // Asks for no redraw; the new split geometry appears with the next frame.
    s_eDataBoxOption = v.s32Val;
  } else if (id == FCID_CVEW) {
    // From here on frames are drawn for the new view. The expedited request also cancels a paced
    // frame of the old view that might otherwise be shown first.
    s_windowSpec.currentLayer = v.s32Val;
    T_VIEW_vRequestExpeditedViewUpdate();
  } else if (id == FCID_CCST) {
    s_vRunStateNotice(v.u32Val);
  } else if (id == FCID_SMSG) {
    s_vBannerSwitchNotice(static_cast<BOOLEAN>(v.u32Val & 0xFF));
  } else {
    // What remains is the display item or split control of some layer. The value is copied to all
    // panes of the first layer that uses the item, and the walk ends there, so an item is taken to
    // serve one layer.
    L_MUTEX_LockWait(RES_VIEW_LIST);
    for (LAYER_ITEM* pHead = s_playerHeadPointer; pHead != nullptr; pHead = pHead->next) {
      if (pHead->fcidDisplay == id) {
        for (LAYER_ITEM* p = pHead; p != nullptr; p = p->pSplit) p->bCurrentDisplayMode = v.u32Val & 0xFF;
        break;
      }
      if (pHead->fcidSplitControl == id) {
        for (LAYER_ITEM* p = pHead; p != nullptr; p = p->pSplit) p->s32SplitPercentage = v.s32Val;
        break;
      }
    }
    L_MUTEX_Unlock(RES_VIEW_LIST);
  }
}

// Puts each background view's display item back to the default it was registered with; overlays
// are left alone. The flags in the list change afterwards, through the items' notices. The inline
// test state is exempt.
static void s_vFactoryReset() {
  U32 u32State = 0;
  if (s_bFetchRunState(&u32State) && u32State == STATE_INLINE_TEST) return;
  L_MUTEX_LockWait(RES_VIEW_LIST);
  for (const LAYER_ITEM* p = s_playerHeadPointer; p != nullptr; p = p->next) {
    if (p->where_used == USED_BY_NONE && p->fcidDisplay != 0) {
      H_DATABASE_bUpdateValueBoolean(p->fcidDisplay, p->bDefault, P_NORMAL);
    }
  }
  L_MUTEX_Unlock(RES_VIEW_LIST);
}

static void s_vRunSystem() {
  // The subscriptions, the priority reading and the banner start belong to the first RUN_SYSTEM
  // message; a repeated one has no effect.
  if (s_bRunSystemSeen) return;
  s_bRunSystemSeen = TRUE;
  BOOLEAN bSuperUser = FALSE;
  BOOLEAN bValid = FALSE;
  // Only with SMSU set does the user get a switch for the banner. The item is read, or created as
  // TRUE, before its menu entry and subscription are made; otherwise the banner is always enabled.
  if (H_DATABASE_bFetchBoolean(FCID_SMSU, &bSuperUser, &bValid, nullptr) && bSuperUser) {
    BOOLEAN bSwitch = TRUE;
    if (H_DATABASE_bFetchBoolean(FCID_SMSG, &bSwitch, &bValid, nullptr)) {
      s_bSimPlaybackMsgEnabled = bSwitch;
    } else {
      s_bSimPlaybackMsgEnabled = TRUE;
      H_DATABASE_bUpdateEverythingBoolean(FCID_SMSG, TRUE, P_NORMAL, D_UNKNOWN, Simulation_Playback_Messages,
                                          DB_NEVER_STALE);
    }
    const VIEW_MENU_HOOKS* pHooks = T_VIEW_psMenuHooks();
    if (pHooks->pfnRegisterBannerSwitch != nullptr) pHooks->pfnRegisterBannerSwitch();
    H_DATABASE_bRegisterForDataWithConditions(FCID_SMSG, M_VIEW, TRUE, FALSE, FALSE);
  } else {
    s_bSimPlaybackMsgEnabled = TRUE;
  }
  // Subscribed before the state is read, so a change between the two steps still arrives as a
  // notice.
  H_DATABASE_bRegisterForDataWithConditions(FCID_CCST, M_VIEW, TRUE, FALSE, FALSE);
  U32 u32State = 0;
  if (s_bFetchRunState(&u32State)) {
    s_state = u32State;
    if (s_bBannerState(u32State) && s_bSimPlaybackMsgEnabled) s_vStartBanner();
  }
  const S32 s32Priority = L_TASK_GetPriority(VIEWTASK);
  s_priorityNormal = static_cast<U16>(s32Priority);
  // The expedited priority is a number 30 lower than the normal one, for example 50 for 80, so the
  // normal value has to be at least 30. Storing the two values also switches on the priority
  // changes in the expedite code.
  s_priorityHigh = static_cast<U16>(s32Priority - 30);
}

// Gives up the frame of the old view at once, then stores the new one; the switch itself follows
// with the CVEW notice.
static void s_vSetView(const MSG_LAYER_FROM_HOT* pMsg) {
  T_VIEW_vMarkViewChanged();
  s_vWriteCurrentView(static_cast<LAYER_ID>(pMsg->layer));
}

static void s_vDrainMailbox() {
  // Empties the mailbox in one go. Each message is disposed of after its handler returns, so a
  // handler has to copy what it wants to keep.
  while (void* pvMsg = L_MBOX_Receive(M_VIEW)) {
    auto* pMsg = static_cast<GENERIC_MESSAGE*>(pvMsg);
    switch (pMsg->Cmd) {
      case CMD_ID_NEW_DATA: s_vNewData(static_cast<MESSAGE_NEW_DATA*>(pvMsg)); break;
      case CMD_ID_RESET_POS: s_vFactoryReset(); break;
      case CMD_ID_REGISTER_LAYER: s_vHandleRegister(static_cast<MSG_REGISTER_LAYER*>(pvMsg)); break;
      case CMD_ID_UNREGISTER_LAYER: s_vHandleUnregister(static_cast<MSG_UNREGISTER_LAYER*>(pvMsg)); break;
      case CMD_ID_RUN_SYSTEM: s_vRunSystem(); break;
      case CMD_ID_SET_VIEW: s_vSetView(static_cast<MSG_LAYER_FROM_HOT*>(pvMsg)); break;
      default: break;
    }
    H_MEMORY_vDumpMail(pvMsg);
  }
}

// ---- The task ------------------------------------------------------------------------------

static void s_vDrawPaced() {
  // Taken before drawing, so the period runs from the start of one frame to the start of the next
  // and the drawing time is not added to it.
  LastUpdateTime = s_ticksNow();
  T_VIEW_vHandleRefreshDisplay();
}

static void s_vRedrawRequest() {
  S32 s32Requested = EVU_REQUESTED;
  // Claims a waiting expedited request. If there is none, the wake-up was for a paced frame and
  // the rest of the function decides when to draw it.
  if (s_eExpeditedViewUpdateState.compare_exchange_strong(s32Requested, EVU_IN_PROGRESS)) {
    LastUpdateTime = s_ticksNow();
    // This frame shows everything the waiting paced frame would have shown, so the timer is no
    // longer needed.
    if (s_bRefreshTimerRunning) L_TIMER_Stop(s_pRefreshTimer);
    s_bRefreshTimerRunning = false;
    s_windowSpec.bExpedited = TRUE;
    T_VIEW_vHandleRefreshDisplay();
    s_windowSpec.bExpedited = FALSE;
    S32 s32InProgress = EVU_IN_PROGRESS;
    // Fails when a new request came in during drawing and set the state back to REQUESTED. The
    // priority is then left as it is, and that request's signal brings the task here again.
    if (s_eExpeditedViewUpdateState.compare_exchange_strong(s32InProgress, EVU_DONE) &&
        s_priorityNormal != kPriorityUnknown) {
      L_TASK_SetPriority(VIEWTASK, s_priorityNormal);
    }
    return;
  }
  if (s_bRefreshTimerRunning) return;  // the timer's frame covers this request
  const TICKS elapsed = s_ticksNow() - LastUpdateTime;
  // If the last frame began 30 ms ago, a one-shot timer of 70 ms is started and its expiry draws
  // the frame. Further requests until then are covered by it.
  if (elapsed < kRefreshPeriod) {
    s_pRefreshTimer = L_TIMER_Start(s_pRefreshTimer, kRefreshPeriod - elapsed, 0, SEMA_TIMER_VIEW_UPDATE);
    // If no timer could be had the flag stays false, so the next request signals the task and
    // tries again.
    s_bRefreshTimerRunning = s_pRefreshTimer != nullptr;
    return;
  }
  s_vDrawPaced();
}

static void s_vPublishItems() {
  H_DATABASE_bUpdateEverythingS32(FCID_CVEW, NO_VIEW_PRIORITY, P_DEFAULT_SETTING, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bRegisterForDataWithConditions(FCID_CVEW, M_VIEW, TRUE, FALSE, FALSE);
  s_windowSpec.currentLayer = NO_VIEW_PRIORITY;
  H_DATABASE_bUpdateEverythingS32(FCID_CVAS, SPLIT_RIGHT_WINDOW, P_DEFAULT_SETTING, D_UNKNOWN, nullptr,
                                  DB_NEVER_STALE);
  H_DATABASE_bRegisterForDataWithConditions(FCID_CVAS, M_VIEW, TRUE, FALSE, FALSE);
  s_windowSpec.activeWindow = SPLIT_RIGHT_WINDOW;
  H_DATABASE_bRegisterForDataWithConditions(FCID_SDBO, M_VIEW, TRUE, FALSE, FALSE);
  // Published last: the registration calls depend on TVUE, so no layer can be sent before the view
  // and pane items exist. A TRUE result is taken to mean that another task had already claimed the
  // item, and the unit is reset.
  if (H_DATABASE_bUpdateEverythingU32(FCID_TVUE, M_VIEW, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE)) {
    ERROR_error(__FILE__, __LINE__, "Somebody else registered the View Task Maibox");
    U_RESET_vReset(FALSE, FALSE);
  }
}

// The task starts from the load state: no layer (layers come only through its mailbox, so
// the records of an earlier run are its own and go back), no view, no banner or timers (those
// of an earlier run went back with its task), the run state not seen yet.
static void s_vResetTaskState() {
  L_MUTEX_LockWait(RES_VIEW_LIST);
  // Each layer's further panes are freed before its first pane, which holds the only way to reach
  // them. The menu hooks are not told about these removals. The registered hook table and the
  // snapshot request number survive the restart.
  while (LAYER_ITEM* pHead = s_playerHeadPointer) {
    s_playerHeadPointer = pHead->next;
    while (LAYER_ITEM* pPane = pHead->pSplit) {
      pHead->pSplit = pPane->pSplit;
      H_MEMORY_vFree(pPane);
    }
    H_MEMORY_vFree(pHead);
  }
  s_windowSpec = {NO_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW, SPLIT_FULL_WINDOW, {0, 0, 0, 0}, FALSE, 0};
  L_MUTEX_Unlock(RES_VIEW_LIST);
  s_eDataBoxOption = 0;
  s_state = kRunStateUnknown;
  s_bSimPlaybackMsgEnabled = TRUE;
  s_bDisplaySimMessage = false;
  s_u32BannerTicks = 0;
  s_pSimMessageTimer = nullptr;
  s_bBannerRunning = FALSE;
  s_bRunSystemSeen = FALSE;
  s_bViewChanged = false;
  s_bViewUpdateCancelled = false;
  s_eExpeditedViewUpdateState = EVU_DONE;
  LastUpdateTime = 0;
  s_s32RefreshesSinceLastRequest = 0;
  s_pRefreshTimer = nullptr;
  s_bRefreshTimerRunning = false;
  s_priorityNormal = kPriorityUnknown;
  s_priorityHigh = kPriorityUnknown;
}

void T_VIEW_vMain(void) {
  log_me("[%d]%s: LWP ID %ld", __LINE__, __func__, static_cast<long>(syscall(SYS_gettid)));
  s_vResetTaskState();
  // The semaphore is tied to the mailbox before TVUE is published, so the first registration
  // message already wakes the task.
  L_MBOX_DefineSema(M_VIEW, SEMA_MBOX_VIEW);
  s_vPublishItems();
  s_pRefreshTimer = L_TIMER_Allocate();
  static constexpr SEMA kWaitList[] = {SEMA_MBOX_VIEW, SEMA_TIMER_SIM_MSG, SEMA_TIMER_VIEW_UPDATE, SEMA_VIEW_UPDATE,
                                       0};
  for (;;) {
    switch (L_SEMA_WaitMultiple(kWaitList)) {
      case SEMA_MBOX_VIEW: s_vDrainMailbox(); break;
      case SEMA_TIMER_SIM_MSG: s_vBannerTick(); break;
      case SEMA_TIMER_VIEW_UPDATE:
        // Requests from here on wake the task again; this frame reads what came before.
        s_bRefreshTimerRunning = false;
        // The counterpart of the fence in T_VIEW_vRequestPacedUpdate. It has to stand between
        // clearing the flag and the drawing that reads other threads' data; moved after the
        // drawing, a request made meanwhile could be lost.
        std::atomic_thread_fence(std::memory_order_seq_cst);
        L_SEMA_SetPending(SEMA_VIEW_UPDATE);  // requests made while the timer ran are covered
        s_vDrawPaced();
        break;
      case SEMA_VIEW_UPDATE: s_vRedrawRequest(); break;
      default: break;
    }
  }
}
