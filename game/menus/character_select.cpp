// The character screen: the turntable of the hero's looks, buying and selecting them.
#include "game/menus/character_select.h"

#include <glm/gtc/quaternion.hpp>
#include <set>

#include "game/characters/hero_looks.h"
#include "game/flow/pref_keys.h"
#include "game/items/shop_script.h"
#include "platform/core/log.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"

namespace hp {
namespace {

constexpr float kCharacterSwipePixels = 10.f;
// The share of the remaining turn taken each frame.
constexpr float kCharacterEase = 0.1f;

void CharacterShowObject(const Ref<GameObject>& g, bool on) {
  if (GameObject* o = g.get()) o->SetActive(on);
}

void CharacterSetLabel(const Ref<Text>& t, const std::string& text) {
  if (Text* label = t.get()) label->SetText(text);
}

}  // namespace

// ---- CharacterSelect ------------------------------------------------------------------------

std::vector<std::string> CharacterSelect::Problems() const {
  std::vector<std::string> problems;
  if (characters.empty()) problems.push_back("characters: the turntable has no characters");
  if (Details_.size() < characters.size())
    problems.push_back("Details_: " + std::to_string(Details_.size()) + " record(s) for " +
                       std::to_string(characters.size()) + " characters");
  std::set<std::string> names;
  for (std::size_t i = 0; i < Details_.size() && i < characters.size(); ++i) {
    const Details& d = Details_[i];
    if (d.name.empty()) problems.push_back("Details_[" + std::to_string(i) + "].name: empty");
    if (!names.insert(d.name).second)
      problems.push_back("Details_[" + std::to_string(i) + "].name: \"" + d.name +
                         "\" is used twice, and one purchase would unlock both");
    if (d.price < 0) problems.push_back("Details_[" + std::to_string(i) + "].price: negative");
    // The level's hero wears the look of the index selected: the figure shown at that index
    // must be that look, or the hero would not be the one bought.
    const GameObject* shown = characters[i].get();
    const HeroLook* look = shown ? shown->GetComponent<HeroLook>() : nullptr;
    if (look && (look->look != static_cast<int>(i) || d.name != HeroLookAt(look->look).name))
      problems.push_back("characters[" + std::to_string(i) + "]: shows " + HeroLookAt(look->look).name + " as \"" +
                         d.name + "\", but selecting it dresses the hero as " + HeroLookAt(static_cast<int>(i)).name);
  }
  return problems;
}

const Details* CharacterSelect::DetailsAt(int index) const {
  if (!usable_ || index < 0 || index >= Count()) return nullptr;
  return &Details_[static_cast<std::size_t>(index)];
}

bool CharacterSelect::Owned(int index) const {
  const Details* d = DetailsAt(index);
  if (!d) return false;
  return d->price <= 0 || Prefs().GetString(keys::CharacterKey(d->name)) == keys::kUnlocked;
}

bool CharacterSelect::Selected(int index) const {
  return Owned(index) && Prefs().GetInt(keys::kSelectedCharacter) == index;
}

void CharacterSelect::Start() {
  const std::vector<std::string> problems = Problems();
  for (const std::string& p : problems) Log::Error("CharacterSelect on " + gameObject().Path() + ": " + p);
  // A screen with broken data shows nothing it cannot back up, and sells nothing.
  usable_ = problems.empty();
  const glm::quat q = transform().localRotation;
  target_eulerangle = q == glm::quat(1.f, 0.f, 0.f, 0.f) ? glm::vec3(0.f) : glm::degrees(glm::eulerAngles(q));
  yaw_ = target_eulerangle.y;
  characterIndex = 0;
  started_ = true;
  ShowState();
}

void CharacterSelect::OnEnable() {
  if (started_) ShowState();
}

void CharacterSelect::Update() {
  if (Input::GetKeyDown("Right")) Rotate(1.f);
  if (Input::GetKeyDown("Left")) Rotate(-1.f);
  _Input();
  // The yaw is eased as a number, in the turntable's own rotation: a quaternion blend toward a
  // target half a turn away may take the short way round the wrong side.
  yaw_ += (target_eulerangle.y - yaw_) * kCharacterEase;
  transform().localRotation = glm::quat(glm::radians(glm::vec3(target_eulerangle.x, yaw_, target_eulerangle.z)));
}

void CharacterSelect::_Input() {
  if (Input::GetMouseButton(0)) {
    const glm::vec2 p = Input::mousePosition();
    if (Input::GetMouseButtonDown(0)) {
      first_touch = {p.x, p.y, 0.f};
      // A press on the panel (the arrows, the select button) is the panel's.
      ignorePress_ = Input::PressBeganOverUi();
    }
    swipe = glm::vec3(p.x, p.y, 0.f) - first_touch;
    if (!ignorePress_ && glm::length(swipe) > kCharacterSwipePixels && !swiped) {
      Rotate(swipe.x >= 0.f ? 1.f : -1.f);
      swiped = true;
    }
  } else if (Input::GetMouseButtonUp(0)) {
    swiped = false;
  }
}

void CharacterSelect::Rotate(float dir) {
  const int n = Count();
  if (n == 0) return;
  const int d = dir < 0.f ? -1 : 1;
  direction = static_cast<float>(d);
  // One look per step, whatever their number: the one named is the one in front.
  target_eulerangle.y += direction * 360.f / static_cast<float>(n);
  characterIndex += d;
  if (characterIndex < 0) characterIndex = n - 1;
  if (characterIndex > n - 1) characterIndex = 0;
  CharacterShowObject(notEnoughCoins, false);
  ShowState();
}

void CharacterSelect::Selectcharacter() {
  const Details* d = DetailsAt(characterIndex);
  if (!d) {
    Log::Warning("CharacterSelect: no look to select at " + std::to_string(characterIndex));
    return;
  }
  PreferenceStore& prefs = Prefs();
  if (Selected(characterIndex)) return;
  if (!Owned(characterIndex)) {
    const int balance = prefs.GetInt(keys::kCoins);
    if (d->price > balance) {
      Log::Info("not enough coins for " + d->name + ": " + std::to_string(balance) + " of " + std::to_string(d->price));
      CharacterShowObject(notEnoughCoins, true);
      return;
    }
    // The coins, the unlock and the choice go to disk in one transaction: a kill at any moment
    // leaves the look both paid for and owned, or neither.
    prefs.SetInt(keys::kCoins, balance - d->price);
    prefs.SetString(keys::CharacterKey(d->name), keys::kUnlocked);
    prefs.SetInt(keys::kSelectedCharacter, characterIndex);
    if (!prefs.Commit())
      Log::Warning("the purchase of " + d->name + " could not be saved yet; it is tried again at the next save");
    Log::Info("bought " + d->name + " for " + std::to_string(d->price) + " coins");
    if (ShopGeneralScript* shop = ShopGeneralScript::instance.get()) shop->UpdateCoins();
  } else {
    prefs.SetInt(keys::kSelectedCharacter, characterIndex);
    Log::Info("selected " + d->name);
  }
  ShowState();
}

void CharacterSelect::ShowState() {
  const Details* d = DetailsAt(characterIndex);
  const bool owned = Owned(characterIndex);
  const bool selected = Selected(characterIndex);
  const bool locked = d && !owned;
  CharacterSetLabel(nametxt, d ? d->name : "");
  CharacterSetLabel(pricetxt, d ? std::to_string(d->price) : "");
  CharacterSetLabel(stateText, !d ? "" : selected ? "Your hero" : owned ? "Owned" : "Locked");
  CharacterSetLabel(selectLabel, selected ? "Selected" : locked ? "Buy" : "Select");
  CharacterSetLabel(coinsText, std::to_string(Prefs().GetInt(keys::kCoins)));
  CharacterShowObject(lockIcon, locked);
  CharacterShowObject(priceTag, locked);
  CharacterShowObject(selectedMark, selected);
  // A look already worn has nothing to select; a locked one is offered for sale.
  if (Button* b = selectButton.get()) b->SetInteractable(d && !selected);
  for (std::size_t i = 0; i < portraits.size(); ++i)
    if (Image* p = portraits[i].get()) p->color.a = static_cast<int>(i) == characterIndex ? 1.f : 0.45f;
}

// ---- CharacterPanel -------------------------------------------------------------------------

void CharacterPanel::OnEnable() {
  hidden_.clear();
  closing_ = false;
  hiding_ = true;
  CharacterShowObject(stage, true);
}

void CharacterPanel::LateUpdate() {
  if (closing_) {
    closing_ = false;
    gameObject().SetActive(false);
    return;
  }
  if (!hiding_) return;
  hiding_ = false;
  for (const Ref<GameObject>& g : hideWhileOpen)
    if (GameObject* o = g.get(); o && o->activeSelf()) {
      o->SetActive(false);
      hidden_.push_back(g);
    }
}

void CharacterPanel::OnDisable() {
  hiding_ = false;
  CharacterShowObject(stage, false);
  for (const Ref<GameObject>& g : hidden_) CharacterShowObject(g, true);
  hidden_.clear();
}

// ---- SelectedHeroPortrait --------------------------------------------------------------------

void SelectedHeroPortrait::OnEnable() {
  if (Image* image = gameObject().GetComponent<Image>())
    image->sprite = std::string("Hero ") + HeroLookAt(SelectedHeroLook()).name + " Portrait";
}

HP_COMPONENT(CharacterSelect);
HP_COMPONENT(CharacterPanel);
HP_COMPONENT(SelectedHeroPortrait);

}  // namespace hp
