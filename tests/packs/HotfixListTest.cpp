// The list files' text form, pack-name checks, the update panel's size text, atomic file
// replacement, the producing side's version file and the shipped package lists.
#include <gtest/gtest.h>

#include <filesystem>

#include "HotFixFixture.h"
#include "engine/store/AtomicFile.h"
#include "game/resources/MD5Manager.h"
#include "game/resources/VersionHandle.h"
#include "game/resources/hotfix/HotFixMono.h"
#include "game/resources/hotfix/HotfixResData.h"

namespace {

namespace fs = std::filesystem;
using namespace game::hotfix;
using testing_support::ReadFile;
using testing_support::WriteFile;

// The drop is by count, not by content: without the mark, {"proName":"p","Version":3} loses its
// first three bytes and leaves roName":"p","Version":3}, which is no JSON object. A file of two
// bytes, shorter than the mark, must also end as no record.
TEST(ListText, TheFirstThreeBytesAreDroppedWhateverTheyAre) {
  const std::string mark = "\xEF\xBB\xBF";
  struct Case {
    const char* name;
    std::string file;
    bool parses;
  };
  const Case cases[] = {
      {"with the mark", mark + R"({"proName":"p","Version":3})", true},
      {"without the mark", R"({"proName":"p","Version":3})", false},
      {"mark and white space", mark + "  \r\n{\"Version\":3}\n", true},
      {"only the mark", mark, false},
      {"two bytes", "{}", false},
  };
  for (const Case& c : cases) {
    const auto info = ParseProInfo(Trim(DecodeListText(c.file)));
    EXPECT_EQ(info.has_value(), c.parses) << c.name;
    if (info) {
      EXPECT_EQ(info->Version, 3) << c.name;
    }
  }
}

// Members are matched by name, so their order is free, an unknown one such as Extra is passed
// over, and an absent Md5 or Size becomes "" or 0. The null entry adds no record, which is why
// three entries give a list of two.
TEST(ListText, ResourceListsParseByMemberName) {
  const auto list = ParseResList(R"([{"Size":12,"Md5":"ab","Name":"A","Extra":1},null,{"Name":"B"}])");
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[0], (HotfixResData{"A", "ab", 12}));
  EXPECT_EQ((*list)[1], (HotfixResData{"B", "", 0}));
  // Each of these must fail the parse and not give an empty or half-filled list: an object in
  // place of the array, members or entries of the wrong type, a cut-off text, and a size beyond
  // what 32 bits hold.
  for (const char* bad : {"{}", R"([{"Name":1}])", R"([{"Size":"12"}])", R"([1])", "[", R"([{"Size":99999999999}])"}) {
    EXPECT_FALSE(ParseResList(bad)) << bad;
  }
  // What is written reads back, mark first.
  const std::vector<HotfixResData> records = {{"A", "ab", 1}, {"B", "cd", 2}};
  const std::string file = ResListFile(records);
  EXPECT_EQ(file.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_EQ(ParseResList(DecodeListText(file)), records);
}

TEST(PackNames, OnlyPlainFileNamesPass) {
  // The name with a zero byte is built with its length given; from the bare literal the string
  // would end at "a" and pass as a plain name. Single dots inside a name are fine, while "..",
  // both slashes and a drive prefix are not.
  const std::pair<std::string, bool> cases[] = {
      {"Alpha", true},          {"Effect_1.v2", true},   {"", false},
      {"../Alpha", false},      {"..", false},           {"a/b", false},
      {"a\\b", false},          {"C:Alpha", false},      {std::string("a\0b", 3), false},
      {"/etc/passwd", false},
  };
  for (const auto& [name, ok] : cases) EXPECT_EQ(IsSafePackName(name), ok) << name;
}

// The unit changes at 8192 KB and again at 4194304 KB, and only the megabyte form carries the
// sentence around the number. Kilobytes round up to whole ones, so 1025 bytes give 2KB. The larger
// units round to nearest: 13288 / 1024 is 12.977, shown as 13.0, and 8384413 / 1048576 is 7.996,
// shown as 8.00.
TEST(UpdatePanel, SizeTextCountsBytes) {
  engine::Engine texts;  // the update panel's texts come from the game's text table
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "0KB"},
      // A small pack is never shown as nothing: part of a kilobyte counts as one.
      {1, "1KB"},
      {569, "1KB"},
      {1024, "1KB"},
      {1025, "2KB"},
      {2048, "2KB"},
      {8191LL * 1024, "8191KB"},
      {8192LL * 1024, "本次更新共需要更新内容：8.0MB"},
      {12LL * 1024 * 1024 + 512 * 1024, "本次更新共需要更新内容：12.5MB"},
      {4194304LL * 1024, "4.00GB"},
      // Past the half of the last decimal: rounded up, not cut.
      {13288LL * 1024, "本次更新共需要更新内容：13.0MB"},
      {8384413LL * 1024, "8.00GB"},
  };
  for (const auto& [size, text] : cases) EXPECT_EQ(HotFixMono::SizeText(size), text) << size;
}

// The folder "sub" does not exist before the first write, so the write has to make it. The second
// write covers replacing a file that is already there.
TEST(AtomicFileTest, ReplacesWholeAndLeavesNoTemporary) {
  testing_support::TempDir dir;
  const fs::path file = dir.path() / "sub" / "Version.txt";
  ASSERT_TRUE(engine::AtomicFile::Write(file, "old"));
  ASSERT_TRUE(engine::AtomicFile::Write(file, "new"));
  EXPECT_EQ(ReadFile(file), "new");
  EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
}

// A directory under the temporary's name makes the write fail at its first step. The target may
// only change once the new content is complete, so the old text must still be readable and the
// error text filled.
TEST(AtomicFileTest, AFailedWriteKeepsTheOldFile) {
  testing_support::TempDir dir;
  const fs::path file = dir.path() / "ResInfoJson.txt";
  ASSERT_TRUE(engine::AtomicFile::Write(file, "old"));
  // The temporary's place is taken, so the write cannot start.
  fs::create_directory(file.string() + ".tmp");
  std::string error;
  EXPECT_FALSE(engine::AtomicFile::Write(file, "new", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(ReadFile(file), "old");
}

// The first save finds no file and creates it. The second replaces the first line as a whole, so
// the record gains its proName although the old one had none, and keeps everything from the line
// break on, here "\r\nnote".
TEST(VersionHandleTest, WritesTheRecordBehindTheMarkAndKeepsLaterLines) {
  testing_support::TempDir dir;
  engine::LogCapture log;
  ASSERT_TRUE(game::VersionHandle::SaveVersion(dir.path(), 4, "skyperch"));
  EXPECT_TRUE(log.Contains("创建路径:"));
  EXPECT_EQ(ReadFile(dir.path() / "Version.txt"), "\xEF\xBB\xBF{\"proName\":\"skyperch\",\"Version\":4}");
  const auto info = ParseProInfo(Trim(DecodeListText(ReadFile(dir.path() / "Version.txt"))));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->Version, 4);
  WriteFile(dir.path() / "Version.txt", "\xEF\xBB\xBF{\"Version\":1}\r\nnote");
  ASSERT_TRUE(game::VersionHandle::SaveVersion(dir.path(), 5, "skyperch"));
  EXPECT_EQ(ReadFile(dir.path() / "Version.txt"), "\xEF\xBB\xBF{\"proName\":\"skyperch\",\"Version\":5}\r\nnote");
}

// The lengths probe the padding, which adds one byte and an eight-byte length: 56 + 9 = 65 no
// longer fits a 64-byte block and spills into a second, and 64 bytes fill one block so that the
// padding needs its own. The empty text is padding alone.
TEST(Md5, KnownDigests) {
  EXPECT_EQ(game::MD5Manager::BuildMd5(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(game::MD5Manager::BuildMd5("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");
  EXPECT_EQ(game::MD5Manager::BuildMd5(std::string(64, 'a')), "014842d480b571495a4a0363793f7367");
  EXPECT_EQ(game::MD5Manager::BuildMd5(std::string(56, 'a')), "3b0c8ac703f828b04c6c197006d17218");
}

TEST(ShippedPackage, ListsDescribeThePacks) {
  const fs::path root = fs::path(SKYPERCH_SOURCE_ASSETS) / "StreamingAssets";
  const auto version = ParseProInfo(Trim(DecodeListText(ReadFile(root / "Version.txt"))));
  ASSERT_TRUE(version);
  EXPECT_GE(version->Version, 1);
  const auto list = ParseResList(Trim(DecodeListText(ReadFile(root / "ResInfoJson.txt"))));
  ASSERT_TRUE(list);
  ASSERT_FALSE(list->empty());
  // The check runs from the list to the packs: a pack rebuilt without its list record fails here
  // by digest or size, while a pack that no record names goes unnoticed.
  for (const HotfixResData& d : *list) {
    const fs::path pack = root / "Linux" / (d.Name + ".respack");
    ASSERT_TRUE(fs::exists(pack)) << d.Name;
    EXPECT_EQ(game::MD5Manager::BuildFileMd5(pack), d.Md5) << d.Name;
    EXPECT_EQ(static_cast<std::uintmax_t>(d.Size), fs::file_size(pack)) << d.Name;
  }
}

}  // namespace
