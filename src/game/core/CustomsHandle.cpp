/*
 * Forwards entering, leaving and clearing the game to the SingleLevelHandle that Init creates;
 * until Init has run, those three calls do nothing.
 */
#include "game/core/CustomsHandle.h"

#include "engine/core/Engine.h"

namespace game {

void CustomsHandle::Init() {
  SLH = std::make_unique<SingleLevelHandle>();
  SLH->Init();
  SLH->SetCom(Com);
}

void CustomsHandle::EnterGame() {
  if (SLH) SLH->EnterGame();
}

void CustomsHandle::ExitGame() {
  if (SLH) SLH->ExitGame();
}

void CustomsHandle::RemoveAtAll() {
  if (SLH) SLH->RemoveAtAll();
}

void CustomsHandle::Reset() { engine::Engine::Get().store().SetInt("CurLevel", 0); }

}  // namespace game
