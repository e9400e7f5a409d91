// Every widget path the panels look up exists in its generated template, with the widget
// kind the panel expects.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/Engine.h"
#include "engine/resources/BuiltinComponents.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiAnimation.h"
#include "support/TempDir.h"

namespace {

// Checks the shipped UI files from two sides. The table of paths names the widgets that have to
// exist in each template, and a test builds every template in a headless engine, looks the path up
// and asks HasKind whether the right component sits there. The last test runs the generator into a
// temporary folder and compares its output with the shipped files byte by byte. A changed template
// therefore has to agree with both the table and the generator.
enum class Kind { Node, Button, Text, Image, Input, Scroll, Anim };

// The path is relative to the root of the instantiated template and does not contain the root's
// own name. The strings are literals, so plain pointers are enough.
struct Path {
  const char* templ;
  const char* path;
  Kind kind;
};

// Kept by hand: a widget that gets no row here is not looked for by this test. Of widgets built
// alike often just one stands for the rest, such as BtnPersonC for the Lock. Rows of one template
// need not stand together, since each row loads and builds its template anew.
const Path kPaths[] = {
    {"Panel/PanelMain", "Panel/Rocker/OutImg/ClickInImg", Kind::Image},
    {"Panel/PanelMain", "Panel/btnSetting", Kind::Button},
    {"Panel/PanelMain", "Panel/btnRanking", Kind::Button},
    {"Panel/PanelMain", "Panel/btnMessage", Kind::Anim},
    {"Panel/PanelMain", "Panel/btnMessage/Red", Kind::Node},
    {"Panel/PanelMain", "Panel/btnStairs", Kind::Button},
    {"Panel/PanelMain", "Panel/btnSuperStairs", Kind::Button},
    {"Panel/PanelMain", "Panel/MoneyLabel/Text", Kind::Text},
    {"Panel/PanelMain", "Panel/FlourishLabel/Text", Kind::Text},
    {"Panel/PanelMain", "Panel/BtnMoney", Kind::Button},
    {"Panel/PanelMain", "Panel/BtnResetFloor", Kind::Button},
    {"Panel/PanelMain", "Panel/BtnDeleteAtAll", Kind::Button},
    {"Panel/PanelMain", "Panel/BtnCamvas", Kind::Button},
    {"Panel/PanelMain", "Panel/btnTen", Kind::Button},
    {"Panel/PanelMain", "Panel/btnVantor", Kind::Button},
    {"Panel/PanelMain", "Panel/InputField", Kind::Input},
    {"Panel/PanelMain", "Panel/Disaster/Group", Kind::Node},
    {"Panel/PanelMain", "Panel/Disaster/CurDis", Kind::Image},
    {"Panel/PanelMain", "Panel/DisasterA", Kind::Node},
    {"Panel/PanelMain", "Panel/DisasterB", Kind::Node},
    {"Panel/PanelMain", "Panel/DisasterD", Kind::Node},
    {"Panel/PanelShop", "Panel/BtnClose", Kind::Button},
    {"Panel/PanelShop", "Panel/Guidance", Kind::Node},
    {"Panel/PanelShop", "Panel/MoneyLabel/Text", Kind::Text},
    {"Panel/PanelShop", "Panel/Recruit/BtnPersonA/TxtMoney", Kind::Text},
    {"Panel/PanelShop", "Panel/Recruit/BtnPersonC/Lock", Kind::Node},
    {"Panel/PanelShop", "Panel/Science/BtnSkillsB/BtnBuy/Text", Kind::Text},
    {"Panel/PanelMessage", "Panel/Window/BtnClose", Kind::Button},
    {"Panel/PanelMessage", "Panel/Window/ScrollView", Kind::Scroll},
    {"Panel/PanelMessage", "Panel/Window/ScrollView/Viewport/Content", Kind::Node},
    {"Panel/PanelMessage", "Panel/MoneyLabel/Text", Kind::Text},
    {"Panel/PanelMessage", "Panel/MoneyLabel/Point", Kind::Node},
    {"Panel/PanelMessage", "Panel/Window/BtnCollectAll", Kind::Button},
    {"Panel/PanelMessage", "Panel/Window/Empty", Kind::Text},
    {"Panel/PanelFirstSteps", "Panel/Window/Text", Kind::Text},
    {"Panel/PanelRanking", "Panel/Window/ScrollView/Viewport/Content", Kind::Node},
    {"Panel/PanelRanking", "Panel/Window/MySelf/Score", Kind::Text},
    {"Panel/PanelRanking", "Panel/Window/One/NickName", Kind::Text},
    {"Panel/PanelRanking", "Panel/Window/Three/Ranking", Kind::Text},
    {"Panel/PanelRanking", "Panel/Window/BtnClose", Kind::Button},
    {"Panel/PanelGameSetting", "Panel/middleBG/btnUserAgreement", Kind::Button},
    {"Panel/PanelGameSetting", "Panel/middleBG/btnPrivacyPolicy", Kind::Button},
    {"Panel/PanelGameSetting", "Panel/middleBG/btnFeedback", Kind::Button},
    {"Panel/PanelGameSetting", "Panel/middleBG/btnDefault", Kind::Button},
    {"Panel/PanelGameSetting", "Panel/middleBG/btnClose", Kind::Button},
    {"Panel/PanelGameSetting", "Panel/middleBG/soundIcon/btnSound", Kind::Button},
    {"Panel/PanelGameSetting", "Panel/middleBG/musicIcon/btnMusic", Kind::Button},
    {"Panel/PanelGameSetting", "Panel/middleBG/awayIcon/btnAway", Kind::Button},
    {"Panel/PanelGameSetting", "Panel/middleBG/awayIcon/openImg", Kind::Node},
    {"Panel/PanelGameSetting", "Panel/middleBG/awayIcon/closeImg", Kind::Node},
    {"Panel/PanelAway", "Panel/Window/Bar/Fill", Kind::Node},
    {"Panel/PanelAway", "Panel/Window/Time", Kind::Text},
    {"Panel/PanelAway", "Panel/Window/Summary/Money/Value", Kind::Text},
    {"Panel/PanelAway", "Panel/Window/btnSkip", Kind::Button},
    {"Panel/PanelAway", "Panel/Window/btnOk", Kind::Button},
    {"Panel/PanelGameSetting", "Panel/middleBG/musicIcon/openImg", Kind::Node},
    {"Panel/PanelGameSetting", "Panel/middleBG/soundIcon/closeImg", Kind::Node},
    {"Panel/PanelGameSetting", "Panel/middleBG/NickName/InputField", Kind::Input},
    {"Panel/PanelGameSetting", "Panel/middleBG/NickName/InputField/Edit", Kind::Button},
    {"Panel/PanelGameSetting", "Panel/middleBG/NickName/userId", Kind::Text},
    {"Panel/PanelFeedback", "window/btnSubmit", Kind::Button},
    {"Panel/PanelFeedback", "window/btnClose", Kind::Button},
    {"Panel/PanelFeedback", "window/title", Kind::Input},
    {"Panel/PanelFeedback", "window/description", Kind::Input},
    {"Panel/PanelAD", "Panel/Window/BtnClose", Kind::Button},
    {"Panel/PanelAD", "Panel/Window/BtnGet", Kind::Button},
    {"Panel/PanelAD", "Panel/Window/GetMoneyTxt", Kind::Text},
    {"Panel/PanelBrokenTips", "Panel/Window/btnClose", Kind::Button},
    {"Panel/PanelBrokenTips", "Panel/Window/btnGoFixed", Kind::Button},
    {"Panel/PanelTips", "Panel/Window/Text", Kind::Text},
    {"Panel/PanelMain", "Panel/FloorProgress/Text", Kind::Text},
    {"Panel/PanelVideo", "Panel/Window/Text", Kind::Text},
    {"Panel/PanelQuit", "Panel/Window/BtnQuit", Kind::Button},
    {"Panel/PanelQuit", "Panel/Window/BtnCancel", Kind::Button},
    {"Pool/MessageItemA", "Image", Kind::Image},
    {"Pool/MessageItemA", "Button", Kind::Button},
    {"Pool/MessageItemB", "Title", Kind::Text},
    {"Pool/MessageItemC", "Txt1", Kind::Text},
    {"Pool/MessageItemD", "Txt2", Kind::Text},
    {"Pool/MessageItemD", "Button", Kind::Button},
    {"Pool/RankingItem", "Ranking", Kind::Text},
    {"Pool/RankingItem", "NickName", Kind::Text},
    {"Pool/RankingItem", "Score", Kind::Text},
};

bool HasKind(const engine::GameObject& g, Kind k) {
  switch (k) {
    // A Node has no component to look for; that Find returned an object is the whole check.
    case Kind::Node: return true;
    case Kind::Button: return g.GetComponent<engine::Button>() != nullptr;
    case Kind::Text: return g.GetComponent<engine::Text>() != nullptr;
    case Kind::Image: return g.GetComponent<engine::Image>() != nullptr;
    case Kind::Input: return g.GetComponent<engine::InputField>() != nullptr;
    case Kind::Scroll: return g.GetComponent<engine::ScrollRect>() != nullptr;
    // Stricter than its name: the object needs a button next to the animation, so btnMessage
    // cannot lose its click without failing here.
    case Kind::Anim: return g.GetComponent<engine::UiAnimation>() && g.GetComponent<engine::Button>();
  }
  // Not reached by any listed kind; it gives the function a result after the switch.
  return false;
}

TEST(Templates, TheGameHasOneNameOnEveryScreen) {
  // The component types are registered before a template is instantiated, as templates are built
  // out of them.
  engine::RegisterBuiltinComponents();
  engine::Engine e;
  // Returns the text of one widget, or a marker naming what was not found, so a failed comparison
  // says which template or path is missing. Markers for different paths differ, so two missing
  // titles do not pass as equal. Both return statements must yield std::string, since the lambda's
  // return type is deduced from them.
  auto text = [&](const char* templ, const char* path) {
    const auto t = e.resources().LoadTemplate(templ);
    if (!t) return std::string("<no ") + templ + ">";
    engine::GameObject& g = e.Instantiate(*t);
    const engine::Transform* w = g.transform().Find(path);
    const engine::Text* txt = w ? w->gameObject().GetComponent<engine::Text>() : nullptr;
    // Copied out first, because the Text component is destroyed together with the object before
    // the return.
    std::string out = txt ? txt->text : std::string("<no ") + path + ">";
    e.scene().DestroyImmediate(g);
    return out;
  };
  const std::string name = text("Scenes/StartScene", "PanelStart/Title");
  // Pins the start screen's title to the literal; the loading panel and the settings are then
  // compared with that title.
  EXPECT_EQ(name, "天空之塔");
  EXPECT_EQ(text("Panel/PanelLoading", "Panel/Title"), name);
  EXPECT_EQ(text("Panel/PanelGameSetting", "Panel/middleBG/Version"), name);
}

TEST(Templates, EveryLookedUpWidgetExistsWithItsKind) {
  engine::RegisterBuiltinComponents();
  engine::Engine e;
  for (const Path& p : kPaths) {
    const auto t = e.resources().LoadTemplate(p.templ);
    // A missing template or path ends the test at once, as the lines after it would use a null
    // pointer. A wrong kind only records a failure and goes on, so one run can list several of
    // those.
    ASSERT_TRUE(t) << p.templ;
    engine::GameObject& g = e.Instantiate(*t);
    engine::Transform* w = g.transform().Find(p.path);
    ASSERT_NE(w, nullptr) << p.templ << " " << p.path;
    EXPECT_TRUE(HasKind(w->gameObject(), p.kind)) << p.templ << " " << p.path;
    // Removed at once, so that the templates of earlier rows do not pile up in the scene.
    e.scene().DestroyImmediate(g);
  }
}

TEST(Templates, TheDisasterPicturesAndPooledItemsExist) {
  engine::Engine e;
  for (const char* d : {"A", "B", "C", "D"}) {
    // Letter and number make the file name, from A1 to D3: 4 * 3 = 12 pictures. Their width is
    // checked, their height is not.
    for (int k = 1; k <= 3; ++k) {
      const std::string path = std::string("Panel/Disaster/") + d + std::to_string(k);
      const auto tex = e.resources().LoadTexture(path);
      ASSERT_TRUE(tex) << path;
      EXPECT_EQ(tex->width, 128);
    }
  }
  // These are loaded but not instantiated, so the test does without registering the components.
  // DisasterIcon and FlyMoney have no row in the table above, which makes this their only check
  // there.
  for (const char* pool : {"Pool/DisasterIcon", "Pool/FlyMoney", "Pool/MessageItemB", "Pool/MessageItemC"}) {
    EXPECT_TRUE(e.resources().LoadTemplate(pool)) << pool;
  }
}

}  // namespace

namespace {

// The checked-in panel templates, pooled items and icons are what the generator writes.
TEST(GeneratedPanels, CheckedInFilesMatchTheGenerator) {
  // The generator writes here and not into the source tree, so running the test leaves the shipped
  // files as they are.
  testing_support::TempDir out;
  const std::filesystem::path shipped = std::filesystem::path(SKYPERCH_SOURCE_ASSETS) / "Resources";
  // The generator gets the output folder and the shipped text table as its two arguments. Each
  // path is quoted to survive spaces, and its normal output is dropped, which needs a shell that
  // knows /dev/null.
  const std::string cmd = std::string("\"") + SKYPERCH_UIGEN + "\" \"" + out.path().string() + "\" \"" +
                          (shipped / "Texts" / "Texts.txt").string() + "\" > /dev/null";
  // Has to stop the test: after a failed run the folder may be empty or half filled, and the
  // comparison would say little.
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  // Binary mode keeps line ends and picture bytes as they are. A file that cannot be opened reads
  // as an empty string, so a missing shipped file shows up as a difference from any output that is
  // not empty.
  auto read = [](const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // Counts what was compared. The loop walks the output folder, so a file the generator stops
  // writing would drop out of the comparison silently; the fixed total at the end notices it.
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(out.path())) {
    if (!entry.is_regular_file()) continue;
    // The path below the output folder is the same as the one below Resources, which is how each
    // file finds its partner.
    const auto rel = std::filesystem::relative(entry.path(), out.path());
    // Compared inside EXPECT_TRUE rather than with EXPECT_EQ, so a failure prints the file's path
    // and not the whole contents of two files, pictures included.
    EXPECT_TRUE(read(entry.path()) == read(shipped / rel)) << rel << " differs from the generator's output";
    ++files;
  }
  // 14 panels, 7 pooled items, 20 icons, 12 disaster pictures.
  EXPECT_EQ(files, 54);
}

}  // namespace
