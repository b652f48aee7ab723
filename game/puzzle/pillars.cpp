// PillarsMovementScript, PillarAndPlayerTrigger, ObstacleTriggerScript and PillarSnappingScript.
#include "game/puzzle/pillars.h"

#include "game/characters/player_controller.h"
#include "game/flow/comfort_settings.h"
#include "game/flow/game_manager.h"
#include "game/flow/pref_keys.h"
#include "game/flow/tags.h"
#include "game/puzzle/object_drag_script.h"
#include "platform/anim/animator.h"
#include "platform/core/log.h"
#include "platform/engine/engine.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_sources.h"
#include "platform/physics/physics.h"

namespace hp {
namespace {

// Seconds at normal speed: the wait is divided by the game speed, so at speed 2 it lasts 0.5. The
// hero's two waits below are used as they stand.
constexpr float kPillarStartsAfter = 1.f;
constexpr float kHeroStopsAfter = 0.5f;
constexpr float kHeroWalksAfter = 0.5f;

// Where a marker lies on its pillar before it is left behind: flat, at the pillar's top.
constexpr glm::vec3 kMarkerScale{1.f, 0.065f, 1.f};
// Written as a local position before the marker changes parent, so it means the pillar's top only
// while the marker is still the pillar's child.
constexpr glm::vec3 kMarkerPosition{0.f, 4.213f, 0.f};

bool IsPillarOrTile(const GameObject& g) { return g.CompareTag(tags::kPillar) || g.CompareTag(tags::kWalkable); }

}  // namespace

// ---- PillarsMovementScript --------------------------------------------------------------------

void PillarsMovementScript::Start() {
  // Looked up once, here: a move that is due before this has run finds no tweens and only logs a
  // warning.
  moveAnimation = gameObject().GetComponent<Tweens>();
  // The faster game runs the pillar's own travel faster; its tweens are its own, so nothing else
  // is hurried.
  if (Tweens* t = moveAnimation.get(); t && ComfortSettings::GameSpeed() > 1.f)
    for (Tween& tween : t->tweens) {
      // Duration and delay shrink by the same factor, so tweens that follow one another keep their
      // order: at speed 1.25 a 1 s tween starting after 0.5 s takes 0.8 s and starts after 0.4 s.
      // The values are changed in place, so this must happen once per pillar.
      tween.duration /= ComfortSettings::GameSpeed();
      tween.delay /= ComfortSettings::GameSpeed();
    }
}

// The position is stored relative to the pillar's parent, and is stored even when there is no
// marker.
void PillarsMovementScript::Record(glm::vec3& position, GameObject* marker) {
  position = transform().localPosition;
  if (!marker) return;
  marker->transform().localScale = kMarkerScale;
  marker->transform().localPosition = kMarkerPosition;
  if (!marker->GetComponent<NavMeshObstacle>()) marker->AddComponent<NavMeshObstacle>();
  // Left behind when the pillar moves on, as a flat obstacle on the way.
  marker->SetParent(gameObject().parent(), true);
}

void PillarsMovementScript::SetStartPosition() { Record(startPosition, startTrigger.get()); }
void PillarsMovementScript::SetEndPosition() { Record(endPosition, endTrigger.get()); }
// Jumps there at once, with no tween and no wait.
void PillarsMovementScript::MoveToStartPosition() { transform().localPosition = startPosition; }
void PillarsMovementScript::MoveToEndPosition() { transform().localPosition = endPosition; }

// Nothing here cancels an earlier wait, so two calls restart the tweens twice.
void PillarsMovementScript::MoveToEnd() { StartRoutine(WaitAndMovePillarToEnd()); }

Routine PillarsMovementScript::WaitAndMovePillarToEnd() {
  co_await Wait(kPillarStartsAfter / ComfortSettings::GameSpeed());
  const GameManager* game = GameManager::instance.get();
  // Read after the wait, so a tutorial finished during it already counts. Without a GameManager
  // the plain "Move To End" plays.
  const bool tutorialPending =
      Prefs().GetString(keys::kTapFinalTutorial) != keys::kDone && game && game->selectedLevel == 1;
  const char* id = tutorialPending ? "Move To End Waited" : "Move To End";
  if (Tweens* tweens = moveAnimation.get())
    tweens->Restart(id);
  else
    Log::Warning("PillarsMovementScript on " + gameObject().Path() + ": no Tweens to play \"" + id + "\"");
}

// ---- PillarAndPlayerTrigger -------------------------------------------------------------------

void PillarAndPlayerTrigger::OnEnable() { pc = HeroByTag(gameObject().world()); }

// A volume without a BoxCollider counts as watching, since it has no box to switch off.
bool PillarAndPlayerTrigger::Watching() const {
  const BoxCollider* box = gameObject().GetComponent<BoxCollider>();
  return !box || box->enabled();
}

void PillarAndPlayerTrigger::OnTriggerEnter(Collider& other) {
  if (endingReached) return;
  GameObject& entering = other.gameObject();
  if (entering.CompareTag(tags::kPlayer)) {
    if (endingTrigger) return;
    onPlayerEnter.Invoke();
    // Caught once: the volume no longer sees anything.
    if (BoxCollider* box = gameObject().GetComponent<BoxCollider>()) box->SetEnabled(false);
    // The box is already off, so this routine starts once per catch. The hero stays free for
    // another half second and stops a little inside the volume.
    StartRoutine(DisableThingsAfterWait(&entering));
  } else if (IsPillarOrTile(entering)) {
    // The release comes half a second later, while the onPillarEnter list runs at once.
    if (endingTrigger) StartRoutine(EnableThingsAfterWait());
    onPillarEnter.Invoke();
  }
}

void PillarAndPlayerTrigger::OnTriggerExit(Collider& other) {
  // Switching the box off ends its overlaps, which the physics reports as exits; a volume whose
  // box is off sees nothing, those included.
  if (endingReached || !Watching()) return;
  GameObject& leaving = other.gameObject();
  // A box that caught the hero is off by now, so this branch serves ending volumes, volumes
  // without a box and boxes switched on again.
  if (leaving.CompareTag(tags::kPlayer))
    onPlayerEnter.Invoke();
  else if (IsPillarOrTile(leaving))
    onPillarExit.Invoke();
}

Routine PillarAndPlayerTrigger::DisableThingsAfterWait(Ref<GameObject> go) {
  co_await Wait(kHeroStopsAfter);
  GameObject* hero = go.get();
  // He may have been destroyed during the wait, which is why a Ref is passed and read only now.
  if (!hero) co_return;
  NavMeshAgent* agent = hero->GetComponent<NavMeshAgent>();
  if (agent) agent->isStopped = true;
  if (Animator* anim = hero->GetComponent<Animator>()) {
    // The animator keeps the last values it was given, so without these zeros he would go on
    // walking on the spot.
    anim->SetFloat("Forward", 0.f);
    anim->SetFloat("Turn", 0.f);
  }
  if (agent) agent->SetEnabled(false);
}

Routine PillarAndPlayerTrigger::EnableThingsAfterWait() {
  co_await Wait(kHeroWalksAfter);
  // The volume may have been switched on before the spawn brought the hero in.
  if (!pc) pc = HeroByTag(gameObject().world());
  if (PlayerController* hero = pc.get()) {
    // Undoes both halves of DisableThingsAfterWait: an agent switched on with isStopped still set
    // would not move.
    if (NavMeshAgent* agent = hero->gameObject().GetComponent<NavMeshAgent>()) {
      agent->SetEnabled(true);
      agent->isStopped = false;
    }
    // He no longer rides anything.
    hero->gameObject().SetParent(nullptr, true);
  }
  // Set only after the wait, so the volume's callbacks still run until then; afterwards both
  // trigger handlers return at once.
  endingReached = true;
}

// ---- ObstacleTriggerScript --------------------------------------------------------------------

void ObstacleTriggerScript::OnTriggerEnter(Collider& other) {
  if (!other.gameObject().CompareTag(tags::kObstacleHit)) return;
  // Only a hero with playerIn set is affected, but the volume's own list below runs either way.
  if (PlayerController* hero = HeroByTag(gameObject().world()); hero && hero->playerIn) hero->canMoveOnPath = true;
  onTriggerEnterObject.Invoke();
}

void ObstacleTriggerScript::OnTriggerExit(Collider& other) {
  if (!other.gameObject().CompareTag(tags::kObstacleHit)) return;
  if (PlayerController* hero = HeroByTag(gameObject().world()); hero && hero->playerIn) {
    // The list runs before the flag is cleared, so its listeners still see the old canMoveOnPath,
    // and whatever they set it to, it ends up false.
    hero->onPlayerDeactiveOnPlatform.Invoke();
    hero->canMoveOnPath = false;
  }
  onTriggerExitObject.Invoke();
}

// Entering the volume only sets canMoveOnPath; the hero's onPlayerActiveOnPlatform list runs when
// level data calls this operation.
void ObstacleTriggerScript::ActivatePlayNavMesh() {
  if (PlayerController* hero = HeroByTag(gameObject().world()); hero && hero->playerIn)
    hero->onPlayerActiveOnPlatform.Invoke();
}

HP_COMPONENT(PillarsMovementScript);
HP_COMPONENT(PillarAndPlayerTrigger);
HP_COMPONENT(ObstacleTriggerScript);
HP_COMPONENT(PillarSnappingScript);

}  // namespace hp
