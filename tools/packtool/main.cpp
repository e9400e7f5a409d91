// skyperch-packtool: the build-side program of the hot update and the tables.
//   skyperch-packtool table SOURCE.txt OUT.bytes
//       compiles the analytics table from its text source
//   skyperch-packtool build --src PACKS --out FOLDER --version N [--name NAME] [--platform P]
//       every folder PACKS/N becomes FOLDER/P/N.respack; writes FOLDER/ResInfoJson.txt and
//       FOLDER/Version.txt. The same layout serves the package and the file server.
//   skyperch-packtool lists --out FOLDER --version N [--name NAME] [--platform P]
//       rewrites the two lists for the packs already in FOLDER/P
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "PackWriter.h"
#include "TableCompiler.h"
#include "engine/resources/Pack.h"
#include "engine/store/AtomicFile.h"
#include "game/resources/MD5Manager.h"
#include "game/resources/ResData.h"
#include "game/resources/VersionHandle.h"

#ifndef SKYPERCH_VERSION
// Stands in when the build defines no version. It has to be a string literal, because main joins
// it to the program's name by placing the two literals side by side.
#define SKYPERCH_VERSION "unknown"
#endif

namespace {

constexpr const char* kHelp =
    "usage: skyperch-packtool table SOURCE.txt OUT.bytes\n"
    "       skyperch-packtool build --src PACKS --out FOLDER --version N [--name NAME] [--platform P]\n"
    "       skyperch-packtool lists --out FOLDER --version N [--name NAME] [--platform P]\n"
    "Builds the resource packs and lists of the hot update, and the analytics table.\n"
    "\n"
    "  table           compile the analytics table SOURCE.txt (\"ID Name\" per line) into OUT.bytes\n"
    "  build           make FOLDER/P/N.respack of every folder PACKS/N, then write the two lists\n"
    "  lists           rewrite FOLDER/ResInfoJson.txt and FOLDER/Version.txt for the packs in FOLDER/P\n"
    "  --src PACKS     the folder whose subfolders become packs (build)\n"
    "  --out FOLDER    the folder that gets the packs and the lists\n"
    "  --version N     the resource version written into Version.txt\n"
    "  --name NAME     the project name written into Version.txt (default skyperch)\n"
    "  --platform P    the platform folder of the packs (default Linux)\n"
    "  --help, -h      show this help and exit\n"
    "  --version       (alone) print the program's version and exit\n";

// A bad command line: one line that says what was wrong, and exit code 2.
int UsageError(const std::string& what) {
  std::fprintf(stderr, "skyperch-packtool: %s (see skyperch-packtool --help)\n", what.c_str());
  return 2;
}

// Reads in binary, so bytes arrive unchanged. A file that cannot be opened gives an empty string,
// the same as an empty file, so a caller that must tell them apart has to check first.
std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The stream opened here only proves that the source is readable; ReadAll opens the file again for
// its text. Failures return 1, while a bad command line returns 2.
int Table(const std::string& source, const std::string& out) {
  std::ifstream in(source, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "packtool: cannot read %s\n", source.c_str());
    return 1;
  }
  std::string error;
  const auto rows = packtool::ParseTableSource(ReadAll(source), error);
  if (!rows) {
    std::fprintf(stderr, "packtool: %s: %s\n", source.c_str(), error.c_str());
    return 1;
  }
  // Reached only after the whole source has parsed, so a bad line leaves an existing OUT
  // untouched.
  if (!engine::AtomicFile::Write(out, packtool::CompileTable(*rows), &error)) {
    std::fprintf(stderr, "packtool: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s: %zu rows\n", out.c_str(), rows->size());
  return 0;
}

// The -1 means that no version was given. The parser refuses negative numbers, so main can test
// for a missing --version after its loop.
struct Options {
  std::string src, out, name = "skyperch", platform = "Linux";
  int version = -1;
};

// The list of every pack in the folder, by name.
bool WriteLists(const Options& o) {
  const std::filesystem::path packs = std::filesystem::path(o.out) / o.platform;
  std::vector<game::ResData> list;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(packs, ec)) {
    // Only regular files with the pack extension count, so other files and subfolders in the
    // platform folder stay out of the list.
    if (!e.is_regular_file() || e.path().extension() != engine::Pack::kExtension) continue;
    game::ResData d;
    d.Name = e.path().stem().string();
    d.Md5 = game::MD5Manager::BuildFileMd5(e.path()).value_or("");
    d.Size = static_cast<std::int32_t>(e.file_size());
    list.push_back(std::move(d));
  }
  // Directory iteration has no defined order; sorting by name keeps the list the same for the same
  // packs.
  std::sort(list.begin(), list.end(), [](const game::ResData& a, const game::ResData& b) { return a.Name < b.Name; });
  // The ordered variant keeps the keys as inserted, Name, Md5, Size; the plain json type would
  // sort them alphabetically.
  nlohmann::ordered_json j = nlohmann::ordered_json::array();
  for (const game::ResData& d : list) j.push_back({{"Name", d.Name}, {"Md5", d.Md5}, {"Size", d.Size}});
  std::string error;
  // The text starts with the UTF-8 byte order mark, so a reader has to skip three bytes before the
  // JSON array.
  const std::string text = "\xEF\xBB\xBF" + j.dump(2);
  // The list goes out before the version: if this write fails, the function returns without
  // touching the version file.
  if (!engine::AtomicFile::Write(std::filesystem::path(o.out) / "ResInfoJson.txt", text, &error)) {
    std::fprintf(stderr, "packtool: %s\n", error.c_str());
    return false;
  }
  if (!game::VersionHandle::SaveVersion(o.out, o.version, o.name)) return false;
  std::printf("%s: version %d, %zu packs\n", o.out.c_str(), o.version, list.size());
  return true;
}

int Build(const Options& o) {
  std::error_code ec;
  std::vector<std::filesystem::path> folders;
  // With an error code passed in, an unreadable folder does not throw on opening but gives an
  // empty loop, which is why ec is checked afterwards.
  for (const auto& e : std::filesystem::directory_iterator(o.src, ec)) {
    if (e.is_directory()) folders.push_back(e.path());
  }
  if (ec) {
    std::fprintf(stderr, "packtool: cannot read %s\n", o.src.c_str());
    return 1;
  }
  // A fixed order makes runs repeatable, including which pack is reported first when several would
  // fail.
  std::sort(folders.begin(), folders.end());
  for (const auto& f : folders) {
    packtool::PackSource s;
    s.folder = f;
    s.name = f.filename().string();
    const auto manifest = f / engine::Pack::kManifest;
    if (std::filesystem::exists(manifest)) {
      // The final false turns parse exceptions off. Malformed JSON then gives a discarded value
      // that is no object, so mainAsset stays empty and the pack falls back to the asset bearing
      // its own name.
      const auto j = nlohmann::json::parse(ReadAll(manifest), nullptr, false);
      if (j.is_object() && j.contains("main") && j["main"].is_string()) s.mainAsset = j["main"].get<std::string>();
    }
    std::string error;
    const auto out = std::filesystem::path(o.out) / o.platform / (s.name + engine::Pack::kExtension);
    // The first failure ends the build: packs already written stay in place, and the lists are not
    // rewritten.
    if (!packtool::WritePack(s, out, error)) {
      std::fprintf(stderr, "packtool: %s\n", error.c_str());
      return 1;
    }
  }
  // The lists come from scanning the output folder, not from the folders just packed, so packs
  // already there from an earlier run are listed too.
  return WriteLists(o) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return UsageError("no command given: table, build or lists");
  const std::string command = argv[1];
  // fputs returns a negative number on failure, so the comparison yields exit code 0 when the help
  // was printed and 1 when it was not.
  if (argc == 2 && (command == "--help" || command == "-h")) return std::fputs(kHelp, stdout) < 0;
  // Only a lone --version lands here; after build or lists the same word is an option that takes a
  // number.
  if (argc == 2 && command == "--version") return std::puts("skyperch-packtool " SKYPERCH_VERSION) < 0;
  if (command == "table") {
    return argc == 4 ? Table(argv[2], argv[3]) : UsageError("table wants SOURCE.txt and OUT.bytes");
  }
  if (command != "build" && command != "lists") return UsageError("unknown command '" + command + "'");
  Options o;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a != "--src" && a != "--out" && a != "--name" && a != "--platform" && a != "--version") {
      return UsageError(command + ": unknown argument '" + a + "'");
    }
    if (i + 1 >= argc) return UsageError(a + " needs a value");
    // Takes the next argument as the value whatever it looks like, and moves i past it. A repeated
    // option overwrites the earlier value.
    const std::string v = argv[++i];
    if (a == "--src") {
      o.src = v;
    } else if (a == "--out") {
      o.out = v;
    } else if (a == "--name") {
      o.name = v;
    } else if (a == "--platform") {
      o.platform = v;
    } else {
      // stoi stops at the first character that is no digit, so used must equal the whole length:
      // "12abc" gives 12 with used 2 of 5 and is refused. "abc" throws and leaves used at 0, and
      // "-3" parses fully but fails the sign test.
      std::size_t used = 0;
      try {
        o.version = std::stoi(v, &used);
      } catch (const std::exception&) {
        used = 0;
      }
      if (used != v.size() || o.version < 0) return UsageError("--version wants a whole number from 0, not '" + v + "'");
    }
  }
  if (command == "build" && o.src.empty()) return UsageError("build needs --src PACKS");
  if (o.out.empty()) return UsageError(command + " needs --out FOLDER");
  if (o.version < 0) return UsageError(command + " needs --version N");
  if (command == "lists") return WriteLists(o) ? 0 : 1;
  return Build(o);
}
