// UI text: stb_truetype over the font file, a shelf-packed glyph atlas, and wrapping.
#include "platform/ui/font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/core/log.h"

namespace hp {
namespace {
// Turns UTF-8 into code points and back, measures and wraps text, and rasterises glyphs into one
// shared RGBA texture. Load fills data_, which measuring and GetGlyph need; without it widths are
// zero and GetGlyph returns null. Wrap relies on Width, which sums Advance along a line, so
// wrapping follows the same kerned widths a caller measures. GetGlyph caches by character and
// pixel size and packs bitmaps in rows, moving a pen from left to right. ResetAtlas drops texture,
// cache and pen together, since cached coordinates mean nothing in a new atlas.
constexpr int kFontAtlasSize = 1024;
constexpr char32_t kUtf8ReplacementChar = 0xFFFD;
}  // namespace

// stb_truetype keeps a pointer into the file bytes rather than a copy, so info is valid only while
// bytes lives and stays unmodified.
struct UiFont::Data {
  std::vector<unsigned char> bytes;
  stbtt_fontinfo info{};
  // Vertical metrics in font units, descent being negative below the baseline; Scale converts to
  // pixels.
  int ascent = 0, descent = 0, lineGap = 0;
  float Scale(float size) const { return stbtt_ScaleForMappingEmToPixels(&info, size); }
};

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  // Each step consumes at least one byte and adds one code point, so the byte count is an upper
  // bound.
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The high bits tell how many continuation bytes follow: 0x41 has none, 0xC3 one, 0xE2 two,
    // 0xF0 three. A stray continuation byte such as 0x80 fits no pattern and gives -1.
    int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
    // A lead byte that is no lead, or a sequence cut off by the end of the text.
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) {
      out.push_back(kUtf8ReplacementChar);
      ++i;
      continue;
    }
    // The lead's payload bits come first, then six from each continuation byte: E2 9C 95 goes 0x2,
    // 0x9C, 0x2715.
    char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      const auto cont = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((cont & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      c = (c << 6) | (cont & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    static constexpr char32_t kMinForLength[] = {0, 0x80, 0x800, 0x10000};
    // C0 AF would decode to 0x2F, below the 0x80 minimum for two bytes, so it is refused and each
    // of its bytes becomes U+FFFD.
    if (ok && (c < kMinForLength[extra] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)) ok = false;
    if (!ok) {
      out.push_back(kUtf8ReplacementChar);
      // Only the lead byte is skipped, so a good character behind it survives: C3 41 gives U+FFFD
      // and then 'A'.
      ++i;
      continue;
    }
    out.push_back(c);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

// The inverse of DecodeUtf8 for valid code points; values are not checked here. U+00E9 becomes C3
// A9: 0xE9 >> 6 is 3, and the low six bits are 0x29.
std::string EncodeUtf8(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

UiFont::UiFont() { ResetAtlas(); }
// Defined here because unique_ptr needs the complete Data type to delete it, and the header only
// declares it.
UiFont::~UiFont() = default;

std::filesystem::path UiFont::DefaultPath() {
  if (const char* f = std::getenv("HEARTPATH_FONT"); f && *f) return f;
  return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

UiFont& UiFont::Default() {
  static UiFont font;
  static bool tried = false;
  if (!tried) {
    // Set before loading, so a failed load is neither retried nor logged again on later calls.
    tried = true;
    if (!font.Load(DefaultPath())) Log::Error("UI text is not drawn: " + font.error());
  }
  return font;
}

bool UiFont::Load(const std::filesystem::path& path) {
  // The old font goes first, so a failed Load leaves no font rather than the previous one.
  data_.reset();
  glyphs_.clear();
  ResetAtlas();
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error_ = "no font at " + path.string() + " (install the Debian package fonts-dejavu-core, or set HEARTPATH_FONT)";
    return false;
  }
  auto d = std::make_unique<Data>();
  d->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // An empty file is turned away before stb_truetype reads from its buffer. Index 0 picks the
  // first font if the file is a collection.
  const int offset = d->bytes.empty() ? -1 : stbtt_GetFontOffsetForIndex(d->bytes.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&d->info, d->bytes.data(), offset)) {
    error_ = path.string() + " is not a TrueType font";
    return false;
  }
  stbtt_GetFontVMetrics(&d->info, &d->ascent, &d->descent, &d->lineGap);
  data_ = std::move(d);
  error_.clear();
  return true;
}

float UiFont::Ascent(float size) const { return data_ ? static_cast<float>(data_->ascent) * data_->Scale(size) : 0.f; }

float UiFont::LineHeight(float size) const {
  if (!data_) return 0.f;
  // Descent is negative, so subtracting it adds its depth: 1900 - (-500) + 0 is 2400 units, or 75
  // pixels at a scale of 1/32.
  return static_cast<float>(data_->ascent - data_->descent + data_->lineGap) * data_->Scale(size);
}

float UiFont::Advance(char32_t c, char32_t next, float size) const {
  if (!data_) return 0.f;
  int advance = 0, bearing = 0;
  stbtt_GetCodepointHMetrics(&data_->info, static_cast<int>(c), &advance, &bearing);
  // A next of 0 means the end of the line and adds no kerning. Kerning is in font units too, so it
  // is summed before scaling.
  if (next) advance += stbtt_GetCodepointKernAdvance(&data_->info, static_cast<int>(c), static_cast<int>(next));
  return static_cast<float>(advance) * data_->Scale(size);
}

float UiFont::Width(std::u32string_view line, float size) const {
  float w = 0.f;
  for (std::size_t i = 0; i < line.size(); ++i) w += Advance(line[i], i + 1 < line.size() ? line[i + 1] : 0, size);
  return w;
}

std::vector<std::u32string> UiFont::Wrap(std::u32string_view text, float size, float maxWidth) const {
  std::vector<std::u32string> lines;
  std::size_t start = 0;
  while (true) {
    // Each '\n' ends a paragraph, and whatever follows the last one is a paragraph too, even if
    // empty: "a\n" gives "a" and "", and empty text gives one empty line.
    const std::size_t nl = text.find(U'\n', start);
    std::u32string_view para =
        text.substr(start, nl == std::u32string_view::npos ? std::u32string_view::npos : nl - start);
    if (maxWidth < 0.f) {
      lines.emplace_back(para);
    } else {
      std::u32string line;
      std::size_t i = 0;
      while (i < para.size()) {
        std::size_t spaceEnd = i;
        while (spaceEnd < para.size() && para[spaceEnd] == U' ') ++spaceEnd;
        std::size_t wordEnd = spaceEnd;
        while (wordEnd < para.size() && para[wordEnd] != U' ') ++wordEnd;
        // Spaces are held with the word after them, so they vanish if that word moves to the next
        // line.
        std::u32string_view spaces = para.substr(i, spaceEnd - i);
        std::u32string word(para.substr(spaceEnd, wordEnd - spaceEnd));
        i = wordEnd;
        if (word.empty()) {  // trailing spaces
          if (Width(line + std::u32string(spaces), size) <= maxWidth) line += spaces;
          break;
        }
        // The whole candidate is measured again instead of adding widths, because kerning crosses
        // the joins.
        std::u32string candidate = line + std::u32string(spaces) + word;
        if (Width(candidate, size) <= maxWidth) {
          line = std::move(candidate);
          continue;
        }
        if (!line.empty()) {
          lines.push_back(line);
          line.clear();
        }
        // A word too wide for a line of its own is cut where it must be, a character at least.
        while (Width(word, size) > maxWidth && word.size() > 1) {
          // Starting at one character guarantees progress even if none fits. With 10 pixel
          // characters and a limit of 35, an eight-letter word is cut into 3, 3 and 2.
          std::size_t fit = 1;
          while (fit < word.size() && Width(std::u32string_view(word).substr(0, fit + 1), size) <= maxWidth) ++fit;
          lines.push_back(word.substr(0, fit));
          word.erase(0, fit);
        }
        // The remainder opens the next line, and following words may still join it.
        line = std::move(word);
      }
      lines.push_back(line);
    }
    if (nl == std::u32string_view::npos) break;
    start = nl + 1;
  }
  return lines;
}

void UiFont::ResetAtlas() {
  // The count carries on across atlases, so a replacement never repeats the version of the one
  // before it.
  auto version = atlas_ ? atlas_->version + 1 : 1u;
  atlas_ = std::make_shared<UiImage>();
  atlas_->width = atlas_->height = kFontAtlasSize;
  // White everywhere; glyphs are alpha, so the text colour tints them.
  atlas_->rgba.assign(static_cast<std::size_t>(kFontAtlasSize) * kFontAtlasSize * 4, 255);
  for (std::size_t i = 3; i < atlas_->rgba.size(); i += 4) atlas_->rgba[i] = 0;
  atlas_->version = version;
  glyphs_.clear();
  penX_ = penY_ = 1;
  rowHeight_ = 0;
}

const UiFont::Glyph* UiFont::GetGlyph(char32_t c, int pixelSize) {
  if (!data_) return nullptr;
  // Clamped before the key is made, so sizes 256 and 300 share one entry.
  pixelSize = std::clamp(pixelSize, 4, 256);
  auto key = std::make_pair(c, pixelSize);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;
  const float scale = data_->Scale(static_cast<float>(pixelSize));
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetCodepointBitmapBox(&data_->info, static_cast<int>(c), scale, scale, &x0, &y0, &x1, &y1);
  const int w = std::max(0, x1 - x0), h = std::max(0, y1 - y0);
  // The extra 1 leaves a texel between neighbours. At pen 1000 a 30 wide glyph would need 1031, so
  // it opens a new row below the tallest glyph of this one.
  if (penX_ + w + 1 > kFontAtlasSize) {
    penX_ = 1;
    penY_ += rowHeight_ + 1;
    rowHeight_ = 0;
  }
  if (penY_ + h + 1 > kFontAtlasSize) {
    // Full: start over; the glyphs in use come back on the next draw.
    ResetAtlas();
  }
  Glyph g;
  g.offset = {static_cast<float>(x0), static_cast<float>(y0)};
  g.size = {static_cast<float>(w), static_cast<float>(h)};
  // A glyph without pixels, such as a space, takes no atlas room but is still cached with zero
  // size.
  if (w > 0 && h > 0) {
    std::vector<unsigned char> bitmap(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    stbtt_MakeCodepointBitmap(&data_->info, bitmap.data(), w, h, w, scale, scale, static_cast<int>(c));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        atlas_->rgba[(static_cast<std::size_t>(penY_ + y) * kFontAtlasSize + static_cast<std::size_t>(penX_ + x)) * 4 +
                     3] =
            bitmap[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
    const float inv = 1.f / static_cast<float>(kFontAtlasSize);
    g.uv = {static_cast<float>(penX_) * inv, static_cast<float>(penY_) * inv, static_cast<float>(penX_ + w) * inv,
            static_cast<float>(penY_ + h) * inv};
    penX_ += w + 1;
    rowHeight_ = std::max(rowHeight_, h);
    ++atlas_->version;
  }
  // Later insertions leave map entries in place, so the pointer holds until ResetAtlas clears the
  // map, which a later GetGlyph or Load can cause.
  return &glyphs_.emplace(key, g).first->second;
}

}  // namespace hp
