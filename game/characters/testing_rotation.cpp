// TestingRotation: the swap's frames and its end.
#include "game/characters/testing_rotation.h"

#include <algorithm>
#include <cmath>

#include "game/characters/player_controller.h"
#include "platform/anim/tweens.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/nav/nav_agent.h"

namespace hp {
namespace {

// The end angles: the character's lies 0.1 beyond the hero's, so that they pass each other.
constexpr float kPlayerEnd = -3.1413f;
constexpr float kEnemyEnd = -3.2413f;
constexpr float kAcross = 0.35f;
constexpr float kControlsBack = 0.5f;

void SetControls(GameObject& g, bool on) {
  if (auto* agent = g.GetComponent<NavMeshAgent>()) agent->SetEnabled(on);
  if (auto* controller = g.GetComponent<PlayerController>()) controller->SetEnabled(on);
}

// Covers the fraction t of what remains, so steps shrink: from 0 toward -3.1413 at t = 0.1 it
// gives -0.314, then -0.597. The clamp keeps a long frame from overshooting the end.
float Approach(float from, float to, float t) { return from + (to - from) * std::clamp(t, 0.f, 1.f); }

}  // namespace

void TestingRotation::OnCreate() {
  if (!instance) instance = this;
}

void TestingRotation::Update() {
  if (Input::GetKeyUp("U"))
    if (auto* tweens = gameObject().GetComponent<Tweens>()) tweens->Restart(pathTween);
  if (!swapPositions) return;

  const float t = speedToSwap * Time::deltaTime();
  timeCounterPlayer = Approach(timeCounterPlayer, kPlayerEnd, t);
  timeCounterEnemy = Approach(timeCounterEnemy, kEnemyEnd, t);
  // The first frame of a swap sets it up; afterwards posGot skips BeginSwap.
  if (!posGot && !BeginSwap()) return;

  GameObject* target = targetObject.get();
  if (!target) return;  // gone mid-swap: the hero finishes his half alone
  // At angle 0 this is (0, z), the starting place; near -pi the cosine is almost -1, so z = 1.2
  // ends near -1.2. The negated sine sends the hero to the side of x opposite to the character's.
  transform().localPosition = {std::sin(-timeCounterPlayer) * incrementsPlayer.x, 0.f,
                               std::cos(timeCounterPlayer) * incrementsPlayer.z};
  target->transform().localPosition = {std::sin(timeCounterEnemy) * incrementsEnemy.x, 0.f,
                                       std::cos(timeCounterEnemy) * incrementsEnemy.z};
}

bool TestingRotation::BeginSwap() {
  GameObject* target = targetObject.get();
  GameObject* pivot = emptyGo.get();
  if (!target || !pivot || !pivot->activeInHierarchy() || target == &gameObject()) {
    // Hung on a pivot that is switched off, the hero would be switched off with it.
    Log::Warning("TestingRotation on " + gameObject().Path() + ": swap " +
                 (!target                      ? "without a character"
                  : !pivot                     ? "without a pivot"
                  : pivot->activeInHierarchy() ? "with itself"
                                               : "on a pivot that is switched off") +
                 "; not done");
    // Dropping the request keeps the warning from repeating each frame. The angles go back to 0
    // because Update has already advanced them.
    swapPositions = false;
    timeCounterPlayer = timeCounterEnemy = 0.f;
    return false;
  }
  SetControls(gameObject(), false);
  SetControls(*target, false);
  // The pivot is placed and turned before anything hangs on it, since the z semi-axes below are
  // read as positions local to it.
  pivot->transform().SetPosition(centerPosition);
  pivot->transform().SetRotation(target->transform().rotation());
  heroParent_ = gameObject().parent();
  targetParent_ = target->parent();
  gameObject().SetParent(pivot, true);
  target->SetParent(pivot, true);
  posGot = true;
  incrementsPlayer.z = transform().localPosition.z;
  incrementsEnemy.z = target->transform().localPosition.z;
  StartRoutine("EnableControls", EnableControls());
  return true;
}

// Time ends the swap, not the angles, so speedToSwap must bring them close enough within the wait.
// At speed 10 and 60 frames a second, 30 frames leave about 0.4% of the way.
Routine TestingRotation::EnableControls() {
  co_await Wait(kControlsBack);
  SetControls(gameObject(), true);
  swapPositions = false;
  incrementsPlayer = incrementsEnemy = glm::vec3(kAcross, 0.f, 0.f);
  timeCounterPlayer = timeCounterEnemy = 0.f;
  centerPosition = glm::vec3(0.f);
  gameObject().SetParent(heroParent_.get(), true);
  // Looked up afresh, as the character may have gone during the wait.
  if (GameObject* target = targetObject.get()) target->SetParent(targetParent_.get(), true);
  heroParent_.Reset();
  targetParent_.Reset();
  // Cleared so that the next request runs BeginSwap again; it also needs a new targetObject, or it
  // is refused.
  posGot = false;
  targetObject = nullptr;
}

HP_COMPONENT(TestingRotation);

}  // namespace hp
