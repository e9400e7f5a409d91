// The platform facade's analytics reach the shipped table once the resource hooks are in.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/core/GameSeams.h"
#include "game/platform/QuGame.h"
#include "game/resources/BinDataReader.h"
#include "game/session/ResourceHooks.h"

namespace {

// Sends analytics events through QuGame against the table that BinDataReader reads via the
// resource seams, and judges them by captured log lines and the engine's store. SetUp resets the
// reader and the facade before it fills the seams, so each test starts from fresh state.
class AnalyticsTable : public ::testing::Test {
 protected:
  void SetUp() override {
    game::BinDataReader::ResetInstance();
    game::QuGame::ResetForTests();
    game::FillResourceSeams(seams_.seams());
  }
  void TearDown() override { game::BinDataReader::ResetInstance(); }
  game::ScopedSeams seams_;
  engine::Engine engine_;
};

TEST_F(AnalyticsTable, CountedEventsNameRealRows) {
  engine::LogCapture log;
  // The name's counter stops at 10: calls 1 to 9 log suffixes _1 to _9 once each, while calls 10,
  // 11 and 12 all log _10, hence three lines and a stored 10.
  for (int i = 0; i < 12; ++i) game::QuGame::NameOfOrdinaryEvent("PatternStandard");
  EXPECT_EQ(log.Count("埋点:索引数:86  name:PatternStandard_1"), 1);
  EXPECT_EQ(log.Count("埋点:索引数:94  name:PatternStandard_9"), 1);
  EXPECT_EQ(log.Count("埋点:索引数:95  name:PatternStandard_10"), 3);
  EXPECT_EQ(log.Count("QuGame __OrdinaryEvent data.Name is null"), 0);
  EXPECT_EQ(engine_.store().GetInt("PatternStandard"), 10);
}

TEST_F(AnalyticsTable, UnusedAndMissingPositionsSendNothing) {
  engine::LogCapture log;
  game::QuGame::OrdinaryEvent(3);     // an unused slot, "NoName"
  game::QuGame::OrdinaryEvent(1000);  // past the table
  EXPECT_EQ(log.Count("QuGame __OrdinaryEvent data.Name is null"), 2);
  EXPECT_TRUE(log.Contains("埋点:索引数:1000  name:"));
}

}  // namespace
