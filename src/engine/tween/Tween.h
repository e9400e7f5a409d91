// Tweening: move, local move, rotate (shortest way), scale, a number, and position shake,
// with linear or the default easing, completion callbacks, pause and kill through a handle.
// Tweens step once per frame in game time (or real time with SetUnscaled); a tween whose
// target object is destroyed stops silently.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Countdown.h"
#include "engine/math/Vector.h"
#include "engine/scene/Ref.h"

namespace engine {

enum class Ease { Linear, OutQuad, InQuad, InOutQuad };
// The easing used where a caller names none.
constexpr Ease kDefaultEase = Ease::OutQuad;
float Evaluate(Ease ease, float t);

struct TweenState;

class Tween {
 public:
  Tween() = default;
  explicit Tween(std::shared_ptr<TweenState> state) : state_(std::move(state)) {}

  Tween& OnComplete(std::function<void()> fn);
  Tween& SetEase(Ease ease);
  Tween& SetUnscaled(bool unscaled = true);
  Tween& SetDelay(float seconds);

  void Pause();
  void Play();
  // With complete, jumps to the end and runs the completion callback.
  void Kill(bool complete = false);
  bool IsActive() const;
  bool IsPlaying() const;
  float Elapsed() const;

 private:
  friend class Tweens;
  std::shared_ptr<TweenState> state_;
};

struct TweenState {
  float duration = 0;
  float elapsed = 0;
  float delay = 0;
  Ease ease = kDefaultEase;
  bool unscaled = false;
  bool playing = true;
  bool killed = false;
  bool started = false;
  bool hasTarget = false;
  GameObjectRef target;
  std::function<void()> onStart;       // captures the start value on the first step
  std::function<void(float)> apply;    // eased progress, 0 to 1
  std::function<void()> onComplete;
  // The step only sets the target's transform from the progress (a move, turn, scale or
  // shake): skipped frames may set just the last one.
  bool overwrites = false;
  bool translates = false;  // a move in a straight line (every easing here runs one way)
  // Which of the target's places the step sets: two tweens that set the same one take
  // turns within a frame.
  enum class Sets {
    Other,
    Position,
    Rotation,
    Scale,
  };
  Sets sets = Sets::Other;
  // Rides: whether each body of the target, carried by a world offset, meets no zone.
  std::vector<std::function<bool(Vector3)>> rideClear;
  int unseen = -1;  // how the target may move unseen (Tweens::Unseen), -1 not asked yet
  // Frame skipping: the frame of Tweens' count that ends the tween, counted once for a
  // step and kept while every frame has that step and nothing resets the clock.
  bool endKnown = false;
  std::uint32_t endStepBits = 0;
  std::int64_t endFrame = 0;
  std::int64_t startFrame = 0;  // the frame its delay ends in, counted with the end
};

class Tweens {
 public:
  static Tweens* Current();
  Tweens();
  ~Tweens();
  Tweens(const Tweens&) = delete;
  Tweens& operator=(const Tweens&) = delete;

  Tween Move(Transform& t, Vector3 end, float duration);
  Tween LocalMove(Transform& t, Vector3 end, float duration);
  Tween Rotate(Transform& t, Quaternion end, float duration);
  Tween LocalRotate(Transform& t, Quaternion end, float duration);
  Tween Scale(Transform& t, Vector3 end, float duration);
  Tween Number(float from, float to, float duration, std::function<void(float)> setter);
  // Random offsets around the start position that fade out; ends where it began.
  Tween ShakePosition(Transform& t, float duration, float strength, int vibrato = 10);
  Tween Custom(float duration, std::function<void(float)> apply, GameObjectRef target = {});

  // Kills every tween of an object.
  int Kill(const GameObject& target, bool complete = false);

  // Advances every tween; tweens made during the step start with the next one.
  void Step(float deltaTime, float unscaledDeltaTime);
  std::size_t Count() const { return active_.size() + added_.size(); }
  // Frame skipping: how many of the coming frames pass with none but tweens that may move
  // unseen playing, none of them starting where another sets the same place, and none
  // ending with more to do than set its target's last place (a completion to call, another
  // tween setting the same); and counting such frames in one go (each skipped tween sets
  // its target as its last stepped frame would have).
  std::size_t QuietFrames(const FrameSteps& steps);
  // The same in two parts, for a caller that asks others in between: the tweens' own ends
  // (the rides among them are kept for the second part), then the rides played ahead over
  // `steps`, which should be no more frames than the first part and the others left quiet.
  std::size_t QuietFramesBeforeRides(const FrameSteps& steps);
  std::size_t RidesQuietFrames(const FrameSteps& steps);
  void SkipFrames(const FrameSteps& steps, std::size_t frames);
  // How a skipped frame may move a target: not at all, freely (nothing in its subtree
  // reacts to its place), or as a ride of bodies whose contacts must stay as they are,
  // which `bodiesQuiet` tells for the places of that moment.
  enum class Unseen {
    No = 0,
    Free = 1,
    Ride = 2,
  };
  // For a ride the test also hands out one check per body: carried in a straight line by
  // a world offset, it meets no zone on the way.
  using RideCheck = std::function<bool(Vector3)>;
  void SetUnseenTarget(std::function<Unseen(const GameObject&, std::vector<RideCheck>&)> test,
                       std::function<bool()> bodiesQuiet) {
    unseenTarget_ = std::move(test);
    bodiesQuiet_ = std::move(bodiesQuiet);
  }

 private:
  static TweenState* state(Tween& t) { return t.state_.get(); }
  Tween Add(std::shared_ptr<TweenState> s);
  std::vector<std::shared_ptr<TweenState>> active_;
  std::vector<std::shared_ptr<TweenState>> added_;
  bool stepping_ = false;
  std::int64_t frame_ = 0;  // frames stepped or skipped
  // Frames before a tween ends or one plays that may not move unseen; finds the rides.
  std::size_t EndsQuiet(const FrameSteps& steps);
  // Whether a tween's end does nothing but set the last place of what nobody sees.
  bool EndsUnheard(const TweenState& s) const;
  // Whether another tween sets the same place of its target.
  bool SharesPlace(const TweenState& s) const;
  // Frames from the first in which the rides keep their contacts, up to quiet.
  std::size_t RidesQuiet(const FrameSteps& steps, std::size_t quiet);
  struct RideSave {
    TweenState* s;
    float delay, elapsed;
    bool started;
    Vector3 position, scale;
    Quaternion rotation;
  };
  static void Restore(const std::vector<RideSave>& saved);
  // Kept from stop to stop for their room.
  std::vector<RideSave> rideSaves_;
  std::vector<Vector3> rideFrom_, rideTo_;
  std::function<Unseen(const GameObject&, std::vector<RideCheck>&)> unseenTarget_;
  std::function<bool()> bodiesQuiet_;
  std::vector<TweenState*> rides_;
  std::uint64_t shakeSeed_ = 0x9e3779b97f4a7c15ull;
  Tweens* previous_;
};

}  // namespace engine
