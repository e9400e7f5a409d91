// Renaming in the settings against the reference services on loopback, typed as a player
// types: what the server would refuse is said before anything is sent, the field takes no
// more than the server keeps, a name the font cannot show is named as such, and a long
// name stays on its line left of the Edit button.
#include <gtest/gtest.h>

#include "app/server/ReferenceServer.h"
#include "app/server/ServerOptions.h"
#include "engine/ui/InputField.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UiRaycast.h"
#include "game/core/Texts.h"
#include "game/network/MiniGameSingleton.h"
#include "game/network/NetworkConfig.h"
#include "game/ui/PanelGameSetting.h"
#include "panels/PanelFixture.h"

namespace {

using game::MiniGameSingleton;
using game::PanelGameSetting;

const std::string kField = "Panel/middleBG/NickName/InputField";

// A font without the emoji: what the window's CJK font lacks.
class NoEmojiFont final : public engine::TextMeasurer {
 public:
  float Width(std::string_view utf8, float size) override { return estimate_.Width(utf8, size); }
  bool HasGlyph(std::string_view cp) override { return cp != "😀"; }

 private:
  engine::EstimateMeasurer estimate_;
};

class Rename : public paneltest::PanelGame {
 protected:
  void SetUp() override {
    srv = std::make_unique<server::ReferenceServer>(server::ServerSettings{});
    ASSERT_TRUE(srv->Start()) << srv->error();
    game::NetworkConfig::Current() = {};
    game::NetworkConfig::Current().SetAll(srv->baseUrl() + "/");
    game::GameOptions o;
    o.online = true;
    StartPlaying(std::move(o));
    ASSERT_TRUE(WaitFor([] { return MiniGameSingleton::Instance().user_Id != "0011"; }));
    ui().OpenPanel("PanelGameSetting");
    old = MiniGameSingleton::Instance().GetUserName();
  }
  void TearDown() override {
    engine::SetDrawingFont(nullptr);
    session_.reset();
    game::NetworkConfig::Current() = {};
    srv.reset();
  }
  engine::InputField& field() { return *Widget("PanelGameSetting", kField)->GetComponent<engine::InputField>(); }
  void Key(engine::KeyCode k) {
    engine().input().SetKey(k, true);
    Frames(1);
    engine().input().SetKey(k, false);
    Frames(1);
  }
  // Edit, then the keys: text typed (or Backspace for an empty text), then Return.
  void Type(const std::string& text) {
    ASSERT_TRUE(Click("PanelGameSetting", kField + "/Edit"));
    if (text.empty()) {
      Key(engine::KeyCode::Backspace);
    } else {
      engine().input().AddText(text);
      Frames(1);
    }
    EXPECT_EQ(field().text(), text.substr(0, std::min<std::size_t>(text.size(), 96)));
    Key(engine::KeyCode::Return);
  }
  std::string ServerName() {
    const auto p = srv->store().FindPlayer(server::Realm::Gateway, std::stoll(MiniGameSingleton::Instance().user_Id));
    return p && p->name ? *p->name : "";
  }

  std::unique_ptr<server::ReferenceServer> srv;
  std::string old;
  NoEmojiFont font;
};

TEST_F(Rename, WhatTheServerWouldRefuseIsSaidBeforeSending) {
  engine::SetDrawingFont(&font);
  struct Case {
    const char* what;
    std::string typed;
    const char* tip;
  };
  const Case cases[] = {
      {"empty", "", "tip.nameEmpty"},
      {"blank", "   ", "tip.nameEmpty"},
      {"a glyph the font lacks", "砖匠😀", "tip.nameGlyph"},
  };
  const std::string before = ServerName();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Type(c.typed);
    ASSERT_TRUE(WaitFor([&] { return !ui().shownTips().empty() && ui().shownTips().back() == game::TxZh(c.tip); }))
        << "last tip: " << (ui().shownTips().empty() ? "" : ui().shownTips().back());
    // Nothing went to the server; the old name is back in the field, which stays editable.
    Seconds(0.5);
    EXPECT_EQ(ServerName(), before);
    EXPECT_EQ(MiniGameSingleton::Instance().GetUserName(), old);
    EXPECT_EQ(field().text(), old);
    EXPECT_FALSE(ui().GetPanel<PanelGameSetting>()->editorLock());
  }
}

TEST_F(Rename, TheFieldTakesNoMoreThanTheServerKeeps) {
  // 110 letters typed: the first 96 stay, and that name is accepted whole.
  Type(std::string(110, 'a'));
  ASSERT_TRUE(WaitFor([] { return MiniGameSingleton::Instance().GetUserName() == std::string(96, 'a'); }));
  EXPECT_EQ(ServerName(), std::string(96, 'a'));
  EXPECT_EQ(ui().shownTips().back(), "修改名字成功");
  // A three-byte character that would pass the limit is not taken half.
  Seconds(0.3);
  ASSERT_TRUE(Click("PanelGameSetting", kField + "/Edit"));
  engine().input().AddText(std::string(31, 'b') + std::string(22, 'c') + "工工工工工工工工工工工工工工工");
  Frames(1);
  std::string kept = std::string(31, 'b') + std::string(22, 'c');
  for (int i = 0; i < 14; ++i) kept += "工";  // 95 bytes; a fifteenth would make 98
  EXPECT_EQ(field().text(), kept);
}

TEST_F(Rename, ALongNameStaysOnItsLineLeftOfTheEditButton) {
  const std::string longest = [] {
    std::string s;
    for (int i = 0; i < 32; ++i) s += "工";
    return s;
  }();
  for (const bool editing : {true, false}) {
    SCOPED_TRACE(editing ? "while typing" : "once set");
    if (editing) {
      ASSERT_TRUE(Click("PanelGameSetting", kField + "/Edit"));
      engine().input().AddText(longest);
      Frames(1);
    } else {
      Key(engine::KeyCode::Return);
      ASSERT_TRUE(WaitFor([&] { return MiniGameSingleton::Instance().GetUserName() == longest; }));
      Seconds(0.3);
    }
    engine::GameObject* text = Widget("PanelGameSetting", kField + "/Text");
    engine::GameObject* edit = Widget("PanelGameSetting", kField + "/Edit");
    engine::GameObject* label = Widget("PanelGameSetting", "Panel/middleBG/NickName/Label");
    ASSERT_TRUE(text && edit && label);
    const engine::Vector2 screen = engine::RectTransform::ScreenSize();
    engine::Vector2 t0, t1, e0, e1, l0, l1;
    ASSERT_TRUE(engine::UiScreenBox(engine().scene(), screen, *text, t0, t1));
    ASSERT_TRUE(engine::UiScreenBox(engine().scene(), screen, *edit, e0, e1));
    ASSERT_TRUE(engine::UiScreenBox(engine().scene(), screen, *label, l0, l1));
    EXPECT_LE(t1.x, e0.x) << "the name's box reaches under the Edit button";
    EXPECT_TRUE(t1.y <= l0.y || l1.y <= t0.y) << "the name's box reaches the label";
    // What it shows fits that box on one line.
    const auto& t = *text->GetComponent<engine::Text>();
    const engine::UiRect r = text->GetComponent<engine::RectTransform>()->rect();
    engine::EstimateMeasurer m;
    const auto layout = engine::LayoutText(t.text, static_cast<float>(t.fontSize), r.width, r.height, t.alignment, t.wrap,
                                           t.lineSpacing, m);
    EXPECT_EQ(layout.lines.size(), 1u) << t.text;
    for (const auto& line : layout.lines) EXPECT_LE(line.width, r.width + 0.5f) << line.text;
    EXPECT_NE(t.text.find("…"), std::string::npos) << "a cut name says so";
  }
}

TEST(NameProblem, NamesTheFirstThingWrong) {
  NoEmojiFont font;
  engine::SetDrawingFont(&font);
  const std::pair<std::string, const char*> cases[] = {
      {"", "tip.nameEmpty"},
      {" \t ", "tip.nameEmpty"},
      {std::string(96, 'x'), nullptr},
      {std::string(97, 'x'), "tip.nameTooLong"},
      {"砖块大师", nullptr},
      {"😀", "tip.nameGlyph"},
  };
  for (const auto& [name, problem] : cases) {
    const char* got = PanelGameSetting::NameProblem(name);
    EXPECT_STREQ(got ? got : "", problem ? problem : "") << name;
  }
  engine::SetDrawingFont(nullptr);
  // Without a font to ask (headless) every glyph counts as shown.
  EXPECT_EQ(PanelGameSetting::NameProblem("😀"), nullptr);
}

}  // namespace
