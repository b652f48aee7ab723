// Presses on the UI: the topmost widget takes them, they never reach the level's colliders,
// clicks need the release over the same widget, and a button that cannot be pressed does nothing.
#include <gtest/gtest.h>

#include "platform/physics/physics.h"
#include "platform/render/components.h"
#include "tests/ui/ui_fixture.h"

namespace hp {
namespace {

// Counts the pointer calls that reach the object it sits on. On the tile behind the button, a
// count of zero shows that the UI kept the press to itself.
class UiTestPressCounter : public Behaviour {
 public:
  int downs = 0, ups = 0;
  void OnPointerDown() override { ++downs; }
  void OnPointerUp() override { ++ups; }
};
HP_COMPONENT(UiTestPressCounter);

// A box collider in front of the camera that fills the screen's centre (about 166 px square),
// with a 100 px button over its middle.
class UiPress : public test::UiFixture {
 protected:
  // Puts the tile at the origin, 10 units in front of the camera, and a default rectangle, 100 px
  // square and centred, over it. The button gets an Image as well, which is what the press lands
  // on.
  UiPress() {
    GameObject* cam = scene->CreateObject("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().localPosition = {0, 0, -10};
    cam->AddComponent<Camera>();
    GameObject* tile = scene->CreateObject("Tile");
    tile->AddComponent<BoxCollider>();
    tileLog = tile->AddComponent<UiTestPressCounter>();

    buttonObject = AddRect("Button", {});
    buttonObject->AddComponent<Image>();
    button = buttonObject->AddComponent<Button>();
    button->onClick.AddListener([this] { ++clicks; });
  }
  static constexpr glm::vec2 kCentre{540, 960};
  // The button ends 50 px from the centre, at x = 590, and the tile about 83 px from it, near x =
  // 623. At 610 the pointer is over the tile alone.
  static constexpr glm::vec2 kTileBesideButton{610, 960};

  UiTestPressCounter* tileLog = nullptr;
  GameObject* buttonObject = nullptr;
  Button* button = nullptr;
  int clicks = 0;
};

TEST_F(UiPress, AButtonOverAColliderTakesThePressAndTheColliderNeverHearsOfIt) {
  Press(kCentre);
  EXPECT_TRUE(Input::PressBeganOverUi());
  EXPECT_EQ(ui->pressedObject(), buttonObject);
  EXPECT_TRUE(button->pressed());
  // The press alone must not count; the click arrives with the release two lines on.
  EXPECT_EQ(clicks, 0) << "a click is the release";
  Release(kCentre);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(tileLog->downs, 0);
  EXPECT_EQ(tileLog->ups, 0);

  Tap(kTileBesideButton);  // the same tile, beside the button
  EXPECT_EQ(tileLog->downs, 1);
  EXPECT_FALSE(Input::PressBeganOverUi());
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiPress, AButtonThatCannotBePressedStillShieldsTheLevel) {
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"not interactable", [this] { button->SetInteractable(false); }},
      {"button component disabled", [this] { button->SetEnabled(false); }},
  };
  for (const Case& c : cases) {
    // A row's change stays in force after it, so both switches are put back first and each row
    // tests one cause alone.
    button->SetInteractable(true);
    button->SetEnabled(true);
    c.make();
    Tap(kCentre);
    EXPECT_EQ(clicks, 0) << c.what;
    EXPECT_EQ(tileLog->downs, 0) << c.what << ": the button's image still covers the tile";
    glm::vec2 centre;
    // PressPoint answers with an empty string when the object can be pressed and with a reason
    // when it cannot.
    EXPECT_NE(ui->PressPoint(*buttonObject, centre), "") << c.what;
  }
  button->SetEnabled(true);
  button->SetInteractable(false);
  EXPECT_EQ(button->Tint(), button->disabledColor);
  EXPECT_EQ(ui->drawList().quads.at(0).color, button->disabledColor);
}

TEST_F(UiPress, AReleaseAwayFromTheButtonOrAfterItWasSwitchedOffIsNoClick) {
  // The button covers y from 910 to 1010, so a release at y = 300 is well outside it.
  Press(kCentre);
  input->PointerMove({540, 300});
  engine.Frame();
  Release({540, 300});
  EXPECT_EQ(clicks, 0);

  // Here the pointer never leaves the button. The click is lost because the button is no longer
  // interactable when the release comes.
  Press(kCentre);
  button->SetInteractable(false);
  Release(kCentre);
  EXPECT_EQ(clicks, 0);
}

TEST_F(UiPress, TheTopmostWidgetWinsAndLabelsPassPressesToTheirButton) {
  // The label is a child with the same default rectangle, so it lies exactly over its button.
  // HitTest reports the label itself, while PressTargetAt goes on to the button that handles the
  // press.
  GameObject* label = AddRect("Label", {}, buttonObject);
  auto* text = label->AddComponent<Text>();
  text->text = "Go";
  text->raycastTarget = true;
  EXPECT_EQ(ui->HitTest(kCentre), label);
  EXPECT_EQ(ui->PressTargetAt(kCentre), buttonObject);
  Tap(kCentre);
  EXPECT_EQ(clicks, 1);

  // Anchors from corner to corner with no extra size make the cover fill the whole canvas.
  GameObject* cover = AddRect("Cover", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  cover->AddComponent<Image>()->color = {0, 0, 0, 0};  // invisible, still a shield
  glm::vec2 centre;
  EXPECT_EQ(ui->PressPoint(*buttonObject, centre), "/UI/Button is covered by /UI/Cover at (540, 960)");
  Tap(kCentre);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(tileLog->downs, 0);

  // With raycastTarget off the cover stays in place but no longer takes presses, so the button's
  // centre is reachable again.
  cover->GetComponent<Image>()->raycastTarget = false;
  EXPECT_EQ(ui->PressPoint(*buttonObject, centre), "");
  EXPECT_EQ(centre, kCentre);
}

TEST_F(UiPress, TogglesFlipOnClickAndTellTheSceneAndTheCode) {
  GameObject* switchObject = AddRect("Switch", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100}, {0, 400}});
  GameObject* mark = AddRect("Mark", {}, switchObject);
  GameObject* menu = scene->CreateObject("Menu");
  auto* toggle = switchObject->AddComponent<Toggle>();
  // The toggle starts on, so the first tap switches it off and hides the mark.
  toggle->checkmark = mark;
  toggle->onValueChanged.entries.push_back({menu, "GameObject", "SetActive", false});
  std::vector<bool> seen;
  toggle->AddValueListener([&seen](bool on) { seen.push_back(on); });
  // The switch sits 400 units above the centre. Layout counts y upwards and the screen downwards,
  // so its middle is at 960 - 400 = 560.
  const glm::vec2 at{540, 560};

  Tap(at);
  EXPECT_FALSE(toggle->isOn);
  EXPECT_FALSE(mark->activeSelf());
  EXPECT_FALSE(menu->activeSelf());
  Tap(at);
  EXPECT_TRUE(toggle->isOn);
  EXPECT_TRUE(mark->activeSelf());
  EXPECT_EQ(seen, (std::vector<bool>{false, true}));

  toggle->SetIsOn(true);  // no change, no call
  // The value does change here, from on to off: the checkmark follows it, but the listener is not
  // called and the count stays at two.
  toggle->SetIsOnWithoutNotify(false);
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_FALSE(mark->activeSelf());
}

TEST_F(UiPress, EventTriggersHearDownUpAndClick) {
  GameObject* area = AddRect("Area", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 200}, {0, -500}});
  auto* trigger = area->AddComponent<EventTrigger>();
  std::vector<std::string> seen;
  trigger->onPointerDown.AddListener([&] { seen.push_back("down"); });
  trigger->onPointerUp.AddListener([&] { seen.push_back("up"); });
  trigger->onPointerClick.AddListener([&] { seen.push_back("click"); });
  // 500 units below the centre is 960 + 500 = 1460 on the screen.
  const glm::vec2 at{540, 1460};
  Tap(at);
  Press(at);
  // The area hears the release even though the pointer has left it, but gets no click, so the
  // second round adds only down and up.
  Release({10, 10});
  EXPECT_EQ(seen, (std::vector<std::string>{"down", "up", "click", "down", "up"}));
}

}  // namespace
}  // namespace hp
