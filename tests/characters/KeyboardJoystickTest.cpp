// The arrow and WASD keys walk the builder like the joystick, unless a text field has them.
#include <gtest/gtest.h>

#include "engine/ui/EventSystem.h"
#include "game/characters/CharacterBase.h"
#include "game/core/MainManager.h"
#include "support/GameFixture.h"

namespace {

class KeyboardJoystick : public testing_support::GameFixture {
 protected:
  void SetUp() override {
    StartGame();
    Seconds(1.5);  // past the loading cover
  }
  void TearDown() override {
    engine::EventSystem::SetSelected(nullptr, nullptr);
    GameFixture::TearDown();
  }
  engine::Vector3 Builder() { return game::MainManager::Instance().GetPlayer()->GetPos(); }
};

TEST_F(KeyboardJoystick, HoldingAKeyWalksAndLettingGoStops) {
  const engine::Vector3 start = Builder();
  engine().input().SetKey(engine::KeyCode::D, true);
  Seconds(0.5);
  const engine::Vector3 walked = Builder();
  EXPECT_GT(walked.x, start.x + 1.0f);
  EXPECT_NEAR(walked.z, start.z, 0.5f);
  engine().input().SetKey(engine::KeyCode::D, false);
  Seconds(0.2);
  const engine::Vector3 stopped = Builder();
  Seconds(0.5);
  EXPECT_NEAR(Builder().x, stopped.x, 0.01f);
}

TEST_F(KeyboardJoystick, KeysGoToATextFieldWhileOneIsSelected) {
  engine::GameObject& field = engine().scene().CreateObject("Field");
  engine::EventSystem::SetSelected(&field, nullptr);
  const engine::Vector3 start = Builder();
  engine().input().SetKey(engine::KeyCode::W, true);
  Seconds(0.5);
  EXPECT_NEAR(Builder().z, start.z, 0.01f);
}

// A right-button drag turns the view (the two-finger gesture); the keys then steer at once,
// as a one-finger drag would, without waiting for the next left-button drag.
TEST_F(KeyboardJoystick, KeysSteerAgainAfterATurnOfTheView) {
  engine::Input& in = engine().input();
  in.SetMousePosition({300, 300});
  in.SetMouseButton(1, true);
  in.SetMouseButton(0, true);
  Frames(1);
  for (int i = 1; i <= 10; ++i) {
    in.SetMousePosition({300.0f + 10.0f * static_cast<float>(i), 300});
    Frames(1);
  }
  in.SetMouseButton(0, false);
  in.SetMouseButton(1, false);
  Seconds(1.0);
  const engine::Vector3 start = Builder();
  in.SetKey(engine::KeyCode::D, true);
  Seconds(0.5);
  in.SetKey(engine::KeyCode::D, false);
  EXPECT_GT((Builder() - start).Length(), 1.0f) << "the keys were ignored after the turn";
}

}  // namespace
