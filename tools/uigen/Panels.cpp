/*
 * Builds the game's interface as trees of nodes and writes each tree out as a JSON prefab. Small
 * builders for images, labels, buttons, cards and counters return nodes by value, and a function
 * per panel or pooled item nests them and adjusts the result. Control enters at WritePanels, which
 * first sets the shared text table pointer, since the templates read it through K while they are
 * being built. Write then turns a finished tree into JSON by recursion and stores it. Node names
 * end up in the files as widget names, so renaming or moving a node changes the path by which it
 * is found.
 */
#include "Panels.h"

#include <fstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/resources/StringTable.h"

namespace uigen {
namespace {

using J = nlohmann::ordered_json;

// Colours of the game's interface.
const J kCream = {0.99, 0.96, 0.89, 1};
const J kCard = {1, 1, 1, 1};
const J kHeader = {0.97, 0.56, 0.2, 1};
const J kGreen = {0.31, 0.72, 0.37, 1};
const J kBlue = {0.27, 0.56, 0.9, 1};
const J kRed = {0.89, 0.32, 0.29, 1};
const J kGold = {1, 0.77, 0.2, 1};
const J kInk = {0.25, 0.19, 0.15, 1};
const J kMuted = {0.5, 0.43, 0.38, 1};
const J kWhite = {1, 1, 1, 1};
// The fourth number is the opacity, so at 0.55 the shade darkens what lies behind it without
// hiding it.
const J kDim = {0, 0, 0, 0.55};
const J kPill = {0.13, 0.15, 0.22, 0.78};
const J kRow = {0.97, 0.93, 0.84, 1};

// The text table the templates take their texts from.
const engine::StringTable* g_texts = nullptr;

// A widget's text: the table's Chinese text and its key (the game shows the player's
// language), or a text of its own (numbers, placeholders the game writes over).
struct Str {
  std::string text;
  // Empty for a text of its own; Txt then leaves the "key" field out of the component.
  std::string key;
  // The constructors are implicit on purpose of use: a builder that takes a Str accepts a bare
  // literal such as "0" as well as the result of K.
  Str(const char* t) : text(t) {}
  Str(std::string t) : text(std::move(t)) {}
  Str(std::string t, std::string k) : text(std::move(t)), key(std::move(k)) {}
  // Looks at the text alone. Button relies on this to decide whether it gets a "Text" child at
  // all.
  bool empty() const { return text.empty(); }
};

// A text from the table by key.
Str K(const std::string& key) {
  // Without a table the column is -1 and the text stays null, so a call made before WritePanels
  // sets the pointer ends in the same exception as an unknown key.
  const int zh = g_texts ? g_texts->Column("zh") : -1;
  const std::string* text = g_texts ? g_texts->Get(key, zh) : nullptr;
  // A missing key stops the whole run instead of leaving a blank widget. Nothing here catches the
  // exception, so it leaves through WritePanels, and prefabs written before it stay on disk.
  if (!text) throw std::runtime_error("no text " + key + " in the text table");
  return {*text, key};
}

// A placement in RectTransform terms: x and y are the offset of the pivot from the anchor, and w
// and h are added to the span between the anchors. With equal anchors they are the plain size;
// with stretched ones a negative value shrinks the widget inside its parent. The helpers below
// fill the members by position, so their order must not change.
struct Rect {
  J anchorMin = {0.5, 0.5}, anchorMax = {0.5, 0.5}, pivot = {0.5, 0.5};
  float x = 0, y = 0, w = 100, h = 100;
};

// Placements: centred in the parent, at an edge or corner, or stretched over it.
Rect At(float x, float y, float w, float h) { return {{0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, x, y, w, h}; }
// The pivot stays in the middle, so x and y place the widget's centre, not its corner. The money
// counter, at (230, -90) from the upper left with size 380 by 96, starts 40 from the left (230 -
// 190) and 42 from the top (90 - 48).
Rect Anchored(float ax, float ay, float x, float y, float w, float h) { return {{ax, ay}, {ax, ay}, {0.5, 0.5}, x, y, w, h}; }
// The inset is taken off on both sides, hence the factor of two: an inset of 18 gives a size delta
// of -36.
Rect Stretch(float inset = 0) { return {{0, 0}, {1, 1}, {0.5, 0.5}, 0, 0, -2 * inset, -2 * inset}; }
// The pivot lies on the top edge, so the strip hangs down from the parent's top and a change of
// height moves only its lower edge.
Rect TopStretch(float h) { return {{0, 1}, {1, 1}, {0.5, 1}, 0, 0, 0, h}; }

// A braced pair that starts with a string is read by the JSON library as a name and value, while a
// pair of numbers stays an array. That is why the same braces give an object here and plain arrays
// for the position and size.
J RectJson(const Rect& r) {
  return {{"type", "RectTransform"}, {"anchorMin", r.anchorMin}, {"anchorMax", r.anchorMax}, {"pivot", r.pivot},
          {"anchoredPosition", {r.x, r.y}}, {"sizeDelta", {r.w, r.h}}};
}

// One widget with its subtree, held by value: copying a node copies everything below it, and a
// parent owns its children.
struct Node {
  std::string name;
  Rect rect;
  // Holds no RectTransform; Json adds that one itself. Index 0 is therefore the Image of an image
  // node and the Text of a label, which the panels use when they patch a field afterwards.
  std::vector<J> components;
  std::vector<Node> children;
  bool active = true;

  // The reference points into the children vector, so another Add on the same parent may move the
  // child and leave the reference dangling. Finish a child, its own children and its active flag
  // included, before adding its next sibling.
  Node& Add(Node child) {
    children.push_back(std::move(child));
    return children.back();
  }
  // Returns the node itself, not the component, so calls can be chained.
  Node& With(J component) {
    components.push_back(std::move(component));
    return *this;
  }
  J Json() const {
    J j = {{"name", name}};
    // Written only when false, so a missing "active" field means the widget starts shown.
    if (!active) j["active"] = false;
    J comps = J::array();
    // The placement goes first, ahead of the node's own components. The ordered JSON type keeps
    // the fields in the order they are set here, which keeps the files stable from run to run.
    comps.push_back(RectJson(rect));
    for (const J& c : components) comps.push_back(c);
    j["components"] = comps;
    J kids = J::array();
    for (const Node& c : children) kids.push_back(c.Json());
    j["children"] = kids;
    return j;
  }
};

// Takes pointer hits by default, unlike the Image node builder below, which passes false unless
// told otherwise. Buttons use this default; decoration goes through Image.
J Img(const J& color, const std::string& texture = "", bool raycast = true) {
  J j = {{"type", "Image"}, {"color", color}, {"raycastTarget", raycast}};
  if (!texture.empty()) j["texture"] = texture;
  return j;
}
J Txt(const Str& text, int size, const J& color = kInk, const char* align = "MiddleCenter") {
  J j = {{"type", "Text"}, {"text", text.text}};
  // Both go into the file: the Chinese text as it stands and the key for the player's language.
  if (!text.key.empty()) j["key"] = text.key;
  j["fontSize"] = size;
  j["color"] = color;
  j["alignment"] = align;
  return j;
}
J Btn() { return {{"type", "Button"}}; }
J PressCatcher() { return {{"type", "PressCatcher"}}; }

Node Empty(std::string name, Rect r) { return {std::move(name), r, {}, {}}; }
// Decoration by default: it takes no pointer hits, so an icon on a button does not stand between
// the press and the button. Pass true for a surface that must stop presses.
Node Image(std::string name, Rect r, const J& color, const std::string& texture = "", bool raycast = false) {
  return {std::move(name), r, {Img(color, texture, raycast)}, {}};
}
Node Label(std::string name, Rect r, const Str& text, int size, const J& color = kInk,
           const char* align = "MiddleCenter") {
  return {std::move(name), r, {Txt(text, size, color, align)}, {}};
}
// A coloured button with an optional icon and a label in the child "Text".
Node Button(std::string name, Rect r, const J& color, const Str& label, int size = 44,
            const std::string& icon = "") {
  Node b{std::move(name), r, {Img(color), Btn()}, {}};
  // Up to 1.3 times as wide as high counts as square and stacks icon over label; anything wider
  // sets them side by side. A 200 by 200 button is stacked, one of 460 by 130 is not.
  const bool square = r.w <= r.h * 1.3f;
  if (!icon.empty()) {
    if (label.empty()) {
      // With no label the icon has the button to itself and takes 72% of the shorter side, about
      // 89 on a 124 by 124 button.
      const float s = std::min(r.w, r.h) * 0.72f;
      b.Add(Image("Icon", At(0, 0, s, s), kWhite, icon));
    } else if (square) {
      // Icon above, label below.
      const float s = r.h * 0.52f;
      // On a 200 by 200 button the icon is 104 wide and sits 28 above the middle, while the label
      // gets a band 64 high centred 64 below it.
      b.Add(Image("Icon", At(0, r.h * 0.14f, s, s), kWhite, icon));
    } else {
      const float s = r.h * 0.6f;
      // The icon's left edge lies 18 in from the button's left edge, whatever its size: half its
      // width plus 18 is the centre.
      b.Add(Image("Icon", Anchored(0, 0.5, s * 0.5f + 18, 0, s, s), kWhite, icon));
    }
  }
  if (!label.empty()) {
    if (!icon.empty() && square) {
      b.Add(Label("Text", At(0, -r.h * 0.32f, r.w - 12, r.h * 0.32f), label, size, kWhite));
    } else {
      // Moves the label right to clear the icon and narrows it by twice the shift, so its right
      // edge stays 8 from the button's. At 460 by 130 the icon spans 18 to 96, the shift is 48,
      // and the label is 348 wide, from 104 to 452.
      const float shift = icon.empty() ? 0 : r.h * 0.3f + 9;
      b.Add(Label("Text", At(shift, 0, r.w - 2 * shift - 16, r.h), label, size, kWhite));
    }
  }
  return b;
}
// The empty label makes this an icon-only button, so the font size of 0 is never used. Panels
// whose widget is spelled "btnClose" rename the node after the call.
Node Close(Rect r) { return Button("BtnClose", r, kRed, "", 0, "UI/Cross"); }
// A full-screen shade that also keeps presses from reaching what lies below.
Node Shade() { return Image("Shade", Stretch(), kDim, "", true); }
// A white card with a coloured header strip and a title.
Node Card(std::string name, Rect r, const Str& title) {
  // The card's own image takes pointer hits, so a press on bare card stops there and does not
  // reach the shade or whatever lies behind.
  Node c = Image(std::move(name), r, kCream, "", true);
  c.Add(Image("Header", TopStretch(130), kHeader));
  // The same rectangle as the header strip, so the title is centred on it. Close buttons on cards
  // are placed to match this height of 130.
  c.Add(Label("Title", {{0, 1}, {1, 1}, {0.5, 1}, 0, 0, 0, 130}, title, 58, kWhite));
  return c;
}
Node Root(const std::string& name) { return Empty(name, Stretch()); }
// A counter: an icon tile and its number in the child "Text".
Node Counter(std::string name, Rect r, const std::string& icon, const J& bg = kPill) {
  Node c = Image(std::move(name), r, bg);
  // The icon is 16 less than the counter's height. At 380 by 96 it is 80 wide and spans 14 to 94
  // from the left.
  c.Add(Image("Icon", Anchored(0, 0.5, r.h * 0.5f + 6, 0, r.h - 16, r.h - 16), kWhite, icon));
  // Stretched with the counter, then shifted and narrowed to clear the icon: at 380 by 96 it runs
  // from 106 to 370. It is added last, and the floor counter depends on that when it takes the
  // last child as its text.
  c.Add(Label("Text", {{0, 0}, {1, 1}, {0.5, 0.5}, r.h * 0.5f, 0, -r.h - 20, 0}, "0", 46, kWhite, "MiddleLeft"));
  return c;
}
// The field holds two labels over the same area, "Text" for what is typed and "Placeholder" for
// the hint. Callers that restyle a field loop over its children and expect only these two, each
// with its Text component at index 0.
Node Input(std::string name, Rect r, const Str& placeholder, int size = 40, bool readOnly = false) {
  Node f{std::move(name), r, {Img(kWhite), {{"type", "InputField"}, {"readOnly", readOnly}}}, {}};
  f.Add(Label("Text", Stretch(18), "", size, kInk, "MiddleLeft"));
  f.Add(Label("Placeholder", Stretch(18), placeholder, size, kMuted, "MiddleLeft"));
  return f;
}

// The HUD.
Node MainPanel(bool) {
  Node root = Root("PanelMain");
  Node& p = root.Add(Empty("Panel", Stretch()));
  // The joystick sits in the lower middle; it takes no pointer hits (the joystick reads
  // the pointer itself and ignores presses that land on buttons).
  Node& rocker = p.Add(Empty("Rocker", {{0, 0}, {0, 0}, {0, 0}, 0, 0, 0, 0}));
  // The parent is a point without size at the screen's lower left corner, so these offsets count
  // from that corner: 540 is the middle of the 1080 wide reference screen.
  Node& out = rocker.Add(Image("OutImg", {{0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, 540, 420, 260, 260}, {1, 1, 1, 0.35}, "UI/Round"));
  out.Add(Image("ClickInImg", At(0, 0, 120, 120), {1, 1, 1, 0.8}, "UI/Round"));

  p.Add(Counter("MoneyLabel", Anchored(0, 1, 230, -90, 380, 96), "UI/Coin"));
  p.Add(Counter("FlourishLabel", Anchored(0, 1, 230, -200, 380, 96), "UI/Star"));
  // The floor under construction: bricks laid of the floor's slots.
  Node& progress = p.Add(Counter("FloorProgress", Anchored(0, 1, 190, -310, 300, 96), "UI/Brick"));
  // The last child is the counter's "Text" label and component 0 its Text. The smaller size suits
  // the narrower counter, which leaves 184 for a text such as "0/146".
  progress.children.back().components[0]["fontSize"] = 40;
  progress.children.back().components[0]["text"] = "0/146";

  p.Add(Button("btnSetting", Anchored(1, 1, -90, -90, 124, 124), kBlue, "", 0, "UI/Gear"));
  p.Add(Button("btnRanking", Anchored(1, 1, -90, -234, 124, 124), {0.55, 0.38, 0.85, 1}, "", 0, "UI/Trophy"));
  Node& msg = p.Add(Button("btnMessage", Anchored(1, 1, -90, -378, 124, 124), kHeader, "", 0, "UI/Envelope"));
  // Added switched off, so the button rests until something enables the animation.
  msg.With({{"type", "UiAnimation"}, {"enabled", false}});
  Node& red = msg.Add(Image("Red", Anchored(1, 1, -10, -10, 40, 40), kRed, "UI/Round"));
  // The badge starts hidden; its node is in the file so that it only needs to be switched on.
  red.active = false;
  p.Add(Button("BtnCamvas", Anchored(1, 1, -90, -522, 124, 124), {0.35, 0.4, 0.5, 1}, "", 0, "UI/Camera"));

  // The disaster bar, in the counters' column below them (clear of the buttons at any
  // width), on its own dark backing so it reads on any sky; the game shows it from the
  // level disasters begin at. Its label and countdown sit inside the backing.
  Node& dis = p.Add(Image("Disaster", Anchored(0, 1, 270, -440, 460, 124), kPill));
  dis.active = false;
  dis.Add(Label("Label", {{0, 1}, {0, 1}, {0, 1}, 22, -6, 290, 50}, K("hud.disaster"), 32, kWhite, "MiddleLeft"));
  dis.Add(Label("Count", {{1, 1}, {1, 1}, {1, 1}, -22, -6, 130, 50}, "", 32, kGold, "MiddleRight"));
  dis.Add(Image("Line", At(0, -26, 380, 8), {1, 1, 1, 0.5}));
  // Starts at the left end of the line: the line runs from -190 to 190 and the mark is centred at
  // -185.
  dis.Add(Image("Mark", At(-185, -26, 14, 50), kRed));
  dis.Add(Empty("Group", At(0, -26, 440, 76)));
  // Hangs below the bar, outside its backing: the backing ends 62 below its middle and the picture
  // begins 80 below. As a child of the bar it shows only while the bar does.
  Node& cur = dis.Add(Image("CurDis", At(0, -190, 220, 220), kWhite, "Panel/Disaster/A2"));
  cur.active = false;

  // The three buttons on the right are stacked by their centres at 560, 820 and 1050. Each is 200
  // high, which leaves gaps of 60 and 30, so a larger button needs new positions as well.
  Node& stairs = p.Add(Button("btnStairs", Anchored(1, 0, -130, 820, 200, 200), kGreen, K("hud.stairs"), 40, "UI/Stairs"));
  stairs.active = false;
  Node& super = p.Add(Button("btnSuperStairs", Anchored(1, 0, -130, 1050, 200, 200), kHeader, K("hud.superStairs"), 40, "UI/Rocket"));
  super.active = false;
  p.Add(Button("btnTen", Anchored(1, 0, -130, 560, 200, 200), kBlue, K("hud.ten"), 40, "UI/Ten"));
  Node& store = p.Add(Button("btnVantor", Anchored(0, 0, 130, 820, 180, 180), kGold, K("hud.store"), 40, "UI/Film"));
  store.active = false;

  // Debug buttons (shown with --debug).
  // Clear of the disaster bar's arrival picture above and the store button below, also in
  // the shorter layout of a landscape window.
  p.Add(Button("BtnMoney", Anchored(0, 0.5, 380, 80, 220, 100), {0.45, 0.45, 0.5, 1}, K("hud.debugMoney"), 36));
  // The debug column starts at x 270 (380 - 110), while the store button ends at 220, so the two
  // stay apart even where their heights overlap.
  p.Add(Button("BtnResetFloor", Anchored(0, 0.5, 380, -40, 220, 100), {0.45, 0.45, 0.5, 1}, K("hud.debugFloor"), 36));
  p.Add(Button("BtnDeleteAtAll", Anchored(0, 0.5, 380, -160, 220, 100), {0.45, 0.45, 0.5, 1}, K("hud.debugWipe"), 36));
  p.Add(Input("InputField", Anchored(0, 0.5, 380, -280, 220, 100), K("hud.debugFloorHint"), 36));

  // The three disaster tints cover the whole screen but take no pointer hits, so the buttons and
  // joystick still work while one is shown.
  Node& a = p.Add(Image("DisasterA", Stretch(), {0.55, 0.7, 0.85, 0.35}));
  a.active = false;
  a.Add(Image("Swirl", At(0, 300, 700, 700), {1, 1, 1, 0.35}, "Panel/Disaster/A1"));
  Node& b = p.Add(Image("DisasterB", Stretch(), {0.15, 0.12, 0.3, 0.45}));
  b.active = false;
  b.Add(Image("Bolt", At(-200, 500, 500, 500), {1, 1, 1, 0.5}, "Panel/Disaster/B1"));
  Node& d = p.Add(Image("DisasterD", Stretch(), {0.9, 0.35, 0.15, 0.3}));
  d.active = false;
  d.Add(Image("Rock", At(200, 500, 600, 600), {1, 1, 1, 0.6}, "Panel/Disaster/D1"));
  return root;
}

Node Loading() {
  Node root = Root("PanelLoading");
  // The cover takes no presses: the joystick may be held while it hands over.
  Node& p = root.Add(Image("Panel", Stretch(), {0.42, 0.7, 0.95, 1}));
  p.Add(Image("Sun", At(0, 640, 360, 360), {1, 0.86, 0.4, 1}, "UI/Round"));
  p.Add(Image("Tower", Anchored(0.5, 0, 0, 330, 260, 660), {0.93, 0.6, 0.38, 1}));
  // Six floor lines, 110 apart, with centres from 100 to 650. The tower is 660 high from the
  // screen's bottom edge, so the top line still lies on it.
  for (int i = 0; i < 6; ++i) {
    p.Add(Image("Floor" + std::to_string(i), Anchored(0.5, 0, 0, 100 + 110.0f * static_cast<float>(i), 280, 14),
                {0.75, 0.42, 0.26, 1}));
  }
  p.Add(Label("Title", At(0, 300, 1000, 160), K("game.name"), 120, kWhite));
  p.Add(Label("Sub", At(0, 170, 1000, 80), K("loading.sub"), 48, {1, 1, 1, 0.9}));
  p.Add(Image("BarBg", At(0, 40, 700, 36), {1, 1, 1, 0.4}));
  p.Add(Label("Text", At(0, -30, 800, 70), K("loading.text"), 44, kWhite));
  return root;
}

Node Tips() {
  Node root = Root("PanelTips");
  Node& p = root.Add(Empty("Panel", Stretch()));
  // Room for two lines.
  Node& w = p.Add(Image("Window", At(0, 380, 900, 190), kPill));
  w.Add(Label("Text", Stretch(24), "", 44, kWhite));
  return root;
}

Node Guidance() {
  Node root = Root("PanelGuidance");
  // The cover takes the touch that closes it: nothing under it is pressed as well.
  Node& p = root.Add(Image("Panel", Stretch(), kDim, "", true));
  // The catcher needs the panel's image to take pointer hits, which is what the last argument
  // above asks for.
  p.With(PressCatcher());
  // Not built with Card, whose image would take the press. This window lets it through to the
  // panel, so a touch on the window closes the guidance too.
  Node& w = p.Add(Image("Window", At(0, 200, 900, 520), kCream));
  w.Add(Image("Header", TopStretch(120), kHeader));
  w.Add(Label("Title", {{0, 1}, {1, 1}, {0.5, 1}, 0, 0, 0, 120}, K("guidance.title"), 54, kWhite));
  w.Add(Label("Text", At(0, -40, 820, 300), K("guidance.text"), 42));
  p.Add(Image("Hand", At(0, -240, 200, 200), kWhite, "UI/Hand"));
  p.Add(Label("Hint", At(0, -420, 900, 80), K("guidance.hint"), 44, kWhite));
  return root;
}

// The first steps in words, above the scene's middle where the builder and the bricks are
// not; it takes no presses. Gone by floor 5, before a disaster icon could show there.
Node FirstSteps() {
  Node root = Root("PanelFirstSteps");
  Node& p = root.Add(Empty("Panel", Stretch()));
  Node& w = p.Add(Image("Window", At(0, 560, 640, 130), kPill));
  w.Add(Label("Text", Stretch(16), K("steps.bricks"), 36, kWhite));
  return root;
}

Node BrokenTips() {
  Node root = Root("PanelBrokenTips");
  Node& p = root.Add(Empty("Panel", Stretch()));
  p.Add(Shade());
  Node& w = p.Add(Card("Window", At(0, 200, 880, 620), K("broken.title")));
  w.Add(Image("Icon", At(0, 90, 180, 180), kWhite, "UI/Hammer"));
  w.Add(Label("Text", At(0, -70, 780, 120), K("broken.text"), 42));
  w.Add(Button("btnGoFixed", At(0, -220, 420, 120), kGreen, K("broken.go"), 48, "UI/Hammer"));
  // 65 is half the header's height of 130, so the cross is centred on the strip, with 22 between
  // it and the card's right edge. The other cards use the same offsets.
  Node close = Close(Anchored(1, 1, -70, -65, 96, 96));
  close.name = "btnClose";
  w.Add(close);
  return root;
}

// While you were away: the replay's progress bar, then what happened, over everything.
Node Away() {
  Node root = Root("PanelAway");
  Node& p = root.Add(Empty("Panel", Stretch()));
  p.Add(Shade());
  Node& w = p.Add(Card("Window", At(0, 120, 900, 1080), K("away.title")));
  w.Add(Image("Icon", At(0, 300, 200, 200), kWhite, "UI/Clock"));
  Node& bar = w.Add(Image("Bar", At(0, 130, 760, 56), {0.86, 0.81, 0.72, 1}));
  bar.Add(Image("Fill", Stretch(), kGreen));
  w.Add(Label("Time", At(0, 50, 780, 70), "", 40, kMuted));
  Node& facts = w.Add(Empty("Summary", At(0, -170, 780, 340)));
  // Each row pairs the widget's name with the key of its caption. The loop below runs to a fixed
  // 5, so a new row needs the count, and the height of "Summary", changed with it.
  const char* rows[][2] = {{"Floors", "away.floors"},
                           {"Money", "away.money"},
                           {"Prosperity", "away.prosperity"},
                           {"Disasters", "away.disasters"},
                           {"Broken", "away.broken"}};
  for (int i = 0; i < 5; ++i) {
    // Rows are 68 apart and 64 high. The fifth is centred at -306 and ends at -338, just inside
    // the summary's height of 340.
    Node row = Empty(rows[i][0], Anchored(0.5, 1, 0, -34 - 68.0f * static_cast<float>(i), 780, 64));
    row.Add(Label("Name", Anchored(0, 0.5, 200, 0, 400, 64), K(rows[i][1]), 40, kInk, "MiddleLeft"));
    row.Add(Label("Value", Anchored(1, 0.5, -190, 0, 380, 64), "0", 40, kHeader, "MiddleRight"));
    facts.Add(std::move(row));
  }
  // The summary and the OK button start hidden while the bar and the skip button show, which is
  // the state during the replay.
  facts.active = false;
  w.Add(Button("btnSkip", Anchored(0.5, 0, 0, 110, 460, 120), kBlue, K("away.skip"), 46));
  // Takes exactly the place of the skip button, so only one of the two should be active at a time.
  Node ok = Button("btnOk", Anchored(0.5, 0, 0, 110, 460, 120), kGreen, K("away.ok"), 46);
  ok.active = false;
  w.Add(std::move(ok));
  return root;
}

Node AdPanel() {
  Node root = Root("PanelAD");
  Node& p = root.Add(Empty("Panel", Stretch()));
  p.Add(Shade());
  Node& w = p.Add(Card("Window", At(0, 200, 880, 720), K("ad.title")));
  w.Add(Image("Coin", At(-170, 110, 170, 170), kWhite, "UI/Coin"));
  w.Add(Label("GetMoneyTxt", At(135, 110, 430, 120), "x1000", 72, kHeader, "MiddleLeft"));
  w.Add(Label("Text", At(0, -60, 780, 100), K("ad.text"), 42));
  w.Add(Button("BtnGet", At(0, -230, 460, 130), kGreen, K("ad.get"), 46, "UI/Film"));
  w.Add(Close(Anchored(1, 1, -70, -65, 96, 96)));
  return root;
}

// The shop takes the upper part of the screen only: the builder walks out of the shop zone
// with the joystick below it.
Node Shop() {
  Node root = Root("PanelShop");
  // The card is itself the "Panel" and there is no shade, so the rest of the screen stays open to
  // presses. It spans 170 to 1350 below the top edge, which leaves 898 free at the reference
  // height of 2248.
  Node& p = root.Add(Card("Panel", Anchored(0.5, 1, 0, -760, 1000, 1180), K("shop.title")));
  p.Add(Close(Anchored(1, 1, -70, -65, 96, 96)));
  p.Add(Counter("MoneyLabel", Anchored(0, 1, 200, -65, 320, 84), "UI/Coin"));
  Node& recruit = p.Add(Empty("Recruit", Anchored(0.5, 1, 0, -420, 1000, 520)));
  recruit.Add(Label("Title", Anchored(0.5, 1, 0, -30, 900, 60), K("shop.recruit"), 44, kMuted));
  const char* persons[] = {"BtnPersonA", "BtnPersonB", "BtnPersonC"};
  for (int i = 0; i < 3; ++i) {
    // The whole card is the button, with its own set of children, so it is put together by hand
    // instead of with Button. Centres at -315, 0 and 315 with a width of 290 leave gaps of 25.
    Node item{persons[i], At(-315.0f + 315.0f * static_cast<float>(i), -40, 290, 420), {Img(kCard), Btn()}, {}};
    item.Add(Image("Icon", At(0, 120, 140, 140), kWhite, "UI/Worker"));
    item.Add(Label("Level", At(0, 20, 260, 56), "Lv.0", 40, kHeader));
    item.Add(Label("Speed", At(0, -34, 260, 48), K("shop.speedSample"), 34, kInk));
    item.Add(Label("Brick", At(0, -82, 260, 48), K("shop.bricksSample"), 34, kInk));
    Node& price = item.Add(Image("Price", At(0, -160, 250, 76), kGreen));
    price.Add(Image("Coin", At(-90, 0, 56, 56), kWhite, "UI/Coin"));
    // A child of the card and not of the "Price" tile, so its offset counts from the card's
    // middle. It has to be moved by hand if the tile moves.
    item.Add(Label("TxtMoney", At(25, -160, 170, 76), "500", 40, kWhite));
    // Covers the icon and reaches the card's top edge, and it starts shown, so a card looks locked
    // until the game hides this node.
    Node& lock = item.Add(Image("Lock", At(0, 120, 290, 180), {0.2, 0.2, 0.25, 0.6}));
    lock.Add(Image("Icon", At(-60, 0, 100, 100), kWhite, "UI/Lock"));
    lock.Add(Label("Text", At(50, 0, 150, 56), K("shop.locked"), 36, kWhite));
    recruit.Add(std::move(item));
  }
  Node& science = p.Add(Empty("Science", Anchored(0.5, 1, 0, -930, 1000, 420)));
  science.Add(Label("Title", Anchored(0.5, 1, 0, -20, 900, 60), K("shop.science"), 44, kMuted));
  const char* skills[] = {"BtnSkillsA", "BtnSkillsB", "BtnSkillsC"};
  const char* skillNames[] = {"shop.skillStairs", "shop.skillDefense", "shop.skillEarnings"};
  const char* skillIcons[] = {"UI/Stairs", "UI/Lock", "UI/Coin"};
  for (int i = 0; i < 3; ++i) {
    // Unlike the recruit cards, this card is no button and takes no hits; only "BtnBuy" inside it
    // can be pressed.
    Node item = Image(skills[i], At(-315.0f + 315.0f * static_cast<float>(i), -30, 290, 330), kCard);
    item.Add(Image("Tile", At(-80, 100, 96, 96), kBlue));
    // Added after the blue tile so that it is drawn over it; 76 against 96 leaves a border of 10.
    item.Add(Image("Icon", At(-80, 100, 76, 76), kWhite, skillIcons[i]));
    item.Add(Label("Name", At(50, 100, 180, 56), K(skillNames[i]), 36, kInk));
    item.Add(Label("Level", At(0, 30, 260, 50), "Lv.0", 38, kHeader));
    item.Add(Label("Text", At(0, -24, 260, 50), "+0.0%", 36, kInk));
    Node& buy = item.Add(Button("BtnBuy", At(0, -110, 250, 80), kGreen, "1000", 40, "UI/Coin"));
    (void)buy;
    science.Add(std::move(item));
  }
  // The first-time hint lies over the whole screen and takes the press that dismisses it,
  // so that press never reaches a card (or the joystick) under it.
  Node& hint = p.Add(Image("Guidance", {{0, 0}, {1, 1}, {0.5, 0.5}, 0, 0, 12000, 12000}, {0, 0, 0, 0.6}, "", true));
  // The hint is a child of the card, so its stretched rectangle adds 12000 to the card's 1000 by
  // 1180. That carries it 6000 past each edge and over the whole screen, wherever the card lies.
  hint.With(PressCatcher());
  hint.active = false;
  // The offset of -315 matches the first column of cards, so the hand lies on the first recruit
  // card.
  hint.Add(Image("Hand", At(-315, -10, 160, 160), kWhite, "UI/Hand"));
  hint.Add(Label("Text", At(0, 260, 900, 200), K("shop.hint"), 44, kWhite));
  return root;
}

Node Message() {
  Node root = Root("PanelMessage");
  Node& p = root.Add(Empty("Panel", Stretch()));
  p.Add(Shade());
  Node& w = p.Add(Card("Window", At(0, -20, 980, 1640), K("message.title")));
  w.Add(Close(Anchored(1, 1, -70, -65, 96, 96)));
  // The list leaves room at the bottom for the collect-all button.
  Node& sv = w.Add(Node{"ScrollView", {{0, 0}, {1, 1}, {0.5, 0.5}, 0, -5, -40, -330},
                        {Img({0.94, 0.89, 0.79, 1}), {{"type", "ScrollRect"}}}, {}});
  // Fully transparent, yet it takes pointer hits, so the gaps between the list's items belong to
  // the list as well.
  Node& vp = sv.Add(Image("Viewport", Stretch(10), {0, 0, 0, 0}, "", true));
  // The braces nest as the component list, one component and its name and value pairs; dropping a
  // level changes what is built. The content starts with no height and is pinned at the top, so it
  // grows downward.
  vp.Add(Node{"Content", TopStretch(0), {{{"type", "VerticalLayoutGroup"}, {"spacing", 14}}}, {}});
  Node& empty = w.Add(Label("Empty", At(0, 100, 800, 200), K("message.empty"), 44, kMuted));
  empty.active = false;
  // The button reaches 140 above the card's lower edge. The list is 330 shorter than the card and
  // moved down by 5, so it ends 160 above that edge and the two stay 20 apart.
  Node& all = w.Add(Button("BtnCollectAll", Anchored(0.5, 0, 0, 85, 520, 110), kGreen, K("message.collectAll"), 44, "UI/Coin"));
  all.active = false;
  // The counter the coins fly to, above the window.
  Node& money = p.Add(Counter("MoneyLabel", Anchored(0.5, 1, 0, -110, 380, 96), "UI/Coin"));
  // An empty node that only marks a place, here inside the coin icon, which spans 14 to 94 from
  // the counter's left.
  money.Add(Empty("Point", Anchored(0, 0.5, 48, 0, 10, 10)));
  return root;
}

Node Ranking() {
  Node root = Root("PanelRanking");
  Node& p = root.Add(Empty("Panel", Stretch()));
  p.Add(Shade());
  Node& w = p.Add(Card("Window", At(0, 0, 980, 1800), K("ranking.title")));
  w.Add(Close(Anchored(1, 1, -70, -65, 96, 96)));
  const J medals[] = {{1, 0.84, 0.3, 1}, {0.85, 0.87, 0.9, 1}, {0.9, 0.66, 0.45, 1}};
  const char* names[] = {"One", "Two", "Three"};
  for (int i = 0; i < 3; ++i) {
    // The three rows end 588 below the card's top (520 + 68). They are separate nodes with fixed
    // names, outside the scrolling list.
    Node row = Image(names[i], Anchored(0.5, 1, 0, -220 - 150.0f * static_cast<float>(i), 920, 136), medals[i]);
    row.Add(Image("Medal", Anchored(0, 0.5, 80, 0, 90, 90), kWhite, "UI/Round"));
    row.Add(Label("Ranking", Anchored(0, 0.5, 80, 0, 90, 90), std::to_string(i + 1), 40, kInk));
    row.Add(Label("NickName", Anchored(0, 0.5, 390, 0, 420, 100), K("ranking.vacant"), 42, kInk, "MiddleLeft"));
    row.Add(Label("Score", Anchored(1, 0.5, -130, 0, 220, 100), "0", 42, kInk, "MiddleRight"));
    w.Add(std::move(row));
  }
  // On the card of 1800 the list is 1000 high and centred 210 below the middle. It starts 610
  // below the top, clear of the third row, and ends 190 above the bottom, clear of the player's
  // own row, which reaches 170.
  Node& sv = w.Add(Node{"ScrollView", {{0, 0}, {1, 1}, {0.5, 0.5}, 0, -210, -40, -800},
                        {Img({0.94, 0.89, 0.79, 1}), {{"type", "ScrollRect"}}}, {}});
  Node& vp = sv.Add(Image("Viewport", Stretch(10), {0, 0, 0, 0}, "", true));
  vp.Add(Node{"Content", TopStretch(0), {{{"type", "VerticalLayoutGroup"}, {"spacing", 10}}}, {}});
  Node me = Image("MySelf", Anchored(0.5, 0, 0, 100, 920, 140), kHeader);
  me.Add(Label("Ranking", Anchored(0, 0.5, 80, 0, 120, 100), "-", 42, kWhite));
  me.Add(Label("NickName", Anchored(0, 0.5, 390, 0, 420, 100), K("ranking.me"), 42, kWhite, "MiddleLeft"));
  me.Add(Label("Score", Anchored(1, 0.5, -130, 0, 220, 100), "0", 42, kWhite, "MiddleRight"));
  w.Add(std::move(me));
  return root;
}

// A switch row: an icon, a name, the switch button and its on and off marks.
Node Switch(const std::string& name, float y, const Str& label, const std::string& icon, const std::string& btn,
            float h = 130) {
  Node row = Empty(name, At(0, y, 800, h));
  row.Add(Image("Icon", Anchored(0, 0.5, 70, 0, 96, 96), kBlue, icon));
  row.Add(Label("Name", Anchored(0, 0.5, 280, 0, 260, 100), label, 46, kInk, "MiddleLeft"));
  // Invisible, but its image takes pointer hits by Img's default, so it catches the press for
  // whichever mark is shown.
  row.Add(Node{btn, Anchored(1, 0.5, -120, 0, 200, 90), {Img({0, 0, 0, 0}), Btn()}, {}});
  // Both marks fill the same rectangle as the button, with the knob at the right for on and at the
  // left for off. Both are written as active, so the one that does not apply has to be hidden at
  // run time.
  Node on = Image("openImg", Anchored(1, 0.5, -120, 0, 200, 90), kGreen);
  on.Add(Image("Knob", Anchored(1, 0.5, -45, 0, 76, 76), kWhite, "UI/Round"));
  on.Add(Label("Text", Anchored(0, 0.5, 55, 0, 90, 80), K("settings.on"), 38, kWhite));
  Node off = Image("closeImg", Anchored(1, 0.5, -120, 0, 200, 90), {0.7, 0.7, 0.72, 1});
  off.Add(Image("Knob", Anchored(0, 0.5, 45, 0, 76, 76), kWhite, "UI/Round"));
  off.Add(Label("Text", Anchored(1, 0.5, -55, 0, 90, 80), K("settings.off"), 38, kWhite));
  // The marks lie under the button, which takes the presses.
  row.children.insert(row.children.begin() + 2, std::move(off));
  // Inserted second at the same index, so it lands before the off mark. The final order is icon,
  // name, on, off, button. The settings panel reaches the name as child 1, so that place has to
  // hold.
  row.children.insert(row.children.begin() + 2, std::move(on));
  return row;
}

Node GameSetting() {
  Node root = Root("PanelGameSetting");
  Node& p = root.Add(Empty("Panel", Stretch()));
  p.Add(Shade());
  Node& w = p.Add(Card("middleBG", At(0, 40, 920, 1680), K("settings.title")));
  Node close = Close(Anchored(1, 1, -70, -65, 96, 96));
  close.name = "btnClose";
  w.Add(close);
  // Music and sound: the switch and, between its name and the switch, the volume.
  for (auto [row, y, label, icon, btn] : {std::tuple{"musicIcon", 650.0f, "settings.music", "UI/Note", "btnMusic"},
                                          std::tuple{"soundIcon", 530.0f, "settings.sound", "UI/Speaker", "btnSound"}}) {
    // The rows of this panel are 120 high and their centres 120 apart, from 650 down to 170, so
    // they touch without overlapping.
    Node& r = w.Add(Switch(row, y, K(label), icon, btn, 120));
    // Child 1 is the name label from Switch. It shrinks to span 150 to 300, which makes room for
    // the slider from 310 to 530; the switch begins at 580.
    r.children[1].rect = Anchored(0, 0.5, 225, 0, 150, 100);
    // The invisible image gives the slider an area to be pressed and dragged, taller than the thin
    // track drawn in it.
    Node vol{"Volume", Anchored(0, 0.5, 420, 0, 220, 80), {Img({0, 0, 0, 0}, "", true), {{"type", "Slider"}, {"value", 1}}}, {}};
    vol.Add(Image("Track", At(0, 0, 220, 16), {0.8, 0.78, 0.75, 1}));
    vol.Add(Image("Fill", At(0, 0, 220, 16), kGreen));
    // Track, fill and handle are drawn for the starting value of 1: the fill is as wide as the
    // track and the handle sits at its right end, 110 from the middle. Its outer half reaches 556,
    // still short of the switch.
    vol.Add(Image("Handle", At(110, 0, 52, 52), kWhite, "UI/Round"));
    r.Add(std::move(vol));
  }
  w.Add(Switch("awayIcon", 410, K("settings.away"), "UI/Clock", "btnAway", 120));
  w.Add(Switch("fullIcon", 290, K("settings.fullscreen"), "UI/Film", "btnFull", 120));
  // The language: each name in its own script, so a player finds theirs in either.
  Node& lang = w.Add(Empty("langIcon", At(0, 170, 800, 120)));
  Node& glyph = lang.Add(Image("Icon", Anchored(0, 0.5, 70, 0, 96, 96), kBlue));
  // The literal has to reach the JSON library as UTF-8, because dumping any other encoding throws.
  glyph.Add(Label("Text", Stretch(), "文A", 40, kWhite));
  lang.Add(Label("Name", Anchored(0, 0.5, 260, 0, 220, 100), K("settings.language"), 46, kInk, "MiddleLeft"));
  // The two buttons span 385 to 215 and 205 to 15 from the row's right edge, a gap of 10. The
  // English one is wider, so their centres are not evenly placed.
  lang.Add(Button("btnChinese", Anchored(1, 0.5, -300, 0, 170, 90), kGreen, K("settings.chinese"), 38));
  lang.Add(Button("btnEnglish", Anchored(1, 0.5, -110, 0, 190, 90), kGreen, K("settings.english"), 38));
  // Below the card's middle, which stays bare card (a press there ends an edit).
  Node& nick = w.Add(Empty("NickName", At(0, -100, 800, 240)));
  nick.Add(Label("Label", Anchored(0, 1, 110, -30, 220, 60), K("settings.nickname"), 40, kMuted, "MiddleLeft"));
  Node& field = nick.Add(Input("InputField", At(0, 10, 800, 110), K("settings.nicknameHint"), 44, true));
  // The name keeps to one line left of the Edit button; a long one is cut with an ellipsis.
  for (Node& part : field.children) {
    // The left inset of 18 stays, and the right side gives way to the button: in the 800 wide
    // field the text runs from 18 to 650 and the button begins at 670.
    part.rect = {{0, 0}, {1, 1}, {0.5, 0.5}, -66, 0, -168, -36};
    part.components[0]["wrap"] = false;
  }
  // Added only after the loop above, which would otherwise give this button the labels' rectangle
  // and set "wrap" on its image.
  field.Add(Button("Edit", Anchored(1, 0.5, -70, 0, 120, 90), kBlue, K("settings.rename"), 34));
  nick.Add(Label("userId", Anchored(0, 0, 200, 20, 400, 60), "ID:", 36, kMuted, "MiddleLeft"));
  w.Add(Button("btnDefault", At(0, -300, 700, 110), kBlue, K("settings.default"), 44, "UI/Camera"));
  w.Add(Button("btnFeedback", At(0, -425, 700, 110), kHeader, K("settings.feedback"), 44, "UI/Envelope"));
  w.Add(Button("btnUserAgreement", At(-180, -550, 340, 100), {0.55, 0.5, 0.47, 1}, K("settings.agreement"), 38));
  // Together with its neighbour it spans -350 to 350, the width of the buttons above, with 20
  // between the two.
  w.Add(Button("btnPrivacyPolicy", At(180, -550, 340, 100), {0.55, 0.5, 0.47, 1}, K("settings.privacy"), 38));
  w.Add(Label("Version", At(0, -670, 800, 60), K("game.name"), 34, kMuted));
  return root;
}

// The placeholder of a rewarded video on the desktop: it covers the screen, so nothing
// below can be pressed while it plays, and counts down to the reward.
Node Video() {
  Node root = Root("PanelVideo");
  Node& p = root.Add(Image("Panel", Stretch(), {0.05, 0.05, 0.08, 0.92}, "", true));
  p.Add(Image("Film", At(0, 260, 260, 260), kWhite, "UI/Film"));
  p.Add(Label("Title", At(0, 50, 900, 100), K("video.title"), 64, kWhite));
  Node& w = p.Add(Image("Window", At(0, -110, 520, 120), kPill));
  w.Add(Label("Text", Stretch(10), "", 48, kGold));
  return root;
}

// Asked before the game quits from the HUD.
Node Quit() {
  Node root = Root("PanelQuit");
  Node& p = root.Add(Empty("Panel", Stretch()));
  p.Add(Shade());
  Node& w = p.Add(Card("Window", At(0, 100, 840, 560), K("quit.title")));
  w.Add(Label("Text", At(0, 20, 760, 120), K("quit.text"), 46));
  w.Add(Button("BtnCancel", At(-190, -170, 320, 120), kBlue, K("quit.cancel"), 46));
  w.Add(Button("BtnQuit", At(190, -170, 320, 120), kRed, K("quit.quit"), 46));
  return root;
}

Node Feedback() {
  Node root = Root("PanelFeedback");
  // Shade and window hang directly from the root here, with no "Panel" node between, so paths in
  // this panel are one step shorter than in the other dialogs.
  root.Add(Shade());
  Node& w = root.Add(Card("window", At(0, 100, 940, 1200), K("feedback.title")));
  Node close = Close(Anchored(1, 1, -70, -65, 96, 96));
  close.name = "btnClose";
  w.Add(close);
  w.Add(Label("TitleLabel", Anchored(0.5, 1, 0, -200, 840, 60), K("feedback.titleLabel"), 40, kMuted, "MiddleLeft"));
  w.Add(Input("title", Anchored(0.5, 1, 0, -290, 840, 110), K("feedback.titleHint")));
  w.Add(Label("DescLabel", Anchored(0.5, 1, 0, -390, 840, 60), K("feedback.descLabel"), 40, kMuted, "MiddleLeft"));
  Node desc = Input("description", Anchored(0.5, 1, 0, -640, 840, 420), K("feedback.descHint"));
  // A tall field should fill from its upper left corner, so both the text and the hint lose the
  // vertical centring that Input gives them.
  for (Node& c : desc.children) c.components[0]["alignment"] = "UpperLeft";
  w.Add(std::move(desc));
  w.Add(Button("btnSubmit", Anchored(0.5, 0, 0, 120, 460, 120), kGreen, K("feedback.submit"), 48));
  return root;
}

// Pooled items.
Node MessageItem(char kind) {
  const std::string name = std::string("MessageItem") + kind;
  Node item = Image(name, At(0, 0, 900, 210), kCard, "", true);
  // Centre of the text column: 500 wide, it runs from -260 to 240 in the item. The widest picture
  // ends at -275 and the button starts at 250, so moving this value eats into one of the two gaps.
  const float textX = -10;
  if (kind == 'A') item.Add(Image("Image", Anchored(0, 0.5, 100, 0, 150, 150), kWhite, "Panel/Disaster/A3"));
  if (kind == 'B') item.Add(Image("Badge", Anchored(0, 0.5, 100, 0, 130, 130), kGreen, "UI/Worker"));
  if (kind == 'C') item.Add(Image("Badge", Anchored(0, 0.5, 100, 0, 130, 130), kRed, "UI/Worker"));
  if (kind == 'D') item.Add(Image("Badge", Anchored(0, 0.5, 100, 0, 130, 130), kGold, "UI/Trophy"));
  // The texts run from the picture to the button; a title may take two lines.
  item.Add(Label("Title", At(textX, 40, 500, 110), "", 40, kInk, "MiddleLeft"));
  // The two small texts split the title's width in half, 250 each, and meet at the column's
  // centre.
  item.Add(Label("Txt1", At(textX - 125, -50, 250, 56), "", 32, kMuted, "MiddleLeft"));
  item.Add(Label("Txt2", At(textX + 125, -50, 250, 56), "", 32, kHeader, "MiddleLeft"));
  const char* labels[] = {"message.repair", "message.collect", "message.video", "message.collect"};
  const J colors[] = {kBlue, kGreen, kHeader, kGreen};
  // The kind has to be 'A' to 'D', since it indexes both tables without a check. 'C' gives 2: the
  // video label on the header colour.
  const int i = kind - 'A';
  item.Add(Button("Button", Anchored(1, 0.5, -110, 0, 180, 100), colors[i], K(labels[i]), 40));
  return item;
}

Node RankingItem() {
  Node row = Image("RankingItem", At(0, 0, 900, 116), kCard, "", true);
  // The columns use the same offsets as the player's own row in the ranking panel, so that
  // numbers, names and scores line up. The sample rank is 4 because the first three places have
  // rows of their own.
  row.Add(Label("Ranking", Anchored(0, 0.5, 80, 0, 120, 100), "4", 40, kInk));
  row.Add(Label("NickName", Anchored(0, 0.5, 390, 0, 420, 100), "", 40, kInk, "MiddleLeft"));
  row.Add(Label("Score", Anchored(1, 0.5, -130, 0, 220, 100), "0", 40, kInk, "MiddleRight"));
  return row;
}

// Creates the folders as needed and replaces an existing file. A file that cannot be opened gives
// false, while a folder that cannot be created, or a text that is not valid UTF-8, throws.
bool Write(const std::filesystem::path& file, const Node& node) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file);
  out << node.Json().dump(1) << "\n";
  return static_cast<bool>(out);
}

}  // namespace

bool WritePanels(const std::filesystem::path& root, const engine::StringTable& texts) {
  // Has to come before the first template, since K throws without a table. Only the address is
  // kept, so the table stays the caller's and must live at least as long as this call.
  g_texts = &texts;
  const std::filesystem::path panel = root / "Panel";
  bool ok = true;
  // Write stands to the left of the && so that it still runs after an earlier failure. With the
  // operands swapped, the first failed file would stop the rest from being written.
  ok = Write(panel / "PanelMain.prefab", MainPanel(false)) && ok;
  ok = Write(panel / "PanelLoading.prefab", Loading()) && ok;
  ok = Write(panel / "PanelTips.prefab", Tips()) && ok;
  ok = Write(panel / "PanelGuidance.prefab", Guidance()) && ok;
  ok = Write(panel / "PanelFirstSteps.prefab", FirstSteps()) && ok;
  ok = Write(panel / "PanelBrokenTips.prefab", BrokenTips()) && ok;
  ok = Write(panel / "PanelAD.prefab", AdPanel()) && ok;
  ok = Write(panel / "PanelAway.prefab", Away()) && ok;
  ok = Write(panel / "PanelShop.prefab", Shop()) && ok;
  ok = Write(panel / "PanelMessage.prefab", Message()) && ok;
  ok = Write(panel / "PanelRanking.prefab", Ranking()) && ok;
  ok = Write(panel / "PanelGameSetting.prefab", GameSetting()) && ok;
  ok = Write(panel / "PanelFeedback.prefab", Feedback()) && ok;
  ok = Write(panel / "PanelVideo.prefab", Video()) && ok;
  ok = Write(panel / "PanelQuit.prefab", Quit()) && ok;
  const std::filesystem::path pool = root / "Pool";
  // These letters must stay within the range that MessageItem's tables cover.
  for (char k : {'A', 'B', 'C', 'D'}) ok = Write(pool / (std::string("MessageItem") + k + ".prefab"), MessageItem(k)) && ok;
  ok = Write(pool / "RankingItem.prefab", RankingItem()) && ok;
  // Simple items need no function of their own: a single image node is the whole prefab.
  ok = Write(pool / "FlyMoney.prefab", Image("FlyMoney", At(0, 0, 64, 64), kWhite, "UI/Coin")) && ok;
  ok = Write(pool / "DisasterIcon.prefab", Image("DisasterIcon", At(0, 0, 72, 72), kWhite, "Panel/Disaster/A1")) && ok;
  return ok;
}

}  // namespace uigen
