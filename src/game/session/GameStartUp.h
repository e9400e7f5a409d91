// The frame driver's host in a session: the start-up sequence that brings up the hub, the
// tools, the data and the interface, the debug keys, and the saved files and packs the
// driver forwards to.
#pragma once

#include "game/core/MainMono.h"

namespace game {

class HubHandlers;

class GameStartUp final : public MainMonoHost {
 public:
  explicit GameStartUp(HubHandlers& handlers) : handlers_(handlers) {}

  void StartUp(MainMono& mono) override;
  void DebugKeys(const engine::Input& input) override;
  void RemoveSavedFiles() override;
  void GetResPack(const std::string& path, std::function<void(std::shared_ptr<engine::Pack>)> callback) override;

 private:
  HubHandlers& handlers_;
};

}  // namespace game
