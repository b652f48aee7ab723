// NPCScript: the end of the talking.
#include "game/characters/npc_script.h"

#include "platform/anim/animator.h"

namespace hp {

void NPCScript::Start() { agent = gameObject().GetComponent<NavMeshAgent>(); }

void NPCScript::MoveToEndPoint() {
  if (!agent) return;
  if (auto* animator = gameObject().GetComponent<Animator>()) animator->SetTrigger("Stop Talk");
}

HP_COMPONENT(NPCScript);

}  // namespace hp
