// Touch areas placed by scene data: registered while live, and whether a press that lands on a
// collider still drives them.
#include "platform/input/touch_area.h"

#include <gtest/gtest.h>

#include "platform/core/screen.h"
#include "platform/input/input.h"
#include "platform/render/components.h"
#include "tests/support/test_engine.h"

namespace hp::test {
namespace {

class SceneTouchArea : public ::testing::Test {
 protected:
  SceneTouchArea() {
    Screen::SetSize(1080, 1920);
    engine.BuildScene("Touch", [this](Scene& s) {
      GameObject* cam = s.CreateObject("Main Camera");
      cam->tag = "MainCamera";
      cam->AddComponent<Camera>();
      tile = s.CreateObject("Tile");
      area = s.CreateObject("Rotate Area")->AddComponent<OnScreenTouchArea>();
      area->areaName = "rotate";
      area->rect = {0.f, 0.5f, 1.f, 0.5f};  // the lower half
      area->sensitivity = 2.f;
    });
    input().pickObject = [this](const Ray&) { return pressOnTile ? tile : nullptr; };
  }
  Input& input() { return engine->Module<Input>(); }
  // The area's horizontal axis while a press at `at` is dragged 192 pixels to the right.
  float DragX(glm::vec2 at) {
    input().PointerDown(at);
    engine.Frame();
    input().PointerMove(at + glm::vec2(192.f, 0.f));
    engine.Frame();
    const float x = Input::TouchAreaAxis("rotate", 0);
    input().PointerUp(at + glm::vec2(192.f, 0.f));
    engine.Frame(2);
    return x;
  }

  TestEngine engine;
  GameObject* tile = nullptr;
  OnScreenTouchArea* area = nullptr;
  bool pressOnTile = false;
};

TEST_F(SceneTouchArea, DrivesItsAxisOnlyInsideItsRectAndOnlyWhileLive) {
  EXPECT_FLOAT_EQ(DragX({540.f, 1500.f}), 2.f) << "one unit, times its sensitivity";
  EXPECT_FLOAT_EQ(DragX({540.f, 400.f}), 0.f) << "the upper half is not the area";
  area->SetEnabled(false);
  EXPECT_FLOAT_EQ(DragX({540.f, 1500.f}), 0.f) << "removed while off";
  area->SetEnabled(true);
  EXPECT_FLOAT_EQ(DragX({540.f, 1500.f}), 2.f);
}

TEST_F(SceneTouchArea, APressOnAColliderCountsOnlyWhereTheAreaTakesThem) {
  pressOnTile = true;
  EXPECT_FLOAT_EQ(DragX({540.f, 1500.f}), 0.f);
  area->overColliders = true;
  area->SetEnabled(false);  // settings are taken as it comes on
  area->SetEnabled(true);
  EXPECT_FLOAT_EQ(DragX({540.f, 1500.f}), 2.f);
}

}  // namespace
}  // namespace hp::test
