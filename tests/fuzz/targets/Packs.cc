// Resource packs as the file server delivers them: any bytes as a zip archive, and as a
// pack whose manifest, templates, materials, pictures and sounds are all loaded.
#include <string>

#include "FuzzTargets.h"
#include "engine/resources/Pack.h"
#include "engine/resources/PackArchive.h"

namespace fuzz {

int ZipArchive(const std::uint8_t* data, std::size_t size) {
  Quiet();
  auto archive = engine::PackArchive::OpenBytes(std::string(reinterpret_cast<const char*>(data), size));
  if (!archive) return 0;
  for (const std::string& name : archive->entries()) {
    if (auto bytes = archive->Read(name); bytes && bytes->size() > engine::PackArchive::kMaxEntryBytes) __builtin_trap();
  }
  archive->Read("no such entry");
  return 0;
}

int PackManifest(const std::uint8_t* data, std::size_t size) {
  Quiet();
  auto pack = engine::Pack::FromBytes(std::string(reinterpret_cast<const char*>(data), size), {});
  if (!pack) return 0;
  engine::Resources& r = pack->resources();
  for (const std::string& path : pack->AssetPaths()) {
    r.LoadTemplate(path);
    r.LoadTexture(path);
    r.LoadMaterial(path);
    r.LoadAudioClip(path);
    r.LoadText(path);
  }
  if (!pack->mainAsset().empty()) r.LoadTemplate(pack->mainAsset());
  return 0;
}

}  // namespace fuzz
