// The host's headless screen writer: one 800x480 page written as PNG every second, with the
// fast setting, the default setting and the kept bands the headless writer uses, beside one
// page copy as the reference.
// The page is a sonar picture's worth of detail: a smooth background, a noisy water column
// and text-like edges. BM_PanHandOver: one pan of the host framebuffer to a freshly drawn page
// (the program's page flip), which hands the page over to the display model.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/fb.h>
#include <sys/mman.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/plat_dev.h"
#include "platform/plat_fs.h"
#include "platform/plat_png.h"

namespace {

constexpr int kWidth = 800, kHeight = 480;

std::vector<uint16_t> s_sonarPage() {
  std::vector<uint16_t> page(static_cast<size_t>(kWidth) * kHeight);
  uint32_t random = 12345;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      random = random * 1103515245u + 12345u;
      uint16_t c = static_cast<uint16_t>(0x001F + (y / 16) * 0x0040);  // banded background
      if (x < 600 && y > 40 && y < 400 && (random >> 24) < 90) c = static_cast<uint16_t>(random >> 16);
      if (x >= 600 && ((x / 3 + y / 5) % 7) == 0) c = 0xFFFF;  // text-like strokes
      page[static_cast<size_t>(y) * kWidth + x] = c;
    }
  }
  return page;
}

std::string s_path() {
  static const std::string path = [] {
    char acTemplate[] = "/tmp/unit-bench-png-XXXXXX";
    const char* pcDir = mkdtemp(acTemplate);
    return std::string(pcDir != nullptr ? pcDir : "/tmp") + "/screen.png";
  }();
  return path;
}

void BM_PageCopy(benchmark::State& state) {
  const std::vector<uint16_t> page = s_sonarPage();
  std::vector<uint16_t> copy(page.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), page.data(), page.size() * sizeof(uint16_t));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PageCopy);

void BM_ScreenPng(benchmark::State& state) {
  const bool bFast = state.range(0) != 0;
  const std::vector<uint16_t> page = s_sonarPage();
  for (auto _ : state) {
    if (!PLAT_PNG_bWriteRgb565(s_path(), page.data(), kWidth, kHeight, kWidth, bFast)) {
      state.SkipWithError("PNG not written");
      break;
    }
  }
  state.SetLabel(bFast ? "fast" : "default");
}
BENCHMARK(BM_ScreenPng)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The headless writer's kept bands: each write after the first finds the given share of the
// page's rows changed (a band of 24 rows in every 72, moving down by 8 rows each write), as
// a sonar page a second later changes about a third to a half of its rows.
void BM_ScreenPngKept(benchmark::State& state) {
  std::vector<uint16_t> page = s_sonarPage();
  const int changedOf72 = static_cast<int>(state.range(0));
  int write = 0;
  for (auto _ : state) {
    for (int y = 0; y < kHeight; ++y) {
      if ((y + 8 * write) % 72 >= changedOf72) continue;
      uint16_t* pRow = &page[static_cast<size_t>(y) * kWidth];
      for (int x = 0; x < kWidth; x += 97) pRow[x] = static_cast<uint16_t>(pRow[x] + 0x0841);
    }
    ++write;
    if (!PLAT_PNG_bWriteRgb565Kept(s_path(), page.data(), kWidth, kHeight, kWidth)) {
      state.SkipWithError("PNG not written");
      break;
    }
  }
  state.SetLabel(std::to_string(changedOf72) + " of 72 rows changed");
}
BENCHMARK(BM_ScreenPngKept)->Arg(72)->Arg(24)->Arg(0)->Unit(benchmark::kMillisecond);

// Pans between two pages, each changed in one pixel before its pan as a frame would change it,
// on a headless host framebuffer in a temporary root.
void BM_PanHandOver(benchmark::State& state) {
  const std::string root = s_path().substr(0, s_path().rfind('/'));
  setenv("UNIT_PLATFORM", "host", 1);
  setenv("UNIT_ROOT", root.c_str(), 1);
  setenv("UNIT_DISPLAY", "headless", 1);
  PLAT_vReloadEnvironment();
  const int fd = PLAT_devOpen("/dev/fb0", O_RDWR);
  void* p = fd > 0 ? PLAT_devMmap(nullptr, 1600 * 1920, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
  fb_var_screeninfo var{};
  if (p == MAP_FAILED || PLAT_devIoctl(fd, FBIOGET_VSCREENINFO, &var) != 0) {
    state.SkipWithError("no framebuffer");
    return;
  }
  auto* pPixels = static_cast<uint16_t*>(p);
  const std::vector<uint16_t> page = s_sonarPage();
  std::memcpy(pPixels, page.data(), page.size() * sizeof(uint16_t));
  std::memcpy(pPixels + page.size(), page.data(), page.size() * sizeof(uint16_t));
  uint16_t u16Frame = 0;
  for (auto _ : state) {
    const uint32_t u32Page = u16Frame & 1u;
    pPixels[u32Page * page.size() + 400u * kWidth + 400u] = ++u16Frame;
    var.yoffset = u32Page * kHeight;
    if (PLAT_devIoctl(fd, FBIOPAN_DISPLAY, &var) != 0) {
      state.SkipWithError("pan refused");
      break;
    }
  }
}
BENCHMARK(BM_PanHandOver)->Unit(benchmark::kMicrosecond);

}  // namespace
