// The analytics table: the "GRIDEX" format, loading through the resources, the shipped
// table, the tool's compiler, and the time text of the platform constants.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "TableCompiler.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/resources/BinDataReader.h"
#include "game/resources/Const.h"
#include "game/resources/ResManager.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using game::BinDataReader;
using packtool::TableRow;

// Checks the table reader at three levels: bytes handed straight to the parser, a table file
// loaded through an engine's resource folder, and the table that ships with the game. Inputs
// mostly come from the tool's compiler, so writer and reader are tested against each other, and
// damaged inputs are made by editing or cutting compiled bytes. The loading tests share one reader
// instance that keeps its table, so their fixtures reset it around each engine. The tool's source
// parser and a few constants are checked as well.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Version 2 is the one the parser accepts; the header tests pass 1 and 3 to be refused.
std::string Table(const std::vector<TableRow>& rows, std::int32_t version = 2) {
  return packtool::CompileTable(rows, version);
}

// Keeps file order and duplicates, so comparing the result checks the order of the rows as well as
// which ones were read.
std::vector<std::int32_t> Ids(const game::BuriedPoint& t) {
  std::vector<std::int32_t> ids;
  for (const auto& r : t.BuriedPointTable) ids.push_back(r.ID);
  return ids;
}

TEST(TableFormat, ParsesRowsInFileOrder) {
  const auto t = BinDataReader::ParseBuriedPoint(Table({{5, "Five"}, {9, "Nine"}, {7, "Seven"}}));
  EXPECT_EQ(Ids(t), (std::vector<std::int32_t>{5, 9, 7}));
  EXPECT_EQ(t.BuriedPointTable[1].Name, "Nine");
}

// The missing name leaves the row in place with its id, so later rows keep their positions, which
// matter because lookups go by position.
TEST(TableFormat, RowWithoutNameKeepsNoData) {
  const auto t = BinDataReader::ParseBuriedPoint(Table({{1, "One"}, {2, std::nullopt}}));
  ASSERT_EQ(t.BuriedPointTable.size(), 2u);
  EXPECT_EQ(t.BuriedPointTable[1].Name, "NoData");
  EXPECT_EQ(t.BuriedPointTable[1].ID, 2);
}

TEST(TableFormat, BadHeadersWarnAndGiveAnEmptyTable) {
  const std::string good = Table({{1, "One"}});
  std::string badMagic = good;
  // The header starts with a four-byte length, so index 4 is the first letter of the magic text,
  // while index 0 is the low byte of that length.
  badMagic[4] = 'X';
  std::string shortMagic = good;
  shortMagic[0] = 5;
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"version 3", Table({{1, "One"}}, 3)},
      {"version 1", Table({{1, "One"}}, 1)},
      {"other magic", badMagic},
      {"magic length 5", shortMagic},
      {"three bytes", good.substr(0, 3)},
      {"header cut in the version", good.substr(0, 12)},
  };
  for (const Case& c : cases) {
    // A new capture for each case, so a warning from an earlier case cannot satisfy a later one.
    engine::LogCapture log;
    const auto t = BinDataReader::ParseBuriedPoint(c.bytes);
    EXPECT_TRUE(t.BuriedPointTable.empty()) << c.name;
    EXPECT_TRUE(log.Contains("#BinDataReader#Combine file corrupted!")) << c.name;
  }
}

TEST(TableFormat, TruncatedFileKeepsTheRowsBeforeTheCut) {
  const std::string full = Table({{1, "One"}, {2, "Two"}, {3, "Three"}});
  // Cut inside the last row's name.
  const std::string cut = full.substr(0, full.size() - 2);
  // The last row's declared length now runs two bytes past the end of the file, so the whole row
  // is dropped rather than kept with a shortened name.
  engine::LogCapture log;
  const auto t = BinDataReader::ParseBuriedPoint(cut);
  EXPECT_EQ(Ids(t), (std::vector<std::int32_t>{1, 2}));
  EXPECT_TRUE(log.Contains("Out of struct bound"));
}

TEST(TableFormat, TextRunningPastItsRowIsAnError) {
  // A row whose name claims more bytes than the row holds, followed by a good row.
  std::string row;
  // Writes the value as four bytes, lowest first: 100 becomes 64 00 00 00 in hex.
  auto put = [](std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
  };
  put(row, game::kTagBuriedPointId);
  put(row, 4);
  put(row, game::kTagBuriedPointName);
  put(row, 100);
  row += "abc";
  std::string file = Table({});
  put(file, game::kTagBuriedPointRow);
  // The outer length is honest: four 4-byte fields and "abc" make 19 bytes. Only the name inside
  // lies, claiming 100 bytes where 3 remain, so the check must be against the row's end and not
  // just the file's.
  put(file, static_cast<std::uint32_t>(row.size()));
  file += row;
  // Cutting off as many bytes as an empty table has leaves the bare row without a second header.
  // The good row is there to show that parsing stops at the error: it must not appear in the
  // result.
  file += Table({{8, "Eight"}}).substr(Table({}).size());
  engine::LogCapture log;
  const auto t = BinDataReader::ParseBuriedPoint(file);
  EXPECT_TRUE(t.BuriedPointTable.empty());
  EXPECT_TRUE(log.Contains("Out of struct bound"));
}

TEST(TableFormat, UnknownTagsAndTrailingBytesAreSkipped) {
  std::string file = Table({{1, "One"}});
  auto put = [](std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
  };
  // With no length after it, an unknown tag can be passed over by its own four bytes alone; the
  // row tag that follows must then be read at the right place.
  put(file, 0x12345);  // a tag this reader does not know, with no value
  file += Table({{2, "Two"}}).substr(Table({}).size());
  file += "xy";  // fewer than four bytes: no further tag
  const auto t = BinDataReader::ParseBuriedPoint(file);
  EXPECT_EQ(Ids(t), (std::vector<std::int32_t>{1, 2}));
}

// A resource folder holding one table file, for the loading paths.
class TableLoading : public ::testing::Test {
 protected:
  // Takes no value for a missing file and an empty string for a file of zero bytes, two cases the
  // reader logs differently. The file is written and closed before the engine is made, and the
  // reset makes the next lookup load from this folder.
  void Start(const std::optional<std::string>& tableBytes) {
    BinDataReader::ResetInstance();
    fs::create_directories(dir_.path() / "Resources" / "GridexDataBaseBin");
    if (tableBytes) {
      std::ofstream(dir_.path() / "Resources" / "GridexDataBaseBin" / "BuriedPoint.bytes", std::ios::binary)
          << *tableBytes;
    }
    engine::EngineOptions eo;
    eo.assetsDir = dir_.path();
    engine_ = std::make_unique<engine::Engine>(std::move(eo));
  }
  // The shared reader is reset while the engine still exists, then the engine goes before the
  // temporary folder it was given.
  void TearDown() override {
    BinDataReader::ResetInstance();
    engine_.reset();
  }
  testing_support::TempDir dir_;
  std::unique_ptr<engine::Engine> engine_;
};

TEST_F(TableLoading, LooksUpByPositionNotById) {
  Start(Table({{5, "Five"}, {9, "Nine"}, {7, "Seven"}}));
  auto& reader = BinDataReader::Instance();
  // Position 1 is the second row, whose id is 9. Positions 3 and -1 lie just outside the three
  // rows and give no value, although -1 would be a valid integer id.
  const auto row = reader.GetBuriedPoint(1);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->ID, 9);
  EXPECT_EQ(row->Name, "Nine");
  EXPECT_FALSE(reader.GetBuriedPoint(3));
  EXPECT_FALSE(reader.GetBuriedPoint(-1));
  EXPECT_EQ(reader.GetBuriedPointList().size(), 3u);
}

TEST_F(TableLoading, MissingTableLogsBothLinesOnceAndStaysEmpty) {
  Start(std::nullopt);
  engine::LogCapture log;
  auto& reader = BinDataReader::Instance();
  EXPECT_FALSE(reader.GetBuriedPoint(0));
  // The second lookup fails like the first but must not log again, which is why both counts below
  // stay at 1.
  EXPECT_FALSE(reader.GetBuriedPoint(0));
  EXPECT_EQ(log.Count("Cannot find data config, path: GridexDataBaseBin/BuriedPoint"), 1);
  EXPECT_EQ(log.Count("Cannot find data in path: GridexDataBaseBin/BuriedPoint"), 1);
}

// A file of zero bytes is found, so the line about a missing config must not appear; the lack of
// rows is still reported.
TEST_F(TableLoading, EmptyTableLogsOnlyTheSecondLine) {
  Start(std::string());
  engine::LogCapture log;
  EXPECT_TRUE(BinDataReader::Instance().GetBuriedPointList().empty());
  EXPECT_FALSE(log.Contains("Cannot find data config"));
  EXPECT_TRUE(log.Contains("Cannot find data in path: GridexDataBaseBin/BuriedPoint"));
}

TEST_F(TableLoading, DataReaderOpensANamedTable) {
  Start(Table({{1, "One"}}));
  const auto reader = BinDataReader::GetDataReader("BuriedPoint");
  ASSERT_TRUE(reader);
  EXPECT_TRUE(reader->ReadHeader());
  EXPECT_FALSE(BinDataReader::GetDataReader("Nothing"));
  EXPECT_TRUE(game::ResManager::LoadDataConfig("GridexDataBaseBin/BuriedPoint"));
  EXPECT_FALSE(game::ResManager::LoadDataConfig("GridexDataBaseBin/Nothing"));
}

// The table that ships with the game.
class ShippedTable : public ::testing::Test {
 protected:
  void SetUp() override {
    BinDataReader::ResetInstance();
    // No assets folder is set here, unlike in TableLoading, so the engine's default one supplies
    // the table.
    engine_ = std::make_unique<engine::Engine>();
  }
  void TearDown() override {
    BinDataReader::ResetInstance();
    engine_.reset();
  }
  std::unique_ptr<engine::Engine> engine_;
};

TEST_F(ShippedTable, CountedEventsReachRealNames) {
  auto& reader = BinDataReader::Instance();
  // The last base is 116 and its tenth row is at 125, so 126 rows are the least that cover all
  // five groups.
  ASSERT_GE(reader.GetBuriedPointList().size(), 126u);
  const std::pair<int, const char*> bases[] = {{76, "PatternRandom"},
                                               {86, "PatternStandard"},
                                               {96, "PatternTeamSports"},
                                               {106, "PatternClassical"},
                                               {116, "PatternPersonal"}};
  for (const auto& [base, name] : bases) {
    for (int k = 0; k < 10; ++k) {
      const auto row = reader.GetBuriedPoint(base + k);
      ASSERT_TRUE(row) << base + k;
      // Offsets count from 0 and name suffixes from 1: position 86 is PatternStandard_1 and
      // position 95 is PatternStandard_10.
      EXPECT_EQ(row->Name, std::string(name) + "_" + std::to_string(k + 1));
    }
  }
}

TEST_F(ShippedTable, IsWhatTheToolCompilesFromItsSource) {
  std::string error;
  const auto rows = packtool::ParseTableSource(ReadFile(SKYPERCH_TABLE_SOURCE), error);
  ASSERT_TRUE(rows) << error;
  const auto shipped = game::ResManager::LoadDataConfig("GridexDataBaseBin/BuriedPoint");
  ASSERT_TRUE(shipped);
  // The comparison is byte for byte, so a change to the source or to the compiler's output fails
  // here until the shipped file is built again.
  EXPECT_EQ(*shipped, packtool::CompileTable(*rows)) << "run the shipped-assets target";
}

TEST(TableSource, ParsesIdsNamesAndComments) {
  std::string error;
  // Covers a comment line, a blank line, a Windows line ending, an id without a name, a leading
  // space and a trailing comment; three rows remain.
  const auto rows = packtool::ParseTableSource("# header\n\n3 Three\r\n4\n 5 Five # note\n", error);
  ASSERT_TRUE(rows) << error;
  ASSERT_EQ(rows->size(), 3u);
  EXPECT_EQ((*rows)[0].name, "Three");
  EXPECT_FALSE((*rows)[1].name);
  EXPECT_EQ((*rows)[2].id, 5);
  // Refused are an id that is not a number, a name of two words, and an id beyond the 32-bit
  // range, which ends at 2147483647.
  for (const char* bad : {"x Name\n", "1 Two Words\n", "99999999999 Big\n"}) {
    EXPECT_FALSE(packtool::ParseTableSource(bad, error)) << bad;
  }
}

TEST(TableCorpus, EverySeedParsesWithoutHarm) {
  int seeds = 0;
  for (const auto& e : fs::directory_iterator(SKYPERCH_TABLE_CORPUS)) {
    const std::string bytes = ReadFile(e.path());
    const auto t = BinDataReader::ParseBuriedPoint(bytes);
    // A row needs at least a four-byte tag and a four-byte length, so the row count is bounded by
    // the size: 20 bytes allow at most 3 here. More would mean the parser made rows up.
    EXPECT_LE(t.BuriedPointTable.size(), bytes.size() / 8 + 1) << e.path();
    ++seeds;
  }
  // Without this, an empty corpus folder would pass with nothing parsed.
  EXPECT_GT(seeds, 0);
}

// Minutes are not carried into hours: 3600 seconds give 60:00, while 599 is 9 minutes and 59
// seconds, padded to 09:59.
TEST(StringForTime, MinutesAndSeconds) {
  const std::pair<int, const char*> cases[] = {
      {0, "00:00"}, {9, "00:09"}, {65, "01:05"}, {599, "09:59"}, {600, "10:00"}, {3599, "59:59"}, {3600, "60:00"},
  };
  for (const auto& [seconds, text] : cases) EXPECT_EQ(game::Const::StringForTime(seconds), text) << seconds;
}

TEST(Const, AdvertisementPositions) {
  EXPECT_EQ(game::Const::AdList[2], "game_video");
  EXPECT_EQ(game::Const::AdList[3], "express");
  EXPECT_EQ(game::Const::modeId, "KRTA");
  EXPECT_EQ(game::Const::tipList.size(), 13u);
}

}  // namespace
