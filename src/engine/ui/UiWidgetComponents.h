// Registers the interactive UI widgets (Button, PressCatcher, InputField, ScrollRect,
// VerticalLayoutGroup, UiAnimation, EventSystem) with the template registry.
#pragma once

namespace engine {

class ComponentRegistry;

void RegisterUiWidgetComponents(ComponentRegistry& reg);

}  // namespace engine
