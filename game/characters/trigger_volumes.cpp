// The goal, camera switch, crate and tutorial volumes.
#include "game/characters/trigger_volumes.h"

#include "game/flow/tags.h"
#include "game/tutorial/tutorial_script.h"
#include "platform/core/log.h"
#include "platform/physics/physics.h"
#include "platform/scene/world.h"

namespace hp {
namespace {

constexpr float kKissDelay = 5.f;
constexpr float kCompleteDelay = 5.f;
constexpr float kAwardDelay = 2.f;

bool IsHero(const Collider& c) { return c.gameObject().CompareTag(tags::kPlayer); }

}  // namespace

// ---- TriggerGenericScript -------------------------------------------------------------------

void TriggerGenericScript::Start() {
  if (!gamePlay) gamePlay = gameObject().world().FindObjectOfType<GameplayController>();
}

void TriggerGenericScript::OnTriggerEnter(Collider& other) {
  const GameObject& go = other.gameObject();
  if ((enemyAllowed && go.CompareTag(tags::kEnemy)) || (playerAllowed && go.CompareTag(tags::kPlayer)))
    onCharacterEnter.Invoke();
  // Each ending pays and counts a completion: a second one would pay again and, coming within a
  // second of the first, skip the picture piece for a repeat's panel and its interstitial.
  if (endingStarted_) return;
  endingStarted_ = true;
  StartRoutine(waitKiss());
}

Routine TriggerGenericScript::waitKiss() {
  co_await Wait(kKissDelay);
  // Without both characters there is no ending to play, and so no completion.
  if (!player || !girl) {
    if (player) player->SetTrigger("Kiss");
    Log::Warning("goal " + gameObject().Path() + ": the " + (player ? "partner's" : "hero's") +
                 " animation controller is not set; the level is not completed");
    co_return;
  }
  player->SetTrigger("Kiss");
  girl->SetTrigger("Kiss");
  StartRoutine(waitComplete());
}

Routine TriggerGenericScript::waitComplete() {
  co_await Wait(kCompleteDelay);
  if (GameplayController* outcome = gamePlay.get())
    outcome->LevelComplete();
  else
    Log::Warning("goal " + gameObject().Path() +
                 ": no level outcome controller in the scene; the level is not completed");
}

// ---- CameraSwitchScript ---------------------------------------------------------------------

void CameraSwitchScript::Start() {
  if (TutorialScript::TutorialPending()) gameObject().SetActive(false);
}

void CameraSwitchScript::OnTriggerEnter(Collider& other) {
  if (enterEventTurnedOn && IsHero(other)) onPlayerEnter.Invoke();
}

void CameraSwitchScript::OnTriggerExit(Collider& other) {
  if (exitEventTurnedOn && IsHero(other)) onPlayerExit.Invoke();
}

// ---- CrateScript ----------------------------------------------------------------------------

void CrateScript::OnTriggerEnter(Collider& other) {
  if (!IsHero(other)) return;
  if (auto* box = gameObject().GetComponent<BoxCollider>()) box->SetEnabled(false);
  onPlayerEnter.Invoke();
}

Routine CrateScript::waitAward() {
  co_await Wait(kAwardDelay);
  for (Ref<GameObject>& go : items)
    if (go) go->SetActive(false);
}

// ---- TutorialTriggerScript ------------------------------------------------------------------

void TutorialTriggerScript::OnTriggerEnter(Collider& other) {
  if (!enterEventTurnedOn || !IsHero(other)) return;
  onPlayerEnter.Invoke();
  if (TutorialScript* t = TutorialScript::instance.get()) {
    // The first step still to come, and only that one. A step whose show is still waiting counts
    // as taken: entering the next volume during that wait moves on rather than starting it again.
    using S = TutorialScript;
    auto open = [t](bool shown, int step) { return !shown && !t->StepStarted(step); };
    if (open(t->verticlePillarDragTutorialShown, S::kVerticalDragStep)) {
      t->HideTapTutorial();
      StartRoutine(t->ShowVerticleDragTutorial());
    } else if (open(t->horizontalTapTutorialShown, S::kHorizontalTapStep)) {
      t->HideVerticleDragTutorial();
      StartRoutine(t->ShowHorizontalTapTutorial());
    } else if (open(t->horizontalPillarDragTutorialShown, S::kHorizontalDragStep)) {
      t->HideHorizontalTapTutorial();
      StartRoutine(t->ShowHorizontalDragTutorial());
    } else if (open(t->finalTapTutorialShown, S::kFinalTapStep)) {
      t->HideHorizontalDragTutorial();
      StartRoutine(t->ShowFinalTapTutorial());
    }
  }
  enterEventTurnedOn = false;
}

void TutorialTriggerScript::OnTriggerExit(Collider& other) {
  if (exitEventTurnedOn && IsHero(other)) onPlayerExit.Invoke();
}

HP_COMPONENT(TriggerGenericScript);
HP_COMPONENT(CameraSwitchScript);
HP_COMPONENT(CrateScript);
HP_COMPONENT(TutorialTriggerScript);

}  // namespace hp
