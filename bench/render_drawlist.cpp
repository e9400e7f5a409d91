// Draw-list building for scenes of identical boxes: all in view, and a tall tower seen
// from its top where only the height bands in view are looked at.
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/MeshRenderer.h"

namespace {

using namespace engine;

void BuildScene(Engine& engine, int boxes, bool tower) {
  auto m = std::make_shared<Material>();
  m->color = {0.8f, 0.6f, 0.4f, 1};
  for (int i = 0; i < boxes; ++i) {
    GameObject& g = engine.scene().CreateObject("Box");
    if (tower) {
      // Ten boxes per floor, one floor every 4.3 units.
      g.transform().SetPosition({static_cast<float>(i % 10) * 1.5f - 7, 4.3f * static_cast<float>(i / 10), 0});
    } else {
      g.transform().SetPosition({static_cast<float>(i % 100) * 0.6f - 30, static_cast<float>(i / 100) * 0.6f - 30, 60});
    }
    g.AddComponent<MeshRenderer>().SetSharedMaterial(m);
  }
}

void Run(benchmark::State& state, bool tower) {
  Engine engine;
  const int boxes = static_cast<int>(state.range(0));
  BuildScene(engine, boxes, tower);
  GameObject& cam = engine.scene().CreateObject("Camera");
  const float top = tower ? 4.3f * static_cast<float>(boxes / 10) : 0;
  cam.transform().SetPosition({17.5f, top + 30, -51});
  cam.transform().LookAt({0, top, tower ? 0.0f : 60.0f});
  Camera& camera = cam.AddComponent<Camera>();
  const Matrix4 vp = camera.ProjectionMatrix(540.0f / 1124.0f) * camera.ViewMatrix();
  DrawListBuilder builder;
  const DrawList* list = nullptr;
  for (auto _ : state) {
    list = &builder.Build(engine.scene(), vp, cam.transform().position(), camera.farClipPlane);
    benchmark::DoNotOptimize(list);
  }
  state.counters["drawn"] = list->stats.instances;
  state.counters["draws"] = list->DrawCalls(4096);
  state.counters["boxes/s"] = benchmark::Counter(static_cast<double>(boxes), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_DrawListAllVisible(benchmark::State& state) { Run(state, false); }
void BM_DrawListTower(benchmark::State& state) { Run(state, true); }

BENCHMARK(BM_DrawListAllVisible)->Arg(1000)->Arg(10000);
// Ten boxes a floor: towers of 10, 100, 1,000, 5,000 and 20,000 floors. The cost must not
// grow with the floors below the view.
BENCHMARK(BM_DrawListTower)->Arg(100)->Arg(1000)->Arg(10000)->Arg(50000)->Arg(200000);

}  // namespace
