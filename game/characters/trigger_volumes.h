// The level's trigger volumes that react to the characters walking in: the goal, which plays the
// ending and completes the level; camera switches; one-shot crates; and the volumes that move
// the first level's tutorial on. All of them know the hero by the tag "Player".
#pragma once
#include <vector>

#include "game/flow/gameplay_controller.h"
#include "platform/anim/animator.h"
#include "platform/scene/callback_list.h"
#include "platform/scene/object.h"

namespace hp {

// The goal. Any collider that comes in starts the ending: 5 s later the hero and his partner get
// "Kiss", 5 s after that the level is complete. One ending per play: walking out and back in
// (before or after the completion) fires onCharacterEnter again but starts no second ending.
class TriggerGenericScript : public Behaviour {
 public:
  CallbackList onCharacterEnter;
  bool playerAllowed = false;  // colliders tagged "Player" fire onCharacterEnter
  bool enemyAllowed = false;   // colliders tagged "Enemy" do
  Ref<GameplayController> gamePlay;
  Ref<Animator> player;  // the hero's
  Ref<Animator> girl;    // the partner's

  void Start() override;
  void OnTriggerEnter(Collider& other) override;
  Routine waitKiss();
  Routine waitComplete();

  static void Describe(ClassInfo<TriggerGenericScript>& c) {
    c.Field("onCharacterEnter", &TriggerGenericScript::onCharacterEnter);
    c.Field("playerAllowed", &TriggerGenericScript::playerAllowed);
    c.Field("enemyAllowed", &TriggerGenericScript::enemyAllowed);
    c.Field("gamePlay", &TriggerGenericScript::gamePlay);
    c.Field("player", &TriggerGenericScript::player);
    c.Field("girl", &TriggerGenericScript::girl);
  }

 private:
  bool endingStarted_ = false;
};

// Fires its lists as the hero comes in and goes out (the scene switches cameras with them). It
// takes no part in the first level's tutorial run.
class CameraSwitchScript : public Behaviour {
 public:
  bool enterEventTurnedOn = false;
  bool exitEventTurnedOn = false;
  CallbackList onPlayerEnter;
  CallbackList onPlayerExit;

  void Start() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;

  static void Describe(ClassInfo<CameraSwitchScript>& c) {
    c.Field("enterEventTurnedOn", &CameraSwitchScript::enterEventTurnedOn);
    c.Field("exitEventTurnedOn", &CameraSwitchScript::exitEventTurnedOn);
    c.Field("onPlayerEnter", &CameraSwitchScript::onPlayerEnter);
    c.Field("onPlayerExit", &CameraSwitchScript::onPlayerExit);
  }
};

// A crate that opens once, when the hero first walks into it. `waitAward`, started from the
// scene, clears its award objects 2 s later.
class CrateScript : public Behaviour {
 public:
  CallbackList onPlayerEnter;
  std::vector<Ref<GameObject>> items;  // the award objects

  void OnTriggerEnter(Collider& other) override;
  Routine waitAward();

  static void Describe(ClassInfo<CrateScript>& c) {
    c.Field("onPlayerEnter", &CrateScript::onPlayerEnter);
    c.Field("items", &CrateScript::items);
    c.Operation("waitAward", &CrateScript::waitAward);
  }
};

// Moves the first level's tutorial on by at most one step, the first time the hero comes in.
class TutorialTriggerScript : public Behaviour {
 public:
  bool enterEventTurnedOn = false;
  bool exitEventTurnedOn = false;
  CallbackList onPlayerEnter;
  CallbackList onPlayerExit;

  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;

  static void Describe(ClassInfo<TutorialTriggerScript>& c) {
    c.Field("enterEventTurnedOn", &TutorialTriggerScript::enterEventTurnedOn);
    c.Field("exitEventTurnedOn", &TutorialTriggerScript::exitEventTurnedOn);
    c.Field("onPlayerEnter", &TutorialTriggerScript::onPlayerEnter);
    c.Field("onPlayerExit", &TutorialTriggerScript::onPlayerExit);
  }
};

}  // namespace hp
