// The cost of the UI per frame: hit-testing a press over the HUD with the ranking's
// hundred rows open, a frame of the event system with the pointer held, and the list's
// layout and clipping.
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/resources/BuiltinComponents.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiRaycast.h"

namespace {

struct Screen {
  Screen() {
    engine::RegisterBuiltinComponents();
    e.scene().CreateObject("Events").AddComponent<engine::EventSystem>();
    Layer("Normal", engine::CanvasLayer::Normal, "Panel/PanelMain");
    engine::GameObject& ranking = Layer("Window", engine::CanvasLayer::Window, "Panel/PanelRanking");
    engine::Transform* content = ranking.transform().Find("PanelRanking/Panel/Window/ScrollView/Viewport/Content");
    const auto row = e.resources().LoadTemplate("Pool/RankingItem");
    for (int i = 0; i < 97 && content && row; ++i) e.Instantiate(*row, content);
    e.StepFrame();
  }
  engine::GameObject& Layer(const char* name, engine::CanvasLayer layer, const char* panel) {
    engine::GameObject& g = e.scene().CreateObject(name);
    g.AddComponent<engine::Canvas>().layer = layer;
    g.AddComponent<engine::RectTransform>();
    if (const auto t = e.resources().LoadTemplate(panel)) e.Instantiate(*t, &g.transform());
    return g;
  }
  // The portrait size the panels are authored for; the headless screen takes it too.
  static engine::EngineOptions ReferenceScreen() {
    engine::EngineOptions o;
    o.referenceResolution = {1080, 2248};
    return o;
  }
  engine::Engine e{ReferenceScreen()};
};

void BM_RaycastOverHudAndRanking(benchmark::State& state) {
  Screen s;
  std::size_t hits = 0;
  for (auto _ : state) {
    hits += engine::UiRaycastAll(s.e.scene(), {1080, 2248}, {540, 1000}).size();
  }
  benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_RaycastOverHudAndRanking);

void BM_FrameWithThePointerDragging(benchmark::State& state) {
  Screen s;
  float y = 1000;
  s.e.input().SetMousePosition({540, y});
  s.e.input().SetMouseButton(0, true);
  for (auto _ : state) {
    y = y > 1400 ? 1000 : y + 3;
    s.e.input().SetMousePosition({540, y});
    s.e.StepFrame();
  }
}
BENCHMARK(BM_FrameWithThePointerDragging);

}  // namespace
