// Opens a real window (the X display when there is one, else SDL's offscreen driver over
// EGL), draws a few coloured boxes and a Chinese text, reads the frame back and checks
// pixel statistics in fixed regions.
#include <gtest/gtest.h>

#ifdef SKYPERCH_HAVE_WINDOW

#include <unistd.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "engine/core/Engine.h"
#include "engine/device/GlRenderer.h"
#include "engine/device/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Skybox.h"
#include "engine/resources/Png.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#include <dlfcn.h>

// Mesa's drivers and fontconfig keep caches until exit, and the drivers are unloaded
// before the leak report, which then cannot name them. Keep them loaded so the report can,
// and leave their own allocations out of it; leaks in our code still fail the run.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libGLX_mesa\nleak:libEGL_mesa\nleak:swrast_dri\nleak:libLLVM\nleak:libglapi\n"
         "leak:libfontconfig\nleak:libX11\nleak:libdbus\nleak:libSDL2\n";
}

// llvmpipe's worker threads are not instrumented; what the race checker sees of them
// (their own locks and buffers) is theirs.
extern "C" const char* __tsan_default_suppressions() {
  return "race:swrast_dri.so\nrace:libLLVM\nmutex:swrast_dri.so\ndeadlock:swrast_dri.so\n"
         "called_from_lib:swrast_dri.so\n";
}

namespace {

const bool g_keepDriversLoaded = [] {
  for (const char* lib : {"libGLX_mesa.so.0", "libEGL_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                          "libLLVM-15.so.1", "libglapi.so.0"}) {
    dlopen(lib, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  }
  return true;
}();
}  // namespace
#endif

namespace {

using namespace engine;

// The portrait size these layouts are authored for; the headless screen takes it too.
engine::EngineOptions ReferenceScreen() {
  engine::EngineOptions o;
  o.referenceResolution = {1080, 2248};
  return o;
}


struct RegionStats {
  float r = 0, g = 0, b = 0;  // means, 0..255
  int dark = 0;               // pixels with every channel below 80
  int count = 0;
};

RegionStats Measure(const Texture& t, float fx0, float fy0, float fx1, float fy1) {
  RegionStats s;
  const int x0 = static_cast<int>(fx0 * t.width), x1 = static_cast<int>(fx1 * t.width);
  const int y0 = static_cast<int>(fy0 * t.height), y1 = static_cast<int>(fy1 * t.height);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const std::uint8_t* p = &t.rgba[(static_cast<std::size_t>(y) * t.width + x) * 4];
      s.r += p[0];
      s.g += p[1];
      s.b += p[2];
      if (p[0] < 80 && p[1] < 80 && p[2] < 80) ++s.dark;
      ++s.count;
    }
  }
  if (s.count) {
    s.r /= s.count;
    s.g /= s.count;
    s.b /= s.count;
  }
  return s;
}

std::shared_ptr<Material> Colored(Color c) {
  auto m = std::make_shared<Material>();
  m->color = c;
  return m;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device::WindowOptions options;
    options.width = 360;
    options.height = 640;
    options.vsync = false;
    options.audio = false;
    const char* display = std::getenv("DISPLAY");
    options.offscreen = !(display && *display);
    devices_ = device::OpenWindow(engine_, options);
    if (!devices_) GTEST_SKIP() << "no display and no offscreen GL here";
  }

  Engine engine_{ReferenceScreen()};
  std::optional<device::WindowDevices> devices_;
};

TEST_F(WindowTest, DrawsBoxesSkyAndChineseText) {
  Scene& scene = engine_.scene();
  GameObject& cam = scene.CreateObject("Main Camera");
  cam.SetTag("MainCamera");
  auto& camera = cam.AddComponent<Camera>();
  camera.clearFlags = CameraClearFlags::SolidColor;
  camera.backgroundColor = {0.2f, 0.4f, 0.8f, 1};
  cam.transform().SetPosition({0, 0, -10});

  auto box = [&](Vector3 p, Color c) {
    GameObject& g = scene.CreateObject("Box");
    g.transform().SetPosition(p);
    g.transform().SetLocalScale({2.5f, 2.5f, 2.5f});
    g.AddComponent<MeshRenderer>().SetMaterial(Colored(c));
  };
  box({-2.5f, 1.5f, 0}, {0.9f, 0.1f, 0.1f, 1});
  box({2.5f, 1.5f, 0}, {0.1f, 0.85f, 0.1f, 1});
  // Many more of one kind, for the instancing count.
  for (int i = 0; i < 200; ++i) box({-4.0f + static_cast<float>(i % 20) * 0.4f, -60.0f - static_cast<float>(i / 20), 0}, {1, 1, 0, 1});

  GameObject& canvasObj = scene.CreateObject("Canvas");
  canvasObj.AddComponent<Canvas>().layer = CanvasLayer::Normal;
  canvasObj.AddComponent<RectTransform>();
  GameObject& panel = scene.CreateObject("Panel", &canvasObj.transform());
  auto& rt = panel.AddComponent<RectTransform>();
  rt.anchorMin = {0, 0};
  rt.anchorMax = {1, 0};
  rt.pivot = {0.5f, 0};
  rt.sizeDelta = {0, 500};
  panel.AddComponent<Image>().color = Color::White();
  GameObject& label = scene.CreateObject("Label", &panel.transform());
  auto& lrt = label.AddComponent<RectTransform>();
  lrt.anchorMin = {0, 0};
  lrt.anchorMax = {1, 1};
  lrt.sizeDelta = {0, 0};
  auto& text = label.AddComponent<Text>();
  text.text = "建造高楼 Skyperch";
  text.fontSize = 120;
  text.color = {0, 0, 0, 1};

  engine_.StepFrame();
  const auto shot = devices_->renderer->CaptureFrame(scene);
  ASSERT_TRUE(shot);
  ASSERT_GT(shot->width, 0);
  // For a look at the frame: SKYPERCH_TEST_SHOT=/tmp/frame.png
  if (const char* keep = std::getenv("SKYPERCH_TEST_SHOT")) png::WriteFile(*shot, keep);

  // Rows run top first: the boxes sit in the upper half, the panel at the bottom.
  const RegionStats sky = Measure(*shot, 0.02f, 0.02f, 0.15f, 0.1f);
  EXPECT_NEAR(sky.b, 0.8f * 255, 12);
  EXPECT_NEAR(sky.r, 0.2f * 255, 12);
  const RegionStats left = Measure(*shot, 0.18f, 0.30f, 0.26f, 0.36f);
  EXPECT_GT(left.r, left.g + 60) << "red box on the left";
  EXPECT_GT(left.r, left.b + 60);
  const RegionStats right = Measure(*shot, 0.74f, 0.30f, 0.82f, 0.36f);
  EXPECT_GT(right.g, right.r + 60) << "green box on the right";
  const RegionStats panelEdge = Measure(*shot, 0.0f, 0.86f, 0.05f, 0.99f);
  EXPECT_GT(panelEdge.r, 240);
  EXPECT_GT(panelEdge.b, 240);
  const RegionStats textBand = Measure(*shot, 0.05f, 0.86f, 0.95f, 0.96f);
  EXPECT_GT(textBand.dark, textBand.count / 50) << "the text left dark pixels on the panel";
  EXPECT_LT(textBand.dark, textBand.count / 2);

  const device::FrameStats stats = devices_->Stats();
  EXPECT_LE(stats.drawCalls, 6) << "boxes of one kind share draws";
  EXPECT_EQ(stats.culled, 200) << "the yellow rows lie below the view";
}

TEST_F(WindowTest, ScreenshotIsAPng) {
  Scene& scene = engine_.scene();
  GameObject& cam = scene.CreateObject("Main Camera");
  cam.AddComponent<Camera>();
  GameObject& sky = scene.CreateObject("Sky");
  sky.AddComponent<Skybox>().material = std::make_shared<Material>();
  engine_.StepFrame();
  const auto file = std::filesystem::temp_directory_path() / ("skyperch_shot_" + std::to_string(::getpid()) + ".png");
  ASSERT_TRUE(devices_->SaveScreenshot(scene, file));
  std::ifstream in(file, std::ios::binary);
  char sig[8] = {};
  in.read(sig, 8);
  EXPECT_EQ(std::string(sig + 1, 3), "PNG");
  std::filesystem::remove(file);
}

TEST_F(WindowTest, CameraDrawsIntoItsTargetTexture) {
  Scene& scene = engine_.scene();
  GameObject& cam = scene.CreateObject("Capture");
  auto& camera = cam.AddComponent<Camera>();
  camera.clearFlags = CameraClearFlags::SolidColor;
  camera.backgroundColor = {1, 0.5f, 0, 1};
  camera.targetTexture = Texture::Create(64, 32, "House");
  cam.transform().SetPosition({0, 0, -5});
  GameObject& box = scene.CreateObject("Box");
  box.AddComponent<MeshRenderer>().SetMaterial(Colored({0, 0, 1, 1}));
  engine_.StepFrame();
  const Texture& t = *camera.targetTexture;
  ASSERT_EQ(t.width, 64);
  ASSERT_EQ(t.height, 32);
  const Color corner = t.GetPixel(1, 1);
  EXPECT_NEAR(corner.r, 1, 0.02);
  EXPECT_NEAR(corner.g, 0.5f, 0.02);
  const Color centre = t.GetPixel(32, 16);
  EXPECT_GT(centre.b, centre.r + 0.3f) << "the box in the middle";
}

// A target's pixels stay on the GPU until read: the screen shows it from there, and a read
// gets the latest frame drawn into it.
TEST_F(WindowTest, ATargetIsReadBackOnlyWhenItsPixelsAreRead) {
  Scene& scene = engine_.scene();
  GameObject& cam = scene.CreateObject("Capture");
  auto& camera = cam.AddComponent<Camera>();
  camera.clearFlags = CameraClearFlags::SolidColor;
  camera.backgroundColor = {1, 0.5f, 0, 1};
  camera.targetTexture = Texture::Create(64, 32, "House");
  GameObject& canvasObj = scene.CreateObject("Canvas");
  canvasObj.AddComponent<Canvas>().layer = CanvasLayer::Normal;
  canvasObj.AddComponent<RectTransform>();
  GameObject& picture = scene.CreateObject("Picture", &canvasObj.transform());
  auto& rt = picture.AddComponent<RectTransform>();
  rt.anchorMin = {0, 0};
  rt.anchorMax = {1, 1};
  rt.sizeDelta = {0, 0};
  picture.AddComponent<Image>().texture = camera.targetTexture;
  const Texture& t = *camera.targetTexture;

  for (const Color background : {Color{1, 0.5f, 0, 1}, Color{0, 1, 0, 1}}) {
    camera.backgroundColor = background;
    engine_.StepFrame();
    engine_.StepFrame();
    EXPECT_TRUE(t.pixelsPending()) << "drawn twice, read by no one";
    const auto shot = devices_->renderer->CaptureFrame(scene);
    ASSERT_TRUE(shot);
    const RegionStats screen = Measure(*shot, 0.3f, 0.3f, 0.7f, 0.7f);
    EXPECT_NEAR(screen.r, background.r * 255, 12) << "the screen shows the target";
    EXPECT_NEAR(screen.g, background.g * 255, 12);
    EXPECT_TRUE(t.pixelsPending()) << "showing it needs no read-back";
    const Color read = t.GetPixel(10, 10);
    EXPECT_FALSE(t.pixelsPending());
    EXPECT_NEAR(read.r, background.r, 0.02);
    EXPECT_NEAR(read.g, background.g, 0.02);
    EXPECT_NEAR(read.b, background.b, 0.02);
  }
}

// Records what the game sees of the input during a frame.
class InputRecorder final : public ComponentOf<InputRecorder> {
 public:
  InputRecorder() : ComponentOf(kUpdate) {}
  void CopySettingsFrom(const InputRecorder&) {}
  void Update() override {
    const Input& in = Engine::Get().input();
    text += in.inputString();
    f12 = f12 || in.GetKeyDown(KeyCode::F12);
    pressed0 = pressed0 || in.GetMouseButtonDown(0);
    pressed1 = pressed1 || in.GetMouseButtonDown(1);
    wheel = wheel + in.mouseScrollDelta();
  }
  Vector2 wheel{};
  std::string text;
  bool f12 = false, pressed0 = false, pressed1 = false;
};

TEST_F(WindowTest, SdlEventsFeedTheInput) {
  auto& rec = engine_.scene().CreateObject("Recorder").AddComponent<InputRecorder>();
  const auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_w;
  push(key);
  key.key.keysym.sym = SDLK_F12;
  push(key);
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::strcpy(text.text.text, "金");
  push(text);
  SDL_Event mouse{};
  mouse.type = SDL_MOUSEBUTTONDOWN;
  mouse.button.button = SDL_BUTTON_LEFT;
  mouse.button.x = 10;
  mouse.button.y = 20;
  push(mouse);
  engine_.StepFrame();
  const Input& in = engine_.input();
  EXPECT_TRUE(in.GetKey(KeyCode::W));
  EXPECT_TRUE(rec.f12);
  EXPECT_EQ(rec.text, "金");
  EXPECT_TRUE(rec.pressed0);
  EXPECT_TRUE(in.GetMouseButton(0));
  // Pixels from the bottom left of the drawable. On a real display the real pointer's
  // own motion events follow ours, so positions are checked offscreen only.
  const bool offscreen = std::strcmp(SDL_GetCurrentVideoDriver(), "offscreen") == 0;
  const float h = static_cast<float>(engine_.app().screen.height);
  if (offscreen) {
    EXPECT_NEAR(in.mousePosition().x, 10 * static_cast<float>(engine_.app().screen.width) / 360.0f, 0.5);
    EXPECT_NEAR(in.mousePosition().y, h - 20 * h / 640.0f, 0.5);
  }

  SDL_Event up = mouse;
  up.type = SDL_MOUSEBUTTONUP;
  push(up);
  // Two fingers: the first is the pointer, the second stands for the right button.
  SDL_Event finger{};
  finger.type = SDL_FINGERDOWN;
  finger.tfinger.fingerId = 7;
  finger.tfinger.x = 0.5f;
  finger.tfinger.y = 0.25f;
  push(finger);
  finger.tfinger.fingerId = 8;
  push(finger);
  engine_.StepFrame();
  EXPECT_TRUE(rec.pressed1);
  EXPECT_TRUE(in.GetMouseButton(1));
  if (offscreen) {
    EXPECT_NEAR(in.mousePosition().y, h * 0.75f, 1);
  }

  // The wheel, turned down two notches and up one, in one frame; a flipped wheel counts
  // the other way.
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = -2;
  push(wheel);
  wheel.wheel.y = 1;
  push(wheel);
  engine_.StepFrame();
  EXPECT_FLOAT_EQ(rec.wheel.y, -1);
  wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  push(wheel);
  engine_.StepFrame();
  EXPECT_FLOAT_EQ(rec.wheel.y, -2);
  EXPECT_FLOAT_EQ(in.mouseScrollDelta().y, 0) << "cleared once the frame has seen it";

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  push(quit);
  engine_.StepFrame();
  EXPECT_TRUE(engine_.app().quitRequested);
}

// A window the player hid or minimised shows nothing, so nothing is drawn (and the
// presentation that follows drawing waits); the game's frames go on.
TEST_F(WindowTest, AHiddenWindowDrawsNothingUntilItShowsAgain) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display: the offscreen window is hidden on purpose and draws";
  for (int i = 0; i < 3; ++i) engine_.StepFrame();
  const int shown = devices_->Stats().frames;
  EXPECT_GE(shown, 3);
  EXPECT_TRUE(engine_.drawing());
  SDL_HideWindow(devices_->window);
  for (int i = 0; i < 5; ++i) engine_.StepFrame();
  EXPECT_EQ(devices_->Stats().frames, shown);
  EXPECT_FALSE(engine_.drawing());
  EXPECT_EQ(engine_.time().frameCount, 8);
  SDL_ShowWindow(devices_->window);
  engine_.StepFrame();
  EXPECT_EQ(devices_->Stats().frames, shown + 1);
}

}  // namespace

#else
TEST(WindowTest, BuiltWithoutWindow) { GTEST_SKIP() << "built without SKYPERCH_WINDOW"; }
#endif
