/*
 * Resolves a resource path to a typed, cached asset. The typed loaders and Find go through Lookup,
 * which answers from the cache or calls LoadEntry; that tries the known extensions in turn, and
 * ReadFile fetches the bytes from the sources first and then the roots. Templates and materials
 * load other resources through this same object while they are being parsed, so Lookup is
 * re-entered, and the loading_ stack stops cycles. The cache, the source list and that stack are
 * changed without a lock here.
 */
#include "engine/resources/Resources.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/audio/WavReader.h"
#include "engine/core/Log.h"
#include "engine/resources/BuiltinComponents.h"
#include "engine/resources/Png.h"

namespace engine {
namespace {

// Width and height from a PNG's signature and header chunk, without decoding it.
bool PngSize(const std::string& bytes, int& w, int& h) {
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // The 24 bytes are the signature (8), the chunk's length (4) and type (4), then width (4) and
  // height (4); hence the offsets 12, 16 and 20 below.
  if (bytes.size() < 24 || bytes.compare(0, 8, reinterpret_cast<const char*>(kSignature), 8) != 0) return false;
  if (bytes.compare(12, 4, "IHDR") != 0) return false;
  auto be32 = [&bytes](std::size_t at) {
    std::uint32_t v = 0;
    // PNG numbers are big-endian: 00 00 01 00 gives 256. The cast keeps bytes from 0x80 up from
    // being sign-extended into the higher bits.
    for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  const std::uint32_t width = be32(16), height = be32(20);
  // The decoder's own limits, checked before anything is allocated for the pixels.
  if (width == 0 || height == 0 || width > 8192 || height > 8192 ||
      static_cast<std::uint64_t>(width) * height > (16u << 20))
    return false;
  w = static_cast<int>(width);
  h = static_cast<int>(height);
  return true;
}

}  // namespace
namespace {

// Three numbers give an opaque colour, and a fourth sets alpha. Anything that is not an array of
// at least three gives the fallback, but a member that is not a number throws.
Color ReadColor(const nlohmann::json& j, Color fallback) {
  if (!j.is_array() || j.size() < 3) return fallback;
  return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() > 3 ? j[3].get<float>() : 1.0f};
}

// A ".mat" file; throws on a member of the wrong type.
std::shared_ptr<const Material> ParseMaterial(const nlohmann::json& j, const std::string& name, Resources& r) {
  auto m = std::make_shared<Material>();
  m->name = name;
  m->shader = j.value("shader", "Lit");
  if (j.contains("color")) m->color = ReadColor(j["color"], m->color);
  // Goes back into Lookup while this material is still on loading_. A texture that cannot be found
  // leaves a null pointer in the material and does not fail it.
  if (j.contains("texture")) m->mainTexture = r.LoadTexture(j["texture"].get<std::string>());
  if (j.contains("tiling") && j["tiling"].size() == 2) m->mainTextureScale = {j["tiling"][0].get<float>(), j["tiling"][1].get<float>()};
  if (j.contains("floats")) {
    for (const auto& [k, v] : j["floats"].items()) m->floats[k] = v.get<float>();
  }
  if (j.contains("textures")) {
    for (const auto& [k, v] : j["textures"].items()) m->textures[k] = r.LoadTexture(v.get<std::string>());
  }
  if (j.contains("colors")) {
    for (const auto& [k, v] : j["colors"].items()) m->colors[k] = ReadColor(v, Color::White());
  }
  return m;
}

}  // namespace

Resources::Resources(std::vector<std::filesystem::path> roots) : roots_(std::move(roots)) {
  // Has to happen before a template is parsed, because Template looks up component types in the
  // registry and skips those it does not find.
  RegisterBuiltinComponents();
}

Resources::~Resources() = default;

void Resources::AddSource(std::shared_ptr<ResourceSource> source) {
  // The newest source goes to the front and so overrides earlier ones as well as the roots.
  sources_.insert(sources_.begin(), std::move(source));
  // Cached entries, remembered misses included, may resolve differently with the new source.
  // Assets already handed out live on with their holders.
  cache_.clear();
}

std::optional<std::string> Resources::ReadFile(const std::string& fileName) {
  for (const auto& source : sources_) {
    if (auto bytes = source->Read(fileName)) return bytes;
  }
  for (const auto& root : roots_) {
    std::ifstream in(root / fileName, std::ios::binary);
    if (!in) continue;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  return std::nullopt;
}

// The first extension that has a file decides the kind: .prefab, .png, .mat, .wav, then the text
// kinds. A damaged file ends the search too, so a template that does not parse is not replaced by
// a picture of the same name.
Resources::Entry Resources::LoadEntry(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  if (auto bytes = ReadFile(path + ".prefab")) {
    nlohmann::json doc = nlohmann::json::parse(*bytes, nullptr, false);
    if (doc.is_discarded()) {
      Log::Warning("template " + path + " does not parse");
      return {};
    }
    // Parsing loads nested templates through this object; the path stays on the stack meanwhile so
    // that Lookup can recognise a cycle.
    loading_.push_back(path);
    std::string error;
    auto t = Template::Parse(path, doc, *this, &error);
    loading_.pop_back();
    if (!t) Log::Warning("template " + path + ": " + error);
    return t ? Entry{t} : Entry{};
  }
  if (auto bytes = ReadFile(path + ".png")) {
    // The size comes from the header at once; the pixels when first drawn or read.
    int w = 0, h = 0;
    if (!PngSize(*bytes, w, h)) {
      // A damaged picture shows as plain white rather than leaving a hole.
      Log::Warning("texture " + path + ".png is damaged (no readable header within the size limits); a placeholder is used");
      return Entry{png::Placeholder(name)};
    }
    // The callback shares ownership of the compressed bytes, so they stay in memory for as long as
    // the texture keeps the callback.
    auto encoded = std::make_shared<const std::string>(std::move(*bytes));
    return Entry{Texture::Later(w, h, name, [encoded, name](std::vector<std::uint8_t>& px) {
      const auto t = png::Decode(*encoded, name);
      // The buffer was sized from the header, so a decode that fails or yields another byte count
      // is reported as a failure and px is left alone.
      if (!t || t->rgba.size() != px.size()) return false;
      px = t->rgba;
      return true;
    })};
  }
  if (auto bytes = ReadFile(path + ".mat")) {
    nlohmann::json j = nlohmann::json::parse(*bytes, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return {};
    // A pack's material is outside data: a member of the wrong type drops the material,
    // and one that names itself as its texture is cut off like a template that nests itself.
    loading_.push_back(path);
    // Declared outside the try so that a JSON type error still reaches pop_back below and returns
    // an empty entry. A path left on the stack would make later loads of it look like a cycle.
    Entry e;
    try {
      e = Entry{ParseMaterial(j, name, *this)};
    } catch (const nlohmann::json::exception& ex) {
      Log::Warning("material " + path + ".mat: " + ex.what());
    }
    loading_.pop_back();
    return e;
  }
  if (auto bytes = ReadFile(path + ".wav")) {
    std::string error;
    auto clip = wav::Decode(*bytes, name, error);
    if (!clip) {
      Log::Warning("sound " + path + ".wav is damaged (" + error + "); it plays as silence");
      auto silent = std::make_shared<AudioClip>();
      silent->name = name;
      clip = silent;
    }
    return Entry{clip};
  }
  for (const char* ext : {".txt", ".json", ".bytes"}) {
    if (auto bytes = ReadFile(path + ext)) {
      auto text = std::make_shared<TextAsset>();
      text->name = name;
      text->bytes = std::move(*bytes);
      return std::shared_ptr<const TextAsset>(text);
    }
  }
  return {};
}

// Misses are cached as empty entries too, so a file added later is noticed only after AddSource or
// UnloadUnusedAssets has dropped the entry. The reference points into a std::map: further inserts
// leave it valid, but clearing the cache or erasing the entry does not.
Resources::Entry& Resources::Lookup(std::string_view path) {
  const auto it = cache_.find(path);
  if (it != cache_.end()) return it->second;
  if (std::find(loading_.begin(), loading_.end(), path) != loading_.end()) {
    // A template that nests itself: the inner copy is left out, nothing is cached.
    Log::Warning("template " + std::string(path) + " includes itself");
    static Entry none;
    // The static is handed out by non-const reference, so it is emptied again before each use.
    none = {};
    return none;
  }
  // Loading finishes before the insert, because nested loads add their own cache entries in the
  // meantime.
  Entry e = LoadEntry(std::string(path));
  return cache_.insert_or_assign(std::string(path), std::move(e)).first->second;
}

// This loads and caches the resource instead of only testing for a file, so asking about a large
// asset costs as much as loading it.
ResourceKind Resources::Find(std::string_view path) {
  const Entry& e = Lookup(path);
  // The numbers follow the order of the alternatives in Entry, with 0 the empty one; reordering
  // the variant means changing these cases.
  switch (e.index()) {
    case 1: return ResourceKind::Template;
    case 2: return ResourceKind::Texture;
    case 3: return ResourceKind::Material;
    case 4: return ResourceKind::AudioClip;
    case 5: return ResourceKind::Text;
    default: return ResourceKind::None;
  }
}

template <typename T>
static T GetAs(const std::variant<std::monostate, std::shared_ptr<const Template>, std::shared_ptr<Texture>,
                                  std::shared_ptr<const Material>, std::shared_ptr<const AudioClip>,
                                  std::shared_ptr<const TextAsset>>& e) {
  // An entry of another kind gives nullptr: if "A.prefab" and "A.png" both exist, the path "A" is
  // a template and LoadTexture("A") returns nothing.
  if (const T* p = std::get_if<T>(&e)) return *p;
  return nullptr;
}

std::shared_ptr<const Template> Resources::LoadTemplate(std::string_view path) {
  return GetAs<std::shared_ptr<const Template>>(Lookup(path));
}
std::shared_ptr<Texture> Resources::LoadTexture(std::string_view path) {
  return GetAs<std::shared_ptr<Texture>>(Lookup(path));
}
std::shared_ptr<const Material> Resources::LoadMaterial(std::string_view path) {
  return GetAs<std::shared_ptr<const Material>>(Lookup(path));
}
std::shared_ptr<const AudioClip> Resources::LoadAudioClip(std::string_view path) {
  return GetAs<std::shared_ptr<const AudioClip>>(Lookup(path));
}
std::shared_ptr<const TextAsset> Resources::LoadText(std::string_view path) {
  return GetAs<std::shared_ptr<const TextAsset>>(Lookup(path));
}

void Resources::UnloadUnusedAssets() {
  for (auto it = cache_.begin(); it != cache_.end();) {
    const bool unused = std::visit(
        [](const auto& p) {
          if constexpr (std::is_same_v<std::decay_t<decltype(p)>, std::monostate>) {
            return true;
          } else {
            // A count of 1 is the cache's own pointer. The single pass runs in path order, so a
            // texture "A" held only by an unused material "B" survives this call: it is visited
            // while "B" still holds it, and goes on the next call.
            return p.use_count() <= 1;
          }
        },
        it->second);
    it = unused ? cache_.erase(it) : std::next(it);
  }
}

}  // namespace engine
