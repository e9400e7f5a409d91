// The bad-word filter: the list format and the check, the download from the file server,
// and the fall-back to the shipped "badword.txt" after 3 seconds of game time when the
// download is slow, fails or yields nothing.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Engine.h"
#include "engine/http/CurlHttpClient.h"
#include "game/session/GameSession.h"
#include "game/core/MainMono.h"
#include "game/network/NetMono.h"
#include "game/network/NetworkSetup.h"
#include "game/network/SensitiveWordHandle.h"
#include "network/LoopbackPeer.h"

namespace {

using namespace std::chrono_literals;
using game::SensitiveWordHandle;

std::optional<bool> Check(const SensitiveWordHandle& h, const std::string& text) {
  std::optional<bool> got;
  h.isForbiddenCheck(text, [&](bool b) { got = b; });
  return got;
}

TEST(SensitiveWordList, FormatAndCheck) {
  SensitiveWordHandle h;
  h.LoadText("-- a comment\n\n  bad word \r\nx\n\t\n");
  EXPECT_EQ(h.words, (std::set<std::string>{"badword", "x"}));
  h.LoadText("other\n");  // loaded once per run
  EXPECT_EQ(h.words.size(), 2u);

  SensitiveWordHandle abc;
  abc.LoadText("abc\n砖　头\n");  // an ideographic space inside an entry
  struct Case {
    const char* text;
    bool hit;
  };
  const Case cases[] = {{"xAbCy", true}, {"a b c", true}, {"A\tB\nC", true}, {"ab", false},
                        {"", false},     {"砖头", true},   {"砖 头", true},   {"头砖", false}};
  for (const Case& c : cases) EXPECT_EQ(Check(abc, c.text), c.hit) << c.text;
  EXPECT_EQ(Check(SensitiveWordHandle{}, "anything"), false);  // an empty list accepts all
}

// Upper case in any cased script, full-width letters and invisible characters slipped
// between letters must not get a word past the check.
TEST(SensitiveWordList, CaseAndDisguisesAreSeenThrough) {
  SensitiveWordHandle h;
  h.LoadText("дурак\nσκύλα\nbad\nÉcole\n");
  struct Case {
    const char* text;
    bool hit;
  };
  const Case cases[] = {
      {"ДУРАК", true},                       // Cyrillic upper case
      {"ДуРаК!", true},                      //
      {"ΣΚΎΛΑ", true},                       // Greek, with its accented upper case
      {"σκύλας", true},                      //
      {"ＢＡＤ", true},                        // full-width upper case
      {"ｂａｄ", true},                        // full-width lower case
      {"b\u200ba\u200dd", true},             // zero-width space and joiner
      {"b\u00ada\ufeffd", true},             // soft hyphen, byte-order mark
      {"b\u0301a\u0308d", true},             // combining marks between the letters
      {"\u00c9COLE", true},                  // Latin-1 upper case
      {"ba d", true},                        // white space, as before
      {"bed", false},                        // a real other word stays free
      {"дура", false},                       //
      {"\xff\xfe" "bad", true},                // bytes that are not UTF-8 do not hide it either
      {"\xff\xfe", false},                  //
  };
  for (const Case& c : cases) EXPECT_EQ(Check(h, c.text), c.hit) << c.text;
  EXPECT_EQ(SensitiveWordHandle::Normalise("ＡＢｃ\u200b Д"), "abcд");
}

TEST(SensitiveWordList, ShippedListLoads) {
  SensitiveWordHandle h;
  std::ifstream in(std::string(SKYPERCH_SOURCE_ASSETS) + "/StreamingAssets/badword.txt");
  h.LoadText(std::string(std::istreambuf_iterator<char>(in), {}));
  EXPECT_GT(h.words.size(), 10u);
  EXPECT_EQ(Check(h, "傻 逼"), true);
  EXPECT_EQ(Check(h, "快乐的砖匠"), false);
}

// The filter inside a running game: the frame driver reads the local copy, the tools
// service's scheduler runs the fall-back.
class SensitiveWordFallbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    peer.server().Get("/list", [](const httplib::Request&, httplib::Response& r) { r.set_content("netword\n", "text/plain"); });
    peer.server().Get("/slow", [](const httplib::Request&, httplib::Response& r) {
      std::this_thread::sleep_for(700ms);
      r.set_content("netword\n", "text/plain");
    });
    peer.server().Get("/empty", [](const httplib::Request&, httplib::Response& r) { r.set_content("-- nothing\n", "text/plain"); });
    peer.Start();
    session = std::make_unique<game::GameSession>(engine::EngineOptions{});
    session->engine().SetHttpClient(engine::MakeCurlHttpClient(session->engine().mainLoop()));
    session->LoadMainScene();
    net = &session->engine().scene().Find("Main")->AddComponent<game::NetMono>();
    session->RunFrames(1);
    filter.Init();
    filter.SetCom(session->mono());
    filter.SetMono(net);
  }
  void TearDown() override {
    session.reset();
    game::ResetNetworkSingletons();
  }

  // Runs frames of 1/60 s game time, as fast as they go, for `gameSeconds`.
  void Play(double gameSeconds) { session->RunSeconds(gameSeconds); }
  // Runs frames until the wall-clock limit or `done`.
  bool Wait(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
    return nettest::PumpUntil(session->engine().mainLoop(), done, limit, [&] { session->RunFrames(1); });
  }

  nettest::LoopbackPeer peer;
  std::unique_ptr<game::GameSession> session;
  game::NetMono* net = nullptr;
  SensitiveWordHandle filter;
  std::vector<bool> answers;
  std::function<void(bool)> record = [this](bool b) { answers.push_back(b); };
};

TEST_F(SensitiveWordFallbackTest, DownloadedListIsUsed) {
  filter.NetworkPath = peer.url("/list");
  filter.HasSensitiveWord("Net Word", record);
  ASSERT_TRUE(Wait([&] { return !answers.empty(); }));
  EXPECT_EQ(answers, std::vector<bool>{true});
  Play(3.5);  // the fall-back finds the list filled and does nothing
  EXPECT_EQ(answers.size(), 1u);
  filter.HasSensitiveWord("傻逼", record);  // not in the downloaded list; answered at once
  EXPECT_EQ(answers, (std::vector<bool>{true, false}));
}

TEST_F(SensitiveWordFallbackTest, SlowDownloadFallsBackAfterThreeSeconds) {
  filter.NetworkPath = peer.url("/slow");
  filter.HasSensitiveWord("傻 逼", record);
  Play(2.9);
  EXPECT_TRUE(answers.empty());
  Play(0.2);
  ASSERT_TRUE(Wait([&] { return !answers.empty(); }));
  EXPECT_EQ(answers, std::vector<bool>{true});
  EXPECT_TRUE(filter.words.count("傻逼"));
  // The late download is ignored: one answer only, and the local list stays.
  Wait([&] { return net->InFlight() == 0; });
  Play(0.5);
  EXPECT_EQ(answers.size(), 1u);
  EXPECT_FALSE(filter.words.count("netword"));
}

TEST_F(SensitiveWordFallbackTest, NoNetworkUsesTheLocalListThenAnswersAtOnce) {
  filter.NetworkPath = "http://127.0.0.1:" + std::to_string(testing_support::ClosedLoopbackPort()) + "/badword.txt";
  filter.HasSensitiveWord("砖匠", record);
  Wait([&] { return net->InFlight() == 0; });
  EXPECT_TRUE(answers.empty());
  Play(3.1);
  ASSERT_TRUE(Wait([&] { return !answers.empty(); }));
  EXPECT_EQ(answers, std::vector<bool>{false});
  filter.HasSensitiveWord("ad min", record);
  EXPECT_EQ(answers, (std::vector<bool>{false, true}));
}

TEST_F(SensitiveWordFallbackTest, AnEmptyDownloadAnswersTwice) {
  filter.NetworkPath = peer.url("/empty");
  filter.HasSensitiveWord("傻逼", record);
  ASSERT_TRUE(Wait([&] { return !answers.empty(); }));
  EXPECT_EQ(answers, std::vector<bool>{false});
  Play(3.1);
  ASSERT_TRUE(Wait([&] { return answers.size() == 2; }));
  EXPECT_EQ(answers, (std::vector<bool>{false, true}));
}

TEST_F(SensitiveWordFallbackTest, WithoutTheFrameDriverNothingIsAnswered) {
  SensitiveWordHandle lonely;
  lonely.Init();
  lonely.HasSensitiveWord("abc", record);
  Play(3.5);
  EXPECT_TRUE(answers.empty());
  EXPECT_EQ(net->InFlight(), 0u);
}

}  // namespace
