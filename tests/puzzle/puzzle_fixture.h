// Small scenes for the puzzle pieces, built in code: a main camera, draggable pieces with their
// body, pick box, boarding volume and glowing material, a hero to ride them, things that walk in
// and out of volumes, and a finger that presses where a world point shows on the screen.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "game/characters/player_controller.h"
#include "game/puzzle/object_drag_script.h"
#include "platform/anim/animator.h"
#include "platform/core/screen.h"
#include "platform/input/input.h"
#include "platform/nav/nav_agent.h"
#include "platform/physics/physics.h"
#include "platform/render/components.h"
#include "tests/support/test_engine.h"

namespace hp::test {

// What a piece is made of, with values that make each test's numbers easy to follow.
struct PieceSetup {
  char axis = 'x';
  glm::vec3 at{0.f};
  float minVal = 0.f;
  float maxVal = 4.f;
  float xThreshold = 1.f;
  float stoppingThreshold = 0.05f;
  float speed = 60.f;  // a whole step per 1/60 s frame: the piece sits exactly under the finger
  float midVal = 0.f;
  bool hasMidVal = false;
  float dragStart = 5.f;
  float dragVal = 0.5f;
  bool body = true;
  std::string mat = "Glow";
  glm::vec4 colorStart{0.f, 0.f, 0.f, 1.f};
  glm::vec4 colorEnd{1.f, 0.5f, 0.f, 1.f};
};

class PuzzleSceneTest : public ::testing::Test {
 protected:
  static constexpr const char* kGlowMaterial = "Glow";

  PuzzleSceneTest() { Screen::SetSize(1080, 1920); }

  TestEngine& engine() { return *engine_; }
  World& world() { return engine_->world(); }
  Input& input() { return (*engine_)->Module<Input>(); }
  template <class F>
  Scene& Build(F&& build) {
    return engine_->BuildScene("Puzzle", std::forward<F>(build));
  }

  // Looking along +z from in front of the pieces: x and y pieces move across the screen.
  static GameObject* AddFrontCamera(Scene& s) {
    GameObject* go = s.CreateObject("Main Camera");
    go->tag = "MainCamera";
    go->transform().localPosition = {0.f, 2.f, -15.f};
    go->AddComponent<Camera>();
    return go;
  }
  // Looking straight down: z pieces move across the screen.
  static GameObject* AddTopCamera(Scene& s) {
    GameObject* go = s.CreateObject("Main Camera");
    go->tag = "MainCamera";
    go->transform().localPosition = {0.f, 15.f, 2.f};
    go->transform().localRotation = glm::quat(glm::radians(glm::vec3(90.f, 0.f, 0.f)));
    go->AddComponent<Camera>();
    return go;
  }
  static GameObject* AddCameraFor(Scene& s, char axis) { return axis == 'z' ? AddTopCamera(s) : AddFrontCamera(s); }

  // A 2×1×2 block that the finger picks, with a volume on its top for whoever stands there.
  static ObjectDragScript* AddPiece(Scene& s, const PieceSetup& p, const std::string& name = "Piece") {
    GameObject* go = s.CreateObject(name);
    go->transform().localPosition = p.at;
    if (p.body) go->AddComponent<Rigidbody>()->isKinematic = true;
    go->AddComponent<BoxCollider>()->size = {2.f, 1.f, 2.f};
    auto* deck = go->AddComponent<BoxCollider>();
    deck->isTrigger = true;
    deck->center = {0.f, 1.f, 0.f};
    deck->size = {1.8f, 1.f, 1.8f};
    auto* renderer = go->AddComponent<MeshRenderer>();
    Material stone, glow;
    stone.name = "Stone";
    glow.name = kGlowMaterial;
    renderer->materials = {stone, glow};
    auto* d = go->AddComponent<ObjectDragScript>();
    d->alongX = p.axis == 'x';
    d->alongY = p.axis == 'y';
    d->alongZ = p.axis == 'z';
    d->minVal = p.minVal;
    d->maxVal = p.maxVal;
    d->xThreshold = p.xThreshold;
    d->stoppingThreshold = p.stoppingThreshold;
    d->speed = p.speed;
    d->midVal = p.midVal;
    d->hasMidVal = p.hasMidVal;
    d->dragStart = p.dragStart;
    d->dragVal = p.dragVal;
    d->mat = p.mat;
    d->colorStart = p.colorStart;
    d->colorEnd = p.colorEnd;
    return d;
  }
  static Material& GlowOf(ObjectDragScript* piece) {
    return piece->gameObject().GetComponent<MeshRenderer>()->materials[1];
  }

  // The hero as the pieces and volumes see him: tagged "Player", a body that sets off volumes,
  // an animation controller and (if asked) a navigation agent.
  static PlayerController* AddHero(Scene& s, glm::vec3 at, bool withAgent = false, bool isPlayer = true) {
    GameObject* go = s.CreateObject("Hero");
    go->tag = "Player";
    go->transform().localPosition = at;
    go->AddComponent<Rigidbody>()->isKinematic = true;
    auto* capsule = go->AddComponent<CapsuleCollider>();
    capsule->center = {0.f, 0.85f, 0.f};
    capsule->radius = 0.25f;
    capsule->height = 1.1f;
    go->AddComponent<Animator>();
    if (withAgent) go->AddComponent<NavMeshAgent>()->updatePosition = false;
    auto* pc = go->AddComponent<PlayerController>();
    pc->isPlayer = isPlayer;
    pc->clickTimeIncrement = 0.01f;
    return pc;
  }

  // A box with a body that the test moves by hand; it sets off the volumes it is moved into.
  static GameObject* AddWalker(Scene& s, const std::string& name, const std::string& tag, glm::vec3 at) {
    GameObject* go = s.CreateObject(name);
    go->tag = tag;
    go->transform().localPosition = at;
    go->AddComponent<Rigidbody>()->isKinematic = true;
    go->AddComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
    return go;
  }
  // A trigger volume of 2×2×2 around `at`.
  template <class T>
  static T* AddVolume(Scene& s, const std::string& name, glm::vec3 at) {
    GameObject* go = s.CreateObject(name);
    go->transform().localPosition = at;
    auto* box = go->AddComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = {2.f, 2.f, 2.f};
    return go->AddComponent<T>();
  }
  // Moves a walker (or the hero) and lets at least one physics step see it there.
  void Place(GameObject* go, glm::vec3 world) {
    go->transform().SetPosition(world);
    engine().Frame(2);
  }

  // ---- the finger ------------------------------------------------------------------------
  glm::vec2 ScreenOf(const glm::vec3& world) {
    Camera* cam = Camera::main();
    EXPECT_NE(cam, nullptr);
    if (!cam) return {};
    const glm::vec3 p = cam->WorldToScreenPoint(world);
    EXPECT_GT(p.z, 0.f) << "behind the camera";
    return {p.x, p.y};
  }
  // Presses where the world point shows; the press frame runs.
  void PressAt(const glm::vec3& world) {
    finger_ = ScreenOf(world);
    input().PointerDown(finger_);
    engine().Frame();
  }
  void Press(ObjectDragScript* piece) { PressAt(piece->transform().position()); }
  // Moves the held finger to where the world point shows; one frame runs.
  void DragTo(const glm::vec3& world) {
    finger_ = ScreenOf(world);
    input().PointerMove(finger_);
    engine().Frame();
  }
  // Lifts the finger where it is; the release frame runs.
  void Release() {
    input().PointerUp(finger_);
    engine().Frame();
  }
  glm::vec2 finger() const { return finger_; }

 private:
  std::unique_ptr<TestEngine> engine_ = std::make_unique<TestEngine>();
  glm::vec2 finger_{0.f};
};

inline float On(const glm::vec3& v, char axis) { return axis == 'x' ? v.x : axis == 'y' ? v.y : v.z; }
inline glm::vec3 With(glm::vec3 v, char axis, float value) {
  (axis == 'x' ? v.x : axis == 'y' ? v.y : v.z) = value;
  return v;
}

}  // namespace hp::test
