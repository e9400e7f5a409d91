// A started game whose panels are clicked through the real hit-testing with the engine's
// pointer, plus waits for answers that come from other threads (videos, HTTP).
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRaycast.h"
#include "game/ui/BasePanel.h"
#include "game/ui/UIManager.h"
#include "support/GameFixture.h"
#include "support/Wait.h"

namespace paneltest {

class PanelGame : public testing_support::GameFixture {
 protected:
  game::UIManager& ui() { return game::UIManager::Instance(); }

  // Options with stored integers written after the first-launch defaults.
  static game::GameOptions With(std::vector<std::pair<std::string, int>> values) {
    game::GameOptions o;
    for (auto& [key, v] : values) o.settings.push_back({key, false, v, {}});
    return o;
  }

  // The HUD is up once the loading cover has handed over.
  void StartPlaying(game::GameOptions options = {}) {
    StartGame(std::move(options));
    Seconds(1.3);
  }

  engine::GameObject* Widget(const std::string& panel, const std::string& path) {
    const game::BasePanel* p = ui().GetPanelNamed(panel);
    engine::GameObject* root = p ? p->gameObject() : nullptr;
    engine::Transform* t = root ? root->transform().Find(path) : nullptr;
    return t ? &t->gameObject() : nullptr;
  }
  std::string TextOf(const std::string& panel, const std::string& path) {
    engine::GameObject* g = Widget(panel, path);
    const engine::Text* t = g ? g->GetComponent<engine::Text>() : nullptr;
    return t ? t->text : "<missing " + path + ">";
  }
  bool Shown(const std::string& panel, const std::string& path) {
    engine::GameObject* g = Widget(panel, path);
    return g && g->activeInHierarchy();
  }

  // Presses and releases the pointer on the widget's centre; false when the widget is not
  // on screen or something else lies on top of it.
  bool Click(engine::GameObject* widget) {
    if (!widget) return false;
    engine::Vector2 p;
    if (!engine::UiScreenCenter(engine().scene(), engine::RectTransform::ScreenSize(), *widget, p)) return false;
    const auto hits = engine::UiRaycastAll(engine().scene(), engine::RectTransform::ScreenSize(), p);
    if (hits.empty() || !hits.front().object->transform().IsChildOf(widget->transform())) return false;
    engine::Input& in = engine().input();
    in.SetMousePosition(p);
    in.SetMouseButton(0, true);
    Frames(1);
    in.SetMouseButton(0, false);
    Frames(1);
    return true;
  }
  bool Click(const std::string& panel, const std::string& path) { return Click(Widget(panel, path)); }

  // The rows' tops in their list (canvas units down from the content's top), in list order.
  static std::vector<float> RowTops(const std::vector<engine::GameObject*>& rows) {
    std::vector<float> tops;
    for (engine::GameObject* r : rows) {
      auto* rt = r ? r->GetComponent<engine::RectTransform>() : nullptr;
      tops.push_back(rt ? -rt->anchoredPosition().y : -1);
    }
    return tops;
  }
  // Every row at its own place: the first below the padding, each the next one down.
  static void ExpectStacked(const std::vector<float>& tops, float rowHeight, float spacing) {
    for (std::size_t i = 0; i < tops.size(); ++i) {
      EXPECT_FLOAT_EQ(tops[i], 12 + static_cast<float>(i) * (rowHeight + spacing)) << "row " << i;
    }
  }

  // Steps frames until done() holds, for answers handed over from other threads.
  bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    Frames(1);
    return testing_support::PumpUntil(done, [this] { Frames(1); }, limit);
  }
};

}  // namespace paneltest
