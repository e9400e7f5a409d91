// The camera rig: mode glides, repeats ignored, the shake, the pitch clamp; its moves in
// frames nobody sees.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/scene/Component.h"
#include "game/core/CommonHandle.h"
#include "game/core/MainManager.h"
#include "game/core/MainMono.h"
#include "game/presentation/CameraHandle.h"
#include "game/presentation/ToolsManager.h"
#include "game/world/MapHandle.h"
#include "support/GameFixture.h"
#include "support/DrawnFrames.h"
#include "support/PlayFrames.h"

namespace {

using game::MessageType;

// Sends mode messages or calls the camera handle directly, lets game time pass, and reads the
// result from the camera's transform. Mode messages move the camera between a close and an
// overview offset, and a message that arrives during such a glide is dropped. Tests therefore wait
// longer than a glide takes before they send the next one, unless the interruption is what they
// check.
class CameraTest : public testing_support::GameFixture {
 protected:
  void SetUp() override {
    StartGame();
    cam = game::ToolsManager::Instance().GetCameraHandle();
    // Puts the camera at the close offset without a glide, so each test starts from the same place
    // and the first mode message is accepted.
    cam->SetCameraLocalPos(game::CommonHandle::CameraOffsetHandle);
  }
  engine::Vector3 Offset() { return session().mono()->m_mainCamera->transform().localPosition(); }
  void Send(MessageType t) { game::MainManager::Instance().SeedMessage(t); }
  game::CameraHandle* cam = nullptr;
};

TEST_F(CameraTest, TwoFingersGlideToTheOverviewAndOneFingerBack) {
  engine::Transform& rig = session().mono()->CamerRota->transform();
  // Turns the rig away from rest, so that the way back has to level the rig as well as move the
  // camera.
  rig.SetLocalEulerAngles({0, 40, 0});
  Send(MessageType::InLandscapePattern);
  Seconds(0.25);
  // Partway through, the height must lie strictly between 22 and 77; a camera that jumped to its
  // target would fail here.
  EXPECT_GT(Offset().y, 22.0f);
  EXPECT_LT(Offset().y, 77.0f);
  Seconds(0.3);
  EXPECT_EQ(Offset(), game::CommonHandle::CameraOffsetLock);
  EXPECT_EQ(cam->curPattern, MessageType::InLandscapePattern);
  Send(MessageType::InHandlePattern);
  Seconds(0.6);
  EXPECT_EQ(Offset(), game::CommonHandle::CameraOffsetHandle);
  // Compares rotations by the angle between them, since the same rotation can be written with
  // different Euler angles, such as 0 and 360.
  EXPECT_LT(engine::Quaternion::Angle(rig.localRotation(), engine::Quaternion::Identity()), 0.01f);
}

// The second message is sent 0.2 s into the glide. It is dropped, not kept for later: after
// another 0.5 s the camera still rests at the overview.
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
  // This flag is what makes mode messages be ignored; if the shake left it set, the message sent
  // below would have no effect.
  EXPECT_FALSE(cam->m_isMoveing);
  Seconds(3.1);
  const engine::Vector3 stopped = Offset();
  EXPECT_LT(stopped.y, 77.0f);  // the glide ended where the shake caught it
  Send(MessageType::InHandlePattern);
  Seconds(0.6);
  EXPECT_EQ(Offset(), game::CommonHandle::CameraOffsetHandle);
}

// The 50 degrees asked for exceed the limit whether or not they are added to the starting 10, so
// the pitch must end at 33.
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
  // Together 0.55 s, just past the 0.5 s glide, so the value has to land on 70 and not merely near
  // it.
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

// A camera's moves keep every frame running while its place may be read in them; once the
// game says nothing but drawing reads it there, they are skipped like any other move and
// end on the very place frame stepping gives.
TEST(CameraUnseen, ACameraMovesUnseenOnlyWhenItsPlaceIsNotReadThere) {
  struct Played {
    engine::Vector3 mid, end;
    std::int64_t framesRun;
  };
  const auto play = [](bool readUnseen, bool skip) {
    engine::Engine e;
    engine::GameObject& rig = e.scene().CreateObject("rig");
    engine::GameObject& cam = e.scene().CreateObject("cam");
    cam.transform().SetParent(&rig.transform(), false);
    cam.transform().SetLocalPosition({0.3f, 7.1f, -9.7f});
    cam.AddComponent<engine::Camera>().placeReadUnseen = readUnseen;
    e.tweens().ShakePosition(cam.transform(), 3, 3, 10);
    e.tweens().LocalRotate(rig.transform(), engine::Quaternion::Euler({0, 35, 0}), 2.2f);
    const auto run = [&](std::int64_t frames) { testing_support::PlayFrames(e, frames, {.skip = skip}); };
    Played p{};
    run(97);  // mid-shake, between two of its vibrations
    p.mid = cam.transform().position();
    run(150);
    p.end = cam.transform().position();
    p.framesRun = e.framesRun();
    return p;
  };
  for (const bool readUnseen : {true, false}) {
    SCOPED_TRACE(readUnseen);
    const Played stepped = play(readUnseen, false);
    const Played skipped = play(readUnseen, true);
    EXPECT_EQ(skipped.mid, stepped.mid);
    EXPECT_EQ(skipped.end, stepped.end);
    EXPECT_EQ(stepped.framesRun, 247);
    if (readUnseen) {
      EXPECT_GE(skipped.framesRun, 180) << "frames ran past while the camera's place was read";
    } else {
      EXPECT_LT(skipped.framesRun, 12);
    }
  }
}

// In a game the map reads the camera's place in every late update, to build the floors
// around it: a shake or a glide is skipped while nothing it can reach needs a floor, and
// frames run while it could reach one not built yet; either way the camera and the floors
// are where frame stepping puts them.
class CameraUnseenGame : public testing_support::GameFixture {
 protected:
  struct Case {
    const char* name;
    int level;
    float floor;       // the camera's height in floors, 0 where it starts
    bool visitAround;  // the camera has been two floors below and above before
    bool glide;        // to the overview instead of a shake
    bool skips;        // else frames run until what it reaches is built
  };
  struct Played {
    std::vector<engine::Vector3> places;
    std::vector<int> builtFloors;
    std::int64_t framesRun = 0;
    std::int64_t lateUpdates = 0;  // frames run in full or from their updates on
  };
  // Counts the frames whose late update runs; it changes nothing, so it keeps no frame from
  // being skipped.
  class LateUpdates final : public engine::Component {
   public:
    LateUpdates() : Component(kLateUpdate) {}
    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<LateUpdates>(); }
    void LateUpdate() override { ++count; }
    bool IdleUnseen() const override { return true; }
    std::int64_t count = 0;
  };
  Played Play(const Case& c, bool skip) {
    session_.reset();
    game::GameOptions options;
    if (c.level > 0) {
      options.settings.push_back({"CurLevel", false, c.level, {}});
      options.settings.push_back({"MyBest", false, 1, {}});
    }
    StartGame(std::move(options));
    engine().SetSkipQuietFrames(skip);
    game::CameraHandle& cam = *game::ToolsManager::Instance().GetCameraHandle();
    cam.SetCameraLocalPos(game::CommonHandle::CameraOffsetHandle);
    engine::Transform& camT = session().mono()->m_mainCamera->transform();
    engine::Transform& rig = session().mono()->CamerRota->transform();
    const auto placeAt = [&](float floor) {
      const float lift = camT.position().y - rig.position().y;
      rig.SetPosition({0, game::CommonHandle::SingleFloorHeight * floor - lift, 0});
      Frames(1);
    };
    if (c.floor > 0) {
      if (c.visitAround) {
        placeAt(c.floor - 2);
        placeAt(c.floor + 2);
      }
      placeAt(c.floor);
    }
    const LateUpdates& late = engine().scene().CreateObject("late updates").AddComponent<LateUpdates>();
    Seconds(2);  // the start-up's own work done
    Played p;
    const std::int64_t before = engine().framesRun();
    const std::int64_t lateBefore = late.count;
    if (c.glide) {
      game::MainManager::Instance().SeedMessage(MessageType::InLandscapePattern);
    } else {
      cam.CameraShake(3, 3);
    }
    for (const double s : {0.31, 1.13, 1.0, 1.2}) {
      Seconds(s);
      p.places.push_back(camT.position());
      p.builtFloors.push_back(game::MainManager::Instance().GetMapHandle()->GetMap()->builtLowFloors());
    }
    p.framesRun = engine().framesRun() - before;
    p.lateUpdates = late.count - lateBefore;
    return p;
  }
};

TEST_F(CameraUnseenGame, MovesAreSkippedWhereTheMapNeedsNothingNewAndEndAsStepped) {
  const Case cases[] = {
      {"a shake at a low tower", 12, 0, false, false, true},
      {"a glide at a low tower", 12, 0, false, true, true},
      {"a shake down to floors never built", 3000, 1500.1f, false, false, false},
      {"a shake by floors built before", 3000, 1500.1f, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Played stepped = Play(c, false);
    const Played skipped = Play(c, true);
    EXPECT_EQ(skipped.places, stepped.places);
    EXPECT_EQ(skipped.builtFloors, stepped.builtFloors);
    EXPECT_GT(stepped.framesRun, 3 * 60);
    // The frames that run anyway: the first and the last of the shake or the glide, and
    // those the checks stop at.
    if (c.skips) {
      EXPECT_LT(skipped.framesRun, 20);
    } else {
      EXPECT_GE(skipped.lateUpdates, 20) << "frames in which the map builds floors were skipped";
    }
  }
}

// The heights the handle gives for frames nobody sees hold every place the camera then
// takes, frame by frame, as long as no new move begins: shakes, glides with the rig's
// turn, a glide begun mid-shake, the camera placed mid-shake, a turned rig.
TEST_F(CameraTest, TheUnseenHeightsHoldEveryPlaceUntilTheMovesEnd) {
  struct Case {
    const char* name;
    float rigTurn;                             // degrees about the rig's x axis
    std::vector<std::pair<int, int>> actions;  // (frame, what): 0 shake, 1 overview, 2 close view, 3 placed
  };
  const Case cases[] = {
      {"a shake", 0, {{0, 0}}},
      {"to the overview and back, the rig turning back", 150, {{0, 1}, {40, 2}}},
      {"a glide begun mid-shake", 0, {{0, 0}, {50, 1}}},
      {"placed mid-shake", 0, {{0, 0}, {30, 3}}},
      {"two shakes on a turned rig", 70, {{0, 0}, {20, 0}}},
  };
  engine::Transform& camT = session().mono()->m_mainCamera->transform();
  engine::Transform& rig = session().mono()->CamerRota->transform();
  engine().SetSkipQuietFrames(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rig.SetLocalEulerAngles({c.rigTurn, 0, 0});
    cam->SetCameraLocalPos(game::CommonHandle::CameraOffsetHandle);
    Send(MessageType::InHandlePattern);
    Seconds(4);
    ASSERT_TRUE(cam->UnseenHeights().still);
    std::vector<float> ys;
    std::vector<game::CameraHandle::Heights> asked;
    for (int f = 0; f < 400; ++f) {
      for (const auto& [at, what] : c.actions) {
        if (at != f) continue;
        if (what == 0) cam->CameraShake(3, 3);
        if (what == 1) Send(MessageType::InLandscapePattern);
        if (what == 2) Send(MessageType::InHandlePattern);
        if (what == 3) cam->SetCameraLocalPos(game::CommonHandle::CameraOffsetHandle + engine::Vector3{0, 6, 0});
      }
      Frames(1);
      asked.push_back(cam->UnseenHeights());
      ys.push_back(camT.position().y);
      if (asked.back().still && f >= c.actions.back().first) break;
    }
    ASSERT_TRUE(asked.back().still) << "the moves never ended";
    // What is asked after a frame holds the places up to the next that the game changes
    // its moves in: skipped frames start none.
    for (std::size_t f = 0; f + 1 < asked.size(); ++f) {
      ASSERT_TRUE(asked[f].known);
      std::size_t until = ys.size();
      for (const auto& [at, what] : c.actions) {
        if (static_cast<std::size_t>(at) > f) until = std::min(until, static_cast<std::size_t>(at));
      }
      for (std::size_t g = f + 1; g < until; ++g) {
        if (asked[f].still) {
          ASSERT_EQ(ys[g], ys[f]) << "frame " << g << " after asking at " << f;
          continue;
        }
        ASSERT_GE(ys[g], asked[f].lo) << "frame " << g << " after asking at " << f;
        ASSERT_LE(ys[g], asked[f].hi) << "frame " << g << " after asking at " << f;
      }
    }
  }
}

}  // namespace
