/*
 * Treats a label that is null or lacks a text component as normal: writes are dropped and reads
 * give an empty string.
 */
#include "game/presentation/WorldLabel.h"

#include <utility>

#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"

namespace game {

void SetWorldText(engine::GameObject* obj, std::string text) {
  if (!obj) return;
  if (engine::Text* t = obj->GetComponent<engine::Text>()) t->text = std::move(text);
}

std::string GetWorldText(const engine::GameObject* obj) {
  const engine::Text* t = obj ? obj->GetComponent<engine::Text>() : nullptr;
  return t ? t->text : std::string();
}

}  // namespace game
