// LCD page pool: the cost of a page flip's pool step (the pan and the vertical-sync wait
// excluded, they are the display's time, not the program's), and of taking and giving back a
// page while two threads do it at once.
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "drivers/dd_lcd.h"
#include "platform/plat_fs.h"

namespace {

U32* s_apPages[4];  // the four page addresses, learnt once

void s_openLcd() {
  static bool s_bOpen = [] {
    char acTemplate[] = "/tmp/unit-bench-XXXXXX";
    const char* pcRoot = mkdtemp(acTemplate);
    setenv("UNIT_PLATFORM", "host", 1);
    setenv("UNIT_ROOT", pcRoot != nullptr ? pcRoot : "/tmp", 1);
    setenv("UNIT_DISPLAY", "headless", 1);
    PLAT_vReloadEnvironment();
    DD_LCD_vInit();
    for (U32*& p : s_apPages) p = DD_LCD_pu32GetDisplayBuffer();
    return frame_buffer_fd == 1;
  }();
  (void)s_bOpen;
}

// Gives every page back, so that each run starts from an idle pool.
void s_resetPool() {
  for (U32* p : s_apPages) DD_LCD_vFreeDisplayBuffer(p);
}

void BM_PageFlipPoolStep(benchmark::State& state) {
  s_openLcd();
  s_resetPool();
  U32* pA = DD_LCD_pu32GetDisplayBuffer();
  U32* pB = DD_LCD_pu32GetDisplayBuffer();
  if (pA == nullptr || pB == nullptr) {
    state.SkipWithError(frame_buffer_fd == 1 ? "no idle page" : "no framebuffer");
    return;
  }
  bool bToA = true;
  for (auto _ : state) {
    // What the view task does per frame besides drawing: show the drawn page (its pool
    // step) and take the page that became idle for the next frame.
    U32* pShow = bToA ? pA : pB;
    benchmark::DoNotOptimize(DD_LCD_bMarkOnDisplay(pShow));
    benchmark::DoNotOptimize(DD_LCD_pu32GetDisplayBuffer());
    bToA = !bToA;
  }
}
BENCHMARK(BM_PageFlipPoolStep);

void BM_TakeAndGiveBackPage(benchmark::State& state) {
  s_openLcd();
  if (state.thread_index() == 0) s_resetPool();
  for (auto _ : state) {
    U32* p = DD_LCD_pu32GetDisplayBuffer();
    benchmark::DoNotOptimize(p);
    if (p != nullptr) DD_LCD_vFreeDisplayBuffer(p);
  }
}
BENCHMARK(BM_TakeAndGiveBackPage)->Threads(2);

}  // namespace
