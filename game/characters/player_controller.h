// PlayerController: drives a walking character of the level scene. On the hero (`isPlayer`) it
// turns taps into walks along the navmesh, runs his idle thinking bubble, collects the pickups
// lying in the level and closes the inventory when he leaves a character's item zone; it also
// holds the flags through which the puzzle pieces, the obstacle volumes and the camera talk to
// him. On any other character it only steps the motor from the character's navigation agent.
#pragma once
#include <glm/glm.hpp>
#include <string>

#include "platform/anim/animator.h"
#include "platform/nav/nav_agent.h"
#include "platform/render/components.h"
#include "platform/scene/callback_list.h"
#include "platform/scene/object.h"
#include "platform/ui/text.h"

namespace hp {

class ThirdPersonCharacter;

class PlayerController : public Behaviour {
 public:
  // The hero's controller. Only a controller with `isPlayer` takes it: the story characters who
  // carry one are made before the hero, who is switched on by the spawn.
  static inline Ref<PlayerController> instance;

  // The camera taps are seen through; left empty, the scene's main camera (the level's own
  // play camera while the level's camera group is shown).
  Ref<Camera> cam;
  bool cannotMove = false;      // the current press has moved too far to count as a tap
  Ref<GameObject> targetPoint;  // marker at the tapped spot while the hero walks
  bool isPlayer = false;
  bool playerIn = false;  // riding a draggable piece
  bool levelFinished = false;
  float timeToDeactivateAfter = 0.f;  // length of one bubble cycle
  Ref<GameObject> thinkBubble;
  Ref<GameObject> firstPosition;
  Ref<GameObject> secondPosition;
  bool swapPosition = false;
  float speedToSwap = 0.f;    // not read
  bool cannotRotate = false;  // a piece is held: the camera ignores swipes
  CallbackList onPlayerDeactiveOnPlatform;
  CallbackList onPlayerActiveOnPlatform;
  bool dissolveNow = false;    // not read
  bool canMoveOnPath = false;  // set and cleared by the obstacle volumes
  float targetYOffset = 0.f;   // the marker's height over the tapped point
  bool dragged = false;        // not read
  float clickTime = 0.f;       // grows while a piece is dragged; a tap counts only below 0.03
  float clickTimeIncrement = 0.f;
  int burgerPicked = 0;
  int cashPicked = 0;
  int footballPicked = 0;
  int potionPicked = 0;
  Ref<Text> burgerPickedText;
  Ref<Text> cashPickedText;
  Ref<Text> footballPickedText;
  Ref<Text> potionPickedText;
  Ref<GameObject> burgerPickedGO;
  Ref<GameObject> cashPickedGO;
  Ref<GameObject> footballPickedGO;
  Ref<GameObject> potionPickedGO;
  Ref<Animator> pickedItems;  // animates the badges ("Popup")

  void OnCreate() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;

  // One thinking-bubble cycle: every third one shows the bubble for the cycle's length.
  Routine PopBubble();
  void StopThinkingBubble();
  void SwapPosition();
  void Ending();
  void RestartLevel();
  void LookTowardFinish(GameObject* finishPoint);
  void EnableDisableFog();

  static void Describe(ClassInfo<PlayerController>& c) {
    c.Static("instance", &PlayerController::instance);
    c.Field("cam", &PlayerController::cam);
    c.Field("cannotMove", &PlayerController::cannotMove);
    c.Field("targetPoint", &PlayerController::targetPoint);
    c.Field("isPlayer", &PlayerController::isPlayer);
    c.Field("playerIn", &PlayerController::playerIn);
    c.Field("levelFinished", &PlayerController::levelFinished);
    c.Field("timeToDeactivateAfter", &PlayerController::timeToDeactivateAfter);
    c.Field("thinkBubble", &PlayerController::thinkBubble);
    c.Field("firstPosition", &PlayerController::firstPosition);
    c.Field("secondPosition", &PlayerController::secondPosition);
    c.Field("swapPosition", &PlayerController::swapPosition);
    c.Field("speedToSwap", &PlayerController::speedToSwap);
    c.Field("cannotRotate", &PlayerController::cannotRotate);
    c.Field("onPlayerDeactiveOnPlatform", &PlayerController::onPlayerDeactiveOnPlatform);
    c.Field("onPlayerActiveOnPlatform", &PlayerController::onPlayerActiveOnPlatform);
    c.Field("dissolveNow", &PlayerController::dissolveNow);
    c.Field("canMoveOnPath", &PlayerController::canMoveOnPath);
    c.Field("targetYOffset", &PlayerController::targetYOffset);
    c.Field("dragged", &PlayerController::dragged);
    c.Field("clickTime", &PlayerController::clickTime);
    c.Field("clickTimeIncrement", &PlayerController::clickTimeIncrement);
    c.Field("burgerPicked", &PlayerController::burgerPicked);
    c.Field("cashPicked", &PlayerController::cashPicked);
    c.Field("footballPicked", &PlayerController::footballPicked);
    c.Field("potionPicked", &PlayerController::potionPicked);
    c.Field("burgerPickedText", &PlayerController::burgerPickedText);
    c.Field("cashPickedText", &PlayerController::cashPickedText);
    c.Field("footballPickedText", &PlayerController::footballPickedText);
    c.Field("potionPickedText", &PlayerController::potionPickedText);
    c.Field("burgerPickedGO", &PlayerController::burgerPickedGO);
    c.Field("cashPickedGO", &PlayerController::cashPickedGO);
    c.Field("footballPickedGO", &PlayerController::footballPickedGO);
    c.Field("potionPickedGO", &PlayerController::potionPickedGO);
    c.Field("pickedItems", &PlayerController::pickedItems);
    c.Operation("PopBubble", &PlayerController::PopBubble);
    c.Operation("StopThinkingBubble", &PlayerController::StopThinkingBubble);
    c.Operation("SwapPosition", &PlayerController::SwapPosition);
    c.Operation("Ending", &PlayerController::Ending);
    c.Operation("RestartLevel", &PlayerController::RestartLevel);
    c.Operation("EnableDisableFog", &PlayerController::EnableDisableFog);
  }

 private:
  Camera* View() const;
  void TapInput();
  // False (and the tap ignored) when it fails every acceptance rule.
  bool Accepts(const std::string& tag) const;
  void Tap(glm::vec2 screen);
  void Walk();
  void Pickup(GameObject& pickup);

  Ref<NavMeshAgent> playerAgent;
  Ref<ThirdPersonCharacter> character;
  Ref<Animator> anim;  // not read
  Ref<ThirdPersonCharacter> tpc;
  glm::vec3 firstPos{0.f};
  glm::vec3 lastPos{0.f};
  glm::vec3 distanceMoved{0.f};
  bool bubbleCycleRunning = false;
  bool arrived_ = false;  // the walk to arrivedAt_ has ended
  glm::vec3 arrivedAt_{0.f};
  int bubbleCounter = 0;
};

}  // namespace hp
