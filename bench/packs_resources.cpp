// Costs of the start-up's and the table's work: parsing the analytics table, the MD5 of a
// downloaded pack, opening the shipped text-effect pack and making its object, parsing a
// long resource list and comparing it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/resources/Pack.h"
#include "game/resources/ABHandleBase.h"
#include "game/resources/BinDataReader.h"
#include "game/resources/MD5Manager.h"
#include "game/resources/ResManager.h"
#include "game/resources/hotfix/HotfixResData.h"

namespace {

// Inputs are loaded or generated before the timed loops, which keeps disk reads and test data out
// of the figures. The parsing and MD5 cases also report bytes per second. The list case is a round
// trip: entries are written out by ResListFile, then decoded, trimmed, parsed and compared with
// the entries they came from.
std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void ParseShippedTable(benchmark::State& state) {
  engine::Engine e;
  const std::string bytes = *game::ResManager::LoadDataConfig("GridexDataBaseBin/BuriedPoint");
  for (auto _ : state) {
    auto table = game::BinDataReader::ParseBuriedPoint(bytes);
    benchmark::DoNotOptimize(table.BuriedPointTable.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(ParseShippedTable);

void Md5OfPack(benchmark::State& state) {
  const std::string bytes(static_cast<std::size_t>(state.range(0)), 'x');
  for (auto _ : state) benchmark::DoNotOptimize(game::MD5Manager::BuildMd5(bytes));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
// The sizes are 65,536 and 4,194,304 bytes; comparing them separates a fixed cost per call from
// the cost per byte.
BENCHMARK(Md5OfPack)->Arg(64 << 10)->Arg(4 << 20);

void OpenPackAndMakeObject(benchmark::State& state) {
  engine::Engine e;
  const std::string bytes =
      ReadFile(std::filesystem::path(SKYPERCH_SOURCE_ASSETS) / "StreamingAssets" / "Linux" / "TextEffect.respack");
  for (auto _ : state) {
    auto pack = game::ABHandleBase::BuildPack(bytes);
    const auto t = pack->resources().LoadTemplate(pack->mainAsset());
    engine::GameObject& obj = e.Instantiate(*t);
    // Destroying the object in the same iteration keeps the scene from growing, so late iterations
    // do the same work as early ones. Its cost is part of the figure.
    e.scene().DestroyImmediate(obj);
  }
}
BENCHMARK(OpenPackAndMakeObject);

void ParseAndCompareLists(benchmark::State& state) {
  std::vector<game::hotfix::HotfixResData> list;
  for (int i = 0; i < state.range(0); ++i) {
    list.push_back({"Pack" + std::to_string(i), game::MD5Manager::BuildMd5(std::to_string(i)), 100000 + i});
  }
  const std::string file = game::hotfix::ResListFile(list);
  for (auto _ : state) {
    auto server = game::hotfix::ParseResList(game::hotfix::Trim(game::hotfix::DecodeListText(file)));
    std::map<std::string, const game::hotfix::HotfixResData*> index;
    // The index holds pointers into list, which must therefore stay unchanged while the index is
    // in use. Building it inside the loop makes its cost count as part of the comparison.
    for (const auto& d : list) index[d.Name] = &d;
    int differ = 0;
    // at() throws for a name that is not in the index. Both sides stem from the same entries, so a
    // faithful round trip leaves differ at 0.
    for (const auto& d : *server) differ += index.at(d.Name)->Md5 != d.Md5;
    benchmark::DoNotOptimize(differ);
  }
}
BENCHMARK(ParseAndCompareLists)->Arg(500);

}  // namespace
