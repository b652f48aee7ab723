// NavMeshAgent: a behaviour that walks its object over the navmesh to a destination.
//
// NavSystem moves every live agent in the frame's Animation step. Each step the agent:
//   - notices its object having been moved by something else and re-plans from there;
//   - accelerates toward `speed` along its path, braking so as to halt `stoppingDistance` short
//     of the end, and (with updatePosition) writes the object's position, on the mesh surface;
//   - turns the object about the vertical axis toward its velocity at `angularSpeed`.
// With updatePosition off it only plans: desiredVelocity is what a character motor should move
// the object at, and the agent follows wherever the motor actually took it. The motor reads it
// in the next frame's physics step or Update (the agent's values are one step old by then).
// Speeds and distances (speed, stoppingDistance, remainingDistance, desiredVelocity) are over the
// ground, in x and z: a step up or a ramp does not make the agent slower or its path longer.
// A destination that cannot be reached takes the agent as close as the mesh allows; an agent
// away from the mesh (or on an empty one) stays where it is and SetDestination returns false.
#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "platform/nav/nav_mesh.h"
#include "platform/scene/object.h"

namespace hp {

class NavSystem;

class NavMeshAgent : public Behaviour {
 public:
  float speed = 3.5f;            // top speed, units per second
  float acceleration = 8.f;      // speeding up and braking, units per second²
  float angularSpeed = 120.f;    // degrees per second
  float stoppingDistance = 0.f;  // halts this far short of the end of its path
  bool updatePosition = true;    // the agent moves the object (else a motor does)
  bool updateRotation = true;    // the agent turns the object to face its velocity
  bool isStopped = false;        // holds still, keeping its path

  // Plans a path from where the agent stands; false when it is not on the mesh or nothing
  // leads anywhere. An unreachable destination is not a failure: see pathStatus().
  bool SetDestination(const glm::vec3& target);
  void ResetPath();
  // Moves the object to the mesh point nearest `position` and drops the path.
  bool Warp(const glm::vec3& position);

  glm::vec3 destination() const { return destination_; }
  bool hasPath() const { return hasPath_; }
  NavStatus pathStatus() const { return pathStatus_; }  // Failed when there is no path
  float remainingDistance() const;                      // along the path over the ground, 0 without one
  // The velocity it wants this step: toward the next corner at the speed it may have there
  // (braking included), whoever ends up moving the object.
  glm::vec3 desiredVelocity() const { return desiredVelocity_; }
  // How fast it moved the object this step; with updatePosition off, how fast it would have.
  glm::vec3 velocity() const { return velocity_; }
  bool isOnNavMesh() const { return placed_; }
  glm::vec3 steeringTarget() const;  // the corner it is heading for
  // The corners still ahead, starting with where the agent stands.
  std::vector<glm::vec3> pathCorners() const;

  void OnEnable() override;
  void OnDisable() override;

  static void Describe(ClassInfo<NavMeshAgent>& c) {
    c.Field("speed", &NavMeshAgent::speed);
    c.Field("acceleration", &NavMeshAgent::acceleration);
    c.Field("angularSpeed", &NavMeshAgent::angularSpeed);
    c.Field("stoppingDistance", &NavMeshAgent::stoppingDistance);
    c.Field("updatePosition", &NavMeshAgent::updatePosition);
    c.Field("updateRotation", &NavMeshAgent::updateRotation);
    c.Field("isStopped", &NavMeshAgent::isStopped);
    c.Operation("ResetPath", &NavMeshAgent::ResetPath);
  }

 private:
  friend class NavSystem;
  void Advance(NavMesh& mesh, float dt);  // one frame, called by NavSystem
  bool Place(NavMesh& mesh, const glm::vec3& at);
  bool Replan(NavMesh& mesh);
  void Halt();
  void Turn(float dt);
  void SkipReachedCorners();

  NavPoint point_;          // where the agent stands on the mesh
  glm::vec3 written_{0.f};  // the object position it last wrote, to notice others moving it
  std::uint32_t generation_ = 0;
  bool placed_ = false;
  bool hasPath_ = false;
  NavStatus pathStatus_ = NavStatus::Failed;
  glm::vec3 destination_{0.f};
  std::vector<glm::vec3> corners_;
  std::size_t next_ = 0;  // index of the corner it is heading for
  float speedNow_ = 0.f;
  glm::vec3 velocity_{0.f};
  glm::vec3 desiredVelocity_{0.f};
  bool warnedOffMesh_ = false;
};

}  // namespace hp
