// Screenshots and pictures: captures render targets into PNG files in the persistent
// folder ("House" + n, "Win") and reads picture files back.
#pragma once

#include <memory>
#include <string>

#include "engine/math/Vector.h"
#include "engine/resources/Assets.h"

namespace game {

class MainMono;

class PictureHandle {
 public:
  void SetCom(MainMono* com) { Com = com; }
  void RemoveAtAll() {}

  std::shared_ptr<engine::Texture> SaveScreenshot(int n);
  std::shared_ptr<engine::Texture> SaveWinScreenshot();
  void SavePictrue(const engine::Texture& texture, const std::string& name);
  std::shared_ptr<engine::Texture> ReadPictrue(const std::string& name, engine::Vector2 size);

  // The file for a picture name: persistent folder + "/" + name + ".jpg".
  static std::string PathFor(const std::string& name);

 private:
  std::shared_ptr<engine::Texture> Capture(const std::shared_ptr<engine::Texture>& target) const;
  MainMono* Com = nullptr;
};

}  // namespace game
