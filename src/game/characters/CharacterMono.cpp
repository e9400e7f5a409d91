/*
 * Picks the stored callback that matches the touched zone's tag and runs it; callbacks left unset
 * and unknown tags do nothing.
 */
#include "game/characters/CharacterMono.h"

namespace game {
namespace {
void Call(const CharacterMono::Action& a) {
  if (a) a();
}
}  // namespace

void CharacterMono::OnTriggerEnter(const engine::TriggerContact& c) {
  if (c.tag == "GetPoint") {
    Call(actionInGetPoint);
  } else if (c.tag == "Brick") {
    if (actionInFloor) actionInFloor(c.object.Get());
  } else if (c.tag == "Stairs") {
    Call(actionInStairs);
  } else if (c.tag == "Shop") {
    Call(actionInShop);
  }
}

// A brick reports no exit, since its contact matters only on entry.
void CharacterMono::OnTriggerExit(const engine::TriggerContact& c) {
  if (c.tag == "GetPoint") {
    Call(actionOutGetPoint);
  } else if (c.tag == "Stairs") {
    Call(actionOutStairs);
  } else if (c.tag == "Shop") {
    Call(actionOutShop);
  }
}

}  // namespace game
