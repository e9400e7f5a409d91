// The main manager and the hot update read their places from one table: on every platform
// both see the same paths.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "game/session/GameSession.h"
#include "game/core/MainManager.h"
#include "game/resources/hotfix/HotFixManager.h"

namespace {

// The parameter is the platform name given to the engine.
class SharedPaths : public ::testing::TestWithParam<const char*> {};

TEST_P(SharedPaths, TheMainManagerAndTheHotUpdateAgree) {
  // Both managers are singletons that outlive a test, so paths from the previous platform must not
  // carry over. The data path and platform are set before either instance is asked for, so both
  // see the same values whenever they read them.
  game::ResetGameSingletons();
  engine::EngineOptions o;
  o.assetsDir = "/pkg";
  engine::Engine e(std::move(o));
  e.app().persistentDataPath = "/data";
  e.app().platform = GetParam();
  const game::MainManager& hub = game::MainManager::Instance();
  const game::hotfix::HotFixManager& hot = game::hotfix::HotFixManager::Instance();
  EXPECT_EQ(hub.GetReadPersistentABPath(), hot.GetReadPersistentABPath());
  EXPECT_EQ(hub.GetWritePersistentABPath(), hot.GetWritePersistentABPath());
  EXPECT_EQ(hub.GetABReadPersistentPath(), hot.GetABReadPersistentPath());
  EXPECT_EQ(hub.GetReadStreamingABPath(), hot.GetReadStreamingABPath());
  // Some platform may have no streaming path; the two must then agree on its absence as well.
  EXPECT_EQ(hub.GetReadStreamingABPath().has_value(), hot.FromPlatformGetPath().has_value());
  game::ResetGameSingletons();
}

INSTANTIATE_TEST_SUITE_P(Platforms, SharedPaths, ::testing::Values("Linux", "Windows", "IOS", "OSX", "Android", "Switch"));

}  // namespace
