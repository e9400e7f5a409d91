/*
 * Picks the first enabled sky box of the given scene that has a material.
 */
#include "engine/render/Skybox.h"

#include "engine/scene/GameObject.h"

namespace engine {

Skybox* Skybox::Find(const Scene& scene) {
  for (Skybox* s : ActiveList<Skybox>::All()) {
    if (s->gameObject().scene() == &scene && s->material) return s;
  }
  return nullptr;
}

}  // namespace engine
