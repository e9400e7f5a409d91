/*
 * Turns a scene into GL calls, frame by frame, for one SDL window. Init builds the programs,
 * vertex arrays, samplers and fallback textures that the drawing methods share, so it must succeed
 * before Render. Render times a frame, has DrawFrame fill the back buffer and swaps it; DrawFrame
 * runs the cameras with target textures, then the screen cameras, then the screen canvases.
 * DrawCamera orders opaque batches, sky, transparent batches and world labels. TextureFor and
 * TargetFor keep GPU copies keyed by texture address, with a weak owner to notice a reused
 * address. GL state carries over between these methods, so their order matters.
 */
#include "engine/device/GlRenderer.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <optional>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/device/GlShaders.h"
#include "engine/device/SdlSession.h"
#include "engine/device/XDisplayWatch.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Skybox.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"

namespace engine::device {
namespace {

// Number of samples kept for the medians; once full, newer samples overwrite older ones in place.
constexpr std::size_t kStatsWindow = 600;

// A steady clock does not jump when the system time is set, so differences between two calls are
// real durations.
double NowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The sources are GLSL 3.30; on an OpenGL ES 3.0 context (WebGL2) the same code compiles
// as GLSL ES 3.00 with precisions given.
std::string ForContext(const char* source) {
  // Needs a current context, since the language version is asked from the driver. The replacement
  // happens only when the text begins with the desktop version line: a version directive has to
  // come first in GLSL, and the precision lines have to follow it.
  std::string text = source;
  const auto* language = reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION));
  const std::string desktop = "#version 330 core";
  if (language && std::string(language).find("OpenGL ES") != std::string::npos && text.rfind(desktop, 0) == 0) {
    text.replace(0, desktop.size(), "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;");
  }
  return text;
}

// Whether a shader or program reached status; when not, error is its info log after what.
template <typename GetStatus, typename GetLog>
bool Passed(GLuint id, GLenum status, GetStatus getStatus, GetLog getLog, const char* what, std::string* error) {
  // On failure error is written through without a test, so callers must pass a valid string. The
  // log is cut to what fits in the buffer.
  GLint ok = 0;
  getStatus(id, status, &ok);
  if (ok) return true;
  char log[2048];
  getLog(id, sizeof log, nullptr, log);
  *error = std::string(what) + log;
  return false;
}

// Returns 0 on failure with the shader object already deleted, so a caller has nothing to release.
// GL copies the source text in glShaderSource, which is why the local string may die at the end of
// the function.
GLuint Compile(GLenum type, const char* original, std::string* error) {
  const GLuint s = glCreateShader(type);
  const std::string text = ForContext(original);
  const char* source = text.c_str();
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  if (!Passed(s, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog, "shader: ", error)) {
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// Returns a linked program, or 0 with every object made on the way deleted and the reason in
// error.
GLuint Link(const char* vs, const char* fs, std::string* error) {
  const GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
  if (!v) return 0;
  const GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
  if (!f) {
    glDeleteShader(v);
    return 0;
  }
  const GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // An attached shader is only marked for deletion here; GL frees it together with the program.
  // Doing it before the link check covers both outcomes.
  glDeleteShader(v);
  glDeleteShader(f);
  if (!Passed(p, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog, "program: ", error)) {
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

// A name that the linked program does not use gives -1, and GL ignores glUniform calls on location
// -1, so such a uniform needs no special case.
GLint U(GLuint program, const char* name) { return glGetUniformLocation(program, name); }

// Uploads tightly packed RGBA rows and leaves the new texture bound on the active unit. The
// filters set here count only while no sampler object is bound to that unit; a sampler takes
// precedence over them.
GLuint MakeTexture(int w, int h, const std::uint8_t* rgba, bool mipmaps) {
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  return id;
}

// Takes a copy because nth_element reorders its input, and the statistics rings must keep their
// slots. For an even count it gives the upper middle value: {4, 1, 3, 2} has mid at index 2 and
// returns 3.
double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  const auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
  std::nth_element(v.begin(), mid, v.end());
  return *mid;
}

}  // namespace

// Whether the window is hidden is noted once, at construction. A window that starts hidden is
// meant for offscreen drawing, while one hidden later just pauses Render.
GlRenderer::GlRenderer(SDL_Window* window, void* context, std::shared_ptr<SdlSession> session)
    : window_(window),
      context_(context),
      session_(std::move(session)),
      offscreen_((SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN) != 0) {}

bool GlRenderer::DrawsFrames() const {
  return offscreen_ || (SDL_GetWindowFlags(window_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0;
}

GlRenderer::~GlRenderer() {
  // With the display gone the driver has nothing left to talk to: the process ends soon.
  if (XDisplayLost()) return;
  // Deleting GL objects works on the current context, so this one is made current before anything
  // is released.
  SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
  // The last drawn pictures of the targets outlive their GPU copies.
  for (auto& [key, t] : targets_) {
    // The readers left by ReadLater need the framebuffers, so this loop has to finish before the
    // targets are deleted below. A target whose texture is gone has nobody left to read it.
    if (const std::shared_ptr<Texture> owner = t.owner.lock()) owner->EnsurePixels();
  }
  for (auto& [key, t] : textures_) glDeleteTextures(1, &t.id);
  for (auto& [key, t] : targets_) {
    glDeleteFramebuffers(1, &t.fbo);
    glDeleteTextures(1, &t.color);
    glDeleteRenderbuffers(1, &t.depth);
  }
  // Cleared only if it is still this renderer's font, so that no pointer to the freed cache stays
  // behind and a font set by someone else is kept.
  if (DrawingFont() == fonts_.get()) SetDrawingFont(nullptr);
  fonts_.reset();  // its textures go while the context is current
  SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  SDL_DestroyWindow(window_);
}

// Returns false only when a program fails to build. It needs the context current and is meant to
// run once, as it creates new GL objects each time.
bool GlRenderer::Init(const std::string& fontPath, std::string* error) {
  meshProgram_ = Link(shaders::kMeshVertex, shaders::kMeshFragment, error);
  // Each link runs only if the one before succeeded, and a skipped one yields 0. Testing the last
  // program therefore covers all four: if the sky fails, both UI programs are 0 and error still
  // holds the sky's message.
  skyProgram_ = meshProgram_ ? Link(shaders::kSkyVertex, shaders::kSkyFragment, error) : 0;
  uiProgram_ = skyProgram_ ? Link(shaders::kUiVertex, shaders::kUiFragment, error) : 0;
  uiSolidProgram_ = uiProgram_ ? Link(shaders::kUiVertex, shaders::kUiSolidFragment, error) : 0;
  if (!uiSolidProgram_) return false;
  meshU_ = {U(meshProgram_, "uViewProj"), U(meshProgram_, "uLightDir"), U(meshProgram_, "uLightColor"),
            U(meshProgram_, "uAmbient"), U(meshProgram_, "uCameraPos"), U(meshProgram_, "uFogColor"),
            U(meshProgram_, "uFog"), U(meshProgram_, "uMode"), U(meshProgram_, "uUseTex"),
            U(meshProgram_, "uTiling"), U(meshProgram_, "uFresnelPow"), U(meshProgram_, "uFresnelPow2")};
  skyU_ = {U(skyProgram_, "uViewProj"), U(skyProgram_, "uBlend"), U(skyProgram_, "uTint")};
  uiProj_ = U(uiProgram_, "uProj");
  uiSolidProj_ = U(uiSolidProgram_, "uProj");

  // One instance buffer serves all mesh kinds. It has no storage yet; DrawBatches fills it before
  // each draw.
  glGenBuffers(1, &instanceVbo_);
  for (int k = 0; k < static_cast<int>(MeshKind::Count); ++k) {
    const MeshData& mesh = BuiltinMesh(static_cast<MeshKind>(k));
    glGenVertexArrays(1, &meshVao_[k]);
    glBindVertexArray(meshVao_[k]);
    glGenBuffers(1, &meshVbo_[k]);
    glBindBuffer(GL_ARRAY_BUFFER, meshVbo_[k]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &meshEbo_[k]);
    // The element buffer binding is stored in the vertex array, so it must be made while that
    // array is bound. DrawBatches then needs to bind only the vertex array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, meshEbo_[k]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint16_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    meshIndexCount_[k] = static_cast<GLsizei>(mesh.indices.size());
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(24));
    // glVertexAttribPointer records the buffer bound at that moment. Switching here makes
    // attributes 3 to 7 read from the instance buffer, while 0 to 2 keep reading the mesh's own
    // vertices.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    for (int c = 0; c < 4; ++c) {
      glEnableVertexAttribArray(static_cast<GLuint>(3 + c));
      glVertexAttribPointer(static_cast<GLuint>(3 + c), 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                            reinterpret_cast<void*>(static_cast<std::uintptr_t>(16 * c)));
      // Divisor 1 moves the attribute on once per instance instead of once per vertex. Attributes
      // 3 to 6 sit at bytes 0, 16, 32 and 48 of InstanceData, and attribute 7 at byte 64.
      glVertexAttribDivisor(static_cast<GLuint>(3 + c), 1);
    }
    glEnableVertexAttribArray(7);
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData), reinterpret_cast<void*>(64));
    glVertexAttribDivisor(7, 1);
  }
  // Sky faces in slot order: front +z, back -z, left +x, right -x, down -y. Each side
  // carries the top triangle above it, held at its upper row (v = 1).
  {
    struct V {
      float x, y, z, u, v;
    };
    std::vector<V> sky;
    // Appends one side: two triangles for the square and one up to the apex, 9 vertices in all.
    // The four sides thus start at 0, 9, 18 and 27, and the floor at 36, for 42 vertices in total.
    auto side = [&](int face, auto uOf) {
      skyFirst_[face] = static_cast<GLint>(sky.size());
      const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};  // (s, t)
      auto at = [&](float s, float t) {
        switch (face) {
          case 0: return V{s, t, 1, 0, 0};
          case 1: return V{-s, t, -1, 0, 0};
          case 2: return V{1, t, -s, 0, 0};
          default: return V{-1, t, s, 0, 0};
        }
      };
      V q[4];
      for (int i = 0; i < 4; ++i) {
        q[i] = at(corners[i][0], corners[i][1]);
        // u is taken from the finished position, and each side's formula undoes the signs used in
        // at. On the back face s = -1 gives x = 1, and (-1 + 1) * 0.5 = 0, so u runs from 0 to 1
        // along s as on the front.
        q[i].u = uOf(q[i]);
        q[i].v = (corners[i][1] + 1) * 0.5f;
      }
      for (int i : {0, 1, 2, 0, 2, 3}) sky.push_back(q[i]);
      // The four apex triangles close the cube's top, for which there is no texture slot. They
      // meet at the centre of the top face with v fixed at 1, which stretches the upper row of
      // each side inwards.
      V apex{0, 1, 0, 0.5f, 1};
      V a = q[3], b = q[2];
      a.v = b.v = 1;
      sky.push_back(a);
      sky.push_back(b);
      sky.push_back(apex);
      skyCount_[face] = static_cast<GLint>(sky.size()) - skyFirst_[face];
    };
    side(0, [](const V& p) { return (p.x + 1) * 0.5f; });
    side(1, [](const V& p) { return (-p.x + 1) * 0.5f; });
    side(2, [](const V& p) { return (-p.z + 1) * 0.5f; });
    side(3, [](const V& p) { return (p.z + 1) * 0.5f; });
    skyFirst_[4] = static_cast<GLint>(sky.size());
    const V down[4] = {{-1, -1, -1, 0, 0}, {1, -1, -1, 1, 0}, {1, -1, 1, 1, 1}, {-1, -1, 1, 0, 1}};
    for (int i : {0, 1, 2, 0, 2, 3}) sky.push_back(down[i]);
    // The floor is a plain square of two triangles, with no apex part, hence 6 vertices instead of
    // 9.
    skyCount_[4] = 6;
    glGenVertexArrays(1, &skyVao_);
    glBindVertexArray(skyVao_);
    glGenBuffers(1, &skyVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, skyVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sky.size() * sizeof(V)), sky.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(12));
  }
  // The layout is fixed here once: position at byte 0, texture coordinates at 12 and colour at 20
  // of UiVertex. The buffer gets its contents in DrawUiRuns.
  glGenVertexArrays(1, &uiVao_);
  glBindVertexArray(uiVao_);
  glGenBuffers(1, &uiVbo_);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(12));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(20));
  glBindVertexArray(0);

  // Sampler objects let one texture repeat on a mesh and clamp in the UI without changing its own
  // parameters. Both of these samplers filter with mipmaps, so any texture drawn through them
  // needs a full mipmap chain; without one it is incomplete and samples as black.
  glGenSamplers(1, &repeatSampler_);
  glSamplerParameteri(repeatSampler_, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glSamplerParameteri(repeatSampler_, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glSamplerParameteri(repeatSampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  glSamplerParameteri(repeatSampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glGenSamplers(1, &clampSampler_);
  glSamplerParameteri(clampSampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(clampSampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(clampSampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glSamplerParameteri(clampSampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

  // The sky is magnified, never shrunk: plain bilinear is enough and cheaper.
  glGenSamplers(1, &skySampler_);
  glSamplerParameteri(skySampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(skySampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(skySampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glSamplerParameteri(skySampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

  const std::uint8_t white[4] = {255, 255, 255, 255};
  // Stands in wherever there is no usable picture, so shaders can sample without a special case.
  // DrawUiRuns also recognises plain boxes by this id.
  white_ = MakeTexture(1, 1, white, true);
  // A soft day gradient for sky slots that have no texture yet.
  std::uint8_t grad[4 * 32];
  for (int i = 0; i < 32; ++i) {
    const float t = static_cast<float>(i) / 31.0f;  // top row first
    // Row 0 gets 90, 150, 230 and row 31, where t = 1, gets 210, 230, 250.
    grad[4 * i + 0] = static_cast<std::uint8_t>(90 + t * 120);
    grad[4 * i + 1] = static_cast<std::uint8_t>(150 + t * 80);
    grad[4 * i + 2] = static_cast<std::uint8_t>(230 + t * 20);
    grad[4 * i + 3] = 255;
  }
  skyFallback_ = MakeTexture(1, 32, grad, true);

  // Texture unit numbers are program state and do not change later, so they are set once. The sky
  // reads two sets of faces at the same time and therefore uses units 0 and 1.
  glUseProgram(skyProgram_);
  glUniform1i(U(skyProgram_, "uA"), 0);
  glUniform1i(U(skyProgram_, "uB"), 1);
  glUseProgram(meshProgram_);
  glUniform1i(U(meshProgram_, "uTex"), 0);
  glUseProgram(uiProgram_);
  glUniform1i(U(uiProgram_, "uTex"), 0);
  glUseProgram(0);

  // A missing font does not fail Init: DrawUi checks fontsOk_ and leaves texts out while
  // everything else is drawn.
  fontsOk_ = fonts_->Open(fontPath);
  if (fontsOk_) SetDrawingFont(fonts_.get());
  frameMs_.reserve(kStatsWindow);
  renderMs_.reserve(kStatsWindow);
  return true;
}

// Asks for the size in pixels, which can be larger than the window size on high-density displays.
// Viewports and pixel reads need this one.
Vector2 GlRenderer::drawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

// Returns the GL id to draw t with, uploading it first if needed, and white_ for a null, empty or
// too short picture. An upload changes the texture bound on the active unit, so callers bind the
// returned id afterwards.
GLuint GlRenderer::TextureFor(const std::shared_ptr<Texture>& t) {
  // A target drawn this run and not read since is drawn from its GPU copy.
  if (t && t->pixelsPending()) {
    const auto target = targets_.find(t.get());
    // Returning here skips EnsurePixels, and with it the slow read from the GPU. The owner test
    // guards against a different texture that was created at the same address.
    if (target != targets_.end() && target->second.owner.lock() == t) return target->second.color;
  }
  if (t) t->EnsurePixels();  // a loaded picture is decoded when first drawn
  if (!t || t->width <= 0 || t->height <= 0 || t->rgba.size() < static_cast<std::size_t>(t->width * t->height * 4)) {
    return white_;
  }
  // Creates an entry with id 0 on first sight, which the upload below fills. The key is a bare
  // address and does not keep the texture alive.
  GpuTexture& g = textures_[t.get()];
  // A different texture at a reused address, or new pixels: upload again.
  if (g.id && (g.owner.expired() || g.owner.lock() != t)) {
    glDeleteTextures(1, &g.id);
    g = {};
  }
  if (!g.id) {
    g.id = MakeTexture(t->width, t->height, t->rgba.data(), true);
    g.revision = t->revision;
    g.owner = t;
  } else if (g.revision != t->revision) {
    // The same id is filled again, so the size may change too. The mipmaps have to be rebuilt, or
    // smaller levels would still show the old picture.
    glBindTexture(GL_TEXTURE_2D, g.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, t->rgba.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    g.revision = t->revision;
  }
  return g.id;
}

// Frees the GPU copies of textures that no longer exist. The owners are weak pointers, so nothing
// is announced when a texture dies and the map has to be swept.
void GlRenderer::CollectTextures() {
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.owner.expired()) {
      glDeleteTextures(1, &it->second.id);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

// Returns the framebuffer for a texture, making it on first use. It leaves other bindings behind
// when it creates one, so the caller binds the framebuffer it wants afterwards.
GlRenderer::RenderTarget& GlRenderer::TargetFor(const std::shared_ptr<Texture>& texture) {
  Texture& t = *texture;
  if (t.width <= 0 || t.height <= 0) {
    // A target without a size gets 512 by 512, written back to the texture so that its users see
    // the real size.
    t.width = 512;
    t.height = 512;
  }
  t.isRenderTarget = true;
  RenderTarget& r = targets_[&t];
  // A different texture at a reused address, or a new size: a new target.
  if (r.fbo && (r.width != t.width || r.height != t.height || r.owner.lock() != texture)) {
    glDeleteFramebuffers(1, &r.fbo);
    glDeleteTextures(1, &r.color);
    glDeleteRenderbuffers(1, &r.depth);
    r = {};
  }
  if (!r.fbo) {
    r.width = t.width;
    r.height = t.height;
    r.owner = texture;
    glGenTextures(1, &r.color);
    glBindTexture(GL_TEXTURE_2D, r.color);
    // Null data reserves storage without filling it; the camera's drawing gives it its first
    // contents.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, r.width, r.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glGenRenderbuffers(1, &r.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, r.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, r.width, r.height);
    glGenFramebuffers(1, &r.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, r.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, r.color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, r.depth);
  }
  return r;
}

void GlRenderer::ReadLater(const std::shared_ptr<Texture>& t, const RenderTarget& target) {
  // Most frames nobody reads a target's pixels (it is drawn from the GPU copy): reading
  // them back every frame would stall the pipeline for nothing.
  t->PixelsLater([this, alive = life_.watch(), fbo = target.fbo, width = target.width,
                  height = target.height, texture = std::weak_ptr<Texture>(t)](std::vector<std::uint8_t>&) {
    const std::shared_ptr<Texture> self = texture.lock();
    // The reader can run much later, so it first checks that the renderer and the texture still
    // exist and that the size is unchanged. Otherwise it reports false and touches neither GL nor
    // the pixels.
    if (!alive || !self || self->width != width || self->height != height) return false;
    GLint bound = 0;
    // The read can be asked for in the middle of a frame, for instance when DrawCamera fetches the
    // horizon colour. Only the read binding is changed, and it is put back, so drawing continues
    // into its own framebuffer.
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &bound);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    ReadTarget(*self, width, height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(bound));
    return true;
  });
}

// Reads whatever framebuffer is bound for reading, so the caller must bind the right one first.
// Pixels go through a second buffer because the row order is reversed: with height 3, row 0 comes
// from 2, 1 from 1 and 2 from 0.
void GlRenderer::ReadTarget(Texture& t, int width, int height) {
  t.width = width;
  t.height = height;
  t.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  std::vector<std::uint8_t> rows(t.rgba.size());
  // Rows are read tightly packed, matching the stride used below.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  // GL reads bottom row first; textures hold the top row first. Frames are opaque.
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  for (int y = 0; y < height; ++y) {
    std::memcpy(&t.rgba[static_cast<std::size_t>(y) * stride], &rows[static_cast<std::size_t>(height - 1 - y) * stride],
                stride);
  }
  for (std::size_t i = 3; i < t.rgba.size(); i += 4) t.rgba[i] = 255;
  t.Touch();
}

void GlRenderer::Render(Scene& scene) {
  // A software driver draws into buffers the dead display took with it.
  if (XDisplayLost()) return;
  if (!DrawsFrames()) return;
  const double start = NowMs();
  // 0 means that no frame was drawn yet, so the first frame has no interval to record.
  if (lastFrameStart_ > 0) {
    const double frame = start - lastFrameStart_;
    if (frameMs_.size() < kStatsWindow) frameMs_.push_back(frame);
    else frameMs_[statsAt_ % kStatsWindow] = frame;
  }
  lastFrameStart_ = start;

  const Vector2 size = drawableSize();
  // The screen size is published before drawing, so code that runs during the frame sees the size
  // it is drawn at. Without an engine this step is skipped.
  if (Engine* e = Engine::TryGet()) {
    e->app().screen.width = static_cast<int>(size.x);
    e->app().screen.height = static_cast<int>(size.y);
  }
  DrawFrame(scene, static_cast<int>(size.x), static_cast<int>(size.y));
  SDL_GL_SwapWindow(window_);

  // Taken after the swap, so any wait inside it, such as for vertical sync, counts as render time.
  const double render = NowMs() - start;
  if (renderMs_.size() < kStatsWindow) renderMs_.push_back(render);
  else renderMs_[statsAt_ % kStatsWindow] = render;
  // Advanced after both rings were written. With 600 render samples stored and statsAt_ at 600,
  // the next one lands in slot 0, the oldest.
  ++statsAt_;
  ++frames_;
  // Must come after DrawFrame, which may still use line textures that this call deletes. It runs
  // once per shown frame, so lines do not age while the window is hidden.
  fonts_->EndFrame();
  if (frames_ % 120 == 0) CollectTextures();
}

// Draws the scene afresh and reads the back buffer before any swap, because its contents are
// undefined after one. The window does not show this frame, and the timing samples are left alone.
std::shared_ptr<Texture> GlRenderer::CaptureFrame(Scene& scene) {
  const Vector2 size = drawableSize();
  const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
  DrawFrame(scene, w, h);
  glFinish();
  auto shot = Texture::Create(w, h, "Screenshot");
  // ReadTarget reads the bound framebuffer, here number 0, the window's own. glReadBuffer acts on
  // the bound framebuffer too, so it has to follow the bind.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  ReadTarget(*shot, w, h);
  return shot;
}

FrameStats GlRenderer::Stats() const {
  FrameStats s;
  s.medianFrameMs = Median(frameMs_);
  s.medianRenderMs = Median(renderMs_);
  s.frames = frames_;
  s.drawCalls = drawCalls_;
  s.instances = instances_;
  s.culled = culled_;
  return s;
}

void GlRenderer::DrawFrame(Scene& scene, int width, int height) {
  // The counters cover one DrawFrame call; each camera and UI pass adds to them.
  drawCalls_ = 0;
  instances_ = 0;
  culled_ = 0;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  // glClear obeys the scissor box and the depth mask, and the previous frame left the scissor
  // state of its last pass. Both are reset so that the whole window is cleared.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClearColor(0.08f, 0.09f, 0.11f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  std::vector<Camera*> cameras;
  for (Camera* c : ActiveList<Camera>::All()) {
    if (c->gameObject().scene() == &scene) cameras.push_back(c);
  }
  // Lower depth draws first, so higher ones end up on top. The stable sort keeps list order for
  // equal depths, which stops such cameras from swapping places between frames.
  std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  // World labels do not depend on the camera, so one list serves them all; DrawCamera picks out
  // those in view.
  BuildWorldUiDrawList(scene, worldUiItems_);

  // Cameras with a target texture draw into it first; the screen cameras after.
  for (Camera* c : cameras) {
    // Targets go first so that a screen camera showing such a texture displays this frame's
    // picture, not the previous one.
    if (!c->targetTexture) continue;
    RenderTarget& t = TargetFor(c->targetTexture);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    DrawCamera(scene, *c, 0, 0, t.width, t.height);
    // The samplers filter between mipmap levels; drawing from the target needs them.
    glBindTexture(GL_TEXTURE_2D, t.color);
    glGenerateMipmap(GL_TEXTURE_2D);
    ReadLater(c->targetTexture, t);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  for (Camera* c : cameras) {
    if (c->targetTexture) continue;
    // rect is in fractions of the window: x = 0.5 in a window 1280 wide gives 640. As in
    // glViewport, y counts from the bottom.
    const int x = static_cast<int>(std::lround(c->rect.x * static_cast<float>(width)));
    const int y = static_cast<int>(std::lround(c->rect.y * static_cast<float>(height)));
    const int w = static_cast<int>(std::lround(c->rect.width * static_cast<float>(width)));
    const int h = static_cast<int>(std::lround(c->rect.height * static_cast<float>(height)));
    if (w > 0 && h > 0) DrawCamera(scene, *c, x, y, w, h);
  }

  // Screen canvases over everything, in pixels from the bottom left.
  glViewport(0, 0, width, height);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  BuildUiDrawList(scene, {static_cast<float>(width), static_cast<float>(height)}, uiItems_);
  // The projection is centred on 0, so the translation moves the origin to the corner. For 1280 by
  // 720 the half height is 360 and pixel (0, 0) goes to (-640, -360). A height of 0 is raised to 1
  // in the division.
  const Matrix4 ortho = Matrix4::Orthographic(static_cast<float>(height) * 0.5f,
                                              static_cast<float>(width) / static_cast<float>(std::max(height, 1)), -1, 1) *
                        Matrix4::TRS({-static_cast<float>(width) * 0.5f, -static_cast<float>(height) * 0.5f, 0}, {},
                                     {1, 1, 1});
  DrawUi(uiItems_, ortho, true);
}

void GlRenderer::DrawCamera(Scene& scene, Camera& camera, int x, int y, int width, int height) {
  const float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));
  glViewport(x, y, width, height);
  // The viewport does not limit glClear. The scissor box does, so a camera covering part of the
  // window leaves the rest untouched.
  glScissor(x, y, width, height);
  glEnable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  const Color bg = camera.backgroundColor;
  Skybox* sky = nullptr;
  if (camera.clearFlags == CameraClearFlags::Skybox) {
    // The camera's own sky wins if it is enabled and has a material; otherwise the scene is
    // searched. sky may still be null afterwards.
    sky = camera.gameObject().GetComponent<Skybox>();
    if (!sky || !sky->isActiveAndEnabled() || !sky->material) sky = Skybox::Find(scene);
  }
  switch (camera.clearFlags) {
    case CameraClearFlags::Skybox:
    // The sky mode clears the colour too, so the background colour shows when no sky was found.
    // Depth keeps the picture of earlier cameras and draws over it; Nothing keeps their depth as
    // well.
    case CameraClearFlags::SolidColor:
      glClearColor(bg.r, bg.g, bg.b, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    case CameraClearFlags::Depth: glClear(GL_DEPTH_BUFFER_BIT); break;
    case CameraClearFlags::Nothing: break;
  }
  const Matrix4 viewProj = camera.ProjectionMatrix(aspect) * camera.ViewMatrix();
  const Vector3 camPos = camera.transform().position();
  const DrawList& list = builder_.Build(scene, viewProj, camPos, camera.farClipPlane);
  // Added up, not assigned, since several cameras can draw in one frame; DrawFrame sets the sums
  // back to 0.
  instances_ += list.stats.instances;
  culled_ += list.stats.culled;

  Vector3 lightDir{-0.35f, 0.8f, -0.45f};  // towards the light
  Color lightColor{1, 0.97f, 0.92f, 1};
  float ambient = 0.45f;
  // Only the first active light belonging to this scene counts. The values above remain when there
  // is none.
  for (Light* l : ActiveList<Light>::All()) {
    if (l->gameObject().scene() != &scene) continue;
    // Forward is the way the light shines, while the shader gets the direction towards it, hence
    // the minus sign.
    lightDir = -l->transform().forward();
    lightColor = {l->color.r * l->intensity, l->color.g * l->intensity, l->color.b * l->intensity, 1};
    ambient = l->ambient;
    break;
  }
  lightDir = lightDir.Normalized();

  glUseProgram(meshProgram_);
  glUniformMatrix4fv(meshU_.viewProj, 1, GL_FALSE, viewProj.m.data());
  glUniform3f(meshU_.lightDir, lightDir.x, lightDir.y, lightDir.z);
  glUniform3f(meshU_.lightColor, lightColor.r, lightColor.g, lightColor.b);
  glUniform1f(meshU_.ambient, ambient);
  glUniform3f(meshU_.cameraPos, camPos.x, camPos.y, camPos.z);
  // Distance haze keeps far floors soft; it fades into the sky's horizon when there is one.
  Color fog = bg;
  if (sky) {
    // Takes the middle pixel of a front face as the horizon colour, or nothing if there is no
    // picture. The pixels are needed on the CPU for this, so they are made available first.
    auto horizon = [&](const char* slot) {
      auto t = sky->material->GetTexture(slot);
      if (t) t->EnsurePixels();
      return t && t->width > 0 && !t->rgba.empty() ? std::optional<Color>(t->GetPixel(t->width / 2, t->height / 2)) : std::nullopt;
    };
    const auto a = horizon(Skybox::kFaceSlots[0]);
    const auto b = horizon(Skybox::kFaceSlots2[0]);
    const float blend = mathf::Clamp01(sky->material->GetFloat("_Blend", 0));
    if (a) {
      const Color c2 = b ? *b : *a;
      // Fades with the sky: red 0.2 in the first set and 0.8 in the second at blend 0.25 give 0.2
      // + 0.6 * 0.25 = 0.35. Without a second picture both ends are the same colour.
      fog = {mathf::Lerp(a->r, c2.r, blend), mathf::Lerp(a->g, c2.g, blend), mathf::Lerp(a->b, c2.b, blend), 1};
    }
  }
  glUniform3f(meshU_.fogColor, fog.r, fog.g, fog.b);
  // The two distances passed are 35 % of the far plane and the far plane itself: 350 and 1000 for
  // a far plane of 1000.
  glUniform2f(meshU_.fog, camera.farClipPlane * 0.35f, camera.farClipPlane);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // The view flips z into OpenGL's eye space, which mirrors the winding.
  glFrontFace(GL_CW);
  DrawBatches(list.opaque, camera);
  if (sky) DrawSky(*sky->material, camera, aspect);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that an opaque target stays opaque: at source alpha 0.5 over 1
  // the result is 0.5 + 1 * 0.5 = 1. Using the colour factors for alpha would give 0.25 + 0.5 =
  // 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Transparent things are still hidden by opaque ones but write no depth, so one does not cut
  // holes into another drawn after it.
  glDepthMask(GL_FALSE);
  DrawBatches(list.transparent, camera);
  glDisable(GL_CULL_FACE);
  if (!worldUiItems_.empty()) {
    // World labels out of view are dropped: a tall tower carries one per hundred floors.
    const Frustum frustum = Frustum::FromMatrix(viewProj);
    worldUiInView_.clear();
    for (const UiDrawItem& item : worldUiItems_) {
      // Starts as a single point and grows over the four corners, since a turned label has no
      // axis-aligned box of its own.
      Bounds b{item.corners[0], {}};
      for (const Vector3& c : item.corners) b.Encapsulate({c, {}});
      if (frustum.Intersects(b)) worldUiInView_.push_back(item);
    }
    glDepthMask(GL_FALSE);
    if (!worldUiInView_.empty()) DrawUi(worldUiInView_, viewProj, false);
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

void GlRenderer::DrawSky(const Material& sky, const Camera& camera, float aspect) {
  glUseProgram(skyProgram_);
  glBindVertexArray(skyVao_);
  // The cube turns with the camera but never moves: only the view's rotation counts.
  const Transform& t = camera.transform();
  // An orthographic camera has no useful field of view for the sky, so 60 degrees stand in.
  const float fov = camera.orthographic ? 60.0f : camera.fieldOfView;
  // The farthest cube corner is the square root of 3, about 1.73, from the centre, well within the
  // range from 0.1 to 10.
  const Matrix4 vp = Matrix4::Perspective(fov, aspect, 0.1f, 10) * Matrix4::View({0, 0, 0}, t.rotation());
  glUniformMatrix4fv(skyU_.viewProj, 1, GL_FALSE, vp.m.data());
  glUniform1f(skyU_.blend, sky.GetFloat("_Blend", 0));
  glUniform4f(skyU_.tint, sky.color.r, sky.color.g, sky.color.b, 1);
  // Drawn after the opaque meshes at the far plane, so covered pixels are never shaded.
  glEnable(GL_DEPTH_TEST);
  // With less-or-equal, a sky pixel at the far plane passes against the cleared depth of 1; a
  // strict less would reject it.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  for (int i = 0; i < 2; ++i) glBindSampler(static_cast<GLuint>(i), skySampler_);
  for (std::size_t f = 0; f < 5; ++f) {
    auto first = sky.GetTexture(Skybox::kFaceSlots[f]);
    auto second = sky.GetTexture(Skybox::kFaceSlots2[f]);
    if (!second) second = first;  // a missing second set shows the first
    glActiveTexture(GL_TEXTURE0);
    // TextureFor may bind while it uploads, but it runs before this bind and on the unit just
    // selected, so the other unit keeps its face.
    glBindTexture(GL_TEXTURE_2D, first ? TextureFor(first) : skyFallback_);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, second ? TextureFor(second) : skyFallback_);
    glDrawArrays(GL_TRIANGLES, skyFirst_[f], skyCount_[f]);
    ++drawCalls_;
  }
  glDepthMask(GL_TRUE);
  // Counts down so that unit 0 is the active one when the loop ends, as the rest of the renderer
  // expects. Unbinding the samplers gives both units back to the textures' own filters.
  for (int i = 1; i >= 0; --i) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
    glBindSampler(static_cast<GLuint>(i), 0);
  }
}

// Draws each batch with one vertex array, texture and set of uniforms. The per-frame uniforms must
// already be set by DrawCamera.
void GlRenderer::DrawBatches(const std::vector<DrawBatch>& batches, const Camera&) {
  glUseProgram(meshProgram_);  // the sky may have run in between; uniforms stay set
  glActiveTexture(GL_TEXTURE0);
  glBindSampler(0, repeatSampler_);
  for (const DrawBatch& b : batches) {
    if (b.instances.empty()) continue;
    const int kind = static_cast<int>(b.mesh);
    glBindVertexArray(meshVao_[kind]);
    // The shader's mode number: 0 for lit, 1 for unlit and 2 for the remaining kind, which alone
    // uses the two Fresnel values.
    const int mode = b.shader == ShaderKind::Lit ? 0 : b.shader == ShaderKind::Unlit ? 1 : 2;
    glUniform1i(meshU_.mode, mode);
    glUniform1i(meshU_.useTex, b.texture ? 1 : 0);
    glBindTexture(GL_TEXTURE_2D, TextureFor(b.texture));
    glUniform4f(meshU_.tiling, b.tiling.x, b.tiling.y, b.offset.x, b.offset.y);
    if (mode == 2 && b.material) {
      glUniform1f(meshU_.fresnelPow, b.material->GetFloat("_FresnelPow", 1.3f));
      glUniform1f(meshU_.fresnelPow2, b.material->GetFloat("_FresnelPow2", 5));
    }
    // Planes and quads are seen from both sides; the atmosphere from inside.
    const bool twoSided = b.mesh == MeshKind::Quad || b.mesh == MeshKind::Plane || mode == 2;
    if (twoSided) glDisable(GL_CULL_FACE);
    // Large batches are split: two and a half times the limit makes three draws, the last one half
    // full.
    for (std::size_t at = 0; at < b.instances.size(); at += kMaxInstancesPerDraw) {
      const std::size_t n = std::min<std::size_t>(kMaxInstancesPerDraw, b.instances.size() - at);
      glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
      // Each part replaces the buffer's contents from byte 0, because the vertex arrays hold fixed
      // offsets into it. The driver can hand out new storage instead of waiting for the previous
      // draw to finish reading.
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(n * sizeof(InstanceData)), &b.instances[at], GL_STREAM_DRAW);
      glDrawElementsInstanced(GL_TRIANGLES, meshIndexCount_[kind], GL_UNSIGNED_SHORT, nullptr, static_cast<GLsizei>(n));
      ++drawCalls_;
    }
    // Turned back on so that the next batch starts with back faces culled.
    if (twoSided) glEnable(GL_CULL_FACE);
  }
  glBindVertexArray(0);
  glBindSampler(0, 0);
}

// The result belongs to the cache and is valid only until a later call empties it, so callers use
// it before asking for another layout.
const TextLayoutResult& GlRenderer::Layout(const Text& t, float boxW, float boxH) {
  // Measuring runs the font over every character, so layouts are kept while texts stay.
  std::string key = t.text;
  key += '\0';
  // Every value that LayoutText receives, apart from the font, is in the key as raw bytes. A new
  // input to the layout must be added here too, or stale layouts would be returned.
  for (float v : {static_cast<float>(t.fontSize), boxW, boxH, static_cast<float>(t.alignment), t.wrap ? 1.0f : 0.0f,
                  t.lineSpacing}) {
    key.append(reinterpret_cast<const char*>(&v), sizeof v);
  }
  auto it = layouts_.find(key);
  if (it == layouts_.end()) {
    // A text that changes often leaves an entry per version. Dropping all of them above 1024
    // bounds the memory, and those still in use are laid out again.
    if (layouts_.size() > 1024) layouts_.clear();
    it = layouts_.emplace(std::move(key), LayoutText(t.text, static_cast<float>(t.fontSize), boxW, boxH, t.alignment,
                                                     t.wrap, t.lineSpacing, *fonts_)).first;
  }
  return it->second;
}

// Corners come as bottom left, bottom right, top right, top left. The vertices are only collected
// here; DrawUiRuns uploads and draws them.
void GlRenderer::AddQuad(const std::array<Vector3, 4>& c, Vector2 uvMin, Vector2 uvMax, Color col) {
  // Texture rows run top first, so v = 0 is the top edge.
  const UiVertex v[4] = {{c[0].x, c[0].y, c[0].z, uvMin.x, uvMax.y, col.r, col.g, col.b, col.a},
                         {c[1].x, c[1].y, c[1].z, uvMax.x, uvMax.y, col.r, col.g, col.b, col.a},
                         {c[2].x, c[2].y, c[2].z, uvMax.x, uvMin.y, col.r, col.g, col.b, col.a},
                         {c[3].x, c[3].y, c[3].z, uvMin.x, uvMin.y, col.r, col.g, col.b, col.a}};
  for (int i : {0, 1, 2, 0, 2, 3}) uiVertices_.push_back(v[i]);
}

// Closes the run of vertices added since the last one. Two white boxes followed by one text line
// give {white, 0, 12} and {line, 12, 6}. With nothing new it records nothing, so the first texture
// change of a pass is harmless.
void GlRenderer::FlushUi(GLuint texture) {
  const std::size_t first = uiRuns_.empty() ? 0 : uiRuns_.back().first + uiRuns_.back().count;
  if (uiVertices_.size() > first) uiRuns_.push_back({texture, first, uiVertices_.size() - first});
}

// Expects DrawUi to have bound the UI vertex array and set the projection in both programs. The
// lists are emptied at the end, ready for the next pass.
void GlRenderer::DrawUiRuns() {
  if (!uiRuns_.empty()) {
    // One upload for the whole pass: refilling a buffer the rasteriser still reads makes a
    // software driver finish everything drawn so far, once per texture change.
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiVertices_.size() * sizeof(UiVertex)), uiVertices_.data(),
                 GL_STREAM_DRAW);
    for (const UiRun& run : uiRuns_) {
      // Untextured boxes come as the white texture: they need no sampling at all.
      glUseProgram(run.texture == white_ ? uiSolidProgram_ : uiProgram_);
      glBindTexture(GL_TEXTURE_2D, run.texture);
      glDrawArrays(GL_TRIANGLES, static_cast<GLint>(run.first), static_cast<GLsizei>(run.count));
      ++drawCalls_;
    }
  }
  uiRuns_.clear();
  uiVertices_.clear();
}

// Items keep their list order, so later ones cover earlier ones. Neighbours with the same texture
// share a draw, while a change of texture starts a new run.
void GlRenderer::DrawUi(const std::vector<UiDrawItem>& items, const Matrix4& projection, bool screen) {
  if (items.empty()) return;
  glUseProgram(uiSolidProgram_);
  // Uniforms belong to a program, and a run may use either one, so both get the projection.
  glUniformMatrix4fv(uiSolidProj_, 1, GL_FALSE, projection.m.data());
  glUseProgram(uiProgram_);
  glUniformMatrix4fv(uiProj_, 1, GL_FALSE, projection.m.data());
  glBindVertexArray(uiVao_);
  glActiveTexture(GL_TEXTURE0);
  glBindSampler(0, clampSampler_);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  GLuint current = 0;
  // Must be called before the quad is added, so that the vertices so far are closed under the old
  // texture.
  auto use = [&](GLuint tex) {
    if (tex != current) {
      FlushUi(current);
      current = tex;
    }
  };
  for (const UiDrawItem& item : items) {
    if (item.kind == UiDrawItem::Kind::Image) {
      use(TextureFor(item.texture));
      AddQuad(item.corners, {0, 0}, item.uvMax, item.color);
      continue;
    }
    if (!fontsOk_ || !item.text || item.scale <= 0) continue;
    // Lay out in the widget's own units, then map each line into the item's corners.
    const Vector3 bl = item.corners[0], ex = item.corners[1] - bl, ey = item.corners[3] - bl;
    // The edge vectors are in the target space, so the length is divided by the scale: an edge of
    // 300 at scale 1.5 is a box 200 units wide.
    const float boxW = ex.Length() / item.scale, boxH = ey.Length() / item.scale;
    if (boxW <= 0 || boxH <= 0) continue;
    const Text& t = *item.text;
    const auto size = static_cast<float>(t.fontSize);
    const TextLayoutResult& layout = Layout(t, boxW, boxH);
    // On screen the font is rendered at its final size: 20 at scale 1.5 gives 30 pixels. In the
    // world the distance varies, so a fixed size is used: 20 gives 40, and 60 is held at 96.
    const float px = screen ? size * item.scale : std::clamp(size * 2.0f, 16.0f, 96.0f);
    const int pixelSize = std::max(4, static_cast<int>(std::lround(px)));
    // Leads from texture pixels back to box units: with size 20 rendered at 30 pixels, a texture
    // 90 wide covers 60 units.
    const float unitsPerPixel = size / static_cast<float>(pixelSize);
    for (const TextLine& line : layout.lines) {
      const LineTexture* tex = fonts_->Line(line.text, pixelSize);
      if (!tex) continue;
      const float w = static_cast<float>(tex->width) * unitsPerPixel;
      const float h = static_cast<float>(tex->height) * unitsPerPixel;
      // Line rectangle in box units measured from the bottom left.
      const float x0 = line.x + (line.width - w) * 0.5f;
      // Centres the texture in the line's height without its extra spacing. With boxH 100, line.y
      // 0, lineHeight 24, spacing 1.2 and h 16, the plain height is 20, so yTop is 98 and y0 is
      // 82.
      const float yTop = boxH - line.y - (layout.lineHeight / t.lineSpacing - h) * 0.5f;
      const float y0 = yTop - h;
      // Walks along the box's two edges, so the line follows a box that is turned or tilted in the
      // world; ux = boxW, uy = 0 lands on the bottom right corner.
      auto at = [&](float ux, float uy) { return bl + ex * (ux / boxW) + ey * (uy / boxH); };
      use(tex->texture);
      AddQuad({at(x0, y0), at(x0 + w, y0), at(x0 + w, yTop), at(x0, yTop)}, {0, 0}, {1, 1}, item.color);
    }
  }
  // The last run has no texture change after it to close it, so it is closed here before drawing.
  FlushUi(current);
  DrawUiRuns();
  glBindSampler(0, 0);
  glBindVertexArray(0);
}

}  // namespace engine::device
