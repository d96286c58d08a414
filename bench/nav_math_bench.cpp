// Throughput of the navigation math: projection both ways, bearing and distance, and
// one magnetic-variation evaluation.
#include <benchmark/benchmark.h>

#include <vector>

#include "nav/nv_math.h"
#include "nav/u_geomag.h"

namespace {

std::vector<POSITION> MakePositions() {
  std::vector<POSITION> v;
  for (int i = 0; i < 1024; ++i) {
    v.push_back(POSITION{-79.0 + (i * 37 % 1580) * 0.1, -179.0 + (i * 53 % 3580) * 0.1});
  }
  return v;
}

void BM_DegreesToMetres(benchmark::State &state) {
  auto positions = MakePositions();
  size_t i = 0;
  for (auto _ : state) {
    POINT pt;
    // The mask wraps the index at 1,024 without a division, so it must change with the table's
    // size.
    benchmark::DoNotOptimize(nv_DegrToMeter(&positions[i++ & 1023], &pt));
    benchmark::DoNotOptimize(pt);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DegreesToMetres);

void BM_MetresToDegrees(benchmark::State &state) {
  auto positions = MakePositions();
  std::vector<POINT> points(positions.size());
  // Projected before the timed loop, so that only the inverse is measured.
  for (size_t k = 0; k < positions.size(); ++k) nv_DegrToMeter(&positions[k], &points[k]);
  size_t i = 0;
  for (auto _ : state) {
    POSITION pos;
    benchmark::DoNotOptimize(nv_MeterToDegr(&points[i++ & 1023], &pos));
    benchmark::DoNotOptimize(pos);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MetresToDegrees);

// The usual sequence for a leg: bearing on the plane, both ends to degrees, distance.
void BM_BearingAndDistance(benchmark::State &state) {
  auto positions = MakePositions();
  std::vector<POINT> points(positions.size());
  for (size_t k = 0; k < positions.size(); ++k) nv_DegrToMeter(&positions[k], &points[k]);
  size_t i = 0;
  for (auto _ : state) {
    const POINT &a = points[i & 1023];
    // The mask pairs the last point, 1023, with point 0.
    const POINT &b = points[(i + 1) & 1023];
    ++i;
    double bearing = 0, distance = 0;
    POSITION pa, pb;
    // Must run before the distance call, which takes this bearing as input.
    nv_RouteAngle(&a, &b, &bearing);
    nv_MeterToDegr(&a, &pa);
    nv_MeterToDegr(&b, &pb);
    benchmark::DoNotOptimize(nv_CalcDistance(&pa, &pb, bearing, &distance));
    benchmark::DoNotOptimize(distance);
  }
  // One item is a whole leg, including both conversions to degrees.
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BearingAndDistance);

void BM_MagneticVariation(benchmark::State &state) {
  U32 t = 1500000000;
  double lat = 44.5, lon = -63.6;
  for (auto _ : state) {
    // Each iteration repeats one place and time, so the figure is no average over the globe.
    benchmark::DoNotOptimize(dMagneticVariation(0.0, lat, lon, t));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MagneticVariation);

}  // namespace
