// The tools service's own work: loading by path, switching, parsing, number animation
// and the byte scrambling.
#include <gtest/gtest.h>

#include <fstream>

#include "game/resources/ToolsManager.h"
#include "support/GameFixture.h"

namespace {

using game::ToolsManager;

class ToolsTest : public testing_support::GameFixture {
 protected:
  void SetUp() override { StartGame(); }
  ToolsManager& tools() { return ToolsManager::Instance(); }
};

TEST_F(ToolsTest, LoadsTemplatesAndOnlyTemplatesAsObjects) {
  engine::GameObject* box = tools().ResourcesLoad("Pool/Box", {1, 2, 3}, engine::Quaternion::Identity(), nullptr);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->transform().position(), (engine::Vector3{1, 2, 3}));
  EXPECT_EQ(tools().ResourcesLoad("No/Such/Thing"), nullptr);
  EXPECT_EQ(tools().ResourcesLoadMaterial("No/Such/Thing"), nullptr);
  EXPECT_EQ(tools().ResourcesLoadTexture("Pool/Box"), nullptr);
}

TEST_F(ToolsTest, SwitchObjChangesOnlyWhatDiffers) {
  engine::GameObject& obj = engine().scene().CreateObject("Obj");
  tools().SwitchObj(nullptr, false);
  tools().SwitchObj(&obj, true);
  EXPECT_TRUE(obj.activeSelf());
  tools().SwitchObj(&obj, false);
  EXPECT_FALSE(obj.activeSelf());
}

TEST_F(ToolsTest, NumChangeReportsTheWayFromStartToEnd) {
  std::vector<float> seen;
  tools().NumChange(10, 20, 1.0f, [&](float v) { seen.push_back(v); });
  Seconds(1.1);
  ASSERT_FALSE(seen.empty());
  EXPECT_GT(seen.front(), 10.0f);
  EXPECT_FLOAT_EQ(seen.back(), 20.0f);
}

TEST_F(ToolsTest, ScramblingTwiceGivesTheBytesBack) {
  ToolsManager::ScrambleKey = "abcd";
  std::vector<std::uint8_t> data{1, 2, 3, 4, 5};
  const auto original = data;
  tools().Decode(data);
  EXPECT_EQ(data[0], 1 ^ 'a');
  EXPECT_EQ(data[4], 5 ^ 'a');  // byte 4 uses key byte 0 again
  tools().Decode(data);
  EXPECT_EQ(data, original);

  const auto file = dir_.path() / "pack.bin";
  std::ofstream(file, std::ios::binary) << "hello pack";
  tools().EncryptFile(file);
  std::ifstream in(file, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(std::string(bytes.begin(), bytes.end()), "hello pack");
  tools().Decode(bytes);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "hello pack");
  EXPECT_THROW(tools().EncryptFile(dir_.path() / "missing.bin"), std::runtime_error);
}

TEST_F(ToolsTest, DelaysGoThroughTheScheduler) {
  int fired = 0;
  tools().DelayCall(0.5f, [&] { ++fired; });
  game::DelayRef cancelled = tools().DelayCall(0.5f, [&] { fired += 10; });
  tools().RemoveDelay(cancelled);
  Seconds(0.6);
  EXPECT_EQ(fired, 1);
}

}  // namespace
