// The start-up controller's text read: what counts as a text and what as a failure, from
// the loopback server and from a plain path.
#include "HotFixFixture.h"

namespace {

using testing_support::HotFixFixture;
using testing_support::WriteFile;
namespace fs = std::filesystem;

const std::string kMark = "\xEF\xBB\xBF";

struct TextCase {
  const char* name;
  const char* file;  // nullptr: no such file (the server answers 404)
  std::string body;
  std::optional<std::string> text;
};

class HotFixTextTest : public HotFixFixture, public ::testing::WithParamInterface<TextCase> {
 protected:
  // The answer of one read, none when no answer came.
  std::optional<std::optional<std::string>> Read(const std::string& path) {
    std::optional<std::optional<std::string>> answer;
    manager().GetCom()->GetText(path, [&](const std::optional<std::string>& text) { answer = text; });
    RunUntil([&] { return answer.has_value(); });
    return answer;
  }
};

TEST_P(HotFixTextTest, ReadsTheTextOrFails) {
  const TextCase& c = GetParam();
  if (c.file) WriteFile(ServerFolder() / c.file, c.body);
  fs::create_directories(ServerFolder());
  StartServer();
  StartEngine();
  const std::string name = c.file ? c.file : "Missing.txt";
  for (const std::string& path : {server_->base() + name, (ServerFolder() / name).string()}) {
    const auto answer = Read(path);
    ASSERT_TRUE(answer) << path << ": no answer";
    EXPECT_EQ(*answer, c.text) << path;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, HotFixTextTest,
    ::testing::Values(TextCase{"Missing", nullptr, "", std::nullopt}, TextCase{"Empty", "Version.txt", "", std::nullopt},
                      TextCase{"TwoBytes", "Version.txt", "ab", std::nullopt},
                      TextCase{"OnlyTheMark", "Version.txt", kMark, std::nullopt},
                      TextCase{"TheWordError", "Version.txt", kMark + "Error", std::nullopt},
                      TextCase{"ErrorInsideAText", "Version.txt", kMark + "Errors", std::string("Errors")},
                      TextCase{"AVersion", "Version.txt", kMark + "{\"Version\":7}", std::string("{\"Version\":7}")},
                      // The first three bytes go whether they are the mark or not.
                      TextCase{"NoMark", "Version.txt", "{\"Version\":7}", std::string("ersion\":7}")}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
