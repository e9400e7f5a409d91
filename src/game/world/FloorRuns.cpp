/*
 * Gathers finished floors by index into groups of eight and swaps a full group's walls for one
 * stretched pair. Add files a floor and tries the join when the eighth arrives; a run that is not
 * ready goes to waiting_, which Settle retries. TryJoin decides whether a run is ready, MakePiece
 * builds its walls, and the runs share two materials. The parent must be set before the first run
 * fills, since a run that cannot be built is not tried again.
 */
#include "game/world/FloorRuns.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "game/core/CommonHandle.h"

namespace game {
namespace {

// Rounds down below zero too, where plain division would round towards zero: floors 0 to 7 give
// run 0, -1 to -8 give -1, and -9 gives -2.
int RunOf(int floor) { return floor >= 0 ? floor / FloorRuns::kRun : -1 - (-1 - floor) / FloorRuns::kRun; }

engine::MeshRenderer* RendererAt(engine::GameObject& floor, const char* path) {
  engine::Transform* t = floor.transform().Find(path);
  return t ? t->gameObject().GetComponent<engine::MeshRenderer>() : nullptr;
}

// A wall's texture as one floor shows it (the picture's bottom `tilesUp` share, stretched
// up to fill it), so that tiling it once per floor repeats the floors of a run exactly.
std::shared_ptr<engine::Texture> FloorTexture(const std::shared_ptr<engine::Texture>& source, float tilesUp, float offsetUp) {
  // A whole number of tiles already repeats cleanly from floor to floor, so the source itself is
  // returned; MakePiece compares the pointers to tell the two cases apart.
  if (!source || source->width <= 0 || source->height <= 0 || tilesUp == std::floor(tilesUp)) return source;
  const int w = source->width;
  // A picture 256 rows high shown at 0.75 tiles gives 192 rows; with no offset they are source
  // rows 64 to 255.
  const int h = std::max(1, static_cast<int>(std::lround(static_cast<float>(source->height) * std::min(tilesUp, 1.0f))));
  return engine::Texture::Later(w, h, source->name + "/Run", [source, w, h, tilesUp, offsetUp](std::vector<std::uint8_t>& px) {
    source->EnsurePixels();
    if (source->rgba.size() < static_cast<std::size_t>(source->width * source->height * 4)) return false;
    px.resize(static_cast<std::size_t>(w * h * 4));
    for (int row = 0; row < h; ++row) {
      const float up = 1.0f - (static_cast<float>(row) + 0.5f) / static_cast<float>(h);  // 0 at the floor's foot
      // Keeping only the fraction lets an offset wrap past the picture's top. v counts up from the
      // foot while rows count down from the top, hence the 1 - v below.
      const float v = offsetUp + up * tilesUp - std::floor(offsetUp + up * tilesUp);
      const int from = std::clamp(static_cast<int>((1.0f - v) * static_cast<float>(source->height)), 0, source->height - 1);
      const auto in = source->rgba.begin() + static_cast<std::ptrdiff_t>(from * source->width * 4);
      std::copy(in, in + w * 4, px.begin() + static_cast<std::ptrdiff_t>(row * w * 4));
    }
    return true;
  });
}

}  // namespace

void FloorRuns::Add(int index, engine::GameObject* floor) {
  if (!floor || index < 0 || engine::Engine::Get().app().headless) return;
  const int key = RunOf(index);
  Run& run = runs_[key];
  engine::GameObjectRef& slot = run.floors[static_cast<std::size_t>(index - key * kRun)];
  // A second floor for a filled slot is dropped; counting it would complete the run with another
  // slot still empty.
  if (slot) return;
  slot = floor;
  if (++run.count == kRun && !TryJoin(run)) waiting_.push_back(key);
}

void FloorRuns::Settle() {
  if (waiting_.empty()) return;
  std::erase_if(waiting_, [this](int key) {
    const auto it = runs_.find(key);
    return it == runs_.end() || TryJoin(it->second);
  });
}

// True means the run needs no further attempt, whether it was joined or given up; false keeps it
// in waiting_.
bool FloorRuns::TryJoin(Run& run) {
  if (run.joined) return true;
  // A new floor shows its walls a moment after it is placed: the run waits for it.
  for (const engine::GameObjectRef& f : run.floors) {
    engine::GameObject* floor = f.Get();
    if (!floor) return true;  // gone: nothing left to join
    engine::Transform* col = floor->transform().Find("Col");
    if (col && !col->gameObject().activeSelf()) return false;
  }
  engine::GameObject* first = run.floors[0].Get();
  // The piece is made before any renderer is switched off, so a run that fails here keeps its own
  // walls in view.
  if (!MakePiece(*first)) return true;  // not a floor we know how to join
  for (const engine::GameObjectRef& f : run.floors) {
    for (const char* wall : {"Col/Facade", "Col/Stairs"}) {
      if (engine::MeshRenderer* r = RendererAt(*f.Get(), wall)) r->SetEnabled(false);
    }
  }
  run.joined = true;
  ++joined_;
  return true;
}

engine::GameObject* FloorRuns::MakePiece(engine::GameObject& floor) {
  engine::GameObject* parent = parent_.Get();
  engine::MeshRenderer* facade = RendererAt(floor, "Col/Facade");
  engine::MeshRenderer* stairs = RendererAt(floor, "Col/Stairs");
  const float floorHeight = CommonHandle::SingleFloorHeight;
  // Walls one floor high, whose textures then repeat once per floor.
  auto oneFloor = [floorHeight](const engine::MeshRenderer* r) {
    return r && r->material() && std::abs(r->transform().lossyScale().y - floorHeight) < 0.01f;
  };
  if (!parent || !oneFloor(facade) || !oneFloor(stairs)) return nullptr;
  const engine::Vector3 base = floor.transform().position();

  // The walls' materials, tiled once per floor of the run.
  auto runMaterial = [](const engine::Material& wall) {
    auto m = std::make_shared<engine::Material>(wall);
    m->mainTexture = FloorTexture(wall.mainTexture, wall.mainTextureScale.y, wall.mainTextureOffset.y);
    const bool whole = m->mainTexture == wall.mainTexture;
    // A cropped texture repeats 8 times, once per floor; a whole one at 2 tiles per floor repeats
    // 16 times. The crop already contains the offset, so that is cleared next.
    m->mainTextureScale = {wall.mainTextureScale.x, static_cast<float>(kRun) * (whole ? wall.mainTextureScale.y : 1.0f)};
    if (!whole) m->mainTextureOffset.y = 0;
    return m;
  };
  if (!facade_) facade_ = runMaterial(*facade->material());
  if (!stairs_) stairs_ = runMaterial(*stairs->material());

  engine::Scene& scene = engine::Engine::Get().scene();
  engine::GameObject& piece = scene.CreateObject("Run", &parent->transform());
  piece.transform().SetPosition(base);
  const float above = floorHeight * static_cast<float>(kRun - 1);  // the run's top floor over its first
  for (auto [from, material] : {std::pair{facade, facade_}, std::pair{stairs, stairs_}}) {
    const engine::Transform& t = from->transform();
    engine::GameObject& wall = scene.CreateObject(from->gameObject().name(), &piece.transform());
    const engine::Vector3 p = t.position() - base;
    // The wall stretches about its centre. For floor height H, above is 7H: the wall becomes 8H
    // tall and its centre rises 3.5H, which leaves its foot where the first floor's was.
    wall.transform().SetLocalPosition({p.x, p.y + above * 0.5f, p.z});
    wall.transform().SetLocalScale({t.lossyScale().x, t.lossyScale().y + above, t.lossyScale().z});
    auto& r = wall.AddComponent<engine::MeshRenderer>();
    r.mesh = from->mesh;
    r.SetMaterial(material);
  }
  return &piece;
}

}  // namespace game
