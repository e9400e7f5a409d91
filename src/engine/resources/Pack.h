// An opened resource pack: a zip archive of templates, textures, materials and files with
// a manifest naming the pack's main asset. Assets load through a resource set that reads
// the pack first and the game's asset folders after it, so a pack's template may nest a
// built-in one.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/resources/PackArchive.h"
#include "engine/resources/Resources.h"

namespace engine {

class Pack {
 public:
  // The manifest entry: {"name": "<pack name>", "main": "<resource path of the main asset>"}.
  static constexpr const char* kManifest = "respack.json";
  static constexpr const char* kExtension = ".respack";

  // None (and an error text) when the bytes are not a pack. fallbackRoots are searched
  // after the pack's own files.
  static std::shared_ptr<Pack> FromBytes(std::string bytes, std::vector<std::filesystem::path> fallbackRoots,
                                         std::string* error = nullptr);
  static std::shared_ptr<Pack> FromFile(const std::filesystem::path& file,
                                        std::vector<std::filesystem::path> fallbackRoots, std::string* error = nullptr);

  const std::string& name() const { return name_; }
  // Resource path of the main asset; empty when the manifest names none.
  const std::string& mainAsset() const { return mainAsset_; }
  // Resource path (no extension) of the asset called name: an entry whose path or file
  // name without extension is name. None when the pack has no such asset.
  std::optional<std::string> FindAsset(std::string_view name) const;
  // Resource paths of every asset in the pack, archive order.
  std::vector<std::string> AssetPaths() const;

  Resources& resources() { return *resources_; }
  const std::shared_ptr<PackArchive>& archive() const { return archive_; }

 private:
  Pack() = default;
  // None when archive is (it could not be opened).
  static std::shared_ptr<Pack> FromArchive(std::shared_ptr<PackArchive> archive,
                                           std::vector<std::filesystem::path> fallbackRoots);

  std::shared_ptr<PackArchive> archive_;
  std::unique_ptr<Resources> resources_;
  std::string name_;
  std::string mainAsset_;
};

}  // namespace engine
