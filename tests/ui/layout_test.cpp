// Where anchored rectangles land on the screen: anchors, pivots, sizes, positions, scale, and
// the canvas scale on screens of other shapes.
#include <gtest/gtest.h>

#include "platform/anim/tweens.h"
#include "tests/ui/ui_fixture.h"

namespace hp {
namespace {

using test::UiRectSpec;

// Adds nothing to the shared fixture except a suite name. The cases place rectangles on its canvas
// and compare the pixel rectangles or the draw list that come out.
class UiLayout : public test::UiFixture {};

struct UiAnchorCase {
  const char* what;
  // The values in a spec are, in order, lower anchor, upper anchor, pivot, size and position, with
  // y counted upwards.
  UiRectSpec spec;
  glm::vec4 expected;  // x, y from the top left, width, height, in pixels
};

TEST_F(UiLayout, AnchorsPivotsSizesAndPositionsOnTheReferenceScreen) {
  // For the bottom right corner, the pivot lands 20 left of and 30 above the screen's corner, at
  // (1060, 1890). The 200 by 100 box extends left and up from there, so its top left is (860,
  // 1790). With stretched anchors the size is added to the parent's: 1080 - 100 = 980 wide,
  // leaving 50 on each side.
  const UiAnchorCase cases[] = {
      {"centred", {}, {490, 910, 100, 100}},
      {"top left corner, y up", {{0, 1}, {0, 1}, {0, 1}, {140, 140}, {40, -40}}, {40, 40, 140, 140}},
      {"bottom right corner", {{1, 0}, {1, 0}, {1, 0}, {200, 100}, {-20, 30}}, {860, 1790, 200, 100}},
      {"stretched over the parent", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, {0, 0, 1080, 1920}},
      {"stretched with an inset", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {-100, -200}, {0, 0}}, {50, 100, 980, 1720}},
      {"a bar along the top", {{0, 1}, {1, 1}, {0.5f, 1}, {0, 150}, {0, 0}}, {0, 0, 1080, 150}},
      {"centre anchor, pivot at its left",
       {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0.5f}, {300, 80}, {10, 100}},
       {550, 820, 300, 80}},
  };
  for (const UiAnchorCase& c : cases) {
    GameObject* g = AddRect(c.what, c.spec);
    const glm::vec4 r = RectOf(*g);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(r[i], c.expected[i], 1e-3f) << c.what << " component " << i;
    g->SetActive(false);
  }
}

TEST_F(UiLayout, ChildrenSitInTheirParentAndScaleWithItAboutItsPivot) {
  // The box is centred, so it covers x from 340 to 740 and y from 760 to 1160.
  GameObject* box = AddRect("Box", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 400}, {0, 0}});
  GameObject* corner = AddRect("Corner", {{0, 1}, {0, 1}, {0, 1}, {100, 100}, {0, 0}}, box);
  GameObject* plain = scene->CreateObject("Group", box);  // no RectTransform: fills its parent, moved
  // 10 to the right and 20 up moves the parent's corner from (340, 760) to (350, 740), as screen y
  // runs downwards.
  plain->transform().localPosition = {10, 20, 0};
  EXPECT_EQ(RectOf(*corner), glm::vec4(340, 760, 100, 100));
  EXPECT_EQ(RectOf(*plain), glm::vec4(350, 740, 400, 400));

  // Half scale about the centred pivot leaves 200 px around (540, 960), so the corner moves to
  // (440, 860). The child shrinks to 50 px and stays in that corner.
  box->transform().localScale = {0.5f, 0.5f, 1.f};
  EXPECT_EQ(RectOf(*box), glm::vec4(440, 860, 200, 200));
  EXPECT_EQ(RectOf(*corner), glm::vec4(440, 860, 50, 50));

  box->SetActive(false);
  glm::vec4 r;
  // The corner itself is still switched on; its inactive parent is enough to make ScreenRect
  // return false.
  EXPECT_FALSE(ui->ScreenRect(*corner, r)) << "an inactive branch is not on the screen";
}

struct UiScreenCase {
  int width, height;
  glm::vec4 topLeftButton;     // anchored 40 units from the top left, 140 units square
  glm::vec4 bottomRightLabel;  // anchored 20, 30 from the bottom right, 200×100
};

TEST_F(UiLayout, TheReferenceAlwaysFitsAndTheLongerSideGrows) {
  GameObject* button = AddRect("Button", {{0, 1}, {0, 1}, {0, 1}, {140, 140}, {40, -40}});
  GameObject* label = AddRect("Label", {{1, 0}, {1, 0}, {1, 0}, {200, 100}, {-20, 30}});
  // The canvas takes the smaller of the two side ratios. On 1920 by 1080 these are 1.78 for the
  // width and 0.5625 for the height, so every unit becomes 0.5625 px.
  const float wide = 1080.f / 1920.f;  // a landscape window matches the height
  // In the landscape row, 220 is the label's width plus its margin of 20, and 130 its height plus
  // its margin of 30; both are scaled before being taken from the screen's far edges.
  const UiScreenCase cases[] = {
      {1080, 1920, {40, 40, 140, 140}, {860, 1790, 200, 100}},
      {540, 960, {20, 20, 70, 70}, {430, 895, 100, 50}},
      {1080, 2400, {40, 40, 140, 140}, {860, 2270, 200, 100}},  // taller phone: same width, more height
      {1920,
       1080,
       {40 * wide, 40 * wide, 140 * wide, 140 * wide},
       {1920 - 220 * wide, 1080 - 130 * wide, 200 * wide, 100 * wide}},
  };
  for (const UiScreenCase& c : cases) {
    Screen::SetSize(c.width, c.height);
    const glm::vec4 b = RectOf(*button), l = RectOf(*label);
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(b[i], c.topLeftButton[i], 1e-2f) << c.width << "x" << c.height << " button " << i;
      EXPECT_NEAR(l[i], c.bottomRightLabel[i], 1e-2f) << c.width << "x" << c.height << " label " << i;
    }
  }
}

TEST_F(UiLayout, DrawListFollowsSceneOrderAndCanvasSortingOrder) {
  GameObject* back = AddRect("Back", {});
  back->AddComponent<Image>()->color = {1, 0, 0, 1};
  GameObject* front = AddRect("Front", {});
  front->AddComponent<Image>()->color = {0, 1, 0, 1};
  GameObject* hidden = AddRect("Hidden", {});
  // A disabled image adds no quad, which is why four images give a list of three.
  hidden->AddComponent<Image>()->SetEnabled(false);

  GameObject* overlayRoot = scene->CreateObject("Overlay");
  auto* overlay = overlayRoot->AddComponent<Canvas>();
  GameObject* top = AddRect("Top", {}, overlayRoot);
  top->AddComponent<Image>()->color = {0, 0, 1, 1};
  // The overlay was created last, so scene order alone would draw it on top. The lower sorting
  // order has to win over that.
  overlay->sortingOrder = -1;  // drawn first, under the other canvas

  const UiDrawList& list = ui->drawList();
  ASSERT_EQ(list.quads.size(), 3u);
  EXPECT_EQ(list.quads[0].color, glm::vec4(0, 0, 1, 1));
  EXPECT_EQ(list.quads[1].color, glm::vec4(1, 0, 0, 1));
  EXPECT_EQ(list.quads[2].color, glm::vec4(0, 1, 0, 1));
  EXPECT_EQ(list.quads[2].rect, glm::vec4(490, 910, 100, 100));
  EXPECT_EQ(list.quads[2].image, nullptr);
}

TEST_F(UiLayout, SlicedSpritesKeepTheirCornersAndSpritesAreCheckedWhenTheSceneIsRead) {
  GameObject* card = AddRect("Card", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 200}, {0, 0}});
  card->AddComponent<Panel>();  // the rounded rectangle: 24 px corners
  Screen::SetSize(540, 960);    // half scale: 200×100 px, 12 px corners
  const UiDrawList& list = ui->drawList();
  // A sliced sprite is drawn as a grid of three by three quads, row by row from the top left: 0 is
  // the first corner, 4 the middle and 8 the last corner.
  ASSERT_EQ(list.quads.size(), 9u);
  EXPECT_EQ(list.quads[0].rect, glm::vec4(170, 430, 12, 12));
  // At half scale the card starts at (170, 430). The middle begins 12 px further in and loses 12
  // px on each side: 200 - 24 = 176 wide and 100 - 24 = 76 high.
  EXPECT_EQ(list.quads[4].rect, glm::vec4(182, 442, 176, 76));
  EXPECT_EQ(list.quads[8].rect, glm::vec4(358, 518, 12, 12));
  EXPECT_NE(list.quads[0].image, nullptr);

  Image probe;
  std::vector<LoadIssue> issues;
  DecodeContext ctx;
  // Decoding reports problems into this list, so a bad name can be checked without loading a whole
  // scene.
  ctx.issues = &issues;
  TypeRegistry::Get<Image>().DecodeObject(&probe, Json{{"sprite", "Circle"}}, ctx);
  EXPECT_TRUE(issues.empty());
  TypeRegistry::Get<Image>().DecodeObject(&probe, Json{{"sprite", "Cirle"}}, ctx);
  ASSERT_EQ(issues.size(), 1u);
  EXPECT_NE(issues[0].message.find("no sprite \"Cirle\""), std::string::npos) << issues[0].message;

  // A game's own picture, registered before the scene is read, is named like the engine's.
  UiSprites::Register("UiTestHeart", {UiSprites::Paint(8, 8, [](float, float) { return 1.f; }), glm::vec4(0.f)});
  TypeRegistry::Get<Image>().DecodeObject(&probe, Json{{"sprite", "UiTestHeart"}}, ctx);
  // The one issue is still that of the misspelt name, as the list is never cleared; the registered
  // name added none.
  EXPECT_EQ(issues.size(), 1u);
  EXPECT_EQ(probe.sprite, UiSpriteName("UiTestHeart"));
}

TEST_F(UiLayout, TweensMoveAndFadeUiLikeAnythingElse) {
  GameObject* card = AddRect("Card", {});
  card->AddComponent<Image>()->color = {1, 1, 1, 0};
  auto* tweens = card->AddComponent<Tweens>();
  Tween fade;
  fade.id = "Show";
  fade.target = "alpha";
  // A single value such as alpha uses only the first component of the target.
  fade.to = {1, 0, 0, 0};
  fade.duration = 0.5f;
  // The copy keeps the id "Show" and the duration, so one Restart by that id plays the fade and
  // the slide together.
  Tween slide = fade;
  slide.target = "localPosition";
  slide.to = {0, 300, 0, 0};
  tweens->tweens = {fade, slide};
  EXPECT_TRUE(ui->drawList().quads.empty()) << "fully transparent: nothing to draw";
  tweens->Restart("Show");
  // One second is twice the duration, so both tweens have reached their ends.
  engine.Seconds(1.f);
  const UiDrawList& list = ui->drawList();
  ASSERT_EQ(list.quads.size(), 1u);
  EXPECT_FLOAT_EQ(list.quads[0].color.a, 1.f);
  // The slide went 300 units up, so the top edge moved from 910 to 610.
  EXPECT_EQ(list.quads[0].rect, glm::vec4(490, 610, 100, 100));
}

}  // namespace
}  // namespace hp
