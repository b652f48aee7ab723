// TempCharacterChanger: tries the hero's and the partner's alternative models, one key each
// (P and G), each press moving on to the next model of the list.
#pragma once
#include <string>
#include <vector>

#include "platform/scene/object.h"

namespace hp {

struct CharacterClass {
  Ref<GameObject> character;  // the model
  std::string avatar;         // the animation avatar that fits it
  Ref<GameObject> extra;      // an accessory of the model, may be empty

  static void Describe(ClassInfo<CharacterClass>& c) {
    c.Field("character", &CharacterClass::character);
    c.Field("avatar", &CharacterClass::avatar);
    c.Field("extra", &CharacterClass::extra);
  }
};

class TempCharacterChanger : public Behaviour {
 public:
  // Entry 0 of each list is the model shown at the start.
  std::vector<CharacterClass> playerCharacter;
  std::vector<CharacterClass> girlCharacter;

  void Update() override;
  void ChangePlayer();
  void ChangeGirl();

  static void Describe(ClassInfo<TempCharacterChanger>& c) {
    c.Field("playerCharacter", &TempCharacterChanger::playerCharacter);
    c.Field("girlCharacter", &TempCharacterChanger::girlCharacter);
    c.Operation("ChangePlayer", &TempCharacterChanger::ChangePlayer);
    c.Operation("ChangeGirl", &TempCharacterChanger::ChangeGirl);
  }

 private:
  int playerIndex = 0;
  int girlIndex = 0;
};

}  // namespace hp
