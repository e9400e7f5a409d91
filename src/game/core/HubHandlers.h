// The game's handlers as the hub's front reaches them: the session creates and owns them,
// and hands the hub this view, so the foundation forwards without knowing the handlers.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/scene/GameObject.h"
#include "game/core/InMapParent.h"

namespace game {

// Declarations are enough here because the interface handles these types through pointers, so
// including it does not pull in the handlers' headers.
class MainMono;
class MousePosHandle;
class CustomsHandle;
class PlayerHandle;
class MapHandle;
class AIHandle;
class DisasterHandle;
class TipsMsgHandle;
class ClientModel;
class SkyHandle;
class CharacterBase;
struct BrickData;
class MsgData;

// MainManager keeps a plain pointer to this view and does not delete it, so the object must stay
// alive until the hub has been disposed or given another pointer.
class HubHandlers {
 public:
  virtual ~HubHandlers() = default;

  // Creates the handlers in their fixed order; Dispose takes them down (again is harmless).
  virtual void Create(MainMono* com) = 0;
  virtual void Dispose() = 0;

  // The hub passes these pointers on unchanged and returns nullptr itself while it has no view, so
  // code asking through the hub must allow for null.
  virtual MousePosHandle* GetMousePosHandle() const = 0;
  virtual CustomsHandle* GetCustomsHandle() const = 0;
  virtual PlayerHandle* GetPlayerHandle() const = 0;
  virtual MapHandle* GetMapHandle() const = 0;
  virtual AIHandle* GetAIHandle() const = 0;
  virtual DisasterHandle* GetDisasterHandle() const = 0;
  virtual TipsMsgHandle* GetTipsMsgHandle() const = 0;
  virtual ClientModel* GetClientModel() const = 0;
  virtual SkyHandle* GetSkyHandle() const = 0;

  virtual void EnterGame() = 0;
  virtual void ExitGame() = 0;
  // The hub unloads unused assets as soon as this returns, so references dropped here are already
  // gone when that happens.
  virtual void RemoveAtAll() = 0;
  virtual int GetLevel() const = 0;
  virtual const BrickData* GetEmptyBrick() const = 0;
  virtual void TriBrick(engine::GameObject* playerBrick, engine::GameObject* floorBrick) = 0;
  // The hub's own InStairs defaults complete to an empty function, so an implementation must test
  // it before calling; calling an empty std::function throws.
  virtual void InStairs(CharacterBase* chara, bool goUp, bool superSpeed, std::function<void()> complete) = 0;
  virtual int RarningsCount(int curLevel) const = 0;
  virtual void CountScience(const std::string& keyName, int level) = 0;
  // For these three tuning values the hub substitutes the origin constants of CommonHandle, not
  // zero, while it has no view.
  virtual float StairsTime() const = 0;
  virtual float DefenseScale() const = 0;
  virtual float EarningsScale() const = 0;
  virtual engine::Vector3 GetBrickPointPos() const = 0;
  virtual engine::Vector3 GetFloorStairsPos() const = 0;
  virtual engine::Vector3 GetFloorRoofPos() const = 0;
  virtual engine::GameObject* GetMapObject() const = 0;
  virtual void SetParent2Map(InMapParent type, engine::Transform* tran) = 0;
  virtual void SwitchFixed(bool bo) = 0;
  virtual void RefreshTenFloor() = 0;
  virtual void RefreshAIData(const std::string& keyName, int level) = 0;
  // The vector is the caller's own, but its elements are shared: adding or removing entries leaves
  // the source list alone, while editing a message is seen by everyone holding it.
  virtual std::vector<std::shared_ptr<MsgData>> GetMsgDta() const = 0;
  virtual void PlayerMove(engine::Vector3 v3) = 0;
  virtual CharacterBase* GetPlayer() const = 0;
  virtual void CloseArrow() = 0;
};

}  // namespace game
