// Frame time of the GL renderer (vsync off) on whatever GL the machine has (llvmpipe
// under Xvfb, or SDL's offscreen driver over EGL): 3,000 lit boxes in view with a sky
// and a HUD, and a 1,000-floor tower seen from its top. SKYPERCH_BENCH_SHOT=<file.png>
// writes a frame of the first scene.
#include <benchmark/benchmark.h>

#ifdef SKYPERCH_HAVE_WINDOW

#include <cstdlib>

#include "engine/core/Engine.h"
#include "engine/device/GlRenderer.h"
#include "engine/device/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Skybox.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {

using namespace engine;

// Both scenes are built through the same helpers: Mat makes the shared materials, Window opens the
// engine with its devices, and AddSkyAndHud puts the same sky, sun and HUD on top. A benchmark
// first checks that the window opened, then fills the scene, creates the camera and steps one
// frame before timing. The timed loop does nothing but step frames, and the counters are read from
// the window's statistics afterwards.
std::shared_ptr<Material> Mat(Color c, std::shared_ptr<Texture> tex = nullptr, Vector2 tiling = {1, 1}) {
  auto m = std::make_shared<Material>();
  m->color = c;
  m->mainTexture = std::move(tex);
  m->mainTextureScale = tiling;
  return m;
}

// The camera must already exist, because the skybox is attached to its object. When the sky
// material can't be loaded, the scene simply goes without a skybox.
void AddSkyAndHud(Engine& engine, Camera& camera) {
  Scene& scene = engine.scene();
  if (auto sky = engine.resources().LoadMaterial("SkyBox/SkyBox")) {
    // A copy is used, so changes made to this scene's sky don't reach the material the resource
    // loader returned.
    camera.gameObject().AddComponent<Skybox>().material = std::make_shared<Material>(*sky);
  }
  GameObject& sun = scene.CreateObject("Sun");
  sun.transform().SetEulerAngles({50, -30, 0});
  sun.AddComponent<Light>();
  GameObject& canvas = scene.CreateObject("Canvas");
  canvas.AddComponent<Canvas>();
  canvas.AddComponent<RectTransform>();
  GameObject& bar = scene.CreateObject("Top", &canvas.transform());
  auto& rt = bar.AddComponent<RectTransform>();
  rt.anchorMin = {0, 1};
  rt.anchorMax = {1, 1};
  rt.pivot = {0.5f, 1};
  // With the anchors spread over the parent's full width, the -40 is taken off that width: on a
  // 1080-wide canvas the bar is 1040 wide, 20 in from either side. Vertically both anchors sit at
  // the top, so 160 is the plain height.
  rt.sizeDelta = {-40, 160};
  rt.SetAnchoredPosition({0, -40});
  bar.AddComponent<Image>().color = {1, 1, 1, 0.85f};
  GameObject& label = scene.CreateObject("Money", &bar.transform());
  auto& lrt = label.AddComponent<RectTransform>();
  lrt.anchorMin = {0, 0};
  lrt.anchorMax = {1, 1};
  // The label fills the bar less 60 in width, so a 1040-wide bar leaves it 980, with 30 free at
  // either end.
  lrt.sizeDelta = {-60, 0};
  auto& text = label.AddComponent<Text>();
  text.text = "金币 12.5W   繁荣度 3860";
  text.fontSize = 64;
  text.alignment = TextAnchor::MiddleLeft;
}

// Owns the engine and the devices opened on it. The member order matters: the engine is declared
// first, so it exists when OpenWindow receives it and is destroyed after the devices. If opening
// fails, devices stays empty and the benchmarks skip themselves.
struct Window {
  // The portrait size the HUD is authored for.
  static EngineOptions ReferenceScreen() {
    EngineOptions o;
    o.referenceResolution = {1080, 2248};
    return o;
  }
  Engine engine{ReferenceScreen()};
  std::optional<device::WindowDevices> devices;
  Window() {
    device::WindowOptions o;
    o.vsync = false;
    o.audio = false;
    const char* display = std::getenv("DISPLAY");
    // An unset and an empty DISPLAY both select offscreen rendering.
    o.offscreen = !(display && *display);
    devices = device::OpenWindow(engine, o);
  }
};

void BM_Frame3000Boxes(benchmark::State& state) {
  Window w;
  if (!w.devices) {
    state.SkipWithError("no window");
    return;
  }
  Scene& scene = w.engine.scene();
  GameObject& cam = scene.CreateObject("Main Camera");
  cam.transform().SetPosition({17.5f, 60, -51});
  cam.transform().LookAt({0, 25, 0});
  Camera& camera = cam.AddComponent<Camera>();
  AddSkyAndHud(w.engine, camera);
  auto brick = w.engine.resources().LoadTexture("Textures/Brick");
  auto glass = w.engine.resources().LoadTexture("Textures/GlassWindows");
  const std::shared_ptr<Material> mats[3] = {Mat({1, 1, 1, 1}, brick), Mat({1, 1, 1, 1}, glass), Mat({0.85f, 0.82f, 0.78f, 1})};
  // 3,000 boxes: a grid of 20 x 15 columns of 10 blocks.
  int n = 0;
  for (int gx = 0; gx < 20; ++gx) {
    for (int gz = 0; gz < 15; ++gz) {
      for (int k = 0; k < 10; ++k, ++n) {
        GameObject& g = scene.CreateObject("Box");
        // Steps of 2.2 sideways and 2.1 upwards exceed the scales of 1.8 and 2, so unit-sized
        // boxes stand 0.4 and 0.1 apart and don't overlap.
        g.transform().SetPosition({static_cast<float>(gx) * 2.2f - 22, static_cast<float>(k) * 2.1f, static_cast<float>(gz) * 2.2f - 10});
        g.transform().SetLocalScale({1.8f, 2, 1.8f});
        // Neighbours along any axis get different materials: (0,0,0) gives 0, brick; (1,0,0) gives
        // 1, glass; (1,1,0) gives 2, the untextured one.
        g.AddComponent<MeshRenderer>().SetSharedMaterial(mats[(gx + gz + k) % 3]);
      }
    }
  }
  GameObject& ground = scene.CreateObject("Ground");
  ground.transform().SetLocalScale({20, 1, 20});
  ground.AddComponent<MeshRenderer>().mesh = "Plane";
  ground.GetComponent<MeshRenderer>()->SetSharedMaterial(Mat({1, 1, 1, 1}, w.engine.resources().LoadTexture("Textures/Grass"), {20, 20}));
  // This untimed frame takes the first-use work out of the measurement, and comes before the
  // optional screenshot.
  w.engine.StepFrame();
  if (const char* shot = std::getenv("SKYPERCH_BENCH_SHOT")) w.devices->SaveScreenshot(scene, shot);
  for (auto _ : state) w.engine.StepFrame();
  const device::FrameStats s = w.devices->Stats();
  state.counters["boxes"] = n;
  state.counters["drawn"] = s.instances;
  state.counters["draws"] = s.drawCalls;
  state.counters["median_ms"] = s.medianFrameMs;
}

void BM_FrameTower1000Floors(benchmark::State& state) {
  Window w;
  if (!w.devices) {
    state.SkipWithError("no window");
    return;
  }
  Scene& scene = w.engine.scene();
  auto brick = w.engine.resources().LoadTexture("Textures/Brick");
  const auto wall = Mat({1, 1, 1, 1}, brick, {3, 1});
  const auto slab = Mat({0.86f, 0.84f, 0.8f, 1});
  const int floors = 1000;
  for (int f = 0; f < floors; ++f) {
    GameObject& floor = scene.CreateObject("Floor");
    // The floor object has no renderer of its own; it carries the position, and its slab and walls
    // are placed relative to it.
    floor.transform().SetPosition({7.5f, 4.3f * static_cast<float>(f), 5.5f});
    GameObject& s = scene.CreateObject("Slab", &floor.transform());
    s.transform().SetLocalScale({18, 0.4f, 12.5f});
    s.AddComponent<MeshRenderer>().SetSharedMaterial(slab);
    // Each pair is a local position and a scale. For unit cubes, a wall centred at 2.15 with
    // height 3.9 runs from 0.2 to 4.1: it starts on top of its own slab and ends at the underside
    // of the next, 4.3 - 0.2.
    const Vector3 walls[4][2] = {{{0, 2.15f, 6.1f}, {18, 3.9f, 0.3f}}, {{0, 2.15f, -6.1f}, {18, 3.9f, 0.3f}},
                                 {{8.9f, 2.15f, 0}, {0.3f, 3.9f, 12.5f}}, {{-8.9f, 2.15f, 0}, {0.3f, 3.9f, 12.5f}}};
    for (const auto& wl : walls) {
      GameObject& g = scene.CreateObject("Wall", &floor.transform());
      g.transform().SetLocalPosition(wl[0]);
      g.transform().SetLocalScale(wl[1]);
      g.AddComponent<MeshRenderer>().SetSharedMaterial(wall);
    }
  }
  GameObject& cam = scene.CreateObject("Main Camera");
  const float top = 4.3f * floors;
  // For 1,000 floors top is 4300, so the camera sits at (25, 4377, -45.5) and looks down at the
  // tower's upper end; the last floor's origin is at 4295.7.
  cam.transform().SetPosition({7.5f + 17.5f, top + 77, 5.5f - 51});
  cam.transform().LookAt({7.5f, top, 5.5f});
  Camera& camera = cam.AddComponent<Camera>();
  AddSkyAndHud(w.engine, camera);
  w.engine.StepFrame();
  for (auto _ : state) w.engine.StepFrame();
  const device::FrameStats s = w.devices->Stats();
  // One slab and four walls per floor make 5,000 boxes.
  state.counters["boxes"] = floors * 5;
  state.counters["drawn"] = s.instances;
  state.counters["draws"] = s.drawCalls;
  state.counters["median_ms"] = s.medianFrameMs;
}

// A fixed count of 120 frames replaces the library's own choice of iterations, so runs cover
// equally many frames.
BENCHMARK(BM_Frame3000Boxes)->Unit(benchmark::kMillisecond)->Iterations(120);
BENCHMARK(BM_FrameTower1000Floors)->Unit(benchmark::kMillisecond)->Iterations(120);

}  // namespace

#endif
