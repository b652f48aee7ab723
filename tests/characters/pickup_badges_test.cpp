// The hero's pickup badges as the prefab has them: a pickup's "Popup" pops the badges up with a
// little overshoot, lifts them and shrinks them away, the "+N" label riding along.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/anim/animator.h"
#include "platform/render/components.h"
#include "platform/render/material_library.h"
#include "platform/render/render_frame.h"
#include "platform/scene/scene_loader.h"
#include "platform/scene/world.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_module.h"
#include "tests/support/test_engine.h"

namespace hp::test {
namespace {

TEST(PickupBadges, APopupShowsTheBadgeWithItsCountRisingAndEndsHidden) {
  TestEngine engine;
  SceneLoader loader(engine->assetsDir());
  SceneBuild build = loader.BuildPrefab(engine.world(), "Hero");
  for (const LoadIssue& i : build.issues) ADD_FAILURE() << i.ToString();
  ASSERT_TRUE(build.scene);
  engine.world().Activate(std::move(build.scene));
  Scene& scene = *engine.world().activeScene();
  GameObject* cam = scene.CreateObject("Main Camera");
  cam->tag = "MainCamera";
  cam->transform().localPosition = {0.f, 2.f, -8.f};
  cam->AddComponent<Camera>();
  engine.Frame();

  GameObject* badges = engine.world().FindPath("/Hero/Badges");
  GameObject* burger = engine.world().FindPath("/Hero/Badges/Burger Badge");
  auto* label = engine.world().FindPath("/Hero/Badges/Burger Badge/Label")->GetComponent<Text>();
  ASSERT_TRUE(badges && burger && label);
  MaterialLibrary lib;
  // What shows: the badge's picture (its size on screen follows the badges' scale) and how many
  // glyphs of labels are drawn.
  auto picture = [&] {
    RenderFrame f = CollectRenderFrame(engine.world(), lib, 540, 960);
    return f.billboards.empty() ? 0.f : f.billboards.front().size;
  };
  auto glyphs = [&] { return UiModule::Current().drawList().quads.size(); };
  EXPECT_EQ(picture(), 0.f);
  EXPECT_EQ(glyphs(), 0u);

  // As the pickup does it: the kind's badge on, its label "+1", then the trigger.
  burger->SetActive(true);
  label->text = "+1";
  badges->GetComponent<Animator>()->SetTrigger("Popup");
  float biggest = 0.f, lowest = 1e9f, highest = -1e9f;
  std::size_t mostGlyphs = 0;
  for (int i = 0; i < 150; ++i) {
    engine.Frame();
    biggest = std::max(biggest, picture());
    mostGlyphs = std::max(mostGlyphs, glyphs());
    lowest = std::min(lowest, badges->transform().localPosition.y);
    highest = std::max(highest, badges->transform().localPosition.y);
  }
  const float rest = 0.5f;  // the picture's size at the badges' full scale
  EXPECT_GT(biggest, rest * 1.03f) << "pops past its size";
  EXPECT_LT(biggest, rest * 1.25f);
  EXPECT_EQ(mostGlyphs, 2u) << "the label \"+1\" shows with it";
  EXPECT_GT(highest - lowest, 0.3f) << "rises";
  EXPECT_EQ(picture(), 0.f) << "shrunk away";
  EXPECT_EQ(glyphs(), 0u);
  EXPECT_TRUE(burger->activeSelf()) << "the badge itself stays on for the next pickup";

  // The next pickup pops it again from nothing, from the same height.
  label->text = "+2";
  badges->GetComponent<Animator>()->SetTrigger("Popup");
  engine.Frame();
  EXPECT_GT(picture(), 0.f);
  EXPECT_LT(picture(), rest * 0.5f);
  EXPECT_NEAR(badges->transform().localPosition.y, lowest, 0.05f);
}

}  // namespace
}  // namespace hp::test
