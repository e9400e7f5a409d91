// The browser build served under /play/: the types a browser insists on, the compressed
// copies, the caching of the page and its service worker, the isolation headers, and the same
// path rules as the other file trees.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <strings.h>

#include "RawConnection.h"
#include "app/server/ReferenceServer.h"

namespace {

namespace fs = std::filesystem;
using testraw::Raw;
using testraw::StatusOf;

// The value of a header in a raw answer; empty when absent.
std::string HeaderOf(const std::string& answer, const std::string& name) {
  // The blank line ending the headers bounds the search, so body text that looks like a header is
  // not matched.
  const std::size_t end = answer.find("\r\n\r\n");
  std::size_t at = answer.find("\r\n");
  // Here `at` is the CRLF before the next header line. The last header's own CRLF is where `end`
  // points, so the loop stops there.
  while (at != std::string::npos && at < end) {
    const std::size_t next = answer.find("\r\n", at + 2);
    // After "HTTP/1.1 200 OK" `at` is 15; if "Vary: Accept-Encoding" follows, `next` is 38 and the
    // line is the 21 characters from 17.
    const std::string line = answer.substr(at + 2, next - at - 2);
    const std::size_t colon = line.find(':');
    // Header names ignore case. Requiring the colon right after the name's length keeps a longer
    // name with the same beginning from matching, and a line with no colon fails too.
    if (colon == name.size() && ::strncasecmp(line.c_str(), name.c_str(), name.size()) == 0) {
      std::string v = line.substr(colon + 1);
      // A value of nothing but spaces becomes empty, which callers cannot tell from an absent
      // header.
      v.erase(0, v.find_first_not_of(' '));
      return v;
    }
    at = next;
  }
  return {};
}

// Returns the bytes after the blank line undecoded, so a compressed copy compares as it was
// stored; without a blank line the result is empty.
std::string BodyOf(const std::string& answer) {
  const std::size_t end = answer.find("\r\n\r\n");
  return end == std::string::npos ? "" : answer.substr(end + 4);
}

class WebBuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at once apart. Tests within one process reuse
    // the path, hence the removal first.
    base = fs::temp_directory_path() / ("skyperch_web_" + std::to_string(::getpid()));
    fs::remove_all(base);
    const fs::path web = base / "web";
    fs::create_directories(web / "assets");
    fs::create_directories(base / "outside");
    // The .gz files hold plain marker text, not real gzip data, so the body shows which copy was
    // served. index.html has no packed copy.
    const std::pair<const char*, const char*> files[] = {
        {"index.html", "<html>"},
        {"game.js", "js"},
        {"game.wasm", "wasm"},
        {"game.wasm.gz", "packed-wasm"},
        {"game.data", "data"},
        {"game.data.gz", "packed-data"},
        {"site.webmanifest", "{}"},
        {"assets/icon.png", "png"},
        {"style.css", "css"},
        {"sw.js", "worker"},
        {"tuning.json", "[]"},
    };
    for (const auto& [name, text] : files) std::ofstream(web / name, std::ios::binary) << text;
    std::ofstream(base / "outside" / "secret.txt") << "SECRET";
    // The link sits inside the served folder but its target does not, so only resolving it reveals
    // the escape.
    fs::create_symlink(base / "outside" / "secret.txt", web / "leak.js");
    server::ServerSettings s;
    s.webDir = web;
    srv = std::make_unique<server::ReferenceServer>(s);
    // A failed start is fatal: the test body is skipped, while TearDown still runs.
    ASSERT_TRUE(srv->Start()) << srv->error();
  }
  void TearDown() override {
    // The server goes first, so it is not running while its files are deleted.
    srv.reset();
    fs::remove_all(base);
  }
  std::string Get(const std::string& path, const std::string& acceptEncoding = "") {
    Raw raw(srv->port());
    // The path is sent exactly as written, dots and escapes included. "Connection: close" lets the
    // read finish, and an empty acceptEncoding leaves that header out entirely.
    raw.Send("GET " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" +
             (acceptEncoding.empty() ? "" : "Accept-Encoding: " + acceptEncoding + "\r\n") + "\r\n");
    return raw.ReadUntilClosed();
  }
  fs::path base;
  std::unique_ptr<server::ReferenceServer> srv;
};

TEST_F(WebBuildTest, FilesHaveTheirTypesCompressionAndCaching) {
  struct Case {
    const char* path;
    const char* accept;
    const char* type;
    const char* body;
    const char* encoding;
    const char* cache;
  };
  // An empty encoding or cache expects no such header. "gzip;q=0" refuses gzip and so gets the
  // plain file, "*" accepts it, and "GZIP" shows that case does not matter.
  const Case cases[] = {
      {"/play/", "", "text/html;charset=utf-8", "<html>", "", "no-cache"},
      {"/play/index.html", "gzip", "text/html;charset=utf-8", "<html>", "", "no-cache"},
      {"/play/sw.js", "", "text/javascript;charset=utf-8", "worker", "", "no-cache"},
      {"/play/game.js", "", "text/javascript;charset=utf-8", "js", "", ""},
      {"/play/game.wasm", "", "application/wasm", "wasm", "", ""},
      {"/play/game.wasm", "gzip, deflate, br", "application/wasm", "packed-wasm", "gzip", ""},
      {"/play/game.wasm", "br;q=1.0, gzip;q=0", "application/wasm", "wasm", "", ""},
      {"/play/game.wasm", "*", "application/wasm", "packed-wasm", "gzip", ""},
      {"/play/game.data", "GZIP", "application/octet-stream", "packed-data", "gzip", ""},
      {"/play/site.webmanifest", "", "application/manifest+json", "{}", "", ""},
      {"/play/assets/icon.png", "", "image/png", "png", "", ""},
      {"/play/style.css", "", "text/css;charset=utf-8", "css", "", ""},
      {"/play/tuning.json", "", "application/json;charset=utf-8", "[]", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " accepting " + c.accept);
    const std::string answer = Get(c.path, c.accept);
    // Fatal, so a wrong status ends the test and later rows do not run.
    ASSERT_EQ(StatusOf(answer), 200) << answer;
    EXPECT_EQ(HeaderOf(answer, "Content-Type"), c.type);
    EXPECT_EQ(BodyOf(answer), c.body);
    EXPECT_EQ(HeaderOf(answer, "Content-Encoding"), c.encoding);
    EXPECT_EQ(HeaderOf(answer, "Cache-Control"), c.cache);
    EXPECT_EQ(HeaderOf(answer, "Cross-Origin-Opener-Policy"), "same-origin");
    EXPECT_EQ(HeaderOf(answer, "Cross-Origin-Embedder-Policy"), "require-corp");
  }
  // Caches must keep the two forms apart.
  EXPECT_EQ(HeaderOf(Get("/play/game.wasm"), "Vary"), "Accept-Encoding");
}

TEST_F(WebBuildTest, OnlyFilesInsideTheFolderAreServed) {
  struct Case {
    const char* path;
    int status;
  };
  // The dotted paths would reach a file that exists beside the web folder, so their 404 is a
  // refusal, not a missing file. "/playground" shares only the prefix's letters.
  const Case cases[] = {
      {"/play", 301},
      {"/play/leak.js", 404},
      {"/play/../outside/secret.txt", 404},
      {"/play/%2e%2e/outside/secret.txt", 404},
      {"/play/game.js%00.png", 400},
      {"/play/missing.js", 404},
      {"/playground", 404},
      {"/game.js", 404},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string answer = Get(c.path);
    EXPECT_EQ(StatusOf(answer), c.status) << answer.substr(0, 200);
    // Checked apart from the status, since an error answer could still carry the file's text.
    EXPECT_EQ(answer.find("SECRET"), std::string::npos);
  }
  EXPECT_EQ(HeaderOf(Get("/play"), "Location"), "/play/");
}

}  // namespace
