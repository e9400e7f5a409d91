// The panel templates and pooled UI items, laid out for a portrait screen of reference
// height 2248 (1080 wide), with every widget path the panels look up.
#pragma once

#include <filesystem>

namespace uigen {

// Writes Panel/<PanelName>.prefab and Pool/<Item>.prefab under root.
bool WritePanels(const std::filesystem::path& root);

}  // namespace uigen
