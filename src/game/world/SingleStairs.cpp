/*
 * Carries a figure along the staircase as a chain of tweens, each started by the completion of the
 * one before. InStairs picks the time per floor and the direction; a climb goes through
 * ClimbUpFrom to ArriveTop, a descent ends in DescendFinish. The caller's complete callback is
 * moved from link to link and called at the end. The figure's curTween holds the running ride,
 * which is how a new request for the builder finds it and hands over to InStairsChange. Each
 * callback checks the life token before it touches the staircase.
 */
#include "game/world/SingleStairs.h"

#include <memory>

#include "engine/core/Engine.h"
#include "game/characters/CharacterBase.h"
#include "game/core/CommonHandle.h"
#include "game/core/MainManager.h"

namespace game {
namespace {

constexpr float kStepTime = 0.1f;
// Time per floor, used in place of StairsTime: 50 floors take 1.0. kStepTime is the time of a
// whole short step.
constexpr float kSuperSpeedTime = 0.02f;

bool IsBuilder(const CharacterBase* c) { return c == MainManager::Instance().GetPlayer(); }

// Starts the move and returns its handle; callers store it in curTween where a later InStairs has
// to find the ride.
engine::Tween MoveTo(CharacterBase* c, engine::Vector3 to, float time, engine::Ease ease) {
  return engine::Engine::Get().tweens().Move(*c->GetTran(), to, time).SetEase(ease);
}

}  // namespace

engine::Vector3 SingleStairs::Foot() { return CommonHandle::v3Stairs; }

engine::Vector3 SingleStairs::Top(int level) {
  engine::Vector3 v = CommonHandle::v3Stairs;
  v.y = CommonHandle::SingleFloorHeight * static_cast<float>(level);
  return v;
}

// v3rootStairs gives a position on the ground plane: its y becomes the world z, and the height
// comes from level.
engine::Vector3 SingleStairs::RoofPoint(int level) {
  return {CommonHandle::v3rootStairs.x, CommonHandle::SingleFloorHeight * static_cast<float>(level),
          CommonHandle::v3rootStairs.y};
}

void SingleStairs::InStairs(CharacterBase* player, bool GoUp, bool SuperSpeed, std::function<void()> complete) {
  MainManager& hub = MainManager::Instance();
  // These returns do not call complete, so a caller cannot count on the callback when the tower
  // has no floors.
  if (!player || !player->GetTran() || hub.GetLevel() == 0) return;
  const float t = SuperSpeed ? kSuperSpeedTime : MainManager::Instance().StairsTime();
  if (IsBuilder(player)) {
    hub.SeedMessage(MessageType::InStairs);
    if (player->curTween.IsActive()) {
      // Pausing keeps the old ride from pulling the figure alongside the new one. The new ride
      // starts where the figure is, without the short step to the foot or the top.
      player->curTween.Pause();
      player->curTween = engine::Tween();
      InStairsChange(player, GoUp, t, std::move(complete));
      return;
    }
  }
  // The ride moves the figure; its walking velocity must not carry it on afterwards.
  player->StopBody();
  if (GoUp) {
    // The level at the start travels with the ride, so that ArriveTop can tell whether the tower
    // changed meanwhile.
    const int c = hub.GetLevel();
    player->IsStairsing = CharaState::floor1StairsUp;
    player->PlayerAnim(AnimType::ClimbUp);
    player->GetTran()->SetRotation(engine::Quaternion::Identity());
    player->curTween = MoveTo(player, Foot(), kStepTime, engine::kDefaultEase)
                           .OnComplete([this, alive = life_.watch(), player, t, c, complete = std::move(complete)]() mutable {
                             if (!alive) return;
                             ClimbUpFrom(player, t, c, std::move(complete));
                           });
  } else {
    player->IsStairsing = CharaState::roofReadyStairs;
    player->GetTran()->SetRotation(engine::Quaternion::Identity());
    player->PlayerAnim(AnimType::ClimbDown);
    player->curTween = MoveTo(player, Top(hub.GetLevel()), kStepTime, engine::kDefaultEase)
                           .OnComplete([this, alive = life_.watch(), player, t, complete = std::move(complete)]() mutable {
                             if (!alive) return;
                             // Read after the step, so a floor added during it counts in the
                             // ride's time.
                             const int level = MainManager::Instance().GetLevel();
                             player->curTween =
                                 MoveTo(player, Foot(), t * static_cast<float>(level), engine::Ease::Linear)
                                     .OnComplete([this, alive, player, complete = std::move(complete)]() mutable {
                                       if (!alive) return;
                                       DescendFinish(player, std::move(complete));
                                     });
                           });
  }
}

// The ride takes t for each of c floors at constant speed: t = 0.5 and c = 10 take 5. A re-routed
// figure gets the same duration from any height, so one already halfway up moves at half the
// speed.
void SingleStairs::ClimbUpFrom(CharacterBase* player, float t, int c, std::function<void()> complete) {
  player->curTween = MoveTo(player, Top(c), t * static_cast<float>(c), engine::Ease::Linear)
                         .OnComplete([this, alive = life_.watch(), player, t, c, complete = std::move(complete)]() mutable {
                           if (!alive) return;
                           ArriveTop(player, t, c, std::move(complete));
                         });
}

void SingleStairs::ArriveTop(CharacterBase* player, float t, int c, std::function<void()> complete) {
  MainManager& hub = MainManager::Instance();
  const int L = hub.GetLevel();
  if (L == c) {
    // This step is not kept in curTween: the figure counts as arrived at once, and StairsMoveOver
    // and complete run while it still moves onto the roof.
    MoveTo(player, RoofPoint(L), kStepTime, engine::kDefaultEase);
    player->IsStairsing = CharaState::StairsUpFinish;
    player->PlayerAnim(AnimType::Idle);
    player->StairsMoveOver();
    // Cleared before complete runs, so a ride started by that callback keeps its own curTween.
    player->curTween = engine::Tween();
    if (complete) complete();
  } else {
    // The tower grew during the climb: ride on to the new roof.
    player->IsStairsing = CharaState::StairsUpFinish;
    // Only the added floors are timed: from 10 to 12 with t = 0.5 takes 1.
    player->curTween =
        MoveTo(player, Top(L), t * static_cast<float>(L - c), engine::Ease::Linear)
            .OnComplete([this, alive = life_.watch(), player, L, complete = std::move(complete)]() mutable {
              if (!alive) return;
              player->curTween = MoveTo(player, RoofPoint(L), kStepTime, engine::kDefaultEase)
                                     .OnComplete([this, alive, player, L, complete = std::move(complete)] {
                                       if (!alive) return;
                                       // The level may have changed again during the second ride.
                                       // There is no third one: FloorChange puts the figure
                                       // straight at the current top.
                                       if (MainManager::Instance().GetLevel() == L) {
                                         player->PlayerAnim(AnimType::Idle);
                                         player->StairsMoveOver();
                                       } else {
                                         FloorChange(player, L);
                                       }
                                       player->curTween = engine::Tween();
                                       if (complete) complete();
                                     });
            });
  }
  // Goes out when the first ride ends: after complete if the level matched, while the extra ride
  // is still running if it did not.
  if (IsBuilder(player)) hub.SeedMessage(MessageType::OutStairs);
}

// Common end of a normal and a re-routed descent. The builder's message goes out before complete
// here, unlike at the end of a climb that found its level unchanged.
void SingleStairs::DescendFinish(CharacterBase* player, std::function<void()> complete) {
  player->PlayerAnim(AnimType::Idle);
  player->IsStairsing = CharaState::StairsDown;
  player->StairsMoveOver();
  player->curTween = engine::Tween();
  if (IsBuilder(player)) MainManager::Instance().SeedMessage(MessageType::OutStairs);
  if (complete) complete();
}

// Reached from InStairs for the builder only, after the old tween is dropped. State and animation
// are set anew because the direction may have reversed.
void SingleStairs::InStairsChange(CharacterBase* player, bool GoUp, float t, std::function<void()> complete) {
  player->StopBody();
  const int level = MainManager::Instance().GetLevel();
  player->GetTran()->SetRotation(engine::Quaternion::Identity());
  if (GoUp) {
    player->IsStairsing = CharaState::floor1StairsUp;
    player->PlayerAnim(AnimType::ClimbUp);
    ClimbUpFrom(player, t, level, std::move(complete));
  } else {
    player->IsStairsing = CharaState::roofReadyStairs;
    player->PlayerAnim(AnimType::ClimbDown);
    // Timed for the full height of the tower, wherever on the stairs the figure was caught.
    player->curTween = MoveTo(player, Foot(), t * static_cast<float>(level), engine::Ease::Linear)
                           .OnComplete([this, alive = life_.watch(), player, complete = std::move(complete)]() mutable {
                             if (!alive) return;
                             DescendFinish(player, std::move(complete));
                           });
  }
}

// Ignores the level passed in and reads the current one, so the figure stands at today's top. It
// is placed at Top, on the staircase line, not at RoofPoint.
void SingleStairs::FloorChange(CharacterBase* player, int) {
  player->GetTran()->SetPosition(Top(MainManager::Instance().GetLevel()));
  player->IsStairsing = CharaState::StairsUpFinish;
  player->PlayerAnim(AnimType::Idle);
  player->StairsMoveOver();
}

}  // namespace game
