// The seams between folders: guards install and put back whole sets in stack order, an empty
// hook logs, and a session adds its wiring over the program's configuration for its lifetime.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/core/GameSeams.h"
#include "game/session/GameSession.h"

namespace {

using game::GameSeams;
using game::ScopedSeams;

const std::string& Key() { return GameSeams::Current().scrambleKey; }

TEST(Seams, GuardsPutBackWhatTheyReplacedInStackOrder) {
  const std::string base = Key();
  {
    ScopedSeams outer;
    outer.seams().scrambleKey = "OUTR";
    EXPECT_EQ(Key(), "OUTR");
    {
      GameSeams filled;
      filled.scrambleKey = "INNR";
      ScopedSeams inner(std::move(filled));
      EXPECT_EQ(Key(), "INNR");
      GameSeams::Current().debugKeys = true;  // a change in place belongs to the inner set
    }
    EXPECT_EQ(Key(), "OUTR");
    EXPECT_FALSE(GameSeams::Current().debugKeys);
  }
  EXPECT_EQ(Key(), base);
}

// A session replaced by the next ends while the next's seams are in force: they stay.
TEST(Seams, AGuardEndingUnderALaterOneLeavesTheLaterInForce) {
  const std::string base = Key();
  auto first = std::make_unique<ScopedSeams>();
  first->seams().scrambleKey = "ONE1";
  auto second = std::make_unique<ScopedSeams>();
  second->seams().scrambleKey = "TWO2";
  first.reset();
  EXPECT_EQ(Key(), "TWO2");
  auto third = std::make_unique<ScopedSeams>();
  EXPECT_EQ(Key(), "TWO2");  // copied from the one in force
  third.reset();
  EXPECT_EQ(Key(), "TWO2");
  second.reset();
  EXPECT_EQ(Key(), base);
}

TEST(Seams, EmptyHooksLogAndGiveNeutralValues) {
  ScopedSeams empty{GameSeams{}};
  engine::LogCapture log;
  GameSeams::ShowAd("on_hook", [] { FAIL() << "no facade, no reward"; }, "0+100");
  GameSeams::BeginGatewayLogin();
  GameSeams::ShowToast("数据获取异常");
  EXPECT_EQ(GameSeams::PlatformName(), "");
  EXPECT_TRUE(log.Contains("advertisement on_hook requested; no platform facade installed"));
  EXPECT_TRUE(log.Contains("gateway login skipped; no gateway client installed"));
  EXPECT_TRUE(log.Contains("toast: 数据获取异常"));
}

TEST(Seams, ASessionWiresOverTheProgramsConfigurationAndTakesItsWiringAway) {
  ScopedSeams program;
  program.seams().scrambleKey = "PROG";
  program.seams().hotFixServerUrl = "http://127.0.0.1:9/";
  ASSERT_FALSE(GameSeams::Current().packLoader);
  {
    game::GameOptions options;
    options.debugKeys = true;
    game::GameSession session(engine::EngineOptions{}, options);
    const GameSeams& in = GameSeams::Current();
    EXPECT_EQ(in.scrambleKey, "PROG");
    EXPECT_EQ(in.hotFixServerUrl, "http://127.0.0.1:9/");
    EXPECT_TRUE(in.debugKeys);
    EXPECT_TRUE(in.packLoader);
    EXPECT_TRUE(in.buriedPointName);
    EXPECT_TRUE(in.showToast);
    EXPECT_TRUE(in.loginClients.setAccountSourceId);
    EXPECT_TRUE(in.afterDefaults);
  }
  const GameSeams& after = GameSeams::Current();
  EXPECT_EQ(after.scrambleKey, "PROG");
  EXPECT_FALSE(after.debugKeys);
  EXPECT_FALSE(after.packLoader);
  EXPECT_FALSE(after.showToast);
  EXPECT_FALSE(after.loginClients.setAccountSourceId);
  EXPECT_FALSE(after.afterDefaults);
}

}  // namespace
