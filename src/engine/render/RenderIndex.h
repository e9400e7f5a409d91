// The enabled mesh renderers filed by height: bands of kBand units, each with the box
// around its members, so a frame looks at the bands within the camera's reach and in its
// view, not at every floor of a tall tower. Renderers taller than a band (a ground plane,
// a sky dome) are kept apart and looked at every frame. The index starts on the first draw
// (a headless run never pays for it); from then on renderers report their moves and are
// re-filed before the next draw. A band's box is remade when a member leaves it.
#pragma once

#include <climits>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/render/RenderMath.h"

namespace engine {

class MeshRenderer;
class Transform;

class RenderIndex {
 public:
  static constexpr float kBand = 43.0f;  // ten floors

  static void Add(MeshRenderer* r);
  static void Remove(MeshRenderer* r);
  // Remove for a renderer being destroyed: its node is not touched.
  static void Forget(MeshRenderer* r);
  // Brings moved renderers up to date and gathers the renderers that may meet the frustum:
  // the tall ones and those of the bands in view between heights yMin and yMax (every band
  // when yMin > yMax). Returns how many were left out with their bands.
  static std::size_t Gather(const Frustum& frustum, float yMin, float yMax, std::vector<MeshRenderer*>& out);
  // Bands looked at by the last Gather (tests and benchmarks).
  static std::size_t lastBands() { return state().lastBands; }

 private:
  static constexpr int kTall = INT_MIN;
  struct Band {
    std::vector<MeshRenderer*> members;
    Bounds bounds{};
    bool remake = false;
  };
  struct State {
    bool started = false;
    std::unordered_map<int, Band> bands;
    std::vector<MeshRenderer*> tall;
    std::vector<MeshRenderer*> moved;
    std::size_t filed = 0;  // in bands
    std::size_t lastBands = 0;
  };
  static State& state();
  static void File(MeshRenderer* r);
  static void Unfile(MeshRenderer* r);
  static void OnMoved(Transform& t);
  static bool Look(Band& band, const Frustum& frustum, std::vector<MeshRenderer*>& out);
};

}  // namespace engine
