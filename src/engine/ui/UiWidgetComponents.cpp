/*
 * Tells the component registry how to build each interactive widget from its JSON settings. Every
 * entry pairs a type name with a factory that makes the component, overwrites its settings from
 * the JSON and hands over ownership. The factories touch only the new component, so anything that
 * needs its object or children has to wait until it is attached.
 */
#include "engine/ui/UiWidgetComponents.h"

#include <nlohmann/json.hpp>

#include "engine/resources/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/PressCatcher.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiAnimation.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace engine {

void RegisterUiWidgetComponents(ComponentRegistry& reg) {
  reg.Register("Button", [](const nlohmann::json& j, Resources&) {
    auto b = std::make_unique<Button>();
    // value() falls back to the default only when the key is absent; a key holding the wrong type
    // throws.
    b->interactable = j.value("interactable", true);
    // Passing the component's own value as the fallback keeps its default in one place, the class.
    b->pressedScale = j.value("pressedScale", b->pressedScale);
    b->pressedTint = j.value("pressedTint", b->pressedTint);
    return b;
  });
  reg.Register("InputField", [](const nlohmann::json& j, Resources&) {
    auto f = std::make_unique<InputField>();
    f->readOnly = j.value("readOnly", false);
    f->characterLimit = j.value("characterLimit", 0);
    f->selectAllOnFocus = j.value("selectAllOnFocus", true);
    f->SetText(j.value("text", ""));
    return f;
  });
  reg.Register("Slider", [](const nlohmann::json& j, Resources&) {
    auto s = std::make_unique<Slider>();
    s->interactable = j.value("interactable", true);
    // SetValue clamps, so 1.5 in the JSON becomes 1. The slider is not awake yet, so this only
    // stores the value.
    s->SetValue(j.value("value", 1.0f));
    return s;
  });
  reg.Register("ScrollRect", [](const nlohmann::json& j, Resources&) {
    auto s = std::make_unique<ScrollRect>();
    s->vertical = j.value("vertical", true);
    // wheelStep is not read here and keeps the class's 100 units per notch.
    s->clipRows = j.value("clipRows", true);
    return s;
  });
  reg.Register("VerticalLayoutGroup", [](const nlohmann::json& j, Resources&) {
    auto v = std::make_unique<VerticalLayoutGroup>();
    v->spacing = j.value("spacing", v->spacing);
    v->paddingTop = j.value("paddingTop", v->paddingTop);
    v->paddingBottom = j.value("paddingBottom", v->paddingBottom);
    v->controlHeight = j.value("controlHeight", true);
    return v;
  });
  reg.Register("UiAnimation", [](const nlohmann::json& j, Resources&) {
    auto a = std::make_unique<UiAnimation>();
    a->period = j.value("period", a->period);
    a->amplitude = j.value("amplitude", a->amplitude);
    a->tilt = j.value("tilt", a->tilt);
    // Enabled unless the JSON says otherwise; an animation that should wait for a call starts with
    // false.
    a->SetEnabled(j.value("enabled", true));
    return a;
  });
  reg.Register("PressCatcher", [](const nlohmann::json&, Resources&) { return std::make_unique<PressCatcher>(); });
  reg.Register("EventSystem", [](const nlohmann::json&, Resources&) { return std::make_unique<EventSystem>(); });
}

}  // namespace engine
