// Customers: the step interval by level, which floors draw arrivals and departures, the
// flights and the pool they come from and go back to.
#include <gtest/gtest.h>

#include "game/economy/ClientModel.h"
#include "game/presentation/PoolHandle.h"
#include "game/resources/ToolsManager.h"
#include "EventsFixture.h"

namespace {

using game::ClientModel;

TEST(CustomerRules, TheStepComesEvery30OverTheLevelSecondsButNotFasterThan2) {
  const struct { int level; float seconds; } rows[] = {
      {0, 30}, {1, 30}, {2, 15}, {3, 10}, {7, 4}, {10, 3}, {14, 2}, {15, 2}, {500, 2},
  };
  for (const auto& r : rows) EXPECT_EQ(ClientModel::StepInterval(r.level), r.seconds) << "level " << r.level;
}

class Customers : public events_test::EventsFixture {
 protected:
  ClientModel& cm() { return *hub().GetClientModel(); }
  std::size_t InScene() {
    return game::ToolsManager::Instance().GetPoolHandle()->InSceneCount(game::PoolType::ClientModel);
  }
};

TEST_F(Customers, ALowTowerHasNoCustomers) {
  Start();
  Seconds(125);
  EXPECT_EQ(cm().arrivals() + cm().departures(), 0);
  EXPECT_EQ(InScene(), 0u);
}

}  // namespace
