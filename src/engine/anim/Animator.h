// Plays named states on a figure. The figures have no baked clips: each state swings the
// figure's limb nodes (found by child path) procedurally. Which motion a state name plays
// comes from its owner's table (`motions`); a name not in it stands at rest.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "engine/math/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {

class Animator final : public ComponentOf<Animator> {
 public:
  // Climbing runs the climb cycle forwards, climbing back runs it backwards.
  enum class Motion { Rest, Walk, Climb, ClimbBack };

  Animator() : ComponentOf(kUpdate) {}

  // Child paths of the four limbs, relative to this object; a missing one is skipped.
  std::array<std::string, 4> limbPaths{"Body/LegL", "Body/LegR", "Body/ArmL", "Body/ArmR"};
  float speed = 1.0f;
  std::map<std::string, Motion> motions;

  void Play(const std::string& state);
  const std::string& state() const { return state_; }
  // How many times a state was entered (tests watch the figure's animation through it).
  int playCount() const { return playCount_; }

  void CopySettingsFrom(const Animator& o) {
    limbPaths = o.limbPaths;
    speed = o.speed;
    motions = o.motions;
  }

  void Update() override;
  // The limbs swing for the eye only: frames skipped unseen are caught up at the next
  // update (the pose, not the exact phase, is what they show).
  bool IdleUnseen() const override { return found_; }

 private:
  void FindLimbs();
  void Apply(const std::array<Quaternion, 4>& rotations);

  std::string state_ = "Idle";
  Motion motion_ = Motion::Rest;
  float phase_ = 0;  // in cycles, 0 to 1
  bool found_ = false;
  bool atRest_ = true;
  std::int64_t lastFrame_ = -1;
  int playCount_ = 0;
  std::array<GameObjectRef, 4> limbs_;
};

}  // namespace engine
