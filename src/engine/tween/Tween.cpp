#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

#include "engine/core/Log.h"
#include "engine/core/SteadySteps.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {
Tweens* g_current = nullptr;
}

// OutQuad starts fast and slows down: t = 0.5 gives -0.5 * -1.5 = 0.75, where InQuad gives 0.25.
// Each curve maps 0 to 0 and 1 to 1, which lets Kill apply the end value without easing.
float Evaluate(Ease ease, float t) {
  t = mathf::Clamp01(t);
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::OutQuad: return -t * (t - 2);
    case Ease::InQuad: return t * t;
    // The halves meet at 0.5: 2 * 0.25 and -1 + 3 * 0.5 both give 0.5.
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
  }
  return t;
}

Tween& Tween::OnComplete(std::function<void()> fn) {
  if (state_) state_->onComplete = std::move(fn);
  return *this;
}
Tween& Tween::SetEase(Ease ease) {
  if (state_) state_->ease = ease;
  return *this;
}
// Whatever resets a tween's clock, or stops it for a while, drops the end counted ahead.
Tween& Tween::SetUnscaled(bool unscaled) {
  if (state_) {
    state_->unscaled = unscaled;
    state_->endKnown = false;
  }
  return *this;
}
Tween& Tween::SetDelay(float seconds) {
  if (state_) {
    state_->delay = seconds;
    state_->endKnown = false;
  }
  return *this;
}
void Tween::Pause() {
  if (state_) {
    state_->playing = false;
    state_->endKnown = false;
  }
}
void Tween::Play() {
  if (state_) {
    state_->playing = true;
    state_->endKnown = false;
  }
}
void Tween::Kill(bool complete) {
  if (!state_ || state_->killed) return;
  state_->killed = true;
  if (complete) {
    if (!state_->started && state_->onStart) state_->onStart();
    if (state_->apply) state_->apply(1.0f);
    if (auto fn = std::move(state_->onComplete)) fn();
  }
}
bool Tween::IsActive() const { return state_ && !state_->killed; }
bool Tween::IsPlaying() const { return IsActive() && state_->playing; }
float Tween::Elapsed() const { return state_ ? state_->elapsed : 0; }

Tweens* Tweens::Current() { return g_current; }
// Instances nest: previous_ keeps the one that was current, and the destructor puts it back.
Tweens::Tweens() : previous_(g_current) { g_current = this; }
Tweens::~Tweens() {
  if (g_current == this) g_current = previous_;
}

Tween Tweens::Add(std::shared_ptr<TweenState> s) {
  (stepping_ ? added_ : active_).push_back(s);
  return Tween(std::move(s));
}

Tween Tweens::Custom(float duration, std::function<void(float)> apply, GameObjectRef target) {
  auto s = std::make_shared<TweenState>();
  s->duration = duration;
  s->apply = std::move(apply);
  // Tells a tween made without a target from one whose target has since gone; Step ends the
  // latter.
  s->hasTarget = static_cast<bool>(target);
  s->target = target;
  return Add(std::move(s));
}

Tween Tweens::Move(Transform& t, Vector3 end, float duration) {
  auto start = std::make_shared<Vector3>();
  GameObjectRef ref(&t.gameObject());
  Tween tw = Custom(
      duration, [ref, start, end](float k) {
        if (GameObject* g = ref.Get()) g->transform().SetPosition(Vector3::Lerp(*start, end, k));
      },
      ref);
  state(tw)->overwrites = true;
  state(tw)->sets = TweenState::Sets::Position;
  state(tw)->translates = true;
  // Start values are read on the first step, as the tween begins to play.
  state(tw)->onStart = [ref, start] {
    if (GameObject* g = ref.Get()) *start = g->transform().position();
  };
  return tw;
}

Tween Tweens::LocalMove(Transform& t, Vector3 end, float duration) {
  auto start = std::make_shared<Vector3>();
  GameObjectRef ref(&t.gameObject());
  Tween tw = Custom(
      duration, [ref, start, end](float k) {
        if (GameObject* g = ref.Get()) g->transform().SetLocalPosition(Vector3::Lerp(*start, end, k));
      },
      ref);
  state(tw)->overwrites = true;
  state(tw)->sets = TweenState::Sets::Position;
  state(tw)->translates = true;
  state(tw)->onStart = [ref, start] {
    if (GameObject* g = ref.Get()) *start = g->transform().localPosition();
  };
  return tw;
}

Tween Tweens::Rotate(Transform& t, Quaternion end, float duration) {
  auto start = std::make_shared<Quaternion>();
  GameObjectRef ref(&t.gameObject());
  Tween tw = Custom(
      duration, [ref, start, end](float k) {
        if (GameObject* g = ref.Get()) g->transform().SetRotation(Quaternion::Slerp(*start, end, k));
      },
      ref);
  state(tw)->overwrites = true;
  state(tw)->sets = TweenState::Sets::Rotation;
  state(tw)->onStart = [ref, start] {
    if (GameObject* g = ref.Get()) *start = g->transform().rotation();
  };
  return tw;
}

Tween Tweens::LocalRotate(Transform& t, Quaternion end, float duration) {
  auto start = std::make_shared<Quaternion>();
  GameObjectRef ref(&t.gameObject());
  Tween tw = Custom(
      duration, [ref, start, end](float k) {
        if (GameObject* g = ref.Get()) g->transform().SetLocalRotation(Quaternion::Slerp(*start, end, k));
      },
      ref);
  state(tw)->overwrites = true;
  state(tw)->sets = TweenState::Sets::Rotation;
  state(tw)->onStart = [ref, start] {
    if (GameObject* g = ref.Get()) *start = g->transform().localRotation();
  };
  return tw;
}

Tween Tweens::Scale(Transform& t, Vector3 end, float duration) {
  auto start = std::make_shared<Vector3>();
  GameObjectRef ref(&t.gameObject());
  Tween tw = Custom(
      duration, [ref, start, end](float k) {
        if (GameObject* g = ref.Get()) g->transform().SetLocalScale(Vector3::Lerp(*start, end, k));
      },
      ref);
  state(tw)->overwrites = true;
  state(tw)->sets = TweenState::Sets::Scale;
  state(tw)->onStart = [ref, start] {
    if (GameObject* g = ref.Get()) *start = g->transform().localScale();
  };
  return tw;
}

Tween Tweens::Number(float from, float to, float duration, std::function<void(float)> setter) {
  return Custom(duration, [from, to, setter = std::move(setter)](float k) { setter(mathf::Lerp(from, to, k)); });
}

Tween Tweens::ShakePosition(Transform& t, float duration, float strength, int vibrato) {
  auto start = std::make_shared<Vector3>();
  GameObjectRef ref(&t.gameObject());
  const std::uint64_t seed = shakeSeed_ = shakeSeed_ * 6364136223846793005ull + 1442695040888963407ull;
  const int steps = std::max(1, static_cast<int>(vibrato * std::max(duration, 0.01f)));
  Tween tw = Custom(
      duration, [ref, start, strength, steps, seed](float k) {
        GameObject* g = ref.Get();
        if (!g) return;
        if (k >= 1.0f) {
          g->transform().SetLocalPosition(*start);
          return;
        }
        // One random direction per vibration step, faded out towards the end.
        const auto step = static_cast<std::uint64_t>(k * static_cast<float>(steps));
        std::uint64_t h = seed ^ (step * 0xbf58476d1ce4e5b9ull);
        h ^= h >> 31;
        h *= 0x94d049bb133111ebull;
        auto unit = [&h]() {
          h ^= h >> 29;
          h *= 0xbf58476d1ce4e5b9ull;
          return static_cast<float>(h >> 40) / static_cast<float>(1 << 24) * 2.0f - 1.0f;
        };
        const Vector3 offset = Vector3{unit(), unit(), unit()} * (strength * (1.0f - k));
        g->transform().SetLocalPosition(*start + offset);
      },
      ref);
  state(tw)->ease = Ease::Linear;
  state(tw)->overwrites = true;
  state(tw)->sets = TweenState::Sets::Position;
  state(tw)->onStart = [ref, start] {
    if (GameObject* g = ref.Get()) *start = g->transform().localPosition();
  };
  return tw;
}

int Tweens::Kill(const GameObject& target, bool complete) {
  int n = 0;
  // Both lists, so that tweens made earlier in a running step are found too.
  for (auto* list : {&active_, &added_}) {
    for (auto& s : *list) {
      if (!s->killed && s->hasTarget && s->target.Get() == &target) {
        Tween(s).Kill(complete);
        ++n;
      }
    }
  }
  return n;
}

namespace {

// Rides are played ahead frame by frame: no further than this.
constexpr std::int64_t kMostRideFrames = 256;

// The time a tween counts in a frame.
float StepOf(const TweenState& s, const FrameSteps& steps) {
  return s.unscaled ? steps.unscaledDeltaTime : steps.deltaTime;
}

// One frame of a tween's clock, as the step counts it: false while its delay runs.
bool Advance(float& delay, float& elapsed, float dt) {
  if (delay > 0) {
    delay -= dt;
    if (delay > 0) return false;
    dt = -delay;
    delay = 0;
  }
  elapsed += dt;
  return true;
}

bool DelayOver(float delay) { return !(delay > 0); }

std::uint32_t BitsOf(float f) { return steady::BitsAs<std::uint32_t>(f); }

// Further than any run goes: the tween does not end.
constexpr std::int64_t kNever = std::int64_t{1} << 60;

// The eased progress a step hands the tween.
float Progress(const TweenState& s) {
  const float k = s.duration <= 0 ? 1.0f : std::min(s.elapsed / s.duration, 1.0f);
  return Evaluate(s.ease, k);
}

// Which of the coming frames of step dt ends the tween (0 the next), as the step counts
// it: kNever when none does. `start`, when given, gets the frame its delay ends in.
std::int64_t FramesToEnd(const TweenState& s, float dt, std::int64_t* start = nullptr) {
  float delay = s.delay;
  float elapsed = s.elapsed;
  std::int64_t k = 0;
  if (start) *start = 0;
  if (delay > 0) {
    k = steady::StepsBefore(delay, -dt, kNever, DelayOver);
    if (start) *start = k;
    if (k >= kNever) return kNever;
    // Frame k ends the delay and steps the tween.
    delay = steady::Repeat(delay, -dt, k);
    Advance(delay, elapsed, dt);
    if (s.duration <= 0 || elapsed / s.duration >= 1.0f) return k;
    ++k;
  } else if (s.duration <= 0) {
    return 0;
  }
  const float duration = s.duration;
  const std::int64_t more = steady::StepsBefore(elapsed, dt, kNever - k, [duration](float e) { return e / duration >= 1.0f; });
  return more >= kNever - k ? kNever : k + more;
}

// `frames` frames of a tween's clock in one go: false when the delay ran through them all.
bool AdvanceFrames(float& delay, float& elapsed, float dt, std::int64_t frames) {
  if (frames <= 0) return false;
  if (delay > 0) {
    const std::int64_t waiting = steady::StepsBefore(delay, -dt, frames, DelayOver);
    if (waiting >= frames) {
      delay = steady::Repeat(delay, -dt, frames);
      return false;
    }
    // The frame that ends the delay counts what it ran over.
    float last = steady::Repeat(delay, -dt, waiting);
    last -= dt;
    delay = 0;
    elapsed += -last;
    frames -= waiting + 1;
  }
  elapsed = steady::Repeat(elapsed, dt, frames);
  return true;
}

}  // namespace

std::size_t Tweens::QuietFrames(const FrameSteps& steps) {
  const std::size_t quiet = QuietFramesBeforeRides(steps);
  return quiet == 0 ? 0 : RidesQuietFrames(steps.First(quiet));
}

std::size_t Tweens::RidesQuietFrames(const FrameSteps& steps) {
  const auto quiet = static_cast<std::int64_t>(steps.size());
  std::size_t held = steps.size();
  if (quiet > 1 && !rides_.empty()) held = RidesQuiet(steps, static_cast<std::size_t>(std::min(quiet, kMostRideFrames)));
  rides_.clear();
  return held;
}

std::size_t Tweens::QuietFramesBeforeRides(const FrameSteps& steps) {
  rides_.clear();
  const std::size_t quiet = EndsQuiet(steps);
  // Nothing to play ahead: no stale rides are kept.
  if (quiet == 0) rides_.clear();
  return quiet;
}

std::size_t Tweens::EndsQuiet(const FrameSteps& steps) {
  if (stepping_ || !added_.empty()) return 0;
  auto quiet = static_cast<std::int64_t>(steps.size());
  for (const auto& p : active_) {
    TweenState& s = *p;
    if (s.killed || !s.playing) continue;
    GameObject* target = s.hasTarget ? s.target.Get() : nullptr;
    if (!s.overwrites || !target || !unseenTarget_) return 0;
    if (s.unseen < 0) s.unseen = static_cast<int>(unseenTarget_(*target, s.rideClear));
    if (s.unseen == static_cast<int>(Unseen::No)) return 0;
    if (s.unseen == static_cast<int>(Unseen::Ride)) rides_.push_back(&s);
    // The end is counted once for the step: each frame of that step brings it one nearer.
    const float dt = StepOf(s, steps);
    if (!s.endKnown || s.endStepBits != BitsOf(dt) || s.endFrame < frame_) {
      std::int64_t start = 0;
      s.endFrame = frame_ + FramesToEnd(s, dt, &start);
      s.startFrame = frame_ + start;
      s.endStepBits = BitsOf(dt);
      s.endKnown = true;
    }
    // The frame that ends the tween is not quiet, unless all it does is set the last place.
    if (s.endFrame - frame_ < quiet && !EndsUnheard(s)) quiet = s.endFrame - frame_;
    // A tween starts from the place as the frame leaves it: where another sets that place
    // too, the frame it starts in runs.
    if (!s.started && s.startFrame - frame_ < quiet && SharesPlace(s)) quiet = s.startFrame - frame_;
    if (quiet == 0) return 0;
  }
  return static_cast<std::size_t>(quiet);
}

namespace {
template <typename T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}
}  // namespace

void Tweens::Restore(const std::vector<RideSave>& saved) {
  for (const RideSave& v : saved) {
    v.s->delay = v.delay;
    v.s->elapsed = v.elapsed;
    v.s->started = v.started;
    // What a ride did not touch is left alone: its children need not be marked again.
    Transform& t = v.s->target.Get()->transform();
    if (!SameBits(t.localPosition(), v.position)) t.SetLocalPosition(v.position);
    if (!SameBits(t.localRotation(), v.rotation)) t.SetLocalRotation(v.rotation);
    if (!SameBits(t.localScale(), v.scale)) t.SetLocalScale(v.scale);
  }
}

std::size_t Tweens::RidesQuiet(const FrameSteps& steps, std::size_t quiet) {
  // Plays the rides ahead frame by frame and asks the bodies at each place; the places a
  // frame's step sets are what the next frame's physics sees. Everything is put back.
  std::vector<RideSave>& saved = rideSaves_;
  saved.clear();
  for (TweenState* s : rides_) {
    const Transform& t = s->target.Get()->transform();
    saved.push_back({s, s->delay, s->elapsed, s->started, t.localPosition(), t.localScale(), t.localRotation()});
  }
  std::size_t held = quiet;
  // Straight rides, one to a target: where each is at the last frame the skip's physics
  // would look at, and whether the way there is clear of zones.
  bool straight = true;
  for (const TweenState* s : rides_) {
    if (!s->translates) straight = false;
    for (const TweenState* o : rides_) {
      if (o != s && o->target.Get() == s->target.Get()) straight = false;
    }
  }
  // Whether the way over the first n frames is clear: each ride played ahead to the last
  // frame the skip's physics would look at, and put back.
  const auto straightFor = [&](std::size_t n) {
    std::vector<Vector3>& from = rideFrom_;
    std::vector<Vector3>& to = rideTo_;
    from.clear();
    to.clear();
    for (TweenState* s : rides_) {
      from.push_back(s->target.Get()->transform().position());
      if (!AdvanceFrames(s->delay, s->elapsed, StepOf(*s, steps), static_cast<std::int64_t>(n) - 1)) continue;
      if (!s->started) {
        s->started = true;
        if (s->onStart) s->onStart();
      }
      if (s->apply) s->apply(Evaluate(s->ease, std::min(s->elapsed / s->duration, 1.0f)));
    }
    for (TweenState* s : rides_) to.push_back(s->target.Get()->transform().position());
    Restore(saved);
    for (std::size_t i = 0; i < rides_.size(); ++i) {
      for (const RideCheck& clear : rides_[i]->rideClear) {
        if (!clear(to[i] - from[i])) return false;
      }
    }
    return true;
  };
  if (straight) {
    const std::size_t clearFor = steady::ClearAhead(quiet, straightFor);
    if (clearFor > 0) return clearFor;
    // Not clear even for the first look: frame by frame within it.
    quiet = std::min(quiet, steady::kFirstLook);
    held = quiet;
  }
  for (std::size_t i = 0; i + 1 < quiet; ++i) {
    for (TweenState* s : rides_) {
      if (!Advance(s->delay, s->elapsed, StepOf(*s, steps))) continue;
      if (!s->started) {
        s->started = true;
        if (s->onStart) s->onStart();
      }
      if (s->apply) s->apply(Evaluate(s->ease, std::min(s->elapsed / s->duration, 1.0f)));
    }
    if (!bodiesQuiet_ || !bodiesQuiet_()) {
      held = i + 1;
      break;
    }
  }
  Restore(saved);
  return held;
}

bool Tweens::SharesPlace(const TweenState& s) const {
  if (s.sets == TweenState::Sets::Other) return false;
  for (const auto& p : active_) {
    const TweenState& o = *p;
    if (&o != &s && !o.killed && o.sets == s.sets && o.target == s.target) return true;
  }
  return false;
}

bool Tweens::EndsUnheard(const TweenState& s) const {
  return s.unseen == static_cast<int>(Unseen::Free) && !s.onComplete && s.sets != TweenState::Sets::Other &&
         !SharesPlace(s);
}

void Tweens::SkipFrames(const FrameSteps& steps, std::size_t frames) {
  const std::int64_t first = frame_;
  frame_ += static_cast<std::int64_t>(frames);
  bool ended = false;
  for (const auto& p : active_) {
    TweenState& s = *p;
    if (s.killed || !s.playing) continue;
    const float dt = StepOf(s, steps);
    if (s.endStepBits != BitsOf(dt)) s.endKnown = false;
    // A tween that ends within them with nothing to call is stepped up to its last frame
    // and gone, as the step leaves it.
    auto n = static_cast<std::int64_t>(frames);
    const std::int64_t last = s.endKnown && s.endFrame >= first ? s.endFrame - first : FramesToEnd(s, dt);
    const bool ends = last < n && !s.onComplete;
    if (ends) n = last + 1;
    if (!AdvanceFrames(s.delay, s.elapsed, dt, n)) continue;
    if (!s.started) {
      s.started = true;
      if (s.onStart) s.onStart();
    }
    if (s.apply) s.apply(Progress(s));
    if (ends) {
      s.killed = true;
      ended = true;
    }
  }
  if (ended) std::erase_if(active_, [](const auto& s) { return s->killed; });
}

void Tweens::Step(float deltaTime, float unscaledDeltaTime) {
  stepping_ = true;
  for (std::size_t i = 0; i < active_.size(); ++i) {
    // Copy: a callback may start tweens, and those land in added_, not here.
    TweenState& s = *active_[i];
    if (s.killed || !s.playing) continue;
    if (s.hasTarget && !s.target.Get()) {
      s.killed = true;
      continue;
    }
    float dt = s.unscaled ? unscaledDeltaTime : deltaTime;
    if (s.endStepBits != BitsOf(dt)) s.endKnown = false;
    if (s.delay > 0) {
      s.delay -= dt;
      if (s.delay > 0) continue;
      dt = -s.delay;
      s.delay = 0;
    }
    try {
      if (!s.started) {
        s.started = true;
        if (s.onStart) s.onStart();
      }
      s.elapsed += dt;
      const float k = s.duration <= 0 ? 1.0f : std::min(s.elapsed / s.duration, 1.0f);
      if (s.apply) s.apply(Evaluate(s.ease, k));
      if (k >= 1.0f && !s.killed) {
        s.killed = true;
        if (auto fn = std::move(s.onComplete)) fn();
      }
    } catch (const std::exception& e) {
      s.killed = true;
      Log::Error(std::string("tween callback failed: ") + e.what());
    } catch (...) {
      s.killed = true;
      Log::Error("tween callback failed");
    }
  }
  stepping_ = false;
  ++frame_;
  std::erase_if(active_, [](const auto& s) { return s->killed; });
  if (!added_.empty()) {
    for (auto& s : added_) active_.push_back(std::move(s));
    added_.clear();
  }
}

}  // namespace engine
