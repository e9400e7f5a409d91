// Writes resource packs: a zip archive of a folder's files plus the manifest that names
// the main asset. Entries are sorted and dated at a fixed time, so the same folder always
// gives the same bytes (and the same MD5 in the lists).
#pragma once

#include <filesystem>
#include <string>

namespace packtool {

struct PackSource {
  std::filesystem::path folder;
  std::string name;       // the pack's name, N of "N.respack"
  std::string mainAsset;  // resource path inside the pack; empty: the asset named N
};

// False (and an error text) when the folder cannot be packed.
bool WritePack(const PackSource& source, const std::filesystem::path& out, std::string& error);

}  // namespace packtool
