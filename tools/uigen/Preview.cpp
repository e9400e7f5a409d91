// Renders each panel template on its own (with a few list rows where it has a list) into
// <out dir>/<Panel>.png through the real window renderer, offscreen, with the texts of the
// text table in one language (zh, the default, or en) and at a window size (default
// 540x1124). For looking at the layouts; the game's own screenshots show them in play.
// Usage: skyperch_uipreview <out dir> [zh|en] [WIDTHxHEIGHT]
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/device/Window.h"
#include "engine/resources/BuiltinComponents.h"
#include "engine/resources/StringTable.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

// Sets up one offscreen engine and window, then reuses them for each panel in a fixed list. Each
// pass clears the scene, lays a plain green ground on a back canvas, instantiates the panel on a
// window canvas above it, fills in sample rows and texts, steps a few frames and saves a PNG. The
// text table has to be loaded and its resolver installed before the first panel is built. Bad
// arguments exit with 2, a missing window or language with 1.
int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: %s <out dir> [zh|en] [WIDTHxHEIGHT]\n", argv[0]);
    return 2;
  }
  // The name is not checked here: one the table has no column for is turned down at the column
  // test below.
  const std::string language = argc >= 3 ? argv[2] : "zh";
  // Exactly half the 1080x2248 reference size, so the default picture keeps the authored
  // proportions.
  int width = 540, height = 1124;
  // Both numbers must convert: "720x1500" sets width and height, while "720" converts only one and
  // exits. The size is the third argument, so a language must be given before it.
  if (argc == 4 && std::sscanf(argv[3], "%dx%d", &width, &height) != 2) {
    std::fprintf(stderr, "bad window size %s\n", argv[3]);
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out);
  engine::RegisterBuiltinComponents();
  engine::EngineOptions eo;
  eo.referenceResolution = {1080, 2248};  // the size the panels are authored for
  engine::Engine e(std::move(eo));
  engine::device::WindowOptions wo;
  wo.offscreen = true;
  wo.audio = false;
  wo.width = width;
  wo.height = height;
  wo.fitDisplay = false;
  const auto devices = engine::device::OpenWindow(e, wo);
  if (!devices) {
    std::fprintf(stderr, "no window\n");
    return 1;
  }
  // The templates' keyed texts in the language asked for.
  std::optional<engine::StringTable> texts;
  if (const auto file = e.resources().LoadText("Texts/Texts")) texts = engine::StringTable::Parse(file->bytes);
  // A table that did not load or parse also becomes -1, so the single test below covers both
  // failures.
  const int column = texts ? texts->Column(language) : -1;
  if (column < 0) {
    std::fprintf(stderr, "no %s texts in the text table\n", language.c_str());
    return 1;
  }
  // The lambda holds texts and column by reference, so both must stay unchanged while panels are
  // built and stepped.
  e.SetTextResolver([&](std::string_view key) -> std::optional<std::string> {
    const std::string* t = texts->Get(key, column);
    // An empty cell counts as no translation, just like an unknown key.
    if (!t || t->empty()) return std::nullopt;
    return *t;
  });
  const char* panels[] = {"PanelMain",     "PanelLoading", "PanelShop",       "PanelMessage",  "PanelRanking",
                          "PanelGameSetting", "PanelFeedback", "PanelAD",      "PanelBrokenTips", "PanelGuidance",
                          "PanelTips",     "PanelVideo",   "PanelQuit",       "PanelAway"};
  const bool english = language == "en";
  for (const char* name : panels) {
    // Objects of the previous panel go first, so nothing of it shows in the next picture.
    e.scene().Clear();
    engine::GameObject& back = e.scene().CreateObject("Back");
    back.AddComponent<engine::Canvas>().layer = engine::CanvasLayer::Back;
    back.AddComponent<engine::RectTransform>();
    engine::GameObject& ground = e.scene().CreateObject("Ground", &back.transform());
    auto& grt = ground.AddComponent<engine::RectTransform>();
    // Anchors at opposite corners with a zero size delta stretch the ground over its whole parent.
    grt.anchorMin = {0, 0};
    grt.anchorMax = {1, 1};
    grt.sizeDelta = {0, 0};
    ground.AddComponent<engine::Image>().color = {0.45f, 0.68f, 0.36f, 1};
    engine::GameObject& layer = e.scene().CreateObject("Layer");
    layer.AddComponent<engine::Canvas>().layer = engine::CanvasLayer::Window;
    layer.AddComponent<engine::RectTransform>();
    const auto t = e.resources().LoadTemplate(std::string("Panel/") + name);
    if (!t) {
      std::fprintf(stderr, "missing %s\n", name);
      // A missing template costs only its own picture; the run goes on and still returns 0.
      continue;
    }
    engine::GameObject& panel = e.Instantiate(*t, &layer.transform());
    // Rows for the lists, and everything hidden at first shown.
    if (engine::Transform* content = panel.transform().Find("Panel/Window/ScrollView/Viewport/Content")) {
      const std::string kind = std::string(name) == "PanelRanking" ? "RankingItem" : "MessageItem";
      for (int i = 0; i < 6; ++i) {
        // Message rows cycle through four templates: six rows give A, B, C, D, A, B.
        const std::string item = kind == "RankingItem" ? kind : kind + static_cast<char>('A' + i % 4);
        if (const auto row = e.resources().LoadTemplate("Pool/" + item)) {
          engine::GameObject& r = e.Instantiate(*row, &content->gameObject().transform());
          // Each label is looked up separately, so a row template may lack some of them, but a
          // node found under one of these names must carry a Text.
          if (engine::Transform* title = r.transform().Find("Title")) {
            title->gameObject().GetComponent<engine::Text>()->text =
                english ? "Thunderstorm broke floors 1200~1234" : "雷暴导致1200~1234楼损坏";
          }
          if (engine::Transform* t1 = r.transform().Find("Txt1")) {
            t1->gameObject().GetComponent<engine::Text>()->text = english ? "Prosperity -34" : "繁荣度:-34";
          }
          if (engine::Transform* t2 = r.transform().Find("Txt2")) {
            t2->gameObject().GetComponent<engine::Text>()->text = english ? "Repair 170000" : "维修金:170000";
          }
          if (engine::Transform* n = r.transform().Find("NickName")) n->gameObject().GetComponent<engine::Text>()->text = "玩家" + std::to_string(i);
        }
      }
    }
    // Only the two panels named below get a sample text here; others with this node keep their
    // own.
    if (engine::Transform* tip = panel.transform().Find("Panel/Window/Text")) {
      if (std::string(name) == "PanelTips") {
        tip->gameObject().GetComponent<engine::Text>()->text =
            english ? "That name has a blocked word. Try another." : "名称含有敏感词,请重新尝试.";
      }
      if (std::string(name) == "PanelVideo") tip->gameObject().GetComponent<engine::Text>()->text = english ? "Reward in 30 s" : "30秒后获得奖励";
    }
    // The frames run after rows and texts are in place, so the shot is taken of the filled panel.
    for (int i = 0; i < 3; ++i) e.StepFrame();
    devices->SaveScreenshot(e.scene(), out / (std::string(name) + ".png"));
  }
  return 0;
}
