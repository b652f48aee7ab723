// PlayerController: taps, walking, the thinking bubble, pickups and item zones, and the small
// operations the scene calls on the hero.
#include "game/characters/player_controller.h"

#include <cmath>

#include "game/characters/third_person_character.h"
#include "game/flow/comfort_settings.h"
#include "game/flow/tags.h"
#include "game/items/item_kinds.h"
#include "game/items/player_inventory_script.h"
#include "game/services/sound_manager.h"
#include "game/tutorial/tutorial_script.h"
#include "platform/core/log.h"
#include "platform/core/screen.h"
#include "platform/core/time.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/scene/scene_manager.h"

namespace hp {
namespace {

constexpr float kTapSlop = 0.1f;          // a press whose camera moved further is a swipe
constexpr float kSwipeTaught = 5.f;       // a swipe this long completes the camera-swipe step
constexpr float kClickTimeLimit = 0.03f;  // a piece was dragged this press: only taught tiles take it

bool OnScreen(glm::vec2 p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && p.x >= 0.f && p.y >= 0.f &&
         p.x <= static_cast<float>(Screen::width()) && p.y <= static_cast<float>(Screen::height());
}

}  // namespace

void PlayerController::OnCreate() {
  if (isPlayer && !instance) instance = this;
  anim = gameObject().GetComponent<Animator>();
  character = gameObject().GetComponent<ThirdPersonCharacter>();
  tpc = character;
  playerAgent = gameObject().GetComponent<NavMeshAgent>();
}

void PlayerController::Start() {
  // The motor turns the character; the agent only plans.
  if (NavMeshAgent* agent = playerAgent.get()) {
    agent->updateRotation = false;
    // The faster game walks the hero faster; the other characters keep their pace.
    if (isPlayer) agent->speed *= ComfortSettings::GameSpeed();
  }
}

void PlayerController::OnDisable() {
  // Switched off mid-walk (the shop, a place swap): the motor is no longer stepped, so it is
  // told to stand still rather than keep the last walking speed.
  if (ThirdPersonCharacter* motor = character.get()) motor->Halt();
}

void PlayerController::Update() {
  NavMeshAgent* agent = playerAgent.get();
  if (!agent || !agent->enabled()) {
    // Stopped from outside (a pillar volume, the platform he rides): the motor would otherwise
    // carry him on at his last walking speed.
    if (ThirdPersonCharacter* motor = character.get()) motor->Halt();
    return;
  }
  if (isPlayer && View()) {
    TapInput();
    if (Input::GetMouseButtonUp(0) && cannotMove) {
      // The end of a swipe: no walking step in this frame.
      cannotMove = false;
      return;
    }
  }
  Walk();
}

Camera* PlayerController::View() const { return cam ? cam.get() : Camera::main(); }

void PlayerController::TapInput() {
  Camera& camera = *View();
  const glm::vec2 pointer = Input::mousePosition();
  const glm::vec3 screen(pointer, 0.f);
  if (Input::GetMouseButtonDown(0)) {
    firstPos = camera.ScreenToWorldPoint(screen);
  }
  if (Input::GetMouseButton(0)) {
    // At depth 0 the world point is the camera itself: this is how far the camera has been
    // swiped since the press.
    lastPos = camera.ScreenToWorldPoint(screen);
    distanceMoved = lastPos - firstPos;
    const float moved = glm::length(distanceMoved);
    if (moved > kTapSlop) cannotMove = true;
    TutorialScript* tutorial = TutorialScript::instance.get();
    // Once: the swipe goes on for many frames after it is long enough.
    if (tutorial && !tutorial->tapTutorialShown && moved > kSwipeTaught && tutorial->swipeAllowed &&
        !tutorial->StepStarted(TutorialScript::kTapStep)) {
      tutorial->HideCamerSwipeTutorial();
      StartRoutine(tutorial->ShowTapTutorial());
    }
  }
  if (Input::GetMouseButtonUp(0) && !cannotMove) {
    // Two fingers were a pinch (a zoom), never a tap.
    if (!Input::PressBeganOverUi() && !Input::PressWasPinch() && OnScreen(pointer)) Tap(pointer);
  }
}

bool PlayerController::Accepts(const std::string& tag) const {
  // Without a sequencer in the scene there is no tutorial: every flag reads as done.
  const TutorialScript* tutorial = TutorialScript::instance.get();
  const bool camDone = !tutorial || tutorial->camTutorialShown;
  const bool finalDone = !tutorial || tutorial->finalTapTutorialShown;
  if (finalDone && tag != tags::kNonwalkable && clickTime < kClickTimeLimit) return true;
  // A drag that ends over a taught tile is no tap either, or letting go of a piece would walk
  // him on into the next steps by himself.
  if (camDone && !finalDone && tag == tags::kWalkable && clickTime < kClickTimeLimit) return true;
  return tag == tags::kObstacleHit && clickTime < kClickTimeLimit;
}

void PlayerController::Tap(glm::vec2 screen) {
  const Ray ray = View()->ScreenPointToRay(screen);
  RaycastHit hit;
  if (!Physics::Raycast(ray.origin, ray.direction, Physics::kInfinity, hit)) return;
  Collider* collider = hit.collider.get();
  if (!collider) return;
  GameObject& tapped = collider->gameObject();
  if (!Accepts(tapped.tag)) return;

  // A destination off the mesh is not a failure (he goes as close as the mesh allows); this
  // fails only when he himself stands on no mesh, as in a level without a usable floor.
  arrived_ = false;
  if (!playerAgent->SetDestination(collider->bounds().center)) {
    Log::Info("tap on " + tapped.Path() + " ignored: " + gameObject().Path() + " stands on no navmesh");
    return;
  }
  if (GameObject* marker = targetPoint.get()) {
    const glm::vec3 on = tapped.transform().position();
    marker->transform().SetPosition({on.x, hit.point.y + targetYOffset, on.z});
  }
  if (SoundManager* sounds = SoundManager::instance.get(); sounds && sounds->spotClick) sounds->spotClick->Play();
}

void PlayerController::Walk() {
  NavMeshAgent& agent = *playerAgent;
  ThirdPersonCharacter* motor = character.get();
  GameObject* marker = targetPoint.get();
  glm::vec3 velocity(0.f);
  // Once there, he stays put: carried off by a piece he rides, he does not walk back to the
  // spot where the walk ended. A new destination (a tap, a scene's order) starts a new walk.
  if (!agent.hasPath() || agent.destination() != arrivedAt_) arrived_ = false;
  if (agent.hasPath() && agent.remainingDistance() <= agent.stoppingDistance) {
    arrived_ = true;
    arrivedAt_ = agent.destination();
  }
  if (motor && motor->isOnGround && !arrived_ && agent.remainingDistance() > agent.stoppingDistance) {
    if (isPlayer && marker && !marker->activeSelf()) marker->SetActive(true);
    velocity = agent.desiredVelocity();
  } else if (isPlayer && marker && marker->activeSelf()) {
    marker->SetActive(false);
  }
  if (motor) motor->Move(velocity, false, false);
}

void PlayerController::LateUpdate() {
  if (isPlayer && !levelFinished && !bubbleCycleRunning) {
    bubbleCycleRunning = true;
    StartRoutine("PopBubble", PopBubble());
  }
}

Routine PlayerController::PopBubble() {
  if (!isPlayer) co_return;
  // Started by other behaviours too (the inventory's hand-over): the hero may go first.
  Ref<PlayerController> self = this;
  if (bubbleCounter++ == 2) {
    if (thinkBubble) thinkBubble->SetActive(true);
    bubbleCounter = 0;
  }
  co_await Wait(timeToDeactivateAfter);
  if (!self) co_return;
  bubbleCycleRunning = false;
  if (thinkBubble) thinkBubble->SetActive(false);
}

void PlayerController::StopThinkingBubble() {
  StopRoutine("PopBubble");
  if (thinkBubble) thinkBubble->SetActive(false);
}

void PlayerController::OnTriggerEnter(Collider& other) {
  if (!isPlayer) return;
  GameObject& go = other.gameObject();
  if (go.CompareTag(tags::kItemTrigger)) {
    // Left set on purpose: no new cycle starts while he stands in the zone.
    StopRoutine("PopBubble");
    if (thinkBubble && thinkBubble->activeSelf() && !levelFinished) thinkBubble->SetActive(false);
  } else if (go.CompareTag(tags::kItemPickup)) {
    Pickup(go);
  }
}

void PlayerController::Pickup(GameObject& pickup) {
  PlayerInventoryScript* inventory = PlayerInventoryScript::instance.get();
  const std::string kind = pickup.name;
  if (inventory) inventory->availableItems.push_back(kind);

  struct Counted {
    const char* kind;
    int* picked;
    Ref<GameObject>* badge;
    Ref<Text>* label;
  };
  const Counted counted[] = {
      {items::kBurger, &burgerPicked, &burgerPickedGO, &burgerPickedText},
      {items::kCash, &cashPicked, &cashPickedGO, &cashPickedText},
      {items::kPotion, &potionPicked, &potionPickedGO, &potionPickedText},
      {items::kFootball, &footballPicked, &footballPickedGO, &footballPickedText},
  };
  for (const Counted& c : counted) {
    if (kind != c.kind) continue;
    const std::string key = items::CountKey(kind);
    Prefs().SetInt(key, Prefs().GetInt(key) + 1);
    if (*c.badge) (*c.badge)->SetActive(true);
    ++*c.picked;
    if (*c.label) (*c.label)->text = "+" + std::to_string(*c.picked);
    break;
  }

  if (inventory) {
    inventory->UpdateInventory();
    for (Ref<GameObject>& button : inventory->inventoryButtons)
      if (button && button->name == kind) button->SetActive(true);
  }
  GameObject* holder = pickup.parent();
  pickup.SetActive(false);
  if (pickedItems) pickedItems->SetTrigger("Popup");
  // The holder's last child is what marks the spot (its glow); it goes with the pickup.
  if (holder && !holder->children().empty()) holder->children().back()->SetActive(false);
  if (inventory && inventory->availableItemsAnim) inventory->availableItemsAnim->Restart("Show Inventory Pickup");
}

void PlayerController::OnTriggerExit(Collider& other) {
  if (!isPlayer || !other.gameObject().CompareTag(tags::kItemTrigger) || levelFinished) return;
  if (PlayerInventoryScript* inventory = PlayerInventoryScript::instance.get();
      inventory && inventory->inventoryOpenned) {
    if (inventory->availableItemsAnim) inventory->availableItemsAnim->Restart("Hide Inventory");
    inventory->inventoryOpenned = false;
  }
  StartRoutine("PopBubble", PopBubble());
}

void PlayerController::SwapPosition() {
  PlayerInventoryScript* inventory = PlayerInventoryScript::instance.get();
  RequiredItemScript* character = inventory ? inventory->currentTrigger.get() : nullptr;
  GameObject* partner = character ? character->relatedObject.get() : nullptr;
  if (!partner) Log::Warning("PlayerController.SwapPosition on " + gameObject().Path() + ": no character to swap with");
  if (firstPosition) firstPosition->transform().SetPosition(transform().position());
  if (secondPosition && partner) secondPosition->transform().SetPosition(partner->transform().position());
  NavMeshAgent* theirs = partner ? partner->GetComponent<NavMeshAgent>() : nullptr;
  NavMeshAgent* mine = playerAgent.get();
  const bool off = mine && mine->enabled();
  if (mine) mine->SetEnabled(!off);
  if (theirs) theirs->SetEnabled(!off);
  swapPosition = !swapPosition;
}

void PlayerController::Ending() {
  // The orbit camera is set through its class description: the view lands at ten units out.
  Camera* camera = View();
  Component* orbit = camera ? camera->gameObject().GetComponent("CameraRotate") : nullptr;
  if (!orbit) return;
  const TypeInfo& type = orbit->type();
  DecodeContext ctx;
  ctx.file = "PlayerController.Ending";
  for (const char* field : {"maxDistance", "minDistance"})
    if (const FieldInfo* f = type.Field(field)) f->decode(type.fromComponent(orbit), 10.f, ctx);
}

void PlayerController::RestartLevel() { SceneManager::LoadScene(SceneManager::ActiveSceneName()); }

void PlayerController::LookTowardFinish(GameObject* /*finishPoint*/) {}

void PlayerController::EnableDisableFog() {
  if (FogEffect* fog = gameObject().world().FindObjectOfType<FogEffect>()) fog->SetEnabled(!fog->enabled());
}

HP_COMPONENT(PlayerController);

}  // namespace hp
