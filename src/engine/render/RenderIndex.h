// The enabled mesh renderers filed by height: bands of kBand units, each with the box
// around its members, so a frame looks at the bands in view and the renderers in them, not
// at every floor of a tall tower. The index starts on the first draw (a headless run never
// pays for it); from then on renderers report their moves and are re-filed before the next
// draw. A band's box only grows while members move within it and is remade when one leaves.
#pragma once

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
  // Brings moved renderers up to date and gathers the renderers of the bands that may meet
  // the frustum (starting the index on its first use).
  // Returns how many renderers were left out with their bands.
  static std::size_t Gather(const Frustum& frustum, std::vector<MeshRenderer*>& out);
  static bool started() { return state().started; }
  // Bands looked at by the last Gather (tests and benchmarks).
  static std::size_t lastBands() { return state().lastBands; }

 private:
  struct Band {
    std::vector<MeshRenderer*> members;
    Bounds bounds{};
    bool empty = true;
    bool remake = false;
  };
  struct State {
    bool started = false;
    std::unordered_map<int, Band> bands;
    std::vector<MeshRenderer*> moved;
    std::size_t lastBands = 0;
  };
  static State& state();
  static void File(MeshRenderer* r);
  static void Unfile(MeshRenderer* r);
  static void OnMoved(Transform& t);
  static int BandOf(const Bounds& b);
};

}  // namespace engine
