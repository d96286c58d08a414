// GPS diagnostic view: one draw of the whole view with 20 satellites in view (it is drawn with
// every frame), reported as a ratio to one memcpy of an 800 x 480 page.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "graphics/g_bitmap.h"
#include "graphics/g_truetype.h"
#include "instruments/t_nmea_internal.h"
#include "system/h_database.h"
#include "system/task_layer_env.h"

namespace {

// Fills the database once with a fixed set of satellites and navigation values, then draws the
// diagnostic view into an off-screen bitmap again and again. The draws are timed by a clock of its
// own beside the library's, because the ratio needs the mean in nanoseconds to set against the
// page copy measured just before the loop.
constexpr size_t kPageBytes = 800 * 480 * 2;

// Nanoseconds of one page memcpy, the best of a few hundred.
double PageMemcpyNs() {
  std::vector<U8> src(kPageBytes, 0x5A), dst(kPageBytes);
  double best = 1e18;
  for (int i = 0; i < 300; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    std::memcpy(dst.data(), src.data(), kPageBytes);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
    // Keeping the minimum drops the copies that were slowed by interrupts or a cold cache.
    best = std::min(best, std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

void StoreSatellites() {
  // One character per satellite; it becomes the last letter of the item's id, giving ISA1 to ISA9
  // and then ISAA to ISAK.
  static const char s_acDigits[] = "123456789ABCDEFGHIJK";
  for (U32 i = 0; i < 20; ++i) {
    const FOURCHARID id = static_cast<U32>('I') | (static_cast<U32>('S') << 8) | (static_cast<U32>('A') << 16) |
                          (static_cast<U32>(s_acDigits[i]) << 24);
    // The formulas keep each value within its bit field below: elevation is at most 89 (7 bits),
    // azimuth at most 359 (9 bits) and cno at most 49 (7 bits).
    const U32 prn = 1 + i, elevation = 5 + (i * 37) % 85, azimuth = (i * 53) % 360, cno = 20 + (i * 7) % 30;
    // Packs prn from bit 0, elevation from bit 8, azimuth from bit 15 and cno from bit 24; bit 31
    // is set unless i is a multiple of 3. For i = 1 that is prn 2, elevation 42, azimuth 53, cno
    // 27 and bit 31 set.
    H_DATABASE_bUpdateEverythingU32(id, prn | (elevation << 8) | (azimuth << 15) | (cno << 24) | (i % 3 ? 0x80000000u : 0),
                                    P_NORMAL, D_UNKNOWN, nullptr, 0);
  }
  H_DATABASE_bUpdateEverythingU32(FCID_IDTM, 1797289509, P_NORMAL, D_UNKNOWN, nullptr, 0);
  H_DATABASE_bUpdateEverythingU32(FCID_CGPS, 6, P_NORMAL, D_UNKNOWN, nullptr, 0);
  H_DATABASE_bUpdateEverythingU32(FCID_IPFI, 1, P_NORMAL, D_UNKNOWN, nullptr, 0);
  H_DATABASE_bUpdateEverythingU32(FCID_IGSM, 3, P_NORMAL, D_UNKNOWN, nullptr, 0);
  H_DATABASE_bUpdateEverythingFloat(FCID_ILTD, 44.07f, P_NORMAL, D_POSITION_LAT, nullptr, 0);
  H_DATABASE_bUpdateEverythingFloat(FCID_ILND, -121.3f, P_NORMAL, D_POSITION_LON, nullptr, 0);
  H_DATABASE_bUpdateEverythingFloat(FCID_IHDG, 226.0f, P_NORMAL, D_HEADING, nullptr, 0);
  H_DATABASE_bUpdateEverythingFloat(FCID_ISPD, 2.5f, P_NORMAL, D_SPEED, nullptr, 0);
  H_DATABASE_bUpdateEverythingFloat(FCID_IEPE, 5.2f, P_NORMAL, D_DISTANCE, nullptr, 0);
  H_DATABASE_bUpdateEverythingFloat(FCID_IHDP, 0.98f, P_NORMAL, D_FLOAT, nullptr, 0);
}

void BM_GpsDiagnosticView20Satellites(benchmark::State& state) {
  // The library may call this function several times while it settles the iteration count; the
  // static makes the setup run just once.
  static const bool s_bReady = [] {
    InitTaskLayerAndDatabase();
    G_TRUETYPE_bInit();
    StoreSatellites();
    return true;
  }();
  (void)s_bReady;
  const double memcpyNs = PageMemcpyNs();
  BITMAP* p = G_BUFFERS_pCreateBitmap(800, 480, nullptr, nullptr);
  double totalNs = 0.0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    T_NMEA_vDrawDiagnosticView(p, nullptr);
    benchmark::ClobberMemory();
    totalNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
  }
  // Mean draw time over the best copy time: 100 draws in 50,000,000 ns against a copy of 100,000
  // ns gives 5.
  state.counters["ratio_to_page_memcpy"] = totalNs / static_cast<double>(state.iterations()) / memcpyNs;
  G_BUFFERS_vFreeBitmap(p);
}
BENCHMARK(BM_GpsDiagnosticView20Satellites)->Unit(benchmark::kMicrosecond);

}  // namespace
