/*
 * Packs a folder into one zip archive with a generated manifest. WritePack lists and sorts the
 * files, settles the main asset, loads the contents into memory, then adds the manifest followed
 * by the files. Sorted order and a fixed timestamp keep the archive from depending on directory
 * order or build time. Failures it detects return false with a message in error.
 */
#include "PackWriter.h"

#include <zip.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/resources/Pack.h"

namespace packtool {
namespace {

constexpr time_t kFixedTime = 1577836800;  // 2020-01-01, any fixed date will do

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A dot before the last slash belongs to a folder name, so "v1.2/readme" stays whole while
// "art/tower.png" becomes "art/tower".
std::string WithoutExtension(const std::string& entry) {
  const std::size_t slash = entry.rfind('/');
  const std::size_t dot = entry.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return entry;
  return entry.substr(0, dot);
}

std::string Stem(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool WritePack(const PackSource& source, const std::filesystem::path& out, std::string& error) {
  std::vector<std::string> files;
  std::error_code ec;
  // The error_code forms end the loop on failure instead of throwing; ec is checked afterwards.
  for (auto it = std::filesystem::recursive_directory_iterator(source.folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    const std::string rel = std::filesystem::relative(it->path(), source.folder).generic_string();
    if (rel == engine::Pack::kManifest) continue;
    files.push_back(rel);
  }
  if (ec) {
    error = "cannot read " + source.folder.string() + ": " + ec.message();
    return false;
  }
  // Directory iteration order is unspecified. Sorting also decides which file wins below when
  // several share the pack's name.
  std::sort(files.begin(), files.end());

  std::string main = source.mainAsset;
  if (main.empty()) {
    for (const std::string& f : files) {
      if (Stem(WithoutExtension(f)) == source.name) {
        main = WithoutExtension(f);
        break;
      }
    }
  }
  // The comparison ignores extensions, so mainAsset must be given as "art/tower", not
  // "art/tower.png". An empty folder also fails here.
  if (main.empty() || std::none_of(files.begin(), files.end(), [&](const std::string& f) { return WithoutExtension(f) == main; })) {
    error = "pack " + source.name + " has no main asset";
    return false;
  }

  // Contents are kept alive until zip_close, which reads them.
  std::vector<std::string> contents;
  // Slot 0 holds the manifest, so files[i] is at contents[i + 1]. The vector must not change once
  // adding starts, because libzip keeps pointers into these strings.
  contents.reserve(files.size() + 1);
  nlohmann::ordered_json manifest;
  manifest["name"] = source.name;
  manifest["main"] = main;
  contents.push_back(manifest.dump(2));
  for (const std::string& f : files) contents.push_back(ReadAll(source.folder / f));

  std::filesystem::create_directories(out.parent_path(), ec);
  std::filesystem::remove(out, ec);
  int zerr = 0;
  zip_t* za = zip_open(out.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &zerr);
  if (!za) {
    error = "cannot create " + out.string();
    return false;
  }
  auto add = [&](const std::string& entry, const std::string& bytes) {
    // The final 0 leaves ownership of the bytes here; libzip won't free them.
    zip_source_t* src = zip_source_buffer(za, bytes.data(), bytes.size(), 0);
    if (!src) return false;
    const zip_int64_t idx = zip_file_add(za, entry.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (idx < 0) {
      // zip_file_add takes over the source only on success, so a failed add must free it.
      zip_source_free(src);
      return false;
    }
    zip_file_set_mtime(za, static_cast<zip_uint64_t>(idx), kFixedTime, 0);
    return true;
  };
  bool ok = add(engine::Pack::kManifest, contents[0]);
  for (std::size_t i = 0; ok && i < files.size(); ++i) ok = add(files[i], contents[i + 1]);
  if (!ok) {
    // The message is read before zip_discard, which frees the archive it comes from.
    error = std::string("cannot add to ") + out.string() + ": " + zip_strerror(za);
    zip_discard(za);
    return false;
  }
  // The archive is written here. A failed close leaves za open, so it still has to be discarded.
  if (zip_close(za) != 0) {
    error = std::string("cannot write ") + out.string() + ": " + zip_strerror(za);
    zip_discard(za);
    return false;
  }
  return true;
}

}  // namespace packtool
