// How finished floors are drawn: runs of eight floors stand as one tall facade and one
// tall flight of stairs over the floors' own slabs, a run waits for its newest floor to
// show, and a headless run joins nothing.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/MeshRenderer.h"
#include "game/session/GameSession.h"
#include "game/core/MainManager.h"
#include "game/world/MapHandle.h"
#include "game/world/SingleMap.h"
#include "support/TempDir.h"

namespace {

using game::FloorRuns;

// Starts a game session at a chosen stored level and reads from its map how the finished floors
// are drawn. The constructor puts the level in as the CurLevel setting, loads the main scene and
// runs one frame, so joins due at start are there when a test looks. The tests then compare three
// views of the same tower: the count of joined runs, the low floors with their renderer switches,
// and the Run objects that replace their walls. Passing drawn as false makes the engine headless,
// which is the only difference between the first and the last test's tower.
class Tower {
 public:
  Tower(int level, bool drawn) {
    engine::EngineOptions eo;
    eo.persistentDir = dir_.path();
    eo.headless = !drawn;
    game::GameOptions go;
    go.settings.push_back(game::StoredSetting{"CurLevel", false, level, {}});
    session_ = std::make_unique<game::GameSession>(std::move(eo), go);
    session_->LoadMainScene();
    session_->RunFrames(1);
  }
  // The session keeps its data in dir_, so it has to end before that folder object goes. The
  // member order gives the same sequence: session_ is declared last and destroyed first.
  ~Tower() { session_.reset(); }
  game::SingleMap& map() { return *game::MainManager::Instance().GetMapHandle()->GetMap(); }
  void Run(double seconds) { session_->RunSeconds(seconds); }

  // Low floor copies by height (index 0 at the ground).
  std::vector<engine::GameObject*> LowFloors() {
    std::vector<engine::GameObject*> out;
    for (engine::Transform* t : map().floorGroup()->transform().children()) {
      if (t->gameObject().name() != "FloorLow") continue;
      // Floors are 4.3 high, so y = 34.4 gives index 8; rounding absorbs the float error that
      // truncation would turn into the floor below.
      const auto i = static_cast<std::size_t>(std::lround(t->position().y / 4.3f));
      // Children may come in any order, so the list grows to the highest index met; a height
      // without a floor stays null.
      if (i >= out.size()) out.resize(i + 1, nullptr);
      out[i] = &t->gameObject();
    }
    return out;
  }
  std::vector<engine::GameObject*> Runs() {
    std::vector<engine::GameObject*> out;
    // Runs hang under the map object, not under the floor group, and come in child order, so a
    // caller tells them apart by height.
    for (engine::Transform* t : map().mapObject()->transform().children()) {
      if (t->gameObject().name() == "Run") out.push_back(&t->gameObject());
    }
    return out;
  }

 private:
  testing_support::TempDir dir_;
  std::unique_ptr<game::GameSession> session_;
};

// Reads the renderer's own switch, not whether the object is active. The path must exist and carry
// a MeshRenderer, as neither is checked here.
bool Drawn(engine::GameObject& floor, const char* path) {
  return floor.transform().Find(path)->gameObject().GetComponent<engine::MeshRenderer>()->enabled();
}

engine::Bounds BoundsOf(engine::GameObject& g) {
  return g.GetComponent<engine::MeshRenderer>()->placement().bounds;
}

TEST(FloorRuns, RunsOfEightFloorsStandAsOnePieceOverTheirOwnSlabs) {
  // Level 20: low floors 0..18, so runs 0..7 and 8..15 are whole and 16..18 stay apart.
  Tower t(20, true);
  EXPECT_EQ(t.map().floorRuns().joinedRuns(), 2);
  const auto floors = t.LowFloors();
  ASSERT_EQ(floors.size(), 19u);
  for (std::size_t i = 0; i < floors.size(); ++i) {
    SCOPED_TRACE(i);
    const bool joined = i < 16;
    EXPECT_EQ(Drawn(*floors[i], "Col/Facade"), !joined);
    EXPECT_EQ(Drawn(*floors[i], "Col/Stairs"), !joined);
    EXPECT_TRUE(Drawn(*floors[i], "Col/Slab"));
  }
  const auto runs = t.Runs();
  ASSERT_EQ(runs.size(), 2u);
  for (engine::GameObject* run : runs) {
    // A run stands at the height of its lowest floor: y = 0 gives 0 and y = 34.4 gives 8.
    const int first = static_cast<int>(std::lround(run->transform().position().y / 4.3f));
    ASSERT_TRUE(first == 0 || first == 8) << first;
    for (const char* wall : {"Facade", "Stairs"}) {
      SCOPED_TRACE(wall);
      // The tall piece covers exactly what the eight floors' walls covered.
      engine::Bounds lowest = BoundsOf(floors[static_cast<std::size_t>(first)]->transform().Find(std::string("Col/") + wall)->gameObject());
      const engine::Bounds highest =
          BoundsOf(floors[static_cast<std::size_t>(first + 7)]->transform().Find(std::string("Col/") + wall)->gameObject());
      // The floors are stacked, so the box around the first and the eighth also spans the six
      // between them.
      lowest.Encapsulate(highest);
      const engine::Bounds piece = BoundsOf(run->transform().Find(wall)->gameObject());
      EXPECT_NEAR(piece.center.x, lowest.center.x, 1e-3f);
      EXPECT_NEAR(piece.center.y, lowest.center.y, 1e-3f);
      EXPECT_NEAR(piece.center.z, lowest.center.z, 1e-3f);
      EXPECT_NEAR(piece.extents.y, lowest.extents.y, 1e-3f);
      EXPECT_NEAR(piece.extents.x, lowest.extents.x, 1e-3f);
    }
  }
  // The facade shows the bottom half of its picture on each floor: the run's texture is that
  // half, tiled once per floor; the stairs show the whole picture, tiled eight times.
  engine::MeshRenderer& facade = *runs[0]->transform().Find("Facade")->gameObject().GetComponent<engine::MeshRenderer>();
  engine::MeshRenderer& floorFacade = *floors[0]->transform().Find("Col/Facade")->gameObject().GetComponent<engine::MeshRenderer>();
  const engine::Material& m = *facade.material();
  const engine::Material& own = *floorFacade.material();
  // With half the picture per floor, tiling the full texture over eight floors would show its top
  // half on every other one. That is why the run needs a texture of the bottom half alone,
  // repeated 8 times.
  ASSERT_FLOAT_EQ(own.mainTextureScale.y, 0.5f);
  EXPECT_FLOAT_EQ(m.mainTextureScale.y, 8.0f);
  EXPECT_FLOAT_EQ(m.mainTextureScale.x, own.mainTextureScale.x);
  ASSERT_TRUE(m.mainTexture && own.mainTexture);
  m.mainTexture->EnsurePixels();
  own.mainTexture->EnsurePixels();
  ASSERT_EQ(m.mainTexture->width, own.mainTexture->width);
  ASSERT_EQ(m.mainTexture->height * 2, own.mainTexture->height);
  const int h = m.mainTexture->height;
  // Samples every 7th row and 13th column. The run's texture has h rows and the floor's 2h, so row
  // y here must match row y + h there.
  for (int y = 0; y < h; y += 7) {
    for (int x = 0; x < m.mainTexture->width; x += 13) {
      ASSERT_EQ(m.mainTexture->GetPixel(x, y), own.mainTexture->GetPixel(x, y + h)) << x << "," << y;
    }
  }
  const engine::Material& stairs = *runs[0]->transform().Find("Stairs")->gameObject().GetComponent<engine::MeshRenderer>()->material();
  const engine::Material& ownStairs =
      *floors[0]->transform().Find("Col/Stairs")->gameObject().GetComponent<engine::MeshRenderer>()->material();
  // The stairs use the whole picture, so no cut is needed: the run shares the floor's texture and
  // only its vertical tiling grows eightfold.
  EXPECT_EQ(stairs.mainTexture, ownStairs.mainTexture);
  EXPECT_FLOAT_EQ(stairs.mainTextureScale.y, 8.0f * ownStairs.mainTextureScale.y);
  EXPECT_EQ(stairs.color, ownStairs.color);
}

TEST(FloorRuns, ARunWaitsForItsNewestFloorToShow) {
  // Level 24: low floors 0..22; the next floor completes the run 16..23.
  Tower t(24, true);
  EXPECT_EQ(t.map().floorRuns().joinedRuns(), 2);
  // Level 25 has low floors 0..23, so this adds floor 23, the last one missing from the third run.
  t.map().CreateFloorComplete(25);
  t.Run(0.5);
  EXPECT_EQ(t.map().floorRuns().joinedRuns(), 2);
  // The reference is taken before the join and used after it: joining switches the floor's walls
  // off but leaves its object in place.
  engine::GameObject& newest = *t.LowFloors().at(23);
  EXPECT_TRUE(Drawn(newest, "Col/Facade"));
  // Brings the wait to 1.1 s in all; the join has to fall between 0.5 s and here, and the floor
  // draws its own facade until then.
  t.Run(0.6);
  EXPECT_EQ(t.map().floorRuns().joinedRuns(), 3);
  EXPECT_FALSE(Drawn(newest, "Col/Facade"));
  EXPECT_TRUE(Drawn(newest, "Col/Slab"));
}

TEST(FloorRuns, AHeadlessRunJoinsNothing) {
  // The same level gives two joined runs when drawn, so the zero here comes from running headless
  // and not from a lack of floors.
  Tower t(20, false);
  EXPECT_EQ(t.map().floorRuns().joinedRuns(), 0);
  EXPECT_TRUE(t.Runs().empty());
  for (engine::GameObject* f : t.LowFloors()) EXPECT_TRUE(Drawn(*f, "Col/Facade"));
}

}  // namespace
