// Memory the map keeps per finished floor: the live heap bytes of a tower built at start
// with 5,000 floors against one with 5, divided by the floors between them.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/session/GameSession.h"

namespace {
// Usable bytes of the blocks now allocated through the operators below. It is
// constant-initialised, so allocations made by static constructors before main are counted too,
// and atomic because other threads may allocate.
std::atomic<long long> g_live{0};
}

void* operator new(std::size_t n) {
  // malloc(0) may return null without having failed, so a request for zero bytes asks for one.
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  // Counts the block's real size rather than n, because delete can ask for that same size again
  // without having been told n.
  g_live += static_cast<long long>(malloc_usable_size(p));
  return p;
}
void operator delete(void* p) noexcept {
  if (!p) return;
  g_live -= static_cast<long long>(malloc_usable_size(p));
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

// Returns the whole process's live bytes, read while the session still exists. What was allocated
// before the session is included, and cancels out when two results are subtracted.
long long LiveBytesAtLevel(int level) {
  const auto dir = std::filesystem::temp_directory_path() / ("skyperch-bench-mem-" + std::to_string(level));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  long long live = 0;
  {
    engine::EngineOptions eo;
    eo.persistentDir = dir;
    game::GameOptions go;
    go.settings.push_back({"CurLevel", false, level, {}});
    game::GameSession session(std::move(eo), go);
    session.LoadMainScene();
    session.RunFrames(2);
    live = g_live.load();
  }
  std::filesystem::remove_all(dir);
  return live;
}

void BM_BytesPerFinishedFloor(benchmark::State& state) {
  engine::Log::SetConsoleLevel(engine::LogLevel::Error, true);
  long long small = 0, large = 0;
  for (auto _ : state) {
    small = LiveBytesAtLevel(5);
    large = LiveBytesAtLevel(5000);
  }
  // The two towers differ by 4,995 floors, so a difference of 999,000 bytes would be reported as
  // 200 per floor.
  state.counters["bytes_per_floor"] = static_cast<double>(large - small) / (5000 - 5);
  state.counters["heap_at_5000_MB"] = static_cast<double>(large) / (1024.0 * 1024.0);
}
BENCHMARK(BM_BytesPerFinishedFloor)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
