// Costs of the native SDK binding's hot paths: the main-thread queue, reading a native map
// back and cleaning a crash report's stack trace.
#include <benchmark/benchmark.h>

#include <string>

#include "game/platform/CMap.h"
#include "game/platform/CrashManager.h"
#include "game/platform/MainThreadDispatcher.h"

namespace {

// These cases run on a single thread and prepare their input before timing starts. The queue case
// fills and drains the dispatcher within one iteration, so its figure covers both halves; the map
// and stack trace cases repeat one conversion on unchanged input.
void BM_DispatcherQueueAndDispatch(benchmark::State& state) {
  const int batch = static_cast<int>(state.range(0));
  int ran = 0;
  for (auto _ : state) {
    // The callbacks hold a reference to the local ran, so they have to run before this function
    // returns; the dispatch after each batch sees to that.
    for (int i = 0; i < batch; ++i) game::MainThreadDispatcher::sendMessage([&ran] { ++ran; });
    game::MainThreadDispatcher::dispatch();
  }
  benchmark::DoNotOptimize(ran);
  state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_DispatcherQueueAndDispatch)->Arg(1)->Arg(64);

void BM_MapToDictionary(benchmark::State& state) {
  game::CMap map;
  for (int i = 0; i < state.range(0); ++i) map.setValue("key" + std::to_string(i), std::string(40, 'v'));
  for (auto _ : state) benchmark::DoNotOptimize(map.toDictionary());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MapToDictionary)->Arg(8)->Arg(128);

void BM_CleanStackTrace(benchmark::State& state) {
  std::string trace;
  for (int i = 0; i < 40; ++i) {
    // Each round adds one frame with a source path and one without, 80 lines in total, so both
    // shapes are exercised.
    trace += "Game.Tower:Rise (Int32 floors) (at /home/dev/Assets/Scripts/Tower.cs:" + std::to_string(i) + ")\n";
    trace += "System.Collections.Generic.List`1:Add (T)\n";
  }
  for (auto _ : state) benchmark::DoNotOptimize(game::CrashManager::CleanStackTrace(trace));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(trace.size()));
}
BENCHMARK(BM_CleanStackTrace);

}  // namespace
