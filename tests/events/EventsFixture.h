// A started game for the disaster, customer and message tests, with stored values set
// before start-up and shortcuts to the hub, the message list and its file.
#pragma once

#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "game/core/MainManager.h"
#include "game/economy/DataManager.h"
#include "game/economy/JsonDataManager.h"
#include "game/economy/MsgData.h"
#include "game/economy/TipsMsgHandle.h"
#include "game/ui/UIManager.h"
#include "support/GameFixture.h"

namespace events_test {

using game::MainManager;
using game::MessageType;
using game::MsgData;
using game::MsgType;

class EventsFixture : public testing_support::GameFixture {
 protected:
  // Starts the game with these stored integers written after the first-launch defaults.
  void Start(std::initializer_list<std::pair<const char*, int>> stored = {}, std::uint64_t seed = 7) {
    game::GameOptions o;
    for (const auto& [key, value] : stored) o.settings.push_back({key, false, value, ""});
    StartGame(o, seed);
  }
  // A new session on the same data folder: what a player sees after a restart.
  void Restart(std::initializer_list<std::pair<const char*, int>> stored = {}) {
    session_.reset();
    Start(stored);
  }

  MainManager& hub() { return MainManager::Instance(); }
  std::vector<std::shared_ptr<MsgData>> list() { return hub().GetMsgDta(); }
  int prosperity() { return game::DataManager::Instance().GetParameter1(); }
  const game::UIManager::HudState& hud() { return game::UIManager::Instance().hud(); }

  static std::shared_ptr<MsgData> Damage(int before, int k, int money = 0, game::DisType icon = game::DisType::A) {
    auto m = std::make_shared<MsgData>();
    m->Type = MsgType::MsgA;
    m->Icon = icon;
    m->MsgNum1 = before;
    m->MsgNum2 = before + k;
    m->Broken = k;
    m->Busy = -k;
    m->Money = money;
    return m;
  }
  void Send(MessageType type, std::shared_ptr<game::MessageBase> msg) { hub().SeedMessage(type, std::move(msg)); }
  void Upgread(int level, MessageType type = MessageType::Upgread) {
    Send(type, std::make_shared<game::MessageBase>(level));
  }

  std::filesystem::path msgFile() const { return dir_.path() / "msgData.json"; }
  // The file as it stands once every save of this process is on disk.
  std::string FileText() {
    game::JsonDataManager::Instance().Flush();
    std::ifstream in(msgFile(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void WriteText(const std::filesystem::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
  }
};

}  // namespace events_test
