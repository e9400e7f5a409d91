// How the finished floors are drawn: each run of kRun finished floors stands as one tall
// facade and one tall flight of stairs (kRun floors high, their textures tiled once per
// floor) over the floors' own slabs, so a tower seen along its height costs a third of the
// pieces and looks the same. The floor copies stay in the scene as they are; only their
// facade and stairs renderers give way to the run's, once all kRun floors are shown.
// Nothing is joined in a headless run, which draws nothing.
#pragma once

#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/resources/Assets.h"
#include "engine/scene/Ref.h"

namespace engine {
class GameObject;
}

namespace game {

class FloorRuns {
 public:
  static constexpr int kRun = 8;

  // parent: where the run pieces hang (the map).
  void SetParent(engine::GameObject* parent) { parent_ = parent; }
  // A finished-floor copy placed for floor index (0 at the ground).
  void Add(int index, engine::GameObject* floor);
  // Joins the runs whose last floor has come into sight since (once a frame).
  void Settle();

  // For the tests and the benchmarks.
  int joinedRuns() const { return joined_; }

 private:
  struct Run {
    std::array<engine::GameObjectRef, kRun> floors;
    int count = 0;
    bool joined = false;
  };
  bool TryJoin(Run& run);
  engine::GameObject* MakePiece(engine::GameObject& floor);

  engine::GameObjectRef parent_;
  std::unordered_map<int, Run> runs_;
  std::vector<int> waiting_;  // complete runs with a floor not shown yet
  int joined_ = 0;
  // The run pieces' materials, made once from the first floor's.
  std::shared_ptr<engine::Material> facade_, stairs_;
};

}  // namespace game
