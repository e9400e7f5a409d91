// A resource pack's container: a zip archive held in memory, read entry by entry. It is a
// ResourceSource, so a pack's files can stand in front of the asset folders.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/resources/Resources.h"

struct zip;

namespace engine {

class PackArchive final : public ResourceSource {
 public:
  // None (and an error text) when the bytes are not a readable zip archive.
  static std::shared_ptr<PackArchive> OpenBytes(std::string bytes, std::string* error = nullptr);
  static std::shared_ptr<PackArchive> OpenFile(const std::filesystem::path& file, std::string* error = nullptr);

  ~PackArchive() override;
  PackArchive(const PackArchive&) = delete;
  PackArchive& operator=(const PackArchive&) = delete;

  std::optional<std::string> Read(const std::string& fileName) override;
  // Entry names in archive order (folders left out).
  const std::vector<std::string>& entries() const { return entries_; }

  // Entries larger than this are refused: a pack is small, a bomb is not.
  static constexpr std::uint64_t kMaxEntryBytes = 64ull << 20;

 private:
  PackArchive() = default;

  std::string bytes_;  // the archive reads from this buffer for its whole life
  struct zip* zip_ = nullptr;
  std::vector<std::string> entries_;
};

}  // namespace engine
