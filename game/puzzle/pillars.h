// Pillars that move by themselves between two recorded positions, and the trigger volumes that
// watch pillars, tiles and the hero: a pillar volume stops the hero where he must wait and, in
// its ending form, lets him walk on once a pillar or tile has arrived; an obstacle volume tells
// the hero riding a piece when the piece meets the way again. What the volumes' lists do is level
// data.
#pragma once
#include <glm/glm.hpp>
#include <string>

#include "platform/anim/tweens.h"
#include "platform/scene/callback_list.h"
#include "platform/scene/object.h"

namespace hp {

class PlayerController;

class PillarsMovementScript : public Behaviour {
 public:
  glm::vec3 startPosition{0.f};  // local positions
  glm::vec3 endPosition{0.f};
  Ref<GameObject> startTrigger;  // flat markers left behind at the recorded spots
  Ref<GameObject> endTrigger;

  void Start() override;
  void SetStartPosition();
  void SetEndPosition();
  void MoveToStartPosition();
  void MoveToEndPosition();
  // A second later, restarts the pillar's "Move To End" tweens ("Move To End Waited" on the first
  // level while its tutorial is still to be finished).
  void MoveToEnd();
  Routine WaitAndMovePillarToEnd();

  static void Describe(ClassInfo<PillarsMovementScript>& c) {
    c.Field("startPosition", &PillarsMovementScript::startPosition);
    c.Field("endPosition", &PillarsMovementScript::endPosition);
    c.Field("startTrigger", &PillarsMovementScript::startTrigger);
    c.Field("endTrigger", &PillarsMovementScript::endTrigger);
    c.Operation("SetStartPosition", &PillarsMovementScript::SetStartPosition);
    c.Operation("SetEndPosition", &PillarsMovementScript::SetEndPosition);
    c.Operation("MoveToStartPosition", &PillarsMovementScript::MoveToStartPosition);
    c.Operation("MoveToEndPosition", &PillarsMovementScript::MoveToEndPosition);
    c.Operation("MoveToEnd", &PillarsMovementScript::MoveToEnd);
  }

 private:
  void Record(glm::vec3& position, GameObject* marker);
  Ref<Tweens> moveAnimation;
};

class PillarAndPlayerTrigger : public Behaviour {
 public:
  CallbackList onPillarEnter;
  CallbackList onPillarExit;
  CallbackList onPlayerEnter;  // the hero coming in, and going out again
  bool endingTrigger = false;  // releases the hero once a pillar or tile arrives
  bool endingReached = false;  // done for good: nothing is seen any more

  void OnEnable() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
  // Stops the hero who walked in: he waits, agent off, until an ending volume lets him go.
  Routine DisableThingsAfterWait(Ref<GameObject> go);
  Routine EnableThingsAfterWait();

  static void Describe(ClassInfo<PillarAndPlayerTrigger>& c) {
    c.Field("onPillarEnter", &PillarAndPlayerTrigger::onPillarEnter);
    c.Field("onPillarExit", &PillarAndPlayerTrigger::onPillarExit);
    c.Field("onPlayerEnter", &PillarAndPlayerTrigger::onPlayerEnter);
    c.Field("endingTrigger", &PillarAndPlayerTrigger::endingTrigger);
    c.Field("endingReached", &PillarAndPlayerTrigger::endingReached);
  }

 private:
  // The volume's own box, switched off once the hero has been caught.
  bool Watching() const;
  Ref<PlayerController> pc;
};

class ObstacleTriggerScript : public Behaviour {
 public:
  CallbackList onTriggerEnterObject;
  CallbackList onTriggerExitObject;

  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
  void ActivatePlayNavMesh();

  static void Describe(ClassInfo<ObstacleTriggerScript>& c) {
    c.Field("onTriggerEnterObject", &ObstacleTriggerScript::onTriggerEnterObject);
    c.Field("onTriggerExitObject", &ObstacleTriggerScript::onTriggerExitObject);
    c.Operation("ActivatePlayNavMesh", &ObstacleTriggerScript::ActivatePlayNavMesh);
  }
};

// Holds two markers; kept for the levels that carry it.
class PillarSnappingScript : public Behaviour {
 public:
  Ref<GameObject> startTrigger;
  Ref<GameObject> endTrigger;
  void SetStartingPosition() {}
  void SetEndingPosition() {}

  static void Describe(ClassInfo<PillarSnappingScript>& c) {
    c.Field("startTrigger", &PillarSnappingScript::startTrigger);
    c.Field("endTrigger", &PillarSnappingScript::endTrigger);
    c.Operation("SetStartingPosition", &PillarSnappingScript::SetStartingPosition);
    c.Operation("SetEndingPosition", &PillarSnappingScript::SetEndingPosition);
  }
};

}  // namespace hp
