// NMEA reception speed: the receive pass (framing, checksum, dispatch and the GPS handlers
// writing the data store) over an in-memory receive queue holding the shared receiver logs
// (tests/data/nmea, comment lines left out), repeated to about 1 MB. Reported as sentences
// per second and, where gpsd's gpsdecode is installed, as a ratio to it on the same bytes
// (wall clock of "gpsdecode < file"; above 1 is faster than gpsdecode).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "instruments/t_nmea_internal.h"
#include "system/system_state.h"
#include "system/task_layer_env.h"
#include "tasklayer/l_queue.h"

namespace {

constexpr size_t kTargetBytes = 1 << 20;
constexpr U32 kQueueDepth = 4096;

struct Workload {
  std::vector<std::string> logs;  // each log once, without its comment lines
  size_t repeats = 0;
  size_t bytes = 0;
  size_t sentences = 0;
  double gpsdecodeSeconds = -1.0;  // wall clock of one gpsdecode run over all bytes
};

void s_vNoClock(U32) {}

double s_dGpsdecodeSeconds(const Workload& w) {
  if (std::system("command -v gpsdecode > /dev/null 2>&1") != 0) return -1.0;
  const std::string file = (std::filesystem::temp_directory_path() / "nmea_bench_input.nmea").string();
  {
    std::ofstream out(file, std::ios::binary);
    for (size_t r = 0; r < w.repeats; ++r) {
      for (const std::string& log : w.logs) out << log;
    }
  }
  const std::string command = "gpsdecode < '" + file + "' > /dev/null 2>&1";
  const auto start = std::chrono::steady_clock::now();
  const int status = std::system(command.c_str());
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::filesystem::remove(file);
  return status == 0 ? seconds : -1.0;
}

const Workload& s_workload() {
  static const Workload w = [] {
    Workload w;
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(std::string(UNIT_TEST_DATA) + "/nmea")) {
      if (e.path().extension() == ".log") files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    size_t once = 0, sentences = 0;
    for (const auto& path : files) {
      std::ifstream in(path, std::ios::binary);
      std::string line, log;
      while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        log += line + "\n";
        ++sentences;
      }
      once += log.size();
      w.logs.push_back(log);
    }
    w.repeats = once == 0 ? 0 : (kTargetBytes + once - 1) / once;
    w.bytes = once * w.repeats;
    w.sentences = sentences * w.repeats;
    InitTaskLayerAndDatabase();
    H_DATABASE_bUpdateEverythingU32(FCID_SDTM, 0, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    T_NMEA_vSetClockSetter(s_vNoClock);
    L_QUEUE_Define(Q_RECEIVE_UART2, 2, kQueueDepth, nullptr, 0);
    g_sNmea.u32SystemState = STATE_NORMAL_RUN;
    w.gpsdecodeSeconds = s_dGpsdecodeSeconds(w);
    return w;
  }();
  return w;
}

// One log through the receive pass, a queue's worth at a time, as the UART task hands it over.
void s_vReceive(const std::string& log) {
  g_sNmea.bAisMenuSetup = FALSE;  // each log is a receiver of its own
  NMEA_PORT_INFO* pPort = T_NMEA_pInitPortInfo(ID_EXTERNAL_GPS);
  const QUEUE queue = pPort->pSerialInfo->RxDataQueue;
  size_t i = 0;
  while (i < log.size()) {
    for (; i < log.size(); ++i) {
      const U16 element = static_cast<U8>(log[i]);
      if (L_QUEUE_Put(queue, &element) != 0) break;
    }
    while (L_QUEUE_Inquire(queue) > 0) T_NMEA_vHandleReceive(FALSE, pPort);
  }
}

void BM_NmeaReceive(benchmark::State& state) {
  const Workload& w = s_workload();
  if (w.bytes == 0) {
    state.SkipWithError("no logs in tests/data/nmea");
    return;
  }
  double seconds = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (size_t r = 0; r < w.repeats; ++r) {
      for (const std::string& log : w.logs) s_vReceive(log);
    }
    const double pass = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(pass);
    seconds += pass;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * w.sentences));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * w.bytes));
  if (w.gpsdecodeSeconds > 0.0 && seconds > 0.0) {
    // gpsdecode's time for the same bytes over ours for one pass.
    state.counters["vs_gpsdecode"] = w.gpsdecodeSeconds / (seconds / static_cast<double>(state.iterations()));
  }
}
BENCHMARK(BM_NmeaReceive)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
