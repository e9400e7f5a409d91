// Finds resources by the game's resource paths ("Map/Floor", "SkyBox/A/Front",
// "Audio/Sound/put") under the asset roots and caches them. Template files end in
// ".prefab", materials in ".mat", textures ".png", sounds ".wav", other files keep their
// extension (".txt", ".json", ".bytes").
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/resources/Assets.h"
#include "engine/resources/Template.h"

namespace engine {

enum class ResourceKind { None, Template, Texture, Material, AudioClip, Text };

// Extra places resources can come from (resource packs join here).
class ResourceSource {
 public:
  virtual ~ResourceSource() = default;
  // The file's bytes for a relative file name ("Map/Floor.prefab"), or nothing.
  virtual std::optional<std::string> Read(const std::string& fileName) = 0;
};

class Resources {
 public:
  explicit Resources(std::vector<std::filesystem::path> roots);
  ~Resources();

  ResourceKind Find(std::string_view path);
  std::shared_ptr<const Template> LoadTemplate(std::string_view path);
  std::shared_ptr<Texture> LoadTexture(std::string_view path);
  // The shared material; callers that change it copy it first.
  std::shared_ptr<const Material> LoadMaterial(std::string_view path);
  std::shared_ptr<const AudioClip> LoadAudioClip(std::string_view path);
  std::shared_ptr<const TextAsset> LoadText(std::string_view path);

  // Registers an extra source, searched before the roots.
  void AddSource(std::shared_ptr<ResourceSource> source);
  // Drops cached resources that nobody holds any more.
  void UnloadUnusedAssets();

  const std::vector<std::filesystem::path>& roots() const { return roots_; }

 private:
  using Entry = std::variant<std::monostate, std::shared_ptr<const Template>, std::shared_ptr<Texture>,
                             std::shared_ptr<const Material>, std::shared_ptr<const AudioClip>,
                             std::shared_ptr<const TextAsset>>;
  Entry& Lookup(std::string_view path);
  std::optional<std::string> ReadFile(const std::string& fileName);
  Entry LoadEntry(const std::string& path);

  std::vector<std::filesystem::path> roots_;
  std::vector<std::shared_ptr<ResourceSource>> sources_;
  std::map<std::string, Entry, std::less<>> cache_;
  std::vector<std::string> loading_;  // guards against a template nesting itself
};

}  // namespace engine
