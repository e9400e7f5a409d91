/*
 * Opening from bytes or from a file leads to the same path: the archive is opened, its manifest is
 * read for a name and a main asset, and a resource set is built with the archive as a source.
 * Asset queries work on the archive's entry list with extensions removed.
 */
#include "engine/resources/Pack.h"

#include <nlohmann/json.hpp>

namespace engine {
namespace {

// "Effect/Text.prefab" -> "Effect/Text"; the manifest has no asset path.
std::string WithoutExtension(const std::string& entry) {
  // Only a dot after the last slash counts, so "a.b/c" stays whole.
  const std::size_t slash = entry.rfind('/');
  const std::size_t dot = entry.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return entry;
  return entry.substr(0, dot);
}

std::string_view FileStem(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::shared_ptr<Pack> Pack::FromBytes(std::string bytes, std::vector<std::filesystem::path> fallbackRoots,
                                      std::string* error) {
  return FromArchive(PackArchive::OpenBytes(std::move(bytes), error), std::move(fallbackRoots));
}

std::shared_ptr<Pack> Pack::FromFile(const std::filesystem::path& file, std::vector<std::filesystem::path> fallbackRoots,
                                     std::string* error) {
  return FromArchive(PackArchive::OpenFile(file, error), std::move(fallbackRoots));
}

std::shared_ptr<Pack> Pack::FromArchive(std::shared_ptr<PackArchive> archive,
                                        std::vector<std::filesystem::path> fallbackRoots) {
  if (!archive) return nullptr;
  // The constructor is private, which rules out make_shared.
  std::shared_ptr<Pack> pack(new Pack());
  pack->archive_ = archive;
  if (const auto manifest = archive->Read(kManifest)) {
    // Exceptions are off: malformed JSON yields a value that is not an object, so the pack still
    // opens, with name and main asset empty.
    const nlohmann::json j = nlohmann::json::parse(*manifest, nullptr, false);
    if (j.is_object()) {
      if (j.contains("name") && j["name"].is_string()) pack->name_ = j["name"].get<std::string>();
      if (j.contains("main") && j["main"].is_string()) pack->mainAsset_ = j["main"].get<std::string>();
    }
  }
  pack->resources_ = std::make_unique<Resources>(std::move(fallbackRoots));
  pack->resources_->AddSource(archive);
  return pack;
}

std::vector<std::string> Pack::AssetPaths() const {
  std::vector<std::string> out;
  for (const std::string& e : archive_->entries()) {
    if (e != kManifest) out.push_back(WithoutExtension(e));
  }
  return out;
}

std::optional<std::string> Pack::FindAsset(std::string_view name) const {
  if (name.empty()) return std::nullopt;
  const std::vector<std::string> paths = AssetPaths();
  // A full path match wins over a file name match, whatever the order: with "Old/Text.prefab"
  // before "Text.prefab", "Text" finds "Text". Among file name matches the first entry wins.
  for (const std::string& p : paths) {
    if (p == name) return p;
  }
  for (const std::string& p : paths) {
    if (FileStem(p) == name) return p;
  }
  return std::nullopt;
}

}  // namespace engine
