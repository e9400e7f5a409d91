// One physics step with four walking bodies among the zones of a construction floor, with
// and without thousands of further zones far above them: the grid keeps the far ones out.
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace {

void BM_PhysicsStep(benchmark::State& state) {
  const int farZones = static_cast<int>(state.range(0));
  engine::Engine e;
  auto world = std::make_unique<engine::PhysicsWorld>();
  engine::PhysicsWorld& w = *world;
  e.SetPhysics(std::move(world));
  engine::Scene& scene = e.scene();
  // A floor's worth of slots near the ground.
  for (int i = 0; i < 146; ++i) {
    engine::GameObject& g = scene.CreateObject("slot");
    g.SetTag("Brick");
    g.transform().SetPosition({static_cast<float>(i % 10) * 1.8f, 0, static_cast<float>(i / 10) * 1.8f});
    g.AddComponent<engine::BoxCollider>().size = {1.6f, 1, 1.6f};
  }
  for (int i = 0; i < farZones; ++i) {
    engine::GameObject& g = scene.CreateObject("far");
    g.transform().SetPosition({static_cast<float>(i % 10) * 1.8f, 100.0f + static_cast<float>(i / 10) * 4.3f, 0});
    g.AddComponent<engine::BoxCollider>();
  }
  std::vector<engine::Rigidbody*> bodies;
  for (int i = 0; i < 4; ++i) {
    engine::GameObject& g = scene.CreateObject("body");
    g.transform().SetPosition({static_cast<float>(i) * 3, 0, 1});
    auto& b = g.AddComponent<engine::Rigidbody>();
    g.AddComponent<engine::BoxCollider>().size = {0.8f, 1.8f, 0.8f};
    bodies.push_back(&b);
  }
  int n = 0;
  for (auto _ : state) {
    // Walk back and forth across the slots.
    const float dir = (n++ / 120) % 2 == 0 ? 1.0f : -1.0f;
    for (auto* b : bodies) b->velocity = {10 * dir, 0, 3 * dir};
    w.Step(1.0f / 60.0f);
  }
  state.counters["zones"] = static_cast<double>(w.ZoneCount());
}
BENCHMARK(BM_PhysicsStep)->Arg(0)->Arg(10000)->Arg(100000)->Unit(benchmark::kNanosecond);

}  // namespace
