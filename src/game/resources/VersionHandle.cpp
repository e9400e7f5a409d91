/*
 * Replaces the version record at the head of a package's version file and keeps whatever follows
 * it, creating the file when there is none.
 */
#include "game/resources/VersionHandle.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/store/AtomicFile.h"

namespace game {
namespace {
constexpr std::string_view kMark = "\xEF\xBB\xBF";
}

std::string VersionHandle::ProInfoJson(const ProInfo& info) {
  nlohmann::ordered_json j;
  j["proName"] = info.proName;
  j["Version"] = info.Version;
  // Indent -1 keeps the record on one line, which the line-based replacement in SaveVersion relies
  // on. The replace handler turns invalid UTF-8 into U+FFFD where dump would otherwise throw.
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

bool VersionHandle::SaveVersion(std::int32_t version, const std::string& packageName) {
  return SaveVersion(engine::Engine::Get().app().streamingAssetsPath, version, packageName);
}

bool VersionHandle::SaveVersion(const std::filesystem::path& root, std::int32_t version, const std::string& packageName) {
  const std::filesystem::path path = root / "Version.txt";
  std::string content;
  if (!std::filesystem::exists(path)) {
    engine::Log::Info("创建路径:" + path.string());
  } else {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    content = ss.str();
    // The mark is stripped here because it is put back below; otherwise a file without a carriage
    // return aside, each save would handle it as part of the record.
    if (content.rfind(kMark, 0) == 0) content.erase(0, kMark.size());
  }
  // The first line (up to the first carriage return) is the version record; the rest stays.
  const std::size_t cr = content.find('\r');
  // The carriage return stays in rest: an old record followed by "\r\nabc" becomes the new record
  // followed by "\r\nabc".
  const std::string rest = cr == std::string::npos ? std::string() : content.substr(cr);
  const std::string text = std::string(kMark) + ProInfoJson({packageName, version}) + rest;
  std::string error;
  if (!engine::AtomicFile::Write(path, text, &error)) {
    engine::Log::Error("VersionHandle: " + error);
    return false;
  }
  return true;
}

}  // namespace game
