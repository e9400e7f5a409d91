// The engine context: owns the scene, time, resources, store, tweens, routines, input, the
// main-loop queue, the random source and the device seams, and runs one frame at a time.
// One Engine exists at a time (the game, or one test); Engine::Get() reaches it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/core/Countdown.h"
#include "engine/core/MainLoop.h"
#include "engine/core/Random.h"
#include "engine/core/Routines.h"
#include "engine/core/SteadySteps.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/resources/AssetLocator.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Scene.h"
#include "engine/store/KeyValueStore.h"
#include "engine/tween/Tween.h"

namespace engine {

class HttpClient;
class Renderer;
class AudioDevice;
class PhysicsSystem;

struct EngineOptions {
  // Holds Resources/ and StreamingAssets/; by default the shipped data beside the program.
  std::filesystem::path assetsDir = AssetLocator::FindOrEmpty();
  std::filesystem::path persistentDir;  // empty: a temporary folder is not made; store in memory
  std::unique_ptr<Clock> clock;         // empty: a manual clock
  std::uint64_t seed = 1;
  bool headless = true;
  // The game's layout size: canvases scale against it, and a screen given no size
  // (headless) takes it.
  Vector2 referenceResolution{0, 0};
  Screen screen;
};

class Engine {
 public:
  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Get();
  static Engine* TryGet();

  Application& app() { return app_; }
  Time& time() { return time_; }
  Scene& scene() { return *scene_; }
  Resources& resources() { return *resources_; }
  KeyValueStore& store() { return *store_; }
  Tweens& tweens() { return *tweens_; }
  Routines& routines() { return routines_; }
  MainLoop& mainLoop() { return mainLoop_; }
  Random& random() { return random_; }
  Input& input() { return input_; }
  HttpClient& http() { return *http_; }
  Clock& clock() { return *clock_; }
  // The manual clock, when the engine runs on one (headless and tests).
  ManualClock* manualClock() { return manualClock_; }

  void SetHttpClient(std::unique_ptr<HttpClient> client);
  void SetRenderer(std::unique_ptr<Renderer> renderer);
  void SetAudioDevice(std::unique_ptr<AudioDevice> device);
  void SetInputSource(std::unique_ptr<InputSource> source);
  void SetPhysics(std::unique_ptr<PhysicsSystem> physics);
  Renderer& renderer() { return *renderer_; }
  // Frames still run with drawing off (fast-forwarding a windowed run to a moment).
  void SetRenderingEnabled(bool on) { renderingEnabled_ = on; }
  // Whether this frame is drawn: a real renderer with drawing on. Presentation-only work
  // (decoration motion, HUD layout, camera follow) is skipped when nothing is drawn.
  bool drawing() const;
  AudioDevice& audio() { return *audio_; }
  PhysicsSystem* physics() { return physics_.get(); }

  // Makes an instance of a template at its own placement under parent; its keyed texts
  // are resolved.
  GameObject& Instantiate(const Template& t, Transform* parent = nullptr);

  // The text for a key of a keyed UI text (the player's language); nothing keeps the
  // template's own text. Without a resolver templates keep their texts.
  using TextResolver = std::function<std::optional<std::string>(std::string_view key)>;
  void SetTextResolver(TextResolver resolver) { textResolver_ = std::move(resolver); }
  // Gives every keyed text under the object its resolved text.
  void ResolveTexts(GameObject& root);

  // Scenes by name: a builder fills the emptied scene. LoadScene takes effect at the end of
  // the current frame (or at once between frames).
  void RegisterScene(const std::string& name, std::function<void(Scene&)> builder);
  bool LoadScene(const std::string& name);
  const std::string& activeSceneName() const { return activeScene_; }

  // One frame at the clock's current time.
  void RunFrame();
  // Advances the manual clock by one frame of the given length, then runs it.
  void StepFrame(double seconds = 1.0 / 60.0);
  // Runs one frame of exactly this length whatever the clock says, with no input polled
  // and nothing drawn: simulated time (the time away) on a running window.
  void SimulateFrame(double seconds);
  // Simulated runs step from event to event: coming frames in which nothing is due (no
  // wait, tween, moving body, posted task, busy component or countdown) are skipped with
  // only their time counted, bit for bit as running them would count it. Off, every
  // frame runs (the frame-stepped runs that check it).
  void SetSkipQuietFrames(bool on) { skipQuiet_ = on; }
  bool skipsQuietFrames() const { return skipQuiet_; }
  // Skips up to `limit` of the coming frames of `seconds` while they are quiet: frames as
  // StepFrame runs them on a manual clock, or as SimulateFrame runs them with `simulated`.
  // A frame in which only waits fall due runs them (and what follows them in a frame)
  // without the updates; one in which only countdowns do runs from its updates on; the
  // skipping goes on after either. Returns how many frames went by so; the caller runs the
  // next one in full.
  std::int64_t SkipQuietFrames(double seconds, std::int64_t limit, bool simulated = false);
  // Frames run in full (the skipped ones and those that only ran waits count in
  // time().frameCount only).
  std::int64_t framesRun() const { return framesRun_; }

  void AddCountdown(Countdown& c);
  void RemoveCountdown(Countdown& c);

  // Shows the scene as it stands without stepping it: input is polled, onInput may look
  // at it (a click on an overlay), and the frame is drawn when drawing is on.
  void PresentFrame(const std::function<void()>& onInput = {});

 private:
  void ApplySceneLoad();
  // Whether a frame would only count time: nothing due anywhere but in countdowns.
  bool FrameQuiet() const;
  // One stretch of quiet frames skipped, and whether the frame after it has nothing due
  // but waits or countdowns (then its step).
  struct Stretch {
    std::int64_t skipped = 0;
    bool waitsDue = false;
    bool updatesDue = false;  // nothing but countdowns (and waits) due in it
    bool clockEdge = false;   // quiet up to a change of the clock's step
    FrameSteps steps;
  };
  Stretch SkipStretch(double seconds, std::int64_t limit, bool simulated);
  steady::FixedSteps FixedOver(float dt, std::size_t frames) const;
  // Time, fixed steps, moving bodies (when `moving`) and the clock over frames of one step;
  // CountFrame for one frame, as RunFrame sums it.
  void CountFrames(const FrameSteps& steps, std::size_t count, double seconds, bool simulated, bool moving);
  void CountFrame(const FrameSteps& step, double seconds, bool simulated);
  void RunWaitsFrame(const FrameSteps& step, double seconds, bool simulated, bool updates);
  // A frame from its waits on: tweens, late update, audio, drawing, the destroy flush.
  void RunFromWaits(float dt, double real, float realDt);

  Application app_;
  std::unique_ptr<Clock> clock_;
  ManualClock* manualClock_ = nullptr;  // clock_, when it is a manual one (asked every frame)
  Time time_;
  MainLoop mainLoop_;
  Random random_;
  Input input_;
  std::unique_ptr<Scene> scene_;
  std::unique_ptr<Resources> resources_;
  std::unique_ptr<KeyValueStore> store_;
  std::unique_ptr<Tweens> tweens_;
  Routines routines_;
  std::unique_ptr<HttpClient> http_;
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<AudioDevice> audio_;
  std::unique_ptr<InputSource> inputSource_;
  std::unique_ptr<PhysicsSystem> physics_;
  std::map<std::string, std::function<void(Scene&)>> sceneBuilders_;
  TextResolver textResolver_;
  std::string activeScene_;
  std::string pendingScene_;
  bool inFrame_ = false;
  bool renderingEnabled_ = true;
  bool simulating_ = false;
  double simulatedDelta_ = 0;
  double lastNow_ = 0;
  double fixedAccumulator_ = 0;
  bool skipQuiet_ = true;
  std::int64_t framesRun_ = 0;
  std::vector<Countdown*> countdowns_;
  Engine* previous_;
};

}  // namespace engine
