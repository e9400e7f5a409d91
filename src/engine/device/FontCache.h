// Draws text lines with SDL2_ttf into GL textures and keeps them: one opened font per
// pixel size, one texture per (size, line), dropped when unused for a while. The font is
// the installed CJK font found through fontconfig unless a path is given, so Chinese
// texts draw correctly. Also measures text for the layout.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "engine/device/GlApi.h"
#include "engine/ui/TextLayout.h"

typedef struct _TTF_Font TTF_Font;

namespace engine::device {

struct LineTexture {
  GLuint texture = 0;
  int width = 0;
  int height = 0;
  std::int64_t lastUsed = 0;
};

class FontCache final : public TextMeasurer {
 public:
  // False when no font could be opened (texts are then skipped).
  bool Open(const std::string& path);
  ~FontCache() override;

  float Width(std::string_view utf8, float size) override;
  float LineHeight(float size) override;
  bool HasGlyph(std::string_view cp) override;
  // The texture of one line, white on transparent; nullptr for an empty line or no font.
  const LineTexture* Line(const std::string& utf8, int pixelSize);
  // Drops what was not used in the last frames.
  void EndFrame();

  // The font file fontconfig picks for Chinese text, or empty.
  static std::string FindCjkFont();

 private:
  TTF_Font* FontFor(int pixelSize);

  std::string path_;
  std::map<int, TTF_Font*> fonts_;
  std::map<std::pair<int, std::string>, LineTexture> lines_;
  std::int64_t frame_ = 0;
};

}  // namespace engine::device
