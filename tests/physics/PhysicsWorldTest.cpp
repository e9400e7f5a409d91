// Trigger physics: bodies moved by velocity, enter/exit contacts by tag, exits when a zone
// goes away while a body is inside, the grid that keeps far zones out of a step, and the
// procedural animator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace {

using engine::Vector3;

// Tests trigger contacts and the animator by stepping a real engine and reading what its
// components recorded. The fixture installs a PhysicsWorld, Zone and Body build the two sides of a
// contact, and Step advances time in fixed sixtieths of a second. Recorder sits on the body and
// logs "+tag" on entering and "-tag" on leaving, so one comparison checks order, count and tag
// together. Changes made between steps show up in the log only after the next Step.
struct Recorder final : engine::Component, engine::TriggerReceiver {
  // A clone starts with an empty log and without the callback.
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<Recorder>(); }
  void OnTriggerEnter(const engine::TriggerContact& c) override {
    // Logged before the callback runs, so the entry is on record even if the callback takes the
    // zone away.
    log.push_back("+" + c.tag);
    if (onEnter) onEnter(c);
  }
  void OnTriggerExit(const engine::TriggerContact& c) override { log.push_back("-" + c.tag); }
  std::vector<std::string> log;
  std::function<void(const engine::TriggerContact&)> onEnter;
};

class PhysicsTest : public ::testing::Test {
 protected:
  // Installed before any test creates a collider; world() then reaches it through Current().
  PhysicsTest() { e.SetPhysics(std::make_unique<engine::PhysicsWorld>()); }
  engine::PhysicsWorld& world() { return *engine::PhysicsWorld::Current(); }

  // A zone is a box without a Rigidbody; that is what sets it apart from the figures made by Body.
  engine::GameObject& Zone(const std::string& tag, Vector3 pos, Vector3 size = {2, 2, 2}, engine::Transform* parent = nullptr) {
    engine::GameObject& g = e.scene().CreateObject("zone", parent);
    g.SetTag(tag);
    g.transform().SetPosition(pos);
    auto& c = g.AddComponent<engine::BoxCollider>();
    c.size = size;
    return g;
  }
  struct Figure {
    engine::GameObject* obj;
    engine::Rigidbody* body;
    Recorder* rec;
  };
  Figure Body(Vector3 pos) {
    engine::GameObject& g = e.scene().CreateObject("figure");
    g.transform().SetPosition(pos);
    auto& b = g.AddComponent<engine::Rigidbody>();
    auto& c = g.AddComponent<engine::BoxCollider>();
    c.size = {0.8f, 1.8f, 0.8f};
    // The figure's own box is not a trigger, while zones keep the collider's default.
    c.isTrigger = false;
    auto& r = g.AddComponent<Recorder>();
    return {&g, &b, &r};
  }
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) e.StepFrame(1.0 / 60.0);
  }

  engine::Engine e;
};

TEST_F(PhysicsTest, BodyMovesByItsVelocityEachStep) {
  Figure f = Body({0, 0, 0});
  // Sixty steps make one second, so the distance covered equals the velocity.
  f.body->velocity = {6, 0, -3};
  Step(60);
  const Vector3 p = f.obj->transform().position();
  EXPECT_NEAR(p.x, 6.0f, 1e-3f);
  EXPECT_NEAR(p.z, -3.0f, 1e-3f);
}

TEST_F(PhysicsTest, WalkingThroughAZoneEntersAndExitsOnceWithItsTag) {
  Zone("GetPoint", {5, 0, 0});
  Figure f = Body({0, 0, 0});
  // Two seconds at 10 units a second carry the body from 0 to 20, well past the zone at 5, so both
  // contacts fall within the run.
  f.body->velocity = {10, 0, 0};
  Step(120);
  EXPECT_EQ(f.rec->log, (std::vector<std::string>{"+GetPoint", "-GetPoint"}));
}

TEST_F(PhysicsTest, ZoneGoingAwayWhileInsideSendsTheExit) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing; they get the engine
    // and the zone as arguments.
    void (*remove)(engine::Engine&, engine::GameObject&);
  };
  const Case cases[] = {
      {"collider disabled", [](engine::Engine&, engine::GameObject& z) { z.GetComponent<engine::BoxCollider>()->SetEnabled(false); }},
      {"object deactivated", [](engine::Engine&, engine::GameObject& z) { z.SetActive(false); }},
      {"object destroyed", [](engine::Engine& en, engine::GameObject& z) { en.scene().Destroy(z); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::GameObject& z = Zone("Stairs", {0, 0, 0});
    Figure f = Body({0, 0, 0});
    Step();
    // The entry must be on record first, or the exit checked below would prove nothing.
    ASSERT_EQ(f.rec->log, (std::vector<std::string>{"+Stairs"}));
    // Taken while the zone is still alive. After the destroying case the plain reference z must
    // not be used, and this handle tells whether the object is still there.
    const engine::GameObjectRef zone(&z);
    c.remove(e, z);
    // A destroy takes effect at the end of the frame, so its exit comes one step later.
    Step(2);
    EXPECT_EQ(f.rec->log, (std::vector<std::string>{"+Stairs", "-Stairs"}));
    e.scene().Destroy(*f.obj);
    if (zone) e.scene().Destroy(*zone);
    // Lets the destroys take effect, so the next case does not find the old zone in the same
    // place.
    Step();
  }
}

TEST_F(PhysicsTest, ZoneEnabledAroundAStandingBodyEnters) {
  engine::GameObject& z = Zone("Brick", {0, 0, 0});
  // Deactivated before the first step, so the body stands inside from the start and the entry has
  // to come from the activation, not from movement.
  z.SetActive(false);
  Figure f = Body({0, 0, 0});
  Step(3);
  EXPECT_TRUE(f.rec->log.empty());
  z.SetActive(true);
  Step();
  EXPECT_EQ(f.rec->log, (std::vector<std::string>{"+Brick"}));
}

TEST_F(PhysicsTest, ZoneTakenByAnEarlierCallbackIsNotEnteredByTheNextBody) {
  engine::GameObject& z = Zone("Brick", {0, 0, 0});
  Figure a = Body({0, 0, 0});
  Figure b = Body({0.2f, 0, 0});
  // Models picking up a brick: whoever enters first disables the collider during the callback.
  // Both bodies overlap the zone in the same step, so the second must be checked against the
  // changed state.
  auto take = [&](const engine::TriggerContact& c) { c.object->GetComponent<engine::BoxCollider>()->SetEnabled(false); };
  a.rec->onEnter = take;
  b.rec->onEnter = take;
  Step(3);
  // Exactly one of the two got the slot, and neither hears an exit it never entered.
  const auto& winner = a.rec->log.empty() ? b.rec->log : a.rec->log;
  EXPECT_EQ(winner, (std::vector<std::string>{"+Brick", "-Brick"}));
  EXPECT_TRUE(a.rec->log.empty() || b.rec->log.empty());
  (void)z;
}

TEST_F(PhysicsTest, ZoneMovedWithItsParentIsFoundAtItsNewPlace) {
  engine::GameObject& floor = e.scene().CreateObject("floor");
  Zone("Brick", {0, 0, 0}, {2, 2, 2}, &floor.transform());
  Figure f = Body({0, 43, 0});
  Step();
  EXPECT_TRUE(f.rec->log.empty());
  // Only the parent moves; the zone's own local position stays the same, and its place in the
  // world still has to be updated.
  floor.transform().SetPosition({0, 43, 0});
  Step();
  EXPECT_EQ(f.rec->log, (std::vector<std::string>{"+Brick"}));
}

TEST_F(PhysicsTest, ZoneMovedOnItsOwnOrManyTimesBetweenStepsIsFollowed) {
  engine::GameObject& z = Zone("GetPoint", {50, 0, 0});
  Figure f = Body({0, 0, 0});
  Step();
  // The last of the hundred moves puts the zone at 50 - 49.5 = 0.5, over the body. Only that final
  // place may count, and the entry must be logged once.
  for (int i = 0; i < 100; ++i) z.transform().SetPosition({50.0f - 0.5f * static_cast<float>(i), 0, 0});
  Step();
  EXPECT_EQ(f.rec->log, (std::vector<std::string>{"+GetPoint"}));
  z.transform().SetPosition({30, 0, 0});
  Step();
  EXPECT_EQ(f.rec->log, (std::vector<std::string>{"+GetPoint", "-GetPoint"}));
  // A zone that moved and then went away before the step is simply gone.
  z.transform().SetPosition({0, 0, 0});
  // Destroyed immediately, with its move to the body not yet processed by a step, so neither an
  // entry nor an exit may follow.
  e.scene().DestroyImmediate(z);
  Step();
  EXPECT_EQ(f.rec->log, (std::vector<std::string>{"+GetPoint", "-GetPoint"}));
  EXPECT_EQ(world().ZoneCount(), 0u);
}

TEST_F(PhysicsTest, FarZonesAreNotLookedAt) {
  Zone("GetPoint", {0, 0, 0});
  Figure f = Body({0, 0, 0});
  Step();
  // The baseline with only the near zone present. The lowest zone added next stands at 4.3 * 3 =
  // 12.9, so the count must not change however many there are.
  const std::size_t nearOnly = world().LastCandidateCount();
  // A tall tower of zones above: none of them is near the body.
  for (int i = 1; i <= 2000; ++i) Zone("Brick", {0, 4.3f * static_cast<float>(i + 2), 0});
  Step();
  EXPECT_EQ(world().LastCandidateCount(), nearOnly);
  // The 2000 added zones and the near one are all registered; they are merely not examined.
  EXPECT_EQ(world().ZoneCount(), 2001u);
  (void)f;
}

TEST_F(PhysicsTest, BodyComponentAddedAfterTheColliderMakesItASensor) {
  Zone("Shop", {0, 0, 0});
  engine::GameObject& g = e.scene().CreateObject("late");
  // The reverse of the order in Body: the collider exists first, and adding the Rigidbody later
  // has to turn it into a sensor.
  g.AddComponent<engine::BoxCollider>();
  auto& r = g.AddComponent<Recorder>();
  EXPECT_EQ(world().SensorCount(), 0u);
  g.AddComponent<engine::Rigidbody>();
  EXPECT_EQ(world().SensorCount(), 1u);
  Step();
  EXPECT_EQ(r.log, (std::vector<std::string>{"+Shop"}));
}

TEST(Animator, StatesSwingTheLimbsAndIdleRestoresThem) {
  engine::Engine e;
  engine::GameObject& fig = e.scene().CreateObject("fig");
  engine::GameObject& body = e.scene().CreateObject("Body", &fig.transform());
  engine::GameObject& leg = e.scene().CreateObject("LegL", &body.transform());
  auto& anim = fig.AddComponent<engine::Animator>();
  using Motion = engine::Animator::Motion;
  // Maps state names to limb motions. Idle is not listed, yet it is the starting state and can be
  // played.
  anim.motions = {{"Move", Motion::Walk}, {"ClimbUp", Motion::Climb}, {"ClimbDown", Motion::ClimbBack}};
  EXPECT_EQ(anim.state(), "Idle");
  for (const char* state : {"Move", "ClimbUp", "ClimbDown"}) {
    SCOPED_TRACE(state);
    anim.Play(state);
    EXPECT_EQ(anim.state(), state);
    // Ten frames give the swing time to move the leg visibly away from rest.
    for (int i = 0; i < 10; ++i) e.StepFrame();
    EXPECT_GT(engine::Quaternion::Angle(leg.transform().localRotation(), engine::Quaternion::Identity()), 1.0f);
    anim.Play("Idle");
    // A single frame in Idle must bring the leg back, with no slow blend.
    e.StepFrame();
    EXPECT_LT(engine::Quaternion::Angle(leg.transform().localRotation(), engine::Quaternion::Identity()), 0.01f);
  }
  const int plays = anim.playCount();
  // Playing the state that is already active does not count as a new play.
  anim.Play("Idle");
  EXPECT_EQ(anim.playCount(), plays);
}

}  // namespace
