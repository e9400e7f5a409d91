// A new player's nickname in the real window: the game started in English or in Chinese
// registers with the reference gateway (in-process) and is named in that language.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <string>

#include "WindowDriver.h"
#include "app/server/ReferenceServer.h"
#include "support/TempDir.h"

namespace {

using testing_support::GameWindow;

// The name the gateway gave the game's player (the first players of a fresh store).
std::string RegisteredName(server::ReferenceServer& srv) {
  for (std::int64_t id = 1; id <= 4; ++id) {
    const std::optional<server::Player> p = srv.store().FindPlayer(server::Realm::Gateway, id);
    if (p && p->name) return *p->name;
  }
  return {};
}

TEST(NicknameInTheWindow, ANewPlayerIsNamedInTheLanguageOfTheGame) {
  testing_support::PrivateXServer display;
  if (const auto why = testing_support::NoXServer()) GTEST_SKIP() << *why;
  struct Case {
    const char* lang;
    bool ascii;
  };
  for (const Case c : {Case{"en", true}, Case{"zh", false}}) {
    SCOPED_TRACE(c.lang);
    server::ReferenceServer srv{server::ServerSettings{}};
    ASSERT_TRUE(srv.Start()) << srv.error();
    testing_support::TempDir dir;
    GameWindow game(dir.path() / "data", dir.path() / "config");
    game.WriteConfig(srv.baseUrl());
    game.Launch({"--hot-update", "skip", "--lang", c.lang});
    ASSERT_TRUE(game.WaitForWindow()) << game.log();
    ASSERT_TRUE(game.Poll(30, [&] { return !RegisteredName(srv).empty(); })) << game.log();
    const std::string name = RegisteredName(srv);
    const bool ascii = std::all_of(name.begin(), name.end(), [](unsigned char ch) { return std::isalnum(ch) != 0; });
    EXPECT_EQ(ascii, c.ascii) << name;
    EXPECT_EQ(game.Quit(), 0) << game.log();
  }
}

}  // namespace
