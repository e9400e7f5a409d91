// Replays every fuzz target over its seed corpus (and anything a fuzz run added there): a
// crash or sanitizer report on a stored input fails the suite.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <vector>

#include "FuzzTargets.h"

namespace fuzz {
// Names the target in test listings.
void PrintTo(const Entry& e, std::ostream* os) { *os << e.name; }
}  // namespace fuzz

namespace {

namespace fs = std::filesystem;

class CorpusReplay : public ::testing::TestWithParam<fuzz::Entry> {};

TEST_P(CorpusReplay, EveryStoredInputRuns) {
  const fs::path dir = fs::path(SKYPERCH_FUZZ_CORPUS) / GetParam().name;
  ASSERT_TRUE(fs::is_directory(dir)) << dir;
  int inputs = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SCOPED_TRACE(e.path().filename().string());
    EXPECT_EQ(GetParam().run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
    ++inputs;
  }
  EXPECT_GT(inputs, 0) << "no seeds in " << dir;
}

INSTANTIATE_TEST_SUITE_P(Fuzz, CorpusReplay, ::testing::ValuesIn(fuzz::kTargets),
                         [](const ::testing::TestParamInfo<fuzz::Entry>& row) { return std::string(row.param.name); });

}  // namespace
