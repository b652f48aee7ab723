// Text: UTF-8 decoding, wrapping to a width, and where aligned lines land in the draw list.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/log.h"
#include "platform/ui/font.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/ui_fixture.h"

namespace hp {
namespace {

// Follows text from bytes to glyph quads: decoding, measuring and wrapping with the default font,
// and the place of the quads for each alignment, then the errors of a font that cannot be loaded.
// The UiText tests first assert that the font is loaded, because their expected widths are
// measured with it. In this first test each bad byte gives its own U+FFFD, so the cut-off E2 82
// gives two and the surrogate ED A0 80 three.
TEST(UiUtf8, DecodesCharactersAndMarksEachBadByte) {
  struct Case {
    const char* what;
    std::string bytes;
    std::u32string chars;
  };
  const Case cases[] = {
      {"ascii", "Go!", U"Go!"},
      {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", U"\u00E9\u20AC\U0001F600"},
      {"a stray continuation byte",
       "a\x80"
       "b",
       U"a\uFFFDb"},
      {"a sequence cut off by the end", "ok\xE2\x82", U"ok\uFFFD\uFFFD"},
      {"an overlong slash", "\xC0\xAF", U"\uFFFD\uFFFD"},
      {"a surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeUtf8(c.bytes), c.chars) << c.what;
    // U+FFFD encodes to EF BF BD, not to the byte it replaced, so only clean input can make the
    // round trip.
    if (c.chars.find(U'\uFFFD') == std::u32string::npos) {
      EXPECT_EQ(EncodeUtf8(c.chars), c.bytes) << c.what;
    }
  }
}

class UiText : public test::UiFixture {
 protected:
  UiFont& font = UiFont::Default();
  std::vector<std::string> Lines(const std::string& text, float size, float width) {
    std::vector<std::string> out;
    for (const std::u32string& l : font.Wrap(DecodeUtf8(text), size, width)) out.push_back(EncodeUtf8(l));
    return out;
  }
};

TEST_F(UiText, TheFontIsThere) {
  ASSERT_TRUE(font.loaded()) << font.error();
  EXPECT_GT(font.Width(U"Level", 36.f), font.Width(U"Lvl", 36.f));
  // Doubling the size doubles the width, within half a pixel.
  EXPECT_NEAR(font.Width(U"Level", 72.f), 2.f * font.Width(U"Level", 36.f), 0.5f);
}

TEST_F(UiText, WrapsAtSpacesThenInsideWordsOnlyWhenAWordIsTooWide) {
  ASSERT_TRUE(font.loaded()) << font.error();
  const float size = 40.f;
  // The limits below are multiples of this measured width, so the cases don't depend on the font's
  // exact pixel sizes.
  const float word = font.Width(U"Restart", size);
  struct Case {
    const char* what;
    std::string text;
    float width;
    std::vector<std::string> lines;
  };
  // A negative width means no limit, yet hard breaks still split. An empty line between two breaks
  // is kept, and empty text gives one empty line, not none.
  const Case cases[] = {
      {"no limit", "Restart the level", -1.f, {"Restart the level"}},
      {"fits", "Restart the level", 10 * word, {"Restart the level"}},
      {"two words a line", "Restart the level now", word * 1.9f, {"Restart the", "level now"}},
      {"spaces at a break are dropped", "Restart     level", word * 1.2f, {"Restart", "level"}},
      {"hard breaks stay", "Level\n\nComplete", -1.f, {"Level", "", "Complete"}},
      {"non-ASCII words wrap whole", "Très bien joué", font.Width(U"Très bien", size) + 1.f, {"Très bien", "joué"}},
      {"empty", "", 100.f, {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(Lines(c.text, size, c.width), c.lines) << c.what;
  // A word wider than the line is cut into pieces that each fit, and nothing is lost.
  const std::vector<std::string> pieces = Lines("Restart", size, word * 0.6f);
  // At 0.6 of its width the word can't fit on one line, and two pieces are enough.
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0] + pieces[1], "Restart");
  for (const std::string& piece : pieces) EXPECT_LE(font.Width(DecodeUtf8(piece), size), word * 0.6f) << piece;
  // One pixel is narrower than the letter, which still gets its line; otherwise wrapping could
  // never move on.
  EXPECT_EQ(Lines("W", size, 1.f), (std::vector<std::string>{"W"})) << "at least a character a line";
}

TEST_F(UiText, AlignedLinesLandInTheRectangle) {
  ASSERT_TRUE(font.loaded()) << font.error();
  GameObject* g =
      AddRect("Label", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {600, 400}, {0, 0}});  // 240..840, 760..1160
  auto* text = g->AddComponent<Text>();
  // Two visible letters, hence the two quads expected below.
  text->text = "II";
  text->fontSize = 50.f;
  text->color = {1, 0, 0, 1};
  struct Case {
    TextAnchor anchor;
    bool left, right, top, bottom;  // which edges the glyphs hug (within 15 px)
  };
  const Case cases[] = {
      {TextAnchor::UpperLeft, true, false, true, false},
      {TextAnchor::MiddleCenter, false, false, false, false},
      {TextAnchor::LowerRight, false, true, false, true},
  };
  for (const Case& c : cases) {
    text->alignment = c.anchor;
    const UiDrawList& list = ui->drawList();
    ASSERT_EQ(list.quads.size(), 2u);
    // The bounds start inverted and far outside the screen, so the first quad sets all four.
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (const UiQuad& q : list.quads) {
      EXPECT_EQ(q.color, text->color);
      EXPECT_EQ(q.image, font.atlas());
      x0 = std::min(x0, q.rect.x), x1 = std::max(x1, q.rect.x + q.rect.z);
      y0 = std::min(y0, q.rect.y), y1 = std::max(y1, q.rect.y + q.rect.w);
    }
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    // Compared with the flag both ways: an edge marked false must be at least 15 px away, so text
    // that filled the rectangle would fail too.
    EXPECT_EQ(x0 - 240 < 15, c.left) << static_cast<int>(c.anchor);
    EXPECT_EQ(840 - x1 < 15, c.right) << static_cast<int>(c.anchor);
    EXPECT_EQ(y0 - 760 < 15, c.top) << static_cast<int>(c.anchor);
    EXPECT_EQ(1160 - y1 < 25, c.bottom) << static_cast<int>(c.anchor);  // descender room below the baseline
    if (c.anchor == TextAnchor::MiddleCenter) {
      EXPECT_NEAR(cx, 540, 3);
      EXPECT_NEAR(cy, 960, 12);
    }
  }
  // The atlas holds the glyph: a covered pixel inside the first quad's rectangle.
  const UiQuad& q = ui->drawList().quads[0];
  const UiImage& atlas = *q.image;
  int covered = 0;
  // `uv` holds two corners as fractions of the atlas, unlike `rect`, which holds a corner and a
  // size. Byte 3 of each four-byte pixel is its alpha, and over 128 counts as covered.
  for (int y = static_cast<int>(q.uv.y * atlas.height); y < static_cast<int>(q.uv.w * atlas.height); ++y)
    for (int x = static_cast<int>(q.uv.x * atlas.width); x < static_cast<int>(q.uv.z * atlas.width); ++x)
      covered += atlas.rgba[(static_cast<std::size_t>(y) * atlas.width + x) * 4 + 3] > 128;
  EXPECT_GT(covered, 20);
}

TEST(UiFontFile, AMissingFontIsAClearErrorAndNothingIsDrawn) {
  test::TempDir dir;
  UiFont font;
  EXPECT_FALSE(font.Load(dir / "nowhere.ttf"));
  EXPECT_NE(font.error().find("fonts-dejavu-core"), std::string::npos) << font.error();
  EXPECT_EQ(font.GetGlyph(U'A', 32), nullptr);
  // The temporary stream closes at the end of this statement, so the file is complete before Load
  // reads it.
  std::ofstream(dir / "junk.ttf") << "not a font";
  EXPECT_FALSE(font.Load(dir / "junk.ttf"));
  EXPECT_NE(font.error().find("is not a TrueType font"), std::string::npos) << font.error();
}

}  // namespace
}  // namespace hp
