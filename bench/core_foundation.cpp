// Costs of the foundation's hot paths: a hub raise, a quiet scheduler pass, stepping
// tweens, and one stored write.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/core/Engine.h"
#include "game/core/DelayHandle.h"
#include "game/session/GameSession.h"
#include "game/core/MainManager.h"

namespace {

struct Listener {
  int calls = 0;
  // DoNotOptimize keeps the compiler from dropping a count that nothing reads.
  void OnUpdate() { benchmark::DoNotOptimize(++calls); }
};

void HubRaiseUpdateTenListeners(benchmark::State& state) {
  game::ResetGameSingletons();
  engine::Engine e;
  game::MainManager& hub = game::MainManager::Instance();
  hub.Init();
  // Sized once and never grown, because the hub is handed pointers to the elements and a
  // reallocation would leave them dangling.
  std::vector<Listener> listeners(10);
  for (auto& l : listeners) hub.RegisterUpdate(&l, &Listener::OnUpdate);
  for (auto _ : state) hub.InvokeUpdate();
  game::ResetGameSingletons();
}
BENCHMARK(HubRaiseUpdateTenListeners);

void SchedulerPassThousandPendingNoneDue(benchmark::State& state) {
  game::ResetGameSingletons();
  engine::Engine e;
  game::MainManager::Instance().Init();
  {
    // The inner block destroys the handle before the singletons are reset, while the engine still
    // exists.
    game::DelayHandle delays;
    // At 1/60 s a pass, 1e9 s is 60 billion passes away, so all 1000 calls stay pending
    // throughout.
    for (int i = 0; i < 1000; ++i) delays.DelayCall(1e9f, [] {});
    e.time().deltaTime = 1.0f / 60.0f;
    for (auto _ : state) game::MainManager::Instance().InvokeUpdate();
  }
  game::ResetGameSingletons();
}
BENCHMARK(SchedulerPassThousandPendingNoneDue);

void ThousandTweensSteppedOnce(benchmark::State& state) {
  engine::Engine e;
  std::vector<engine::GameObject*> objects;
  for (int i = 0; i < 1000; ++i) objects.push_back(&e.scene().CreateObject("T"));
  // The 1e9 s duration outlasts any run, so no tween finishes and each iteration steps the full
  // thousand.
  for (engine::GameObject* g : objects) e.tweens().Move(g->transform(), {1e6f, 0, 0}, 1e9f);
  for (auto _ : state) e.tweens().Step(1.0f / 60.0f, 1.0f / 60.0f);
}
BENCHMARK(ThousandTweensSteppedOnce);

void OneStoredWrite(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / "skyperch-bench-store";
  std::filesystem::remove_all(dir);
  {
    // The block closes the store before its folder is deleted.
    engine::KeyValueStore store(dir / "prefs.sqlite");
    int i = 0;
    // Counting up gives each write a new value.
    for (auto _ : state) store.SetInt("MyMoney", ++i);
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(OneStoredWrite);

}  // namespace
