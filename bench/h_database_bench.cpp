// Data-store speed: writes and fetches from 1 and 8 threads, and the cost of the change
// notices a write sends (per subscriber, including the receiver's take and disposal).
#include <benchmark/benchmark.h>

#include <map>
#include <mutex>

#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/task_layer_env.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_mbox.h"

namespace {

std::once_flag s_initOnce;

void InitOnce() {
  std::call_once(s_initOnce, [] {
    InitTaskLayerAndDatabase();
    // A populated table, as in the running system (about 880 items).
    for (U32 i = 0; i < 880; ++i) {
      H_DATABASE_bUpdateValueU32(FOURCHARID_MAKE("S000") + (i << 8), i, P_NORMAL);
    }
  });
}

// Each thread writes its own item, so the figure is the cost of the store's locking and
// chain search rather than of the write rule refusing anything.
void BM_DatabaseWrite(benchmark::State& state) {
  InitOnce();
  const FOURCHARID id = FOURCHARID_MAKE("IB00") + (static_cast<U32>(state.thread_index()) << 24);
  U32 u32 = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(H_DATABASE_bUpdateValueU32(id, ++u32, P_NORMAL));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DatabaseWrite)->Threads(1)->Threads(8)->UseRealTime();

void BM_DatabaseFetch(benchmark::State& state) {
  InitOnce();
  const FOURCHARID id = FOURCHARID_MAKE("S000") + ((static_cast<U32>(state.thread_index()) * 97) << 8);
  U32 u32 = 0;
  BOOLEAN bValid = FALSE;
  for (auto _ : state) {
    benchmark::DoNotOptimize(H_DATABASE_bFetchU32(id, &u32, &bValid, nullptr));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DatabaseFetch)->Threads(1)->Threads(8)->UseRealTime();

// The reference of the fetch: a std::map of as many items under one mutex.
void BM_StdMapFetchReference(benchmark::State& state) {
  static std::mutex s_mapMutex;
  static const std::map<U32, U32> s_map = [] {
    std::map<U32, U32> m;
    for (U32 i = 0; i < 880; ++i) m[FOURCHARID_MAKE("S000") + (i << 8)] = i;
    return m;
  }();
  const U32 key = FOURCHARID_MAKE("S000") + ((static_cast<U32>(state.thread_index()) * 97) << 8);
  for (auto _ : state) {
    std::lock_guard<std::mutex> lock(s_mapMutex);
    const auto it = s_map.find(key);
    benchmark::DoNotOptimize(it != s_map.end() ? it->second : 0u);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StdMapFetchReference)->Threads(1)->Threads(8)->UseRealTime();

// A changing value written to an item with N subscribers, each notice taken from its
// mailbox and disposed of as a task would. The slope over N is the cost per subscriber.
void BM_DatabaseNoticePerSubscriber(benchmark::State& state) {
  InitOnce();
  const int nSubscribers = static_cast<int>(state.range(0));
  const FOURCHARID id = FOURCHARID_MAKE("CN00") + (static_cast<U32>(nSubscribers) << 24);
  constexpr MBOX firstMbox = 40;
  for (int i = 0; i < nSubscribers; ++i) {
    H_DATABASE_bRegisterForDataWithConditions(id, firstMbox + i, TRUE, FALSE, FALSE);
  }
  U32 u32 = 0;
  for (auto _ : state) {
    H_DATABASE_bUpdateValueU32(id, ++u32, P_NORMAL);
    for (int i = 0; i < nSubscribers; ++i) {
      H_MEMORY_vDumpMail(L_MBOX_Receive(firstMbox + i));
    }
  }
  state.counters["notices"] = benchmark::Counter(static_cast<double>(state.iterations()) * nSubscribers,
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DatabaseNoticePerSubscriber)->Arg(0)->Arg(1)->Arg(8)->Arg(32);

}  // namespace
