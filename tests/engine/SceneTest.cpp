// Scene graph: paths, active flags, re-parenting, deferred destroy and handles.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/Ref.h"

namespace {

using engine::GameObject;
using engine::GameObjectRef;
using engine::Quaternion;
using engine::Vector3;

// Absolute, per component: the rotations in these placements leave small float errors.
constexpr float kEps = 1e-4f;

void ExpectNear(Vector3 a, Vector3 b) {
  EXPECT_NEAR(a.x, b.x, kEps);
  EXPECT_NEAR(a.y, b.y, kEps);
  EXPECT_NEAR(a.z, b.z, kEps);
}

// Counts the lifecycle calls it receives.
class Probe final : public engine::Component {
 public:
  Probe() : Component(kUpdate) {}
  // A new probe with zeroed counters, so what a copy counts is its own and not carried over from
  // the prototype.
  std::unique_ptr<Component> Clone() const override { return std::make_unique<Probe>(); }
  void Awake() override { ++awake; }
  void OnEnable() override { ++enabled; }
  void OnDisable() override { ++disabled; }
  void Start() override { ++started; }
  void Update() override {
    // Counted before the throw, so failed updates are included.
    ++updates;
    if (throwInUpdate) throw std::runtime_error("probe failed");
  }
  void OnDestroy() override { ++destroyed; }
  int awake = 0, enabled = 0, disabled = 0, started = 0, updates = 0, destroyed = 0;
  bool throwInUpdate = false;
};

class SceneTest : public ::testing::Test {
 protected:
  engine::Engine e;
  // Must stay below `e`: members are initialised in order of declaration, and this one binds to
  // the engine's scene.
  engine::Scene& scene = e.scene();
};

TEST_F(SceneTest, FindsChildrenByPath) {
  GameObject& panel = scene.CreateObject("Panel");
  GameObject& rocker = scene.CreateObject("Rocker", &panel.transform());
  GameObject& out = scene.CreateObject("OutImg", &rocker.transform());
  // A transform's path starts at its children, while the scene's path starts with the name of a
  // root object.
  EXPECT_EQ(panel.transform().Find("Rocker/OutImg"), &out.transform());
  EXPECT_EQ(panel.transform().Find("Rocker/Missing"), nullptr);
  EXPECT_EQ(scene.Find("Panel/Rocker/OutImg"), &out);
  EXPECT_EQ(scene.Find("Nothing"), nullptr);
}

TEST_F(SceneTest, ActiveInHierarchyFollowsParents) {
  GameObject& a = scene.CreateObject("A");
  GameObject& b = scene.CreateObject("B", &a.transform());
  auto& probe = b.AddComponent<Probe>();
  // Enabling happens inside `AddComponent`; no frame has been stepped yet.
  EXPECT_EQ(probe.enabled, 1);
  a.SetActive(false);
  EXPECT_TRUE(b.activeSelf());
  EXPECT_FALSE(b.activeInHierarchy());
  EXPECT_EQ(probe.disabled, 1);
  probe.SetEnabled(false);  // already off in the hierarchy: no second call
  EXPECT_EQ(probe.disabled, 1);
  probe.SetEnabled(true);
  // Of these two calls just one brings an `OnEnable`, as the component is on only when both it and
  // its parents are: the count goes from 1 to 2, not 3.
  a.SetActive(true);
  EXPECT_EQ(probe.enabled, 2);
}

struct ReparentCase {
  const char* name;
  Vector3 parentPos;
  Vector3 parentEuler;
  Vector3 parentScale;
};

class ReparentTest : public SceneTest, public ::testing::WithParamInterface<ReparentCase> {};

TEST_P(ReparentTest, KeepsWorldPlacement) {
  const ReparentCase c = GetParam();
  GameObject& parent = scene.CreateObject("Parent");
  parent.transform().SetLocalPosition(c.parentPos);
  parent.transform().SetLocalEulerAngles(c.parentEuler);
  parent.transform().SetLocalScale(c.parentScale);
  GameObject& child = scene.CreateObject("Child");
  child.transform().SetPosition({3, 4, 5});
  child.transform().SetEulerAngles({0, 30, 0});
  const Quaternion before = child.transform().rotation();
  // With `true` the local values are worked out anew to hold the world placement. Under the
  // "moved" parent at (10, 0, -2), world (3, 4, 5) becomes local (-7, 4, 7).
  child.transform().SetParent(&parent.transform(), true);
  ExpectNear(child.transform().position(), {3, 4, 5});
  // Compares the angle between the rotations and not their components, since q and -q are the same
  // rotation.
  EXPECT_LT(Quaternion::Angle(child.transform().rotation(), before), 0.05f);
  // Back to a root, so the conversion is tested in both directions on the same child.
  child.transform().SetParent(nullptr, true);
  ExpectNear(child.transform().position(), {3, 4, 5});
}

// Each scale is uniform: an uneven one above a turned child would shear it, which position,
// rotation and scale cannot express.
INSTANTIATE_TEST_SUITE_P(Placements, ReparentTest,
                         ::testing::Values(ReparentCase{"moved", {10, 0, -2}, {0, 0, 0}, {1, 1, 1}},
                                           ReparentCase{"turned", {0, 0, 0}, {0, 90, 0}, {1, 1, 1}},
                                           ReparentCase{"scaled", {1, 2, 3}, {0, 45, 0}, {2, 2, 2}},
                                           ReparentCase{"tilted", {-4, 1, 0}, {30, 60, 10}, {1, 1, 1}}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(SceneTest, DestroyTakesEffectAtEndOfFrame) {
  GameObject& a = scene.CreateObject("A");
  GameObject& child = scene.CreateObject("Child", &a.transform());
  auto& probe = child.AddComponent<Probe>();
  const GameObjectRef ref(a);
  const GameObjectRef childRef(child);
  scene.Destroy(a);
  ASSERT_TRUE(ref);  // still readable during the frame
  EXPECT_TRUE(a.IsDestroyed());
  // The probe can be read here because its object is still in memory. After the step the
  // references dangle, so from then on only handles and the object count are asked.
  EXPECT_EQ(probe.destroyed, 0);
  e.StepFrame();
  EXPECT_FALSE(ref);
  EXPECT_FALSE(childRef);
  EXPECT_EQ(scene.ObjectCount(), 0u);
}

TEST_F(SceneTest, StaleHandleDoesNotSeeTheSlotsNextObject) {
  GameObject& a = scene.CreateObject("A");
  const GameObjectRef stale(a);
  // Frees the slot at once, without waiting for the end of the frame. A handle that knew only its
  // slot would now find B through `stale`.
  scene.DestroyImmediate(a);
  GameObject& b = scene.CreateObject("B");  // reuses the freed slot
  EXPECT_FALSE(stale);
  EXPECT_EQ(GameObjectRef(b).Get(), &b);
}

TEST_F(SceneTest, ComponentHandleEmptiesWithItsObject) {
  GameObject& a = scene.CreateObject("A");
  engine::Ref<Probe> probe(&a.AddComponent<Probe>());
  ASSERT_TRUE(probe);
  scene.Destroy(a);
  e.StepFrame();
  EXPECT_FALSE(probe);
}

TEST_F(SceneTest, InstantiateCopiesTheTreeAndWakesAfterItIsBuilt) {
  GameObject& proto = scene.CreateObject("Proto");
  scene.CreateObject("Child", &proto.transform()).AddComponent<Probe>();
  proto.transform().SetLocalPosition({1, 2, 3});
  GameObject& copy = scene.Instantiate(proto);
  ASSERT_NE(copy.transform().Find("Child"), nullptr);
  auto* probe = copy.transform().Find("Child")->gameObject().GetComponent<Probe>();
  ASSERT_NE(probe, nullptr);
  // No frame has run, so waking is part of `Instantiate` itself, and it reaches children as well
  // as the root.
  EXPECT_EQ(probe->awake, 1);
  EXPECT_EQ(probe->enabled, 1);
  ExpectNear(copy.transform().position(), {1, 2, 3});
}

TEST_F(SceneTest, AFailingUpdateIsLoggedAndTheOthersStillRun) {
  engine::LogCapture log;
  auto& bad = scene.CreateObject("Bad").AddComponent<Probe>();
  bad.throwInUpdate = true;
  auto& good = scene.CreateObject("Good").AddComponent<Probe>();
  e.StepFrame();
  // The second frame shows that a throwing component is not switched off: it fails and is logged
  // again, while its `Start` is not repeated.
  e.StepFrame();
  EXPECT_EQ(good.updates, 2);
  EXPECT_EQ(bad.started, 1);
  EXPECT_EQ(log.Count("probe failed"), 2);
}

// Records into counters that outlive the component.
class Tracer final : public engine::Component {
 public:
  // The string is not owned and must outlive the component. The fixture's engine lives longer than
  // a string local to a test, so the object has to be gone before that test ends.
  explicit Tracer(std::string* trace) : trace_(trace) {}
  std::unique_ptr<Component> Clone() const override { return std::make_unique<Tracer>(trace_); }
  void OnDisable() override { *trace_ += "disable;"; }
  void OnDestroy() override { *trace_ += "destroy;"; }

 private:
  std::string* trace_;
};

TEST_F(SceneTest, DestroyingDisablesThenDestroysAtTheEndOfTheFrame) {
  std::string trace;
  GameObject& a = scene.CreateObject("A");
  a.AddComponent<Tracer>(&trace);
  scene.Destroy(a);
  // Not even `OnDisable` runs inside `Destroy`; both calls come with the end of the frame, each
  // once and in this order.
  EXPECT_EQ(trace, "");
  e.StepFrame();
  EXPECT_EQ(trace, "disable;destroy;");
}

}  // namespace
