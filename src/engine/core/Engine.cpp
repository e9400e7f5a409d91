#include "engine/core/Engine.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"
#include "engine/core/SteadySteps.h"
#include "engine/http/FileHttpClient.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {
Engine* g_engine = nullptr;

// The box colliders in and under an object, in one walk with the camera check: false when
// a camera whose place is read unseen is there (the caller then looks no further).
bool CollidersWithoutCamera(const GameObject& g, std::vector<BoxCollider*>& out) {
  // Both classes are final: their exact type is what a cast would find.
  for (const auto& c : g.components()) {
    const Component& component = *c;
    const std::type_info& type = typeid(component);
    if (type == typeid(Camera) && static_cast<const Camera&>(component).placeReadUnseen) return false;
    if (type == typeid(BoxCollider)) out.push_back(static_cast<BoxCollider*>(c.get()));
  }
  for (const Transform* child : g.transform().children()) {
    if (!CollidersWithoutCamera(child->gameObject(), out)) return false;
  }
  return true;
}

}  // namespace

Engine::Engine(EngineOptions options) : previous_(g_engine) {
  g_engine = this;
  app_.persistentDataPath = options.persistentDir;
  app_.streamingAssetsPath = options.assetsDir / "StreamingAssets";
  app_.headless = options.headless;
  app_.screen = options.screen;
  app_.referenceResolution = options.referenceResolution;
  if ((app_.screen.width <= 0 || app_.screen.height <= 0) && options.referenceResolution.y > 0) {
    app_.screen.width = static_cast<int>(options.referenceResolution.x);
    app_.screen.height = static_cast<int>(options.referenceResolution.y);
  }
  clock_ = options.clock ? std::move(options.clock) : std::make_unique<ManualClock>();
  manualClock_ = dynamic_cast<ManualClock*>(clock_.get());
  lastNow_ = clock_->Now();
  random_.Seed(options.seed);
  scene_ = std::make_unique<Scene>();
  resources_ = std::make_unique<Resources>(std::vector<std::filesystem::path>{options.assetsDir / "Resources"});
  const std::filesystem::path storeFile =
      options.persistentDir.empty() ? std::filesystem::path{} : options.persistentDir / "prefs.sqlite";
  store_ = std::make_unique<KeyValueStore>(storeFile);
  tweens_ = std::make_unique<Tweens>();
  // What nothing reacts to the place of (no zone, body or camera below it) moves freely;
  // bodies alone ride, while the physics finds them in the zones they were in.
  tweens_->SetUnseenTarget(
      [this](const GameObject& g, std::vector<Tweens::RideCheck>& checks) {
        std::vector<BoxCollider*> colliders;
        if (!CollidersWithoutCamera(g, colliders)) return Tweens::Unseen::No;
        if (colliders.empty()) return Tweens::Unseen::Free;
        checks.clear();
        for (BoxCollider* c : colliders) {
          if (!c->gameObject().GetComponent<Rigidbody>()) return Tweens::Unseen::No;
          checks.push_back([this, ref = Ref<BoxCollider>(c)](Vector3 delta) {
            const BoxCollider* body = ref.Get();
            return !body || !physics_ || physics_->SweepClear(*body, delta);
          });
        }
        return Tweens::Unseen::Ride;
      },
      [this] { return !physics_ || physics_->Quiet(); });
  http_ = std::make_unique<FileHttpClient>(mainLoop_);
  renderer_ = std::make_unique<NullRenderer>();
  audio_ = std::make_unique<NullAudioDevice>();
}

Engine::~Engine() {
  for (Countdown* c : countdowns_) c->engine_ = nullptr;
  countdowns_.clear();
  // The scene goes first: components may still reach the other services as they go.
  scene_->Clear();
  http_.reset();
  mainLoop_.Drain();
  scene_.reset();
  if (g_engine == this) g_engine = previous_;
}

Engine& Engine::Get() {
  assert(g_engine && "no Engine exists");
  return *g_engine;
}

Engine* Engine::TryGet() { return g_engine; }

void Engine::SetHttpClient(std::unique_ptr<HttpClient> client) { http_ = std::move(client); }
void Engine::SetRenderer(std::unique_ptr<Renderer> renderer) {
  // Null falls back to the null renderer, so renderer_ can be used everywhere without a check.
  renderer_ = renderer ? std::move(renderer) : std::make_unique<NullRenderer>();
}
void Engine::SetAudioDevice(std::unique_ptr<AudioDevice> device) {
  audio_ = device ? std::move(device) : std::make_unique<NullAudioDevice>();
}
bool Engine::drawing() const { return renderingEnabled_ && !simulating_ && renderer_->DrawsFrames(); }

void Engine::SetInputSource(std::unique_ptr<InputSource> source) { inputSource_ = std::move(source); }
void Engine::SetPhysics(std::unique_ptr<PhysicsSystem> physics) { physics_ = std::move(physics); }

GameObject& Engine::Instantiate(const Template& t, Transform* parent) {
  GameObject& made = scene_->Instantiate(t.root(), parent);
  ResolveTexts(made);
  return made;
}

// Walks the whole tree with its own stack instead of recursion. A key for which the resolver
// returns nothing leaves the text as it was.
void Engine::ResolveTexts(GameObject& root) {
  if (!textResolver_) return;
  std::vector<Transform*> stack{&root.transform()};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    if (Text* text = t->gameObject().GetComponent<Text>(); text && !text->key.empty()) {
      if (auto resolved = textResolver_(text->key)) text->text = std::move(*resolved);
    }
    for (Transform* c : t->children()) stack.push_back(c);
  }
}

void Engine::RegisterScene(const std::string& name, std::function<void(Scene&)> builder) {
  sceneBuilders_[name] = std::move(builder);
}

bool Engine::LoadScene(const std::string& name) {
  if (!sceneBuilders_.count(name)) {
    Log::Error("scene " + name + " is not known");
    return false;
  }
  // Only one request is held: a second LoadScene in the same frame replaces the first.
  pendingScene_ = name;
  if (!inFrame_) ApplySceneLoad();
  return true;
}

void Engine::ApplySceneLoad() {
  if (pendingScene_.empty()) return;
  const std::string name = std::move(pendingScene_);
  // A moved-from string has no guaranteed content, so it is emptied here; a leftover name would
  // load the scene again next frame.
  pendingScene_.clear();
  scene_->Clear();
  activeScene_ = name;
  sceneBuilders_[name](*scene_);
}

void Engine::RunFrame() {
  // Every value a frame stores goes to disk as one transaction at its end: a kill never
  // keeps half of what one click or one event changed.
  KeyValueStore::Batch storeBatch(*store_);
  inFrame_ = true;
  const double now = clock_->Now();
  const double real = simulating_ ? simulatedDelta_ : std::max(0.0, now - lastNow_);
  lastNow_ = now;
  const float realDt = static_cast<float>(real);
  const float dt = std::min(realDt, time_.maximumDeltaTime) * time_.timeScale;
  time_.unscaledDeltaTime = realDt;
  time_.deltaTime = dt;
  time_.unscaledTime += real;
  time_.time += dt;

  if (inputSource_ && !simulating_) inputSource_->Poll(input_);
  mainLoop_.Drain();

  // Fixed steps on their own clock; a tiny tolerance keeps equal frame and step lengths
  // at exactly one step per frame. A late frame catches up the game time it holds (which
  // maximumDeltaTime bounds), so bodies move as far as the timers run; no more than that.
  fixedAccumulator_ += dt;
  const int maxSteps =
      static_cast<int>(std::ceil(time_.maximumDeltaTime * std::max(1.0f, time_.timeScale) / time_.fixedDeltaTime)) + 1;
  int steps = 0;
  while (fixedAccumulator_ + 1e-7 >= time_.fixedDeltaTime && steps < maxSteps) {
    fixedAccumulator_ -= time_.fixedDeltaTime;
    ++steps;
    time_.inFixedStep = true;
    time_.fixedTime += time_.fixedDeltaTime;
    scene_->RunFixedUpdate();
    if (physics_) physics_->Step(time_.fixedDeltaTime);
    time_.inFixedStep = false;
  }
  if (steps == maxSteps) fixedAccumulator_ = 0;

  scene_->RunUpdate();
  RunFromWaits(dt, real, realDt);
  ++framesRun_;
  inFrame_ = false;
  ApplySceneLoad();
}

void Engine::RunFromWaits(float dt, double real, float realDt) {
  routines_.Step(dt, real);
  tweens_->Step(dt, realDt);
  scene_->RunLateUpdate();
  audio_->Update(*scene_, realDt);
  if (renderingEnabled_ && !simulating_) renderer_->Render(*scene_);
  scene_->FlushDestroyed();
  input_.EndFrame();
  ++time_.frameCount;
}

void Engine::StepFrame(double seconds) {
  if (ManualClock* m = manualClock()) m->Advance(seconds);
  RunFrame();
}

// Updates, physics, routines, tweens and audio run as usual; only polling and drawing are left
// out. Game time is still capped by maximumDeltaTime, so a long absence has to be fed in as many
// short frames.
void Engine::SimulateFrame(double seconds) {
  if (ManualClock* m = manualClock()) m->Advance(seconds);
  // Nothing the player does reaches a simulated frame: it starts from a blank input.
  input_ = Input{};
  simulating_ = true;
  simulatedDelta_ = seconds;
  RunFrame();
  simulating_ = false;
}

void Engine::AddCountdown(Countdown& c) {
  countdowns_.push_back(&c);
  c.engine_ = this;
}

void Engine::RemoveCountdown(Countdown& c) {
  std::erase(countdowns_, &c);
  c.engine_ = nullptr;
}

bool Engine::FrameQuiet() const {
  if (!pendingScene_.empty() || mainLoop_.Pending() > 0) return false;
  if (physics_ && !physics_->Quiet()) return false;
  return scene_->FrameIdle();
}

std::int64_t Engine::SkipQuietFrames(double seconds, std::int64_t limit, bool simulated) {
  if (!skipQuiet_ || inFrame_) return 0;
  std::int64_t done = 0;
  while (done < limit) {
    const Stretch stretch = SkipStretch(seconds, limit - done, simulated);
    done += stretch.skipped;
    if (stretch.clockEdge) continue;
    if (!stretch.waitsDue && !stretch.updatesDue) break;
    // What another thread posted in between runs first in a full frame.
    if (stretch.updatesDue && mainLoop_.Pending() > 0) break;
    RunWaitsFrame(stretch.steps, seconds, simulated, stretch.updatesDue);
    ++done;
  }
  return done;
}

Engine::Stretch Engine::SkipStretch(double seconds, std::int64_t limit, bool simulated) {
  if (limit <= 0) return {};
  ManualClock* manual = manualClock();
  // Frames that poll input or read a real clock cannot be told in advance.
  if (!simulated && (!manual || inputSource_ || !input_.Untouched())) return {};
  if (!FrameQuiet()) return {};
  // Every coming frame has the same step: a simulated frame is `seconds` long; a manual
  // clock's frame is what a sum of `seconds` moves its time by, the same all through one
  // binade of it (a frame that crosses into the next runs in full).
  double real = seconds;
  std::int64_t most = limit;
  if (!simulated) {
    const double now = clock_->Now();
    if (lastNow_ != now) return {};
    const steady::Straight<double> run = steady::StraightRun(now, seconds);
    if (run.steps > 0) most = std::min(most, run.steps);
    real = std::max(0.0, run.step);
    if (run.steps == 0) {
      // At an edge: one frame, as the sum makes it.
      most = 1;
      real = std::max(0.0, (now + seconds) - now);
    }
  }
  const float realDt = static_cast<float>(real);
  const float dt = std::min(realDt, time_.maximumDeltaTime) * time_.timeScale;
  const FrameSteps steps{dt, realDt, real, static_cast<std::size_t>(most)};
  // The frame in which a wait falls due runs without its updates when nothing else is
  // due in it either: ask the rest up to and with that frame.
  const std::size_t due = routines_.QuietFrames(steps);
  const std::size_t look = due < steps.size() ? due + 1 : due;
  std::size_t quiet = look;
  if (quiet > 0) quiet = tweens_->QuietFramesBeforeRides(steps.First(quiet));
  const std::size_t tweensQuiet = quiet;
  for (const Countdown* c : countdowns_) {
    if (quiet == 0) break;
    quiet = std::min(quiet, c->QuietFrames(steps.First(quiet)));
  }
  // A countdown falls due first, in a frame with nothing due in the tweens: the frame
  // runs from its updates on (its fixed steps change nothing).
  bool updatesDue = quiet < tweensQuiet && quiet <= due;
  // Rides are played ahead last, only as far as everything else stays quiet; for such a
  // frame also through it, as its fixed steps are counted, not run.
  if (quiet > 0 || updatesDue) {
    const std::size_t ahead = updatesDue ? quiet + 1 : quiet;
    const std::size_t rides = tweens_->RidesQuietFrames(steps.First(ahead));
    if (rides < ahead) updatesDue = false;
    quiet = std::min(quiet, rides);
  }
  bool waitsDue = due < steps.size() && quiet == look;
  quiet = std::min(quiet, due);
  // Bodies walking in a straight line: as long a stretch as keeps them clear of the zones.
  const bool moving = physics_ && physics_->Moving();
  const auto clear = [&](std::size_t frames) {
    return !moving || frames == 0 || physics_->MovesClear(static_cast<std::size_t>(FixedOver(dt, frames).steps), time_.fixedDeltaTime);
  };
  if ((waitsDue || updatesDue) && !clear(quiet + 1)) waitsDue = updatesDue = false;
  if (!waitsDue && !updatesDue && moving && quiet > 0) {
    std::size_t clearFor = steady::ClearAhead(quiet, clear);
    if (clearFor == 0) {
      clearFor = std::min(quiet, steady::kFirstLook) / 2;
      while (clearFor > 0 && !clear(clearFor)) clearFor /= 2;
    }
    quiet = clearFor;
  }
  if (quiet > 0) {
    CountFrames(steps, quiet, seconds, simulated, moving);
    time_.frameCount += static_cast<std::int64_t>(quiet);
    const FrameSteps skipped = steps.First(quiet);
    routines_.SkipFrames(skipped, quiet);
    tweens_->SkipFrames(skipped, quiet);
    for (Countdown* c : countdowns_) c->SkipFrames(skipped, quiet);
  }
  // Quiet up to where the clock's step changes: the skipping goes on from there.
  const bool clockEdge = !waitsDue && !updatesDue && quiet > 0 && quiet == steps.size() && most < limit;
  return {static_cast<std::int64_t>(quiet), waitsDue, updatesDue, clockEdge, steps.First(1)};
}

steady::FixedSteps Engine::FixedOver(float dt, std::size_t frames) const {
  const float fixedDt = time_.fixedDeltaTime;
  const int maxSteps =
      static_cast<int>(std::ceil(time_.maximumDeltaTime * std::max(1.0f, time_.timeScale) / fixedDt)) + 1;
  return steady::FixedStepsOver(fixedAccumulator_, dt, fixedDt, maxSteps, static_cast<std::int64_t>(frames));
}

void Engine::CountFrames(const FrameSteps& steps, std::size_t count, double seconds, bool simulated, bool moving) {
  const auto frames = static_cast<std::int64_t>(count);
  const float fixedDt = time_.fixedDeltaTime;
  const steady::FixedSteps fixed = FixedOver(steps.deltaTime, count);
  // Time and the clock as RunFrame counts them, sum after sum.
  time_.unscaledTime = steady::Repeat(time_.unscaledTime, steps.realSeconds, frames);
  time_.time = steady::Repeat(time_.time, static_cast<double>(steps.deltaTime), frames);
  time_.fixedTime = steady::Repeat(time_.fixedTime, static_cast<double>(fixedDt), fixed.steps);
  if (moving) {
    for (std::int64_t i = 0; i < fixed.steps; ++i) physics_->MoveBodies(fixedDt);
  }
  fixedAccumulator_ = fixed.accumulator;
  // Each frame moves a manual clock on by its length.
  if (ManualClock* manual = manualClock()) manual->AdvanceTo(steady::Repeat(manual->Now(), seconds, frames));
  time_.deltaTime = steps.deltaTime;
  time_.unscaledDeltaTime = steps.unscaledDeltaTime;
  lastNow_ = clock_->Now();
  if (simulated) input_ = Input{};
}

void Engine::CountFrame(const FrameSteps& step, double seconds, bool simulated) {
  // One frame: RunFrame's own sums.
  time_.unscaledTime += step.realSeconds;
  time_.time += step.deltaTime;
  const float fixedDt = time_.fixedDeltaTime;
  const int maxSteps =
      static_cast<int>(std::ceil(time_.maximumDeltaTime * std::max(1.0f, time_.timeScale) / fixedDt)) + 1;
  const int fixedSteps = steady::FixedStepsOfFrame(fixedAccumulator_, step.deltaTime, fixedDt, maxSteps);
  const bool moving = fixedSteps > 0 && physics_ && physics_->Moving();
  for (int i = 0; i < fixedSteps; ++i) {
    time_.fixedTime += fixedDt;
    if (moving) physics_->MoveBodies(fixedDt);
  }
  if (ManualClock* manual = manualClock()) manual->Advance(seconds);
  time_.deltaTime = step.deltaTime;
  time_.unscaledDeltaTime = step.unscaledDeltaTime;
  lastNow_ = clock_->Now();
  if (simulated) input_ = Input{};
}

void Engine::RunWaitsFrame(const FrameSteps& step, double seconds, bool simulated, bool updates) {
  // A frame in which nothing is due but waits (or, with `updates`, but countdowns): its
  // fixed steps, and its updates when only waits are due, would change nothing, so it is
  // counted as a skipped one up to there, and runs in full from there.
  KeyValueStore::Batch storeBatch(*store_);
  CountFrame(step, seconds, simulated);
  if (!updates) {
    for (Countdown* c : countdowns_) c->SkipFrames(step, 1);
  }
  inFrame_ = true;
  simulating_ = simulated;
  if (updates) scene_->RunUpdate();
  RunFromWaits(step.deltaTime, step.realSeconds, step.unscaledDeltaTime);
  simulating_ = false;
  inFrame_ = false;
  ApplySceneLoad();
}

void Engine::PresentFrame(const std::function<void()>& onInput) {
  if (inputSource_) inputSource_->Poll(input_);
  if (onInput) onInput();
  if (renderingEnabled_) renderer_->Render(*scene_);
  input_.EndFrame();
  // Time spent presenting is not owed to the game: after 5 s on an overlay, the next RunFrame
  // measures from here, not from before the overlay.
  lastNow_ = clock_->Now();
}

}  // namespace engine
