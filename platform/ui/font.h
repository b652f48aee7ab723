// UI text: the font (DejaVu Sans through stb_truetype), UTF-8 decoding, line wrapping and the
// glyph atlas that text quads are cut from.
#pragma once
#include <filesystem>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/draw_list.h"

namespace hp {

// Malformed bytes become U+FFFD, one per bad byte, so a broken label still shows where it broke.
std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);

class UiFont {
 public:
  struct Glyph {
    glm::vec4 uv{0.f};      // in the atlas
    glm::vec2 offset{0.f};  // top left of the bitmap from the pen position on the baseline, y down
    glm::vec2 size{0.f};    // bitmap size in pixels
  };

  UiFont();
  ~UiFont();
  UiFont(const UiFont&) = delete;
  UiFont& operator=(const UiFont&) = delete;

  // The game's font: $HEARTPATH_FONT if set, else DejaVu Sans where Debian's fonts-dejavu-core
  // puts it. A missing font is logged once with what to install; text then draws nothing.
  static UiFont& Default();
  static std::filesystem::path DefaultPath();

  [[nodiscard]] bool Load(const std::filesystem::path& path);
  bool loaded() const { return data_ != nullptr; }
  const std::string& error() const { return error_; }

  // Sizes are the em size in pixels.
  float Ascent(float size) const;
  float LineHeight(float size) const;
  float Advance(char32_t c, char32_t next, float size) const;  // with kerning toward `next`
  float Width(std::u32string_view line, float size) const;
  // Lines of `text` no wider than `maxWidth` (no limit when negative): breaks at '\n', then at
  // spaces, and inside a word only when the word alone is too wide. Spaces at a break are dropped.
  std::vector<std::u32string> Wrap(std::u32string_view text, float size, float maxWidth) const;

  // The glyph at a whole pixel size, rasterised into the atlas on first use. Null without a font.
  const Glyph* GetGlyph(char32_t c, int pixelSize);
  std::shared_ptr<const UiImage> atlas() const { return atlas_; }

 private:
  struct Data;
  void ResetAtlas();
  std::unique_ptr<Data> data_;
  std::string error_;
  std::shared_ptr<UiImage> atlas_;
  std::map<std::pair<char32_t, int>, Glyph> glyphs_;
  int penX_ = 1, penY_ = 1, rowHeight_ = 0;
};

}  // namespace hp
