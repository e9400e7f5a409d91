// The OpenGL 3.3 core renderer of the window: every enabled camera in depth order (clear,
// instanced opaque batches near to far, the sky behind them, transparent batches far to
// near, world-space canvases), then the screen canvases from Back to Tips. Owns the window and its GL
// context, and the frame statistics for the frame-time report.
#pragma once

#include <map>
#include <string>
#include <unordered_map>
#include <memory>
#include <vector>

#include "engine/device/FontCache.h"
#include "engine/device/GlApi.h"
#include "engine/device/Window.h"
#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UiDrawList.h"
#include "engine/core/LifeToken.h"

struct SDL_Window;

namespace engine {
class Camera;
class Text;
}

namespace engine::device {

class SdlSession;

class GlRenderer final : public Renderer {
 public:
  GlRenderer(SDL_Window* window, void* context, std::shared_ptr<SdlSession> session);
  ~GlRenderer() override;
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // Compiles the shaders and opens the font; false (with the reason) when GL is unusable.
  bool Init(const std::string& fontPath, std::string* error);

  void Render(Scene& scene) override;
  // A minimised or hidden window shows nothing: no frame is drawn (nor the presentation
  // behind it stepped) until it shows again. A window made hidden to render offscreen draws.
  bool DrawsFrames() const override;
  // Draws the scene and reads the frame back (RGBA, top row first, opaque).
  std::shared_ptr<Texture> CaptureFrame(Scene& scene);
  FrameStats Stats() const;
  // Drawable size in pixels.
  Vector2 drawableSize() const;

  static constexpr int kMaxInstancesPerDraw = 4096;

 private:
  struct GpuTexture {
    GLuint id = 0;
    std::uint64_t revision = 0;
    std::weak_ptr<Texture> owner;
  };
  struct RenderTarget {
    GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
    std::weak_ptr<Texture> owner;
  };
  // Uniform locations, looked up once when the programs are linked.
  struct MeshUniforms {
    GLint viewProj = -1, lightDir = -1, lightColor = -1, ambient = -1, cameraPos = -1, fogColor = -1, fog = -1;
    GLint mode = -1, useTex = -1, tiling = -1, fresnelPow = -1, fresnelPow2 = -1;
  };
  struct SkyUniforms {
    GLint viewProj = -1, blend = -1, tint = -1;
  };
  struct UiVertex {
    float x, y, z, u, v, r, g, b, a;
  };

  void DrawFrame(Scene& scene, int width, int height);
  void DrawCamera(Scene& scene, Camera& camera, int x, int y, int width, int height);
  void DrawSky(const Material& sky, const Camera& camera, float aspect);
  void DrawBatches(const std::vector<DrawBatch>& batches, const Camera& camera);
  void DrawUi(const std::vector<UiDrawItem>& items, const Matrix4& projection, bool screen);
  // Ends the run of quads drawn with one texture; DrawUiRuns uploads and draws them all.
  void FlushUi(GLuint texture);
  void DrawUiRuns();
  const TextLayoutResult& Layout(const Text& text, float boxWidth, float boxHeight);
  void AddQuad(const std::array<Vector3, 4>& corners, Vector2 uvMin, Vector2 uvMax, Color color);
  GLuint TextureFor(const std::shared_ptr<Texture>& t);
  RenderTarget& TargetFor(const std::shared_ptr<Texture>& t);
  // The drawn target stays on the GPU; its pixels are read back when first read.
  void ReadLater(const std::shared_ptr<Texture>& t, const RenderTarget& target);
  void ReadTarget(Texture& t, int width, int height);
  void CollectTextures();

  SDL_Window* window_;
  void* context_;
  std::shared_ptr<SdlSession> session_;
  bool offscreen_ = false;
  GLuint meshProgram_ = 0, skyProgram_ = 0, uiProgram_ = 0, uiSolidProgram_ = 0;
  MeshUniforms meshU_;
  SkyUniforms skyU_;
  GLint uiProj_ = -1, uiSolidProj_ = -1;
  // Read-backs still pending when the renderer has gone find this expired.
  LifeToken life_;
  GLuint meshVao_[static_cast<int>(MeshKind::Count)] = {};
  GLuint meshVbo_[static_cast<int>(MeshKind::Count)] = {};
  GLuint meshEbo_[static_cast<int>(MeshKind::Count)] = {};
  GLsizei meshIndexCount_[static_cast<int>(MeshKind::Count)] = {};
  GLuint instanceVbo_ = 0;
  GLuint skyVao_ = 0, skyVbo_ = 0;
  GLint skyFirst_[5] = {}, skyCount_[5] = {};
  GLuint uiVao_ = 0, uiVbo_ = 0;
  GLuint repeatSampler_ = 0, clampSampler_ = 0, skySampler_ = 0;
  GLuint white_ = 0, skyFallback_ = 0;
  std::map<const Texture*, GpuTexture> textures_;
  std::map<const Texture*, RenderTarget> targets_;
  std::vector<UiVertex> uiVertices_;
  struct UiRun {
    GLuint texture;
    std::size_t first, count;
  };
  std::vector<UiRun> uiRuns_;
  std::vector<UiDrawItem> uiItems_;
  std::vector<UiDrawItem> worldUiItems_;
  std::vector<UiDrawItem> worldUiInView_;  // the part of worldUiItems_ one camera sees
  std::unordered_map<std::string, TextLayoutResult> layouts_;
  DrawListBuilder builder_;
  std::unique_ptr<FontCache> fonts_ = std::make_unique<FontCache>();
  bool fontsOk_ = false;

  // Statistics.
  std::vector<double> frameMs_;
  std::vector<double> renderMs_;
  std::size_t statsAt_ = 0;
  double lastFrameStart_ = 0;
  int frames_ = 0;
  int drawCalls_ = 0;
  int instances_ = 0;
  int culled_ = 0;
};

}  // namespace engine::device
