// The express-ad placement of the test panel and the pointer-event relay.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/EventTriggerListener.h"
#include "game/ui/UIHandle.h"

namespace {

// The portrait size these layouts are authored for; the headless screen takes it too.
engine::EngineOptions ReferenceScreen() {
  engine::EngineOptions o;
  o.referenceResolution = {1080, 2248};
  return o;
}


TEST(UIHandle, ExpressPlacementInThousandthsOfTheScreen) {
  struct Row {
    engine::Vector2 screen, box, local;
    game::ExpressPlacement want;
  };
  const Row rows[] = {
      {{1080, 2248}, {540, 300}, {0, 0}, {500, 500, 500, 133}},
      {{1080, 2248}, {1080, 2248}, {-540, 1124}, {0, 0, 1000, 1000}},
      // A wider screen: the canvas is wider in units, the box takes less of it.
      {{1440, 2248}, {720, 224.8f}, {-360, 562}, {250, 250, 500, 100}},
  };
  for (const Row& r : rows) {
    const game::ExpressPlacement p = game::UIHandle::Place(r.screen, r.box, r.local);
    EXPECT_EQ(p.percentTop, r.want.percentTop);
    EXPECT_EQ(p.percentLeft, r.want.percentLeft);
    EXPECT_EQ(p.percentWidth, r.want.percentWidth);
    EXPECT_EQ(p.percentHeight, r.want.percentHeight);
  }
}

TEST(EventTriggerListener, PressAndClickReachTheCallbacksWithTheObject) {
  engine::Engine e{ReferenceScreen()};
  e.scene().CreateObject("Events").AddComponent<engine::EventSystem>();
  engine::GameObject& layer = e.scene().CreateObject("Layer");
  layer.AddComponent<engine::Canvas>();
  layer.AddComponent<engine::RectTransform>();
  engine::GameObject& g = e.scene().CreateObject("Target", &layer.transform());
  g.AddComponent<engine::RectTransform>();
  g.AddComponent<engine::Image>();
  auto& l = Brindle::EventTriggerListener::Get(g);
  EXPECT_EQ(&Brindle::EventTriggerListener::Get(g), &l);
  std::vector<std::string> seen;
  l.onDown = [&](engine::GameObject* o) { seen.push_back("down:" + o->name()); };
  l.onUp = [&](engine::GameObject*) { seen.push_back("up"); };
  l.onClick = [&](engine::GameObject*) { seen.push_back("click"); };
  e.input().SetMousePosition({540, 1124});
  e.input().SetMouseButton(0, true);
  e.StepFrame();
  e.input().SetMouseButton(0, false);
  e.StepFrame();
  EXPECT_EQ(seen, (std::vector<std::string>{"down:Target", "up", "click"}));
  // The other namespace's copy is its own kind.
  EXPECT_EQ(g.GetComponent<myOrrery::EventTriggerListener>(), nullptr);
}

}  // namespace
