/*
 * Turns the message list into JSON text and back, and does the file work behind the templated
 * reads and saves. ReadText finds the path, waits for queued writes and returns the raw bytes; a
 * file that cannot be read goes to MoveAside, which keeps its new place in movedAside_. FromJson
 * then judges each record by itself. Writes and removals go through the one shared FileWriter, so
 * their queue order decides what ends up on disk.
 */
#include "game/economy/JsonDataManager.h"

#include <charconv>
#include <chrono>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/store/DamagedFile.h"
#include "engine/store/FileWriter.h"

namespace game {
namespace {

// A name's position is also its index in values (ToJsonText) and in v (FromJson). Reorder all
// three together, or numbers land under the wrong names.
constexpr const char* kMembers[] = {"Type", "Icon", "MsgNum1", "MsgNum2", "Broken", "Busy", "Money", "num"};

void AppendInt(std::string& out, std::int32_t v) {
  // The longest 32-bit value, -2147483648, has 11 characters, so the conversion cannot run out of
  // room and ec needs no check.
  char buf[16];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, end);
}

// A member that is absent reads as 0; one that is present must be a 32-bit integer.
bool ReadMember(const nlohmann::json& obj, const char* name, std::int32_t& out) {
  const auto it = obj.find(name);
  if (it == obj.end()) {
    out = 0;
    return true;
  }
  // Must come before the signed test, because is_number_integer is also true for unsigned numbers.
  // Read as int64, 18446744073709551615 would become -1 and pass the range check.
  if (it->is_number_unsigned()) {
    const auto v = it->get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return false;
    out = static_cast<std::int32_t>(v);
    return true;
  }
  if (!it->is_number_integer()) return false;
  const auto v = it->get<std::int64_t>();
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) return false;
  out = static_cast<std::int32_t>(v);
  return true;
}


}  // namespace

std::string JsonMsgData::ToJsonText() const {
  // Written by hand: the record is eight integers per message, and a list of thousands is
  // written often.
  std::string out;
  // Only an estimate to save reallocations; longer records still fit because the string grows.
  out.reserve(16 + list.size() * 96);
  out += "{\"list\":[";
  for (std::size_t i = 0; i < list.size(); ++i) {
    const MsgData& m = list[i];
    const std::int32_t values[] = {static_cast<std::int32_t>(m.Type), static_cast<std::int32_t>(m.Icon),
                                   m.MsgNum1, m.MsgNum2, m.Broken, m.Busy, m.Money, m.num};
    if (i) out += ',';
    out += '{';
    for (std::size_t f = 0; f < std::size(kMembers); ++f) {
      if (f) out += ',';
      out += '"';
      out += kMembers[f];
      out += "\":";
      AppendInt(out, values[f]);
    }
    out += '}';
  }
  out += "]}";
  return out;
}

std::optional<JsonMsgData> JsonMsgData::FromJson(const nlohmann::json& j, int* skipped) {
  // Cleared before the early returns, so the count is defined even when nothing comes back.
  if (skipped) *skipped = 0;
  if (!j.is_object()) return std::nullopt;
  const auto list = j.find("list");
  if (list == j.end() || !list->is_array()) return std::nullopt;
  JsonMsgData data;
  data.list.reserve(list->size());
  for (const nlohmann::json& item : *list) {
    // One message that does not read costs only itself: pending repairs and rewards in the
    // rest of the list stay.
    std::int32_t v[std::size(kMembers)];
    bool ok = item.is_object();
    // Stops at the first bad member and leaves the rest of v unset, so v may be read only while ok
    // holds.
    for (std::size_t f = 0; ok && f < std::size(kMembers); ++f) ok = ReadMember(item, kMembers[f], v[f]);
    // Checked before the casts below, so no MsgType or DisType outside 0 to 3 enters the list.
    if (ok && (v[0] < 0 || v[0] > 3 || v[1] < 0 || v[1] > 3)) ok = false;
    if (!ok) {
      if (skipped) ++*skipped;
      continue;
    }
    MsgData m;
    m.Type = static_cast<MsgType>(v[0]);
    m.Icon = static_cast<DisType>(v[1]);
    m.MsgNum1 = v[2];
    m.MsgNum2 = v[3];
    m.Broken = v[4];
    m.Busy = v[5];
    m.Money = v[6];
    m.num = v[7];
    data.list.push_back(m);
  }
  return data;
}

std::optional<std::filesystem::path> JsonDataManager::PathOf(const std::string& fileName) {
  engine::Engine* e = engine::Engine::TryGet();
  if (!e) return std::nullopt;
  const std::filesystem::path& folder = e->app().persistentDataPath;
  if (folder.empty()) return std::nullopt;
  return folder / (fileName + ".json");
}

std::optional<std::string> JsonDataManager::ReadText(const std::string& fileName, std::filesystem::path& path) {
  const auto p = PathOf(fileName);
  if (!p) return std::nullopt;
  path = *p;
  // A save of this process may still be on its way to the disk.
  Flush();
  std::error_code ec;
  // With the error code, a failing query does not throw and counts as no file.
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  engine::Log::Info("文件存在:" + path.string());
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in && !in.eof()) {
    // The next save would replace it; keep it for inspection instead.
    MoveAside(path, "reading it failed");
    return std::nullopt;
  }
  return text.str();
}

void JsonDataManager::MoveAside(const std::filesystem::path& path, const std::string& why, bool partly) {
  const std::filesystem::path aside = engine::DamagedAsideName(path);
  std::error_code ec;
  std::filesystem::rename(path, aside, ec);
  if (ec) {
    engine::Log::Error(path.string() + " cannot be read (" + why + ") nor moved aside: " + ec.message());
    // Forgets an earlier move, so lastMovedAside does not name a file that belongs to another
    // failure.
    movedAside_.reset();
    return;
  }
  movedAside_ = aside;
  engine::Log::Error(path.string() + " cannot be read (" + why + "); moved aside to " + aside.string() +
                     (partly ? ", keeping the records that read" : ", starting with an empty list"));
}

void JsonDataManager::QueueSave(const std::filesystem::path& path, std::function<std::string()> produce,
                                std::function<void(bool)> saved) {
  engine::Log::Info("SaveDataPath:" + path.string());
  engine::FileWriter::Shared().Write(path, std::move(produce), std::move(saved));
}

void JsonDataManager::DeleteJson(const std::string& fileName) {
  const auto path = PathOf(fileName);
  if (!path) return;
  // Behind any save still queued, and waited for: the file is gone when this returns.
  engine::FileWriter::Shared().Remove(*path);
  Flush();
  // Drops the entries up to the newest number. Left in place, they could be replayed at the next
  // start and bring deleted messages back.
  if (engine::Engine* e = engine::Engine::TryGet()) e->store().JournalDropThrough(fileName, e->store().journalSeq());
}

void JsonDataManager::Flush() { engine::FileWriter::Shared().Flush(); }

}  // namespace game
