// The tools service's own work: loading by path, switching, parsing, number animation
// and the byte scrambling.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/render/Camera.h"
#include "game/core/GameSeams.h"
#include "game/core/MainMono.h"
#include "game/presentation/ToolsManager.h"
#include "support/GameFixture.h"

namespace {

using game::ToolsManager;

// Calls the tools service in a started game and checks the effect on real objects, files and the
// main camera. Work that takes time, such as animations and delays, is started first; the test
// then runs the game clock a little past the duration before it reads the result. The camera test
// is one long sequence in which later steps build on the parent and placement left by earlier
// ones, so its order matters.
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
  // The first load shows that Pool/Box exists, but as a template: the wrong kind gives null, just
  // as a missing path does.
  EXPECT_EQ(tools().ResourcesLoadTexture("Pool/Box"), nullptr);
}

TEST_F(ToolsTest, SwitchObjChangesOnlyWhatDiffers) {
  engine::GameObject& obj = engine().scene().CreateObject("Obj");
  // A null object has to be accepted without effect.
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
  // The first report already lies past the start value, and the last one lands on the end, since
  // 1.1 s covers the 1 s run.
  EXPECT_GT(seen.front(), 10.0f);
  EXPECT_FLOAT_EQ(seen.back(), 20.0f);
}

// Each byte is XORed with a key byte, and the key repeats when it runs out, so the same call both
// scrambles and restores. With the key "abcd", byte 0 becomes 1 ^ 97 = 96 and byte 4 becomes 5 ^
// 97 = 100.
TEST_F(ToolsTest, ScramblingTwiceGivesTheBytesBack) {
  game::ScopedSeams seams;
  seams.seams().scrambleKey = "abcd";
  std::vector<std::uint8_t> data{1, 2, 3, 4, 5};
  const auto original = data;
  tools().Decode(data);
  EXPECT_EQ(data[0], 1 ^ 'a');
  EXPECT_EQ(data[4], 5 ^ 'a');  // byte 4 uses key byte 0 again
  tools().Decode(data);
  EXPECT_EQ(data, original);

  const auto file = dir_.path() / "pack.bin";
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // EncryptFile opens the file.
  std::ofstream(file, std::ios::binary) << "hello pack";
  tools().EncryptFile(file);
  std::ifstream in(file, std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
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
  // The cancelled delay would add 10, so the sum tells which ones ran: 11 would mean the removal
  // failed, 0 that the kept one never fired.
  EXPECT_EQ(fired, 1);
}

// Textures/Brick and Pool/Box are each asked for twice, once as their own kind and once as
// another, so the refusals cannot come from a missing path.
TEST_F(ToolsTest, ResourcesLoadOtherGivesOnlyTheAskedKind) {
  EXPECT_TRUE(tools().ResourcesLoadOther<engine::Texture>("Textures/Brick"));
  EXPECT_TRUE(tools().ResourcesLoadOther<engine::Template>("Pool/Box"));
  EXPECT_TRUE(tools().ResourcesLoadOther<engine::AudioClip>("Audio/BGM/BGM"));
  EXPECT_FALSE(tools().ResourcesLoadOther<engine::Texture>("Pool/Box"));
  EXPECT_FALSE(tools().ResourcesLoadOther<engine::Template>("Textures/Brick"));
  EXPECT_FALSE(tools().ResourcesLoadOther<engine::Material>("No/Such/Thing"));
}

// Each lens and placement forward reaches the main camera.
TEST_F(ToolsTest, CameraForwardsReachTheCamera) {
  engine::GameObject* camObj = session().mono()->m_mainCamera.Get();
  ASSERT_NE(camObj, nullptr);
  engine::Camera& cam = *camObj->GetComponent<engine::Camera>();

  // The mandatory setter acts at once, while SetFieldOfView(50, 0.5f) animates and is read only
  // after 0.6 s. The orthographic size below has the same pair of setters.
  tools().SetMandatoryFieldOfView(42);
  EXPECT_FLOAT_EQ(cam.fieldOfView, 42);
  EXPECT_FLOAT_EQ(tools().GetFieldOfView(), 42);
  tools().SetFieldOfView(50, 0.5f);
  Seconds(0.6);
  EXPECT_FLOAT_EQ(tools().GetFieldOfView(), 50);

  tools().SetCameraDepth(3);
  EXPECT_FLOAT_EQ(cam.depth, 3);
  tools().SetCamProjection(true);
  EXPECT_TRUE(cam.orthographic);
  tools().SetCamOrthographicSize(7);
  EXPECT_FLOAT_EQ(cam.orthographicSize, 7);
  tools().AnimSetCamOrthographicSize(9, 0.5f);
  Seconds(0.6);
  EXPECT_FLOAT_EQ(cam.orthographicSize, 9);
  tools().SetClearFlags(engine::CameraClearFlags::SolidColor);
  EXPECT_EQ(cam.clearFlags, engine::CameraClearFlags::SolidColor);
  tools().SwitchCameraEnable(false);
  EXPECT_FALSE(cam.enabled());
  tools().SwitchCameraEnable(true);
  EXPECT_TRUE(cam.enabled());

  engine::GameObject& holder = engine().scene().CreateObject("Holder");
  // The holder stands away from the origin, so that a reparenting which kept the local position
  // instead would show up as a shift.
  holder.transform().SetPosition({5, 0, 0});
  const engine::Vector3 before = tools().GetCameraPos();
  tools().SetCameraParent(&holder.transform());
  EXPECT_EQ(camObj->transform().parent(), &holder.transform());
  EXPECT_LT(engine::Vector3::Distance(tools().GetCameraPos(), before), 1e-3f);  // world placement kept

  bool rotated = false;
  tools().AnimSetToRota({20, 0, 0}, 0.2f, [&] { rotated = true; });
  Seconds(0.3);
  EXPECT_TRUE(rotated);
  EXPECT_NEAR(camObj->transform().eulerAngles().x, 20, 0.01f);

  bool placed = false;
  // The camera still hangs under the holder at {5, 0, 0}, so local {1, 2, 3} is not its world
  // position. That is why this step reads localPosition, while the next one reads GetCameraPos.
  tools().AnimSetToLocalPosRota({1, 2, 3}, 0.2f, {10, 0, 0}, [&] { placed = true; });
  Seconds(0.3);
  EXPECT_TRUE(placed);
  EXPECT_LT(engine::Vector3::Distance(camObj->transform().localPosition(), engine::Vector3{1, 2, 3}), 1e-3f);

  bool moved = false;
  tools().SetAnimCameraPosRota2({0, 30, -10}, 0.2f, {30, 0, 0}, [&] { moved = true; });
  Seconds(0.3);
  EXPECT_TRUE(moved);
  EXPECT_LT(engine::Vector3::Distance(tools().GetCameraPos(), engine::Vector3{0, 30, -10}), 1e-3f);

  // The pitch is clamped at 33 degrees whatever the asked change.
  tools().ThirdPersonCameraRota(50);
  Seconds(0.2);
  EXPECT_NEAR(camObj->transform().localEulerAngles().x, 33, 0.01f);
}

}  // namespace
