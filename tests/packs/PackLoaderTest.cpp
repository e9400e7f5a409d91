// Resource packs built by the pack tool: the engine's pack, both loaders (cache by name,
// synchronous and background opens, one download per pack, panels by level) and the text
// effect's hook.
#include "HotFixFixture.h"

#include "engine/resources/Pack.h"
#include "game/core/GameSeams.h"
#include "game/core/MainManager.h"
#include "game/core/MainMono.h"
#include "game/presentation/EffectHandle.h"
#include "game/session/ResourceHooks.h"
#include "game/resources/ABHandle.h"
#include "support/Wait.h"

namespace {

namespace fs = std::filesystem;
using testing_support::BuildFolder;
using testing_support::LoopbackHttpClient;
using testing_support::MakePackSource;
using testing_support::ReadFile;
using testing_support::WriteFile;

// Packs are built from small sources, copied to the folder the loaders read, and opened by a real
// engine whose HTTP client is replaced by one that counts requests. Answers wait in the main loop
// until a test drains it, so a test decides what happens before an answer arrives.
class PackLoaderTest : public ::testing::Test {
 protected:
  // The singletons outlive a test, so they are reset before anything else. The packs are in place
  // before the engine is made, and the loader gets its frame driver last, once the canvas layers
  // exist.
  void SetUp() override {
    game::hotfix::ResetResourceSingletons();
    game::MainManager::ResetInstance();
    MakePackSource(Src(), "Alpha", "A1");
    MakePackSource(Src(), "PanelShop", "Title");
    // A pack whose main asset nests a built-in template and names its main asset itself.
    WriteFile(Src() / "Nest" / "Prefabs" / "Holder.prefab",
              R"({ "name": "Holder", "children": [ { "name": "Box", "template": "Pool/Box" } ] })");
    WriteFile(Src() / "Nest" / "Tint.mat", R"({ "color": [1, 0, 0, 1] })");
    WriteFile(Src() / "Nest" / "respack.json", R"({ "main": "Prefabs/Holder" })");
    MakePackSource(Src(), "TextEffect", "Canvas");
    // This replaces the template with one that has a Text below its Canvas, the path the hook test
    // looks up. It has to come before the build, which reads the sources.
    WriteFile(Src() / "TextEffect" / "TextEffect.prefab",
              R"({ "name": "TextEffect", "children": [ { "name": "Canvas", "children": [ { "name": "Text" } ] } ] })");
    BuildFolder(Src(), Built(), 1);
    fs::create_directories(Packs());
    for (const auto& e : fs::directory_iterator(Built() / "Linux")) fs::copy(e.path(), Packs() / e.path().filename());

    engine::EngineOptions eo;
    eo.persistentDir = dir_.path() / "data";
    engine_ = std::make_unique<engine::Engine>(std::move(eo));
    auto client = std::make_unique<LoopbackHttpClient>(engine_->mainLoop());
    // The engine takes ownership of the client in the next step; this plain pointer is kept only
    // to read the request counts and is valid while the engine lives.
    http_ = client.get();
    engine_->SetHttpClient(std::move(client));

    // A frame driver with its canvas layers, switched off so the game does not start.
    engine::Scene& s = engine_->scene();
    engine::GameObject& main = s.CreateObject("Main");
    engine::GameObject& canvas = s.CreateObject("Canvas", &main.transform());
    // Away from the origin, so that a panel at local zero can be told from one at world zero.
    canvas.transform().SetPosition({10, 20, 0});
    for (const char* layer : {"Back", "Normal", "Middle", "Window", "Tip"}) s.CreateObject(layer, &canvas.transform());
    mono_ = &main.AddComponent<game::MainMono>();
    mono_->SetEnabled(false);
    loader().SetCom(mono_);
  }
  void TearDown() override {
    engine_.reset();
    game::hotfix::ResetResourceSingletons();
    game::MainManager::ResetInstance();
  }

  fs::path Src() const { return dir_.path() / "src"; }
  fs::path Built() const { return dir_.path() / "built"; }
  fs::path Packs() const { return dir_.path() / "data" / "Linux"; }
  game::ABHandle& loader() { return game::ABHandle::Main(); }
  // Must be spelled exactly as the loader asks for it, since the client counts requests by
  // comparing whole addresses.
  std::string PackUrl(const std::string& name) const { return "file://" + Packs().string() + "/" + name + ".respack"; }

  // Posted callbacks run inside the drain, on the test's own thread, so the counters they change
  // need no lock. The first drain handles what is already waiting before the wait begins.
  template <typename Pred>
  bool Drain(Pred pred) {
    const auto drain = [this] { engine_->mainLoop().Drain(); };
    drain();
    return testing_support::PumpUntil(pred, drain);
  }
  // For tests that expect nothing to happen: there is no condition to wait for, so the loop is
  // drained 50 times over at least 50 ms to give an unwanted callback time to show itself.
  void Settle() {
    for (int i = 0; i < 50; ++i) {
      engine_->mainLoop().Drain();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  // Declared first and so destroyed last: the folder outlives the engine that reads from it.
  testing_support::TempDir dir_;
  std::unique_ptr<engine::Engine> engine_;
  LoopbackHttpClient* http_ = nullptr;
  game::MainMono* mono_ = nullptr;
};

TEST_F(PackLoaderTest, PackNamesItsMainAssetAndFindsAssetsByName) {
  std::string error;
  // The roots of the engine's own resources are handed over so that the pack can resolve templates
  // it does not hold itself, such as Pool/Box.
  const auto pack = engine::Pack::FromFile(Packs() / "Nest.respack", engine_->resources().roots(), &error);
  ASSERT_TRUE(pack) << error;
  EXPECT_EQ(pack->name(), "Nest");
  EXPECT_EQ(pack->mainAsset(), "Prefabs/Holder");
  EXPECT_EQ(pack->FindAsset("Holder"), "Prefabs/Holder");
  EXPECT_EQ(pack->FindAsset("Prefabs/Holder"), "Prefabs/Holder");
  EXPECT_FALSE(pack->FindAsset("Nothing"));
  // The nested built-in template comes from the game's folders.
  const auto t = pack->resources().LoadTemplate("Prefabs/Holder");
  ASSERT_TRUE(t);
  EXPECT_NE(t->root().transform().Find("Box"), nullptr);
  EXPECT_TRUE(pack->resources().LoadMaterial("Tint"));
}

TEST_F(PackLoaderTest, DamagedPacksDoNotOpen) {
  const std::string bytes = ReadFile(Packs() / "Alpha.respack");
  // A zip keeps its directory at the end, so the half file has lost it and cannot open, just like
  // the empty one and the plain text.
  for (const std::string& bad : {std::string(), std::string("not a zip"), bytes.substr(0, bytes.size() / 2)}) {
    std::string error;
    EXPECT_FALSE(engine::Pack::FromBytes(bad, {}, &error)) << bad.size();
    EXPECT_FALSE(error.empty());
  }
  // A flipped byte in the template's data fails its check when read.
  const std::size_t name = bytes.find("Alpha.prefab");
  ASSERT_NE(name, std::string::npos);
  const std::size_t header = name - 30;
  // Zip numbers are stored low byte first. The casts keep a byte above 127 from being widened as a
  // negative char.
  auto u16 = [&](std::size_t at) { return static_cast<std::uint8_t>(bytes[at]) | (static_cast<std::uint8_t>(bytes[at + 1]) << 8); };
  const std::size_t data = name + u16(header + 26) + u16(header + 28);
  std::string flipped = bytes;
  flipped[data + 2] = static_cast<char>(flipped[data + 2] ^ 0x55);
  // The directory is untouched, so the pack still opens; the damage only shows when the entry is
  // read and its checksum does not match.
  const auto pack = engine::Pack::FromBytes(flipped, {});
  ASSERT_TRUE(pack);
  EXPECT_FALSE(pack->resources().LoadTemplate("Alpha"));
}

// The cache key is the part after the last slash, so "Panel/PanelShop" and "PanelShop" share one
// entry. Removing the file in between proves that the second load did not go back to disk.
TEST_F(PackLoaderTest, SynchronousOpenCachesByNameAndBareAndPathNamesMeet) {
  engine::GameObject* a = loader().ABLoad("Panel/PanelShop", {1, 2, 3}, {}, nullptr);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->transform().position(), (engine::Vector3{1, 2, 3}));
  EXPECT_NE(a->transform().Find("Title"), nullptr);
  // The file is gone, the cached pack still serves the bare name.
  fs::remove(Packs() / "PanelShop.respack");
  EXPECT_NE(loader().ABLoad("PanelShop", {}, {}, nullptr), nullptr);
  EXPECT_EQ(loader().ABDic().size(), 1u);
}

// A synchronous failure leaves no mark behind: once the file is back, the same name opens. A
// failed background open behaves differently, as a later test shows.
TEST_F(PackLoaderTest, FailedSynchronousOpenDoesNotBlockALaterOne) {
  fs::rename(Packs() / "Alpha.respack", dir_.path() / "Alpha.respack");
  EXPECT_EQ(loader().ABLoad("Alpha", {}, {}, nullptr), nullptr);
  fs::rename(dir_.path() / "Alpha.respack", Packs() / "Alpha.respack");
  EXPECT_NE(loader().ABLoad("Alpha", {}, {}, nullptr), nullptr);
}

TEST_F(PackLoaderTest, MaterialAndTextureAreCopies) {
  WriteFile(Src() / "Skin" / "Skin.mat", R"({ "color": [0, 1, 0, 1] })");
  // The pack is added after the set-up, so the sources are built again and only the new file is
  // copied to the loader's folder.
  BuildFolder(Src(), Built(), 1);
  fs::copy(Built() / "Linux" / "Skin.respack", Packs() / "Skin.respack");
  const auto m1 = loader().ABLoadMaterial("Skin");
  const auto m2 = loader().ABLoadMaterial("Skin");
  ASSERT_TRUE(m1 && m2);
  // Two loads give two objects, so a caller can change the colour of one without changing the
  // other. Asking for a texture gives null, because the pack's main asset is a material.
  EXPECT_NE(m1.get(), m2.get());
  EXPECT_FLOAT_EQ(m1->color.g, 1.0f);
  EXPECT_FALSE(loader().ABLoadTexture("Skin"));
}

TEST_F(PackLoaderTest, PanelsHangByLevel) {
  engine::Transform& canvas = mono_->m_tranCanvas->transform();
  struct Case {
    std::int32_t level;
    engine::Transform* parent;
  };
  // Only levels 0 and 2 have a layer of their own here; 1 and 3 hang on the canvas itself.
  const Case cases[] = {
      {0, canvas.Find("Normal")},
      {1, &canvas},
      {2, canvas.Find("Tip")},
      {3, &canvas},
  };
  engine::LogCapture log;
  for (const Case& c : cases) {
    engine::GameObject* p = loader().ABLoadPanel("Panel/PanelShop", c.level);
    ASSERT_NE(p, nullptr) << c.level;
    EXPECT_EQ(p->transform().parent(), c.parent) << c.level;
    EXPECT_EQ(p->transform().localPosition(), (engine::Vector3{0, 0, 0})) << c.level;
  }
  // The path is logged when the file is opened, once.
  EXPECT_EQ(log.Count("加载地址:" + (Packs() / "PanelShop.respack").string()), 1);
}

// While a pack is on its way, a second request for it is dropped, not queued: its callback never
// runs, even after the pack has arrived. The two spellings count as the same pack because only the
// last part of the name matters.
TEST_F(PackLoaderTest, TwoBackgroundOpensMakeOneDownloadAndOneObject) {
  int first = 0, second = 0;
  loader().ABLoadObjAsync("Alpha", {0, 4.3f, 0}, {}, nullptr, [&](engine::GameObject* o) {
    ASSERT_NE(o, nullptr);
    ++first;
  });
  loader().ABLoadObjAsync("Prefabs/Alpha", {}, {}, nullptr, [&](engine::GameObject*) { ++second; });
  // True before any drain, so the mark is set when the request starts and not when the pack
  // arrives.
  EXPECT_TRUE(loader().CheckIsLoad(Packs().string() + "/Alpha.respack"));
  ASSERT_TRUE(Drain([&] { return first == 1; }));
  Settle();
  EXPECT_EQ(second, 0);
  EXPECT_EQ(http_->Count(PackUrl("Alpha")), 1);
  EXPECT_NE(engine_->scene().Find("Alpha"), nullptr);
  // Now cached: the next open calls back at once.
  int third = 0;
  loader().ABLoadObjAsync("Alpha", {}, {}, nullptr, [&](engine::GameObject*) { ++third; });
  // Checked without a drain in between: a cached pack calls back before the call returns, so
  // callers must be ready for that.
  EXPECT_EQ(third, 1);
  EXPECT_EQ(http_->Count(PackUrl("Alpha")), 1);
}

// The mark set at the start stays after a failure, so the second call sends no request. Neither
// call reports to its callback, not even with null, which is why the test waits for the log line.
TEST_F(PackLoaderTest, FailedBackgroundOpenIsNotRetriedInTheBackground) {
  WriteFile(Packs() / "Broken.respack", "not a pack");
  engine::LogCapture log;
  int calls = 0;
  loader().ABLoadPanelAsync("Broken", [&](engine::GameObject*) { ++calls; }, 0);
  ASSERT_TRUE(Drain([&] { return log.Contains("UIManager __CreateBundlePanel :Broken is not find"); }));
  EXPECT_TRUE(log.Contains("加载资源出错:" + Packs().string() + "/Broken.respack"));
  loader().ABLoadPanelAsync("Broken", [&](engine::GameObject*) { ++calls; }, 0);
  Settle();
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(http_->Count(PackUrl("Broken")), 1);
}

TEST_F(PackLoaderTest, BackgroundPanelAndAnyAsset) {
  engine::GameObject* panel = nullptr;
  loader().ABLoadPanelAsync("PanelShop", [&](engine::GameObject* p) { panel = p; }, 2);
  std::shared_ptr<const engine::Template> main;
  loader().ABLoadAnyAsync<const engine::Template>("Nest", [&](std::shared_ptr<const engine::Template> t) { main = t; });
  ASSERT_TRUE(Drain([&] { return panel && main; }));
  EXPECT_EQ(panel->transform().parent(), mono_->m_tranCanvas->transform().Find("Tip"));
  EXPECT_EQ(main->path(), "Prefabs/Holder");
  // A main asset of another kind counts as missing.
  bool called = false;
  // The pack opens, but its main asset is a template and not a texture, so the callback is not
  // called at all.
  loader().ABLoadAnyAsync<engine::Texture>("Alpha", [&](std::shared_ptr<engine::Texture>) { called = true; });
  Settle();
  EXPECT_FALSE(called);
}

// The request is made directly, with no loader open before it to mark the path as started, so the
// callback must not receive the pack.
TEST_F(PackLoaderTest, FrameDriverRequestDeliversOnlyStartedPacks) {
  int delivered = 0;
  game::ABHandle::GetResPack(Packs().string() + "/Alpha.respack", [&](std::shared_ptr<engine::Pack>) { ++delivered; });
  Settle();
  EXPECT_EQ(delivered, 0);
}

TEST_F(PackLoaderTest, LoaderGoneBeforeThePackArrives) {
  int calls = 0;
  loader().ABLoadObjAsync("Alpha", {}, {}, nullptr, [&](engine::GameObject*) { ++calls; });
  // The answer can only run in a later drain, so the loader is gone before it however fast the
  // download was. The late answer must then do nothing.
  game::ABHandle::ResetMain();
  Settle();
  EXPECT_EQ(calls, 0);
}

TEST_F(PackLoaderTest, TextEffectHookOpensThroughTheStartUpLoader) {
  game::ScopedSeams seams;
  game::FillResourceSeams(seams.seams());
  ASSERT_TRUE(game::GameSeams::Current().packLoader);
  engine::GameObject* made = nullptr;
  engine::GameObject& parent = engine_->scene().CreateObject("Effects");
  game::GameSeams::Current().packLoader("Effect/TextEffect", {0, 1, 0}, {}, &parent.transform(),
                                        [&](engine::GameObject* o) { made = o; });
  ASSERT_TRUE(Drain([&] { return made != nullptr; }));
  EXPECT_EQ(made->transform().parent(), &parent.transform());
  EXPECT_NE(made->transform().Find("Canvas/Text"), nullptr);
  // Asked of the start-up loader's own record, which shows that the hook went through it and not
  // through the main loader.
  EXPECT_TRUE(game::hotfix::HotFixManager::Instance().CheckIsLoad(Packs().string() + "/TextEffect.respack"));
}

TEST_F(PackLoaderTest, ParentDestroyedBeforeArrivalMakesNothing) {
  engine::GameObject& parent = engine_->scene().CreateObject("Short");
  int calls = 0;
  loader().ABLoadObjAsync("Alpha", {}, {}, &parent.transform(), [&](engine::GameObject*) { ++calls; });
  // Destroyed before the first drain, while the request is still open. The arriving pack must
  // notice this, neither using the old parent nor placing the object at the scene's root instead.
  engine_->scene().DestroyImmediate(parent);
  Settle();
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(engine_->scene().Find("Alpha"), nullptr);
}

}  // namespace
