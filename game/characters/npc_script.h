// NPCScript: on a story character who asks for an item; once given it, he stops talking.
#pragma once

#include "platform/nav/nav_agent.h"
#include "platform/scene/object.h"

namespace hp {

class NPCScript : public Behaviour {
 public:
  Ref<GameObject> endPoint;  // not read

  void Start() override;
  // Called by the hand-over on the character who received his item.
  void MoveToEndPoint();

  static void Describe(ClassInfo<NPCScript>& c) {
    c.Field("endPoint", &NPCScript::endPoint);
    c.Operation("MoveToEndPoint", &NPCScript::MoveToEndPoint);
  }

 private:
  Ref<NavMeshAgent> agent;
};

}  // namespace hp
