/*
 * Text goes in as a UTF-8 line with a pixel size and comes out as a GL texture, or as widths and
 * heights for layout. Open settles on one font file; FontFor opens it per pixel size on demand,
 * and the measuring calls and Line all go through it. Line stamps each texture it hands out with
 * the current frame number, and EndFrame advances that number and deletes stale textures. Line,
 * EndFrame and the destructor call GL, so they need the context current.
 */
#include "engine/device/FontCache.h"

#include <cmath>

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif

#include "engine/core/Log.h"

namespace engine::device {
namespace {
constexpr std::int64_t kKeepFrames = 240;
// Above this count EndFrame drops lines from the front of the map even if they were just used;
// Line renders them again on the next request.
constexpr std::size_t kMaxLines = 2048;

int PixelSize(float size) { return std::max(4, std::min(256, static_cast<int>(std::lround(size)))); }
}  // namespace

std::string FontCache::FindCjkFont() {
  std::string found;
#ifdef __EMSCRIPTEN__
  // A browser has no font configuration: the web build packs its font at a fixed place.
  found = "/skyperch/fonts/wqy-microhei.ttc";
#else
  if (!FcInit()) return found;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("WenQuanYi Micro Hei:lang=zh-cn"));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
    FcChar8* file = nullptr;
    // The string belongs to match, so it is copied into found before match is destroyed.
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) found = reinterpret_cast<const char*>(file);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
#endif
  return found;
}

bool FontCache::Open(const std::string& path) {
  if (!TTF_WasInit() && TTF_Init() != 0) {
    Log::Warning(std::string("text drawing is off: ") + TTF_GetError());
    return false;
  }
  path_ = path.empty() ? FindCjkFont() : path;
  // Opening one size shows that the file is a usable font; FontFor keeps it, and HasGlyph asks for
  // the same size.
  if (path_.empty() || !FontFor(32)) {
    Log::Warning("text drawing is off: no font found" + (path_.empty() ? std::string() : " at " + path_));
    path_.clear();
    return false;
  }
  return true;
}

FontCache::~FontCache() {
  for (auto& [key, line] : lines_) glDeleteTextures(1, &line.texture);
  for (auto& [size, font] : fonts_) {
    if (font) TTF_CloseFont(font);
  }
}

TTF_Font* FontCache::FontFor(int pixelSize) {
  if (path_.empty()) return nullptr;
  auto it = fonts_.find(pixelSize);
  if (it != fonts_.end()) return it->second;
  // A failed open is stored as nullptr too, so the file is not tried again on each call.
  TTF_Font* f = TTF_OpenFont(path_.c_str(), pixelSize);
  fonts_[pixelSize] = f;
  return f;
}

float FontCache::Width(std::string_view utf8, float size) {
  TTF_Font* f = FontFor(PixelSize(size));
  if (!f) return EstimateMeasurer().Width(utf8, size);
  int w = 0, h = 0;
  TTF_SizeUTF8(f, std::string(utf8).c_str(), &w, &h);
  // The font was opened at a rounded size, so the result is scaled back: for size 15.4 the 15
  // pixel font may measure 150, and 150 * 15.4 / 15 gives 154.
  return static_cast<float>(w) * size / static_cast<float>(PixelSize(size));
}

bool FontCache::HasGlyph(std::string_view cp) {
  TTF_Font* f = FontFor(32);
  if (!f || cp.empty()) return true;
  // Decode one UTF-8 code point.
  const auto* b = reinterpret_cast<const unsigned char*>(cp.data());
  Uint32 c = b[0];
  std::size_t n = 0;
  if (c >= 0xF0) {
    c &= 0x07;
    n = 3;
  } else if (c >= 0xE0) {
    c &= 0x0F;
    n = 2;
  } else if (c >= 0xC0) {
    c &= 0x1F;
    n = 1;
  }
  // In hex, E4 B8 AD starts with c = 4 and n = 2, becomes 138 after the second byte and 4E2D after
  // the third. The size test stops at a sequence that is cut short.
  for (std::size_t i = 1; i <= n && i < cp.size(); ++i) c = (c << 6) | (b[i] & 0x3F);
  // Line breaks and other controls are not drawn as glyphs.
  if (c < 0x20) return true;
  return TTF_GlyphIsProvided32(f, c) != 0;
}

float FontCache::LineHeight(float size) {
  TTF_Font* f = FontFor(PixelSize(size));
  if (!f) return size * 1.2f;
  return static_cast<float>(TTF_FontLineSkip(f)) * size / static_cast<float>(PixelSize(size));
}

const LineTexture* FontCache::Line(const std::string& utf8, int pixelSize) {
  if (utf8.empty()) return nullptr;
  const auto key = std::make_pair(pixelSize, utf8);
  if (auto it = lines_.find(key); it != lines_.end()) {
    it->second.lastUsed = frame_;
    return &it->second;
  }
  TTF_Font* f = FontFor(pixelSize);
  if (!f) return nullptr;
  SDL_Surface* s = TTF_RenderUTF8_Blended(f, utf8.c_str(), SDL_Color{255, 255, 255, 255});
  if (!s) return nullptr;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_FreeSurface(s);
  if (!rgba) return nullptr;
  LineTexture line;
  line.width = rgba->w;
  line.height = rgba->h;
  line.lastUsed = frame_;
  glGenTextures(1, &line.texture);
  glBindTexture(GL_TEXTURE_2D, line.texture);
  // Surface rows may be padded, so GL is told the real row length in pixels (4 bytes each). It
  // must return to 0 afterwards, or later uploads would step by this width.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rgba->w, rgba->h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba->pixels);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glGenerateMipmap(GL_TEXTURE_2D);  // the UI sampler filters with mipmaps
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  SDL_FreeSurface(rgba);
  return &(lines_[key] = line);
}

void FontCache::EndFrame() {
  ++frame_;
  // Below 1024 lines the sweep runs only on every 60th frame, from 1024 on in each frame.
  if (lines_.size() < kMaxLines / 2 && frame_ % 60 != 0) return;
  for (auto it = lines_.begin(); it != lines_.end();) {
    if (frame_ - it->second.lastUsed > kKeepFrames || lines_.size() > kMaxLines) {
      glDeleteTextures(1, &it->second.texture);
      it = lines_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine::device
