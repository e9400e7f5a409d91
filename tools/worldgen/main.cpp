// Writes the generated world templates into <assets>/Resources: "Map/Map0" (the site with
// its plaza, brick pallet, staircase foot, kiosk and board, and the town around it),
// "Map/Floor" (70 ground and 76 wall brick slots), "Map/FloorSecond", "Map/FloorLow", the
// floor labels, the board pictures, the figures "Player/Player" and "Player/AI", the
// guidance arrow, the carried box "Pool/Box", the finished floor's confetti
// "Effect/FloorDone" and a broken floor's flash "Effect/FloorStruck". The layout agrees with the tuning table:
// the roof rectangle x in (-1.5, 16.5), z in (-0.7, 11.8); the staircase column at x 1.2,
// z -1.5; the roof end of the stairs at (3.5, 0); the shop by (-10, 1, 13.33).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/resources/Assets.h"
#include "engine/resources/Png.h"

namespace {

using json = nlohmann::ordered_json;
namespace fs = std::filesystem;

constexpr float kRoofX0 = -1.5f, kRoofX1 = 16.5f, kRoofZ0 = -0.7f, kRoofZ1 = 11.8f;
constexpr float kFloorHeight = 4.3f;
constexpr int kMilestones[] = {5, 10, 19, 29, 44, 70};

json Vec(float x, float y, float z) { return json::array({x, y, z}); }
json Rgba(float r, float g, float b, float a = 1.0f) { return json::array({r, g, b, a}); }

json Node(const std::string& name) { return {{"name", name}}; }

json& Children(json& n) {
  if (!n.contains("children")) n["children"] = json::array();
  return n["children"];
}

// A child that only draws: a box or quad placed and scaled under its parent.
json Visual(const std::string& name, const char* mesh, json pos, json scale, json color) {
  json n = Node(name);
  n["position"] = std::move(pos);
  n["scale"] = std::move(scale);
  n["components"] = json::array({{{"type", "MeshRenderer"}, {"mesh", mesh}, {"color", std::move(color)}}});
  return n;
}

// The same with a texture repeated tiles times across each face.
json Textured(const std::string& name, const char* mesh, json pos, json scale, json color, const char* texture,
              float tileU, float tileV) {
  json n = Visual(name, mesh, std::move(pos), std::move(scale), std::move(color));
  n["components"][0]["texture"] = texture;
  n["components"][0]["tiling"] = json::array({tileU, tileV});
  return n;
}

json Turned(json n, float x, float y, float z) {
  n["rotation"] = Vec(x, y, z);
  return n;
}

json Trigger(json center, json size) {
  return {{"type", "BoxCollider"}, {"center", std::move(center)}, {"size", std::move(size)}, {"isTrigger", true}};
}

// A text standing in the world: its own world-space canvas, scaled so that a line is size
// units tall, with room for width units of text. A key names its text in the text table,
// so the game shows it in the player's language.
json Text(const std::string& name, json pos, const std::string& text, float size, float width = 8,
          json color = json::array({0.1, 0.1, 0.12, 1}), const std::string& key = "") {
  constexpr float kFont = 40;
  const float scale = size / kFont;
  json n = Node(name);
  n["position"] = std::move(pos);
  n["scale"] = Vec(scale, scale, scale);
  n["components"] = json::array({
      {{"type", "Canvas"}, {"worldSpace", true}},
      {{"type", "RectTransform"}, {"sizeDelta", json::array({width / scale, kFont * 1.5f})}},
      {{"type", "Text"}, {"text", text}, {"fontSize", static_cast<int>(kFont)}, {"wrap", false},
       {"color", std::move(color)}},
  });
  if (!key.empty()) n["components"][2]["key"] = key;
  return n;
}

// Brick tones: laid bricks vary a little so a wall does not read as one flat block; the
// renderer still draws them as one batch (colour is per instance).
json BrickTone(int i) {
  static const float tones[4][3] = {{0.78f, 0.36f, 0.24f}, {0.72f, 0.33f, 0.22f}, {0.82f, 0.41f, 0.27f}, {0.75f, 0.38f, 0.28f}};
  const float* t = tones[(i * 7 + i / 3) % 4];
  return Rgba(t[0], t[1], t[2]);
}

// The zone at the foot and at the top of the staircase: x in (0.4, 2.0), z in (-2.1, -0.9).
json StairsZone() { return Trigger(Vec(0, 1, 0), Vec(1.6f, 2, 1.2f)); }

// One brick slot: the trigger at the slot, the hidden laid brick above it.
json Slot(const std::string& name, float x, float z, json colliderSize, json brickPos, json brickScale, json color) {
  json slot = Node(name);
  slot["tag"] = "Brick";
  slot["position"] = Vec(x, 0, z);
  slot["components"] = json::array({Trigger(Vec(0, 0.5f, 0), std::move(colliderSize))});
  json brick = Node("Brick");
  brick["active"] = false;
  Children(brick).push_back(Visual("Brick", "Box", std::move(brickPos), std::move(brickScale), std::move(color)));
  Children(slot).push_back(std::move(brick));
  return slot;
}

json Ground() {
  json g = Node("Ground");
  const int cols = 10, rows = 7;
  const float dx = (kRoofX1 - kRoofX0) / cols, dz = (kRoofZ1 - kRoofZ0) / rows;
  int n = 0;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const float x = kRoofX0 + dx * (static_cast<float>(c) + 0.5f);
      const float z = kRoofZ0 + dz * (static_cast<float>(r) + 0.5f);
      Children(g).push_back(Slot("Brick" + std::to_string(n), x, z, Vec(1.6f, 1, 1.6f), Vec(0, 0.15f, 0),
                                 Vec(dx * 0.94f, 0.3f, dz * 0.94f), BrickTone(n)));
      ++n;
    }
  }
  return g;
}

// A wall of count slots from a to b (x, z), just inside the roof rectangle; the laid bricks
// stand in two courses, alternating along the wall.
json Wall(const std::string& name, int count, float ax, float az, float bx, float bz) {
  json w = Node(name);
  w["active"] = false;
  const bool alongX = az == bz;
  const float len = alongX ? (bx - ax) : (bz - az);
  const float step = len / static_cast<float>(count);
  for (int i = 0; i < count; ++i) {
    const float t = (static_cast<float>(i) + 0.5f);
    const float x = alongX ? ax + step * t : ax;
    const float z = alongX ? az : az + step * t;
    const float course = (i % 2 == 0) ? 0.8f : 2.4f;
    const json scale = alongX ? Vec(step * 1.9f, 1.55f, 0.4f) : Vec(0.4f, 1.55f, step * 1.9f);
    const json size = alongX ? Vec(step * 0.98f, 1, 1.0f) : Vec(1.0f, 1, step * 0.98f);
    Children(w).push_back(Slot("Brick" + std::to_string(i), x, z, size, Vec(0, course, 0), scale, BrickTone(i + 3)));
  }
  return w;
}

// A rectangle outline of thin strips at height y around the roof, for the build guides.
void Outline(json& parent, float y, float height, float thick, json color) {
  const float cx = 7.5f, cz = 5.55f, w = 18.1f, d = 12.6f;
  Children(parent).push_back(Visual("EdgeS", "Box", Vec(cx, y, cz - d / 2), Vec(w + thick, height, thick), color));
  Children(parent).push_back(Visual("EdgeN", "Box", Vec(cx, y, cz + d / 2), Vec(w + thick, height, thick), color));
  Children(parent).push_back(Visual("EdgeW", "Box", Vec(cx - w / 2, y, cz), Vec(thick, height, d), color));
  Children(parent).push_back(Visual("EdgeE", "Box", Vec(cx + w / 2, y, cz), Vec(thick, height, d), color));
}

json FloorTemplate() {
  json f = Node("Floor");
  auto& kids = Children(f);
  kids.push_back(Wall("Wall1", 22, kRoofX0, -0.45f, kRoofX1, -0.45f));
  kids.push_back(Wall("Wall2", 16, 16.2f, kRoofZ0, 16.2f, kRoofZ1));
  kids.push_back(Wall("Wall3", 22, kRoofX0, 11.5f, kRoofX1, 11.5f));
  kids.push_back(Wall("Wall4", 16, -1.2f, kRoofZ0, -1.2f, kRoofZ1));
  kids.push_back(Ground());
  kids.push_back(Node("Other"));
  // While the walls go up: corner posts and a top rail mark where they end.
  json wallLine = Node("WallLine");
  wallLine["active"] = false;
  const json guide = Rgba(1.0f, 0.85f, 0.25f, 0.55f);
  for (const auto& [cx, cz] : {std::pair{-1.45f, -0.7f}, {16.45f, -0.7f}, {-1.45f, 11.8f}, {16.45f, 11.8f}}) {
    Children(wallLine).push_back(Visual("Post", "Box", Vec(cx, 1.6f, cz), Vec(0.25f, 3.2f, 0.25f), guide));
  }
  Outline(wallLine, 3.25f, 0.1f, 0.12f, guide);
  // At level 0 the first floor stands on a foundation kerb.
  Children(wallLine).push_back(Textured("OneFloorWall", "Box", Vec(7.5f, -0.1f, 5.55f), Vec(18.6f, 0.2f, 13.1f),
                                        Rgba(0.82f, 0.81f, 0.78f), "Textures/Concrete", 6, 1));
  kids.push_back(std::move(wallLine));
  // While the ground is laid: a faint sheet and a bright edge over the slab.
  json groundLine = Node("GroundLine");
  Children(groundLine).push_back(Visual("Sheet", "Plane", Vec(7.5f, 0.06f, 5.55f), Vec(1.81f, 1, 1.26f),
                                        Rgba(1.0f, 0.92f, 0.5f, 0.16f)));
  Outline(groundLine, 0.08f, 0.08f, 0.15f, Rgba(1.0f, 0.9f, 0.35f, 0.8f));
  kids.push_back(std::move(groundLine));
  kids.push_back(Node("BrickPool"));
  // Once the tower has a floor, the floor under construction stands on a concrete deck.
  kids.push_back(Textured("Wall", "Box", Vec(7.5f, -0.12f, 5.55f), Vec(18.5f, 0.26f, 13.0f), Rgba(0.86f, 0.85f, 0.82f),
                          "Textures/Concrete", 6, 1));
  // The staircase landing on the roof, at the top of the stairs (1.2, -1.5). Its zone stays
  // outside the roof rectangle, so figures walking between slots never touch it, and it
  // leaves out the roof end of a climb (3.5, 0): a figure stepping onto the roof leaves it.
  json landing = Node("StairsPoint");
  landing["tag"] = "Stairs";
  landing["active"] = false;
  landing["position"] = Vec(1.2f, 0, -1.5f);
  landing["components"] = json::array({StairsZone()});
  Children(landing).push_back(Visual("Landing", "Box", Vec(0, -0.1f, 0.05f), Vec(2.2f, 0.2f, 1.7f), Rgba(0.36f, 0.4f, 0.46f)));
  Children(landing).push_back(Visual("Rail", "Box", Vec(0, 0.55f, -0.8f), Vec(2.2f, 0.08f, 0.08f), Rgba(0.95f, 0.75f, 0.15f)));
  kids.push_back(std::move(landing));
  return f;
}

// A finished floor: a glazed storey on a slab, with its stretch of the staircase; shown a
// second after it is placed. Three bodies, each drawn with every other floor's in one
// instanced batch, so the tower's cost grows by instances, not by draws.
json FinishedFloor(const std::string& name, json glass, json slab) {
  json f = Node(name);
  json col = Node("Col");
  col["active"] = false;
  auto& kids = Children(col);
  kids.push_back(Textured("Facade", "Box", Vec(7.5f, 2.15f, 5.55f), Vec(18.1f, 4.3f, 12.6f), std::move(glass),
                          "Textures/GlassWindows", 6, 0.5f));
  kids.push_back(Visual("Slab", "Box", Vec(7.5f, 0.15f, 5.55f), Vec(18.6f, 0.3f, 13.1f), std::move(slab)));
  // The flight of the staircase on the front face, behind the climbing figures.
  kids.push_back(Textured("Stairs", "Box", Vec(1.2f, 2.15f, -0.86f), Vec(2.3f, 4.3f, 0.2f), Rgba(1, 1, 1),
                          "Textures/Stairs", 1, 1));
  Children(f).push_back(std::move(col));
  return f;
}

json Pallet(float x, float z) {
  json p = Node("Pallet");
  p["position"] = Vec(x, 0, z);
  Children(p).push_back(Textured("Deck", "Box", Vec(0, 0.12f, 0), Vec(2.6f, 0.24f, 2.6f), Rgba(0.9f, 0.8f, 0.65f),
                                 "Textures/Wood", 1, 1));
  // Two low courses of bricks, crossed like a real stack: kept below the knees, so a figure
  // standing on the pallet to load stays in sight.
  int n = 0;
  for (int layer = 0; layer < 2; ++layer) {
    for (int i = 0; i < 4; ++i) {
      const float off = -0.9f + 0.6f * static_cast<float>(i);
      const bool alongX = layer % 2 == 0;
      const float h = 0.24f + 0.26f * (static_cast<float>(layer) + 0.5f);
      Children(p).push_back(Visual("Brick", "Box", alongX ? Vec(0, h, off) : Vec(off, h, 0),
                                   alongX ? Vec(2.3f, 0.24f, 0.54f) : Vec(0.54f, 0.24f, 2.3f), BrickTone(n++)));
    }
  }
  return p;
}

json Tree(const std::string& name, float x, float z, float size) {
  json t = Node(name);
  t["position"] = Vec(x, 0, z);
  Children(t).push_back(Visual("Trunk", "Box", Vec(0, 0.6f * size, 0), Vec(0.35f * size, 1.2f * size, 0.35f * size),
                               Rgba(0.45f, 0.32f, 0.22f)));
  Children(t).push_back(Visual("Crown", "Box", Vec(0, 1.9f * size, 0), Vec(1.6f * size, 1.5f * size, 1.6f * size),
                               Rgba(0.3f, 0.55f, 0.28f)));
  Children(t).push_back(Visual("Top", "Box", Vec(0, 2.9f * size, 0), Vec(0.9f * size, 0.8f * size, 0.9f * size),
                               Rgba(0.36f, 0.62f, 0.3f)));
  return t;
}

// A house across the road: walls, a gabled roof and a door.
json House(float x, float z, float w, float d, float h, json walls, json roof) {
  json n = Node("House");
  n["position"] = Vec(x, 0, z);
  auto& kids = Children(n);
  kids.push_back(Visual("Body", "Box", Vec(0, h / 2, 0), Vec(w, h, d), std::move(walls)));
  const float pitch = 30, half = w / 2;
  const float slope = half / std::cos(pitch * 3.14159265f / 180) + 0.3f;
  const float rise = std::tan(pitch * 3.14159265f / 180) * half / 2;
  kids.push_back(Turned(Visual("Roof", "Box", Vec(-half / 2, h + rise, 0), Vec(slope, 0.25f, d + 0.6f), roof), 0, 0, pitch));
  kids.push_back(Turned(Visual("Roof", "Box", Vec(half / 2, h + rise, 0), Vec(slope, 0.25f, d + 0.6f), roof), 0, 0, -pitch));
  kids.push_back(Visual("Gable", "Box", Vec(0, h + rise * 0.6f, 0), Vec(w * 0.3f, rise * 1.2f, d - 0.05f), walls));
  kids.push_back(Visual("Door", "Box", Vec(0, 0.9f, -d / 2 - 0.03f), Vec(0.9f, 1.8f, 0.08f), Rgba(0.45f, 0.3f, 0.2f)));
  kids.push_back(Visual("Window", "Box", Vec(-w / 4 - 0.3f, h * 0.55f, -d / 2 - 0.03f), Vec(1.0f, 0.9f, 0.06f), Rgba(0.45f, 0.62f, 0.8f)));
  kids.push_back(Visual("Window", "Box", Vec(w / 4 + 0.3f, h * 0.55f, -d / 2 - 0.03f), Vec(1.0f, 0.9f, 0.06f), Rgba(0.45f, 0.62f, 0.8f)));
  return n;
}

// The town around the site: a road to the north with houses beyond it, and trees
// scattered over the fields (a fixed pattern, so the output stays the same).
void Town(json& kids) {
  constexpr float kRoadZ = 28, kRoadW = 8, kRoadLen = 400;
  kids.push_back(Visual("Road", "Box", Vec(0, 0.014f, kRoadZ), Vec(kRoadLen, 0.02f, kRoadW), Rgba(0.3f, 0.31f, 0.33f)));
  for (const float side : {-1.0f, 1.0f}) {
    kids.push_back(Textured("Pavement", "Box", Vec(0, 0.06f, kRoadZ + side * (kRoadW / 2 + 1.25f)), Vec(kRoadLen, 0.12f, 2.5f),
                            Rgba(0.85f, 0.84f, 0.8f), "Textures/Concrete", 160, 1));
  }
  for (int i = 0; i < 50; ++i) {
    const float x = -147 + 6 * static_cast<float>(i);
    kids.push_back(Visual("Dash", "Box", Vec(x, 0.03f, kRoadZ), Vec(3, 0.02f, 0.25f), Rgba(0.95f, 0.93f, 0.85f)));
  }
  // The drive from the plaza to the road.
  kids.push_back(Textured("Drive", "Box", Vec(7.5f, 0.011f, 20.5f), Vec(6, 0.02f, 7), Rgba(0.82f, 0.8f, 0.76f),
                          "Textures/Concrete", 2, 2));
  static const float walls[5][3] = {{0.96f, 0.9f, 0.78f}, {0.85f, 0.9f, 0.95f}, {0.98f, 0.85f, 0.8f},
                                    {0.9f, 0.95f, 0.85f}, {0.95f, 0.95f, 0.93f}};
  static const float roofs[3][3] = {{0.75f, 0.3f, 0.25f}, {0.35f, 0.4f, 0.5f}, {0.55f, 0.35f, 0.25f}};
  for (int i = 0; i < 12; ++i) {
    const float x = -70 + 13 * static_cast<float>(i) + static_cast<float>((i * 5) % 3);
    const float w = 6 + static_cast<float>((i * 7) % 3), d = 6 + static_cast<float>((i * 3) % 2) * 1.5f;
    const float h = 3.2f + static_cast<float>((i * 11) % 4) * 0.5f;
    const float* wc = walls[i % 5];
    const float* rc = roofs[(i * 2) % 3];
    kids.push_back(House(x, kRoadZ + kRoadW / 2 + 4 + d / 2, w, d, h, Rgba(wc[0], wc[1], wc[2]), Rgba(rc[0], rc[1], rc[2])));
  }
  // Trees: a scrambled spiral out to the fields, kept off the site, the road and the houses.
  int placed = 0;
  for (int i = 0; placed < 110 && i < 600; ++i) {
    const float a = static_cast<float>(i) * 2.39996f;
    const float r = 24 + 3.1f * std::sqrt(static_cast<float>(i) * 9.0f);
    const float x = 7.5f + r * std::cos(a), z = 5.5f + r * std::sin(a) * 0.8f;
    const bool onSite = x > -24 && x < 30 && z > -18 && z < 23;
    const bool byRoad = z > kRoadZ - 8 && z < kRoadZ + kRoadW / 2 + 16;
    if (onSite || byRoad) continue;
    kids.push_back(Tree("Tree", x, z, 0.9f + 0.15f * static_cast<float>(i % 4)));
    ++placed;
  }
}

json Kiosk() {
  json k = Node("Kiosk");
  // Stands behind the shop's zone, its counter facing the plaza.
  k["position"] = Vec(0, -1, 3.2f);
  auto& kids = Children(k);
  kids.push_back(Visual("Body", "Box", Vec(0, 1.3f, 0.4f), Vec(4.2f, 2.6f, 2.2f), Rgba(0.95f, 0.93f, 0.88f)));
  kids.push_back(Visual("Counter", "Box", Vec(0, 0.55f, -0.85f), Vec(4.0f, 1.1f, 0.4f), Rgba(0.25f, 0.5f, 0.85f)));
  kids.push_back(Visual("Window", "Box", Vec(0, 1.65f, -0.71f), Vec(3.4f, 0.9f, 0.05f), Rgba(0.35f, 0.55f, 0.75f)));
  for (int i = 0; i < 6; ++i) {
    const float x = -1.875f + 0.75f * static_cast<float>(i);
    kids.push_back(Turned(Visual("Awning", "Box", Vec(x, 2.6f, -1.2f), Vec(0.75f, 0.08f, 1.3f),
                                 i % 2 == 0 ? Rgba(0.9f, 0.25f, 0.22f) : Rgba(0.98f, 0.97f, 0.95f)),
                          -18, 0, 0));
  }
  kids.push_back(Visual("Roof", "Box", Vec(0, 2.72f, 0.4f), Vec(4.5f, 0.2f, 2.5f), Rgba(0.25f, 0.5f, 0.85f)));
  kids.push_back(Visual("Sign", "Box", Vec(0, 3.35f, 0.2f), Vec(2.6f, 0.9f, 0.12f), Rgba(1.0f, 0.82f, 0.2f)));
  kids.push_back(Text("Name", Vec(0, 3.35f, 0.12f), "商店", 0.7f, 2.4f, json::array({0.1, 0.1, 0.12, 1}), "world.shop"));
  return k;
}

json MapTemplate() {
  json m = Node("Map0");
  auto& kids = Children(m);
  // Grass out to the atmosphere shell; haze hides its edge.
  kids.push_back(Textured("Ground", "Box", Vec(5, -0.05f, 5), Vec(3000, 0.1f, 3000), Rgba(1, 1, 1), "Textures/Grass", 300, 300));
  json deco = Node("Scenery");
  auto& d = Children(deco);
  // The paved plaza around the tower, a brick yard by the pick-up point and the walk to the shop.
  d.push_back(Textured("Plaza", "Box", Vec(7.5f, 0.01f, 5.5f), Vec(26, 0.02f, 21), Rgba(0.9f, 0.89f, 0.86f),
                       "Textures/Concrete", 8, 6));
  // The tower's footprint: a darker foundation slab that the first floor is laid on.
  d.push_back(Textured("Foundation", "Box", Vec(7.5f, 0.0225f, 5.55f), Vec(18.6f, 0.015f, 13.1f), Rgba(0.6f, 0.6f, 0.62f),
                       "Textures/Concrete", 6, 4));
  d.push_back(Visual("Kerb", "Box", Vec(7.5f, 0.005f, 5.5f), Vec(26.6f, 0.01f, 21.6f), Rgba(0.62f, 0.62f, 0.6f)));
  d.push_back(Textured("Yard", "Box", Vec(-8.5f, 0.012f, -4.2f), Vec(8, 0.02f, 6), Rgba(0.86f, 0.78f, 0.66f),
                       "Textures/Concrete", 3, 2));
  d.push_back(Textured("PathShop", "Box", Vec(-10, 0.011f, 5.5f), Vec(3, 0.02f, 14), Rgba(0.82f, 0.8f, 0.76f),
                       "Textures/Concrete", 1, 5));
  d.push_back(Textured("PathPlaza", "Box", Vec(-6.5f, 0.011f, 6), Vec(5, 0.02f, 3), Rgba(0.82f, 0.8f, 0.76f),
                       "Textures/Concrete", 2, 1));
  for (const auto& [x, z, s] : {std::tuple{-16.0f, -8.0f, 1.3f}, {-18.5f, 2.0f, 1.0f}, {-15.5f, 12.0f, 1.2f},
                                {-4.0f, 19.0f, 1.4f}, {12.0f, 19.5f, 1.1f}, {24.0f, 10.0f, 1.5f}, {24.5f, -3.0f, 1.0f},
                                {18.0f, -12.0f, 1.2f}, {-14.0f, -13.0f, 0.9f}, {-21.0f, -14.0f, 1.4f}}) {
    d.push_back(Tree("Tree", x, z, s));
  }
  Town(d);
  kids.push_back(std::move(deco));
  kids.push_back(Node("Floor"));
  json get = Node("GetPoint");
  get["tag"] = "GetPoint";
  get["position"] = Vec(-6, 0, -4);
  get["components"] = json::array({Trigger(Vec(0, 1, 0), Vec(3, 2, 3))});
  Children(get).push_back(Pallet(0, 0));
  kids.push_back(std::move(get));
  json stairs = Node("StairsPoint");
  stairs["tag"] = "Stairs";
  stairs["position"] = Vec(1.2f, 0, -1.5f);
  stairs["components"] = json::array({StairsZone()});
  Children(stairs).push_back(Visual("Column", "Box", Vec(0, 0.06f, 0.05f), Vec(2.3f, 0.12f, 1.7f), Rgba(0.36f, 0.4f, 0.46f)));
  Children(stairs).push_back(Visual("Mark", "Box", Vec(0, 0.125f, -0.55f), Vec(2.0f, 0.01f, 0.3f), Rgba(0.95f, 0.75f, 0.15f)));
  kids.push_back(std::move(stairs));
  json shop = Node("Shop");
  shop["tag"] = "Shop";
  shop["position"] = Vec(-10, 1, 13.33f);
  shop["components"] = json::array({Trigger(Vec(0, 0, 0), Vec(4, 2, 4))});
  Children(shop).push_back(Visual("Mat", "Box", Vec(0, -0.975f, 0), Vec(3.2f, 0.03f, 2.4f), Rgba(0.25f, 0.5f, 0.85f)));
  Children(shop).push_back(Kiosk());
  kids.push_back(std::move(shop));
  json ad = Node("Advertising");
  ad["position"] = Vec(-14.5f, 0, 8);
  ad["rotation"] = Vec(0, -15, 0);
  json canvas = Node("Canvas");
  canvas["position"] = Vec(0, 6.5f, -0.1f);
  Children(canvas).push_back(Text("Floor", Vec(0, 1.2f, 0), "0", 1.2f, 5, Rgba(1, 1, 1)));
  Children(canvas).push_back(Text("Money", Vec(-1.5f, -1.2f, 0), "1", 0.8f, 2.8f, Rgba(1, 1, 1)));
  Children(canvas).push_back(Text("Money2", Vec(1.5f, -1.2f, 0), "1", 0.8f, 2.8f, Rgba(1, 1, 1)));
  Children(ad).push_back(std::move(canvas));
  json plane = Node("ADPlane");
  plane["position"] = Vec(0, 6.5f, 0);
  json mesh = Visual("Mesh", "Quad", Vec(0, 0, 0), Vec(6, 4, 1), Rgba(1, 1, 1));
  mesh["components"][0]["texture"] = "Map/FloorPanelTexture/5";
  Children(plane).push_back(std::move(mesh));
  Children(ad).push_back(std::move(plane));
  Children(ad).push_back(Visual("Frame", "Box", Vec(0, 6.5f, 0.12f), Vec(6.4f, 4.4f, 0.2f), Rgba(0.22f, 0.24f, 0.28f)));
  Children(ad).push_back(Visual("Pole", "Box", Vec(-2, 2.25f, 0.25f), Vec(0.3f, 4.5f, 0.3f), Rgba(0.4f, 0.42f, 0.45f)));
  Children(ad).push_back(Visual("Pole", "Box", Vec(2, 2.25f, 0.25f), Vec(0.3f, 4.5f, 0.3f), Rgba(0.4f, 0.42f, 0.45f)));
  kids.push_back(std::move(ad));
  kids.push_back(Node("Broken"));
  kids.push_back(Node("LabelGroup"));
  json fixed = Node("FixedCanvas");
  fixed["active"] = false;
  fixed["position"] = Vec(7.5f, 3, -3);
  Children(fixed).push_back(Visual("Plate", "Quad", Vec(0, 0, 0.02f), Vec(3, 1.4f, 1), Rgba(0.95f, 0.35f, 0.25f)));
  // The label is the button: a tap on it opens the message list with the repair offer.
  json button = Text("Button", Vec(0, 0, 0), "修复", 1.0f, 3, json::array({0.1, 0.1, 0.12, 1}), "world.repair");
  button["components"][2]["raycastTarget"] = true;
  button["components"].push_back({{"type", "Button"}});
  Children(fixed).push_back(std::move(button));
  kids.push_back(std::move(fixed));
  return m;
}

// A milestone plaque on an arm off the tower's west face.
json Label(const std::string& name, const std::string& textChild, const std::string& text) {
  json l = Node(name);
  Children(l).push_back(Visual("Arm", "Box", Vec(1.3f, 2, 0.25f), Vec(2.6f, 0.18f, 0.18f), Rgba(0.3f, 0.32f, 0.36f)));
  Children(l).push_back(Visual("Frame", "Box", Vec(0, 2, 0.1f), Vec(2.8f, 1.4f, 0.12f), Rgba(0.3f, 0.32f, 0.36f)));
  Children(l).push_back(Visual("Board", "Quad", Vec(0, 2, 0.02f), Vec(2.6f, 1.2f, 1), Rgba(1.0f, 0.82f, 0.2f)));
  Children(l).push_back(Text(textChild, Vec(0, 2, -0.05f), text, 1.0f));
  return l;
}

json Limb(const std::string& name, json pos, float length, float width, json color) {
  json l = Node(name);
  l["position"] = std::move(pos);
  Children(l).push_back(Visual("Mesh", "Box", Vec(0, -length / 2, 0), Vec(width, length, width), std::move(color)));
  return l;
}

struct Outfit {
  json shirt, trousers, helmet;
};

// The figure: a body with a box collider, the bone path down to "BoxGroup" on the chest,
// and four limbs the animator swings. The helmet tells the builder from the workers.
json Figure(const std::string& name, const Outfit& o, bool withLog) {
  json f = Node(name);
  f["components"] = json::array({
      {{"type", "Rigidbody"}},
      {{"type", "BoxCollider"}, {"center", Vec(0, 0.9f, 0)}, {"size", Vec(0.8f, 1.8f, 0.8f)}, {"isTrigger", false}},
      {{"type", "Animator"},
       {"limbs", json::array({"zongkong/Bip001/Bip001 Pelvis/LegL", "zongkong/Bip001/Bip001 Pelvis/LegR",
                              "zongkong/Bip001/Bip001 Pelvis/Bip001 Spine/ArmL",
                              "zongkong/Bip001/Bip001 Pelvis/Bip001 Spine/ArmR"})}},
  });
  json spine1 = Node("Bip001 Spine1");
  spine1["position"] = Vec(0, 0.6f, 0);
  // Squat in height so a load reads as a carried stack of bricks, not a pole: thirteen
  // bricks stand about as tall as the figure.
  json boxGroup = Node("BoxGroup");
  boxGroup["position"] = Vec(0, 0.1f, 0.5f);
  boxGroup["scale"] = Vec(1.0f, 0.5f, 1.0f);
  Children(spine1).push_back(std::move(boxGroup));
  Children(spine1).push_back(Visual("Head", "Box", Vec(0, 0.33f, 0), Vec(0.36f, 0.36f, 0.36f), Rgba(0.96f, 0.8f, 0.66f)));
  Children(spine1).push_back(Visual("Helmet", "Box", Vec(0, 0.55f, 0.02f), Vec(0.44f, 0.16f, 0.46f), o.helmet));
  Children(spine1).push_back(Visual("Brim", "Box", Vec(0, 0.49f, 0.2f), Vec(0.46f, 0.04f, 0.2f), o.helmet));
  json spine = Node("Bip001 Spine");
  spine["position"] = Vec(0, 0.05f, 0);
  Children(spine).push_back(Visual("Torso", "Box", Vec(0, 0.35f, 0), Vec(0.6f, 0.7f, 0.36f), o.shirt));
  Children(spine).push_back(std::move(spine1));
  Children(spine).push_back(Limb("ArmL", Vec(-0.4f, 0.65f, 0), 0.6f, 0.16f, o.shirt));
  Children(spine).push_back(Limb("ArmR", Vec(0.4f, 0.65f, 0), 0.6f, 0.16f, o.shirt));
  json pelvis = Node("Bip001 Pelvis");
  Children(pelvis).push_back(std::move(spine));
  Children(pelvis).push_back(Limb("LegL", Vec(-0.15f, 0, 0), 0.9f, 0.21f, o.trousers));
  Children(pelvis).push_back(Limb("LegR", Vec(0.15f, 0, 0), 0.9f, 0.21f, o.trousers));
  json bip = Node("Bip001");
  bip["position"] = Vec(0, 0.9f, 0);
  Children(bip).push_back(std::move(pelvis));
  json root = Node("zongkong");
  Children(root).push_back(std::move(bip));
  Children(f).push_back(std::move(root));
  if (withLog) {
    json log = Node("Log");
    log["position"] = Vec(0, 2.3f, 0);
    Children(log).push_back(Text("Text", Vec(0, 0, 0), "", 0.3f, 12));
    Children(f).push_back(std::move(log));
  }
  return f;
}

// A carried box: a brick, longer than it is high and a little narrower than the step of
// the carried stack (0.3 in the box node's space at scale 0.3), so a stack of them shows
// every brick with a seam between, not one pole.
json CarriedBrick() {
  json box = Node("Box");
  Children(box).push_back(Visual("Brick", "Box", Vec(0, 0.5f, 0), Vec(1.6f, 0.78f, 0.9f), Rgba(0.78f, 0.36f, 0.24f)));
  Children(box).push_back(Visual("Mortar", "Box", Vec(0, 0.06f, 0), Vec(1.5f, 0.12f, 0.82f), Rgba(0.86f, 0.82f, 0.74f)));
  return box;
}

// A finished floor's burst of confetti: a ring of coloured flakes around the roof that the
// floor spreads and lifts as it plays.
json FloorDone() {
  json e = Node("FloorDone");
  const float colors[6][3] = {{1, 0.3f, 0.3f}, {1, 0.8f, 0.2f}, {0.3f, 0.8f, 0.4f},
                              {0.3f, 0.6f, 1}, {0.8f, 0.4f, 0.9f}, {1, 1, 1}};
  for (int i = 0; i < 24; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / 24.0f;
    const float r = 6.0f + 3.0f * static_cast<float>(i % 3);
    const float h = 0.5f + 0.9f * static_cast<float>((i * 7) % 5);
    const float* c = colors[i % 6];
    json flake = Visual("Flake", "Box", Vec(r * std::cos(a), h, r * std::sin(a)), Vec(0.45f, 0.45f, 0.08f),
                        Rgba(c[0], c[1], c[2]));
    flake["rotation"] = Vec(static_cast<float>((i * 37) % 90), static_cast<float>((i * 53) % 180), 0);
    Children(e).push_back(std::move(flake));
  }
  return e;
}

// A floor broken by a disaster: a red flash band around the floor and grey debris that
// the HUD drops as it plays.
json FloorStruck() {
  json e = Node("FloorStruck");
  Children(e).push_back(Visual("Flash", "Box", Vec(0, 0, 0), Vec(19.0f, 3.6f, 13.6f), Rgba(1, 0.25f, 0.15f, 0.45f)));
  for (int i = 0; i < 16; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / 16.0f;
    const float r = 8.5f + 1.5f * static_cast<float>(i % 2);
    const float shade = 0.35f + 0.08f * static_cast<float>(i % 3);
    json bit = Visual("Debris", "Box", Vec(r * std::cos(a), 0.6f * static_cast<float>(i % 4) - 0.9f, r * std::sin(a)),
                      Vec(0.7f, 0.5f, 0.6f), Rgba(shade, shade, shade));
    bit["rotation"] = Vec(static_cast<float>((i * 41) % 90), static_cast<float>((i * 67) % 180), 0);
    Children(e).push_back(std::move(bit));
  }
  return e;
}

json Arrow() {
  json a = Node("GuidanceArrow");
  Children(a).push_back(Visual("Shaft", "Box", Vec(0, 2.6f, 0.9f), Vec(0.2f, 0.2f, 1.2f), Rgba(1, 0.85f, 0.1f)));
  Children(a).push_back(Visual("Head", "Box", Vec(0, 2.6f, 1.65f), Vec(0.5f, 0.2f, 0.4f), Rgba(1, 0.85f, 0.1f)));
  return a;
}

bool Write(const fs::path& file, const json& j) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file);
  out << j.dump(1) << '\n';
  if (!out) {
    std::fprintf(stderr, "worldgen: cannot write %s\n", file.string().c_str());
    return false;
  }
  return true;
}

// A board picture of the next milestone: a tower against the sky, taller for each later
// milestone, with a flag on top, in a frame of the milestone's colour.
bool WritePicture(const fs::path& file, int index) {
  const int w = 96, h = 64;
  auto tex = engine::Texture::Create(w, h, file.stem().string());
  const engine::Color frames[] = {{0.9f, 0.3f, 0.3f, 1}, {0.3f, 0.7f, 0.3f, 1}, {0.3f, 0.4f, 0.9f, 1},
                                  {0.9f, 0.7f, 0.2f, 1}, {0.6f, 0.3f, 0.8f, 1}, {0.2f, 0.7f, 0.8f, 1}};
  const int ground = h - 9;
  const int floors = 3 + 3 * index;
  const int floorH = std::max(2, (ground - 12) / 18);
  const int top = ground - floors * floorH;
  const int x0 = 34, x1 = 62;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const float t = static_cast<float>(y) / static_cast<float>(h);
      engine::Color c{0.45f + 0.4f * t, 0.7f + 0.22f * t, 0.98f, 1};  // sky, paler to the horizon
      if (y >= ground) c = {0.38f, 0.66f, 0.3f, 1};
      if (x >= x0 && x < x1 && y >= top && y < ground) {
        const int fy = (y - top) % floorH;
        const bool slab = fy == 0;
        const bool window = !slab && (x - x0) % 4 != 0;
        c = slab ? engine::Color{0.95f, 0.94f, 0.9f, 1}
                 : window ? engine::Color{0.42f, 0.62f, 0.85f, 1} : engine::Color{0.85f, 0.86f, 0.88f, 1};
      }
      if (x == x0 + 4 && y >= top - 9 && y < top) c = {0.3f, 0.3f, 0.32f, 1};              // the flagpole
      if (x > x0 + 4 && x <= x0 + 11 && y >= top - 9 && y < top - 5) c = frames[index % 6];  // the flag
      if (x < 3 || y < 3 || x >= w - 3 || y >= h - 3) c = frames[index % 6];
      tex->SetPixel(x, y, c);
    }
  }
  fs::create_directories(file.parent_path());
  return engine::png::WriteFile(*tex, file);
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path assets = argc > 1 ? fs::path(argv[1]) : fs::path("assets");
  const fs::path res = assets / "Resources";
  bool ok = true;
  ok &= Write(res / "Map/Map0.prefab", MapTemplate());
  ok &= Write(res / "Map/Floor.prefab", FloorTemplate());
  ok &= Write(res / "Map/FloorSecond.prefab", FinishedFloor("FloorSecond", Rgba(1.0f, 0.98f, 0.95f), Rgba(0.9f, 0.89f, 0.86f)));
  ok &= Write(res / "Map/FloorLow.prefab", FinishedFloor("FloorLow", Rgba(0.95f, 0.95f, 0.97f), Rgba(0.86f, 0.85f, 0.82f)));
  for (int i = 0; i < 6; ++i) {
    const std::string m = std::to_string(kMilestones[i]);
    ok &= Write(res / ("Map/FloorLabel/" + m + ".prefab"), Label("FloorLabel" + m, "Text", m + "F"));
    ok &= WritePicture(res / ("Map/FloorPanelTexture/" + m + ".png"), i);
  }
  ok &= Write(res / "Map/FloorLabel/Default.prefab", Label("FloorLabelDefault", "Floor", "0"));
  ok &= Write(res / "Player/Player.prefab",
              Figure("Player", {Rgba(0.2f, 0.45f, 0.9f), Rgba(0.2f, 0.22f, 0.32f), Rgba(0.92f, 0.2f, 0.18f)}, false));
  ok &= Write(res / "Player/AI.prefab",
              Figure("AI", {Rgba(0.95f, 0.55f, 0.15f), Rgba(0.32f, 0.3f, 0.28f), Rgba(1.0f, 0.86f, 0.15f)}, true));
  ok &= Write(res / "Player/GuidanceArrow.prefab", Arrow());
  ok &= Write(res / "Pool/Box.prefab", CarriedBrick());
  ok &= Write(res / "Effect/FloorDone.prefab", FloorDone());
  ok &= Write(res / "Effect/FloorStruck.prefab", FloorStruck());
  if (!ok) return 1;
  std::printf("worldgen: templates written under %s\n", res.string().c_str());
  return 0;
}
