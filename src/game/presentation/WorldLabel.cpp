#include "game/presentation/WorldLabel.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"

namespace game {

void SetWorldText(engine::GameObject* obj, const std::string& text) {
  if (!obj) return;
  if (engine::Text* t = obj->GetComponent<engine::Text>()) t->text = text;
}

std::string GetWorldText(const engine::GameObject* obj) {
  const engine::Text* t = obj ? obj->GetComponent<engine::Text>() : nullptr;
  return t ? t->text : std::string();
}

}  // namespace game
