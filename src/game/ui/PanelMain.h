// The heads-up display, open for the whole game on the Normal layer: joystick, money and
// prosperity counters, the settings, ranking and message buttons, the stairs and
// super-stairs buttons, the ten-floor button, the camera switch, the channel's store
// button, the debug buttons, the disaster bar whose icon slides toward the arrival, and the
// progress of the floor under construction.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/scene/Ref.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiAnimation.h"
#include "game/core/MainManager.h"
#include "game/economy/DisType.h"
#include "game/economy/MsgData.h"
#include "game/ui/BasePanel.h"

namespace game {

// One disaster icon on its way along the bar.
struct PanelDisItem {
  DisType type = DisType::A;
  float time = 0;
  double arrival = 0;  // game time at which it strikes
  engine::Ref<engine::Image> image;
  engine::GameObjectRef obj;
};

class PanelMain final : public BasePanel {
 public:
  static constexpr const char* kClassName = "PanelMain";
  PanelMain() { ABpath("Panel/PanelMain"); }

  void SwitchStaird(bool showStairs, bool showSuperStairs);
  void BeginDis(DisType type, float seconds);
  void SwitchMsgAnim(bool on);
  void SetMsgNum(int count);

  const std::vector<PanelDisItem>& disItems() const { return m_listDisItem; }
  // The countdown text of a disaster due in `seconds`: m:ss, whole seconds rounded up.
  static std::string CountdownText(double seconds);
  // Appends whole seconds as minutes and two-digit seconds ("1:05").
  static void AppendCountdown(std::string& text, long long seconds);
  // The toast of a strike that broke floors first..last (1-based) of a kind.
  static std::string StrikeText(DisType type, int first, int last);
  engine::Vector3 cameraOffset() const { return curOffset; }

  // Shows the bricks laid on the floor under construction (when the floor announces them).
  void RefreshProgress();

 protected:
  void OnInit() override;
  void AddEvent() override;
  void RemoveAtAllImpl() override;
  void OnLanguageImpl() override;

 private:
  void LoadDisasterTextures();
  void OnStairs();
  void RideStairsFast();
  void OnCameraSwitch();
  void SwitchEffect(DisType type, bool on);
  void OnMoneyChange(const std::string& text);
  void OnParameter1Change(std::int32_t value);
  void FitRocker();
  static float PixelsPerUnit();
  void RefreshDisaster();
  void OnGameMessage(MessageType type, MessagePtr msg);
  void ShowStrike(const MsgData& damage);

  engine::GameObjectRef m_goRocker;
  engine::Ref<engine::Button> m_btnSetting, m_btnRanking, m_btnMsg, m_btnStairs, m_btnSuperStairs, m_btnMoney,
      BtnResetFloor, BtnRemoveAtAll, m_btnSwitch, m_btnTen, m_btnVantor;
  engine::Ref<engine::UiAnimation> m_animMsg;
  engine::GameObjectRef m_objMsgRed;
  engine::Ref<engine::Text> m_txtMoney, m_txtFlourish, m_txtProgress;
  int m_shownBricks = -1;
  engine::Ref<engine::InputField> m_field;
  engine::GameObjectRef m_tranDisaster, m_objDisasterBar;
  engine::Ref<engine::Text> m_txtDisCount;
  int m_shownCountdown = -2;
  engine::Ref<engine::Image> m_rawCur;
  engine::GameObjectRef m_objDisasterA, m_objDisasterB, m_objDisasterD;
  std::vector<PanelDisItem> m_listDisItem;
  DelayRef m_strDis;
  engine::Vector3 curOffset{0, 0, 0};
};

}  // namespace game
