// The hints that point at the level: the hand's fingertip lands on the target's screen point
// whatever the screen's shape and wherever the camera stands, follows a button of the interface,
// and hides when there is nothing to point at; and their painted pictures.
#include "game/tutorial/tutorial_hint.h"

#include <gtest/gtest.h>

#include "platform/physics/physics.h"
#include "platform/render/components.h"
#include "platform/render/pictures.h"
#include "tests/ui/ui_fixture.h"

namespace hp::test {
namespace {

// Each test calls Build first, since the pointers below stay null until then, changes the target,
// camera or drag, and runs frames so that the hint moves its hand. The drawn rectangle is then
// compared with a point worked out apart from the hint: the camera's projection or the button's
// centre.
class TutorialHints : public UiFixture {
 protected:
  void Build() {
    GameObject* camObject = scene->CreateObject("Main Camera");
    camObject->tag = "MainCamera";
    camera = camObject->AddComponent<Camera>();
    camObject->transform().localPosition = {0.f, 8.f, -10.f};
    // Pitched 35 degrees down from 8 up and 10 back, the view meets the ground near z = 1.4, close
    // to the tile at z = 1.
    camObject->transform().localRotation = glm::quat(glm::radians(glm::vec3(35.f, 0.f, 0.f)));
    tile = scene->CreateObject("Tile");
    tile->transform().localPosition = {2.f, 0.f, 1.f};
    tile->AddComponent<BoxCollider>()->size = {2.f, 0.4f, 2.f};
    GameObject* hintObject = scene->CreateObject("Hint", canvasObject);
    hand = AddRect("Hand",
                   {.anchorMin = {0.f, 0.f}, .anchorMax = {0.f, 0.f}, .pivot = {0.4f, 0.96f}, .size = {220.f, 220.f}},
                   hintObject);
    hint = hintObject->AddComponent<TutorialHint>();
    hint->hand = hand;
    hint->target = tile;
  }
  // Where the fingertip (the hand's pivot) is on the screen, in pixels from the top left.
  glm::vec2 Fingertip() {
    // The rectangle's y runs down from the top but the pivot counts up from the bottom, hence 1 -
    // 0.96: on a hand drawn 220 tall the tip is 8.8 below the top edge. Both factors must match
    // the pivot given in Build.
    const glm::vec4 r = RectOf(*hand);
    return {r.x + 0.4f * r.z, r.y + (1.f - 0.96f) * r.w};
  }
  glm::vec2 OnScreen(glm::vec3 world) {
    const glm::vec3 p = camera->WorldToScreenPoint(world);
    return {p.x, p.y};
  }

  Camera* camera = nullptr;
  GameObject* tile = nullptr;
  GameObject* hand = nullptr;
  TutorialHint* hint = nullptr;
};

TEST_F(TutorialHints, TheFingertipIsOnTheTargetOnEveryScreenAndFromEveryCamera) {
  Build();
  struct Case {
    const char* what;
    int w, h;
    glm::vec3 cameraAt;
    glm::vec3 dragBy;
  };
  // The cases share one scene, so each sets the screen, the camera and the drag anew; a drag left
  // from an earlier case would shift the hand.
  for (const Case& c :
       {Case{"the tall phone", 1080, 1920, {0.f, 8.f, -10.f}, {}},
        Case{"a taller, smaller one", 540, 1200, {0.f, 8.f, -10.f}, {}},
        Case{"a wide window", 1600, 900, {0.f, 8.f, -10.f}, {}},
        Case{"the camera moved aside", 1080, 1920, {-3.f, 10.f, -9.f}, {}},
        Case{"a drag hint at the start of its motion", 540, 1200, {0.f, 8.f, -10.f}, {0.f, 1.f, 0.f}}}) {
    SCOPED_TRACE(c.what);
    Screen::SetSize(c.w, c.h);
    camera->transform().localPosition = c.cameraAt;
    hint->dragBy = c.dragBy;
    hint->gameObject().SetActive(false);
    hint->gameObject().SetActive(true);  // its motion starts again
    engine.Frame();
    const glm::vec2 want = OnScreen(tile->GetComponent<BoxCollider>()->bounds().center);
    EXPECT_NEAR(Fingertip().x, want.x, 2.f);
    EXPECT_NEAR(Fingertip().y, want.y, 2.f);
  }
}

TEST_F(TutorialHints, ADragHintTravelsAlongTheDragAndStartsAgain) {
  Build();
  hint->dragBy = {0.f, 1.f, 0.f};
  hint->motionSeconds = 1.f;
  engine.Frame();
  const glm::vec3 from = tile->GetComponent<BoxCollider>()->bounds().center;
  engine.Seconds(0.8f);  // past the travel, resting at the end
  EXPECT_NEAR(Fingertip().y, OnScreen(from + glm::vec3(0.f, 1.f, 0.f)).y, 2.f);
  // With 1/60 s frames, 1 + 48 + 15 frames make about 1.07 s of a 1 s motion, so the second run
  // has just begun; the hand may already have left the start, hence the wider 12 pixels.
  engine.Seconds(0.25f);
  EXPECT_NEAR(Fingertip().y, OnScreen(from).y, 12.f) << "back near the start";
}

TEST_F(TutorialHints, AButtonTargetIsFollowedAndNothingToPointAtHidesTheHand) {
  Build();
  GameObject* button = AddRect(
      "Button",
      {.anchorMin = {0.5f, 0.f}, .anchorMax = {0.5f, 0.f}, .size = {170.f, 170.f}, .position = {-400.f, 140.f}});
  hint->target = button;
  engine.Frame();
  const glm::vec4 b = RectOf(*button);
  EXPECT_NEAR(Fingertip().x, b.x + b.z / 2.f, 1.f);
  EXPECT_NEAR(Fingertip().y, b.y + b.w / 2.f, 1.f);
  button->SetActive(false);
  engine.Frame();
  // The hand itself is switched off, not the hint's object, which has to keep running to bring the
  // hand back once the button shows again.
  EXPECT_FALSE(hand->activeSelf()) << "a button not shown";
  button->SetActive(true);
  engine.Frame();
  EXPECT_TRUE(hand->activeSelf());
  hint->target = tile;
  // This is the exact opposite of Build's view direction, so the tile that was ahead is now
  // behind.
  camera->transform().localRotation = glm::quat(glm::radians(glm::vec3(-35.f, 180.f, 0.f)));  // looking away
  engine.Frame();
  EXPECT_FALSE(hand->activeSelf()) << "behind the camera";
}

TEST(TutorialPictures, TheHandAndTheRingAreShapesOnAClearGround) {
  for (const char* name : {"Tutorial Hand", "Tutorial Ring"}) {
    std::shared_ptr<const UiImage> img = Pictures::Find(name);
    ASSERT_NE(img, nullptr) << name;
    ASSERT_EQ(img->rgba.size(), static_cast<std::size_t>(img->width * img->height * 4));
    std::size_t clear = 0, solid = 0;
    // Starts at the first alpha byte and steps a pixel at a time. Alpha from 1 to 199, as on soft
    // edges, counts as neither clear nor solid.
    for (std::size_t i = 3; i < img->rgba.size(); i += 4) {
      clear += img->rgba[i] == 0;
      solid += img->rgba[i] >= 200;
    }
    const std::size_t all = img->rgba.size() / 4;
    EXPECT_GT(clear, all / 5) << name;
    EXPECT_GT(solid, all / 20) << name;
  }
  // The hand's fingertip is where its pivot says: inked near the top at 40% across.
  std::shared_ptr<const UiImage> hand = Pictures::Find("Tutorial Hand");
  // The pivot lies 4% below the top; sampling at 6% lands just inside the finger. In a 200 by 200
  // picture that is x 80, y 12, alpha byte 9923.
  const int x = static_cast<int>(0.4f * static_cast<float>(hand->width)),
            y = static_cast<int>(0.06f * static_cast<float>(hand->height));
  EXPECT_GT(hand->rgba[static_cast<std::size_t>((y * hand->width + x) * 4 + 3)], 200);
  EXPECT_EQ(DrawTutorialPicture("Tutorial Foot"), nullptr);
}

}  // namespace
}  // namespace hp::test
