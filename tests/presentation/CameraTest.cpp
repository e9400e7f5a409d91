// The camera rig: mode glides, repeats ignored, the shake, the pitch clamp.
#include <gtest/gtest.h>

#include <memory>

#include "engine/render/Camera.h"
#include "game/core/CommonHandle.h"
#include "game/core/MainManager.h"
#include "game/core/MainMono.h"
#include "game/presentation/CameraHandle.h"
#include "game/presentation/ToolsManager.h"
#include "support/GameFixture.h"
#include "support/DrawnFrames.h"

namespace {

using game::MessageType;

class CameraTest : public testing_support::GameFixture {
 protected:
  void SetUp() override {
    StartGame();
    cam = game::ToolsManager::Instance().GetCameraHandle();
    cam->SetCameraLocalPos(game::CommonHandle::CameraOffsetHandle);
  }
  engine::Vector3 Offset() { return session().mono()->m_mainCamera->transform().localPosition(); }
  void Send(MessageType t) { game::MainManager::Instance().SeedMessage(t); }
  game::CameraHandle* cam = nullptr;
};

TEST_F(CameraTest, TwoFingersGlideToTheOverviewAndOneFingerBack) {
  engine::Transform& rig = session().mono()->CamerRota->transform();
  rig.SetLocalEulerAngles({0, 40, 0});
  Send(MessageType::InLandscapePattern);
  Seconds(0.25);
  EXPECT_GT(Offset().y, 22.0f);
  EXPECT_LT(Offset().y, 77.0f);
  Seconds(0.3);
  EXPECT_EQ(Offset(), game::CommonHandle::CameraOffsetLock);
  EXPECT_EQ(cam->curPattern, MessageType::InLandscapePattern);
  Send(MessageType::InHandlePattern);
  Seconds(0.6);
  EXPECT_EQ(Offset(), game::CommonHandle::CameraOffsetHandle);
  EXPECT_LT(engine::Quaternion::Angle(rig.localRotation(), engine::Quaternion::Identity()), 0.01f);
}

TEST_F(CameraTest, AModeMessageDuringAGlideIsIgnored) {
  Send(MessageType::InLandscapePattern);
  Seconds(0.2);
  Send(MessageType::InHandlePattern);
  Seconds(0.5);
  EXPECT_EQ(cam->curPattern, MessageType::InLandscapePattern);
  EXPECT_EQ(Offset(), game::CommonHandle::CameraOffsetLock);
}

TEST_F(CameraTest, AnEarthquakeStopsTheGlideAndTheNextMessageIsTaken) {
  Send(MessageType::InLandscapePattern);
  Seconds(0.2);
  cam->CameraShake(3, 3);
  EXPECT_FALSE(cam->m_isMoveing);
  Seconds(3.1);
  const engine::Vector3 stopped = Offset();
  EXPECT_LT(stopped.y, 77.0f);  // the glide ended where the shake caught it
  Send(MessageType::InHandlePattern);
  Seconds(0.6);
  EXPECT_EQ(Offset(), game::CommonHandle::CameraOffsetHandle);
}

TEST_F(CameraTest, PitchIsClampedToThirtyThreeDegrees) {
  session().mono()->m_mainCamera->transform().SetLocalEulerAngles({10, 0, 0});
  cam->ThirdPersonCameraRota({50, 0, 0});
  Seconds(0.2);
  EXPECT_NEAR(session().mono()->m_mainCamera->transform().localEulerAngles().x, 33.0f, 0.05f);
}

TEST_F(CameraTest, FieldOfViewGlidesAndEndsExactly) {
  cam->SetMandatoryFieldOfView(50);
  cam->SetFieldOfView(70, 0.5f);
  Seconds(0.25);
  EXPECT_GT(cam->GetFieldOfView(), 50.0f);
  Seconds(0.3);
  EXPECT_FLOAT_EQ(cam->GetFieldOfView(), 70.0f);
}

// The overview frames the tower: its middle near the screen's centre line, its foot above the
// joystick at the bottom, turned view or not; the close view gets its own look back.
TEST_F(CameraTest, TheOverviewFramesTheTowerClearOfTheJoystick) {
  session().engine().SetRenderer(std::make_unique<testing_support::DrawnFrames>());
  engine::Transform& camT = session().mono()->m_mainCamera->transform();
  engine::Camera* camera = session().mono()->m_mainCamera->GetComponent<engine::Camera>();
  ASSERT_TRUE(camera);
  const engine::Quaternion closeLook = camT.localRotation();
  const float closeFov = camera->fieldOfView;
  const engine::Vector2 screen{540, 1124};
  engine::Transform& rig = session().mono()->CamerRota->transform();
  for (const float turn : {0.0f, 35.0f}) {
    SCOPED_TRACE(turn);
    Send(MessageType::InLandscapePattern);
    rig.SetLocalEulerAngles({0, turn, 0});
    Seconds(0.6);
    ASSERT_EQ(Offset(), game::CommonHandle::CameraOffsetLock);
    const float height = 4.3f * static_cast<float>(game::MainManager::Instance().GetLevel());
    const engine::Vector3 middle = camera->WorldToScreenPoint({7.5f, height / 2, 5.5f}, screen);
    const engine::Vector3 foot = camera->WorldToScreenPoint({7.5f, 0, 5.5f}, screen);
    EXPECT_NEAR(middle.x / screen.x, 0.5f, 0.1f);
    EXPECT_GT(foot.y / screen.y, 0.25f) << "the tower's foot is behind the joystick";
    EXPECT_GT(middle.y / screen.y, 0.4f);
    Send(MessageType::InHandlePattern);
    Seconds(0.6);
    EXPECT_LT(engine::Quaternion::Angle(camT.localRotation(), closeLook), 0.01f);
    EXPECT_FLOAT_EQ(camera->fieldOfView, closeFov);
  }
}

// The framing is for the eye: frames nobody sees leave the camera's look alone, and the first
// drawn one frames the tower from wherever the camera is by then.
TEST_F(CameraTest, TheFramingWaitsForTheFirstDrawnFrame) {
  engine::Transform& camT = session().mono()->m_mainCamera->transform();
  engine::Camera* camera = session().mono()->m_mainCamera->GetComponent<engine::Camera>();
  ASSERT_TRUE(camera);
  const engine::Quaternion closeLook = camT.localRotation();
  const float closeFov = camera->fieldOfView;
  Send(MessageType::InLandscapePattern);
  Seconds(0.6);
  ASSERT_EQ(Offset(), game::CommonHandle::CameraOffsetLock);
  EXPECT_EQ(camT.localRotation(), closeLook);
  EXPECT_EQ(camera->fieldOfView, closeFov);
  session().engine().SetRenderer(std::make_unique<testing_support::DrawnFrames>());
  Seconds(1.0 / 60);
  EXPECT_GT(engine::Quaternion::Angle(camT.localRotation(), closeLook), 1.0f);
  // Back in the close view the close look returns.
  Send(MessageType::InHandlePattern);
  Seconds(0.6);
  EXPECT_LT(engine::Quaternion::Angle(camT.localRotation(), closeLook), 0.01f);
  EXPECT_FLOAT_EQ(camera->fieldOfView, closeFov);
}

}  // namespace
