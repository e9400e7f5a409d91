// The cost of saving the message list of 10,000 messages: building the file's text, the
// whole synchronous save (text, write, flush to disk, rename), and the part that stays on
// the main thread when the save goes to the background writer (snapshot and queue).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/store/FileWriter.h"
#include "game/economy/JsonDataManager.h"

namespace {

std::vector<std::shared_ptr<game::MsgData>> MakeList(int n) {
  std::vector<std::shared_ptr<game::MsgData>> list;
  for (int i = 0; i < n; ++i) {
    auto m = std::make_shared<game::MsgData>();
    m->Type = static_cast<game::MsgType>(i % 4);
    m->MsgNum1 = i;
    m->MsgNum2 = i + 3;
    m->Broken = 3;
    m->Busy = -3;
    m->Money = 150 * i;
    list.push_back(std::move(m));
  }
  return list;
}

game::JsonMsgData Snapshot(const std::vector<std::shared_ptr<game::MsgData>>& list) {
  game::JsonMsgData s;
  s.list.reserve(list.size());
  for (const auto& m : list) s.list.push_back(*m);
  return s;
}

std::filesystem::path BenchDir() {
  std::random_device rd;
  auto dir = std::filesystem::temp_directory_path() / ("skyperch-bench-" + std::to_string(rd()));
  std::filesystem::create_directories(dir);
  return dir;
}

void BM_MessageFileText(benchmark::State& state) {
  const auto snapshot = Snapshot(MakeList(static_cast<int>(state.range(0))));
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = snapshot.ToJsonText();
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_MessageFileText)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_MessageSaveSynchronous(benchmark::State& state) {
  const auto list = MakeList(static_cast<int>(state.range(0)));
  const auto dir = BenchDir();
  for (auto _ : state) {
    const std::string text = Snapshot(list).ToJsonText();
    benchmark::DoNotOptimize(engine::WriteFileAtomically(dir / "msgData.json", text));
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_MessageSaveSynchronous)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// What TipsMsgHandle::Save does on the main thread.
void BM_MessageSaveMainThread(benchmark::State& state) {
  engine::Log::SetConsoleLevel(engine::LogLevel::Warning, true);
  const auto dir = BenchDir();
  engine::EngineOptions o;
  o.persistentDir = dir;
  engine::Engine e(std::move(o));
  const auto list = MakeList(static_cast<int>(state.range(0)));
  game::JsonDataManager& store = game::JsonDataManager::Instance();
  int n = 0;
  for (auto _ : state) {
    store.SaveByJson(Snapshot(list), "msgData");
    // A game saves a few times a minute; let the writer keep up as it would.
    if (++n % 8 == 0) {
      state.PauseTiming();
      store.Flush();
      state.ResumeTiming();
    }
  }
  store.Flush();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_MessageSaveMainThread)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
