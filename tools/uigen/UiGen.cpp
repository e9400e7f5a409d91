// Generates the panel templates, the pooled UI items and the UI icons.
// Usage: skyperch_uigen <assets/Resources>
#include <cstdio>

#include "Icons.h"
#include "Panels.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <assets/Resources>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path root = argv[1];
  if (!uigen::WriteIcons(root) || !uigen::WritePanels(root)) {
    std::fprintf(stderr, "uigen: a file could not be written under %s\n", argv[1]);
    return 1;
  }
  return 0;
}
