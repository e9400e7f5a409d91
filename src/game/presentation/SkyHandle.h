// The sky that follows the builder's height: the sky box blends between two sets of face
// textures, the set pair moves through four stages as the builder climbs, and high up the
// atmosphere shell's Fresnel exponents rise. It only works while the builder rides the stairs.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/core/LifeToken.h"
#include "engine/resources/Assets.h"
#include "engine/scene/Ref.h"
#include "game/core/GameTypes.h"
#include "game/core/MainManager.h"

namespace game {

class MainMono;

class SkyHandle {
 public:
  SkyHandle() = default;
  ~SkyHandle();
  SkyHandle(const SkyHandle&) = delete;
  SkyHandle& operator=(const SkyHandle&) = delete;

  void SetCom(MainMono* com) { Com = com; }
  void Init();
  void RemoveAtAll();

  // Sets the stage pair, blend and atmosphere for a builder at height h.
  void CheckSky(float h);

  int step() const { return m_intStep; }
  bool HasUpdate = false;
  std::shared_ptr<engine::Material> m_matSky;
  std::shared_ptr<engine::Material> m_matAerosphere;

 private:
  void OnGameStep(GameStep step);
  void OnGameMessage(MessageType type, MessagePtr msg);
  void Update();
  void SetSlots(const std::vector<std::shared_ptr<engine::Texture>>& first,
                const std::vector<std::shared_ptr<engine::Texture>>& second);

  MainMono* Com = nullptr;
  engine::GameObjectRef Aerosphere;
  static constexpr std::array<const char*, 5> SkyTexName1 = {"Front", "Back", "Left", "Right", "Down"};
  std::array<std::vector<std::shared_ptr<engine::Texture>>, 4> m_lists;  // stages A to D
  int m_intStep = 0;
  float a = 1290, b = 4300, c = 8600, a2b = 3010, b2c = 4300;
  bool registered_ = false;
  // Its delayed calls and tweens check it: they may outlive it.
  engine::LifeToken life_;
};

}  // namespace game
