// TempCharacterChanger: the two model cycles.
#include "game/characters/temp_character_changer.h"

#include "platform/anim/animator.h"
#include "platform/input/input.h"

namespace hp {
namespace {

// The partner's model stands at a height that fits it: the second one is a little taller.
constexpr float kGirlHeightSecond = 3.645f;
// Index 1 alone gets the second height; entry 0 and anything from 2 up share this one.
constexpr float kGirlHeightOther = 3.523f;

void SetOn(const Ref<GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}

// An index past the end of a list that shrank counts as its first entry.
int Next(int index, std::size_t size) { return index + 1 < static_cast<int>(size) ? index + 1 : 0; }
// With 3 entries left, index 4 becomes 0 and index 2 stays. An empty list also gives 0, which is
// no valid entry, so callers return on an empty list first.
int Current(int index, std::size_t size) { return index < static_cast<int>(size) ? index : 0; }

void GiveAvatar(GameObject* holder, const std::string& avatar) {
  if (!holder) return;
  if (auto* animator = holder->GetComponent<Animator>()) animator->avatar = avatar;
}

}  // namespace

void TempCharacterChanger::Update() {
  if (Input::GetKeyUp("P")) ChangePlayer();
  if (Input::GetKeyUp("G")) ChangeGirl();
}

void TempCharacterChanger::ChangePlayer() {
  if (playerCharacter.empty()) return;
  // Off comes before on: in a list of one, Next gives 0 again, and the same model must end up
  // shown.
  SetOn(playerCharacter[static_cast<std::size_t>(Current(playerIndex, playerCharacter.size()))].character, false);
  playerIndex = Next(Current(playerIndex, playerCharacter.size()), playerCharacter.size());
  const CharacterClass& now = playerCharacter[static_cast<std::size_t>(playerIndex)];
  SetOn(now.character, true);
  if (GameObject* model = now.character.get()) GiveAvatar(model->parent(), now.avatar);
  SetOn(now.extra, false);
}

void TempCharacterChanger::ChangeGirl() {
  if (girlCharacter.empty()) return;
  // This reference keeps naming the outgoing entry after girlIndex moves on below.
  const CharacterClass& was = girlCharacter[static_cast<std::size_t>(Current(girlIndex, girlCharacter.size()))];
  SetOn(was.character, false);
  SetOn(was.extra, false);
  girlIndex = Next(Current(girlIndex, girlCharacter.size()), girlCharacter.size());
  const CharacterClass& now = girlCharacter[static_cast<std::size_t>(girlIndex)];
  SetOn(now.character, true);
  GameObject* model = now.character.get();
  // The partner's avatar and height belong two levels above the model, where the hero's avatar
  // goes to the direct parent. Without that grandparent the model has still changed, but avatar
  // and height stay as they were.
  GameObject* root = model && model->parent() ? model->parent()->parent() : nullptr;
  if (!root) return;
  GiveAvatar(root, now.avatar);
  glm::vec3 at = root->transform().position();
  at.y = girlIndex == 1 ? kGirlHeightSecond : kGirlHeightOther;
  root->transform().SetPosition(at);
}

HP_COMPONENT(TempCharacterChanger);

}  // namespace hp
