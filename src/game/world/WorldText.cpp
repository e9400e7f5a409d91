/*
 * Sets a WorldText component's string; a null object or missing component changes nothing.
 */
#include "game/world/WorldText.h"

#include "engine/scene/GameObject.h"

namespace game {

void SetWorldText(engine::GameObject* obj, const std::string& text) {
  if (!obj) return;
  if (WorldText* t = obj->GetComponent<WorldText>()) t->text = text;
}

}  // namespace game
