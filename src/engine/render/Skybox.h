// The scene's sky box: a material drawn behind everything by cameras that clear to the
// sky. The renderer takes the Skybox on the drawing camera, else the first enabled one.
//
// The sky material ("Skybox/Blended" shader) has two sets of five face textures and blends
// the first into the second by the float "_Blend" (0 = first set only, 1 = second only):
//   first set:  "_FrontTex", "_BackTex", "_LeftTex", "_RightTex", "_DownTex"
//   second set: "_FrontTex2", "_BackTex2", "_LeftTex2", "_RightTex2", "_DownTex2"
// The top face continues the side faces' upper colour. The material's colour tints it.
#pragma once

#include <array>
#include <memory>

#include "engine/render/ActiveList.h"
#include "engine/resources/Assets.h"
#include "engine/scene/Component.h"

namespace engine {

class Scene;

class Skybox final : public ComponentOf<Skybox> {
 public:
  Skybox() = default;
  ~Skybox() override { ActiveList<Skybox>::Remove(this); }

  static constexpr std::array<const char*, 5> kFaceSlots = {"_FrontTex", "_BackTex", "_LeftTex", "_RightTex",
                                                            "_DownTex"};
  static constexpr std::array<const char*, 5> kFaceSlots2 = {"_FrontTex2", "_BackTex2", "_LeftTex2", "_RightTex2",
                                                             "_DownTex2"};

  // Shared with the template; the sky changes it in place for every camera.
  std::shared_ptr<Material> material;

  // The sky of the current scene, or nullptr.
  static Skybox* Find(const Scene& scene);

  void CopySettingsFrom(const Skybox& o) { material = o.material; }
  void OnEnable() override { ActiveList<Skybox>::Add(this); }
  void OnDisable() override { ActiveList<Skybox>::Remove(this); }

 private:
  friend class ActiveList<Skybox>;
  std::size_t activeIndex_ = ActiveList<Skybox>::kNone;
};

}  // namespace engine
