/*
 * Keeps the HUD in step with the game. OnInit finds the nodes and fills the first texts; AddEvent
 * ties the buttons to their actions and subscribes to money, prosperity, game messages and late
 * updates. BeginDis puts a coming disaster on the bar, RefreshDisaster counts down to the nearest
 * one from the same list, and the end of the icon's tween shows the strike. The brick count and
 * the countdown remember the number last shown, so their texts are rewritten only on a change.
 * RemoveAtAllImpl has to undo each subscription that AddEvent makes.
 */
#include "game/ui/PanelMain.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GameSeams.h"
#include "game/characters/CharacterBase.h"
#include "game/characters/RockerListener.h"
#include "game/core/CommonHandle.h"
#include "game/core/MainManager.h"
#include "game/core/MainMono.h"
#include "game/core/Texts.h"
#include "game/economy/DataManager.h"
#include "game/platform/QuGame.h"
#include "game/presentation/ToolsManager.h"
#include "game/ui/PanelGameSetting.h"
#include "game/ui/PanelMessage.h"
#include "game/ui/PanelRanking.h"
#include "game/ui/UIManager.h"
#include "game/world/MapHandle.h"
#include "game/world/SingleFloor.h"

namespace game {

void PanelMain::OnInit() {
  m_goRocker = FindObj("Panel/Rocker");
  m_btnSetting = Find<engine::Button>("Panel/btnSetting");
  m_btnRanking = Find<engine::Button>("Panel/btnRanking");
  m_btnMsg = Find<engine::Button>("Panel/btnMessage");
  m_animMsg = Find<engine::UiAnimation>("Panel/btnMessage");
  m_objMsgRed = FindObj("Panel/btnMessage/Red");
  m_btnStairs = Find<engine::Button>("Panel/btnStairs");
  m_btnSuperStairs = Find<engine::Button>("Panel/btnSuperStairs");
  m_txtMoney = Find<engine::Text>("Panel/MoneyLabel/Text");
  m_txtFlourish = Find<engine::Text>("Panel/FlourishLabel/Text");
  m_txtProgress = Find<engine::Text>("Panel/FloorProgress/Text");
  m_btnMoney = Find<engine::Button>("Panel/BtnMoney");
  BtnResetFloor = Find<engine::Button>("Panel/BtnResetFloor");
  BtnRemoveAtAll = Find<engine::Button>("Panel/BtnDeleteAtAll");
  m_btnSwitch = Find<engine::Button>("Panel/BtnCamvas");
  m_btnTen = Find<engine::Button>("Panel/btnTen");
  m_btnVantor = Find<engine::Button>("Panel/btnVantor");
  m_field = Find<engine::InputField>("Panel/InputField");
  m_tranDisaster = FindObj("Panel/Disaster/Group");
  m_objDisasterBar = FindObj("Panel/Disaster");
  m_txtDisCount = Find<engine::Text>("Panel/Disaster/Count");
  m_rawCur = Find<engine::Image>("Panel/Disaster/CurDis");
  m_objDisasterA = FindObj("Panel/DisasterA");
  m_objDisasterB = FindObj("Panel/DisasterB");
  m_objDisasterD = FindObj("Panel/DisasterD");

  // The test buttons and their input field only in a debug run.
  for (engine::GameObject* g : {FindObj("Panel/BtnMoney"), FindObj("Panel/BtnResetFloor"),
                                FindObj("Panel/BtnDeleteAtAll"), FindObj("Panel/InputField")}) {
    if (g) g->SetActive(GameSeams::Current().debugKeys);
  }

  if (engine::GameObject* rocker = m_goRocker.Get()) {
    // The base's rest place, from canvas units into the pixels the joystick works in.
    FitRocker();
    const float s = PixelsPerUnit();
    if (engine::Transform* out = rocker->transform().Find("OutImg")) {
      // FitRocker scales the rocker node by 1/s, so a position inside it has to grow by s to stay
      // at the same place on screen: at s = 1.5, (200, 150) becomes (300, 225). This is done once
      // here, while the scales are set again in each late update.
      if (auto* rt = out->gameObject().GetComponent<engine::RectTransform>()) rt->SetAnchoredPosition(rt->anchoredPosition() * s);
    }
    auto& listener = ToolsManager::Instance().GetOrAddComponent<RockerListener>(*rocker);
    // The joystick only reports a direction; moving the player is left to the hub.
    listener.Init(m_myTran, [](float x, float y, float z) { MainManager::Instance().PlayerMove({x, y, z}); });
  }
  DataManager& data = DataManager::Instance();
  if (engine::Text* t = m_txtMoney.Get()) t->text = data.GetStrGold();
  if (engine::Text* t = m_txtFlourish.Get()) t->text = data.GetStrParameter1();
  LoadDisasterTextures();
  // The red mark starts from the messages already waiting, not from zero.
  SetMsgNum(static_cast<int>(MainManager::Instance().GetMsgDta().size()));
  // For the first second the button keeps the state it was loaded with; then the platform's name
  // decides whether it shows.
  Delay(1.0f, [this] {
    engine::Button* store = m_btnVantor.Get();
    if (!store) return;
    const std::string name = QuGame::GetPlatformName();
    store->gameObject().SetActive(name == "vantorAd" || name == "vantorAStoreAd");
  });
}

// Bricks laid of the floor under construction, written when the count changes.
void PanelMain::RefreshProgress() {
  const MapHandle* map = MainManager::Instance().GetMapHandle();
  const SingleFloor* floor = map ? map->GetFloor() : nullptr;
  engine::Text* t = m_txtProgress.Get();
  // With no floor under construction the old text stays, and m_shownBricks is left alone so that
  // the next real count is still compared with what is on screen.
  if (!floor || !t) return;
  const int laid = floor->FinishedBricks();
  if (laid == m_shownBricks) return;
  m_shownBricks = laid;
  // Rewritten in place: a brick is laid every few frames while the workers build.
  static const std::string kOfAll = "/" + std::to_string(SingleFloor::kAllSlots);
  // Sixteen characters hold any 32-bit int, sign included. std::to_chars writes no end mark, so
  // the pointer it returns tells assign where the digits stop.
  char digits[16];
  t->text.assign(digits, std::to_chars(digits, digits + sizeof digits, laid).ptr);
  t->text += kOfAll;
}

// The disaster bar shows from the level the first disaster can come at (or while one is
// on its way), with the time left until the nearest one strikes.
void PanelMain::RefreshDisaster() {
  engine::GameObject* bar = m_objDisasterBar.Get();
  if (!bar) return;
  // Cheapest first: this runs in every frame.
  bool show = !m_listDisItem.empty() || MainManager::Instance().GetLevel() >= CommonHandle::DisBeginA;
  // The list is empty once the last icon has arrived, but its picture stays up for 5 s more. This
  // test keeps the bar visible for that time even below the starting level.
  if (!show) {
    const engine::Image* arrived = m_rawCur.Get();
    show = arrived && arrived->gameObject().activeSelf();
  }
  if (bar->activeSelf() != show) bar->SetActive(show);
  // -1 stands for nothing on its way, which differs from 0, a disaster striking now.
  int left = -1;
  if (!m_listDisItem.empty()) {
    double next = m_listDisItem.front().arrival;
    // The list is in order of announcement, not of arrival: one announced later with a shorter
    // time can strike first, so all entries are compared.
    for (const PanelDisItem& d : m_listDisItem) next = std::min(next, d.arrival);
    // Rounded up, so 4.2 s left reads as 5 and 0 appears only when the time is up. The max keeps a
    // late frame from giving a negative count.
    left = static_cast<int>(std::ceil(std::max(0.0, next - engine::Engine::Get().time().time)));
  }
  if (left == m_shownCountdown) return;
  m_shownCountdown = left;
  // For -1 the text is cleared and nothing is appended.
  if (engine::Text* t = m_txtDisCount.Get()) {
    t->text.clear();
    if (left >= 0) AppendCountdown(t->text, left);
  }
}

// Minutes stand without padding and seconds always take two digits: 125 gives "2:05". The count
// must not be negative, or the digit sums would leave the range '0' to '9'; both callers see to
// that.
void PanelMain::AppendCountdown(std::string& text, long long s) {
  // Written in place: the HUD rewrites it every second of the run.
  const long long sec = s % 60;
  char minutes[24];
  const auto end = std::to_chars(minutes, minutes + sizeof minutes, s / 60).ptr;
  text.append(minutes, end);
  text += ':';
  text += static_cast<char>('0' + sec / 10);
  text += static_cast<char>('0' + sec % 10);
}

// Rounds up as the bar does, so 59.2 s gives "1:00", and a negative time gives "0:00".
std::string PanelMain::CountdownText(double seconds) {
  std::string text;
  AppendCountdown(text, static_cast<long long>(std::ceil(std::max(0.0, seconds))));
  return text;
}

// Uses the one-floor text when the range holds a single floor, and names both ends otherwise.
std::string PanelMain::StrikeText(DisType type, int first, int last) {
  const std::string name = Tx(std::string("disaster.") + DisTypeName(type));
  if (first >= last) return TxFormat("hud.struckOne", {name, std::to_string(last)});
  return TxFormat("hud.struck", {name, std::to_string(first), std::to_string(last)});
}

// Only a damage message that broke at least one floor passes. The cast gives null for a message of
// another class, and ShowStrike relies on a count above 0 to get a range that is not empty.
void PanelMain::OnGameMessage(MessageType type, MessagePtr msg) {
  if (type != MessageType::Broken) return;
  const auto* damage = dynamic_cast<const MsgData*>(msg.get());
  if (damage && damage->Type == MsgType::MsgA && damage->Broken > 0) ShowStrike(*damage);
}

// A strike is seen when it happens: a toast naming the disaster and the floors, and a
// flash with falling debris on each floor that broke (the disaster's sound plays with it).
void PanelMain::ShowStrike(const MsgData& damage) {
  // MsgNum2 is the highest floor hit and the range reaches down from it: 10 with 3 broken gives
  // floors 8 to 10.
  const int last = damage.MsgNum2, first = damage.MsgNum2 - damage.Broken + 1;
  UIManager::Instance().ShowTips(StrikeText(damage.Icon, first, last));
  ToolsManager& tools = ToolsManager::Instance();
  engine::Tweens& tweens = engine::Engine::Get().tweens();
  // A few floors are enough to see it; a long strike shows its top ones.
  constexpr int kShownFloors = 8;
  // A strike on floors 1 to 20 starts the loop at 13, and one on floors 8 to 10 starts at 8.
  for (int n = std::max(first, last - kShownFloors + 1); n <= last; ++n) {
    // Floors count from 1, so floor n has its middle at n - 0.5 heights: floor 3 lies at 2.5.
    const float y = CommonHandle::SingleFloorHeight * (static_cast<float>(n) - 0.5f);
    const engine::Vector3 at{7.5f, y, 5.5f};
    engine::GameObject* fx = tools.ShowEffect("FloorStruck", at, {}, 0);
    if (!fx) continue;
    // Its tween's end takes it away: no timed call and nothing drawn from the game's random
    // source, so a seeded run plays the same game with or without it.
    const engine::GameObjectRef ref(fx);
    tweens.Scale(fx->transform(), {1.15f, 0.6f, 1.15f}, 1.6f);
    // The callback holds a ref and not the bare pointer, as the object or the tools may be gone
    // before 1.6 s have passed. Scale and move last equally long, so hiding it at the end of the
    // move cuts neither short.
    tweens.Move(fx->transform(), at + engine::Vector3{0, -2.5f, 0}, 1.6f).SetEase(engine::Ease::Linear).OnComplete([ref] {
      if (engine::GameObject* g = ref.Get(); g && ToolsManager::HasInstance()) ToolsManager::Instance().HideEffect(g);
    });
  }
}

// Fills three lists with one picture for each of four disaster types. The place in a list is the
// type's number, which BeginDis uses as index, so the push order must follow the enum. Clearing
// first keeps a second HUD from adding the pictures twice.
void PanelMain::LoadDisasterTextures() {
  MainManager& hub = MainManager::Instance();
  ToolsManager& tools = ToolsManager::Instance();
  std::vector<std::shared_ptr<engine::Texture>>* lists[] = {&hub.m_listDisTex1, &hub.m_listDisTex2, &hub.m_listDisTex3};
  for (int k = 0; k < 3; ++k) {
    lists[k]->clear();
    for (int t = 0; t < 4; ++t) {
      lists[k]->push_back(tools.ResourcesLoadTexture(std::string("Panel/Disaster/") +
                                                     DisTypeName(static_cast<DisType>(t)) + std::to_string(k + 1)));
    }
  }
}

void PanelMain::AddEvent() {
  Bind(m_btnSetting.Get(), [] {
    ToolsManager::Instance().PlayAudio(0);
    UIManager::Instance().ShowPanel<PanelGameSetting>(panelLevel::Window);
  });
  Bind(m_btnRanking.Get(), [] {
    QuGame::ShowAd(AdConfigType::open_rank, nullptr, std::string("0+100"));
    ToolsManager::Instance().PlayAudio(0);
    UIManager::Instance().ShowPanel<PanelRanking>(panelLevel::Window);
  });
  Bind(m_btnMsg.Get(), [this] {
    QuGame::ShowAd(AdConfigType::open_message, nullptr, std::string("0+100"));
    // Opening the messages stops the button's animation; the red mark is separate and is set
    // through SetMsgNum.
    SwitchMsgAnim(false);
    ToolsManager::Instance().PlayAudio(0);
    UIManager::Instance().ShowPanel<PanelMessage>(panelLevel::Window);
  });
  Bind(m_btnStairs.Get(), [this] { OnStairs(); });
  Bind(m_btnSuperStairs.Get(), [this] {
    ToolsManager::Instance().PlayAudio(0);
    // The fast ride is handed over as the ad's callback and is not started by the press itself.
    QuGame::ShowAd(AdConfigType::accelerate, Guard<>(std::function<void()>([this] { RideStairsFast(); })),
                   std::string("2+100"));
  });
  Bind(BtnRemoveAtAll.Get(), [this] {
    if (Com) Com->RemoveAllSaveData();
  });
  Bind(m_btnSwitch.Get(), [this] { OnCameraSwitch(); });
  Bind(m_btnTen.Get(), [] {
    ToolsManager::Instance().PlayAudio(0);
    QuGame::ShowAd(AdConfigType::build, [] { MainManager::Instance().RefreshTenFloor(); }, std::string("2+100"));
  });
  Bind(m_btnVantor.Get(), [] { QuGame::JumpLeisureSubject(); });
  Bind(m_btnMoney.Get(), [] { DataManager::Instance().IncomeExpensesMoney(100000); });
  // Stores the typed level and asks the app to quit instead of changing the running tower.
  Bind(BtnResetFloor.Get(), [this] {
    engine::InputField* f = m_field.Get();
    if (!f) return;
    engine::Engine& e = engine::Engine::Get();
    e.store().SetInt("CurLevel", ToolsManager::Str2Int(f->text()));
    e.app().quitRequested = true;
  });
  MainManager::Instance().RegisterLateUpdate(this, &PanelMain::FitRocker);
  // The floor announces each change of its bricks from here on.
  RefreshProgress();
  MainManager::Instance().RegisterLateUpdate(this, &PanelMain::RefreshDisaster);
  // This and the two data listeners below are called when something happens, unlike the late
  // updates, which run all the time.
  MainManager::Instance().RegisterGameMessage(this, &PanelMain::OnGameMessage);
  DataManager& data = DataManager::Instance();
  data.RegisterMoneyChange(this, &PanelMain::OnMoneyChange);
  data.RegisterParameter1Change(this, &PanelMain::OnParameter1Change);
}

// Each removal names the same method as its registration. The managers are asked for only while
// they exist, since the panel may be taken down after them.
void PanelMain::RemoveAtAllImpl() {
  UnbindAll();
  if (MainManager::HasInstance()) {
    MainManager::Instance().UnregisterLateUpdate(this, &PanelMain::FitRocker);
    MainManager::Instance().UnregisterLateUpdate(this, &PanelMain::RefreshDisaster);
    MainManager::Instance().UnregisterGameMessage(this, &PanelMain::OnGameMessage);
  }
  if (DataManager::HasInstance()) {
    DataManager& data = DataManager::Instance();
    data.UnregisterMoneyChange(this, &PanelMain::OnMoneyChange);
    data.UnregisterParameter1Change(this, &PanelMain::OnParameter1Change);
  }
}

// Screen pixels per unit of the HUD's canvas.
float PanelMain::PixelsPerUnit() {
  return engine::Canvas::ScaleFor(engine::RectTransform::ScreenSize(), CommonHandle::ReferenceResolution);
}

// The joystick places its base at the pointer's screen pixels: its node is scaled so one
// unit is one pixel, and the base and knob are scaled back to canvas size.
void PanelMain::FitRocker() {
  // A layout for the screen only: nothing to fit while no frame is drawn.
  if (!engine::Engine::Get().drawing()) return;
  engine::GameObject* rocker = m_goRocker.Get();
  if (!rocker) return;
  const float s = PixelsPerUnit();
  // Guards the division below against a screen without size.
  if (s <= 0) return;
  // At s = 2 the canvas doubles the node and the node halves itself, so one unit inside it is one
  // pixel. The base is then doubled again and so looks as large as the rest of the HUD.
  rocker->transform().SetLocalScale({1 / s, 1 / s, 1});
  if (engine::Transform* out = rocker->transform().Find("OutImg")) out->SetLocalScale({s, s, 1});
}

// The amounts are asked for again because their wording may depend on the language; the counts of
// bricks and seconds are plain digits and need no new text.
void PanelMain::OnLanguageImpl() {
  DataManager& data = DataManager::Instance();
  if (engine::Text* t = m_txtMoney.Get()) t->text = data.GetStrGold();
  if (engine::Text* t = m_txtFlourish.Get()) t->text = data.GetStrParameter1();
}

void PanelMain::OnMoneyChange(const std::string& text) {
  if (engine::Text* t = m_txtMoney.Get()) t->text = text;
}

// Prosperity reads as every other amount, not as the raw count the listeners receive.
void PanelMain::OnParameter1Change(std::int32_t value) {
  if (engine::Text* t = m_txtFlourish.Get()) t->text = DataManager::CountStringGold(value);
}

// Without the plain stairs button neither button changes.
void PanelMain::SwitchStaird(bool showStairs, bool showSuperStairs) {
  engine::Button* stairs = m_btnStairs.Get();
  if (!stairs) return;
  stairs->gameObject().SetActive(showStairs);
  if (engine::Button* super = m_btnSuperStairs.Get()) super->gameObject().SetActive(showSuperStairs);
}

void PanelMain::SwitchMsgAnim(bool on) {
  if (engine::UiAnimation* a = m_animMsg.Get()) a->SetEnabled(on);
}

void PanelMain::SetMsgNum(int count) {
  if (engine::GameObject* red = m_objMsgRed.Get()) red->SetActive(count > 0);
}

// Exact float comparison works because curOffset is assigned straight from the constants, with no
// arithmetic between. Any offset other than the handle one leads to the handle view.
void PanelMain::OnCameraSwitch() {
  const engine::Vector3 handle = CommonHandle::CameraOffsetHandle;
  const bool atHandle = curOffset.x == handle.x && curOffset.y == handle.y && curOffset.z == handle.z;
  curOffset = atHandle ? CommonHandle::CameraOffsetLock : handle;
  ToolsManager::Instance().SetCameraLocalPos(curOffset);
}

void PanelMain::OnStairs() {
  ToolsManager& tools = ToolsManager::Instance();
  tools.PlayAudio(0);
  CharacterBase* player = MainManager::Instance().GetPlayer();
  if (!player) return;
  const float height = player->GetPos().y;
  engine::Log::Info("我的高度:" + std::to_string(height));
  tools.PlayAudio(3, true);
  // A second into the climb the fast ride is offered, but only if the player is still between the
  // ground and the roof.
  Delay(1.0f, [this, player] {
    // The captured pointer is compared before it is used, so a player replaced within that second
    // is never read.
    if (MainManager::Instance().GetPlayer() != player) return;
    const CharaState s = player->IsStairsing;
    if (s != CharaState::floor1Normal && s != CharaState::roofNormal) SwitchStaird(false, true);
  });
  // A height of at most 0.5 counts as the ground and sends the player up; from higher the way is
  // down. The callback stops the sound begun above and hides both stairs buttons.
  MainManager::Instance().InStairs(player, height <= 0.5f, false, Guard<>(std::function<void()>([this] {
    ToolsManager::Instance().StopAudio(3);
    SwitchStaird(false, false);
  })));
}

void PanelMain::RideStairsFast() {
  CharacterBase* player = MainManager::Instance().GetPlayer();
  if (!player) return;
  ToolsManager::Instance().PlayAudio(3, true);
  SwitchStaird(false, false);
  // The direction comes from the stairs state and not from the height as in OnStairs, because the
  // player is usually part way when this is pressed. The four states named here go up, and the
  // rest go down.
  const CharaState s = player->IsStairsing;
  const bool goUp = s == CharaState::floor1Normal || s == CharaState::floor1StairsUp ||
                    s == CharaState::StairsUpFinish || s == CharaState::floorUpgread;
  // This callback uses nothing of the panel, so it can stop the sound even after the HUD has
  // closed.
  MainManager::Instance().InStairs(player, goUp, true, [] { ToolsManager::Instance().StopAudio(3); });
}

// Sends an icon along the bar from x = 185 to -185 in the given seconds. The motion is linear, so
// its place shows the time left: with 20 s, it passes 0 after 10.
void PanelMain::BeginDis(DisType type, float seconds) {
  engine::GameObject* group = m_tranDisaster.Get();
  if (!group) return;
  MainManager& hub = MainManager::Instance();
  ToolsManager& tools = ToolsManager::Instance();
  engine::GameObject* icon = tools.GetObjPool(PoolType::DisasterIcon, {185, 0, 0}, {0, 0, 0}, &group->transform());
  if (!icon) return;
  // Set again after the pool hands the icon over, because the tween below moves it in local space
  // and a used icon may still stand at the far end.
  icon->transform().SetLocalPosition({185, 0, 0});
  const auto t = static_cast<std::size_t>(type);
  engine::Image* image = icon->GetComponentInChildren<engine::Image>(true);
  if (image && t < hub.m_listDisTex1.size()) image->texture = hub.m_listDisTex1[t];
  // Arrival is kept as a point in game time, so the countdown needs no ticking of its own.
  m_listDisItem.push_back({type, seconds, engine::Engine::Get().time().time + seconds, image, icon});
  const engine::GameObjectRef iconRef(icon);
  engine::Engine::Get()
      .tweens()
      .LocalMove(icon->transform(), {-185, 0, 0}, seconds)
      .SetEase(engine::Ease::Linear)
      .OnComplete(Guard<>(std::function<void()>([this, type, iconRef] {
        ToolsManager& tm = ToolsManager::Instance();
        if (engine::GameObject* g = iconRef.Get()) tm.In2Pool(PoolType::DisasterIcon, g);
        // The entry is found by its icon and not by its type, since two disasters of one type can
        // be on their way at once.
        std::erase_if(m_listDisItem, [&](const PanelDisItem& d) { return d.obj == iconRef; });
        const auto i = static_cast<std::size_t>(type);
        if (engine::Image* cur = m_rawCur.Get()) {
          // The active picture also tells RefreshDisaster to keep the bar on screen after the list
          // has run empty.
          cur->gameObject().SetActive(true);
          const auto& list2 = MainManager::Instance().m_listDisTex2;
          if (i < list2.size()) cur->texture = list2[i];
        }
        // Cancels the pending end of an earlier strike. With strikes at 0 s and 3 s, the first end
        // call would otherwise hide the second picture at 5 s instead of 8 s.
        if (m_strDis) {
          tm.RemoveDelay(m_strDis);
          m_strDis.reset();
        }
        SwitchEffect(type, true);
        m_strDis = Delay(5.0f, [this, type] {
          m_strDis.reset();
          SwitchEffect(type, false);
          if (engine::Image* cur = m_rawCur.Get()) cur->gameObject().SetActive(false);
        });
      })));
}

// Types A, B and D each switch a scene object on or off.
void PanelMain::SwitchEffect(DisType type, bool on) {
  auto show = [](const engine::GameObjectRef& r, bool v) {
    if (engine::GameObject* g = r.Get()) g->SetActive(v);
  };
  switch (type) {
    case DisType::A: show(m_objDisasterA, on); break;
    case DisType::B: show(m_objDisasterB, on); break;
    case DisType::C:
      // Type C has no object to hide, so it acts only when switched on and its end call does
      // nothing.
      if (on) ToolsManager::Instance().CameraShake(3, 3);
      break;
    case DisType::D:
      show(m_objDisasterD, on);
      // The meteorite's own 3 s hide; the 5 s end call replaces it at once.
      m_strDis = Delay(3.0f, [this] {
        if (engine::GameObject* g = m_objDisasterD.Get()) g->SetActive(false);
      });
      break;
  }
}

}  // namespace game
