// Canvas drawing order, rect layout (anchors, pivot, stretch, resizing, tweened
// transforms) and the UI draw list, headless.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/resources/ComponentRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiDrawList.h"

namespace {

// The portrait size these layouts are authored for; the headless screen takes it too.
engine::EngineOptions ReferenceScreen() {
  engine::EngineOptions o;
  // The same size as the default screen of UiTest::Draw, so one canvas unit is one pixel there and
  // expected corners can be read as plain layout numbers.
  o.referenceResolution = {1080, 2248};
  return o;
}


using namespace engine;

// Builds small canvas trees in a scene and reads back the flat list of items to draw. Googletest
// makes a new fixture for each test, so every test starts with its own engine. The helpers return
// references to objects held by the scene, which are good only until the object is destroyed.
class UiTest : public ::testing::Test {
 protected:
  GameObject& MakeCanvas(const std::string& name, CanvasLayer layer, int order = 0) {
    GameObject& g = engine_.scene().CreateObject(name);
    auto& c = g.AddComponent<Canvas>();
    c.layer = layer;
    c.sortingOrder = order;
    g.AddComponent<RectTransform>();
    return g;
  }
  // Sets only size and colour. Anchors, pivot and position keep the RectTransform defaults, so a
  // test that depends on a certain corner sets them itself.
  GameObject& Widget(const std::string& name, Transform& parent, Vector2 size, Color color = Color::White()) {
    GameObject& g = engine_.scene().CreateObject(name, &parent);
    g.AddComponent<RectTransform>().sizeDelta = size;
    g.AddComponent<Image>().color = color;
    return g;
  }
  // Builds the list afresh on each call, so changes made since the last call show up. Passing
  // another screen size lays the same scene out for that size.
  std::vector<UiDrawItem> Draw(Vector2 screen = {1080, 2248}) {
    std::vector<UiDrawItem> items;
    BuildUiDrawList(engine_.scene(), screen, items);
    return items;
  }

  Engine engine_{ReferenceScreen()};
};

TEST_F(UiTest, CanvasesDrawBackNormalMiddleWindowTips) {
  // Created out of order on purpose.
  MakeCanvas("Tips", CanvasLayer::Tips);
  MakeCanvas("Window", CanvasLayer::Window);
  MakeCanvas("Normal", CanvasLayer::Normal);
  MakeCanvas("Back", CanvasLayer::Back);
  MakeCanvas("Middle", CanvasLayer::Middle);
  // Created last but expected before "Window": both are on the Window layer, where the lower
  // sortingOrder (-1 against 0) draws first. The layer is decided before the order, so -1 does not
  // move it below Middle.
  MakeCanvas("Window2", CanvasLayer::Window, -1);
  std::vector<std::string> names;
  for (Canvas* c : Canvas::DrawOrder(engine_.scene())) names.push_back(c->gameObject().name());
  EXPECT_EQ(names, (std::vector<std::string>{"Back", "Normal", "Middle", "Window2", "Window", "Tips"}));
}

TEST_F(UiTest, WidgetsDrawParentsFirstAndLayersOnTop) {
  GameObject& tips = MakeCanvas("Tips", CanvasLayer::Tips);
  GameObject& normal = MakeCanvas("Normal", CanvasLayer::Normal);
  GameObject& panel = Widget("Panel", normal.transform(), {400, 400}, {1, 0, 0, 1});
  Widget("Button", panel.transform(), {100, 50}, {0, 1, 0, 1});
  Widget("Tip", tips.transform(), {300, 80}, {0, 0, 1, 1});
  Widget("Hidden", panel.transform(), {10, 10}).SetActive(false);
  Widget("Clear", panel.transform(), {10, 10}, {1, 1, 1, 0});
  const auto items = Draw();
  // Five widgets were made, but the inactive one and the one with alpha 0 give no item. ASSERT is
  // used because the lines below index the list.
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(items[1].color, (Color{0, 1, 0, 1}));
  EXPECT_EQ(items[2].color, (Color{0, 0, 1, 1}));
}

TEST_F(UiTest, AnchorsAndPivotPlaceRectangles) {
  GameObject& canvas = MakeCanvas("Canvas", CanvasLayer::Normal);
  struct Case {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, anchored, sizeDelta;
    float left, bottom, right, top;  // screen pixels on a 1080 x 2248 screen
  };
  // Centred: the middle is (540, 1124), so 200 x 100 spans 440 to 640 and 1074 to 1174. Top-right:
  // the pivot corner lands on (1070, 2238) and the box extends left and down from it. Stretched:
  // sizeDelta is added to the distance between the anchors, so -40 gives 1080 - 40 = 1040 wide,
  // leaving 20 on each side.
  const Case cases[] = {
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, 440, 1074, 640, 1174},
      {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, 10, 20, 110, 70},
      {"top-right, pivot at its corner", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}, 970, 2188, 1070, 2238},
      {"stretched across the bottom", {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {-40, 300}, 20, 0, 1060, 300},
      {"full screen", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, 0, 0, 1080, 2248},
  };
  for (const Case& c : cases) {
    GameObject& g = engine_.scene().CreateObject(c.name, &canvas.transform());
    auto& rt = g.AddComponent<RectTransform>();
    rt.anchorMin = c.anchorMin;
    rt.anchorMax = c.anchorMax;
    rt.pivot = c.pivot;
    rt.sizeDelta = c.sizeDelta;
    // Called after the anchors, pivot and size are set, so the position is given relative to their
    // final values.
    rt.SetAnchoredPosition(c.anchored);
    g.AddComponent<Image>();
    const auto items = Draw();
    ASSERT_EQ(items.size(), 1u) << c.name;
    // Corner 0 is the bottom left and corner 2 the top right, with y growing upwards from the
    // bottom of the screen.
    EXPECT_NEAR(items[0].corners[0].x, c.left, 0.01) << c.name;
    EXPECT_NEAR(items[0].corners[0].y, c.bottom, 0.01) << c.name;
    EXPECT_NEAR(items[0].corners[2].x, c.right, 0.01) << c.name;
    EXPECT_NEAR(items[0].corners[2].y, c.top, 0.01) << c.name;
    // Read after drawing: laying out the canvas must leave the anchored position as it was set.
    EXPECT_EQ(rt.anchoredPosition(), c.anchored) << c.name;
    // Removed at once, not at the end of a frame, so that the next case again finds exactly one
    // item.
    engine_.scene().DestroyImmediate(g);
  }
}

TEST_F(UiTest, ScreenSizeScalesByHeightAndKeepsAnchoredPlaces) {
  GameObject& canvas = MakeCanvas("Canvas", CanvasLayer::Normal);
  GameObject& corner = Widget("Corner", canvas.transform(), {100, 100});
  auto* rt = corner.GetComponent<RectTransform>();
  // Anchors and pivot all in the top-right corner: with an anchored position of zero the widget's
  // own corner sits exactly on the canvas corner.
  rt->anchorMin = rt->anchorMax = rt->pivot = {1, 1};
  rt->SetAnchoredPosition({0, 0});
  // A 540 x 1124 window is half the reference: everything at half size, still in the corner.
  auto items = Draw({540, 1124});
  ASSERT_EQ(items.size(), 1u);
  EXPECT_NEAR(items[0].corners[2].x, 540, 0.01);
  EXPECT_NEAR(items[0].corners[2].y, 1124, 0.01);
  EXPECT_NEAR(items[0].corners[2].x - items[0].corners[0].x, 50, 0.01);
  // A wider window: the corner widget follows the right edge.
  items = Draw({900, 1124});
  // The height is still 1124, so the scale stays at one half and only the canvas gets wider, 1800
  // units instead of 1080.
  EXPECT_NEAR(items[0].corners[2].x, 900, 0.01);
  EXPECT_EQ(rt->anchoredPosition(), (Vector2{0, 0}));
}

TEST_F(UiTest, MovingTheTransformMovesTheWidget) {
  GameObject& canvas = MakeCanvas("Canvas", CanvasLayer::Normal);
  GameObject& coin = Widget("Coin", canvas.transform(), {50, 50});
  auto* rt = coin.GetComponent<RectTransform>();
  rt->anchorMin = rt->anchorMax = {0, 0};
  rt->SetAnchoredPosition({100, 100});
  // Canvas space has its origin at the centre: (100, 100) from the bottom left is
  // (-440, -1024) from the centre.
  EXPECT_NEAR(coin.transform().localPosition().x, -440, 0.01);
  coin.transform().SetLocalPosition({0, 0, 0});  // a tween moves it to the centre
  // The anchored position and the local position describe the same place, so moving the transform
  // must show here. From the bottom-left anchor the centre is half the canvas away: (1080 / 2,
  // 2248 / 2).
  EXPECT_EQ(rt->anchoredPosition(), (Vector2{540, 1124}));
  const auto items = Draw();
  // The pivot is left at its default in the middle, so the left edge is half of the 50 width away
  // from the centre.
  EXPECT_NEAR(items[0].corners[0].x, 540 - 25, 0.01);
  // Scaled up, as a click effect does.
  coin.transform().SetLocalScale({2, 2, 1});
  // The scale widens the drawn rectangle from 50 to 100 while sizeDelta stays 50.
  EXPECT_NEAR(Draw()[0].corners[2].x - Draw()[0].corners[0].x, 100, 0.01);
}

TEST_F(UiTest, FillAmountAndNestedCanvases) {
  GameObject& normal = MakeCanvas("Normal", CanvasLayer::Normal);
  GameObject& bar = Widget("Bar", normal.transform(), {200, 20});
  bar.GetComponent<Image>()->fillAmount = 0.25f;
  // A nested canvas on the Tips layer draws after the Window canvas although it sits
  // inside the Normal one.
  GameObject& nested = engine_.scene().CreateObject("Nested", &normal.transform());
  // The layer of the nested canvas counts on its own, so its content leaves the parent's place in
  // the order.
  nested.AddComponent<Canvas>().layer = CanvasLayer::Tips;
  nested.AddComponent<RectTransform>();
  Widget("Over", nested.transform(), {10, 10}, {0, 0, 1, 1});
  GameObject& window = MakeCanvas("Window", CanvasLayer::Window);
  Widget("Dialog", window.transform(), {10, 10}, {0, 1, 0, 1});
  const auto items = Draw();
  ASSERT_EQ(items.size(), 3u);
  // A quarter of the 200 width is drawn, from corner 0 (bottom left) to corner 1 (bottom right).
  // The texture range is cut to the same quarter, so the picture is cropped and not squeezed.
  EXPECT_NEAR(items[0].corners[1].x - items[0].corners[0].x, 50, 0.01);
  EXPECT_FLOAT_EQ(items[0].uvMax.x, 0.25f);
  EXPECT_EQ(items[1].color, (Color{0, 1, 0, 1}));
  EXPECT_EQ(items[2].color, (Color{0, 0, 1, 1}));
}

TEST_F(UiTest, WorldCanvasesStandInTheScene) {
  GameObject& board = engine_.scene().CreateObject("Board");
  board.transform().SetPosition({-4, 43, 0});
  board.transform().SetLocalScale({0.01f, 0.01f, 0.01f});
  // This flag decides which list the canvas goes to: the screen list leaves it out and the world
  // list takes it. The world list needs no screen size, since its corners are in world units.
  board.AddComponent<Canvas>().worldSpace = true;
  board.AddComponent<RectTransform>().sizeDelta = {400, 200};
  board.AddComponent<Image>();
  EXPECT_TRUE(Draw().empty()) << "not on the screen";
  std::vector<UiDrawItem> items;
  BuildWorldUiDrawList(engine_.scene(), items);
  ASSERT_EQ(items.size(), 1u);
  // 400 x 200 canvas units at 0.01 world units each, centred on the board.
  EXPECT_NEAR(items[0].corners[0].x, -6, 1e-4);
  EXPECT_NEAR(items[0].corners[0].y, 42, 1e-4);
  EXPECT_NEAR(items[0].corners[2].x, -2, 1e-4);
  EXPECT_NEAR(items[0].corners[2].y, 44, 1e-4);
}

TEST_F(UiTest, TemplatesReadTheWidgetFields) {
  Resources& res = engine_.resources();
  // The registry makes a component from its type name and JSON fields, not yet attached to any
  // object. The casts below are unchecked and rely on the name matching the type, so the pointer
  // is asserted first.
  const auto canvas = ComponentRegistry::Instance().Create(
      "Canvas", nlohmann::json::parse(R"({"layer":"Window","sortingOrder":3})"), res);
  ASSERT_TRUE(canvas);
  EXPECT_EQ(static_cast<Canvas&>(*canvas).layer, CanvasLayer::Window);
  EXPECT_EQ(static_cast<Canvas&>(*canvas).sortingOrder, 3);
  const auto text = ComponentRegistry::Instance().Create(
      "Text", nlohmann::json::parse(R"({"text":"金币","fontSize":40,"color":[1,0,0,1],"alignment":"UpperLeft","wrap":false})"),
      res);
  ASSERT_TRUE(text);
  const Text& t = static_cast<Text&>(*text);
  EXPECT_EQ(t.text, "金币");
  EXPECT_EQ(t.fontSize, 40);
  EXPECT_EQ(t.alignment, TextAnchor::UpperLeft);
  EXPECT_FALSE(t.wrap);
  auto rect = ComponentRegistry::Instance().Create(
      "RectTransform",
      nlohmann::json::parse(R"({"anchorMin":[0,1],"anchorMax":[0,1],"pivot":[0,1],"anchoredPosition":[20,-30],"sizeDelta":[300,60]})"),
      res);
  ASSERT_TRUE(rect);
  GameObject& c = MakeCanvas("Canvas", CanvasLayer::Normal);
  GameObject& g = engine_.scene().CreateObject("FromTemplate", &c.transform());
  // Ownership moves to the object, leaving rect empty, so the returned reference is used from here
  // on. The place was read from JSON before the component had a parent and must survive being
  // attached under the canvas.
  auto& rt = static_cast<RectTransform&>(g.AddComponent(std::move(rect)));
  EXPECT_EQ(rt.anchoredPosition(), (Vector2{20, -30}));
  // Both anchors are the same point, so the distance between them is zero and the size is just
  // sizeDelta.
  EXPECT_EQ(rt.size(), (Vector2{300, 60}));
  // The clone keeps the place.
  GameObject& copy = engine_.scene().Instantiate(g, &c.transform());
  EXPECT_EQ(copy.GetComponent<RectTransform>()->anchoredPosition(), (Vector2{20, -30}));
}

}  // namespace
