// One brick slot of the floor under construction. The slot's collider is the trigger a
// carrying figure touches: enabled means free, disabled means a brick is laid or flying in.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Ref.h"

namespace game {

enum class TypeBrick : std::int32_t { Floor = 0, Wall = 1 };

struct BrickData {
  TypeBrick type = TypeBrick::Floor;  // never set: every slot reads Floor
  engine::GameObjectRef tran;         // the slot node
  engine::GameObjectRef brick;        // its child "Brick", the laid brick's visual
  engine::Ref<engine::MeshRenderer> ren;  // "Brick/Brick"
  std::shared_ptr<const engine::Material> mat;
  engine::Ref<engine::BoxCollider> col;
};

}  // namespace game
