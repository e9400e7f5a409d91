// Writes the generated world templates into <assets>/Resources: "Map/Map0", "Map/Floor"
// (70 ground and 76 wall brick slots), "Map/FloorSecond", "Map/FloorLow", the floor labels,
// the board pictures, the figures "Player/Player" and "Player/AI", the guidance arrow and
// the carried box "Pool/Box". The layout agrees with the tuning table: the roof rectangle
// x in (-1.5, 16.5), z in (-0.7, 11.8); the staircase column at x 1.2, z -1.5; the roof end
// of the stairs at (3.5, 0); the shop by (-10, 1, 13.33).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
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

json Mesh(const char* mesh, float r, float g, float b, float a = 1.0f) {
  return {{"type", "MeshRenderer"}, {"mesh", mesh}, {"color", json::array({r, g, b, a})}};
}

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

json Trigger(json center, json size) {
  return {{"type", "BoxCollider"}, {"center", std::move(center)}, {"size", std::move(size)}, {"isTrigger", true}};
}

// A text standing in the world: its own world-space canvas, scaled so that a line is size
// units tall, with room for width units of text.
json Text(const std::string& name, json pos, const std::string& text, float size, float width = 8) {
  constexpr float kFont = 40;
  const float scale = size / kFont;
  json n = Node(name);
  n["position"] = std::move(pos);
  n["scale"] = Vec(scale, scale, scale);
  n["components"] = json::array({
      {{"type", "Canvas"}, {"worldSpace", true}},
      {{"type", "RectTransform"}, {"sizeDelta", json::array({width / scale, kFont * 1.5f})}},
      {{"type", "Text"}, {"text", text}, {"fontSize", static_cast<int>(kFont)}, {"wrap", false},
       {"color", json::array({0.1, 0.1, 0.12, 1})}},
  });
  return n;
}

// The zone at the foot and at the top of the staircase: x in (0.4, 2.0), z in (-2.1, -0.9).
json StairsZone() { return Trigger(Vec(0, 1, 0), Vec(1.6f, 2, 1.2f)); }

// One brick slot: the trigger at the slot, the hidden laid brick above it.
json Slot(const std::string& name, float x, float z, json colliderSize, json brickPos, json brickScale) {
  json slot = Node(name);
  slot["tag"] = "Brick";
  slot["position"] = Vec(x, 0, z);
  slot["components"] = json::array({Trigger(Vec(0, 0.5f, 0), std::move(colliderSize))});
  json brick = Node("Brick");
  brick["active"] = false;
  Children(brick).push_back(Visual("Brick", "Box", std::move(brickPos), std::move(brickScale), json::array({0.78, 0.36, 0.24, 1})));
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
      Children(g).push_back(Slot("Brick" + std::to_string(n++), x, z, Vec(1.6f, 1, 1.6f), Vec(0, 0.15f, 0),
                                 Vec(dx * 0.97f, 0.3f, dz * 0.97f)));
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
    const json scale = alongX ? Vec(step * 1.9f, 1.6f, 0.4f) : Vec(0.4f, 1.6f, step * 1.9f);
    const json size = alongX ? Vec(step * 0.98f, 1, 1.0f) : Vec(1.0f, 1, step * 0.98f);
    Children(w).push_back(Slot("Brick" + std::to_string(i), x, z, size, Vec(0, course, 0), scale));
  }
  return w;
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
  json wallLine = Node("WallLine");
  wallLine["active"] = false;
  Children(wallLine).push_back(Visual("OneFloorWall", "Box", Vec(7.5f, 0.05f, 5.55f), Vec(18.2f, 0.1f, 12.7f),
                                      json::array({0.9, 0.9, 0.9, 0.5})));
  kids.push_back(std::move(wallLine));
  kids.push_back(Visual("GroundLine", "Quad", Vec(7.5f, 0.02f, 5.55f), Vec(18, 1, 12.5f), json::array({1, 1, 1, 0.35})));
  kids.push_back(Node("BrickPool"));
  kids.push_back(Visual("Wall", "Box", Vec(7.5f, -kFloorHeight / 2, 5.55f), Vec(18.1f, kFloorHeight, 12.6f),
                        json::array({0.85, 0.8, 0.72, 1})));
  // The staircase landing on the roof, at the top of the stairs (1.2, -1.5). Its zone stays
  // outside the roof rectangle, so figures walking between slots never touch it, and it
  // leaves out the roof end of a climb (3.5, 0): a figure stepping onto the roof leaves it.
  json landing = Node("StairsPoint");
  landing["tag"] = "Stairs";
  landing["active"] = false;
  landing["position"] = Vec(1.2f, 0, -1.5f);
  landing["components"] = json::array({StairsZone()});
  Children(landing).push_back(Visual("Landing", "Box", Vec(0, -0.05f, 0), Vec(1.6f, 0.1f, 1.2f), json::array({0.5, 0.5, 0.55, 1})));
  kids.push_back(std::move(landing));
  return f;
}

// A finished floor: one node and one drawn body, shown a second after it is placed.
json FinishedFloor(const std::string& name, json color) {
  json f = Node(name);
  json col = Visual("Col", "Box", Vec(7.5f, kFloorHeight / 2, 5.55f), Vec(18.1f, kFloorHeight, 12.6f), std::move(color));
  col["active"] = false;
  Children(f).push_back(std::move(col));
  return f;
}

json MapTemplate() {
  json m = Node("Map0");
  auto& kids = Children(m);
  kids.push_back(Visual("Ground", "Box", Vec(5, -0.05f, 5), Vec(80, 0.1f, 80), json::array({0.42, 0.62, 0.35, 1})));
  kids.push_back(Node("Floor"));
  json get = Node("GetPoint");
  get["tag"] = "GetPoint";
  get["position"] = Vec(-6, 0, -4);
  get["components"] = json::array({Trigger(Vec(0, 1, 0), Vec(3, 2, 3))});
  Children(get).push_back(Visual("Pile", "Box", Vec(0, 0.4f, 0), Vec(2.4f, 0.8f, 2.4f), json::array({0.78, 0.36, 0.24, 1})));
  kids.push_back(std::move(get));
  json stairs = Node("StairsPoint");
  stairs["tag"] = "Stairs";
  stairs["position"] = Vec(1.2f, 0, -1.5f);
  stairs["components"] = json::array({StairsZone()});
  Children(stairs).push_back(Visual("Column", "Box", Vec(0, 0.05f, 0), Vec(1.6f, 0.1f, 1.2f), json::array({0.5, 0.5, 0.55, 1})));
  kids.push_back(std::move(stairs));
  json shop = Node("Shop");
  shop["tag"] = "Shop";
  shop["position"] = Vec(-10, 1, 13.33f);
  shop["components"] = json::array({Trigger(Vec(0, 0, 0), Vec(4, 2, 4))});
  Children(shop).push_back(Visual("Kiosk", "Box", Vec(0, 0.5f, 2.5f), Vec(3, 3, 1), json::array({0.3, 0.55, 0.85, 1})));
  kids.push_back(std::move(shop));
  json ad = Node("Advertising");
  ad["position"] = Vec(-14, 0, 4);
  ad["rotation"] = Vec(0, -90, 0);
  json canvas = Node("Canvas");
  canvas["position"] = Vec(0, 6.5f, -0.1f);
  Children(canvas).push_back(Text("Floor", Vec(0, 1.2f, 0), "0", 1.2f, 5));
  Children(canvas).push_back(Text("Money", Vec(-1.5f, -1.2f, 0), "1", 0.8f, 2.8f));
  Children(canvas).push_back(Text("Money2", Vec(1.5f, -1.2f, 0), "1", 0.8f, 2.8f));
  Children(ad).push_back(std::move(canvas));
  json plane = Node("ADPlane");
  plane["position"] = Vec(0, 6.5f, 0);
  json mesh = Visual("Mesh", "Quad", Vec(0, 0, 0), Vec(6, 4, 1), json::array({1, 1, 1, 1}));
  mesh["components"][0]["texture"] = "Map/FloorPanelTexture/5";
  Children(plane).push_back(std::move(mesh));
  Children(ad).push_back(std::move(plane));
  Children(ad).push_back(Visual("Pole", "Box", Vec(0, 2.25f, 0.2f), Vec(0.3f, 4.5f, 0.3f), json::array({0.4, 0.4, 0.4, 1})));
  kids.push_back(std::move(ad));
  kids.push_back(Node("Broken"));
  kids.push_back(Node("LabelGroup"));
  json fixed = Node("FixedCanvas");
  fixed["active"] = false;
  fixed["position"] = Vec(7.5f, 3, -3);
  Children(fixed).push_back(Visual("Plate", "Quad", Vec(0, 0, 0.02f), Vec(3, 1.4f, 1), json::array({0.95, 0.35, 0.25, 1})));
  Children(fixed).push_back(Text("Button", Vec(0, 0, 0), "修复", 1.0f, 3));
  kids.push_back(std::move(fixed));
  return m;
}

json Label(const std::string& name, const std::string& textChild, const std::string& text) {
  json l = Node(name);
  Children(l).push_back(Visual("Board", "Quad", Vec(0, 2, 0), Vec(2.5f, 1.2f, 1), json::array({0.95, 0.8, 0.2, 1})));
  Children(l).push_back(Text(textChild, Vec(0, 2, -0.05f), text, 1.0f));
  return l;
}

json Limb(const std::string& name, json pos, float length, float width, json color) {
  json l = Node(name);
  l["position"] = std::move(pos);
  Children(l).push_back(Visual("Mesh", "Box", Vec(0, -length / 2, 0), Vec(width, length, width), std::move(color)));
  return l;
}

// The figure: a body with a box collider, the bone path down to "BoxGroup" on the chest,
// and four limbs the animator swings.
json Figure(const std::string& name, json color, bool withLog) {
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
  json boxGroup = Node("BoxGroup");
  boxGroup["position"] = Vec(0, 0.1f, 0.45f);
  Children(spine1).push_back(std::move(boxGroup));
  Children(spine1).push_back(Visual("Head", "Box", Vec(0, 0.35f, 0), Vec(0.35f, 0.35f, 0.35f), json::array({0.96, 0.8, 0.66, 1})));
  json spine = Node("Bip001 Spine");
  spine["position"] = Vec(0, 0.05f, 0);
  Children(spine).push_back(Visual("Torso", "Box", Vec(0, 0.35f, 0), Vec(0.6f, 0.7f, 0.35f), color));
  Children(spine).push_back(std::move(spine1));
  Children(spine).push_back(Limb("ArmL", Vec(-0.4f, 0.65f, 0), 0.6f, 0.15f, color));
  Children(spine).push_back(Limb("ArmR", Vec(0.4f, 0.65f, 0), 0.6f, 0.15f, color));
  json pelvis = Node("Bip001 Pelvis");
  Children(pelvis).push_back(std::move(spine));
  Children(pelvis).push_back(Limb("LegL", Vec(-0.15f, 0, 0), 0.9f, 0.2f, json::array({0.2, 0.2, 0.3, 1})));
  Children(pelvis).push_back(Limb("LegR", Vec(0.15f, 0, 0), 0.9f, 0.2f, json::array({0.2, 0.2, 0.3, 1})));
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

json Arrow() {
  json a = Node("GuidanceArrow");
  Children(a).push_back(Visual("Shaft", "Box", Vec(0, 2.6f, 0.9f), Vec(0.2f, 0.2f, 1.2f), json::array({1, 0.85, 0.1, 1})));
  Children(a).push_back(Visual("Head", "Box", Vec(0, 2.6f, 1.65f), Vec(0.5f, 0.2f, 0.4f), json::array({1, 0.85, 0.1, 1})));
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

// A board picture: a coloured card with a band whose width grows with the milestone.
bool WritePicture(const fs::path& file, int index) {
  auto tex = engine::Texture::Create(64, 64, file.stem().string());
  const engine::Color colors[] = {{0.9f, 0.3f, 0.3f, 1}, {0.3f, 0.7f, 0.3f, 1}, {0.3f, 0.4f, 0.9f, 1},
                                  {0.9f, 0.7f, 0.2f, 1}, {0.6f, 0.3f, 0.8f, 1}, {0.2f, 0.7f, 0.8f, 1}};
  tex->Fill(colors[index % 6]);
  for (int y = 24; y < 40; ++y)
    for (int x = 4; x < 4 + 9 * (index + 1); ++x) tex->SetPixel(x, y, engine::Color::White());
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
  ok &= Write(res / "Map/FloorSecond.prefab", FinishedFloor("FloorSecond", json::array({0.93, 0.88, 0.8, 1})));
  ok &= Write(res / "Map/FloorLow.prefab", FinishedFloor("FloorLow", json::array({0.85, 0.8, 0.72, 1})));
  for (int i = 0; i < 6; ++i) {
    const std::string m = std::to_string(kMilestones[i]);
    ok &= Write(res / ("Map/FloorLabel/" + m + ".prefab"), Label("FloorLabel" + m, "Text", m + "F"));
    ok &= WritePicture(res / ("Map/FloorPanelTexture/" + m + ".png"), i);
  }
  ok &= Write(res / "Map/FloorLabel/Default.prefab", Label("FloorLabelDefault", "Floor", "0"));
  ok &= Write(res / "Player/Player.prefab", Figure("Player", json::array({0.2, 0.45, 0.9, 1}), false));
  ok &= Write(res / "Player/AI.prefab", Figure("AI", json::array({0.95, 0.55, 0.15, 1}), true));
  ok &= Write(res / "Player/GuidanceArrow.prefab", Arrow());
  json box = Node("Box");
  box["components"] = json::array({Mesh("Box", 0.78f, 0.36f, 0.24f)});
  ok &= Write(res / "Pool/Box.prefab", box);
  if (!ok) return 1;
  std::printf("worldgen: templates written under %s\n", res.string().c_str());
  return 0;
}
