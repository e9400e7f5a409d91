// The camera rig: mode glides, repeats ignored, the shake, the pitch clamp.
#include <gtest/gtest.h>

#include "game/core/CommonHandle.h"
#include "game/core/MainManager.h"
#include "game/core/MainMono.h"
#include "game/presentation/CameraHandle.h"
#include "game/resources/ToolsManager.h"
#include "support/GameFixture.h"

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

}  // namespace
