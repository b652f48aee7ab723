// An animation trigger plays the object's prepared tweens of the same name, and a trigger with
// no such tween is only counted: nothing is logged.
#include <gtest/gtest.h>

#include "platform/anim/animator.h"
#include "platform/anim/tweens.h"
#include "tests/support/test_engine.h"

namespace hp::test {
namespace {

TEST(AnimatorTriggers, ATriggerPlaysTheTweensOfItsName) {
  TestEngine engine;
  Animator* animator = nullptr;
  Tweens* tweens = nullptr;
  engine.BuildScene("Trigger", [&](Scene& s) {
    GameObject* button = s.CreateObject("Button");
    animator = button->AddComponent<Animator>();
    tweens = button->AddComponent<Tweens>();
    Tween shake;
    shake.id = "Shake";
    shake.target = "localScale";
    shake.to = {1.2f, 1.2f, 1.f, 0.f};
    shake.duration = 0.2f;
    tweens->tweens.push_back(shake);
  });
  engine.Frame();
  LogCapture log;
  animator->SetTrigger("Shake");
  EXPECT_TRUE(tweens->IsPlaying("Shake"));
  EXPECT_EQ(animator->TriggerCount("Shake"), 1);
  animator->SetTrigger("Popup");
  EXPECT_EQ(animator->TriggerCount("Popup"), 1);
  EXPECT_TRUE(log.lines.empty()) << "a trigger without a tween of its name is no problem";
  engine.Seconds(0.3f);
  EXPECT_NEAR(tweens->gameObject().transform().localScale.x, 1.2f, 1e-4f);
}

}  // namespace
}  // namespace hp::test
