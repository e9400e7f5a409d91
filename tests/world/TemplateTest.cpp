// The generated world templates: slot counts and child paths the floor, the map and the
// figures rely on, and the geometry that must agree with the tuning table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/characters/CharacterBase.h"
#include "game/core/CommonHandle.h"
#include "game/session/GameSession.h"
#include "support/TempDir.h"

namespace {

using engine::Vector3;
using game::CommonHandle;

// Loads the generated world templates into a bare engine, without starting a game, and checks
// their child paths, tags, colliders and sizes against the constants the game code uses. The
// fixture registers the game components before a test loads its first template. Load fetches a
// template and keeps it alive for the whole test, and Find, Bounds, InsideRoof and Contains then
// answer questions about its nodes. A separate test at the end needs no engine: it runs the
// generator and compares its output with the checked-in files byte by byte.
class Templates : public ::testing::Test {
 protected:
  Templates() { game::GameSession::RegisterGameComponents(); }
  const engine::GameObject& Load(const std::string& path) {
    auto t = e.resources().LoadTemplate(path);
    EXPECT_TRUE(t) << path;
    // EXPECT_TRUE only records the failure and execution goes on, and there is no root to return a
    // reference to. Throwing ends the test here and also lets EXPECT_NO_THROW check that a
    // template exists.
    if (!t) throw std::runtime_error("missing template " + path);
    // The caller gets a bare reference into the template, so this shared pointer keeps it valid
    // until the fixture is destroyed.
    held_.push_back(t);
    return t->root();
  }
  static const engine::Transform* Find(const engine::GameObject& root, const std::string& path) {
    return root.transform().Find(path);
  }
  // Placement relative to the template's root (templates are built unparented at the origin).
  static Vector3 Pos(const engine::Transform& t) { return t.position(); }
  engine::Engine e;
  // Declared after the engine, so the templates are released before the engine is destroyed.
  std::vector<std::shared_ptr<const engine::Template>> held_;
};

// Tests only x and z, with the edges left out; height is ignored, so a point far above the roof
// still counts as inside.
bool InsideRoof(Vector3 p) { return p.x > -1.5f && p.x < 16.5f && p.z > -0.7f && p.z < 11.8f; }
// The sides are exclusive but the bottom and top are inclusive, so a point standing exactly on the
// box's lower face counts as contained.
bool Contains(const engine::Aabb& b, Vector3 p) {
  return p.x > b.min.x && p.x < b.max.x && p.y >= b.min.y && p.y <= b.max.y && p.z > b.min.z && p.z < b.max.z;
}

// A missing collider is recorded as a failure, and an empty default box is returned so that the
// calling test can go on.
engine::Aabb Bounds(const engine::Transform& t) {
  const auto* c = t.gameObject().GetComponent<engine::BoxCollider>();
  EXPECT_TRUE(c) << t.gameObject().name();
  return c ? c->WorldBounds() : engine::Aabb{};
}

TEST_F(Templates, EveryFloorTemplateHas70GroundAnd76WallSlotsOfTheSameShape) {
  for (const char* path : {"Map/Floor"}) {
    SCOPED_TRACE(path);
    const engine::GameObject& floor = Load(path);
    struct Group {
      const char* name;
      int slots;
      bool active;
    };
    // The walls add up to 22 + 16 + 22 + 16 = 76, and with the 70 ground slots a floor takes 146
    // bricks, the number FinishFloor in the fixture counts on. Ground starts active and the four
    // walls start inactive.
    const Group groups[] = {{"Ground", 70, true}, {"Wall1", 22, false}, {"Wall2", 16, false},
                            {"Wall3", 22, false}, {"Wall4", 16, false}};
    int walls = 0;
    for (const Group& g : groups) {
      SCOPED_TRACE(g.name);
      const engine::Transform* group = Find(floor, g.name);
      ASSERT_TRUE(group);
      EXPECT_EQ(group->gameObject().activeSelf(), g.active);
      EXPECT_EQ(group->childCount(), g.slots);
      // Making a std::string compares the text; two const char pointers would compare addresses.
      if (g.name != std::string("Ground")) walls += group->childCount();
      for (const engine::Transform* slot : group->children()) {
        EXPECT_EQ(slot->gameObject().tag(), "Brick");
        const auto* col = slot->gameObject().GetComponent<engine::BoxCollider>();
        ASSERT_TRUE(col);
        EXPECT_TRUE(col->isTrigger);
        const engine::Transform* brick = slot->Find("Brick");
        ASSERT_TRUE(brick);
        EXPECT_FALSE(brick->gameObject().activeSelf());
        // The mesh sits one level below the inactive Brick node, so it stays hidden together with
        // that node.
        const engine::Transform* mesh = slot->Find("Brick/Brick");
        ASSERT_TRUE(mesh);
        EXPECT_TRUE(mesh->gameObject().GetComponent<engine::MeshRenderer>());
        // A walking figure on the roof touches every slot: inside the roof, at floor level.
        EXPECT_TRUE(InsideRoof(Pos(*slot))) << slot->gameObject().name();
        const engine::Aabb b = col->WorldBounds();
        // The box must span at least 0 to 0.5 in height. This holds for wall slots too: one placed
        // higher up passes only if its collider reaches down to the floor.
        EXPECT_LE(b.min.y, 0.0f);
        EXPECT_GE(b.max.y, 0.5f);
      }
    }
    EXPECT_EQ(walls, 76);
    for (const char* child : {"Other", "WallLine", "WallLine/OneFloorWall", "GroundLine", "BrickPool", "Wall", "StairsPoint"}) {
      EXPECT_TRUE(Find(floor, child)) << child;
    }
    EXPECT_FALSE(Find(floor, "WallLine")->gameObject().activeSelf());
    EXPECT_TRUE(Find(floor, "GroundLine")->gameObject().activeSelf());
    const engine::Transform* landing = Find(floor, "StairsPoint");
    EXPECT_FALSE(landing->gameObject().activeSelf());
    EXPECT_EQ(landing->gameObject().tag(), "Stairs");
  }
}

TEST_F(Templates, StairsZonesHoldTheStaircaseAndStayOffTheRoof) {
  const engine::GameObject& floor = Load("Map/Floor");
  const engine::GameObject& map = Load("Map/Map0");
  // Both staircase zones, the floor's and the map's, are checked against the slots of the one
  // floor template. Both templates stand at the origin, so their positions can be compared
  // directly.
  for (const engine::Transform* zone : {Find(floor, "StairsPoint"), Find(map, "StairsPoint")}) {
    ASSERT_TRUE(zone);
    SCOPED_TRACE(zone->parent()->gameObject().name());
    const engine::Aabb b = Bounds(*zone);
    EXPECT_TRUE(Contains(b, {CommonHandle::v3Stairs.x, 0.5f, CommonHandle::v3Stairs.z}));
    // Workers walk straight from slot to slot; a figure (0.8 wide) standing on any slot,
    // or on the roof end of a climb, is outside the zone, so only a walk to the staircase
    // enters it.
    auto figureAt = [](Vector3 p) { return engine::Aabb{p - Vector3{0.4f, 0, 0.4f}, p + Vector3{0.4f, 1.8f, 0.4f}}; };
    for (const char* group : {"Ground", "Wall1", "Wall2", "Wall3", "Wall4"}) {
      for (const engine::Transform* slot : Find(floor, group)->children()) {
        EXPECT_FALSE(b.Overlaps(figureAt(Pos(*slot)))) << group << "/" << slot->gameObject().name();
      }
    }
    // The y of v3rootStairs is used as the z coordinate here, at height 0.
    EXPECT_FALSE(b.Overlaps(figureAt({CommonHandle::v3rootStairs.x, 0, CommonHandle::v3rootStairs.y})));
  }
}

TEST_F(Templates, MapHasTheNamedChildrenAndZones) {
  const engine::GameObject& map = Load("Map/Map0");
  for (const char* child : {"Floor", "GetPoint", "StairsPoint", "Advertising", "Broken", "LabelGroup", "FixedCanvas",
                            "FixedCanvas/Button", "Advertising/ADPlane/Mesh", "Shop"}) {
    EXPECT_TRUE(Find(map, child)) << child;
  }
  for (const char* text : {"Advertising/Canvas/Floor", "Advertising/Canvas/Money", "Advertising/Canvas/Money2"}) {
    const engine::Transform* t = Find(map, text);
    ASSERT_TRUE(t) << text;
    EXPECT_TRUE(t->gameObject().GetComponent<engine::Text>()) << text;
    const auto* canvas = t->gameObject().GetComponent<engine::Canvas>();
    EXPECT_TRUE(canvas && canvas->worldSpace) << text;
  }
  EXPECT_TRUE(Find(map, "Advertising/ADPlane/Mesh")->gameObject().GetComponent<engine::MeshRenderer>());
  EXPECT_FALSE(Find(map, "FixedCanvas")->gameObject().activeSelf());
  const engine::Transform* get = Find(map, "GetPoint");
  EXPECT_EQ(get->gameObject().tag(), "GetPoint");
  // The test point is half a unit above the node's own position, so the collider has to cover some
  // height above the ground and not just touch it.
  EXPECT_TRUE(Contains(Bounds(*get), Pos(*get) + Vector3{0, 0.5f, 0}));
  // The pick-up zone must lie outside the roof's outline, seen from above.
  EXPECT_FALSE(InsideRoof(Pos(*get)));
  const engine::Transform* shop = Find(map, "Shop");
  EXPECT_EQ(shop->gameObject().tag(), "Shop");
  EXPECT_TRUE(Contains(Bounds(*shop), CommonHandle::GetStorePoint));
}

TEST_F(Templates, FinishedFloorsLabelsAndPictures) {
  for (const char* path : {"Map/FloorSecond", "Map/FloorLow"}) {
    const engine::GameObject& f = Load(path);
    const engine::Transform* col = Find(f, "Col");
    ASSERT_TRUE(col) << path;
    // The body starts switched off because the map shows it only when a new floor has ended its
    // rise.
    EXPECT_FALSE(col->gameObject().activeSelf());
    // Cheap: one copy per floor, so a few drawn bodies under "Col" and nothing else.
    EXPECT_EQ(f.transform().childCount(), 1);
    int bodies = 0;
    for (const engine::Transform* part : col->children()) {
      // Parts may have no children of their own, so counting the direct children of Col finds
      // every drawn body.
      EXPECT_EQ(part->childCount(), 0) << part->gameObject().name();
      if (part->gameObject().GetComponent<engine::MeshRenderer>()) ++bodies;
    }
    EXPECT_GE(bodies, 1) << path;
    EXPECT_LE(bodies, 3) << path;
  }
  // Each milestone number needs both a label template and a board picture under the same number,
  // so adding a milestone means adding both.
  for (const int m : CommonHandle::FloorPanelTexure) {
    const std::string n = std::to_string(m);
    EXPECT_NO_THROW(Load("Map/FloorLabel/" + n));
    EXPECT_TRUE(e.resources().LoadTexture("Map/FloorPanelTexture/" + n)) << n;
  }
  const engine::Transform* floorText = Find(Load("Map/FloorLabel/Default"), "Floor");
  ASSERT_TRUE(floorText);
  EXPECT_TRUE(floorText->gameObject().GetComponent<engine::Text>());
}

TEST_F(Templates, FiguresHaveBodyColliderAnimatorLimbsAndTheBoxNode) {
  for (const char* path : {"Player/Player", "Player/AI"}) {
    SCOPED_TRACE(path);
    const engine::GameObject& f = Load(path);
    EXPECT_TRUE(f.GetComponent<engine::Rigidbody>());
    EXPECT_TRUE(f.GetComponent<engine::BoxCollider>());
    const auto* anim = f.GetComponent<engine::Animator>();
    ASSERT_TRUE(anim);
    // Limb paths are plain strings looked up from the figure's root, so renaming a node in the
    // template without changing its path fails here.
    for (const std::string& limb : anim->limbPaths) EXPECT_TRUE(Find(f, limb)) << limb;
    EXPECT_TRUE(Find(f, game::CharacterBase::kBoxGroupPath));
  }
  const engine::Transform* log = Find(Load("Player/AI"), "Log/Text");
  ASSERT_TRUE(log);
  EXPECT_TRUE(log->gameObject().GetComponent<engine::Text>());
  EXPECT_NO_THROW(Load("Player/GuidanceArrow"));
  // A carried box is a brick lower than the stack's step, so a stack shows its seams.
  const engine::Transform* brick = Find(Load("Pool/Box"), "Brick");
  ASSERT_TRUE(brick);
  EXPECT_TRUE(brick->gameObject().GetComponent<engine::MeshRenderer>());
  EXPECT_LT(brick->localScale().y, 1.0f);
  // The brick must also be flatter than it is wide.
  EXPECT_GT(brick->localScale().x, brick->localScale().y);
  EXPECT_GT(Load("Effect/FloorDone").transform().childCount(), 0);
}

}  // namespace

namespace {

// The checked-in templates are exactly what the generator writes today.
TEST(GeneratedTemplates, CheckedInFilesMatchTheGenerator) {
  testing_support::TempDir out;
  // The quotes keep paths with spaces in one piece for the shell, and the generator's normal
  // output is thrown away.
  const std::string cmd = std::string("\"") + SKYPERCH_WORLDGEN + "\" \"" + out.path().string() + "\" > /dev/null";
  // This has to stop the test: after a failed run the output folder may not exist, and the
  // directory walk below would throw.
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const std::filesystem::path generated = out.path() / "Resources";
  const std::filesystem::path shipped = std::filesystem::path(SKYPERCH_SOURCE_ASSETS) / "Resources";
  auto read = [](const std::filesystem::path& p) {
    // Binary mode keeps line endings as they are. A file that cannot be opened reads as an empty
    // string, so a checked-in file that is absent shows up as a difference from a non-empty
    // generated one.
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // The count guards the loop itself: if the generator wrote nothing, no comparison would run and
  // none could fail. The expected sum is 4 + 7 + 6 + 3 + 1 + 2 = 23, so a new template means
  // changing it.
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(generated)) {
    if (!entry.is_regular_file()) continue;
    const auto rel = std::filesystem::relative(entry.path(), generated);
    EXPECT_EQ(read(entry.path()), read(shipped / rel)) << rel << " differs from the generator's output";
    ++files;
  }
  // Map, floor, two finished floors; seven labels; six pictures; two figures and the arrow; the box;
  // the confetti of a finished floor and the flash of a broken one.
  EXPECT_EQ(files, 4 + 7 + 6 + 3 + 1 + 2);
}

}  // namespace
