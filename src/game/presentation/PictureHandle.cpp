/*
 * Copies the game's render targets into textures of their own, writes them to disk and loads
 * pictures back. Both screenshot methods go through Capture and then SavePictrue, and hand the
 * copy to the caller. PathFor names the file for writing and reading alike, so a saved picture is
 * found again by the same name.
 */
#include "game/presentation/PictureHandle.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/resources/Png.h"
#include "game/core/MainMono.h"

namespace game {

std::string PictureHandle::PathFor(const std::string& name) {
  // The name comes without an extension. The content is PNG despite the ending, so reading goes
  // through the PNG decoder.
  return (engine::Engine::Get().app().persistentDataPath / (name + ".jpg")).string();
}

std::shared_ptr<engine::Texture> PictureHandle::Capture(const std::shared_ptr<engine::Texture>& target) const {
  if (!target) return nullptr;
  // The picture as drawn now, not as the target shows when the copy is first read.
  target->EnsurePixels();
  auto copy = std::make_shared<engine::Texture>(*target);
  copy->isRenderTarget = false;
  return copy;
}

std::shared_ptr<engine::Texture> PictureHandle::SaveScreenshot(int n) {
  // Without Com or its target Capture yields null, and nothing is written.
  auto tex = Capture(Com ? Com->m_renGet : nullptr);
  if (!tex) return nullptr;
  SavePictrue(*tex, "House" + std::to_string(n));
  engine::Log::Info("截屏了一张照片: " + PathFor("House" + std::to_string(n)));
  return tex;
}

std::shared_ptr<engine::Texture> PictureHandle::SaveWinScreenshot() {
  auto tex = Capture(Com ? Com->m_renWin : nullptr);
  if (tex) SavePictrue(*tex, "Win");
  return tex;
}

void PictureHandle::SavePictrue(const engine::Texture& texture, const std::string& name) {
  const std::string path = PathFor(name);
  engine::Log::Info("路径：" + path);
  engine::png::WriteFile(texture, path);
}

std::shared_ptr<engine::Texture> PictureHandle::ReadPictrue(const std::string& name, engine::Vector2) {
  const std::string path = PathFor(name);
  // An absent picture is an ordinary case and returns null silently; only a file that exists but
  // cannot be decoded is logged as an error.
  if (!std::filesystem::exists(path)) return nullptr;
  auto tex = engine::png::ReadFile(path);
  if (!tex) engine::Log::Error("cannot read picture " + path);
  return tex;
}

}  // namespace game
