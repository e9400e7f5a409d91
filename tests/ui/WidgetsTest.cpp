// The interactive widgets through the real pointer routing: hit-testing across layers,
// clicks and their pressed look, presses that do not reach the joystick, a drag that
// scrolls a list instead of clicking its row, a cover that takes the press that dismisses
// it, and typing into an input field.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/PressCatcher.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiAnimation.h"
#include "engine/ui/UiRaycast.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "support/DrawnFrames.h"

namespace {

// The portrait size these layouts are authored for; the headless screen takes it too.
engine::EngineOptions ReferenceScreen() {
  engine::EngineOptions o;
  o.referenceResolution = {1080, 2248};
  return o;
}


using engine::Vector2;

// Each test gets its own engine with an event system in the scene. Tests build canvases and
// widgets first, then set pointer or key state and step frames, because input takes effect while a
// frame runs.
class Widgets : public ::testing::Test {
 protected:
  Widgets() { e.scene().CreateObject("Events").AddComponent<engine::EventSystem>(); }

  // Makes a separate root canvas on the given layer. The scene keeps the object, so the returned
  // reference holds until the object is destroyed there.
  engine::GameObject& Layer(engine::CanvasLayer layer) {
    engine::GameObject& g = e.scene().CreateObject("Layer");
    g.AddComponent<engine::Canvas>().layer = layer;
    g.AddComponent<engine::RectTransform>();
    return g;
  }
  // A widget with a colour image at (x, y) from the canvas centre.
  engine::GameObject& Widget(engine::GameObject& parent, const char* name, float x, float y, float w, float h) {
    engine::GameObject& g = e.scene().CreateObject(name, &parent.transform());
    auto& rt = g.AddComponent<engine::RectTransform>();
    rt.sizeDelta = {w, h};
    rt.SetAnchoredPosition({x, y});
    // The image is what a pointer ray can hit: once its raycastTarget is off, the raycast over the
    // widget comes back empty.
    g.AddComponent<engine::Image>();
    return g;
  }
  // Buttons are 200 by 100, so one at (0, 0) takes points with x from -100 to 100 and y from -50
  // to 50. The listener holds a reference to clicks, so the counter must stay alive for as long as
  // frames may deliver a click.
  engine::Button& ButtonAt(engine::GameObject& parent, const char* name, float x, float y, int& clicks) {
    engine::GameObject& g = Widget(parent, name, x, y, 200, 100);
    auto& b = g.AddComponent<engine::Button>();
    b.AddListener(engine::CallbackKey::Tagged(&clicks, nullptr), [&clicks] { ++clicks; });
    return b;
  }
  // Screen pixels of a canvas point (the screen is 1080 x 2248, one pixel per unit).
  static Vector2 Px(float x, float y) { return {540 + x, 1124 + y}; }
  // The position is set before the button, and both before the frame, so the press is handled at p
  // and not where the pointer was last.
  void Down(Vector2 p) {
    e.input().SetMousePosition(p);
    e.input().SetMouseButton(0, true);
    e.StepFrame();
  }
  // Leaves the button state alone: between Down and Up this is a drag, otherwise a plain hover.
  void Move(Vector2 p) {
    e.input().SetMousePosition(p);
    e.StepFrame();
  }
  // Releases at the last position given, so a test chooses the release point with Move beforehand.
  void Up() {
    e.input().SetMouseButton(0, false);
    e.StepFrame();
  }
  // Takes two frames, so that press and release are seen as separate events.
  void Click(Vector2 p) {
    Down(p);
    Up();
  }

  // Px depends on this screen size: its 540 and 1124 are half of 1080 and 2248. A change to one
  // needs a change to the other.
  engine::Engine e{ReferenceScreen()};
};

TEST_F(Widgets, TheTopMostLayerTakesTheClick) {
  int back = 0, tips = 0;
  engine::GameObject& low = Layer(engine::CanvasLayer::Back);
  engine::GameObject& high = Layer(engine::CanvasLayer::Tips);
  // Created first but drawn last: the layer decides, not the order.
  ButtonAt(high, "Top", 0, 0, tips);
  ButtonAt(low, "Bottom", 0, 0, back);
  // Both buttons cover this point, so the check on the back counter shows that the press does not
  // fall through to the lower layer.
  Click(Px(0, 0));
  EXPECT_EQ(tips, 1);
  EXPECT_EQ(back, 0);
  // 200 above the centre is past the buttons' upper edge at 50, so neither counter may move.
  Click(Px(0, 200));
  EXPECT_EQ(tips + back, 1);
}

TEST_F(Widgets, ClickNeedsTheReleaseOverTheSameButtonAndShowsThePress) {
  int clicks = 0;
  engine::GameObject& layer = Layer(engine::CanvasLayer::Normal);
  engine::Button& b = ButtonAt(layer, "B", 0, 0, clicks);
  // The colour at rest is kept to compare with later, since the press darkens the image and the
  // release must bring back exactly this value.
  const engine::Color rest = b.gameObject().GetComponent<engine::Image>()->color;
  Down(Px(10, 0));
  EXPECT_TRUE(b.pressed());
  EXPECT_LT(b.transform().localScale().x, 1.0f);
  EXPECT_LT(b.gameObject().GetComponent<engine::Image>()->color.r, rest.r);
  // The pointer leaves the button while held, as (400, 400) lies outside its half size of 100 by
  // 50. The release there must cancel the click and still undo the pressed look.
  Move(Px(400, 400));
  Up();
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(b.pressed());
  EXPECT_EQ(b.transform().localScale().x, 1.0f);
  EXPECT_EQ(b.gameObject().GetComponent<engine::Image>()->color, rest);
  // A point near the corner, still inside the 100 by 50 half size, shows that the cancelled press
  // left the button usable.
  Click(Px(-90, 40));
  EXPECT_EQ(clicks, 1);
}

// A hint that goes away at the next touch is that touch's only receiver: the button under
// it hears nothing of the press, whether the hint hides on the press or stays.
TEST_F(Widgets, ACoverTakesThePressThatDismissesItAndTheButtonUnderItHearsNothing) {
  struct Case {
    const char* name;
    bool hideOnPress;
  };
  for (const Case c : {Case{"hides on the press", true}, Case{"stays", false}}) {
    SCOPED_TRACE(c.name);
    engine::GameObject& window = Layer(engine::CanvasLayer::Window);
    int clicks = 0;
    ButtonAt(window, "Card", 0, 0, clicks);
    engine::GameObject& cover = Widget(window, "Hint", 0, 0, 1080, 2248);
    int presses = 0;
    cover.AddComponent<engine::PressCatcher>().AddListener(engine::CallbackKey::Tagged(&presses, nullptr), [&] {
      ++presses;
      if (c.hideOnPress) cover.SetActive(false);
    });
    Click(Px(0, 0));
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(clicks, 0) << "the card was pressed through the cover";
    // The next press is the card's own.
    if (c.hideOnPress) {
      Click(Px(0, 0));
      EXPECT_EQ(clicks, 1);
      EXPECT_EQ(presses, 1);
    }
    window.SetActive(false);
  }
}

TEST_F(Widgets, APressOnAWidgetIsMarkedOverTheUiForThatFrame) {
  int clicks = 0;
  engine::GameObject& layer = Layer(engine::CanvasLayer::Normal);
  ButtonAt(layer, "B", 0, 0, clicks);
  // Both flags start at the opposite of what is expected, so a probe that never ran would fail
  // both checks.
  bool overOnButton = false, overElsewhere = true;
  struct Probe final : engine::Component {
    Probe() : Component(kUpdate) {}
    // The probe is added straight to a scene object and is not part of a template, so it has no
    // copy to offer.
    std::unique_ptr<Component> Clone() const override { return nullptr; }
    void Update() override {
      const engine::Input& in = engine::Engine::Get().input();
      // Sampled just in the frame of the press; the release frame that follows in Click does not
      // overwrite the result. The pointer seen must be set before a press, as it is written
      // through without a check.
      if (in.GetMouseButtonDown(0)) *seen = in.pointerOverUi();
    }
    bool* seen = nullptr;
  };
  // The probe updates after the event system, as the joystick does.
  Probe& probe = e.scene().CreateObject("Probe").AddComponent<Probe>();
  probe.seen = &overOnButton;
  Click(Px(0, 0));
  probe.seen = &overElsewhere;
  // 700 below the centre there is no widget, so the same probe must now read false.
  Click(Px(0, -700));
  EXPECT_TRUE(overOnButton);
  EXPECT_FALSE(overElsewhere);
}

TEST_F(Widgets, InactiveHiddenAndDisabledWidgetsTakeNoPress) {
  int clicks = 0;
  engine::GameObject& layer = Layer(engine::CanvasLayer::Normal);
  engine::Button& b = ButtonAt(layer, "B", 0, 0, clicks);
  // Each state is tried alone: the button is made active again before interactable is cleared, so
  // the second click can be refused for that reason only.
  b.gameObject().SetActive(false);
  Click(Px(0, 0));
  b.gameObject().SetActive(true);
  b.interactable = false;
  Click(Px(0, 0));
  EXPECT_EQ(clicks, 0);
  b.interactable = true;
  b.gameObject().GetComponent<engine::Image>()->raycastTarget = false;
  // Asks the raycast directly instead of clicking. The button is active and interactable again
  // here, so the image's flag alone accounts for the empty result.
  EXPECT_TRUE(engine::UiRaycastAll(e.scene(), {1080, 2248}, Px(0, 0)).empty());
}

TEST_F(Widgets, DraggingAListScrollsItAndDoesNotClickTheRow) {
  engine::GameObject& layer = Layer(engine::CanvasLayer::Window);
  engine::GameObject& view = Widget(layer, "ScrollView", 0, 0, 600, 500);
  auto& scroll = view.AddComponent<engine::ScrollRect>();
  engine::GameObject& viewport = Widget(view, "Viewport", 0, 0, 600, 500);
  engine::GameObject& content = e.scene().CreateObject("Content", &viewport.transform());
  auto& crt = content.AddComponent<engine::RectTransform>();
  // The content spans the viewport's width and hangs from its top edge. Its height starts at zero
  // and comes from the layout group, so it grows downwards as rows are added.
  crt.anchorMin = {0, 1};
  crt.anchorMax = {1, 1};
  crt.pivot = {0.5f, 1};
  crt.sizeDelta = {0, 0};
  content.AddComponent<engine::VerticalLayoutGroup>().spacing = 0;
  int clicks = 0;
  std::vector<engine::Button*> rows;
  for (int i = 0; i < 10; ++i) rows.push_back(&ButtonAt(content, "Row", 0, 0, clicks));
  // Sizes and the scroll range are worked out during a frame; before this step the checks below
  // would read the unlaid list.
  e.StepFrame();
  // 10 rows of 100 with 12 padding at either end.
  EXPECT_FLOAT_EQ(crt.size().y, 1024);
  // The furthest scroll is the content height less the viewport height: 1024 - 500 = 524.
  EXPECT_FLOAT_EQ(scroll.maxOffset(), 524);
  // Rows below the viewport are collapsed and cannot be hit.
  EXPECT_EQ(rows[2]->transform().localScale().x, 1.0f);
  // Row 6 lies 612 to 712 below the content's top, past the 500 of the viewport, while row 2 at
  // 212 to 312 is inside it.
  EXPECT_EQ(rows[6]->transform().localScale().x, 0.0f);

  // The press lands on a row: the viewport's top is at 250, so y = 100 is 150 down the list,
  // within row 1 at 112 to 212. That row must not take the release as a click.
  Down(Px(0, 100));
  Move(Px(0, 160));
  Move(Px(0, 400));
  Up();
  EXPECT_EQ(clicks, 0);
  // The offset follows the whole pointer path, 400 - 100 = 300, including the first short move.
  // The drag also goes on after the pointer has left the viewport at y = 250.
  EXPECT_FLOAT_EQ(scroll.scrollOffset(), 300);
  EXPECT_EQ(rows[0]->transform().localScale().x, 0.0f);
  // With 300 scrolled away, row 6 lies 312 to 412 below the viewport's top and is shown again,
  // while row 0 has passed above it.
  EXPECT_EQ(rows[6]->transform().localScale().x, 1.0f);
  // Held within its ends.
  Down(Px(0, 0));
  Move(Px(0, 2000));
  Up();
  EXPECT_FLOAT_EQ(scroll.scrollOffset(), 524);
  // A press without movement is still a click after earlier drags. It lands 250 + 524 = 774 down
  // the content, on row 7 at 712 to 812.
  Click(Px(0, 0));
  EXPECT_EQ(clicks, 1);
}

// Counts its enable callbacks.
struct EnableCounter final : engine::Component {
  // A clone starts with both counts at zero instead of taking over the original's.
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<EnableCounter>(); }
  void OnEnable() override { ++enables; }
  void OnDisable() override { ++disables; }
  int enables = 0, disables = 0;
};

TEST_F(Widgets, ARowTakenOutOfADestroyedListBeforeTheEndOfTheFrameComesBackWhole) {
  engine::GameObject& layer = Layer(engine::CanvasLayer::Window);
  // The parking place stands outside the panel, so rows moved under it are no longer part of what
  // is being destroyed.
  engine::GameObject& park = e.scene().CreateObject("Park");
  auto list = [&] {
    engine::GameObject& panel = Widget(layer, "Panel", 0, 0, 600, 2000);
    engine::GameObject& content = Widget(panel, "Content", 0, 0, 600, 0);
    content.AddComponent<engine::VerticalLayoutGroup>().spacing = 0;
    return std::pair<engine::GameObject*, engine::GameObject*>{&panel, &content};
  };
  auto [panel, content] = list();
  int clicks = 0;
  std::vector<engine::GameObject*> rows;
  for (int i = 0; i < 3; ++i) rows.push_back(&ButtonAt(*content, "Row", 0, 0, clicks).gameObject());
  EnableCounter& counter = rows[1]->AddComponent<EnableCounter>();
  e.StepFrame();
  // The panel closes; its rows go back to the pool in the same frame, as panels do.
  e.scene().Destroy(*panel);
  for (engine::GameObject* r : rows) {
    r->transform().SetParent(&park.transform(), true);
    r->SetActive(false);
  }
  // The destroyed panel is removed in this frame. Rows that were moved out in time must survive
  // it, although they were its children when Destroy was called.
  e.StepFrame();
  for (engine::GameObject* r : rows) {
    ASSERT_FALSE(r->IsDestroyed());
  }
  // Destroying the list and then switching the row off must add up to one disable, not two.
  EXPECT_EQ(counter.disables, 1);
  // A new list takes them again: each at its own place, each enabled again.
  auto [panel2, content2] = list();
  for (engine::GameObject* r : rows) {
    r->transform().SetParent(&content2->transform(), false);
    r->SetActive(true);
  }
  e.StepFrame();
  // Once when the row was first made and once on its return to an active list.
  EXPECT_EQ(counter.enables, 2);
  for (int i = 0; i < 3; ++i) {
    // The rows get fresh places from the new list: 12 of top padding, then 100 for each row,
    // giving -12, -112 and -212.
    EXPECT_FLOAT_EQ(rows[i]->GetComponent<engine::RectTransform>()->anchoredPosition().y, -12.0f - 100.0f * i);
  }
  // A row destroyed with its list still goes with it.
  engine::GameObject& stays = Widget(*content2, "Stays", 0, 0, 10, 10);
  const engine::GameObjectRef ref(&stays);
  e.scene().Destroy(*panel2);
  // The mark reaches children at once, but the object can still be read until the next frame ends.
  // After that only the ref may be asked, and it tests false.
  EXPECT_TRUE(stays.IsDestroyed());
  e.StepFrame();
  EXPECT_FALSE(ref);
}

TEST_F(Widgets, TheWheelScrollsTheListUnderThePointerOnly) {
  engine::GameObject& layer = Layer(engine::CanvasLayer::Window);
  engine::GameObject& view = Widget(layer, "ScrollView", 0, 0, 600, 500);
  auto& scroll = view.AddComponent<engine::ScrollRect>();
  engine::GameObject& viewport = Widget(view, "Viewport", 0, 0, 600, 500);
  engine::GameObject& content = e.scene().CreateObject("Content", &viewport.transform());
  auto& crt = content.AddComponent<engine::RectTransform>();
  crt.anchorMin = {0, 1};
  crt.anchorMax = {1, 1};
  crt.pivot = {0.5f, 1};
  crt.sizeDelta = {0, 0};
  content.AddComponent<engine::VerticalLayoutGroup>().spacing = 0;
  int clicks = 0;
  std::vector<engine::Button*> rows;
  for (int i = 0; i < 10; ++i) rows.push_back(&ButtonAt(content, "Row", 0, 0, clicks));
  e.StepFrame();
  auto wheel = [&](Vector2 at, float notches) {
    e.input().SetMousePosition(at);
    // The wheel movement is added after the pointer is placed and before the one frame that uses
    // it, so each call counts once, at that point.
    e.input().AddMouseScroll({0, notches});
    e.StepFrame();
  };
  // Turned down over a row: the list moves on and the last rows come into view.
  wheel(Px(0, 100), -3);
  // A notch moves the list by 100, and turning down raises the offset: 3 notches give 300.
  EXPECT_FLOAT_EQ(scroll.scrollOffset(), 300);
  EXPECT_EQ(rows[6]->transform().localScale().x, 1.0f);
  EXPECT_EQ(rows[0]->transform().localScale().x, 0.0f);
  // Held at its end, and up again.
  wheel(Px(0, 100), -10);
  // 300 + 1000 would pass the end, so the offset stops at 524. Turning back by 2 notches then
  // starts from 524 and not from 1300, which gives 324.
  EXPECT_FLOAT_EQ(scroll.scrollOffset(), 524);
  EXPECT_EQ(rows[9]->transform().localScale().x, 1.0f);
  wheel(Px(0, 100), 2);
  EXPECT_FLOAT_EQ(scroll.scrollOffset(), 324);
  // Beside the list it does nothing; no row was clicked.
  wheel(Px(400, 0), -1);
  // x = 400 is outside the view, whose half width is 300.
  EXPECT_FLOAT_EQ(scroll.scrollOffset(), 324);
  EXPECT_EQ(clicks, 0);
}

TEST_F(Widgets, AWidgetTheGameMovedBeforeItsFirstLayoutStaysWhereItWasPut) {
  engine::GameObject& layer = Layer(engine::CanvasLayer::Window);
  engine::GameObject& bar = Widget(layer, "Bar", 0, 500, 600, 100);
  // A template's widget with its own anchored place, made and moved in the same frame.
  engine::GameObject proto("Icon");
  proto.AddComponent<engine::RectTransform>(Vector2{0, 0}).sizeDelta = {50, 50};
  proto.AddComponent<engine::Image>();
  engine::GameObject& icon = e.scene().Instantiate(proto, &bar.transform());
  // Moved through the plain transform before any frame has laid the widget out. The first layout
  // must take this as the new anchored position instead of putting the icon back at the template's
  // (0, 0).
  icon.transform().SetLocalPosition({185, 0, 0});
  // The control: an untouched copy of the same template must keep the template's own place.
  engine::GameObject& still = e.scene().Instantiate(proto, &bar.transform());
  e.StepFrame();
  EXPECT_FLOAT_EQ(icon.transform().localPosition().x, 185);
  EXPECT_FLOAT_EQ(icon.GetComponent<engine::RectTransform>()->anchoredPosition().x, 185);
  // The bar is centred at y = 500, so the icon is at (185, 500) on the canvas. Both are under that
  // point, and the icon, as the bar's child, must come first.
  EXPECT_EQ(engine::UiRaycastAll(e.scene(), engine::RectTransform::ScreenSize(), Px(185, 500)).front().object, &icon);
  EXPECT_FLOAT_EQ(still.transform().localPosition().x, 0);
}

TEST_F(Widgets, TypingIntoAFieldEndsWithReturnOrAClickElsewhere) {
  engine::GameObject& layer = Layer(engine::CanvasLayer::Normal);
  engine::GameObject& g = Widget(layer, "Field", 0, 0, 500, 100);
  engine::GameObject& label = e.scene().CreateObject("Text", &g.transform());
  label.AddComponent<engine::RectTransform>();
  engine::Text& shown = label.AddComponent<engine::Text>();
  auto& field = g.AddComponent<engine::InputField>();
  std::vector<std::string> ended;
  field.AddEndEditListener(engine::CallbackKey::Tagged(&ended, nullptr), [&](const std::string& s) { ended.push_back(s); });

  // A read-only field refuses the focus, so the click has no effect until the flag is cleared.
  field.readOnly = true;
  Click(Px(0, 0));
  EXPECT_FALSE(field.isFocused());
  field.readOnly = false;
  Click(Px(0, 0));
  ASSERT_TRUE(field.isFocused());
  e.input().AddText("天空");
  e.StepFrame();
  e.input().AddText("ab");
  e.StepFrame();
  // The key is held for one frame and released for another, so it counts as one press. It removes
  // one character, the b, from the end.
  e.input().SetKey(engine::KeyCode::Backspace, true);
  e.StepFrame();
  e.input().SetKey(engine::KeyCode::Backspace, false);
  e.StepFrame();
  EXPECT_EQ(field.text(), "天空a");
  e.input().SetKey(engine::KeyCode::Return, true);
  e.StepFrame();
  e.input().SetKey(engine::KeyCode::Return, false);
  EXPECT_FALSE(field.isFocused());
  EXPECT_EQ(shown.text, "天空a");
  // Return reports the finished text exactly once.
  ASSERT_EQ(ended, std::vector<std::string>{"天空a"});

  // Focusing again selects the text: the first key replaces it.
  Click(Px(0, 0));
  e.input().AddText("塔");
  e.StepFrame();
  // The selection was used up by the first character, so this one is appended to it.
  e.input().AddText("楼");
  e.StepFrame();
  // A click on empty space takes the focus away, and the listener gets the text just as it does
  // for Return.
  Click(Px(0, -800));
  EXPECT_FALSE(field.isFocused());
  EXPECT_EQ(ended.back(), "塔楼");
}

TEST_F(Widgets, AButtonOnAWorldCanvasIsClickedThroughTheCameraAndUnderTheScreenUi) {
  engine::GameObject& cam = e.scene().CreateObject("Main Camera");
  cam.transform().SetPosition({0, 0, -10});
  cam.AddComponent<engine::Camera>();
  engine::GameObject& board = e.scene().CreateObject("Board");
  // Shrinks the 200 by 100 board to 2 by 1 world units, a fitting size for a camera 10 units away.
  board.transform().SetLocalScale({0.01f, 0.01f, 0.01f});
  board.AddComponent<engine::Canvas>().worldSpace = true;
  board.AddComponent<engine::RectTransform>().sizeDelta = {200, 100};
  int world = 0, screen = 0;
  ButtonAt(board, "Repair", 0, 0, world);
  // The screen centre, which the camera's axis passes through, as it does through the board's
  // centre.
  Click({540, 1124});
  EXPECT_EQ(world, 1);
  // A screen widget in front of it takes the press instead.
  engine::GameObject& layer = Layer(engine::CanvasLayer::Back);
  // Back is enough to win: a screen canvas comes before the world canvas whatever its layer.
  ButtonAt(layer, "Hud", 0, 0, screen);
  Click({540, 1124});
  EXPECT_EQ(world, 1);
  EXPECT_EQ(screen, 1);
  // Behind the camera nothing is hit.
  layer.SetActive(false);
  // The camera stands at z = -10 and faces the origin, so z = -20 is behind it. The screen layer
  // is off by now and cannot be what stops the click.
  board.transform().SetPosition({0, 0, -20});
  Click({540, 1124});
  EXPECT_EQ(world, 1);
}

TEST_F(Widgets, TheAttentionAnimationRestsWhereItBegan) {
  engine::GameObject& layer = Layer(engine::CanvasLayer::Normal);
  engine::GameObject& g = Widget(layer, "Msg", 0, 0, 100, 100);
  auto& anim = g.AddComponent<engine::UiAnimation>();
  // Nothing drawn: the animation waits.
  for (int i = 0; i < 20; ++i) e.StepFrame();
  EXPECT_EQ(g.transform().localScale().x, 1.0f);
  // From here frames count as drawn, which is what the animation waits for.
  e.SetRenderer(std::make_unique<testing_support::DrawnFrames>());
  for (int i = 0; i < 20; ++i) e.StepFrame();
  EXPECT_NE(g.transform().localScale().x, 1.0f);
  anim.SetEnabled(false);
  // The scale is back as soon as the component is switched off, with no frame in between, so a
  // widget stopped in mid-swing does not stay enlarged or shrunk.
  EXPECT_EQ(g.transform().localScale().x, 1.0f);
  EXPECT_FALSE(anim.playing());
}

}  // namespace

// The program around the loop shows a touch screen's keyboard while the last frame asked for
// text: from the frame a field takes focus until editing ends, however it ends.
TEST_F(Widgets, AFocusedFieldAsksForTextUntilEditingEnds) {
  engine::GameObject& layer = Layer(engine::CanvasLayer::Normal);
  engine::GameObject& g = Widget(layer, "Field", 0, 0, 500, 100);
  engine::GameObject& label = e.scene().CreateObject("Text", &g.transform());
  label.AddComponent<engine::RectTransform>();
  label.AddComponent<engine::Text>();
  auto& field = g.AddComponent<engine::InputField>();
  e.StepFrame();
  EXPECT_FALSE(e.input().textWanted());

  field.readOnly = true;
  Click(Px(0, 0));
  e.StepFrame();
  EXPECT_FALSE(e.input().textWanted()) << "a read-only field takes no typing";
  field.readOnly = false;

  Click(Px(0, 0));
  ASSERT_TRUE(field.isFocused());
  e.StepFrame();
  EXPECT_TRUE(e.input().textWanted());
  e.StepFrame();
  EXPECT_TRUE(e.input().textWanted()) << "asked again every frame while focused";

  // Return ends the edit: the frame after asks no more.
  e.input().SetKey(engine::KeyCode::Return, true);
  e.StepFrame();
  e.input().SetKey(engine::KeyCode::Return, false);
  e.StepFrame();
  EXPECT_FALSE(e.input().textWanted());

  // A field switched off while focused stops asking too.
  Click(Px(0, 0));
  e.StepFrame();
  ASSERT_TRUE(e.input().textWanted());
  g.SetActive(false);
  e.StepFrame();
  EXPECT_FALSE(e.input().textWanted());
}
