// The installed game: `cmake --install` into a temporary prefix, the tree moved elsewhere and
// run from / with nothing pointing back at the source or the build; the Debian package built
// by CPack with its files, dependencies and desktop metadata checked; the icons made by their
// generator; the page addresses of the configuration.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Config.h"
#include "install/Shell.h"
#include "engine/resources/Png.h"
#include "game/network/NetworkConfig.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

using install_test::HaveCommand;
using install_test::Quote;
using install_test::ReadFile;
using install_test::Result;
using install_test::Shell;

// A clean environment that knows nothing of this checkout: no asset override, no data folders,
// a home of its own, started from /. The sanitizers' leak check is not for the GL drivers.
std::string Isolated(const fs::path& home, const std::string& cmd) {
  return "cd / && env -u SKYPERCH_ASSETS -u SKYPERCH_QUSDK HOME=" + Quote(home) +
         " XDG_DATA_HOME=" + Quote(home / "data") + " XDG_CONFIG_HOME=" + Quote(home / "config") +
         " XDG_DATA_DIRS=" + Quote(home / "nowhere") + " ASAN_OPTIONS=detect_leaks=0 " + cmd;
}

const char* const kPrograms[] = {"skyperch", "skyperch-server", "skyperch-packtool"};

// Every program answers --help with one line per option and --version with the project's.
void CheckHelpAndVersion(const fs::path& bin, const fs::path& home) {
  for (const char* program : kPrograms) {
    const Result version = Shell(Isolated(home, Quote(bin / program) + " --version"));
    EXPECT_EQ(version.code, 0) << program;
    EXPECT_EQ(version.out, std::string(program) + " " SKYPERCH_PROJECT_VERSION "\n");
    const Result help = Shell(Isolated(home, Quote(bin / program) + " --help"));
    EXPECT_EQ(help.code, 0) << program << help.out;
    EXPECT_NE(help.out.find("usage: " + std::string(program)), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("--version"), std::string::npos) << program;
  }
  // The game's and the server's options each have their line.
  const Result game = Shell(Isolated(home, Quote(bin / "skyperch") + " --help"));
  for (const char* option : {"--headless", "--seconds", "--report", "--data-dir", "--config", "--server", "--set",
                             "--seed", "--hot-update", "--screenshot", "--after", "--view", "--fps-report",
                             "--debug", "--verbose", "--help"}) {
    EXPECT_NE(game.out.find("\n  " + std::string(option)), std::string::npos) << option;
  }
  const Result srv = Shell(Isolated(home, Quote(bin / "skyperch-server") + " --help"));
  for (const char* option : {"--port", "--data-dir", "--files", "--help"}) {
    EXPECT_NE(srv.out.find("\n  " + std::string(option)), std::string::npos) << option;
  }
}

// A headless run of the given program: exit 0 and a report of a game that really played.
void CheckHeadlessRun(const fs::path& game, const fs::path& home) {
  const Result run = Shell(Isolated(home, Quote(game) + " --headless --seconds 30 --seed 3 --set PersonA=3 --server "
                                                        "http://127.0.0.1:9 --data-dir " +
                                              Quote(home / "play") + " --report -"));
  ASSERT_EQ(run.code, 0) << run.out;
  const std::size_t brace = run.out.find('{');
  ASSERT_NE(brace, std::string::npos) << run.out;
  const auto report = nlohmann::json::parse(run.out.substr(brace), nullptr, false);
  ASSERT_TRUE(report.is_object()) << run.out;
  // The workers lay bricks only into the shipped floor template's slots; a run without the
  // data would lay none.
  EXPECT_GT(report.value("bricks_laid", 0), 0) << run.out;
  EXPECT_GT(report.value("frames", 0), 1000) << run.out;
}

// The server of the moved tree serves the game's own pages.
void CheckServerPages(const fs::path& server, const fs::path& home) {
  const std::string cmd = Isolated(home, Quote(server) + " --port 0 --data-dir " + Quote(home / "srv"));
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    ::execl("/bin/sh", "sh", "-c", ("exec " + cmd.substr(cmd.find("&&") + 3)).c_str(), nullptr);
    ::_exit(127);
  }
  ::close(out[1]);
  std::string line;
  char c;
  while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
  ::close(out[0]);
  const std::size_t colon = line.rfind(':');
  ASSERT_NE(colon, std::string::npos) << line;
  httplib::Client client("127.0.0.1", std::stoi(line.substr(colon + 1)));
  for (const char* page : {"user-agreement.html", "privacy-policy.html", "feedback.html", "leisure.html", "review.html"}) {
    const auto res = client.Get(std::string("/pages/") + page);
    ASSERT_TRUE(res) << page;
    EXPECT_EQ(res->status, 200) << page;
    EXPECT_NE(res->body.find("<title>"), std::string::npos) << page;
  }
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
}

TEST(InstalledTree, RunsFromAnotherFolderWithoutTheSourceOrTheBuild) {
  testing_support::TempDir dir;
  // A player's own install: ~/.local of a home of the test's.
  const fs::path user = dir.path() / "user";
  const fs::path prefix = user / ".local";
  const Result install = Shell("HOME=" + Quote(user) + " " + Quote(SKYPERCH_CMAKE) + " --install " +
                               Quote(SKYPERCH_BUILD_DIR) + " --prefix " + Quote(prefix));
  ASSERT_EQ(install.code, 0) << install.out;

  // Outside /usr and /usr/local the game stands beside the other programs, and the server
  // gets a user unit (where a user's systemd looks for the prefix ~/.local) naming it by its
  // absolute path; the system unit and its defaults file are the package's.
  const std::string userUnit = ReadFile(prefix / "share/systemd/user/skyperch-server.service");
  EXPECT_NE(userUnit.find("\nExecStart=" + (prefix / "bin/skyperch-server").string() + " "), std::string::npos)
      << userUnit;
  EXPECT_NE(userUnit.find("WantedBy=default.target"), std::string::npos) << userUnit;
  EXPECT_FALSE(fs::exists(prefix / "lib/systemd/system")) << "a system unit in a home install";
  if (HaveCommand("systemd-analyze")) {
    const Result paths = Shell("env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME=" + Quote(user) +
                               " XDG_RUNTIME_DIR=" + Quote(user / "run") + " systemd-analyze --user unit-paths");
    EXPECT_NE(paths.out.find((prefix / "share/systemd/user").string() + "\n"), std::string::npos)
        << "the user's systemd does not look where the unit is:\n"
        << paths.out;
  }
  EXPECT_FALSE(fs::exists(prefix / "games"));

  // Moved as a whole after installing: nothing may lead back to the prefix either.
  const fs::path moved = dir.path() / "moved";
  fs::copy(prefix, moved, fs::copy_options::recursive | fs::copy_options::copy_symlinks);

  // The uninstall step takes back every file the install wrote, and our folders with them.
  const Result uninstall = Shell(Quote(SKYPERCH_CMAKE) + " -DMANIFEST=" +
                                 Quote(fs::path(SKYPERCH_BUILD_DIR) / "install_manifest.txt") + " -P " +
                                 Quote(fs::path(SKYPERCH_SOURCE_DIR) / "cmake/Uninstall.cmake"));
  ASSERT_EQ(uninstall.code, 0) << uninstall.out;
  for (const auto& e : fs::recursive_directory_iterator(prefix)) {
    EXPECT_TRUE(e.is_directory()) << e.path() << " is left after uninstalling";
  }
  for (const char* folder : {"share/skyperch", "share/doc/skyperch", SKYPERCH_PRIVATE_LIBDIR}) {
    EXPECT_FALSE(fs::exists(prefix / folder)) << folder;
  }
  const fs::path home = dir.path() / "home";
  fs::create_directories(home);

  // No file of the tree names the checkout's data or the build's library folder: the programs
  // find their files from where they are. (Debug information may still name the sources.)
  const std::string sourceData = std::string(SKYPERCH_SOURCE_DIR) + "/assets";
  const std::string buildLibs = std::string(SKYPERCH_BUILD_DIR) + "/lib";
  for (const auto& e : fs::recursive_directory_iterator(moved)) {
    if (!e.is_regular_file()) continue;
    const std::string bytes = ReadFile(e.path());
    EXPECT_EQ(bytes.find(sourceData), std::string::npos) << e.path();
    EXPECT_EQ(bytes.find(buildLibs), std::string::npos) << e.path();
  }

  CheckHelpAndVersion(moved / "bin", home);
  CheckHeadlessRun(moved / "bin" / "skyperch", home);
  CheckServerPages(moved / "bin" / "skyperch-server", home);

  // Windowed, written to a picture (offscreen when there is no display).
  const fs::path shot = dir.path() / "shot.png";
  const Result window = Shell(Isolated(home, Quote(moved / "bin" / "skyperch") + " --server http://127.0.0.1:9 --data-dir " +
                                                 Quote(home / "window") + " --screenshot " + Quote(shot) + " --after 3"));
  if (window.code == 1 && window.out.find("no display") != std::string::npos) {
    std::printf("windowed run skipped: no display and no offscreen rendering here\n");
  } else {
    ASSERT_EQ(window.code, 0) << window.out;
    const auto picture = engine::png::ReadFile(shot);
    ASSERT_TRUE(picture);
    // A drawn scene, not a cleared frame: many different colours.
    std::set<std::uint32_t> colours;
    for (std::size_t i = 0; i + 3 < picture->rgba.size() && colours.size() < 200; i += 4 * 97) {
      colours.insert(picture->rgba[i] | picture->rgba[i + 1] << 8 | picture->rgba[i + 2] << 16);
    }
    EXPECT_GE(colours.size(), 200u);
  }

  // Without its data the game stops at once, with one line and a failing exit code.
  fs::remove_all(moved / "share" / "skyperch" / "Resources");
  const Result missing = Shell(Isolated(home, Quote(moved / "bin" / "skyperch") + " --headless --seconds 1 --data-dir " +
                                                  Quote(home / "missing")));
  EXPECT_NE(missing.code, 0);
  EXPECT_EQ(std::count(missing.out.begin(), missing.out.end(), '\n'), 1) << missing.out;
  EXPECT_NE(missing.out.find("Resources is missing"), std::string::npos) << missing.out;
}

TEST(InstalledTree, AnAssetFolderNamedByTheEnvironmentIsTheOnlyOneLookedAt) {
  testing_support::TempDir dir;
  const Result run = Shell("cd / && SKYPERCH_ASSETS=" + Quote(dir.path() / "none") + " " +
                           Quote(fs::path(SKYPERCH_BUILD_DIR) / "bin" / "skyperch") + " --headless --seconds 1 --data-dir " +
                           Quote(dir.path() / "d"));
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
  EXPECT_NE(run.out.find((dir.path() / "none").string()), std::string::npos) << run.out;
}

// The three packages of this build, made by cpack into out.
std::map<std::string, fs::path> Pack(const fs::path& work, const fs::path& out, Result& pack) {
  fs::create_directories(work);
  pack = Shell("cd " + Quote(work) + " && " + Quote(SKYPERCH_CPACK) + " -G DEB --config " +
               Quote(fs::path(SKYPERCH_BUILD_DIR) / "CPackConfig.cmake") + " -B " + Quote(out));
  std::map<std::string, fs::path> debs;
  if (!fs::exists(out)) return debs;
  for (const auto& e : fs::directory_iterator(out)) {
    if (e.path().extension() == ".deb") debs[e.path().filename().string().substr(0, e.path().filename().string().find('_'))] = e.path();
  }
  return debs;
}

std::string Field(const fs::path& deb, const std::string& field) {
  std::string value = Shell("dpkg-deb -f " + Quote(deb) + " " + field).out;
  while (!value.empty() && value.back() == '\n') value.pop_back();
  return value;
}

// The names a Depends field asks for, without versions or alternatives' bars.
std::set<std::string> DependedOn(const std::string& depends) {
  std::set<std::string> names;
  std::string name;
  bool inVersion = false;
  for (const char c : depends + ",") {
    if (c == '(') inVersion = true;
    if (c == ')') inVersion = false;
    if (inVersion) continue;
    if (c == ',' || c == '|' || c == ' ') {
      if (!name.empty()) names.insert(name);
      name.clear();
    } else if (c != ')') {
      name += c;
    }
  }
  return names;
}

TEST(DebianPackage, ThreeReproduciblePackagesLintianAcceptsAndAScratchRootHolds) {
  for (const char* tool : {"dpkg-deb", "dpkg-shlibdeps", "lintian", "systemd-analyze"}) {
    if (!HaveCommand(tool)) GTEST_SKIP() << tool << " is not installed (tools/install-deps.sh test installs it)";
  }
  testing_support::TempDir dir;
  Result pack;
  const auto debs = Pack(dir.path() / "work1", dir.path() / "out1", pack);
  ASSERT_EQ(pack.code, 0) << pack.out;
  ASSERT_EQ(debs.size(), 3u) << pack.out;
  for (const char* name : {"skyperch", "skyperch-data", "skyperch-server"}) ASSERT_TRUE(debs.count(name)) << name;

  // Built again from the same build of the same commit: the same bytes, package by package.
  Result again;
  const auto second = Pack(dir.path() / "work2", dir.path() / "out2", again);
  ASSERT_EQ(again.code, 0) << again.out;
  for (const auto& [name, deb] : debs) {
    ASSERT_TRUE(second.count(name)) << name;
    EXPECT_TRUE(ReadFile(deb) == ReadFile(second.at(name))) << name << " differs between two builds";
  }

  // Lintian: no error and no warning on any of them (information lines are fine).
  std::string all;
  for (const auto& [name, deb] : debs) all += " " + Quote(deb);
  const Result lintian = Shell("lintian --no-cfg" + all);
  std::istringstream lines(lintian.out);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_FALSE(line.rfind("E: ", 0) == 0 || line.rfind("W: ", 0) == 0) << line;
  }
  EXPECT_EQ(lintian.code, 0) << lintian.out;

  // The version is the project's with the changelog's Debian revision; the data is arch all;
  // the game needs its data, the server its data and not the game.
  const std::string version = SKYPERCH_PROJECT_VERSION "-" SKYPERCH_DEBIAN_REVISION;
  for (const auto& [name, deb] : debs) EXPECT_EQ(Field(deb, "Version"), version) << name;
  EXPECT_EQ(Field(debs.at("skyperch-data"), "Architecture"), "all");
  EXPECT_EQ(Field(debs.at("skyperch"), "Section"), "games");
  const std::string gameDepends = Field(debs.at("skyperch"), "Depends");
  EXPECT_NE(gameDepends.find("skyperch-data (= " + version + ")"), std::string::npos) << gameDepends;
  for (const char* dep : {"libc6", "libsdl2-2.0-0", "libsqlite3-0", "libcurl4", "libpng16-16", "libzip4",
                          "fonts-wqy-microhei"}) {
    EXPECT_TRUE(DependedOn(gameDepends).count(dep)) << dep << " in " << gameDepends;
  }
  EXPECT_EQ(gameDepends.find("qusdk"), std::string::npos) << gameDepends;
  const std::set<std::string> serverNeeds = DependedOn(Field(debs.at("skyperch-server"), "Depends"));
  EXPECT_TRUE(serverNeeds.count("skyperch-data"));
  EXPECT_TRUE(serverNeeds.count("adduser"));
  EXPECT_FALSE(serverNeeds.count("skyperch")) << "installing the server would install the game";
  EXPECT_TRUE(DependedOn(Field(debs.at("skyperch-data"), "Depends")).empty());

  // Unpacked into a scratch root by dpkg itself (no maintainer script runs: nothing creates a
  // user on this machine), with dpkg's record of every package's files.
  const fs::path root = dir.path() / "root";
  for (const char* d : {"var/lib/dpkg/info", "var/lib/dpkg/updates"}) fs::create_directories(root / d);
  std::ofstream(root / "var/lib/dpkg/status").close();
  const Result unpack = Shell("dpkg --root=" + Quote(root) + " --force-not-root --force-depends --unpack" + all);
  ASSERT_EQ(unpack.code, 0) << unpack.out;
  const std::map<std::string, std::vector<std::string>> owned = {
      {"skyperch", {"/usr/games/skyperch", "/usr/" SKYPERCH_PRIVATE_LIBDIR "/libqusdk.so", "/usr/share/applications/org.skyperch.Skyperch.desktop", "/usr/share/metainfo/org.skyperch.Skyperch.metainfo.xml", "/usr/share/icons/hicolor/48x48/apps/skyperch.png", "/usr/share/man/man6/skyperch.6.gz", "/usr/share/doc/skyperch/README.md", "/usr/share/doc/skyperch/copyright", "/usr/share/doc/skyperch/changelog.Debian.gz"}},
      {"skyperch-data", {"/usr/share/skyperch/Resources/Scenes/MainScene.prefab", "/usr/share/skyperch/StreamingAssets/badword.txt", "/usr/share/skyperch/pages/privacy-policy.html", "/usr/share/doc/skyperch-data/copyright"}},
      {"skyperch-server", {"/usr/bin/skyperch-server", "/usr/bin/skyperch-packtool", "/usr/lib/systemd/system/skyperch-server.service", "/etc/default/skyperch-server", "/usr/share/man/man1/skyperch-server.1.gz", "/usr/share/man/man1/skyperch-packtool.1.gz", "/usr/share/doc/skyperch-server/copyright"}}};
  for (const auto& [name, files] : owned) {
    const std::string list = Shell("dpkg --root=" + Quote(root) + " -L " + name).out;
    for (const std::string& f : files) {
      EXPECT_NE(list.find(f + "\n"), std::string::npos) << f << " not in " << name;
      // Until configured, dpkg keeps a new conffile beside its place.
      EXPECT_TRUE(fs::exists(root / (f.substr(1) + (f.rfind("/etc/", 0) == 0 ? ".dpkg-new" : "")))) << f;
    }
  }
  EXPECT_FALSE(fs::exists(root / "usr/bin/skyperch")) << "the game belongs in /usr/games";
  const std::string conffiles =
      Shell("dpkg-query --admindir=" + Quote(root / "var/lib/dpkg") + " -W -f='${Conffiles}' skyperch-server").out;
  EXPECT_NE(conffiles.find("/etc/default/skyperch-server"), std::string::npos) << conffiles;

  // Maintainer scripts: the server's makes its user and never turns the unit on; the others
  // have none (no ldconfig for a private library).
  ASSERT_EQ(Shell("dpkg-deb -e " + Quote(debs.at("skyperch-server")) + " " + Quote(dir.path() / "control")).code, 0);
  const std::string postinst = ReadFile(dir.path() / "control" / "postinst");
  EXPECT_NE(postinst.find("adduser --system"), std::string::npos) << postinst;
  EXPECT_EQ(postinst.find("systemctl"), std::string::npos) << postinst;
  for (const char* name : {"skyperch", "skyperch-data"}) {
    const fs::path control = dir.path() / (std::string("control-") + name);
    ASSERT_EQ(Shell("dpkg-deb -e " + Quote(debs.at(name)) + " " + Quote(control)).code, 0);
    for (const char* script : {"preinst", "postinst", "prerm", "postrm"}) {
      EXPECT_FALSE(fs::exists(control / script)) << name << " " << script;
    }
  }

  // The unit: an absolute ExecStart, settings from the commented defaults file, and an
  // exposure of at most 2.0 by systemd's own rating.
  const std::string unit = ReadFile(root / "usr/lib/systemd/system/skyperch-server.service");
  EXPECT_NE(unit.find("\nExecStart=/usr/bin/skyperch-server "), std::string::npos) << unit;
  EXPECT_NE(unit.find("\nEnvironmentFile=-/etc/default/skyperch-server\n"), std::string::npos) << unit;
  std::istringstream defaults(ReadFile(root / "etc/default/skyperch-server.dpkg-new"));
  int commented = 0;
  for (std::string line; std::getline(defaults, line);) {
    EXPECT_TRUE(line.empty() || line[0] == '#') << "the defaults file sets something: " << line;
    for (const char* setting : {"#SKYPERCH_STORE=", "#SKYPERCH_SERVER_OPTIONS=", "#SKYPERCH_BONUS_KEY="}) {
      commented += line.rfind(setting, 0) == 0;
    }
  }
  EXPECT_GE(commented, 3) << "the defaults file shows the store, the options and the signing phrase";
  const Result rating = Shell("systemd-analyze security --offline=true --root=" + Quote(root) +
                              " skyperch-server.service");
  const std::size_t at = rating.out.find("Overall exposure level for skyperch-server.service: ");
  ASSERT_NE(at, std::string::npos) << rating.out;
  const double exposure = std::stod(rating.out.substr(at + 52));
  EXPECT_LE(exposure, 2.0) << rating.out;

  // The metainfo's release is the changelog's date; desktop entry and metainfo validate.
  const std::string changelog = ReadFile(fs::path(SKYPERCH_SOURCE_DIR) / "packaging/debian/changelog");
  const std::size_t signed_ = changelog.find(">  ", changelog.find("\n -- "));
  ASSERT_NE(signed_, std::string::npos) << changelog;
  const std::string stamp = changelog.substr(signed_ + 3, changelog.find('\n', signed_) - signed_ - 3);
  std::string released = Shell("date -u -d '" + stamp + "' +%Y-%m-%d").out;
  released.resize(10);
  const std::string metainfo = ReadFile(root / "usr/share/metainfo/org.skyperch.Skyperch.metainfo.xml");
  EXPECT_NE(metainfo.find("<release version=\"" SKYPERCH_PROJECT_VERSION "\" date=\"" + released + "\"/>"),
            std::string::npos)
      << released << "\n"
      << metainfo;
  EXPECT_NE(metainfo.find("<project_license>MIT</project_license>"), std::string::npos);
  if (HaveCommand("desktop-file-validate")) {
    const Result v = Shell("desktop-file-validate " + Quote(root / "usr/share/applications/org.skyperch.Skyperch.desktop"));
    EXPECT_EQ(v.code, 0) << v.out;
    EXPECT_EQ(v.out, "") << v.out;
  } else {
    ADD_FAILURE() << "desktop-file-validate (desktop-file-utils) is missing; tools/install-deps.sh installs it";
  }
  if (HaveCommand("appstreamcli")) {
    const Result v = Shell("appstreamcli validate --no-net " +
                           Quote(root / "usr/share/metainfo/org.skyperch.Skyperch.metainfo.xml"));
    EXPECT_EQ(v.code, 0) << v.out;
  } else {
    ADD_FAILURE() << "appstreamcli (appstream) is missing; tools/install-deps.sh installs it";
  }

  // Debian can meet every dependency, and the server comes without the game (dry runs:
  // nothing is installed).
  if (HaveCommand("apt-get") && fs::exists("/var/lib/apt/lists") && !fs::is_empty("/var/lib/apt/lists")) {
    const Result dry = Shell("apt-get install -s -q --no-install-recommends" + all);
    EXPECT_EQ(dry.code, 0) << dry.out;
    EXPECT_NE(dry.out.find("Conf skyperch "), std::string::npos) << dry.out;
    const Result server = Shell("apt-get install -s -q --no-install-recommends " + Quote(debs.at("skyperch-server")) +
                                " " + Quote(debs.at("skyperch-data")));
    EXPECT_EQ(server.code, 0) << server.out;
    EXPECT_NE(server.out.find("Conf skyperch-server "), std::string::npos) << server.out;
    EXPECT_EQ(server.out.find("Inst skyperch "), std::string::npos) << server.out;
  } else {
    std::printf("dependency dry run skipped: no apt package lists here\n");
  }

  // The unpacked game runs as it stands, from /usr/games, with its data from skyperch-data.
  const fs::path home = dir.path() / "home";
  fs::create_directories(home);
  const Result printed = Shell(Isolated(home, Quote(root / "usr/games/skyperch") + " --version"));
  EXPECT_EQ(printed.code, 0) << printed.out;
  CheckHeadlessRun(root / "usr/games/skyperch", home);
}

// The pack tool's bad command lines: one line that names what was wrong, exit code 2.
TEST(PackTool, ABadCommandLineSaysWhatWasWrongInOneLine) {
  struct Case {
    const char* args;
    const char* says;
  };
  for (const Case& c : {Case{"", "no command given"}, Case{"frobnicate", "unknown command 'frobnicate'"},
                        Case{"table only-one.txt", "table wants SOURCE.txt and OUT.bytes"},
                        Case{"build --out o --version 2", "build needs --src PACKS"},
                        Case{"lists --version 2", "lists needs --out FOLDER"},
                        Case{"lists --out o", "lists needs --version N"},
                        Case{"lists --out o --version 2x", "--version wants a whole number from 0, not '2x'"},
                        Case{"lists --out o --version -1", "not '-1'"},
                        Case{"build --src p --out o --version 1 --colour red", "unknown argument '--colour'"},
                        Case{"build --src p --out", "--out needs a value"}}) {
    const Result r = Shell("cd / && " + Quote(fs::path(SKYPERCH_BUILD_DIR) / "bin/skyperch-packtool") + " " + c.args);
    EXPECT_EQ(r.code, 2) << c.args;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << c.args << ": " << r.out;
    EXPECT_EQ(r.out.rfind("skyperch-packtool: ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << ": " << r.out;
  }
}

// The checked-in icons are what the generator draws, at every size a desktop asks for.
TEST(ApplicationIcon, CheckedInIconsAreTheGeneratorsOutput) {
  testing_support::TempDir dir;
  ASSERT_EQ(Shell(Quote(SKYPERCH_ICONGEN_BIN) + " " + Quote(dir.path())).code, 0);
  const fs::path shipped = fs::path(SKYPERCH_SOURCE_DIR) / "packaging" / "icons" / "hicolor";
  for (const int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
    const fs::path rel = fs::path(std::to_string(size) + "x" + std::to_string(size)) / "apps" / "skyperch.png";
    const auto icon = engine::png::ReadFile(shipped / rel);
    ASSERT_TRUE(icon) << rel;
    EXPECT_EQ(icon->width, size);
    EXPECT_EQ(icon->height, size);
    EXPECT_EQ(ReadFile(shipped / rel), ReadFile(dir.path() / rel)) << rel << " differs; run the icons target";
    // Transparent corners, an opaque middle.
    EXPECT_LT(icon->GetPixel(0, 0).a, 0.1f) << rel;
    EXPECT_EQ(icon->GetPixel(size / 2, size / 2).a, 1.0f) << rel;
  }
}

// The page addresses: read from the configuration, and the empty ones point at the pages the
// local server ships.
TEST(PageAddresses, ReadFromTheConfigurationOrTheServersOwnPages) {
  testing_support::TempDir dir;
  const fs::path file = dir.path() / "config.json";
  std::ofstream(file) << R"({"desktopHost": {"leisureSubjectUrl": "https://example.org/leisure",
                                           "storeReviewUrl": "https://example.org/review",
                                           "privacyPolicyUrl": ""}})";
  const game::NetworkConfig saved = game::NetworkConfig::Current();
  app::GameConfig config = app::LoadConfig(file);
  EXPECT_EQ(config.platform.leisureSubjectUrl, "https://example.org/leisure");
  EXPECT_EQ(config.platform.storeReviewUrl, "https://example.org/review");
  app::FillDefaultPages(config.platform, "http://127.0.0.1:9100");
  EXPECT_EQ(config.platform.leisureSubjectUrl, "https://example.org/leisure");
  EXPECT_EQ(config.platform.privacyPolicyUrl, "http://127.0.0.1:9100/pages/privacy-policy.html");
  EXPECT_EQ(config.platform.userAgreementUrl, "http://127.0.0.1:9100/pages/user-agreement.html");
  EXPECT_EQ(config.platform.feedbackUrl, "http://127.0.0.1:9100/pages/feedback.html");
  // Every default page exists in the shipped folder.
  for (const std::string* url : {&config.platform.privacyPolicyUrl, &config.platform.userAgreementUrl,
                                 &config.platform.feedbackUrl}) {
    const std::string page = url->substr(url->rfind('/') + 1);
    EXPECT_TRUE(fs::exists(fs::path(SKYPERCH_SOURCE_DIR) / "assets" / "pages" / page)) << page;
  }
  for (const char* page : {"leisure.html", "review.html"}) {
    EXPECT_TRUE(fs::exists(fs::path(SKYPERCH_SOURCE_DIR) / "assets" / "pages" / page)) << page;
  }

  // A first run writes the defaults with every page member, for the player to find.
  const fs::path fresh = dir.path() / "new" / "config.json";
  app::LoadConfig(fresh);
  const auto written = nlohmann::json::parse(ReadFile(fresh), nullptr, false);
  for (const char* key : {"privacyPolicyUrl", "userAgreementUrl", "feedbackUrl", "leisureSubjectUrl", "storeReviewUrl"}) {
    EXPECT_TRUE(written["desktopHost"].contains(key)) << key;
  }
  game::NetworkConfig::Current() = saved;
}

}  // namespace
