// The process-wide table reader: loads the analytics event table "BuriedPoint" from
// "GridexDataBaseBin/" on first use and hands out its rows by position. The platform
// facade's analytics by index and counted analytics read it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/core/Singleton.h"
#include "game/resources/BuriedPoint.h"
#include "game/resources/TableReader.h"

namespace game {

class BinDataReader : public Singleton<BinDataReader> {
 public:
  static constexpr const char* kFolder = "GridexDataBaseBin/";

  // The row at a position of the table (file order), none outside it.
  std::optional<BuriedPointTableDefine> GetBuriedPoint(int index);
  const std::vector<BuriedPointTableDefine>& GetBuriedPointList();
  // A reader over "GridexDataBaseBin/" + name, or none when the resource is missing.
  static std::unique_ptr<TableReader> GetDataReader(const std::string& name);

  // Parses a table file's bytes into rows; what was read before an error is kept.
  static BuriedPoint ParseBuriedPoint(const std::string& bytes);

 protected:
  friend class ServiceStore;
  BinDataReader() = default;
  void Init() override {}
  void UnInit() override {}

 private:
  void LoadBuriedPoint();
  std::unique_ptr<BuriedPoint> m_BuriedPoint;
};

}  // namespace game
