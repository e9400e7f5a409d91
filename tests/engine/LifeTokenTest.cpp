// The lifetime token: watches end with their owner, a renewal or an end, copies are other
// owners, and a callback that outlives its owner does nothing.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/LifeToken.h"

namespace {

using engine::LifeToken;

TEST(LifeToken, AWatchReadsGoneOnceItsTermEnds) {
  struct Case {
    const char* name;
    std::function<void(std::optional<LifeToken>&)> act;
    bool oldWatchAlive;
    bool newWatchAlive;  // a watch taken after the act, while the owner still has a token
  };
  const std::vector<Case> cases = {
      {"nothing happens", [](std::optional<LifeToken>&) {}, true, true},
      {"the owner goes", [](std::optional<LifeToken>& t) { t.reset(); }, false, false},
      {"renewed", [](std::optional<LifeToken>& t) { t->Renew(); }, false, true},
      {"ended", [](std::optional<LifeToken>& t) { t->End(); }, false, false},
      {"copied from", [](std::optional<LifeToken>& t) { LifeToken copy(*t); }, true, true},
      {"assigned over", [](std::optional<LifeToken>& t) { *t = LifeToken(); }, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<LifeToken> token(std::in_place);
    const LifeToken::Watch before = token->watch();
    c.act(token);
    EXPECT_EQ(before.alive(), c.oldWatchAlive);
    const LifeToken::Watch after = token ? token->watch() : LifeToken::Watch();
    EXPECT_EQ(static_cast<bool>(after), c.newWatchAlive);
  }
  EXPECT_FALSE(LifeToken::Watch().alive());  // a watch of nothing
}

TEST(LifeToken, ACopyIsAnotherOwner) {
  auto original = std::make_unique<LifeToken>();
  auto copy = std::make_unique<LifeToken>(*original);
  const LifeToken::Watch ofOriginal = original->watch();
  const LifeToken::Watch ofCopy = copy->watch();
  copy.reset();
  EXPECT_TRUE(ofOriginal.alive());
  EXPECT_FALSE(ofCopy.alive());
  LifeToken moved(std::move(*original));
  original.reset();
  EXPECT_FALSE(ofOriginal.alive());  // the moved-to object is not the one the callback knew
}

// An owner that hands its own address to a tween, as the game's handlers do.
struct Owner {
  int landed = 0;
  LifeToken life;
  void Send(engine::Tweens& tweens, engine::Transform& box, int& calls) {
    tweens.Move(box, {1, 0, 0}, 0.5f).OnComplete([this, alive = life.watch(), &calls] {
      ++calls;
      if (!alive) return;
      ++landed;  // a use after free, were it not checked
    });
  }
};

TEST(LifeToken, ACallbackFiredAfterItsOwnerDiedDoesNothing) {
  engine::Engine e;
  engine::GameObject& box = e.scene().CreateObject("Box");
  int calls = 0;
  auto staying = std::make_unique<Owner>();
  auto going = std::make_unique<Owner>();
  staying->Send(e.tweens(), box.transform(), calls);
  going->Send(e.tweens(), box.transform(), calls);
  going.reset();
  for (int i = 0; i < 10; ++i) e.StepFrame(0.1);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(staying->landed, 1);
}

TEST(LifeToken, AGuardedFunctionRunsOnlyWhileItsOwnerLives) {
  auto token = std::make_unique<LifeToken>();
  std::vector<int> seen;
  const std::function<void(int)> guarded = token->Guard([&](int v) { seen.push_back(v); });
  guarded(1);
  token->Renew();
  guarded(2);
  const std::function<void(int)> again = token->Guard([&](int v) { seen.push_back(v); });
  again(3);
  token.reset();
  again(4);
  EXPECT_EQ(seen, (std::vector<int>{1, 3}));
}

}  // namespace
