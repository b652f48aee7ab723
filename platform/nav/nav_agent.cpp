// NavMeshAgent: placement on the mesh, path planning and the per-frame walk along the corners.
#include "platform/nav/nav_agent.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/nav/nav_system.h"

namespace hp {
namespace {

constexpr std::size_t kMaxCorners = 64;
// Closer than this (horizontally) a corner counts as reached. The mesh surface under the agent
// and the corners' heights can differ by a cell height, hence horizontal.
constexpr float kCornerReached = 1e-3f;
constexpr float kArrived = 1e-4f;
// Further than this from where the agent last put its object, someone else moved it.
constexpr float kMovedByOthers = 1e-4f;

float Flat(const glm::vec3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }

// How far from the mesh an object may stand and still be put on it.
float Reach(const NavMesh& mesh) { return std::max(mesh.settings().agentHeight, 4.f * mesh.settings().agentRadius); }

}  // namespace

HP_COMPONENT(NavMeshAgent);

void NavMeshAgent::OnEnable() {
  // Placed afresh at the first step (or SetDestination): the scene's surfaces may not all be
  // enabled yet, and baking now would spend this frame's bake on half a level.
  placed_ = false;
  warnedOffMesh_ = false;
  ResetPath();
  if (NavSystem* nav = NavSystem::Current()) nav->Register(*this);
}

void NavMeshAgent::OnDisable() {
  if (NavSystem* nav = NavSystem::CurrentIfMade()) nav->Unregister(*this);
  placed_ = false;
  ResetPath();
}

void NavMeshAgent::ResetPath() {
  hasPath_ = false;
  pathStatus_ = NavStatus::Failed;
  corners_.clear();
  next_ = 0;
  Halt();
}

void NavMeshAgent::Halt() {
  speedNow_ = 0.f;
  velocity_ = desiredVelocity_ = glm::vec3(0.f);
}

bool NavMeshAgent::Place(NavMesh& mesh, const glm::vec3& at) {
  generation_ = mesh.generation();
  NavPoint p;
  if (!mesh.Locate(at, Reach(mesh), p)) {
    placed_ = false;
    if (!warnedOffMesh_) {
      warnedOffMesh_ = true;
      Log::Warning("NavMeshAgent on " + gameObject().Path() + ": no navmesh near (" + std::to_string(at.x) + ", " +
                   std::to_string(at.y) + ", " + std::to_string(at.z) + ")");
    }
    return false;
  }
  point_ = p;
  placed_ = true;
  warnedOffMesh_ = false;
  if (updatePosition) transform().SetPosition(p.position);
  written_ = transform().position();
  return true;
}

bool NavMeshAgent::Replan(NavMesh& mesh) {
  corners_.resize(kMaxCorners);
  int count = 0;
  const NavStatus status = mesh.FindPath(point_, destination_, corners_, count);
  if (status == NavStatus::Failed) {
    ResetPath();
    return false;
  }
  corners_.resize(static_cast<std::size_t>(count));
  next_ = count > 1 ? 1 : 0;
  hasPath_ = true;
  pathStatus_ = status;
  return true;
}

bool NavMeshAgent::SetDestination(const glm::vec3& target) {
  if (!isActiveAndEnabled()) return false;
  NavSystem* nav = NavSystem::Current();
  if (!nav) return false;
  NavMesh& mesh = nav->mesh();
  destination_ = target;
  const glm::vec3 at = transform().position();
  if (!placed_ || generation_ != mesh.generation() || glm::distance(at, written_) > kMovedByOthers) {
    if (!Place(mesh, at)) {
      ResetPath();
      return false;
    }
  }
  return Replan(mesh);
}

bool NavMeshAgent::Warp(const glm::vec3& position) {
  if (!isActiveAndEnabled()) return false;
  NavSystem* nav = NavSystem::Current();
  if (!nav) return false;
  ResetPath();
  const bool was = updatePosition;
  updatePosition = true;  // a warp always moves the object
  const bool placed = Place(nav->mesh(), position);
  updatePosition = was;
  return placed;
}

float NavMeshAgent::remainingDistance() const {
  if (!hasPath_ || corners_.empty()) return 0.f;
  float d = Flat(corners_[next_] - point_.position);
  for (std::size_t i = next_ + 1; i < corners_.size(); ++i) d += Flat(corners_[i] - corners_[i - 1]);
  return d;
}

glm::vec3 NavMeshAgent::steeringTarget() const {
  return hasPath_ && !corners_.empty() ? corners_[next_] : point_.position;
}

std::vector<glm::vec3> NavMeshAgent::pathCorners() const {
  std::vector<glm::vec3> out;
  if (!hasPath_) return out;
  out.push_back(point_.position);
  out.insert(out.end(), corners_.begin() + static_cast<std::ptrdiff_t>(next_), corners_.end());
  return out;
}

void NavMeshAgent::SkipReachedCorners() {
  while (next_ + 1 < corners_.size() && Flat(corners_[next_] - point_.position) < kCornerReached) ++next_;
}

void NavMeshAgent::Turn(float dt) {
  if (!updateRotation) return;
  const float flat = Flat(velocity_);
  if (flat < 1e-3f) return;
  const float want = std::atan2(velocity_.x, velocity_.z);
  const glm::vec3 f = transform().forward();
  const float now = Flat(f) > 1e-4f ? std::atan2(f.x, f.z) : want;
  float turn = std::remainder(want - now, glm::two_pi<float>());
  const float most = glm::radians(std::max(angularSpeed, 0.f)) * dt;
  turn = std::clamp(turn, -most, most);
  transform().SetRotation(glm::angleAxis(now + turn, glm::vec3(0.f, 1.f, 0.f)));
}

void NavMeshAgent::Advance(NavMesh& mesh, float dt) {
  const glm::vec3 at = transform().position();
  bool replan = false;
  if (!placed_ || generation_ != mesh.generation()) {
    // Enabled since the last step, or the mesh was re-baked: stand again where the object is.
    if (!Place(mesh, at)) {
      Halt();
      return;
    }
    replan = hasPath_;
  } else if (glm::distance(at, written_) > kMovedByOthers) {
    // A motor (updatePosition off) or a teleport moved the object: follow it onto the mesh.
    NavPoint p;
    if (!mesh.Locate(at, Reach(mesh), p)) {
      placed_ = false;
      Halt();
      return;
    }
    point_ = p;
    if (updatePosition) transform().SetPosition(p.position);
    written_ = transform().position();
    replan = hasPath_;
  }
  if (replan) Replan(mesh);
  if (!hasPath_ || isStopped) {
    Halt();
    return;
  }
  // A path cut short by the corner buffer is extended as the agent nears its last corner.
  if (HasNavDetail(pathStatus_, NavStatus::Truncated) && next_ + 1 >= corners_.size() && !Replan(mesh)) return;
  if (dt <= 0.f) return;

  SkipReachedCorners();
  const float left = remainingDistance() - std::max(stoppingDistance, 0.f);
  if (left <= kArrived) {
    Halt();
    return;
  }
  // Brake so as to come to rest exactly at the stopping point. In continuous time that is
  // v = sqrt(2·a·d); this is its frame-stepped twin, which lands on the point at the end of a
  // frame instead of overshooting it and stopping dead.
  const float accel = std::max(acceleration, 0.f);
  const float half = 0.5f * accel * dt;
  const float brake = std::sqrt(2.f * accel * left + half * half) - half;
  const float want = std::clamp(brake, 0.f, std::max(speed, 0.f));
  glm::vec3 heading = corners_[next_] - point_.position;
  heading.y = 0.f;
  const float toCorner = glm::length(heading);
  heading = toCorner > 1e-6f ? heading / toCorner : glm::vec3(0.f);
  desiredVelocity_ = heading * want;
  if (speedNow_ < want)
    speedNow_ = std::min(want, speedNow_ + accel * dt);
  else
    speedNow_ = std::max(want, speedNow_ - accel * dt);

  if (!updatePosition) {
    velocity_ = heading * speedNow_;
    Turn(dt);
    return;
  }

  // Walk the corners by this frame's step, then let the mesh have the last word on where that
  // is (sliding along an edge rather than leaving it) and at what height.
  float step = std::min(speedNow_ * dt, left);
  glm::vec3 target = point_.position;
  std::size_t next = next_;
  while (step > 0.f && next < corners_.size()) {
    const float d = Flat(corners_[next] - target);
    if (d <= step) {
      target = corners_[next];
      step -= d;
      if (next + 1 == corners_.size()) break;
      ++next;
    } else {
      target += (corners_[next] - target) * (step / d);
      step = 0.f;
    }
  }
  const glm::vec3 before = point_.position;
  if (!mesh.MoveAlongSurface(point_, target)) {
    placed_ = false;
    Halt();
    return;
  }
  next_ = next;
  transform().SetPosition(point_.position);
  written_ = transform().position();
  velocity_ = (point_.position - before) / dt;
  Turn(dt);
}

}  // namespace hp
