/*
 * Asks the running engine for the text; without an engine the answer is none, as for a missing
 * resource.
 */
#include "game/resources/ResManager.h"

#include "engine/core/Engine.h"

namespace game {

std::optional<std::string> ResManager::LoadDataConfig(const std::string& path) {
  engine::Engine* e = engine::Engine::TryGet();
  if (!e) return std::nullopt;
  const auto text = e->resources().LoadText(path);
  if (!text) return std::nullopt;
  return text->bytes;
}

}  // namespace game
