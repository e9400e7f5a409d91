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
#include <set>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "Config.h"
#include "engine/resources/Png.h"
#include "game/network/NetworkConfig.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

struct Result {
  int code = -1;
  std::string out;  // standard output and error together
};

Result Shell(const std::string& cmd) {
  Result r;
  FILE* p = ::popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf{};
  std::size_t n = 0;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  const int status = ::pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool HaveCommand(const std::string& name) { return Shell("command -v " + name + " >/dev/null").code == 0; }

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
                                            "http://127.0.0.1:9 --data-dir " + Quote(home / "play") + " --report -"));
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
  const fs::path prefix = dir.path() / "prefix";
  const Result install = Shell(Quote(SKYPERCH_CMAKE) + " --install " + Quote(SKYPERCH_BUILD_DIR) + " --prefix " +
                             Quote(prefix));
  ASSERT_EQ(install.code, 0) << install.out;

  // Moved as a whole after installing: nothing may lead back to the prefix either.
  const fs::path moved = dir.path() / "moved";
  fs::copy(prefix, moved, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  fs::remove_all(prefix);
  const fs::path home = dir.path() / "home";
  fs::create_directories(home);

  for (const char* program : kPrograms) ASSERT_TRUE(fs::exists(moved / "bin" / program)) << program;
  for (const fs::path& f : {fs::path("lib/skyperch/libqusdk.so"), fs::path("share/skyperch/Resources/Scenes/MainScene.prefab"),
                            fs::path("share/skyperch/StreamingAssets/badword.txt"),
                            fs::path("share/skyperch/StreamingAssets/Linux/TextEffect.respack"),
                            fs::path("share/skyperch/pages/user-agreement.html"),
                            fs::path("share/applications/org.skyperch.Skyperch.desktop"),
                            fs::path("share/metainfo/org.skyperch.Skyperch.metainfo.xml"),
                            fs::path("share/icons/hicolor/256x256/apps/skyperch.png"),
                            fs::path("lib/systemd/system/skyperch-server.service")}) {
    EXPECT_TRUE(fs::exists(moved / f)) << f;
  }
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

TEST(DebianPackage, BuildsWithItsFilesDependenciesAndValidMetadata) {
  if (!HaveCommand("dpkg-deb") || !HaveCommand("dpkg-shlibdeps")) GTEST_SKIP() << "dpkg-dev is not installed";
  testing_support::TempDir dir;
  const Result pack = Shell("cd " + Quote(dir.path()) + " && " + Quote(SKYPERCH_CPACK) + " -G DEB --config " +
                          Quote(fs::path(SKYPERCH_BUILD_DIR) / "CPackConfig.cmake") + " -B " + Quote(dir.path() / "out"));
  ASSERT_EQ(pack.code, 0) << pack.out;
  fs::path deb;
  for (const auto& e : fs::directory_iterator(dir.path() / "out")) {
    if (e.path().extension() == ".deb") deb = e.path();
  }
  ASSERT_FALSE(deb.empty()) << pack.out;
  EXPECT_NE(deb.filename().string().find("skyperch_" SKYPERCH_PROJECT_VERSION), std::string::npos) << deb;

  // The libraries the programs link, found by shlibdeps, and what they open at run time.
  const Result depends = Shell("dpkg-deb -f " + Quote(deb) + " Depends");
  ASSERT_EQ(depends.code, 0);
  for (const char* dep : {"libc6", "libsdl2-2.0-0", "libsqlite3-0", "libcurl4", "libpng16-16", "libzip4",
                          "fonts-wqy-microhei"}) {
    EXPECT_NE(depends.out.find(dep), std::string::npos) << dep << " in " << depends.out;
  }
  EXPECT_EQ(depends.out.find("libqusdk"), std::string::npos) << depends.out;

  const Result contents = Shell("dpkg-deb -c " + Quote(deb));
  for (const char* file : {"./usr/bin/skyperch", "./usr/bin/skyperch-server", "./usr/bin/skyperch-packtool",
                           "./usr/lib/skyperch/libqusdk.so", "./usr/share/skyperch/Resources/Scenes/MainScene.prefab",
                           "./usr/share/skyperch/pages/privacy-policy.html",
                           "./usr/share/applications/org.skyperch.Skyperch.desktop",
                           "./usr/share/metainfo/org.skyperch.Skyperch.metainfo.xml",
                           "./usr/share/icons/hicolor/48x48/apps/skyperch.png",
                           "./usr/lib/systemd/system/skyperch-server.service"}) {
    EXPECT_NE(contents.out.find(std::string(file) + "\n"), std::string::npos) << file;
  }
  const fs::path root = dir.path() / "root";
  ASSERT_EQ(Shell("dpkg-deb -x " + Quote(deb) + " " + Quote(root)).code, 0);
  // The unit ships off: no maintainer script turns it on.
  ASSERT_EQ(Shell("dpkg-deb -e " + Quote(deb) + " " + Quote(dir.path() / "control")).code, 0);
  for (const auto& e : fs::directory_iterator(dir.path() / "control")) {
    const std::string script = ReadFile(e.path());
    EXPECT_EQ(script.find("systemctl"), std::string::npos) << e.path() << script;
    EXPECT_EQ(script.find("deb-systemd"), std::string::npos) << e.path() << script;
  }
  const std::string unit = ReadFile(root / "usr/lib/systemd/system/skyperch-server.service");
  EXPECT_NE(unit.find("ExecStart=skyperch-server"), std::string::npos) << unit;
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

  // Debian can meet every dependency (a dry run: nothing is installed).
  if (HaveCommand("apt-get") && fs::exists("/var/lib/apt/lists") && !fs::is_empty("/var/lib/apt/lists")) {
    const Result dry = Shell("apt-get install -s -q --no-install-recommends " + Quote(deb));
    EXPECT_EQ(dry.code, 0) << dry.out;
    EXPECT_NE(dry.out.find("Conf skyperch"), std::string::npos) << dry.out;
  } else {
    std::printf("dependency dry run skipped: no apt package lists here\n");
  }

  // The unpacked package runs as it stands.
  const fs::path home = dir.path() / "home";
  fs::create_directories(home);
  const Result version = Shell(Isolated(home, Quote(root / "usr/bin/skyperch") + " --version"));
  EXPECT_EQ(version.code, 0) << version.out;
  CheckHeadlessRun(root / "usr/bin/skyperch", home);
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
