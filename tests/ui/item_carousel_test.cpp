// The item carousel: it opens on the focus saved in its asset, a swipe or an arrow key moves the
// focus one step, and every move is kept in the asset for the next screen that shows it.
#include "platform/ui/item_carousel.h"

#include <gtest/gtest.h>

#include "platform/reflect/assets.h"
#include "tests/ui/ui_fixture.h"

namespace hp {
namespace {

// Builds carousels on one named asset and drives them with pointer and key input. The focus lives
// in that asset, which is how it passes from one carousel to the next.
class UiCarousel : public test::UiFixture {
 protected:
  // A carousel across the middle of the screen over five items, on the shared asset.
  ItemCarousel* MakeCarousel(int savedFocus) {
    data = Assets::Get<ItemCarouselData>("StoryCarousel");
    // The asset is shared by name, so its focus is set outright and does not depend on what an
    // earlier user left there.
    data->savedFocusIndex = savedFocus;
    GameObject* row = AddRect("Stories", {{0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 600}, {0, 0}});
    // The row stays off until the data and all items are in place, so the carousel does not become
    // active half set up.
    row->SetActive(false);
    auto* c = row->AddComponent<ItemCarousel>();
    c->data = data;
    for (int i = 0; i < 5; ++i) c->items.push_back(AddRect("Story " + std::to_string(i + 1), {}, row));
    row->SetActive(true);
    return c;
  }
  // Moves in two halves with a frame after each, so the carousel sees a drag in progress and not
  // just a jump at the release.
  void Swipe(glm::vec2 from, glm::vec2 to) {
    Press(from);
    input->PointerMove((from + to) * 0.5f);
    engine.Frame();
    input->PointerMove(to);
    engine.Frame();
    Release(to);
  }
  // The key is released with a frame of its own, so a second call with the same name counts as a
  // new press.
  void Key(const std::string& name) {
    input->Key(name, true);
    engine.Frame();
    input->Key(name, false);
    engine.Frame();
  }
  std::shared_ptr<ItemCarouselData> data;
};

TEST_F(UiCarousel, OpensOnTheSavedFocusAndKeepsEveryMoveInTheAsset) {
  ItemCarousel* c = MakeCarousel(2);
  EXPECT_EQ(c->focusIndex(), 2);
  // Checked before any input: the carousel opens with the saved item already at the centre and its
  // neighbour one spacing to the right, without easing there.
  EXPECT_FLOAT_EQ(c->items[2]->transform().localPosition.x, 0.f);
  EXPECT_FLOAT_EQ(c->items[3]->transform().localPosition.x, c->spacing);

  struct Step {
    const char* what;
    std::function<void()> act;
    int focus;
  };
  // The steps build on each other, so their order matters. The focus starts at 2 and runs 3, 4, 4,
  // 3, 3, 3, 2, 3, 0, 0, 4.
  const Step steps[] = {
      {"swipe to the left: the next",
       [&] {
         Swipe({800, 960}, {400, 960});
       },
       3},
      {"a long swipe is still one step",
       [&] {
         Swipe({1000, 960}, {20, 960});
       },
       4},
      {"no item past the last",
       [&] {
         Swipe({800, 960}, {400, 960});
       },
       4},
      {"swipe to the right: the previous",
       [&] {
         Swipe({400, 960}, {800, 960});
       },
       3},
      {"a short move is a tap",
       [&] {
         // 50 px is too short to count as a swipe, while the 400 px used above is enough.
         Swipe({500, 960}, {450, 960});
       },
       3},
      {"a swipe off the carousel does nothing",
       [&] {
         // The row is 600 px high around y = 960 and so reaches from 660 to 1260; y = 200 lies
         // outside it.
         Swipe({800, 200}, {400, 200});
       },
       3},
      {"left arrow", [&] { Key("Left"); }, 2},
      {"right arrow", [&] { Key("Right"); }, 3},
      {"written from outside (the level's outcome)", [&] { data->savedFocusIndex = 0, engine.Frame(); }, 0},
      {"no item before the first", [&] { Key("Left"); }, 0},
      {"an index past the end is the last item", [&] { data->savedFocusIndex = 9, engine.Frame(); }, 4},
  };
  for (const Step& s : steps) {
    s.act();
    EXPECT_EQ(c->focusIndex(), s.focus) << s.what;
    // The asset must agree after every step. In the last one the 9 written from outside is itself
    // corrected to 4.
    EXPECT_EQ(data->savedFocusIndex, s.focus) << s.what;
  }
  engine.Frame(60);
  EXPECT_NEAR(c->items[4]->transform().localPosition.x, 0.f, 1.f) << "the focused item eases to the centre";
  EXPECT_NEAR(c->items[4]->transform().localScale.x, 1.f, 1e-3f);
  // With item 4 at the centre, item 0 lies four spacings to its left.
  EXPECT_NEAR(c->items[0]->transform().localPosition.x, -4 * c->spacing, 1.f);
  EXPECT_NEAR(c->items[0]->transform().localScale.x, c->unfocusedScale, 1e-3f);
}

TEST_F(UiCarousel, TheNextScreenOpensWhereTheLastOneLeftAndLoopingWraps) {
  ItemCarousel* c = MakeCarousel(1);
  Key("Right");
  ASSERT_EQ(c->focusIndex(), 2);
  int told = -1;
  engine.NewScene("Menu Again");
  // AddRect builds under the fixture's canvas, so the scene and canvas pointers must be set to the
  // new ones before it is used again.
  scene = engine.world().activeScene();  // the fixture's scene went with the load
  canvasObject = scene->CreateObject("UI");
  canvasObject->AddComponent<Canvas>();
  GameObject* row = AddRect("Stories", {{0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 600}, {0, 0}});
  row->SetActive(false);
  auto* again = row->AddComponent<ItemCarousel>();
  again->data = Assets::Get<ItemCarouselData>("StoryCarousel");
  again->loop = true;
  // With three items the saved focus 2 is the last one, so Right has to wrap to 0 and Left back to
  // 2.
  for (int i = 0; i < 3; ++i) again->items.push_back(AddRect("Item", {}, row));
  again->focusListeners.push_back([&told](int i) { told = i; });
  row->SetActive(true);
  EXPECT_EQ(again->focusIndex(), 2);
  Key("Right");
  EXPECT_EQ(again->focusIndex(), 0);
  EXPECT_EQ(told, 0);
  Key("Left");
  EXPECT_EQ(again->focusIndex(), 2);
}

}  // namespace
}  // namespace hp
