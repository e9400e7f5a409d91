// The game's handlers (pointer, levels, builder, map, workers, disasters, messages,
// customers, sky), created in their fixed order and owned here; the hub forwards to them.
#pragma once

#include <memory>

#include "game/core/HubHandlers.h"

namespace game {

// Sole owner of the handlers, reached through the HubHandlers interface. An object starts empty:
// Create fills it, Dispose empties it again, and the destructor disposes of whatever is left. The
// calls may be made in either state, since each checks its handler first.
class GameHandlers final : public HubHandlers {
 public:
  GameHandlers();
  ~GameHandlers() override;
  // Copying is ruled out because each handler has one owner; declaring these also keeps the
  // compiler from generating moves.
  GameHandlers(const GameHandlers&) = delete;
  GameHandlers& operator=(const GameHandlers&) = delete;

  void Create(MainMono* com) override;
  void Dispose() override;

  // These getters lend plain pointers and keep ownership. They return null until Create has
  // reached the handler in question and again after Dispose, so a pointer must not be kept beyond
  // that.
  MousePosHandle* GetMousePosHandle() const override { return Mph.get(); }
  CustomsHandle* GetCustomsHandle() const override { return CH.get(); }
  PlayerHandle* GetPlayerHandle() const override { return PH.get(); }
  MapHandle* GetMapHandle() const override { return MH.get(); }
  AIHandle* GetAIHandle() const override { return AH.get(); }
  DisasterHandle* GetDisasterHandle() const override { return DH.get(); }
  TipsMsgHandle* GetTipsMsgHandle() const override { return TipsH.get(); }
  ClientModel* GetClientModel() const override { return ClientH.get(); }
  SkyHandle* GetSkyHandle() const override { return SkyH.get(); }

  void EnterGame() override;
  void ExitGame() override;
  void RemoveAtAll() override;
  int GetLevel() const override;
  // Null when there is no map handler.
  const BrickData* GetEmptyBrick() const override;
  void TriBrick(engine::GameObject* playerBrick, engine::GameObject* floorBrick) override;
  void InStairs(CharacterBase* chara, bool goUp, bool superSpeed, std::function<void()> complete) override;
  int RarningsCount(int curLevel) const override;
  void CountScience(const std::string& keyName, int level) override;
  float StairsTime() const override;
  float DefenseScale() const override;
  float EarningsScale() const override;
  engine::Vector3 GetBrickPointPos() const override;
  engine::Vector3 GetFloorStairsPos() const override;
  engine::Vector3 GetFloorRoofPos() const override;
  engine::GameObject* GetMapObject() const override;
  void SetParent2Map(InMapParent type, engine::Transform* tran) override;
  void SwitchFixed(bool bo) override;
  void RefreshTenFloor() override;
  void RefreshAIData(const std::string& keyName, int level) override;
  std::vector<std::shared_ptr<MsgData>> GetMsgDta() const override;
  void PlayerMove(engine::Vector3 v3) override;
  CharacterBase* GetPlayer() const override;
  void CloseArrow() override;

 private:
  // Declared in the order Create fills them. Members are destroyed in reverse order of
  // declaration, which matches Dispose; keep the three in step when adding a handler.
  std::unique_ptr<MousePosHandle> Mph;
  std::unique_ptr<CustomsHandle> CH;
  std::unique_ptr<PlayerHandle> PH;
  std::unique_ptr<MapHandle> MH;
  std::unique_ptr<AIHandle> AH;
  std::unique_ptr<DisasterHandle> DH;
  std::unique_ptr<TipsMsgHandle> TipsH;
  std::unique_ptr<ClientModel> ClientH;
  std::unique_ptr<SkyHandle> SkyH;
};

}  // namespace game
