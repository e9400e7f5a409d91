// The whole game across subsystems: floors built by workers reach the leaderboard of the
// local services, and a rewarded video from the desktop host builds ten floors.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/server/ReferenceServer.h"
#include "engine/core/Log.h"
#include "engine/http/HttpClient.h"
#include "game/core/GameStats.h"
#include "game/core/MainManager.h"
#include "game/core/SingleLevelHandle.h"
#include "game/economy/DataManager.h"
#include "game/network/MiniGameSingleton.h"
#include "game/network/NetworkConfig.h"
#include "game/platform/AdConfigType.h"
#include "game/platform/QuGame.h"
#include "support/GameFixture.h"

namespace {

using namespace std::chrono_literals;

class OnlinePlay : public testing_support::GameFixture {
 protected:
  void SetUp() override {
    srv = std::make_unique<server::ReferenceServer>(server::ServerSettings{});
    ASSERT_TRUE(srv->Start()) << srv->error();
    game::NetworkConfig::Current() = {};
    game::NetworkConfig::Current().SetAll(srv->baseUrl());
  }
  void TearDown() override {
    GameFixture::TearDown();
    game::NetworkConfig::Current() = {};
    srv.reset();
  }
  // Frames with a little real time between them, so answers arrive as the game goes on.
  bool PlayUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) return true;
      Frames(1);
      if (engine().http().InFlight() > 0) std::this_thread::sleep_for(200us);
    }
    return done();
  }
  void Settle() {
    for (int i = 0; i < 2000 && engine().http().InFlight() > 0; ++i) {
      std::this_thread::sleep_for(1ms);
      engine().mainLoop().Drain();
    }
  }
  std::unique_ptr<server::ReferenceServer> srv;
};

TEST_F(OnlinePlay, RegistersThenUploadsEveryFinishedFloorAndShowsInTheLeaderboard) {
  engine::LogCapture log;
  game::GameOptions o;
  o.online = true;
  o.settings = {{"PersonA", false, 10, ""}, {"PersonB", false, 10, ""}, {"PersonC", false, 10, ""}};
  StartGame(o);
  game::MiniGameSingleton& gateway = game::MiniGameSingleton::Instance();
  ASSERT_TRUE(PlayUntil([&] { return gateway.GetUserID() != "0011"; }, 600)) << "the gateway login never answered";
  ASSERT_TRUE(PlayUntil([] { return game::GameStats::Get().floorsFinished >= 3; }, 60 * 400));
  Settle();
  EXPECT_EQ(log.Count("上传数据"), game::GameStats::Get().floorsFinished);

  bool answered = false;
  game::MiniRankBackData board;
  gateway.RankRequest(0, 100, game::GamePattern::Default, game::MiniGameSingleton::GetSeason(),
                      [&](const game::MiniRankBackData& d) {
                        answered = true;
                        board = d;
                      });
  ASSERT_TRUE(PlayUntil([&] { return answered; }, 600));
  ASSERT_EQ(board.code, 0);
  ASSERT_FALSE(board.data.all_rank.empty());
  const auto& top = board.data.all_rank.front();
  EXPECT_EQ(top.user_id.value_or(""), gateway.GetUserID());
  // The best score uploaded is the prosperity after the last floor.
  EXPECT_GT(top.max_score, 0);
  EXPECT_LE(top.max_score, game::DataManager::Instance().GetParameter1());
  EXPECT_EQ(board.data.my_rank.rank, 1);
}

class RewardedVideo : public testing_support::GameFixture {};

TEST_F(RewardedVideo, TheBuildVideoRaisesTheTowerTenFloorsAfterTheHostReportsSuccess) {
  game::GameOptions o;
  o.platformHost = true;
  o.platform.videoSeconds = 0;
  StartGame(o);
  ASSERT_EQ(game::MainManager::Instance().GetLevel(), 0);
  game::QuGame::ShowAd(game::AdConfigType::build, [] { game::MainManager::Instance().RefreshTenFloor(); });
  // The host answers from its own thread; the reward runs on the main loop 0.1 s later.
  for (int i = 0; i < 600 && game::MainManager::Instance().GetLevel() == 0; ++i) {
    Frames(1);
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(game::MainManager::Instance().GetLevel(), 10);
  EXPECT_EQ(engine().store().GetInt("CurLevel"), 10);
  Seconds(2);  // the floor's rise of 1.1 s
  EXPECT_EQ(game::MainManager::Instance().GetLevel(), 10);
}

}  // namespace
