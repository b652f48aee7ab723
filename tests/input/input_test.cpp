// The pointer's frame states, keys and axes, touch areas, pointer hooks, and the camera's
// conversions between the screen and the world.
#include "platform/input/input.h"

#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "platform/core/screen.h"
#include "platform/render/components.h"
#include "tests/support/test_engine.h"

namespace hp {
namespace {

// Records the hooks in the order they arrive, so a test can compare the whole sequence and not
// just the counts.
class PointerLog : public Behaviour {
 public:
  std::vector<std::string> seen;
  void OnPointerDown() override { seen.push_back("down"); }
  void OnPointerDrag() override { seen.push_back("drag"); }
  void OnPointerUp() override { seen.push_back("up"); }
};
HP_COMPONENT(PointerLog);

struct InputTest : ::testing::Test {
  InputTest() {
    // The pixel numbers in these tests rest on this size: the centre is (540, 960), and a tenth of
    // the height is 192.
    Screen::SetSize(1080, 1920);
    scene = &engine.NewScene();
    GameObject* camGo = scene->CreateObject("Main Camera");
    camGo->tag = "MainCamera";
    camGo->transform().localPosition = {0, 0, -10};
    cam = camGo->AddComponent<Camera>();
    input = &engine->Module<Input>();
  }
  test::TestEngine engine;
  // These pointers belong to the engine, so they are valid for as long as the fixture is.
  Scene* scene;
  Camera* cam;
  Input* input;
};

TEST_F(InputTest, APressIsDownThenHeldThenUpEvenWithinOneFrame) {
  // Both events arrive before a frame has run. The release is held over to the second frame,
  // otherwise a quick tap would pass without any frame seeing the button held.
  input->PointerDown({100, 200});
  input->PointerUp({100, 200});
  engine.Frame();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));
  EXPECT_FALSE(Input::GetMouseButtonUp(0));
  engine.Frame();
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  engine.Frame();
  EXPECT_FALSE(Input::GetMouseButtonUp(0));
  EXPECT_EQ(Input::mousePosition(), glm::vec2(100, 200));
}

TEST_F(InputTest, KeysAndNamedAxes) {
  input->Key("Right", true);
  input->Key("W", true);
  // A scroll counts for one frame, while a key keeps its axis pushed until it is released; the
  // second frame below shows both.
  input->Scroll(0.5f);
  engine.Frame();
  EXPECT_TRUE(Input::GetKeyDown("Right"));
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 1.f);
  EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 1.f);
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.5f);
  EXPECT_FLOAT_EQ(Input::GetAxis("Jump"), 0.f);
  input->Key("Right", false);
  engine.Frame();
  EXPECT_TRUE(Input::GetKeyUp("Right"));
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.f);
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.f);
}

TEST_F(InputTest, TouchAreaAxesFollowADragThatBeganInsideAndNotOnAnObject) {
  // The rectangle is in fractions of the screen with y growing down, so this is the upper half: y
  // = 400 lies inside it, y = 1500 outside.
  input->SetTouchArea("rotate", {{0.f, 0.f, 1.f, 0.5f}, 1.f});
  input->PointerDown({540, 400});
  engine.Frame();
  // Both axes are scaled by the screen height: 192 / 192 gives 1 across, and 96 / 192 gives 0.5
  // down, which is then negated.
  input->PointerMove({540 + 192, 400 + 96});
  engine.Frame();
  EXPECT_FLOAT_EQ(Input::TouchAreaAxis("rotate", 0), 1.f);    // 192 px = a tenth of the height
  EXPECT_FLOAT_EQ(Input::TouchAreaAxis("rotate", 1), -0.5f);  // dragging down is negative
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 1.f);
  engine.Frame();
  EXPECT_FLOAT_EQ(Input::TouchAreaAxis("rotate", 0), 0.f);  // no movement this frame
  input->PointerUp({732, 496});
  engine.Frame();
  input->PointerDown({540, 1500});  // outside the area
  engine.Frame();
  input->PointerMove({700, 1500});
  engine.Frame();
  EXPECT_FLOAT_EQ(Input::TouchAreaAxis("rotate", 0), 0.f);
}

TEST_F(InputTest, APressOnAnObjectGivesItDownDragAndUpAndKeepsTheTouchAreaStill) {
  GameObject* piece = scene->CreateObject("Piece");
  auto* log = piece->AddComponent<PointerLog>();
  // Takes the place of the ray cast: whatever the ray, the press lands on the piece.
  input->pickObject = [piece](const Ray&) { return piece; };
  input->SetTouchArea("rotate", {});
  input->PointerDown({10, 10});
  engine.Frame();
  input->PointerMove({300, 10});
  engine.Frame();
  EXPECT_FLOAT_EQ(Input::TouchAreaAxis("rotate", 0), 0.f);
  input->PointerUp({300, 10});
  engine.Frame();
  // Three frames ran and three drags are expected, so the frames of the press and of the release
  // send one as well, even where the pointer did not move.
  EXPECT_EQ(log->seen, (std::vector<std::string>{"down", "drag", "drag", "drag", "up"}));
  EXPECT_EQ(input->pressedObject(), nullptr);
}

TEST_F(InputTest, CameraConversionsAgree) {
  glm::vec3 world{2.f, -1.f, 5.f};
  glm::vec3 screen = cam->WorldToScreenPoint(world);
  // Screen z is the depth in front of the camera: from -10 to 5 is 15. ScreenToWorldPoint needs
  // that depth to find the way back.
  EXPECT_NEAR(screen.z, 15.f, 1e-4f);
  EXPECT_GT(screen.x, 540.f);  // right of centre
  EXPECT_GT(screen.y, 960.f);  // below centre, y grows down
  glm::vec3 back = cam->ScreenToWorldPoint(screen);
  EXPECT_TRUE(glm::all(glm::epsilonEqual(back, world, 1e-3f)));
  Ray ray = cam->ScreenPointToRay({540, 960});
  EXPECT_TRUE(glm::all(glm::epsilonEqual(ray.direction, glm::vec3(0, 0, 1), 1e-4f)));
  // At depth 0 all view rays meet in the camera, so the pixel makes no difference and its own
  // position comes back.
  EXPECT_TRUE(glm::all(glm::epsilonEqual(cam->ScreenToWorldPoint({100, 100, 0}), glm::vec3(0, 0, -10), 1e-4f)));
  EXPECT_EQ(Camera::main(), cam);
}

}  // namespace
}  // namespace hp

namespace hp {
namespace {

struct PinchTest : InputTest {};

TEST_F(PinchTest, TwoFingersReportTheirSpreadAndHoldThePointerStill) {
  input->SetTouchArea("rotate", {});
  input->PointerDown({400, 900});
  engine.Frame();
  EXPECT_FLOAT_EQ(Input::PinchScale(), 1.f) << "one finger is no pinch";
  EXPECT_FALSE(Input::PressWasPinch());
  input->SecondTouchDown({600, 900});
  engine.Frame();
  EXPECT_TRUE(Input::Pinching());
  EXPECT_TRUE(Input::PressWasPinch());
  EXPECT_FLOAT_EQ(Input::PinchScale(), 1.f) << "a finger that lands makes no jump";
  // Both spread out: 200 apart, then 300.
  input->PointerMove({350, 900});
  // Both moves come before the frame, so the spread is taken once from the final places: 650 - 350
  // = 300, against 200 before, gives 1.5.
  input->SecondTouchMove({650, 900});
  engine.Frame();
  EXPECT_FLOAT_EQ(Input::PinchScale(), 1.5f);
  EXPECT_EQ(Input::mousePosition(), glm::vec2(400, 900)) << "the pointer stands still in a pinch";
  EXPECT_FLOAT_EQ(Input::TouchAreaAxis("rotate", 0), 0.f) << "a pinch turns nothing";
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0.f);
  engine.Frame();
  EXPECT_FLOAT_EQ(Input::PinchScale(), 1.f) << "fingers that stay put";
  // Closing in, then the second finger lifts: the pinch ends with it.
  input->SecondTouchMove({500, 900});
  engine.Frame();
  // The scale is measured against the frame before, not against the start of the pinch: 500 - 350
  // = 150 over 300 is 0.5, where the first spread of 200 would give 0.75.
  EXPECT_FLOAT_EQ(Input::PinchScale(), 150.f / 300.f);
  input->SecondTouchUp({500, 900});
  // The first finger is still down and moves alone now. The press stays marked as a pinch until
  // the next one, so the pointer must not jump to it.
  input->PointerMove({300, 900});
  engine.Frame();
  EXPECT_FALSE(Input::Pinching());
  EXPECT_FLOAT_EQ(Input::PinchScale(), 1.f);
  EXPECT_EQ(Input::mousePosition(), glm::vec2(400, 900)) << "the rest of that press was the pinch's";
  input->PointerUp({300, 900});
  engine.Frame();
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_TRUE(Input::PressWasPinch()) << "its release is no tap";
  // The next press is a plain one again.
  input->PointerDown({100, 100});
  engine.Frame();
  input->PointerMove({150, 100});
  engine.Frame();
  EXPECT_FALSE(Input::PressWasPinch());
  // The new press has dropped the mark, so the pointer follows the finger again and the touch area
  // turns.
  EXPECT_EQ(Input::mousePosition(), glm::vec2(150, 100));
  EXPECT_NE(Input::TouchAreaAxis("rotate", 0), 0.f);
}

TEST_F(PinchTest, ASecondFingerWithoutAPressIsNoPinch) {
  // With no first finger there is no spread to measure, so even a move of 300 pixels must leave
  // the scale at 1.
  input->SecondTouchDown({600, 900});
  engine.Frame();
  input->SecondTouchMove({900, 900});
  engine.Frame();
  EXPECT_FALSE(Input::Pinching());
  EXPECT_FLOAT_EQ(Input::PinchScale(), 1.f);
  input->SecondTouchUp({900, 900});
  engine.Frame();
}

}  // namespace
}  // namespace hp
