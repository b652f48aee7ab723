// A headless engine with one canvas on a 1080×1920 screen, and helpers to put anchored UI
// objects on it and to press the pointer the way a finger does.
#pragma once
#include <gtest/gtest.h>

#include "platform/core/screen.h"
#include "platform/input/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_module.h"
#include "platform/ui/widgets.h"
#include "tests/support/test_engine.h"

namespace hp::test {

// Sets up a canvas in a new scene and gives UI tests a way to place rectangles and send pointer
// events. A test fills in a UiRectSpec, whose defaults are a centred 100×100 box, and AddRect
// turns it into an object on the canvas or under a given parent. RectOf reads back the laid-out
// rectangle, and Press, Release and Tap run a frame after each event.
struct UiRectSpec {
  glm::vec2 anchorMin{0.5f, 0.5f};
  glm::vec2 anchorMax{0.5f, 0.5f};
  glm::vec2 pivot{0.5f, 0.5f};
  glm::vec2 size{100.f, 100.f};
  glm::vec2 position{0.f, 0.f};
};

class UiFixture : public ::testing::Test {
 protected:
  UiFixture() {
    Screen::SetSize(1080, 1920);
    scene = &engine.NewScene();
    canvasObject = scene->CreateObject("UI");
    canvas = canvasObject->AddComponent<Canvas>();
    ui = &UiModule::Current();
    input = &engine->Module<Input>();
  }
  // The screen size is static, so a test that changes it must not pass it on to the next.
  ~UiFixture() override { Screen::SetSize(1080, 1920); }

  GameObject* AddRect(const std::string& name, const UiRectSpec& spec, GameObject* parent = nullptr) {
    GameObject* g = scene->CreateObject(name, parent ? parent : canvasObject);
    auto* rt = g->AddComponent<RectTransform>();
    rt->anchorMin = spec.anchorMin;
    rt->anchorMax = spec.anchorMax;
    rt->pivot = spec.pivot;
    rt->sizeDelta = spec.size;
    g->transform().localPosition = {spec.position.x, spec.position.y, 0.f};
    return g;
  }
  glm::vec4 RectOf(const GameObject& g) {
    // Stays at -1 when there is no layout; EXPECT is used since ASSERT can't return from a
    // non-void function.
    glm::vec4 r{-1.f};
    EXPECT_TRUE(ui->ScreenRect(g, r)) << g.Path() << " is not laid out";
    return r;
  }
  void Press(glm::vec2 p) {
    input->PointerDown(p);
    engine.Frame();
  }
  void Release(glm::vec2 p) {
    input->PointerUp(p);
    engine.Frame();
  }
  void Tap(glm::vec2 p) {
    // Down and up fall in separate frames.
    Press(p);
    Release(p);
  }

  TestEngine engine;
  Scene* scene = nullptr;
  GameObject* canvasObject = nullptr;
  Canvas* canvas = nullptr;
  UiModule* ui = nullptr;
  Input* input = nullptr;
};

}  // namespace hp::test
