// A level's own sky and sun: on while its root is on, and the scene's own put back after.
#include "game/decor/level_look.h"

#include <gtest/gtest.h>

#include "tests/support/test_engine.h"

namespace hp {
namespace {

TEST(LevelLook, RecoloursTheSkyAndTurnsTheSunWhileItsLevelIsOn) {
  test::TestEngine engine;
  Camera* cam = nullptr;
  GameObject* sun = nullptr;
  GameObject* level = nullptr;
  engine.BuildScene("Look", [&](Scene& s) {
    GameObject* c = s.CreateObject("Main Camera");
    c->tag = "MainCamera";
    cam = c->AddComponent<Camera>();
    cam->background = {0.5f, 0.7f, 0.9f, 1.f};
    sun = s.CreateObject("Sun");
    sun->transform().SetEulerAngles({50.f, -30.f, 0.f});
    sun->AddComponent<Light>();
    level = s.CreateObject("Level 11");
    level->SetActive(false);
    auto* look = level->AddComponent<LevelLook>();
    look->sky = {0.9f, 0.7f, 0.5f, 1.f};
    look->sun = Ref<GameObject>(sun);
    look->sunRotation = {24.f, -62.f, 0.f};
    look->sunIntensity = 1.1f;
  });
  engine.Frame();
  EXPECT_EQ(cam->background, glm::vec4(0.5f, 0.7f, 0.9f, 1.f)) << "nothing changes while the level is off";

  level->SetActive(true);
  engine.Frame();
  EXPECT_EQ(cam->background, glm::vec4(0.9f, 0.7f, 0.5f, 1.f));
  EXPECT_NEAR(sun->transform().eulerAngles().x, 24.f, 1e-3f);
  EXPECT_FLOAT_EQ(sun->GetComponent<Light>()->intensity, 1.1f);

  // Another level of the same scene (the level pictures draw them one after another) finds the
  // scene's own sky and sun again.
  level->SetActive(false);
  engine.Frame();
  EXPECT_EQ(cam->background, glm::vec4(0.5f, 0.7f, 0.9f, 1.f));
  EXPECT_NEAR(sun->transform().eulerAngles().x, 50.f, 1e-3f);
  EXPECT_FLOAT_EQ(sun->GetComponent<Light>()->intensity, 1.f);
}

}  // namespace
}  // namespace hp
