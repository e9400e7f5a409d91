// Generates the panel templates, the pooled UI items and the UI icons.
// Usage: skyperch_uigen <assets/Resources> [<text table>]
// The texts come from the text table, by default <assets/Resources>/Texts/Texts.txt.
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>

#include "Icons.h"
#include "Panels.h"
#include "engine/resources/StringTable.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: %s <assets/Resources> [<text table>]\n", argv[0]);
    return 2;
  }
  const std::filesystem::path root = argv[1];
  const std::filesystem::path tablePath = argc == 3 ? std::filesystem::path(argv[2]) : root / "Texts" / "Texts.txt";
  std::ifstream in(tablePath, std::ios::binary);
  const std::string tsv((std::istreambuf_iterator<char>(in)), {});
  std::string error;
  const auto texts = engine::StringTable::Parse(tsv, &error);
  if (!in || !texts) {
    std::fprintf(stderr, "uigen: cannot read the text table %s: %s\n", tablePath.string().c_str(), error.c_str());
    return 1;
  }
  try {
    if (!uigen::WriteIcons(root) || !uigen::WritePanels(root, *texts)) {
      std::fprintf(stderr, "uigen: a file could not be written under %s\n", argv[1]);
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "uigen: %s\n", e.what());
    return 1;
  }
  return 0;
}
