// Fixtures for the character tests: the shipped level scene on a chosen level, taps through the
// camera the hero sees by, and small scenes built in code for the motor and the volumes.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/characters/player_controller.h"
#include "game/characters/testing_rotation.h"
#include "game/characters/third_person_character.h"
#include "game/flow/game_manager.h"
#include "game/flow/pref_keys.h"
#include "game/items/player_inventory_script.h"
#include "game/services/sound_manager.h"
#include "game/tutorial/tutorial_script.h"
#include "platform/core/screen.h"
#include "platform/input/input.h"
#include "platform/nav/nav_system.h"
#include "platform/physics/physics_world.h"
#include "tests/support/test_engine.h"

namespace hp::test {

// Seen from above: the level's floor is flat, so distances along it are what matter.
inline float Flat(const glm::vec3& a, const glm::vec3& b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

class CharacterTest : public ::testing::Test {
 protected:
  CharacterTest() { Screen::SetSize(1080, 1920); }

  TestEngine& engine() { return *engine_; }
  World& world() { return engine_->world(); }
  Input& input() { return (*engine_)->Module<Input>(); }
  GameObject* Find(const std::string& path) { return world().FindPath(path); }

  // The shipped "Level Game" on `level`; with `tutorialDone` the first level plays as any other.
  void LoadLevel(int level, bool tutorialDone = true) {
    if (tutorialDone) engine_->prefs().SetString(keys::kTapFinalTutorial, keys::kDone);
    (*engine_)->scenes().onBuilt = [level](Scene& s) {
      for (auto& o : s.objects())
        if (auto* gm = o->GetComponent<GameManager>()) {
          gm->selectedLevel = level;
          gm->selectedStory = 1;
        }
    };
    std::vector<LoadIssue> issues = (*engine_)->scenes().LoadNow("Level Game");
    for (auto& i : issues) ADD_FAILURE() << i.ToString();
    ASSERT_TRUE(issues.empty());
    hero = Find("/Hero");
    ASSERT_NE(hero, nullptr);
  }
  // Frames until the hero has landed (the spawn switches him on first), at most `seconds`.
  bool RunUntilLanded(float seconds = 6.f) {
    return RunUntil([&] { return motor() && motor()->isOnGround; }, seconds);
  }
  bool RunUntil(const std::function<bool()>& done, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60.f); ++i) {
      if (done()) return true;
      engine_->Frame();
    }
    return done();
  }

  ThirdPersonCharacter* motor() { return hero ? hero->GetComponent<ThirdPersonCharacter>() : nullptr; }
  PlayerController* controller() { return hero ? hero->GetComponent<PlayerController>() : nullptr; }
  NavMeshAgent* agent() { return hero ? hero->GetComponent<NavMeshAgent>() : nullptr; }
  glm::vec3 HeroAt() { return hero->transform().position(); }

  // Where a world point shows on the screen of the camera the hero taps through.
  glm::vec2 ScreenOf(const glm::vec3& world) {
    Camera* cam = Camera::main();
    EXPECT_NE(cam, nullptr);
    if (!cam) return {};
    glm::vec3 p = cam->WorldToScreenPoint(world);
    EXPECT_GT(p.z, 0.f) << "behind the camera";
    return {p.x, p.y};
  }
  // A press and release at one screen point, one frame each, as a finger tap.
  void TapScreen(glm::vec2 at) {
    input().PointerDown(at);
    engine_->Frame();
    input().PointerUp(at);
    engine_->Frame();
  }
  // Taps the top of a level object's collider.
  void TapObject(const std::string& path) {
    GameObject* go = Find(path);
    ASSERT_NE(go, nullptr) << path;
    Collider* c = go->GetComponent<Collider>();
    ASSERT_NE(c, nullptr) << path;
    Bounds b = c->bounds();
    TapScreen(ScreenOf({b.center.x, b.max().y, b.center.z}));
  }

  // ---- scenes built in code --------------------------------------------------------------
  // A solid box of floor (or wall) with its top face at `top`.
  static GameObject* AddBox(Scene& s, const std::string& name, glm::vec3 center, glm::vec3 size,
                            const std::string& tag = "Walkable") {
    GameObject* go = s.CreateObject(name);
    go->tag = tag;
    go->transform().localPosition = center;
    go->transform().localScale = size;
    go->AddComponent<BoxCollider>();
    return go;
  }
  static GameObject* AddFloor(Scene& s, const std::string& name, glm::vec2 xz, glm::vec2 size, float top = 0.f,
                              const std::string& tag = "Walkable") {
    return AddBox(s, name, {xz.x, top - 0.2f, xz.y}, {size.x, 0.4f, size.y}, tag);
  }
  // A walking character as the prefabs make one: feet at its origin, the body's collider held
  // above the feet, the agent only planning.
  static GameObject* AddCharacter(Scene& s, const std::string& name, glm::vec3 at, bool isPlayer) {
    GameObject* go = s.CreateObject(name);
    go->tag = isPlayer ? "Player" : "Untagged";
    go->transform().localPosition = at;
    go->AddComponent<Animator>();
    auto* rb = go->AddComponent<Rigidbody>();
    rb->constraints = Rigidbody::FreezeRotation;
    auto* capsule = go->AddComponent<CapsuleCollider>();
    capsule->center = {0.f, 0.85f, 0.f};
    capsule->radius = 0.25f;
    capsule->height = 1.1f;
    auto* motor = go->AddComponent<ThirdPersonCharacter>();
    motor->movingTurnSpeed = 720.f;
    motor->stationaryTurnSpeed = 540.f;
    auto* agent = go->AddComponent<NavMeshAgent>();
    agent->updatePosition = false;
    agent->stoppingDistance = 0.1f;
    agent->acceleration = 12.f;
    go->AddComponent<PlayerController>()->isPlayer = isPlayer;
    return go;
  }
  Scene& NewScene() { return engine_->NewScene(); }
  template <class F>
  Scene& Build(F&& build) {
    return engine_->BuildScene("Test", std::forward<F>(build));
  }

  GameObject* hero = nullptr;

 private:
  std::unique_ptr<TestEngine> engine_ = std::make_unique<TestEngine>();
};

}  // namespace hp::test
