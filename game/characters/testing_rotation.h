// TestingRotation: the place swap between the hero and a story character who has been given his
// item. Both are hung on a pivot midway between them and circle it half a turn each on opposite
// sides; half a second later the hero is back under the player's control and the character
// stays where the hero stood.
#pragma once
#include <glm/glm.hpp>
#include <string>

#include "platform/scene/object.h"

namespace hp {

class TestingRotation : public Behaviour {
 public:
  static inline Ref<TestingRotation> instance;

  float timeCounterPlayer = 0.f;  // the hero's angle on his path, radians; 0 at rest
  float timeCounterEnemy = 0.f;   // the character's
  // Semi-axes of the paths: x across (0.35 after every swap), z along (taken when a swap starts).
  glm::vec3 incrementsPlayer{0.f};
  glm::vec3 incrementsEnemy{0.f};
  bool swapPositions = false;      // a swap is running; set by the hand-over
  float speedToSwap = 0.f;         // rate at which the angles approach their ends
  Ref<GameObject> emptyGo;         // the pivot
  glm::vec3 centerPosition{0.f};   // midway between the two; set by the hand-over
  Ref<GameObject> targetObject;    // the character to swap with
  bool posGot = false;             // the swap's first frame has hung both on the pivot
  std::string pathTween = "Path";  // the prepared tween on the hero that key U replays

  void OnCreate() override;
  void Update() override;
  Routine EnableControls();

  static void Describe(ClassInfo<TestingRotation>& c) {
    c.Static("instance", &TestingRotation::instance);
    c.Field("timeCounterPlayer", &TestingRotation::timeCounterPlayer);
    c.Field("timeCounterEnemy", &TestingRotation::timeCounterEnemy);
    c.Field("incrementsPlayer", &TestingRotation::incrementsPlayer);
    c.Field("incrementsEnemy", &TestingRotation::incrementsEnemy);
    c.Field("swapPositions", &TestingRotation::swapPositions);
    c.Field("speedToSwap", &TestingRotation::speedToSwap);
    c.Field("emptyGo", &TestingRotation::emptyGo);
    c.Field("centerPosition", &TestingRotation::centerPosition);
    c.Field("targetObject", &TestingRotation::targetObject);
    c.Field("posGot", &TestingRotation::posGot);
    c.Field("pathTween", &TestingRotation::pathTween);
    c.Operation("EnableControls", &TestingRotation::EnableControls);
  }

 private:
  bool BeginSwap();
  // Where each of the two hung before the swap: they go back there, not to the scene's root.
  Ref<GameObject> heroParent_;
  Ref<GameObject> targetParent_;
};

}  // namespace hp
