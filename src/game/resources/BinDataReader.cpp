#include "game/resources/BinDataReader.h"

#include "engine/core/Log.h"
#include "game/resources/ResManager.h"

namespace game {
namespace {

// One row structure; the reader stands inside it.
BuriedPointTableDefine ReadRow(TableReader& reader) {
  BuriedPointTableDefine row;
  while (const auto tag = reader.NextTag()) {
    if (*tag == kTagBuriedPointId) {
      if (const auto id = reader.ReadInt()) row.ID = *id;
    } else if (*tag == kTagBuriedPointName) {
      if (auto name = reader.ReadText()) row.Name = std::move(*name);
    }
    // Unknown tags carry no value this reader knows how to skip; the next word is read as
    // a tag, as the table tool expects.
  }
  return row;
}

}  // namespace

BuriedPoint BinDataReader::ParseBuriedPoint(const std::string& bytes) {
  BuriedPoint table;
  TableReader reader(bytes);
  if (!reader.ReadHeader()) {
    engine::Log::Warning("#BinDataReader#Combine file corrupted!");
    return table;
  }
  while (const auto tag = reader.NextTag()) {
    if (*tag != kTagBuriedPointRow) continue;
    if (!reader.BeginStruct()) break;
    BuriedPointTableDefine row = ReadRow(reader);
    reader.EndStruct();
    if (reader.failed()) break;
    table.BuriedPointTable.push_back(std::move(row));
  }
  if (reader.failed()) engine::Log::Error(reader.error());
  return table;
}

std::unique_ptr<TableReader> BinDataReader::GetDataReader(const std::string& name) {
  auto bytes = ResManager::LoadDataConfig(kFolder + name);
  if (!bytes) return nullptr;
  return std::make_unique<TableReader>(std::move(*bytes));
}

void BinDataReader::LoadBuriedPoint() {
  // Kept even when the load fails, so the table is not read again.
  m_BuriedPoint = std::make_unique<BuriedPoint>();
  const std::string path = std::string(kFolder) + "BuriedPoint";
  const auto bytes = ResManager::LoadDataConfig(path);
  if (!bytes) engine::Log::Error("Cannot find data config, path: " + path);
  if (!bytes || bytes->empty()) {
    engine::Log::Error("Cannot find data in path: " + path);
    return;
  }
  *m_BuriedPoint = ParseBuriedPoint(*bytes);
}

std::optional<BuriedPointTableDefine> BinDataReader::GetBuriedPoint(int index) {
  const auto& list = GetBuriedPointList();
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return std::nullopt;
  return list[static_cast<std::size_t>(index)];
}

const std::vector<BuriedPointTableDefine>& BinDataReader::GetBuriedPointList() {
  if (!m_BuriedPoint) LoadBuriedPoint();
  return m_BuriedPoint->BuriedPointTable;
}

}  // namespace game
