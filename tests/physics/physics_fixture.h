// Shared by the physics tests: a behaviour that writes down the physics hooks it receives, and a
// few lines to put colliders and bodies into a scene.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "tests/support/test_engine.h"

namespace hp::physics_test {

class PhysicsProbe : public Behaviour {
 public:
  std::vector<std::string> log;  // "enter Other", "exit Other", "hit Other"
  std::vector<Collision> collisions;
  void OnTriggerEnter(Collider& other) override { log.push_back("enter " + other.gameObject().name); }
  void OnTriggerExit(Collider& other) override { log.push_back("exit " + other.gameObject().name); }
  void OnCollisionEnter(Collision& c) override {
    log.push_back("hit " + c.gameObject->name);
    collisions.push_back(c);
  }
  int Count(const std::string& prefix) const {
    int n = 0;
    for (const auto& l : log) n += l.rfind(prefix, 0) == 0;
    return n;
  }
};

inline GameObject* Make(Scene& s, const std::string& name, glm::vec3 position, GameObject* parent = nullptr) {
  GameObject* go = s.CreateObject(name, parent);
  go->transform().localPosition = position;
  return go;
}

inline BoxCollider* AddBox(GameObject* go, glm::vec3 size = glm::vec3(1.f), bool trigger = false) {
  auto* c = go->AddComponent<BoxCollider>();
  c->size = size;
  c->isTrigger = trigger;
  return c;
}

inline SphereCollider* AddSphere(GameObject* go, float radius = 0.5f, bool trigger = false) {
  auto* c = go->AddComponent<SphereCollider>();
  c->radius = radius;
  c->isTrigger = trigger;
  return c;
}

inline Rigidbody* AddBody(GameObject* go, bool kinematic = false) {
  auto* rb = go->AddComponent<Rigidbody>();
  rb->isKinematic = kinematic;
  return rb;
}

struct PhysicsTest : ::testing::Test {
  test::TestEngine engine;
  PhysicsWorld& physics() { return engine->Module<PhysicsWorld>(); }
  // Fixed steps straight from the module, for tests that count steps rather than frames.
  void Steps(int n) {
    for (int i = 0; i < n; ++i) physics().Step();
  }
};

}  // namespace hp::physics_test
