// The character screen of "MainMenu": the hero's looks on a turntable, turned one step at a time
// by a swipe, the on-screen arrows or the arrow keys (CharacterSelect), and the panel that shows
// it in place of the menu (CharacterPanel). A free look is selected at once; a priced one is
// bought with "Coins" and is the hero's from then on.
#pragma once
#include <string>
#include <vector>

#include "platform/scene/object.h"
#include "platform/ui/text.h"
#include "platform/ui/widgets.h"

namespace hp {

struct Details {
  int price = 0;
  std::string name;
  static void Describe(ClassInfo<Details>& c) {
    c.Field("price", &Details::price);
    c.Field("name", &Details::name);
  }
};

class CharacterSelect : public Behaviour {
 public:
  Ref<GameObject> lockIcon;
  Ref<Button> selectButton;
  float direction = 1.f;
  glm::vec3 target_eulerangle{0.f};
  std::vector<Ref<GameObject>> characters;
  int characterIndex = 0;
  Ref<Text> pricetxt;
  Ref<Text> nametxt;
  std::vector<Details> Details_;
  glm::vec3 first_touch{0.f};
  glm::vec3 swipe{0.f};
  bool swiped = false;
  // What else the screen shows of the look in front and of the balance.
  Ref<Text> selectLabel;           // the select button's label: "Select", "Selected", "Buy"
  Ref<GameObject> priceTag;        // the price with its coin, shown while the look is locked
  Ref<GameObject> selectedMark;    // shown on the look the hero wears
  Ref<Text> stateText;             // "Your hero", "Owned", "Locked"
  Ref<Text> coinsText;             // the balance
  Ref<GameObject> notEnoughCoins;  // the note shown when a look costs more than the balance
  // Pictures of the looks, in turntable order; the one in front is shown full, the others faded.
  std::vector<Ref<Image>> portraits;

  void Start() override;
  // The balance may have changed in the shop since the screen was last open.
  void OnEnable() override;
  void Update() override;
  void _Input();
  void Rotate(float dir);
  void Selectcharacter();
  // For the on-screen arrows.
  void StepNext() { Rotate(1.f); }
  void StepPrevious() { Rotate(-1.f); }

  // What is wrong with the screen's data: no characters, fewer records than characters, a
  // name used twice (they share an unlock), a negative price, or a hero's look shown at another
  // place than the one that selects it. Empty when it can be used.
  std::vector<std::string> Problems() const;
  // The look in front is owned (free, or bought) / is the one the hero wears.
  bool Owned(int index) const;
  bool Selected(int index) const;
  // The turn the turntable is easing toward, and where it has got to (degrees about up).
  float yaw() const { return yaw_; }

  static void Describe(ClassInfo<CharacterSelect>& c) {
    c.Field("lockIcon", &CharacterSelect::lockIcon);
    c.Field("selectButton", &CharacterSelect::selectButton);
    c.Field("direction", &CharacterSelect::direction);
    c.Field("target_eulerangle", &CharacterSelect::target_eulerangle);
    c.Field("characters", &CharacterSelect::characters);
    c.Field("characterIndex", &CharacterSelect::characterIndex);
    c.Field("pricetxt", &CharacterSelect::pricetxt);
    c.Field("nametxt", &CharacterSelect::nametxt);
    c.Field("Details_", &CharacterSelect::Details_);
    c.Field("first_touch", &CharacterSelect::first_touch);
    c.Field("swipe", &CharacterSelect::swipe);
    c.Field("swiped", &CharacterSelect::swiped);
    c.Field("selectLabel", &CharacterSelect::selectLabel);
    c.Field("priceTag", &CharacterSelect::priceTag);
    c.Field("selectedMark", &CharacterSelect::selectedMark);
    c.Field("stateText", &CharacterSelect::stateText);
    c.Field("coinsText", &CharacterSelect::coinsText);
    c.Field("notEnoughCoins", &CharacterSelect::notEnoughCoins);
    c.Field("portraits", &CharacterSelect::portraits);
    c.Operation("Rotate", &CharacterSelect::Rotate);
    c.Operation("Selectcharacter", &CharacterSelect::Selectcharacter);
    c.Operation("StepNext", &CharacterSelect::StepNext);
    c.Operation("StepPrevious", &CharacterSelect::StepPrevious);
  }

 private:
  const Details* DetailsAt(int index) const;
  int Count() const { return static_cast<int>(characters.size()); }
  void ShowState();
  float yaw_ = 0.f;
  bool ignorePress_ = false;
  bool usable_ = false;
  bool started_ = false;
};

// The character screen's panel: while it is open the turntable's stage is shown and the menu's
// own UI (which would cover the view of the stage) is put away; closing it, by its button or the
// back key, brings back what it put away.
//
// Both happen at the end of the frame's updates, not in the middle of a button's click: the button
// that opened or closed the panel is still shown when its click sound plays.
class CharacterPanel : public Behaviour {
 public:
  Ref<GameObject> stage;
  std::vector<Ref<GameObject>> hideWhileOpen;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;
  // Closes the panel (its own buttons); the back key closes it at once, as it does every panel.
  void Close() { closing_ = true; }
  static void Describe(ClassInfo<CharacterPanel>& c) {
    c.Field("stage", &CharacterPanel::stage);
    c.Field("hideWhileOpen", &CharacterPanel::hideWhileOpen);
    c.Operation("Close", &CharacterPanel::Close);
  }

 private:
  std::vector<Ref<GameObject>> hidden_;
  bool hiding_ = false;
  bool closing_ = false;
};

// The picture of the hero as he is now: the portrait of the selected look on its Image, each time
// it is shown (the menu's character button, back from the character screen).
class SelectedHeroPortrait : public Behaviour {
 public:
  void OnEnable() override;
  static void Describe(ClassInfo<SelectedHeroPortrait>&) {}
};

}  // namespace hp
