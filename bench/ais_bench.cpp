// AIS speed: VDM sentences of the shared receiver log decoded per second (repeated to about
// 1 MB), as a ratio to gpsd's gpsdecode on the same lines where it is installed (wall clock
// of "gpsdecode < file"; above 1 is faster than gpsdecode); and one collision pass over a
// full pool of 150 moving targets, which runs after every accepted sentence while holding
// the lock the chart draws under.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "nav/nv_math.h"
#include "nav/t_nmea_ais.h"
#include "system/data_types.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/task_layer_env.h"

namespace {

// Times two parts of the AIS code on their own. The decode benchmark takes its lines from a
// workload built once, on first use, which also carries the time gpsdecode needed for them; each
// pass decodes the whole set into a private pool. The collision benchmark sets up the database and
// the AIS module, stores an own position, heading and speed, fills the module's pool directly with
// made-up targets and then times the pass alone.
constexpr size_t kTargetBytes = 1 << 20;

struct Workload {
  std::vector<std::string> lines;  // without '!' and line end
  size_t bytes = 0;
  // Stays negative when gpsdecode is missing or fails, and the ratio is then left out.
  double gpsdecodeSeconds = -1.0;
};

const Workload& s_workload() {
  static const Workload w = [] {
    Workload w;
    std::vector<std::string> once;
    std::ifstream in(std::string(UNIT_TEST_DATA) + "/nmea/ais-1.log");
    std::string line;
    size_t onceBytes = 0;
    while (std::getline(in, line)) {
      while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
      if (line.rfind("!AIVDM", 0) != 0) continue;
      once.push_back(line.substr(1));
      // The size still counts the '!', so the 2 stands for the CR LF written after each line in
      // gpsdecode's input.
      onceBytes += line.size() + 2;
    }
    if (onceBytes == 0) return w;
    // Rounds up so that the total reaches kTargetBytes: a log of 300,000 bytes gives (1048576 +
    // 299999) / 300000 = 4 copies, 1,200,000 bytes.
    size_t repeats = (kTargetBytes + onceBytes - 1) / onceBytes;
    for (size_t r = 0; r < repeats; ++r) w.lines.insert(w.lines.end(), once.begin(), once.end());
    w.bytes = onceBytes * repeats;
    if (std::system("command -v gpsdecode > /dev/null 2>&1") == 0) {
      const std::string file = (std::filesystem::temp_directory_path() / "ais_bench_input.nmea").string();
      {
        // The inner scope closes the stream, which flushes the last lines to disk before gpsdecode
        // reads the file.
        std::ofstream out(file, std::ios::binary);
        for (const std::string& l : w.lines) out << '!' << l << "\r\n";
      }
      const std::string command = "gpsdecode < '" + file + "' > /dev/null 2>&1";
      const auto start = std::chrono::steady_clock::now();
      const int status = std::system(command.c_str());
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      std::filesystem::remove(file);
      if (status == 0) w.gpsdecodeSeconds = seconds;
    }
    return w;
  }();
  return w;
}

void BM_AisDecode(benchmark::State& state) {
  const Workload& w = s_workload();
  if (w.lines.empty()) {
    state.SkipWithError("no AIS log in tests/data/nmea");
    return;
  }
  auto pool = std::make_unique<AISPOOL>();
  double seconds = 0.0;
  for (auto _ : state) {
    // The reset comes before the clock starts, so each pass begins with a reinitialised pool
    // without its cost being counted.
    ais_InitStruct(pool.get());
    const auto start = std::chrono::steady_clock::now();
    UT_TIMEOFS t = 0;
    U32 count = 0, num = 0;
    for (const std::string& l : w.lines) benchmark::DoNotOptimize(ais_DecodeVDM(pool.get(), &count, &num, l.c_str(), &t));
    const double pass = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(pass);
    seconds += pass;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * w.lines.size()));
  // Divides gpsdecode's one run by our mean pass: 0.02 s against 10 passes in 0.1 s gives 0.02 /
  // 0.01 = 2.
  if (w.gpsdecodeSeconds > 0.0 && seconds > 0.0)
    state.counters["vs_gpsdecode"] = w.gpsdecodeSeconds / (seconds / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_AisDecode)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_AisCollisionPass(benchmark::State& state) {
  InitTaskLayerAndDatabase();
  T_NMEA_vAisInit();
  POSITION ownPos{50.0, -4.0};
  POINT own{};
  nv_DegrToMeter(&ownPos, &own);
  H_DATABASE_bUpdateEverythingS32(FCID_ILAT, own.y, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingS32(FCID_ILON, own.x, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingFloat(FCID_IHDG, 45.0f, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingFloat(FCID_ISOG, 4.0f, P_NORMAL, D_SPEED, nullptr, DB_NEVER_STALE);
  AISPOOL* pool = T_NMEA_pGetAisPool();
  for (U32 i = 0; i < AIS_POOL_SIZE; ++i) {
    aisTargetINFO& t = pool->TargetStruct[i].aisInfo;
    t.validTarget = 1;
    t.MMSI = 200000000 + i;
    // Lays the targets out as a grid around the own position, 15 latitudes by 10 longitudes for
    // 150 targets. Target 0 is at 49.86, -4.15, and target 82 (82 % 15 = 7, 82 / 15 = 5) falls
    // exactly on the own position.
    t.Latitude = 50.0 + (static_cast<double>(i % 15) - 7.0) * 0.02;
    t.Longitude = -4.0 + (static_cast<double>(i / 15) - 5.0) * 0.03;
    t.Sog = 2.0 + i % 20;
    t.Cog = (i * 37) % 360;
  }
  pool->NumOfTargets = AIS_POOL_SIZE;
  for (auto _ : state) {
    T_NMEA_vAisCalculateCollisionValue();
    benchmark::DoNotOptimize(pool->TargetStruct[0].aisInfo.CPA);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * AIS_POOL_SIZE));
}
BENCHMARK(BM_AisCollisionPass)->Unit(benchmark::kMicrosecond);

}  // namespace
