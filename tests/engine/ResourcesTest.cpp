// Templates, materials, textures and sounds found by resource path.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/resources/Png.h"
#include "support/TempDir.h"

namespace {

// Each test writes its files into a temporary Resources folder and then starts an engine that has
// the parent folder as its assets folder. The engine is declared after the folder and so is
// destroyed first, while the folder object still exists.
class ResourcesTest : public ::testing::Test {
 protected:
  // The path is relative to Resources and carries the extension, while the lookups in the tests
  // leave it out: Parts/Brick.prefab is loaded as Parts/Brick.
  void Write(const std::string& relative, const std::string& text) {
    const auto path = dir.path() / "Resources" / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
  }
  // The fixture owns the engine and hands out a reference. A second call in the same test would
  // destroy the first engine and leave earlier references dangling.
  engine::Engine& Start() {
    engine::EngineOptions o;
    o.assetsDir = dir.path();
    e = std::make_unique<engine::Engine>(std::move(o));
    return *e;
  }
  testing_support::TempDir dir;
  std::unique_ptr<engine::Engine> e;
};

TEST_F(ResourcesTest, LoadsATemplateWithNestedTemplatesAndComponents) {
  Write("Parts/Brick.prefab", R"({"name":"Brick","components":[{"type":"MeshRenderer","mesh":"Box","color":[1,0,0,1]}]})");
  Write("Map/Wall.prefab", R"({"name":"Wall","position":[1,2,3],"children":[
      {"template":"Parts/Brick","name":"B1","position":[0,1,0]},
      {"template":"Parts/Brick","name":"B2","active":false}]})");
  engine::Engine& eng = Start();
  const auto t = eng.resources().LoadTemplate("Map/Wall");
  ASSERT_NE(t, nullptr);
  engine::GameObject& wall = eng.Instantiate(*t);
  engine::Transform* b1 = wall.transform().Find("B1");
  ASSERT_NE(b1, nullptr);
  // This is the world position: the wall stands at y 2 and B1 sits 1 above it, so 2 + 1 = 3.
  EXPECT_FLOAT_EQ(b1->position().y, 3.0f);
  auto* r = b1->gameObject().GetComponent<engine::MeshRenderer>();
  ASSERT_NE(r, nullptr);
  // Red comes from the Brick file; the Wall file gives B1 only a name and a position, so the
  // nested template's components must have been carried over.
  EXPECT_FLOAT_EQ(r->sharedMaterial()->color.r, 1.0f);
  // Find must also return children that are switched off, or this line would go through a null
  // pointer.
  EXPECT_FALSE(wall.transform().Find("B2")->gameObject().activeSelf());
  // Two instances share the template's material until one asks for its own.
  engine::GameObject& second = eng.Instantiate(*t);
  auto* r2 = second.transform().Find("B1")->gameObject().GetComponent<engine::MeshRenderer>();
  // Compares the material objects themselves, not their colours.
  EXPECT_EQ(r->sharedMaterial(), r2->sharedMaterial());
  // GetMaterial gives this renderer a material of its own, so painting it green must leave the
  // first instance red.
  r2->GetMaterial().color = {0, 1, 0, 1};
  EXPECT_FLOAT_EQ(r->sharedMaterial()->color.r, 1.0f);
}

TEST_F(ResourcesTest, KindsAreTellApartByFile) {
  Write("Mats/Stone.mat", R"({"color":[0.5,0.5,0.5,1],"floats":{"_Blend":0.25}})");
  Write("Data/Words.txt", "hello");
  engine::Engine& eng = Start();
  auto tex = engine::Texture::Create(2, 2);
  tex->Fill({0, 0, 1, 1});
  // The Resources folder is already there because the Write calls above created it. The picture is
  // written after the engine has started and must still be found.
  ASSERT_TRUE(engine::png::WriteFile(*tex, dir.path() / "Resources" / "Sky.png"));
  EXPECT_EQ(eng.resources().Find("Mats/Stone"), engine::ResourceKind::Material);
  EXPECT_EQ(eng.resources().Find("Data/Words"), engine::ResourceKind::Text);
  EXPECT_EQ(eng.resources().Find("Sky"), engine::ResourceKind::Texture);
  EXPECT_EQ(eng.resources().Find("Missing/Thing"), engine::ResourceKind::None);
  EXPECT_FLOAT_EQ(eng.resources().LoadMaterial("Mats/Stone")->GetFloat("_Blend"), 0.25f);
  EXPECT_EQ(eng.resources().LoadText("Data/Words")->bytes, "hello");
  const auto sky = eng.resources().LoadTexture("Sky");
  ASSERT_NE(sky, nullptr);
  EXPECT_FLOAT_EQ(sky->GetPixel(1, 1).b, 1.0f);
  // Asking for a template where only a picture lies gives null, although Find knows the path.
  EXPECT_EQ(eng.resources().LoadTemplate("Sky"), nullptr);
}

// Pictures are decoded when something first reads their pixels (drawing, GetPixel), not
// when loaded: a run that draws nothing never decodes them.
TEST_F(ResourcesTest, PicturesKeepTheirSizeAtOnceAndTheirPixelsUntilRead) {
  engine::Engine& eng = Start();
  auto tex = engine::Texture::Create(3, 2);
  tex->Fill({0, 1, 0, 1});
  tex->SetPixel(2, 1, {1, 0, 0, 1});
  // A file that begins like a picture but is cut off after its header.
  const std::string bytes = engine::png::Encode(*tex);
  // A PNG starts with an 8-byte signature and a 25-byte header chunk, 33 bytes in all. Cutting at
  // 40 keeps the width and height readable and breaks off inside the next chunk.
  Write("Torn.png", bytes.substr(0, 40));
  Write("NotPng.png", "plain text");
  ASSERT_TRUE(engine::png::WriteFile(*tex, dir.path() / "Resources" / "Leaf.png"));

  const auto leaf = eng.resources().LoadTexture("Leaf");
  ASSERT_NE(leaf, nullptr);
  EXPECT_EQ(leaf->width, 3);
  EXPECT_EQ(leaf->height, 2);
  // Has to be checked before the first GetPixel, since that call decodes the picture and ends the
  // pending state. Until then the size is known and rgba is empty.
  EXPECT_TRUE(leaf->pixelsPending());
  EXPECT_TRUE(leaf->rgba.empty());
  EXPECT_EQ(leaf->GetPixel(2, 1), (engine::Color{1, 0, 0, 1}));
  EXPECT_FALSE(leaf->pixelsPending());
  EXPECT_EQ(leaf->rgba, tex->rgba);
  // Encoding (screenshots, copies) reads them too.
  const auto again = eng.resources().LoadTexture("Leaf");
  EXPECT_EQ(engine::png::Decode(engine::png::Encode(*again))->rgba, tex->rgba);

  // Not a picture at all: a white placeholder, never a hole.
  const auto notPng = eng.resources().LoadTexture("NotPng");
  ASSERT_NE(notPng, nullptr);
  EXPECT_EQ(notPng->width, 1);
  EXPECT_EQ(notPng->GetPixel(0, 0), (engine::Color{1, 1, 1, 1}));
  // A torn body is found out when drawn: transparent, and said in the log.
  engine::LogCapture log;
  const auto torn = eng.resources().LoadTexture("Torn");
  ASSERT_NE(torn, nullptr);
  // Loading succeeded because the header is whole; this first read of a pixel is what runs into
  // the missing body. The log can therefore only be checked after it.
  EXPECT_EQ(torn->GetPixel(0, 0).a, 0.0f);
  EXPECT_TRUE(log.Contains("cannot be decoded"));
}

TEST_F(ResourcesTest, BrokenTemplatesAreReportedNotFatal) {
  Write("Bad/Json.prefab", "{ not json");
  Write("Bad/Self.prefab", R"({"name":"Self","children":[{"template":"Bad/Self"}]})");
  Write("Bad/Unknown.prefab", R"({"name":"U","components":[{"type":"NoSuchThing"}]})");
  engine::Engine& eng = Start();
  // The capture has to exist before the loads below, whose messages it is asked for.
  engine::LogCapture log;
  EXPECT_EQ(eng.resources().LoadTemplate("Bad/Json"), nullptr);
  // Only the inclusion of itself is refused and logged; the template around it still loads. Text
  // that is not JSON gives null instead.
  EXPECT_NE(eng.resources().LoadTemplate("Bad/Self"), nullptr);
  EXPECT_TRUE(log.Contains("includes itself"));
  const auto u = eng.resources().LoadTemplate("Bad/Unknown");
  ASSERT_NE(u, nullptr);
  // The unknown component is left out, and the object that named it is kept.
  EXPECT_TRUE(u->root().components().empty());
  EXPECT_TRUE(log.Contains("unknown component NoSuchThing"));
}

TEST(Png, RoundTripsPixels) {
  auto t = engine::Texture::Create(3, 2);
  t->SetPixel(0, 0, {1, 0, 0, 1});
  t->SetPixel(2, 1, {0, 0, 1, 0.5f});
  const std::string bytes = engine::png::Encode(*t);
  ASSERT_GT(bytes.size(), 8u);
  // The PNG signature has one non-text byte in front of the letters, hence the offset of 1.
  EXPECT_EQ(bytes.substr(1, 3), "PNG");
  const auto back = engine::png::Decode(bytes);
  ASSERT_NE(back, nullptr);
  // Compares the stored pixels of both textures and not the 0.5 passed in, so any rounding done by
  // SetPixel is the same on both sides.
  EXPECT_EQ(back->rgba, t->rgba);
  // The decoder itself answers null for foreign data; the white placeholder comes from loading
  // through the resources.
  EXPECT_EQ(engine::png::Decode("not a png"), nullptr);
}

}  // namespace
