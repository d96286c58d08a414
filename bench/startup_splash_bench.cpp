// The splash on screen after the start: the real program is started headless under a root of
// its own, and the first page it shows is written to "screen.png" as soon as it is on screen
// (its vertical sync). Side by side with each start, a trivial program linked against the same
// shared libraries (bench/trivial) is started and waited for: what starting any program with
// these libraries costs on this machine now. Nine starts of each, interleaved; their medians.
// Every start must show the whole splash as its first picture.
// Counters: splash_ms (fork to screen.png holding the splash), trivial_ms (fork to the trivial
// program's end), excess_ms (their difference; goal at most 60), ratio (splash_ms over
// trivial_ms) and png_write_ms (writing such a picture in this process, for reference: it is
// part of splash_ms). The benchmark fails when a start showed another page first, or when the
// excess of the usual start (argument 0) is over 60 ms; first boots (argument 1) are reported.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "graphics/g_bitmap.h"
#include "graphics/g_icon.h"
#include "graphics/g_icons.h"
#include "platform/plat_png.h"

namespace {

// Points of the start-up picture that neither the prompt nor a notice covers (logical, y up).
constexpr POINT kSplashPoints[] = {{20, 470}, {780, 420}, {60, 120}, {740, 110}, {400, 465}};

const BITMAP* s_pSplash() {
  static BITMAP* s_p = [] {
    BITMAP* p = G_BUFFERS_pCreateFullScreenBitmap();
    const POINT origin{0, 0};
    G_ICON_vPut(p, &StartupSplash_icon, &origin);
    return p;
  }();
  return s_p;
}

// A point of the prompt's band ("Press MENU for Startup Options"), left of its text.
constexpr POINT kPromptPoint = {4, 40};

bool s_bShowsSplash(const std::vector<uint16_t>& pixels) {
  if (pixels.size() != 800u * 480u) return false;
  const auto at = [&pixels](const POINT& pt) { return pixels[static_cast<size_t>((479 - pt.y) * 800 + pt.x)]; };
  for (const POINT& pt : kSplashPoints) {
    if (at(pt) != G_PIXEL_colorGetLogicalPixelProtected(s_pSplash(), pt.x, pt.y)) return false;
  }
  // The whole splash: the prompt's band is drawn over the picture.
  return at(kPromptPoint) != G_PIXEL_colorGetLogicalPixelProtected(s_pSplash(), kPromptPoint.x, kPromptPoint.y);
}

double s_dMedian(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

double s_dRealtime() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Writing the splash page as the headless display writes its picture, in seconds.
double s_dPngWriteSeconds(const std::string& dir) {
  std::vector<uint16_t> page(800u * 480u);
  for (S32 y = 0; y < 480; ++y) {
    for (S32 x = 0; x < 800; ++x) page[static_cast<size_t>((479 - y) * 800 + x)] = G_PIXEL_colorGetLogicalPixelProtected(s_pSplash(), x, y);
  }
  std::vector<double> samples;
  for (int i = 0; i < 5; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    PLAT_PNG_bWriteRgb565(dir + "/reference.png", page.data(), 800, 480, 800, true);
    samples.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return s_dMedian(samples);
}

// The reference: the trivial program, seconds from the fork to its end.
double s_dTrivialStartSeconds() {
  const double t0 = s_dRealtime();
  const pid_t pid = fork();
  if (pid == 0) {
    execl(TRIVIAL_EXE, TRIVIAL_EXE, static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? s_dRealtime() - t0 : -1;
}

// One start: seconds from the fork to the first picture's modification time; -1 when the
// program showed no splash first or nothing within a minute; the program is killed after
// the hold time. With bFresh the folders start
// empty (a first boot: the factory reset, and on this host the stand-in's sonar recordings
// written before any task starts); otherwise they are those of the previous start.
double s_dOneStart(const std::string& base, bool bFresh, std::chrono::seconds hold = std::chrono::seconds(0)) {
  const std::string root = base + "/unit-root", data = base + "/data";
  if (bFresh) std::filesystem::remove_all(base);
  std::filesystem::create_directories(root);
  std::filesystem::create_directories(data);
  const std::string png = root + "/screen.png";
  std::filesystem::remove(png);
  const double t0 = s_dRealtime();
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("UNIT_ROOT", root.c_str(), 1);
    setenv("TESSIL_CWD", data.c_str(), 1);
    setenv("UNIT_PLATFORM", "host", 1);
    setenv("UNIT_DISPLAY", "headless", 1);
    unsetenv("DISPLAY");
    const int fd = open("/dev/null", O_WRONLY);
    dup2(fd, 1);
    dup2(fd, 2);
    if (chdir(base.c_str()) != 0) _exit(126);
    execl(UNIT_EXE, UNIT_EXE, static_cast<char*>(nullptr));
    _exit(127);
  }
  double dSeconds = -1;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  struct stat st{};
  while (std::chrono::steady_clock::now() < end) {
    if (stat(png.c_str(), &st) == 0) {
      std::vector<uint16_t> pixels;
      int width = 0, height = 0;
      if (PLAT_PNG_bReadRgb565(png, pixels, width, height) && s_bShowsSplash(pixels)) {
        dSeconds = static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) * 1e-9 - t0;
      }
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  std::this_thread::sleep_for(hold);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  std::filesystem::remove_all(root + "/control");  // the next start makes its own
  return dSeconds;
}

// Argument 0: starts on folders a first start has prepared (the unit's usual start);
// argument 1: first starts on empty folders.
void BM_SplashAfterStart(benchmark::State& state) {
  const bool bFresh = state.range(0) != 0;
  char acTemplate[] = "/tmp/unit-splash-XXXXXX";
  const std::string dir = mkdtemp(acTemplate);
  const double dPng = s_dPngWriteSeconds(dir);
  // The folders of the later starts: a first start that runs a few seconds (the factory reset
  // and the settings files done).
  if (!bFresh) s_dOneStart(dir + "/run", true, std::chrono::seconds(4));
  std::vector<double> splash, trivial;
  int nOther = 0;
  for (auto _ : state) {
    const double dTrivial = s_dTrivialStartSeconds();
    const double d = s_dOneStart(dir + "/run", bFresh);
    if (d < 0) ++nOther;
    if (d < 0 || dTrivial < 0) continue;
    splash.push_back(d);
    trivial.push_back(dTrivial);
    state.SetIterationTime(d);
  }
  std::filesystem::remove_all(dir);
  const double dSplash = s_dMedian(splash), dTrivial = s_dMedian(trivial);
  state.counters["splash_ms"] = dSplash * 1e3;
  state.counters["trivial_ms"] = dTrivial * 1e3;
  state.counters["excess_ms"] = (dSplash - dTrivial) * 1e3;
  state.counters["ratio"] = dTrivial > 0 ? dSplash / dTrivial : 0;
  state.counters["png_write_ms"] = dPng * 1e3;
  state.counters["other_first_page"] = nOther;
  state.SetLabel(bFresh ? "first boot" : "later start");
  // Also printed on a failure, whose report shows no counters.
  std::printf("%s: splash %.1f ms, trivial program %.1f ms, excess %.1f ms, ratio %.2f, other first page %d, png write %.1f ms\n",
              bFresh ? "first boot" : "later start", dSplash * 1e3, dTrivial * 1e3, (dSplash - dTrivial) * 1e3,
              dTrivial > 0 ? dSplash / dTrivial : 0.0, nOther, dPng * 1e3);
  // The goal holds for the unit's usual start; a first boot creates the settings store before
  // the model, and with it the splash's prompt, is known (reported, not held to the goal).
  if (nOther > 0) {
    state.SkipWithError("a start showed another page first, or nothing");
  } else if (splash.empty() || (!bFresh && (dSplash - dTrivial) * 1e3 > 60.0)) {
    state.SkipWithError("the splash came more than 60 ms after the trivial program's start");
  }
}
BENCHMARK(BM_SplashAfterStart)->Arg(0)->Arg(1)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);

}  // namespace
