// On-screen controls push the named axes as the keys do: together within -1..1, back to rest on
// release, and never left pushed by a button switched off under the finger.
#include <gtest/gtest.h>

#include "platform/core/screen.h"
#include "platform/input/input.h"
#include "platform/ui/axis_button.h"
#include "platform/ui/canvas.h"
#include "tests/support/test_engine.h"

namespace hp::test {
namespace {

TEST(InputVirtualAxes, PushedAxesAddToTheKeysWithinOne) {
  TestEngine engine;
  Input& in = engine->Module<Input>();
  engine.Frame();
  in.SetVirtualAxis("Horizontal", -1.f);
  engine.Frame();
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), -1.f);
  EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0.f);
  in.Key("Right", true);
  engine.Frame();
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.f) << "a key the other way cancels it";
  in.SetVirtualAxis("Horizontal", 1.f);
  engine.Frame();
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 1.f) << "both the same way stay within one";
  in.Key("Right", false);
  in.SetVirtualAxis("Horizontal", 0.f);
  in.SetVirtualAxis("Vertical", std::nanf(""));
  engine.Frame();
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.f);
  EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0.f) << "not a number is no push";
}

TEST(InputVirtualAxes, AnAxisButtonPushesWhileHeldAndLetsGoWhenSwitchedOff) {
  TestEngine engine;
  Screen::SetSize(1080, 1920);
  GameObject* button = nullptr;
  engine.BuildScene("Axis", [&](Scene& s) {
    GameObject* ui = s.CreateObject("UI");
    ui->AddComponent<Canvas>();
    button = s.CreateObject("Turn Left", ui);
    button->AddComponent<Image>();
    auto* axis = button->AddComponent<AxisButton>();
    axis->value = -1.f;
  });
  Input& in = engine->Module<Input>();
  engine.Frame();
  // No RectTransform: the button fills the screen, so any press lands on it.
  in.PointerDown({540.f, 960.f});
  engine.Frame();
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), -1.f);
  engine.Frame(3);
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), -1.f) << "held";
  in.PointerUp({540.f, 960.f});
  engine.Frame();
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.f);

  in.PointerDown({540.f, 960.f});
  engine.Frame();
  button->SetActive(false);
  engine.Frame();
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.f);
  in.PointerUp({540.f, 960.f});
  engine.Frame();
}

}  // namespace
}  // namespace hp::test
