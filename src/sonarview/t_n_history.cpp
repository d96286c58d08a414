// Sonar history task (task 30) and the view queries other tasks ask of it. The task body is
// still the least body: it publishes its mailbox item 'TSMG' (the ping task waits for it
// before pinging), tells waiters that its (absent) history bitmaps exist, and releases every
// message it receives; no zoom window is drawn yet. The view queries are complete and run on
// any task. The column intake at the end is a least body too: it takes the columns from the
// accumulators and keeps the newest of each beam.
#include "sonarview/t_n_history.h"

#include <sys/syscall.h>
#include <algorithm>
#include <initializer_list>
#include <mutex>
#include <unistd.h>

#include "system/data_types.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/lm_log.h"
#include "screen/t_view.h"
#include "sonar/t_n_accumulator.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"

void T_N_HISTORY_vMain(void) {
  log_me("[%d]%s: LWP ID %ld", __LINE__, "T_N_HISTORY_vMain", static_cast<long>(syscall(SYS_gettid)));
  H_DATABASE_bUpdateEverythingU32(FCID_TSMG, M_HISTORY, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
  L_SEMA_Signal(SEMA_TNHIST_WAIT);
  for (;;) {
    void* pv = L_MBOX_ReceiveWait(M_HISTORY);
    if (pv == nullptr) continue;
    const BOOLEAN bShutdown = static_cast<GENERIC_MESSAGE*>(pv)->Cmd == CMD_ID_SHUTDOWN ? TRUE : FALSE;
    H_MEMORY_vDumpMail(pv);
    if (bShutdown) return;
  }
}

namespace {

struct Pane {
  LAYER_ID view;
  SPLIT_WINDOW_TYPE eSplit;
};

Pane s_Resolve(LAYER_ID view, S32 s32Split) {
  return {view == UNKNOWN_VIEW ? U_VIEW_eCurrentView() : view,
          s32Split == UNKNOWN_SPLIT ? U_VIEW_eCurrentSplit() : static_cast<SPLIT_WINDOW_TYPE>(s32Split)};
}

bool s_bIn(LAYER_ID view, std::initializer_list<LAYER_ID> views) {
  return std::find(views.begin(), views.end(), view) != views.end();
}

}  // namespace

BOOLEAN T_N_HISTORY_bIsMyCursorView(LAYER_ID eView, S32 nSplitSide) {
  const Pane p = s_Resolve(eView, nSplitSide);
  if (s_bIn(p.view, {21, 23, 26, 30, 32, 33, 36, 39, 40, 63, 64, 66})) return TRUE;
  if (p.view == SONAR_SIDEVIEW) {
    U32 u32 = 0;
    return H_DATABASE_bFetchU32(FCID_YST3, &u32, nullptr, nullptr) && u32 == 3 ? FALSE : TRUE;
  }
  if (p.eSplit == SPLIT_LEFT_WINDOW && s_bIn(p.view, {29, 43, 49, 51, 59, 69})) return TRUE;
  if (p.eSplit == SPLIT_RIGHT_WINDOW && s_bIn(p.view, {29, 41, 53, 60, 61})) return TRUE;
  return FALSE;
}

BOOLEAN T_N_HISTORY_bIsPlumbviewViewWithoutSplit(LAYER_ID eView) {
  return s_bIn(s_Resolve(eView, UNKNOWN_SPLIT).view, {23, 26, 39, 40, 41, 53, 59}) ? TRUE : FALSE;
}

BOOLEAN T_N_HISTORY_bIsFlankviewViewWithoutSplit(LAYER_ID eView) {
  return s_bIn(s_Resolve(eView, UNKNOWN_SPLIT).view, {24, 36, 39, 40, 41}) ? TRUE : FALSE;
}

BOOLEAN T_N_HISTORY_bInFlankviewView(void) {
  const Pane p = s_Resolve(UNKNOWN_VIEW, UNKNOWN_SPLIT);
  if (s_bIn(p.view, {24, 36})) return TRUE;
  if (p.eSplit == SPLIT_LEFT_WINDOW && s_bIn(p.view, {39, 40})) return TRUE;
  return p.eSplit == SPLIT_RIGHT_WINDOW && p.view == 41 ? TRUE : FALSE;
}

BOOLEAN T_N_HISTORY_bInPlumbviewView(void) {
  const Pane p = s_Resolve(UNKNOWN_VIEW, UNKNOWN_SPLIT);
  if (p.view == 23) return TRUE;
  if (p.eSplit == SPLIT_RIGHT_WINDOW && s_bIn(p.view, {26, 53, 39, 40, 41})) return TRUE;
  return p.eSplit == SPLIT_LEFT_WINDOW && p.view == 59 ? TRUE : FALSE;
}

BOOLEAN T_N_HISTORY_bDrawPvZoomWindow(BITMAP*, struct tag_WINDOW_SPECIFICATION*, S32* ps32ZoomFactor,
                                      S32* ps32TopOffset) {
  if (ps32ZoomFactor != nullptr) *ps32ZoomFactor = 0;
  if (ps32TopOffset != nullptr) *ps32TopOffset = 0;
  return FALSE;
}

// ---- Column intake (least body): each column is pulled from the beam's accumulator and
// counted; the newest column of each beam is kept with its depth, and the newest fish list
// that held fish. Nothing is drawn yet.
namespace {

constexpr U32 s_u32IntakeBeams = 5;
constexpr U32 s_u32IntakeBytes = 2048;  // a stored column's capacity

struct TakenColumn {
  U32 u32Count = 0;
  U8 au8Data[s_u32IntakeBytes] = {};
  TSU_STORE_COLUMN Column = {};
  FISH_TARGET_LIST Fish = {};
};
TakenColumn s_aTaken[s_u32IntakeBeams];
std::mutex s_TakenLock;  // the test thread reads what the processing task writes

}  // namespace

void T_N_HISTORY_vAddColumns(U32 u32Columns, BEAM Beam, U8 /*u8Transducer*/) {
  if (Beam >= s_u32IntakeBeams || u32Columns == 0) return;
  TakenColumn& t = s_aTaken[Beam];
  for (U32 i = 0; i < u32Columns; ++i) {
    std::lock_guard<std::mutex> lock(s_TakenLock);
    t.Column.au8Data = t.au8Data;
    t.Column.u32TSUDataLength = s_u32IntakeBytes;
    BOOLEAN bNoise = FALSE;
    FISH_TARGET_LIST fish{};
    T_N_PROCESS_eGetDataForDisplay(Beam, &t.Column, nullptr, 0, 0, nullptr, 0, 0, nullptr, 0, 0, &fish, 0, 0, 0,
                                   FALSE, &bNoise, nullptr, 0, nullptr, 0);
    if (fish.u8NumberOfTargets > 0) t.Fish = fish;
    ++t.u32Count;
  }
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

U32 T_N_HISTORY_u32ColumnsTaken(BEAM Beam, float* pfDepthMetres, FISH_TARGET_LIST* pFishList) {
  if (Beam >= s_u32IntakeBeams) return 0;
  std::lock_guard<std::mutex> lock(s_TakenLock);
  const TakenColumn& t = s_aTaken[Beam];
  if (pfDepthMetres != nullptr) *pfDepthMetres = t.Column.fDepthMetres;
  if (pFishList != nullptr) *pFishList = t.Fish;
  return t.u32Count;
}
