// Draw-list building: frustum culling, instanced batches whose count does not grow with
// the tower, transparent ordering, and the cached placement following moves.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/MeshRenderer.h"

namespace {

using namespace engine;

std::shared_ptr<Material> Mat(Color c, std::string shader = "Lit", std::shared_ptr<Texture> tex = nullptr) {
  auto m = std::make_shared<Material>();
  m->color = c;
  m->shader = std::move(shader);
  m->mainTexture = std::move(tex);
  return m;
}

class DrawListTest : public ::testing::Test {
 protected:
  GameObject& Box(Vector3 p, std::shared_ptr<Material> m, Transform* parent = nullptr, std::string mesh = "Box") {
    GameObject& g = engine_.scene().CreateObject("Box", parent);
    g.transform().SetLocalPosition(p);
    auto& r = g.AddComponent<MeshRenderer>();
    r.mesh = std::move(mesh);
    r.SetSharedMaterial(std::move(m));
    return g;
  }
  // A floor of the tower: a slab and four walls, all sharing two materials.
  void Floor(int level, const std::shared_ptr<Material>& slab, const std::shared_ptr<Material>& wall) {
    GameObject& root = engine_.scene().CreateObject("Floor");
    root.transform().SetPosition({0, 4.3f * static_cast<float>(level), 0});
    Box({0, 0, 0}, slab, &root.transform()).transform().SetLocalScale({18, 0.4f, 12.5f});
    for (int i = 0; i < 4; ++i) Box({static_cast<float>(i) * 4 - 6, 2, 6}, wall, &root.transform());
  }
  const DrawList& BuildFrom(const Camera& cam) {
    const Matrix4 vp = cam.ProjectionMatrix(540.0f / 1124.0f) * cam.ViewMatrix();
    return builder_.Build(engine_.scene(), vp, cam.transform().position());
  }
  Camera& MakeCamera(Vector3 at, Vector3 lookAt) {
    GameObject& g = engine_.scene().CreateObject("Camera");
    g.transform().SetPosition(at);
    g.transform().LookAt(lookAt);
    return g.AddComponent<Camera>();
  }

  Engine engine_;
  DrawListBuilder builder_;
};

TEST_F(DrawListTest, BatchCountDoesNotGrowWithTheTower) {
  const auto slab = Mat({0.8f, 0.8f, 0.8f, 1});
  const auto wall = Mat({0.7f, 0.4f, 0.3f, 1}, "Lit", Texture::Create(4, 4, "brick"));
  // The camera looks at the top of the tower from the side, as the overview does.
  struct Row {
    int floors;
  };
  int batchesAt10 = -1;
  int instancesAt10 = -1;
  int built = 0;
  Camera* cam = nullptr;
  for (const Row row : {Row{10}, Row{100}, Row{1000}}) {
    for (; built < row.floors; ++built) Floor(built, slab, wall);
    if (cam) engine_.scene().DestroyImmediate(cam->gameObject());
    const float top = 4.3f * static_cast<float>(row.floors);
    cam = &MakeCamera({17.5f, top + 30, -51}, {0, top, 0});
    const DrawList& list = BuildFrom(*cam);
    // Only the height bands near the top are looked at, however tall the tower is.
    EXPECT_EQ(list.stats.renderers, row.floors * 5);
    if (row.floors == 10) {
      EXPECT_EQ(list.stats.lookedAt, 50);
    } else {
      EXPECT_LE(list.stats.lookedAt, 5 * 40) << row.floors << " floors";
    }
    EXPECT_EQ(list.stats.batches, 2) << row.floors << " floors: plain and brick";
    EXPECT_EQ(list.DrawCalls(4096), 2);
    if (batchesAt10 < 0) {
      batchesAt10 = list.stats.batches;
      instancesAt10 = list.stats.instances;
    }
    // Only the floors near the top are in view, however tall the tower is.
    EXPECT_LE(list.stats.instances, 5 * 40) << row.floors << " floors";
    EXPECT_EQ(list.stats.instances + list.stats.culled, list.stats.renderers);
  }
  EXPECT_GT(instancesAt10, 0);
}

TEST_F(DrawListTest, CullsWhatLiesOutsideTheView) {
  const auto m = Mat({1, 0, 0, 1});
  Camera& cam = MakeCamera({0, 0, -10}, {0, 0, 0});
  struct Case {
    const char* name;
    Vector3 position;
    bool visible;
  };
  const Case cases[] = {
      {"in front", {0, 0, 0}, true},
      {"behind the camera", {0, 0, -20}, false},
      {"far left", {-200, 0, 0}, false},
      {"high above", {0, 300, 5}, false},
      {"beyond the far plane", {0, 0, 5000}, false},
      {"straddling the left edge", {-3.0f, 0, 0}, true},  // the view is 2.77 wide each side here
      {"just past the left edge", {-3.6f, 0, 0}, false},
  };
  for (const Case& c : cases) {
    GameObject& g = Box(c.position, m);
    const DrawList& list = BuildFrom(cam);
    EXPECT_EQ(list.stats.instances, c.visible ? 1 : 0) << c.name;
    engine_.scene().DestroyImmediate(g);
  }
}

TEST_F(DrawListTest, BatchesSplitByMeshShaderTextureAndTilingNotColour) {
  auto tex = Texture::Create(2, 2, "t");
  auto tiled = Mat({1, 1, 1, 1}, "Lit", tex);
  tiled->mainTextureScale = {4, 4};
  const std::shared_ptr<Material> mats[] = {Mat({1, 0, 0, 1}), Mat({0, 1, 0, 1}), Mat({1, 1, 1, 1}, "Unlit"),
                                            Mat({1, 1, 1, 1}, "Lit", tex), tiled};
  Camera& cam = MakeCamera({0, 0, -30}, {0, 0, 0});
  for (int i = 0; i < 5; ++i) {
    for (int k = 0; k < 3; ++k) Box({static_cast<float>(i) * 2 - 4, static_cast<float>(k), 0}, mats[i]);
  }
  Box({0, -3, 0}, mats[0], nullptr, "Quad");
  const DrawList& list = BuildFrom(cam);
  // Red and green share one batch; unlit, textured, tiled and the quad each get their own.
  EXPECT_EQ(list.stats.batches, 5);
  EXPECT_EQ(list.stats.instances, 16);
  const auto red = std::find_if(list.opaque.begin(), list.opaque.end(), [](const DrawBatch& b) {
    return b.mesh == MeshKind::Box && b.shader == ShaderKind::Lit && !b.texture;
  });
  ASSERT_NE(red, list.opaque.end());
  EXPECT_EQ(red->instances.size(), 6u);
}

TEST_F(DrawListTest, TransparentDrawsFarToNearAfterOpaque) {
  Camera& cam = MakeCamera({0, 0, -10}, {0, 0, 0});
  const auto glass = Mat({0.5f, 0.7f, 1, 0.4f});
  Box({0, 0, 0}, glass).SetName("near");
  Box({0, 0, 20}, glass).SetName("far");
  Box({0, 0, 10}, Mat({1, 1, 1, 0.5f}, "Unlit/Transparent"));
  Box({0, 1, 0}, Mat({1, 1, 1, 1}));
  const DrawList& list = BuildFrom(cam);
  ASSERT_EQ(list.opaque.size(), 1u);
  ASSERT_EQ(list.transparent.size(), 3u);
  // Far (z 20), then the unlit one (z 10), then near (z 0): matrices carry the positions.
  EXPECT_FLOAT_EQ(list.transparent[0].instances[0].model[14], 20);
  EXPECT_FLOAT_EQ(list.transparent[1].instances[0].model[14], 10);
  EXPECT_FLOAT_EQ(list.transparent[2].instances[0].model[14], 0);
}

TEST_F(DrawListTest, FollowsMovesHidesAndDestroys) {
  Camera& cam = MakeCamera({0, 0, -10}, {0, 0, 0});
  GameObject& parent = engine_.scene().CreateObject("Parent");
  GameObject& box = Box({0, 0, 0}, Mat({1, 1, 1, 1}), &parent.transform());
  EXPECT_EQ(BuildFrom(cam).stats.instances, 1);
  parent.transform().SetPosition({0, 500, 0});  // moving the parent moves the box out of view
  EXPECT_EQ(BuildFrom(cam).stats.instances, 0);
  parent.transform().SetPosition({1, 0, 0});
  const DrawList& back = BuildFrom(cam);
  ASSERT_EQ(back.stats.instances, 1);
  EXPECT_FLOAT_EQ(back.opaque[0].instances[0].model[12], 1);
  parent.SetActive(false);
  EXPECT_EQ(BuildFrom(cam).stats.renderers, 0);
  parent.SetActive(true);
  box.GetComponent<MeshRenderer>()->SetEnabled(false);
  EXPECT_EQ(BuildFrom(cam).stats.renderers, 0);
  box.GetComponent<MeshRenderer>()->SetEnabled(true);
  engine_.scene().Destroy(box);
  engine_.StepFrame();
  EXPECT_EQ(BuildFrom(cam).stats.renderers, 0);
}

TEST(CameraTest, ProjectsWorldPointsToTheScreen) {
  Engine engine;
  GameObject& g = engine.scene().CreateObject("Camera");
  g.transform().SetPosition({0, 0, -10});
  Camera& cam = g.AddComponent<Camera>();
  const Vector2 screen{1000, 2000};
  const Vector3 centre = cam.WorldToScreenPoint({0, 0, 0}, screen);
  EXPECT_NEAR(centre.x, 500, 0.01);
  EXPECT_NEAR(centre.y, 1000, 0.01);
  EXPECT_NEAR(centre.z, 10, 1e-4);
  // +x is to the right, +y up, as the scenes are authored.
  EXPECT_GT(cam.WorldToScreenPoint({1, 0, 0}, screen).x, 500);
  EXPECT_GT(cam.WorldToScreenPoint({0, 1, 0}, screen).y, 1000);
  const Vector3 back = cam.ScreenToWorldPoint({750, 1500, 10}, screen);
  const Vector3 again = cam.WorldToScreenPoint(back, screen);
  EXPECT_NEAR(again.x, 750, 0.05);
  EXPECT_NEAR(again.y, 1500, 0.05);
  cam.orthographic = true;
  cam.orthographicSize = 5;
  EXPECT_NEAR(cam.WorldToScreenPoint({0, 5, 0}, screen).y, 2000, 0.05);
}

TEST(CameraTest, MainCameraPrefersTheTag) {
  Engine engine;
  EXPECT_EQ(Camera::main(), nullptr);
  Camera& other = engine.scene().CreateObject("Other").AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), &other);
  GameObject& m = engine.scene().CreateObject("Main");
  m.SetTag("MainCamera");
  Camera& main = m.AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), &main);
  main.SetEnabled(false);
  EXPECT_EQ(Camera::main(), &other);
}

// The index files renderers by height band: whatever moves, appears or goes away between
// two draws is where it is at the next one.
TEST_F(DrawListTest, RenderersFarBelowAreNotLookedAtYetAnyThatMoveIntoViewAreDrawn) {
  const auto slab = Mat({0.8f, 0.8f, 0.8f, 1});
  const auto wall = Mat({0.7f, 0.4f, 0.3f, 1});
  for (int i = 0; i < 500; ++i) Floor(i, slab, wall);
  const float top = 4.3f * 500;
  Camera& cam = MakeCamera({17.5f, top + 30, -51}, {0, top, 0});
  const auto red = Mat({1, 0, 0, 1});
  // On the ground, far out of view.
  GameObject& mover = Box({0, 0, 0}, red);
  GameObject& late = Box({0, 1, 0}, red);
  late.SetActive(false);
  const DrawList& first = BuildFrom(cam);
  EXPECT_LE(first.stats.lookedAt, 5 * 40);
  auto redInstances = [&](const DrawList& l) {
    int n = 0;
    for (const DrawBatch& b : l.opaque) {
      for (const InstanceData& d : b.instances) n += d.color == Color{1, 0, 0, 1} ? 1 : 0;
    }
    return n;
  };
  EXPECT_EQ(redInstances(first), 0);
  // Up to the roof, and one more switched on up there.
  mover.transform().SetPosition({0, top, 0});
  late.transform().SetPosition({2, top, 0});
  late.SetActive(true);
  EXPECT_EQ(redInstances(BuildFrom(cam)), 2);
  // Back down, and the other one switched off: neither is drawn any more.
  mover.transform().SetPosition({0, 0, 0});
  late.SetActive(false);
  EXPECT_EQ(redInstances(BuildFrom(cam)), 0);
  // A parent moving carries its children's renderers with it.
  GameObject& holder = engine_.scene().CreateObject("Holder");
  Box({0, 0, 0}, red, &holder.transform());
  EXPECT_EQ(redInstances(BuildFrom(cam)), 0);
  holder.transform().SetPosition({0, top, 0});
  EXPECT_EQ(redInstances(BuildFrom(cam)), 1);
  engine_.scene().DestroyImmediate(holder);
  EXPECT_EQ(redInstances(BuildFrom(cam)), 0);
}

}  // namespace
