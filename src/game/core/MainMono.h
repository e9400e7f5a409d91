// The frame driver: the one component of the main scene the engine calls. It runs the
// start-up sequence once, then turns frames, fixed steps, late updates, pointer downs and
// its one-second and fixed-time timers into the hub's events. It also holds the scene
// references other code needs (canvases, pools, audio sources, camera pivot).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/resources/Assets.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/core/SecondTicker.h"

namespace engine {
class Input;
class Pack;
}  // namespace engine

namespace game {

class MainMono;

// What runs the game around the frame driver: its start-up, its debug keys, and what it
// forwards to the stores and packs. The session hands one in as it adds the driver.
class MainMonoHost {
 public:
  virtual ~MainMonoHost() = default;
  // Everything the start-up does before the driver counts as started.
  virtual void StartUp(MainMono& mono) = 0;
  virtual void DebugKeys(const engine::Input& input) = 0;
  // Deletes the saved files beside the stored values.
  virtual void RemoveSavedFiles() = 0;
  virtual void GetResPack(const std::string& path, std::function<void(std::shared_ptr<engine::Pack>)> callback) = 0;
};

class MainMono final : public engine::Component {
 public:
  MainMono() : Component(kUpdate | kLateUpdate | kFixedUpdate) {}
  std::unique_ptr<engine::Component> Clone() const override;

  // Scene references, found by name under the main scene when the component wakes.
  engine::GameObjectRef m_tranCanvas;
  engine::GameObjectRef m_tranCanvasBack, m_tranCanvasNormal, tranCanvasMiddle, m_tranCanvasWindow,
      m_tranCanvasTip;
  engine::GameObjectRef m_tranEffectGroup;
  engine::GameObjectRef m_tranPool;
  std::shared_ptr<engine::Texture> m_renGet, m_renWin;
  engine::GameObjectRef m_auBG, m_auFront, m_auFrontLoop;
  std::int32_t AudioNumber = 8;
  std::vector<engine::GameObjectRef> m_listAudio;
  std::vector<engine::Color> defaultHouseBgColor;
  engine::GameObjectRef CamerRota;
  engine::GameObjectRef m_mainCamera;

  void InitShopData();
  void RemoveAllSaveData();
  void GetStreamingAssetsText(const std::string& filaName, std::function<void(const std::string&)> action);
  void GetText(const std::string& str, std::function<void(const std::string&)> action);
  // Downloads a resource pack; the pack loader decides whether the answer is still wanted.
  void GetResPack(const std::string& path, std::function<void(std::shared_ptr<engine::Pack>)> callback);
  void ReadPictrue(int index, engine::GameObject* raw);
  void ReadWinPictrue(engine::GameObject* raw);
  void ReadNetImage(const std::string& pathf, std::function<void(std::shared_ptr<engine::Texture>)> callback);
  void ReadNetImage2(const std::string& pathf, engine::Vector2 size, engine::GameObject* raw);

  bool started() const { return started_; }
  void SetHost(std::shared_ptr<MainMonoHost> host) { host_ = std::move(host); }

  // Start-up steps the host runs: the one-shot sound sources (copies of the template
  // source) and the one-second and fixed-time timers.
  void CopyAudioSources();
  void StartTimers();

  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void LateUpdate() override;
  // With blank input and nothing drawn, the hub's frame listeners only count down (the
  // delay scheduler) or do again what they did (presentation that waits for a drawn frame).
  bool IdleUnseen() const override;

 private:
  void ReadPictureFile(const std::string& url, engine::GameObject* raw);
  bool started_ = false;
  std::shared_ptr<MainMonoHost> host_;
  std::unique_ptr<SecondTicker> secondTicker_;
};

}  // namespace game
