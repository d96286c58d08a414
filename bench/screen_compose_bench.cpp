// Screen composition: one 800 x 480 frame composed from a realistic set of layers (a split
// background view of two full-height panes, five readout boxes, one dialog), the page flip
// excluded, against one memcpy of a page; and the latency from a CVEW write to the flip of
// the expedited frame, in ticks of the task layer's clock.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "drivers/h_display.h"
#include "graphics/g_box.h"
#include "graphics/g_line.h"
#include "platform/plat_fs.h"
#include "screen/t_view.h"
#include "system/h_database.h"
#include "system/task_layer_env.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_clock.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_task.h"

namespace {

constexpr size_t kPageBytes = 800 * 480 * 2;
constexpr LAYER_ID kSplitView = 41;
constexpr LAYER_ID kOtherView = 23;

// A pane: a filled window with a few dozen lines across it, like a sonar or chart picture.
void DrawPane(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pSpec) {
  const WINDOW_LOCATION& w = pSpec->drawWindow;
  const POINT a = {w.s32ClipLeft, w.s32ClipBottom};
  BITMAP pane = *pBitmap;
  pane.s32ClipLeft = w.s32ClipLeft;
  pane.s32ClipRight = w.s32ClipRight;
  pane.s32ClipTop = w.s32ClipTop;
  pane.s32ClipBottom = w.s32ClipBottom;
  G_BOX_vDrawFilled(&pane, static_cast<COLOR>(pSpec->u32User), &a, static_cast<U32>(w.s32ClipRight - w.s32ClipLeft + 1),
                    static_cast<U32>(w.s32ClipTop - w.s32ClipBottom + 1));
  for (S32 y = w.s32ClipBottom; y < w.s32ClipTop; y += 16) {
    const POINT p0 = {w.s32ClipLeft, y};
    const POINT p1 = {w.s32ClipRight, y + 8};
    G_LINE_vDraw(&pane, 0xFFFF, &p0, &p1);
  }
}

// A 158 x 94 readout box: translucent body and an outline; user = its slot 0..4.
void DrawReadout(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pSpec) {
  const POINT a = {2, static_cast<S32>(480 - 96 * (pSpec->u32User + 1))};
  G_BOX_vDrawFilledAlpha(pBitmap, 0x0000, &a, 158, 94, 96);
  G_BOX_vDraw(pBitmap, 0xFFFF, &a, 158, 94);
}

// A 420 x 200 dialog in the middle of the screen.
void DrawDialog(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  const POINT a = {190, 140};
  G_BOX_vDrawFilled(pBitmap, 0xDEFB, &a, 420, 200);
  G_BOX_vDraw(pBitmap, 0x0000, &a, 420, 200);
}

void Register(DRAW_FUNCTION* pfn, LAYER_ID layer, LAYER_ID whereUsed, U32 user, SPLIT_WINDOW_TYPE pane) {
  auto* pMsg = static_cast<MSG_REGISTER_LAYER*>(H_MEMORY_pvCalloc(1, sizeof(MSG_REGISTER_LAYER)));
  pMsg->Header.Cmd = CMD_ID_REGISTER_LAYER;
  pMsg->layer = layer;
  pMsg->where_used = whereUsed;
  pMsg->pDrawFunction = pfn;
  pMsg->user = user;
  pMsg->eLocation = pane;
  pMsg->fcidSplitControl = pane == SPLIT_FULL_WINDOW ? 0 : FOURCHARID_MAKE("SVSP");
  L_MBOX_SendWait(M_VIEW, pMsg, NORMAL_PRIORITY, 310);
  H_MEMORY_vFree(pMsg);
}

void SetViewAndSettle(LAYER_ID view) {
  H_DATABASE_bUpdateValueS32(FCID_CVEW, view, P_NORMAL);
  L_CLOCK_Sleep(200);  // the expedited frame and its pacing time pass
}

// Brings up the task layer, the LCD and the view task with the layers, once.
void StartScreen() {
  static const bool s_bStarted = [] {
    char acTemplate[] = "/tmp/unit-bench-XXXXXX";
    const char* pcRoot = mkdtemp(acTemplate);
    setenv("UNIT_PLATFORM", "host", 1);
    setenv("UNIT_ROOT", pcRoot != nullptr ? pcRoot : "/tmp", 1);
    setenv("UNIT_DISPLAY", "headless", 1);
    PLAT_vReloadEnvironment();
    InitTaskLayerAndDatabase();
    H_DISPLAY_vInitScreen(0);
    H_DATABASE_bUpdateValueS32(FOURCHARID_MAKE("SVSP"), 50, P_NORMAL);
    L_TASK_Start(VIEWTASK);
    for (;;) {  // until the view task has published its mailbox
      U32 u32 = 0;
      BOOLEAN bValid = FALSE;
      if (H_DATABASE_bFetchU32(FCID_TVUE, &u32, &bValid, nullptr) && bValid) break;
      L_CLOCK_Sleep(5);
    }
    Register(DrawPane, kSplitView, USED_BY_NONE, 0x2945, SPLIT_LEFT_WINDOW);
    Register(DrawPane, kSplitView, USED_BY_NONE, 0x0410, SPLIT_RIGHT_WINDOW);
    Register(DrawPane, kOtherView, USED_BY_NONE, 0x8010, SPLIT_FULL_WINDOW);
    for (U32 i = 0; i < 5; ++i) Register(DrawReadout, 210 + static_cast<LAYER_ID>(i), USED_BY_ALL, i, SPLIT_FULL_WINDOW);
    Register(DrawDialog, 290, USED_BY_ALL, 0, SPLIT_FULL_WINDOW);
    SetViewAndSettle(kSplitView);
    return true;
  }();
  (void)s_bStarted;
}

void BM_PageMemcpy(benchmark::State& state) {
  std::vector<U8> src(kPageBytes, 0x5A), dst(kPageBytes);
  for (auto _ : state) {
    memcpy(dst.data(), src.data(), kPageBytes);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPageBytes);
}
BENCHMARK(BM_PageMemcpy);

// Composition only: the view task is idle (no redraw requested) while the bench composes.
void BM_ComposeFrame(benchmark::State& state) {
  StartScreen();
  BITMAP* pFrame = G_BUFFERS_pCreateFullScreenBitmap();
  for (auto _ : state) {
    T_VIEW_vComposeFrame(pFrame);
    benchmark::DoNotOptimize(pFrame->pBuffer);
    benchmark::ClobberMemory();
  }
  G_BUFFERS_vFreeFullScreenBitmap(pFrame);
}
BENCHMARK(BM_ComposeFrame);

// From the CVEW write to the flip of its expedited frame (the vertical-sync wait included).
void BM_ViewSwitchToFlip(benchmark::State& state) {
  StartScreen();
  LAYER_ID next = kOtherView;
  double totalTicks = 0;
  for (auto _ : state) {
    const U32* pShown = H_DISPLAY_psbGetFrameBufferPointer();
    const U64 start = L_CLOCK_qwGetTimeInTicks();
    H_DATABASE_bUpdateValueS32(FCID_CVEW, next, P_NORMAL);
    while (H_DISPLAY_psbGetFrameBufferPointer() == pShown) L_CLOCK_Sleep(0);
    totalTicks += static_cast<double>(L_CLOCK_qwGetTimeInTicks() - start);
    state.PauseTiming();
    next = next == kOtherView ? kSplitView : kOtherView;
    L_CLOCK_Sleep(120);  // out of the pacing window before the next switch
    state.ResumeTiming();
  }
  state.counters["ticks_to_flip"] = totalTicks / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ViewSwitchToFlip)->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace
