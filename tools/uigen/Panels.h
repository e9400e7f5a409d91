// The panel templates and pooled UI items, laid out for a portrait screen of reference
// height 2248 (1080 wide), with every widget path the panels look up.
#pragma once

#include <filesystem>

#include "engine/resources/StringTable.h"

namespace uigen {

// Writes Panel/<PanelName>.prefab and Pool/<Item>.prefab under root, their texts taken
// from the text table (the Chinese text and its key).
bool WritePanels(const std::filesystem::path& root, const engine::StringTable& texts);

}  // namespace uigen
