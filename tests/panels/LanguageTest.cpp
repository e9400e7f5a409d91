// The game in Chinese and in English: the text table against the templates, the choice
// of language at start-up, the settings switch pressed like a player, tips and toasts, and
// every panel's texts inside their boxes in both languages at the smallest window.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

#include "engine/core/Log.h"
#include "engine/resources/BuiltinComponents.h"
#include "game/core/MainMono.h"
#include "game/core/Texts.h"
#include "engine/ui/Image.h"
#include "game/economy/DataManager.h"
#include "game/economy/GoldHandle.h"
#include "game/resources/hotfix/HotFixMono.h"
#include "game/ui/PanelAway.h"
#include "game/ui/PanelTips.h"
#include "game/ui/PanelVideo.h"
#include "panels/PanelFixture.h"
#include "panels/TextFit.h"
#include "support/TempDir.h"

#if defined(__SANITIZE_ADDRESS__)
// fontconfig keeps its configuration until exit; the fit checks' font opens it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }
#endif

namespace {

using game::Language;
using game::Texts;

// Every keyed text of a template, by path.
void CollectKeyed(engine::GameObject& g, const std::string& where, std::vector<std::pair<std::string, const engine::Text*>>& out) {
  // Texts without a key are skipped because they have no row in the table. The path grows with
  // each level, so a failure names the exact node.
  if (const engine::Text* t = g.GetComponent<engine::Text>(); t && !t->key.empty()) out.push_back({where + "/" + g.name(), t});
  for (engine::Transform* c : g.transform().children()) CollectKeyed(c->gameObject(), where + "/" + g.name(), out);
}

// The templates whose keyed texts are compared with the table. A new template is not covered until
// it is added here.
const char* const kTemplates[] = {
    "Panel/PanelMain",     "Panel/PanelLoading",  "Panel/PanelShop",      "Panel/PanelMessage",
    "Panel/PanelRanking",  "Panel/PanelGameSetting", "Panel/PanelFeedback", "Panel/PanelAD",
    "Panel/PanelBrokenTips", "Panel/PanelGuidance", "Panel/PanelTips",    "Panel/PanelVideo",
    "Panel/PanelQuit",     "Pool/MessageItemA",   "Pool/MessageItemB",    "Pool/MessageItemC",
    "Pool/MessageItemD",   "Pool/RankingItem",    "Scenes/StartScene",    "Map/Map0",
    "Panel/PanelAway",     "Panel/PanelFirstSteps",
};

TEST(TextTable, EveryKeyHasBothLanguagesAndTheTemplatesCarryTheChineseText) {
  // The templates are instantiated below with components such as Text, so the component types are
  // registered first.
  engine::RegisterBuiltinComponents();
  engine::Engine e;
  Texts texts;
  ASSERT_TRUE(texts.Load(e.resources()));
  const engine::StringTable& table = *texts.table();
  for (const std::string& key : table.keys()) {
    EXPECT_FALSE(texts.In(key, Language::Chinese).empty()) << key;
    // The English cell is read from the table itself. A lookup through Texts falls back to the
    // Chinese text when the cell is empty, which would hide a missing translation.
    EXPECT_FALSE(table.Get(key, table.Column("en"))->empty()) << key << " has no English text";
  }
  std::set<std::string> used;
  for (const char* path : kTemplates) {
    const auto t = e.resources().LoadTemplate(path);
    ASSERT_TRUE(t) << path;
    engine::GameObject& g = e.scene().Instantiate(t->root());  // unresolved: the template's own texts
    std::vector<std::pair<std::string, const engine::Text*>> keyed;
    CollectKeyed(g, path, keyed);
    for (const auto& [where, text] : keyed) {
      // Get returns null for a key that the table lacks. The assertion stops here, before the text
      // is compared.
      ASSERT_NE(table.Get(text->key, 0), nullptr) << where << " names " << text->key << ", not in the table";
      // The Chinese text stands both in the template and in the table, so an edit to one must be
      // made in the other as well.
      EXPECT_EQ(text->text, texts.Chinese(text->key)) << where;
      used.insert(text->key);
    }
    // Removed at once so that the scene does not fill up with one template after another.
    e.scene().DestroyImmediate(g);
  }
  // Every fixed text of the screens is keyed; the table's other keys are built in code.
  for (const char* key : {"game.name", "start.start", "hud.ten", "shop.hint", "settings.english", "world.repair"}) {
    EXPECT_TRUE(used.count(key)) << key;
  }
}

TEST(TextTable, FormatsFillTheNumbersInEitherLanguage) {
  engine::Engine e;
  Texts texts;
  // Each row is key, Chinese and English, separated by tabs, under a header row. The rows "only"
  // and "odd" leave the English cell empty to reach the fallback.
  ASSERT_TRUE(texts.LoadText("key\tzh\ten\nmsg\t{0}~{1}楼\tfloors {0}~{1}\nonly\t仅中文\t\nodd\t{1}{x}{9}\t\n"));
  EXPECT_EQ(texts.Format("msg", {"3", "7"}), "3~7楼");
  // An unknown key comes back as itself, so a missing row shows on screen as its key and not as a
  // blank.
  EXPECT_EQ(texts.Get("missing"), "missing");
  texts.SetLanguage(Language::English);
  EXPECT_EQ(texts.Format("msg", {"3", "7"}), "floors 3~7");
  EXPECT_EQ(texts.Get("only"), "仅中文") << "an empty English cell falls back to the Chinese text";
  // Places count from zero, so {1} takes the second argument, "b". {x} is no number and {9} lies
  // beyond the two arguments, so both are left as written.
  EXPECT_EQ(texts.Format("odd", {"a", "b"}), "b{x}{9}") << "unknown places stay as they are";
  EXPECT_EQ(texts.Display("仅中文"), "仅中文");
  // Display goes the other way round: it takes a Chinese text, finds its row and gives the text of
  // the current language. A text that is in no row passes through unchanged.
  EXPECT_EQ(texts.Display("{0}~{1}楼"), "floors {0}~{1}");
  EXPECT_EQ(texts.Display("不在表里"), "不在表里");
}

TEST(Locale, ChineseForZhInTheFirstSetVariable) {
  struct Case {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    Language want;
  };
  // The variables are asked in the order LC_ALL, LC_MESSAGES, LANG, and the first one with a value
  // decides alone. With de_DE in LC_ALL the result is English although both others name Chinese.
  // No value at all also means English.
  const Case cases[] = {
      {nullptr, nullptr, "zh_CN.UTF-8", Language::Chinese},
      {nullptr, nullptr, "zh_TW", Language::Chinese},
      {nullptr, nullptr, "en_US.UTF-8", Language::English},
      {nullptr, nullptr, "C.UTF-8", Language::English},
      {nullptr, nullptr, nullptr, Language::English},
      {"", "zh_CN.UTF-8", "en_GB", Language::Chinese},   // an empty LC_ALL does not count
      {"de_DE", "zh_CN.UTF-8", "zh_CN", Language::English},
      {nullptr, "en_US", "zh_CN", Language::English},
  };
  for (const Case& c : cases) {
    // The lookup is passed in as a function, so the cases run without touching the environment of
    // the test process.
    const auto env = [&c](const char* name) -> const char* {
      const std::string n = name;
      return n == "LC_ALL" ? c.lcAll : n == "LC_MESSAGES" ? c.lcMessages : n == "LANG" ? c.lang : nullptr;
    };
    EXPECT_EQ(Texts::FromLocale(env), c.want) << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-")
                                               << " " << (c.lang ? c.lang : "-");
  }
}

TEST(Amounts, ChineseFormsStayAndEnglishUsesThousands) {
  // W stands for 10000 and Y for 100000000, with at most two decimals and no trailing zeros: 12345
  // / 10000 = 1.2345 reads 1.23W. 99999999 would round to 10000W, so it moves up to 1Y. Negative
  // amounts stay plain.
  const std::pair<std::int32_t, const char*> chinese[] = {
      {0, "0"}, {9999, "9999"}, {10000, "1W"}, {15000, "1.5W"}, {12345, "1.23W"}, {99999999, "1Y"},
      {123456789, "1.23Y"}, {250000000, "2.5Y"}, {-5, "-5"}};
  // The unit is chosen after rounding. 999499 gives 999.50 thousand and reads 999.5K, while 999996
  // would round to 1000K and so reads 1M. The largest 32-bit value must still fit a unit, and
  // negative amounts are not shortened, even at -20000.
  const std::pair<std::int32_t, const char*> english[] = {
      {0, "0"},           {999, "999"},         {1000, "1K"},         {1500, "1.5K"},       {12340, "12.34K"},
      {999499, "999.5K"}, {999996, "1M"},       {1000000, "1M"},      {2500000, "2.5M"},    {999990000, "999.99M"},
      {999996000, "1B"},  {2147483647, "2.15B"}, {-5, "-5"},          {-20000, "-20000"}};
  for (const auto& [v, text] : chinese) EXPECT_EQ(game::GoldHandle::ChineseAmount(v), text) << v;
  for (const auto& [v, text] : english) EXPECT_EQ(game::GoldHandle::EnglishAmount(v), text) << v;
}

// The fit check itself finds what it is there to find.
TEST(TextFit, CatchesWideTallAndCutTexts) {
  engine::EstimateMeasurer m;  // CJK one size wide, the rest half
  // Returns the number of problems found for one text at size 20 and one pixel per unit. A Latin
  // letter is then 10 wide and a CJK character 20.
  auto check = [&m](const char* text, float w, float h, bool wrap = true) {
    engine::Text t;
    t.text = text;
    t.fontSize = 20;
    t.wrap = wrap;
    return paneltest::CheckText(t, w, h, m, 1.0f).size();
  };
  // Four letters of 10 fill the width of 40 exactly, as do two CJK characters of 20 on the next
  // line; a fifth letter needs 50. A height of 24 holds one line, and 48 holds two.
  EXPECT_EQ(check("Shop", 40, 24), 0u);
  EXPECT_EQ(check("商店", 40, 24), 0u);
  EXPECT_GT(check("Shops", 40, 24), 0u) << "a word cut over two lines";
  EXPECT_GT(check("商店商店", 40, 24), 0u) << "a second line below the box";
  EXPECT_EQ(check("商店商店", 40, 48), 0u);
  EXPECT_GT(check("Shops", 40, 48, false), 0u) << "one line wider than the box";
  EXPECT_EQ(check("Big shop", 40, 48), 0u) << "a break at the space";
}

class Languages : public paneltest::PanelGame {
 protected:
  // An empty first argument means that no language is forced, which leaves the choice to the store
  // and then to the locale given here. The amounts are large enough to read differently in each
  // language: 123456 is 12.35W or 123.46K.
  game::GameOptions In(std::optional<Language> forced, Language locale = Language::Chinese) {
    game::GameOptions o = With({{"MyMoney", 123456}, {"MyParameter1", 20000}});
    o.language = forced;
    o.localeLanguage = locale;
    return o;
  }
};

TEST_F(Languages, ForcedBeatsStoredBeatsTheLocale) {
  StartPlaying(In(std::nullopt, Language::English));
  EXPECT_EQ(Texts::Instance().language(), Language::English) << "nothing stored: the locale's";
  EXPECT_EQ(TextOf("PanelMain", "Panel/btnTen/Text"), "+10");
  EXPECT_EQ(TextOf("PanelMain", "Panel/MoneyLabel/Text"), "123.46K");
  engine().store().SetString("Language", "zh");
  // The session must end before the next one starts on the same data folder, from which it reads
  // the stored language.
  session_.reset();
  StartPlaying(In(std::nullopt, Language::English));
  EXPECT_EQ(Texts::Instance().language(), Language::Chinese) << "the stored choice wins over the locale";
  EXPECT_EQ(TextOf("PanelMain", "Panel/btnTen/Text"), "十层");
  EXPECT_EQ(TextOf("PanelMain", "Panel/MoneyLabel/Text"), "12.35W");
  session_.reset();
  // The store still holds "zh" from before and the locale is Chinese too, so only the forced value
  // can give English.
  StartPlaying(In(Language::English, Language::Chinese));
  EXPECT_EQ(Texts::Instance().language(), Language::English) << "--lang wins over the stored choice";
  EXPECT_EQ(engine().store().GetString("Language"), "zh") << "a forced language is not stored";
}

TEST_F(Languages, TheSettingsSwitchChangesTheScreenAtOnceAndIsStored) {
  StartPlaying(In(std::nullopt));
  ui().OpenPanel("PanelShop");
  // The shop stays open beneath the settings, so the switch can be checked on the panel in front,
  // on one behind it and on the HUD.
  ui().OpenPanel("PanelGameSetting");
  Frames(1);
  ASSERT_EQ(TextOf("PanelGameSetting", "Panel/middleBG/Title"), "设置");
  const std::string shopBricks = "Panel/Recruit/BtnPersonA/Brick";
  ASSERT_EQ(TextOf("PanelShop", shopBricks), "搬砖：10");
  std::vector<std::string> logged;
  // The sink writes into a local vector by reference, so it is removed below before that vector
  // goes out of scope.
  const int sink = engine::Log::AddSink([&](engine::LogLevel, std::string_view t) { logged.emplace_back(t); });

  ASSERT_TRUE(Click("PanelGameSetting", "Panel/middleBG/langIcon/btnEnglish"));
  EXPECT_EQ(engine().store().GetString("Language"), "en");
  EXPECT_EQ(TextOf("PanelGameSetting", "Panel/middleBG/Title"), "Settings");
  EXPECT_EQ(TextOf("PanelGameSetting", "Panel/middleBG/musicIcon/Name"), "Music");
  EXPECT_EQ(TextOf("PanelMain", "Panel/btnTen/Text"), "+10") << "panels below switch too";
  EXPECT_EQ(TextOf("PanelMain", "Panel/MoneyLabel/Text"), "123.46K");
  EXPECT_EQ(TextOf("PanelMain", "Panel/FlourishLabel/Text"), "20K");
  EXPECT_EQ(TextOf("PanelShop", shopBricks), "Carries 10") << "texts built in code are written again";
  EXPECT_EQ(TextOf("PanelShop", "Panel/Recruit/BtnPersonA/Speed"), "Speed +0%");
  EXPECT_EQ(TextOf("PanelShop", "Panel/MoneyLabel/Text"), "123.46K");
  // The colours are compared by green minus red: the chosen button is clearly tinted green, and
  // the other has the two nearly equal.
  auto* english = Widget("PanelGameSetting", "Panel/middleBG/langIcon/btnEnglish")->GetComponent<engine::Image>();
  auto* chinese = Widget("PanelGameSetting", "Panel/middleBG/langIcon/btnChinese")->GetComponent<engine::Image>();
  EXPECT_GT(english->color.g - english->color.r, 0.2f) << "the language in use stands out";
  EXPECT_LT(std::fabs(chinese->color.g - chinese->color.r), 0.05f);
  // A tip shows in English and is logged (and kept) in Chinese.
  ui().ShowTips(game::TxZh("tip.renamed"));
  EXPECT_EQ(TextOf("PanelTips", "Panel/Window/Text"), "Name changed");
  // The list of shown tips keeps the Chinese text whatever language the screen is in, so code that
  // reads it does not depend on the language.
  EXPECT_EQ(ui().shownTips().back(), "修改名字成功");
  // Set directly instead of through the settings button, which shows that the change of language
  // alone refreshes a tip already on screen.
  Texts::Instance().SetLanguage(Language::Chinese);
  EXPECT_EQ(TextOf("PanelTips", "Panel/Window/Text"), "修改名字成功") << "a tip on screen switches too";
  Texts::Instance().SetLanguage(Language::English);
  EXPECT_NE(std::find(logged.begin(), logged.end(), "修改名字成功"), logged.end());
  engine::Log::RemoveSink(sink);
  // A panel opened later comes in English from its template.
  ui().OpenPanel("PanelFeedback");
  EXPECT_EQ(TextOf("PanelFeedback", "window/btnSubmit/Text"), "Submit");
  ui().HidePanel("PanelFeedback");
  Frames(1);

  ASSERT_TRUE(Click("PanelGameSetting", "Panel/middleBG/langIcon/btnChinese"));
  EXPECT_EQ(engine().store().GetString("Language"), "zh");
  EXPECT_EQ(TextOf("PanelGameSetting", "Panel/middleBG/Title"), "设置");
  EXPECT_EQ(TextOf("PanelShop", shopBricks), "搬砖：10");
  EXPECT_EQ(TextOf("PanelMain", "Panel/MoneyLabel/Text"), "12.35W");

  // The stored choice holds at the next start, whatever the locale.
  ASSERT_TRUE(Click("PanelGameSetting", "Panel/middleBG/langIcon/btnEnglish"));
  // The screen was left in English and this start names a Chinese locale, so the English label
  // after it can only come from the store.
  session_.reset();
  StartPlaying(In(std::nullopt, Language::Chinese));
  EXPECT_EQ(TextOf("PanelMain", "Panel/btnTen/Text"), "+10");
}

TEST_F(Languages, TextsCodeHasWrittenOverKeepWhatCodeWrote) {
  StartPlaying(In(std::nullopt));
  ui().OpenPanel("PanelRanking");
  engine::Text* name = Widget("PanelRanking", "Panel/Window/One/NickName")->GetComponent<engine::Text>();
  // Makes sure that the label still holds its template text, or the overwrite below would prove
  // nothing.
  ASSERT_EQ(name->text, "虚位以待");
  name->text = "砖块大师";  // as an answer from the leaderboard writes it
  Texts::Instance().SetLanguage(Language::English);
  EXPECT_EQ(name->text, "砖块大师");
  // The untouched label beside it does switch, which shows that the language change reached this
  // panel and passed over only the overwritten text.
  EXPECT_EQ(TextOf("PanelRanking", "Panel/Window/Two/NickName"), "Open spot");
}

// Every panel, filled as in play, in one language at the smallest window.
class EveryPanel : public Languages, public ::testing::WithParamInterface<Language> {
 protected:
  void SetUp() override {
    // Also sets realFont_, which is false when no suitable font was found and the widths are only
    // estimates; the failure messages then say so.
    measurer_ = paneltest::MakeMeasurer(&realFont_);
    // Messages of every kind with long numbers, the longest disaster name first.
    std::ofstream out(dir_.path() / "msgData.json");
    // Written before any session starts, so that the message panel finds these four rows in the
    // data folder.
    out << R"({"list":[)"
        << R"({"Type":0,"Icon":1,"MsgNum1":1200,"MsgNum2":1234,"Broken":34,"Busy":-34,"Money":170000,"num":0},)"
        << R"({"Type":1,"Icon":0,"MsgNum1":999,"MsgNum2":0,"Broken":0,"Busy":999,"Money":9990,"num":0},)"
        << R"({"Type":2,"Icon":0,"MsgNum1":340,"MsgNum2":0,"Broken":0,"Busy":-340,"Money":0,"num":0},)"
        << R"({"Type":3,"Icon":0,"MsgNum1":1200,"MsgNum2":0,"Broken":0,"Busy":0,"Money":1200000,"num":0}]})";
  }
  game::GameOptions Filled() {
    // High values make the number labels long, since a box that holds these also holds the shorter
    // ones of early play.
    game::GameOptions o = With({{"MyMoney", 1234567}, {"CurLevel", 1234}, {"PersonA", 25}, {"PersonB", 1},
                                {"StairsSpeed", 100}, {"Earnings", 12}, {"MyParameter1", 98765}});
    o.language = GetParam();
    o.debugKeys = true;  // the debug buttons too
    return o;
  }
  void Expect(engine::GameObject* root, const std::string& what) {
    // This assertion leaves only this helper, so the test goes on with the other panels after a
    // missing one.
    ASSERT_NE(root, nullptr) << what;
    // Drawn at the smallest window's pixel size and at the window's first size.
    for (const int height : {paneltest::kSmallestHeight, 1124}) {
      // The layout is 2248 units high, so the scale follows from the window height: 1124 pixels
      // give 0.5 pixels per unit.
      const float pixelsPerUnit = static_cast<float>(height) / 2248.0f;
      const auto found = paneltest::CheckTexts(*root, *measurer_, pixelsPerUnit);
      EXPECT_TRUE(found.empty()) << what << " in " << Texts::Code(GetParam()) << " at " << height << " px"
                                 << (realFont_ ? "" : " (estimated widths)") << ":\n" << paneltest::Describe(found);
    }
  }
  void ExpectPanel(const std::string& name) {
    // One frame lets a panel that was just opened or changed settle before its texts are measured.
    Frames(1);
    const game::BasePanel* p = ui().GetPanelNamed(name);
    Expect(p ? p->gameObject() : nullptr, name);
  }
  std::unique_ptr<engine::TextMeasurer> measurer_;
  bool realFont_ = false;
};

TEST_P(EveryPanel, EveryTextFitsItsBox) {
  if (!realFont_) std::printf("no CJK font here: widths are estimated\n");
  // StartGame and not StartPlaying, because the loading panel has to be measured before the HUD
  // takes its place.
  StartGame(Filled());
  engine().app().screen = {paneltest::kSmallestWidth, paneltest::kSmallestHeight, 160};
  ExpectPanel("PanelLoading");
  Seconds(1.3);
  ExpectPanel("PanelFirstSteps");
  for (const char* name : {"PanelMain", "PanelShop", "PanelMessage", "PanelRanking", "PanelGameSetting",
                           "PanelFeedback", "PanelAD", "PanelBrokenTips", "PanelGuidance", "PanelQuit"}) {
    ui().OpenPanel(name);
    ExpectPanel(name);
    // One at a time: the reminder only comes onto a bare HUD.
    if (std::string(name) != "PanelMain") ui().HidePanel(name);
    Seconds(0.2);
  }
  {
    // This panel lives on its own canvas and not in the UI manager, so it is found by name. The
    // block ends its life before the next panels are checked.
    game::PanelAway away(engine());
    ASSERT_TRUE(away.valid());
    engine::GameObject* canvas = engine().scene().Find("AwayCanvas");
    // Long times give long text: 43140 s is 11 h 59 min and 43500 s is 12 h 5 min. The bar's
    // fraction is passed separately and need not match them.
    away.ShowProgress(0.5, 43140, 43500);
    Expect(canvas, "PanelAway replaying");
    game::AwaySummary summary;
    summary.seconds = 43500;
    summary.floorsBuilt = 1234;
    summary.money = 123456789;
    summary.prosperity = 98765;
    summary.disasters = 145;
    summary.floorsBroken = 1200;
    away.ShowSummary(summary);
    Expect(canvas, "PanelAway's summary");
  }
  ui().ShowVideoCover(30);
  ExpectPanel("PanelVideo");
  ui().ShowVideoCover(0);
  ExpectPanel("PanelVideo");
  // Every tip and toast the game can show.
  const engine::StringTable& table = *Texts::Instance().table();
  for (const std::string& key : table.keys()) {
    // Comparing at position 0 with rfind is a test for the prefix. Keys of neither kind are not
    // shown as tips and are skipped.
    if (key.rfind("tip.", 0) != 0 && key.rfind("toast.", 0) != 0) continue;
    // ShowTips is given the Chinese text and translates it for the screen, so the same call serves
    // both languages.
    ui().ShowTips(game::TxZh(key));
    ExpectPanel("PanelTips");
  }
  // The world's signs.
  for (const char* sign : {"Kiosk", "FixedCanvas"}) {
    engine::GameObject* found = nullptr;
    std::vector<engine::Transform*> stack;
    // The signs are looked up by name alone, at any depth below any root, and the search stops at
    // the first match.
    for (engine::GameObject* root : engine().scene().Roots()) stack.push_back(&root->transform());
    while (!stack.empty() && !found) {
      engine::Transform* t = stack.back();
      stack.pop_back();
      if (t->gameObject().name() == sign) found = &t->gameObject();
      for (engine::Transform* c : t->children()) stack.push_back(c);
    }
    ASSERT_NE(found, nullptr) << sign;
    Expect(found, sign);
  }
}

TEST_P(EveryPanel, TheStartScreenFitsInEveryState) {
  game::GameOptions o;
  o.language = GetParam();
  engine::EngineOptions eo;
  eo.persistentDir = dir_.path();
  // Built by hand with the options and the test's own data folder, because this screen comes
  // before the game that StartGame would begin.
  session_ = std::make_unique<game::GameSession>(std::move(eo), std::move(o));
  engine().app().screen = {paneltest::kSmallestWidth, paneltest::kSmallestHeight, 160};
  // Player mode waits for a button press, so the start screen stays up while its states are
  // measured.
  session_->BeginStartUp(game::hotfix::HotUpdateMode::Player);
  Frames(2);
  engine::GameObject* canvas = engine().scene().Find("Canvas");
  Expect(canvas, "the start screen");
  engine::GameObject* holder = engine().scene().Find("HotFix");
  auto* mono = holder ? holder->GetComponent<game::hotfix::HotFixMono>() : nullptr;
  ASSERT_NE(mono, nullptr);
  // Each state is set directly on the component, so no server or real download is needed to see
  // its texts.
  mono->ShowChecking();
  Expect(canvas, "checking for updates");
  // 12 GiB is more than 32 bits can hold, so the product is computed as long long; it also makes a
  // long size text.
  mono->ShowPanelHotFix(12LL * 1024 * 1024 * 1024);
  Expect(canvas, "an update offered");
  mono->ShowStopped();
  Expect(canvas, "the update stopped");
}

// Runs both tests once for each language. The language code becomes the suffix of the test name,
// so it has to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(BothLanguages, EveryPanel, ::testing::Values(Language::Chinese, Language::English),
                         [](const auto& row) { return std::string(Texts::Code(row.param)); });

}  // namespace
