// The overview as the player uses it: the tower's roof below the HUD at any height, and a
// plain click on the view (no drag) back to the close view.
#include <gtest/gtest.h>

#include <memory>

#include "engine/render/Camera.h"
#include "game/core/CommonHandle.h"
#include "game/core/MainManager.h"
#include "game/core/MainMono.h"
#include "game/presentation/CameraHandle.h"
#include "game/presentation/ToolsManager.h"
#include "support/DrawnFrames.h"
#include "support/GameFixture.h"

namespace {

using game::MessageType;

class Overview : public testing_support::GameFixture {
 protected:
  void Start(int level) {
    game::GameOptions o;
    o.settings.push_back({"CurLevel", false, level, {}});
    StartGame(std::move(o));
    Seconds(1.3);
  }
  engine::Vector3 Offset() { return session().mono()->m_mainCamera->transform().localPosition(); }
  engine::Input& input() { return engine().input(); }
  // A right-button drag: the two-finger gesture that turns to the overview.
  void RightDrag() {
    input().SetMousePosition({270, 700});
    input().SetMouseButton(1, true);
    Frames(2);
    input().SetMousePosition({300, 700});
    Frames(2);
    input().SetMouseButton(1, false);
    Frames(1);
    Seconds(0.6);
  }
};

TEST_F(Overview, TheRoofStaysBelowTheHudAtEveryHeight) {
  const engine::Vector2 screen{540, 1124};
  // The HUD's top band (counters, disaster bar, buttons) ends 566 units of 2248 down.
  const float hudBottom = 1.0f - 566.0f / 2248.0f;
  for (const int level : {1, 6, 30, 80, 200}) {
    SCOPED_TRACE(level);
    Start(level);
    // The framing is worked out for drawn frames.
    engine().SetRenderer(std::make_unique<testing_support::DrawnFrames>());
    engine::Camera* camera = session().mono()->m_mainCamera->GetComponent<engine::Camera>();
    ASSERT_TRUE(camera);
    RightDrag();
    ASSERT_EQ(Offset(), game::CommonHandle::CameraOffsetLock);
    const float height = 4.3f * static_cast<float>(level);
    // The roof's corners nearest the camera rise highest on the screen.
    for (const engine::Vector3 corner : {engine::Vector3{-1.5f, height, -0.7f}, engine::Vector3{16.5f, height, -0.7f},
                                         engine::Vector3{-1.5f, height, 11.8f}, engine::Vector3{16.5f, height, 11.8f}}) {
      const engine::Vector3 p = camera->WorldToScreenPoint(corner, screen);
      EXPECT_GT(p.z, 0) << "the roof is behind the camera";
      EXPECT_LT(p.y / screen.y, hudBottom) << "the roof is behind the HUD";
      EXPECT_GT(p.y / screen.y, 0.0f) << "the roof is off the bottom";
    }
    session_.reset();
  }
}

TEST_F(Overview, APlainClickOnTheViewReturnsToTheCloseView) {
  // Pressed and released on the same pixel, off every button: held for a frame, or so
  // quick that both reach the game in one frame.
  for (const bool sameFrame : {false, true}) {
    SCOPED_TRACE(sameFrame ? "released in the same frame" : "held a frame");
    Start(6);
    RightDrag();
    ASSERT_EQ(Offset(), game::CommonHandle::CameraOffsetLock);
    input().SetMousePosition({200, 600});
    input().SetMouseButton(0, true);
    if (!sameFrame) Frames(1);
    input().SetMouseButton(0, false);
    Frames(1);
    Seconds(0.6);
    EXPECT_EQ(Offset(), game::CommonHandle::CameraOffsetHandle);
    session_.reset();
  }
}

}  // namespace
