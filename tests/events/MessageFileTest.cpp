// The message file: its exact format, the list after a restart, damaged files moved aside,
// kills during a write, the reset's delete, and the ordered background writer under it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "engine/core/Log.h"
#include "engine/store/FileWriter.h"
#include "game/core/MainMono.h"
#include "EventsFixture.h"

namespace {

using game::JsonMsgData;
using game::MessageType;
using game::MsgData;
using game::MsgType;

class MessageFile : public events_test::EventsFixture {
 protected:
  // The directory is listed in no fixed order, so the tests first check that there is exactly one
  // such file before using the first entry.
  std::vector<std::filesystem::path> AsideFiles() const {
    std::vector<std::filesystem::path> out;
    for (const auto& e : std::filesystem::directory_iterator(dir_.path())) {
      if (e.path().filename().string().rfind("msgData.json.damaged-", 0) == 0) out.push_back(e.path());
    }
    return out;
  }
  static std::string ReadAll(const std::filesystem::path& p) {
    // Binary mode keeps the bytes as they are, which the comparisons with the original text rely
    // on.
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

// The kinds cycle through the four valid values, so the reader accepts every record. The length
// and the money tell one list from another after it is read back.
JsonMsgData ListOf(int n, int money) {
  JsonMsgData d;
  for (int i = 0; i < n; ++i) {
    MsgData m;
    m.Type = static_cast<MsgType>(i % 4);
    m.MsgNum1 = i;
    m.Money = money;
    d.list.push_back(m);
  }
  return d;
}

// The text is compared character by character, so member order, the lack of spaces and zero
// members being written out are all part of the format.
TEST_F(MessageFile, OneHurricaneDamageIsWrittenInTheFileFormat) {
  Start();
  Send(MessageType::Broken, Damage(0, 3, 150));
  EXPECT_EQ(FileText(),
            R"({"list":[{"Type":0,"Icon":0,"MsgNum1":0,"MsgNum2":3,"Broken":3,"Busy":-3,"Money":150,"num":0}]})");
}

TEST_F(MessageFile, ARestartShowsTheSameMessagesInTheSameOrder) {
  Start({{"MyParameter1", 50}});
  Send(MessageType::Broken, Damage(0, 3, 150, game::DisType::C));
  Upgread(5);
  Seconds(11);  // the damage turns into lost customers
  Upgread(10);
  std::vector<MsgData> before;
  // Contents are copied, not pointers, so that nothing done to the live messages later can change
  // what the restart is compared with.
  for (const auto& m : list()) before.push_back(*m);
  // The four are the damage, the milestone of level 5, the lost customers and the milestone of
  // level 10, in that order.
  ASSERT_EQ(before.size(), 4u);

  Restart();
  const auto after = list();
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_TRUE(after[i]->SameContent(before[i])) << "message " << i;
  EXPECT_EQ(after[0]->Icon, game::DisType::C);

  // The restored objects are the ones the panel sends back.
  Send(MessageType::Milestone, after[1]);
  // Sending back the object at index 1 takes it off the list, and the lost customers move up into
  // its place. The second restart shows that the removal reached the file as well.
  EXPECT_EQ(list().size(), 3u);
  Restart();
  EXPECT_EQ(list().size(), 3u);
  EXPECT_EQ(list()[1]->Type, MsgType::MsgC);
}

TEST_F(MessageFile, NoFileStartsAnEmptyList) {
  Start();
  EXPECT_TRUE(list().empty());
  EXPECT_FALSE(std::filesystem::exists(msgFile()));
}

// In these rows either the whole text is unusable or its only record is, so nothing can be kept
// and the list starts empty.
TEST_F(MessageFile, AFileThatDoesNotReadIsMovedAsideAndTheGameStartsEmpty) {
  const struct { const char* name; const char* text; } rows[] = {
      {"torn JSON", R"({"list":[{"Type":0,"Icon":0,"MsgN)"},
      {"empty file", ""},
      {"not an object", "[1,2,3]"},
      {"no list", R"({"items":[]})"},
      {"list not an array", R"({"list":5})"},
      {"message not an object", R"({"list":[7]})"},
      {"text where a number belongs", R"({"list":[{"Type":"MsgA"}]})"},
      {"fraction where an integer belongs", R"({"list":[{"Type":0,"Money":1.5}]})"},
      {"unknown message kind", R"({"list":[{"Type":9}]})"},
      {"unknown disaster kind", R"({"list":[{"Type":0,"Icon":-1}]})"},
      {"number beyond 32 bits", R"({"list":[{"Type":0,"Money":4294967296}]})"},
  };
  for (const auto& r : rows) {
    WriteText(msgFile(), r.text);
    // The capture has to begin before Start, because the file is read and the warning logged
    // during start-up.
    engine::LogCapture log;
    Start();
    EXPECT_TRUE(list().empty()) << r.name;
    EXPECT_FALSE(std::filesystem::exists(msgFile())) << r.name;
    const auto aside = AsideFiles();
    ASSERT_EQ(aside.size(), 1u) << r.name;
    EXPECT_EQ(ReadAll(aside[0]), r.text) << r.name;
    EXPECT_TRUE(log.Contains("moved aside")) << r.name;

    // The game goes on with a fresh file; the damaged one stays where it was put.
    Upgread(5);
    EXPECT_EQ(JsonMsgData::FromJson(nlohmann::json::parse(FileText()))->list.size(), 1u) << r.name;
    EXPECT_TRUE(std::filesystem::exists(aside[0])) << r.name;
    // The order matters: the session ends, pending saves reach the disk, and then the files are
    // removed. A save still waiting could otherwise write the list again after the removal. The
    // next row also counts on finding no older aside file.
    session_.reset();
    game::JsonDataManager::Instance().Flush();
    std::filesystem::remove(aside[0]);
    std::filesystem::remove(msgFile());
  }
}

// Four entries fail: a text as Type, the bare 7, a fraction as Money and the unknown kind 9. The
// two good ones keep their order, and the copy put aside holds the full original text, so the
// dropped records aren't lost.
TEST_F(MessageFile, OneBadRecordCostsOnlyItselfAndTheFileIsKeptAside) {
  // A pending repair and a reward around records that do not read.
  const std::string text =
      R"({"list":[{"Type":0,"Icon":2,"MsgNum1":0,"MsgNum2":3,"Broken":3,"Busy":-3,"Money":150,"num":0},)"
      R"({"Type":"MsgB"},7,{"Type":1,"Money":1.5},{"Type":9},)"
      R"({"Type":1,"Icon":0,"MsgNum1":9,"MsgNum2":0,"Broken":0,"Busy":9,"Money":90,"num":0}]})";
  WriteText(msgFile(), text);
  engine::LogCapture log;
  Start();
  ASSERT_EQ(list().size(), 2u);
  EXPECT_EQ(list()[0]->Type, MsgType::MsgA);
  EXPECT_EQ(list()[0]->Money, 150);
  EXPECT_EQ(list()[1]->Type, MsgType::MsgB);
  EXPECT_EQ(list()[1]->Money, 90);
  EXPECT_TRUE(log.Contains("4 of its entries do not read"));
  const auto aside = AsideFiles();
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(ReadAll(aside[0]), text);
  // The next save writes what was kept, in the same format.
  Upgread(5);
  // Two kept records and the new milestone make three.
  EXPECT_EQ(JsonMsgData::FromJson(nlohmann::json::parse(FileText()))->list.size(), 3u);
}

// Absent or extra members don't count as damage, so the file stays in place and no copy is put
// aside.
TEST_F(MessageFile, MissingMembersReadAsZeroAndUnknownOnesAreIgnored) {
  WriteText(msgFile(), R"({"list":[{"Type":3,"MsgNum1":5,"Money":1000,"Note":"x"}],"version":2})");
  Start();
  ASSERT_EQ(list().size(), 1u);
  EXPECT_EQ(list()[0]->Type, MsgType::MsgD);
  EXPECT_EQ(list()[0]->MsgNum1, 5);
  EXPECT_EQ(list()[0]->Money, 1000);
  EXPECT_EQ(list()[0]->Busy, 0);
  EXPECT_TRUE(AsideFiles().empty());
}

TEST_F(MessageFile, ALeftoverTemporaryFileDoesNotHideTheLastGoodList) {
  WriteText(msgFile(), ListOf(3, 7).ToJsonText());
  const std::string full = ListOf(50, 9).ToJsonText();
  // Half of a longer list stands for a write cut short. Its 50 records and money of 9 would show
  // if the temporary file were read in place of the real one.
  WriteText(dir_.path() / "msgData.json.tmp", full.substr(0, full.size() / 2));
  Start();
  ASSERT_EQ(list().size(), 3u);
  EXPECT_EQ(list()[2]->Money, 7);
  Upgread(5);
  // The leftover doesn't block the next save either: 3 messages and the new one make 4.
  EXPECT_EQ(JsonMsgData::FromJson(nlohmann::json::parse(FileText()))->list.size(), 4u);
}

TEST_F(MessageFile, AKillDuringAWriteLeavesTheOldOrTheNewList) {
  const std::filesystem::path file = msgFile();
  const std::string a = ListOf(3000, 1).ToJsonText();
  const std::string b = ListOf(6000, 2).ToJsonText();
  // The file exists before the first fork, so a kill that comes before the child has written
  // anything still leaves a whole list to read.
  ASSERT_TRUE(engine::WriteFileAtomically(file, a));
  int seenA = 0, seenB = 0;
  for (int round = 0; round < 12; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The loop has no exit, so the child never returns into the test framework it inherited from
    // the fork.
    if (child == 0) {
      // Rewrite the file back and forth until killed.
      for (;;) {
        engine::WriteFileAtomically(file, b);
        engine::WriteFileAtomically(file, a);
      }
    }
    // The delay grows from 700 to 10,600 microseconds over the 12 rounds, so that the kills hit
    // different stages of a write.
    std::this_thread::sleep_for(std::chrono::microseconds(700 + 900 * round));
    kill(child, SIGKILL);
    int status = 0;
    // Waiting for the child makes sure it is gone before the file is read, so no write can run at
    // the same time.
    waitpid(child, &status, 0);
    const nlohmann::json j = nlohmann::json::parse(ReadAll(file), nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << "round " << round;
    const auto read = JsonMsgData::FromJson(j);
    ASSERT_TRUE(read) << "round " << round;
    const std::size_t n = read->list.size();
    // The two lengths differ, so a mixed or shortened list can't pass for either one.
    EXPECT_TRUE(n == 3000 || n == 6000) << "round " << round << ": " << n;
    (n == 3000 ? seenA : seenB)++;
  }
  EXPECT_EQ(seenA + seenB, 12);
  // And the game reads whatever was left.
  Start();
  EXPECT_TRUE(list().size() == 3000 || list().size() == 6000);
  EXPECT_TRUE(AsideFiles().empty());
}

TEST_F(MessageFile, ResetDeletesTheFileEvenWithASaveOnItsWay) {
  Start();
  Upgread(5);
  Upgread(10);
  session().mono()->RemoveAllSaveData();
  // There is no Flush before this check: the file has to be gone by the time the reset returns,
  // and neither of the two earlier saves may bring it back.
  EXPECT_FALSE(std::filesystem::exists(msgFile()));
  // The list in memory stays until the next start.
  EXPECT_EQ(list().size(), 2u);
  Restart();
  EXPECT_TRUE(list().empty());
}

TEST(FileWriter, WritesLandInTheOrderAskedAndTheLastWins) {
  testing_support::TempDir dir;
  engine::FileWriter w;
  const auto file = dir.path() / "n.txt";
  // The number is captured by value because the text is made later by the writer, when the loop
  // variable has moved on or is gone.
  for (int i = 0; i < 200; ++i) w.Write(file, [i] { return std::to_string(i); });
  w.Flush();
  std::ifstream in(file);
  std::string text;
  in >> text;
  EXPECT_EQ(text, "199");
  EXPECT_EQ(w.failed(), 0u);
  // Just one finished write is required, which leaves the writer free to skip texts that a later
  // one replaces.
  EXPECT_GE(w.completed(), 1u);
}

TEST(FileWriter, ARemoveIsOrderedWithTheWrites) {
  testing_support::TempDir dir;
  engine::FileWriter w;
  const auto file = dir.path() / "x.json";
  w.Write(file, [] { return std::string("1"); });
  w.Remove(file);
  w.Flush();
  EXPECT_FALSE(std::filesystem::exists(file));
  // The file is already gone here. Removing it again must not stop the write that follows.
  w.Remove(file);
  w.Write(file, [] { return std::string("2"); });
  w.Flush();
  EXPECT_TRUE(std::filesystem::exists(file));
}

TEST(FileWriter, AFailedWriteIsLoggedAndLeavesTheOldFile) {
  testing_support::TempDir dir;
  engine::LogCapture log;
  engine::FileWriter w;
  // A folder that cannot be made: a plain file stands in its place.
  std::ofstream(dir.path() / "not-a-folder") << "x";
  w.Write(dir.path() / "not-a-folder" / "x.json", [] { return std::string("1"); });
  const auto file = dir.path() / "y.json";
  ASSERT_TRUE(engine::WriteFileAtomically(file, "old"));
  // The old text is in place before this job. Its content function throws while the writer runs
  // it, so the failure comes before any new text exists.
  w.Write(file, []() -> std::string { throw std::runtime_error("snapshot failed"); });
  w.Flush();
  // One failure is the folder, the other the exception; both count.
  EXPECT_EQ(w.failed(), 2u);
  EXPECT_TRUE(log.Contains("cannot create"));
  EXPECT_TRUE(log.Contains("snapshot failed"));
  std::ifstream in(file);
  std::string text;
  in >> text;
  EXPECT_EQ(text, "old");
  // The worker is still there for the next job.
  w.Write(file, [] { return std::string("new"); });
  w.Flush();
  std::ifstream again(file);
  again >> text;
  EXPECT_EQ(text, "new");
}

}  // namespace
