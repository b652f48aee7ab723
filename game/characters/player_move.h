// PlayerMove: a direct mover for trying a character out by keys or a stick: it walks the object
// over the ground by the "Horizontal" and "Vertical" axes, relative to the camera's view (or the
// world), and runs a scene action on Space and on Return.
#pragma once

#include "platform/scene/callback_list.h"
#include "platform/scene/object.h"

namespace hp {

class PlayerMove : public Behaviour {
 public:
  float speed = 5.f;
  bool worldDirection = false;  // axes along the world's axes instead of the camera's view
  bool rotatePlayer = true;     // face the way it moves
  CallbackList spaceAction;
  CallbackList enterAction;

  void Update() override;

  static void Describe(ClassInfo<PlayerMove>& c) {
    c.Field("speed", &PlayerMove::speed);
    c.Field("worldDirection", &PlayerMove::worldDirection);
    c.Field("rotatePlayer", &PlayerMove::rotatePlayer);
    c.Field("spaceAction", &PlayerMove::spaceAction);
    c.Field("enterAction", &PlayerMove::enterAction);
  }

 private:
  void Walk();
};

}  // namespace hp
