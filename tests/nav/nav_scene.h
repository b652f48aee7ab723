// Scene-side fixtures for the nav tests: the diorama built from NavMeshSurfaceBox tiles, an agent
// object, and checks on where things stand.
#pragma once
#include <string>
#include <vector>

#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_sources.h"
#include "platform/nav/nav_system.h"
#include "tests/nav/nav_diorama.h"
#include "tests/support/test_engine.h"

namespace hp::navtest {

// Tile coordinates name the corner with the lowest x and z, so half a unit is added to reach the
// centre. The box is 0.2 thick, and its centre lies 0.1 under the walkable top: tile {4, 3, 0} is
// centred at (4.5, -0.1, 3.5).
inline GameObject* AddTile(Scene& scene, const Tile& t) {
  GameObject* go = scene.CreateObject("Tile " + std::to_string(t.x) + "," + std::to_string(t.z));
  go->transform().localPosition = {t.x + 0.5f, t.top - 0.1f, t.z + 0.5f};
  go->AddComponent<NavMeshSurfaceBox>()->size = {1.f, 0.2f, 1.f};
  return go;
}

inline void AddTiles(Scene& scene, const std::vector<Tile>& tiles) {
  for (const Tile& t : tiles) AddTile(scene, t);
}

inline NavMeshAgent* AddAgent(Scene& scene, const glm::vec3& at, const std::string& name = "Hero") {
  GameObject* go = scene.CreateObject(name);
  go->transform().localPosition = at;
  return go->AddComponent<NavMeshAgent>();
}

// The position is the object's, not the point it stands on. A crate 1 high on a floor at 0 needs y
// 0.5, as the callers pass.
inline NavMeshObstacle* AddObstacle(Scene& scene, const glm::vec3& at, const glm::vec3& size,
                                    const std::string& name = "Crate") {
  GameObject* go = scene.CreateObject(name);
  go->transform().localPosition = at;
  auto* o = go->AddComponent<NavMeshObstacle>();
  o->size = size;
  return o;
}

}  // namespace hp::navtest
