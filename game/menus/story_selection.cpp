// The story selection screen.
#include "game/menus/story_selection.h"

#include "game/flow/game_manager.h"
#include "game/flow/level_catalog.h"
#include "game/flow/pref_keys.h"
#include "game/menus/main_menu.h"
#include "game/menus/selected_part.h"
#include "game/menus/story_pictures.h"
#include "platform/anim/tweens.h"
#include "platform/core/log.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/scene/instantiate.h"
#include "platform/ui/canvas.h"

namespace hp {

// Turns stored story progress into what the player sees and may open. Focus changes in the
// carousel run through SetStory, which sets the lock, the reason text and the play button, and
// leaves the chosen story in GameManager and the preferences. Start has to repair those
// preferences first, because the buttons, the cards and SetStory all read them. Level counts come
// from GameManager, with the screen's own fields as the fallback. The picture pieces work
// separately: they are laid out on creation, and those beyond the completed levels are removed at
// start.
StoryLevelTable GameStoryTable() {
  if (GameManager* gm = GameManager::instance.get()) return {gm->storyLevels};
  // An empty table is the sign on which Table and StoryCard::Refresh fall back to the screen's own
  // counts.
  return {};
}

// ---- StorySelectionScript --------------------------------------------------------------------

int StorySelectionScript::LevelsNum(int story) const {
  switch (story) {
    case 1:
      return story1LevelsNum;
    case 2:
      return story2LevelsNum;
    case 3:
      return story3LevelsNum;
    case 4:
      return story4LevelsNum;
    case 5:
      return story5LevelsNum;
    default:
      return 0;
  }
}

// The table is indexed by story number, so the fallback puts a filler 0 in front of the five
// counts.
StoryLevelTable StorySelectionScript::Table() const {
  StoryLevelTable t = GameStoryTable();
  if (t.storyLevels.empty())
    t.storyLevels = {0, story1LevelsNum, story2LevelsNum, story3LevelsNum, story4LevelsNum, story5LevelsNum};
  return t;
}

// The range test comes first, so a number outside 1 to 5 is turned down before the table is asked
// for its first level.
bool StorySelectionScript::Built(int story) const {
  return story >= 1 && story <= 5 && LevelsNum(story) > 0 && Table().FirstLevel(story) <= BuiltLevelCount();
}

bool StorySelectionScript::Playable(int story) const {
  return Built(story) && Prefs().GetString(keys::StoryKey(story)) == keys::kUnlocked;
}

void StorySelectionScript::SetPlayable(bool on) {
  if (lockIcon) lockIcon->SetActive(!on);
  if (playButton) playButton->SetInteractable(on);
}

// Carousel positions count from 0 and stories from 1: focus on position 2 picks story 3.
void StorySelectionScript::OnCreate() {
  if (storyCarousel) storyCarousel->focusListeners.push_back([this](int index) { SetStory(index + 1); });
}

void StorySelectionScript::Start() {
  // As on the other two screens: a level left from its pause panel has the game stopped.
  Time::SetTimeScale(1.f);
  // Provisional; SetStory at the end of Start decides the real state for the story in focus.
  SetPlayable(true);
  PreferenceStore& prefs = Prefs();
  // Seeds story 1 on a fresh install and mends counts that an older build left one behind.
  RepairStoryProgress(prefs, Table());

  // Buttons are only switched on here; one whose story is locked keeps the state it was set up
  // with.
  for (std::size_t i = 1; i < storyButtons.size(); ++i) {
    GameObject* button = storyButtons[i].get();
    if (!button || prefs.GetString(keys::StoryKey(static_cast<int>(i))) != keys::kUnlocked) continue;
    if (auto* box = button->GetComponent<BoxCollider>()) box->SetEnabled(true);
    if (auto* b = button->GetComponent<Button>()) b->SetInteractable(true);
  }

  // The cards read the keys just seeded or mended.
  for (Component* c : gameObject().world().FindComponents(TypeRegistry::Get<StoryCard>(), true))
    static_cast<StoryCard*>(c)->Refresh();

  const int k = prefs.GetInt(keys::kCurrentSelectedStory);
  // The stored selection counts from 0, so 2 reads story 3's key; an unlocked count of 4 is then
  // stored as 3. This value stands if SetStory finds the focused story locked or unbuilt, since it
  // then writes none.
  if (k >= 0 && k <= 4) prefs.SetInt(keys::kLevelsunlocked, prefs.GetInt(keys::StoryLevelsUnlockedKey(k + 1)) - 1);

  // The play button always leads to a carousel set up for the story in focus.
  int focus = storyCarousel ? storyCarousel->focusIndex() + 1 : k + 1;
  if (focus < 1 || focus > 5) focus = 1;
  SetStory(focus);
}

void StorySelectionScript::Update() {
  // The panels are tried only on the frame the key goes down, and the menu loads only when
  // CloseTopmostPanel returns false.
  if (Input::GetKeyDown(kBackKey) && !CloseTopmostPanel(closeFirst)) StartMenu();
}

void StorySelectionScript::SetStory(int storyNum) {
  picked_ = storyNum;
  GameManager* gm = GameManager::instance.get();
  if (gm) gm->selectedStory = storyNum;
  PreferenceStore& prefs = Prefs();
  const bool unlocked = prefs.GetString(keys::StoryKey(storyNum)) == keys::kUnlocked;
  const bool built = Built(storyNum);
  SetPlayable(unlocked && built);
  if (lockReason) {
    // Unbuilt is tested before locked, so a story that is both says "Coming soon" rather than
    // asking the player to finish the one before.
    if (!built)
      lockReason->SetText("Coming soon");
    else if (!unlocked)
      lockReason->SetText("Finish story " + std::to_string(storyNum - 1));
    else
      lockReason->SetText("");
  }
  // An out-of-range number has already disabled the play button, as Built is false for it; this
  // keeps it from reaching the level total and the preferences.
  if (storyNum < 1 || storyNum > 5) return;
  if (gm)
    gm->totalNumberOfLevels = LevelsNum(storyNum);
  else
    Log::Warning("SetStory(" + std::to_string(storyNum) +
                 "): no GameManager; the level carousel will not know the story");
  // A locked story's count may be absent; -1 would send the carousel before its first level.
  if (unlocked && built) prefs.SetInt(keys::kLevelsunlocked, prefs.GetInt(keys::StoryLevelsUnlockedKey(storyNum)) - 1);
}

void StorySelectionScript::StartLevelSelection() {
  // Checked again because this is also an operation callable by name, not just through the button.
  // Before any pick, picked_ is 0 and is refused.
  if (!Playable(picked_)) {
    Log::Warning("story " + std::to_string(picked_) + " cannot be opened yet");
    return;
  }
  SceneManager::LoadScene("LevelSelection");
}

void StorySelectionScript::StartMenu() { SceneManager::LoadScene("MainMenu"); }

// ---- StoryCard ---------------------------------------------------------------------------------

void StoryCard::Refresh() {
  StoryLevelTable table = GameStoryTable();
  int total = table.Count(story);
  if (table.storyLevels.empty())
    if (auto* s = Engine::Current().world().FindObjectOfType<StorySelectionScript>()) total = s->LevelsNum(story);
  if (table.storyLevels.empty()) table.storyLevels = {0, total, total, total, total, total};
  const bool built = total > 0 && table.FirstLevel(story) <= BuiltLevelCount();
  // Zeroing the total lets one value drive the rest: the progress text goes blank, the lock shows
  // and the reason reads "Coming soon".
  if (!built) total = 0;
  const bool unlocked = Prefs().GetString(keys::StoryKey(story)) == keys::kUnlocked;
  if (progress)
    progress->SetText(total > 0 ? std::to_string(CompletedLevels(Prefs(), table, story)) + " / " + std::to_string(total)
                                : "");
  const bool locked = !unlocked || total <= 0;
  if (lock) lock->SetActive(locked);
  if (lockReason)
    lockReason->SetText(total <= 0 ? "Coming soon" : !unlocked ? "Finish story " + std::to_string(story - 1) : "");
}

// ---- StorySelect --------------------------------------------------------------------------------

void StorySelect::OnCreate() {
  // Pieces listed by hand win over the generated layout.
  if (story < 1 || !pic.empty()) return;
  // The pieces over the card's picture, where the picture's cut puts them.
  auto* rect = gameObject().GetComponent<RectTransform>();
  const glm::vec2 size = rect ? rect->sizeDelta : glm::vec2(400.f);
  const menus::PieceCut& cut = menus::StoryPieceCut(story);
  // One scale, taken from the width, serves both axes, so the pieces keep their proportions.
  const float k = size.x / static_cast<float>(cut.size());
  for (int p = 0; p < cut.count(); ++p) {
    const menus::PieceRect& b = cut.Bounds(p);
    GameObject* piece = gameObject().scene()->CreateObject("Piece " + std::to_string(p + 1), &gameObject());
    auto* r = piece->AddComponent<RectTransform>();
    r->sizeDelta = {static_cast<float>(b.w) * k, static_cast<float>(b.h) * k};
    // Converts a top-left corner with y down into a centre measured from the card's middle with y
    // up. On a 400 by 400 card with k = 2, a piece at x 50, y 50, 40 wide and high, lands at (-60,
    // 60).
    piece->transform().localPosition = {(static_cast<float>(b.x) + static_cast<float>(b.w) / 2.f) * k - size.x / 2.f,
                                        size.y / 2.f - (static_cast<float>(b.y) + static_cast<float>(b.h) / 2.f) * k,
                                        0.f};
    auto* img = piece->AddComponent<Image>();
    img->sprite = menus::StoryPieceName(story, p + 1);
    img->raycastTarget = false;
    // pic[p] holds piece p + 1; activate relies on this order to remove from the end.
    pic.emplace_back(piece);
  }
}

void StorySelect::Start() {
  // The card's own story: its completed levels have earned their pieces, and no more.
  levelno = story >= 1 ? CompletedLevels(Prefs(), GameStoryTable(), story) - 1 : Prefs().GetInt(keys::kLevelsunlocked);
  // Cast before subtracting, so an empty list gives -1, and activate then has nothing to do.
  const int last = static_cast<int>(pic.size()) - 1;
  if (totalPart < 0) {
    totalPart = last;
  } else if (totalPart > last) {
    Log::Warning("StorySelect on " + gameObject().Path() + ": totalPart " + std::to_string(totalPart) +
                 " is past its " + std::to_string(pic.size()) + " pieces; clamped");
    totalPart = last;
  }
  activate();
}

void StorySelect::activate() {
  // With 9 pieces and 3 completed levels, levelno is 2: indices 8 down to 3 go and totalPart ends
  // at 2, so a second call removes nothing. With no level completed, the test against 0 ends the
  // loop before the index turns negative.
  while (totalPart > levelno && totalPart >= 0) {
    Ref<GameObject> piece = pic[static_cast<std::size_t>(totalPart)];
    if (piece) {
      if (Tweens* t = piece->GetComponent<Tweens>(); t && t->Has(kVanishTween)) t->Restart(kVanishTween);
      // Started even without a tween, so the piece still disappears. The loop doesn't wait, so all
      // unearned pieces run their delays side by side.
      StartRoutine(DisablePiece(piece));
    }
    --totalPart;
  }
}

Routine StorySelect::DisablePiece(Ref<GameObject> piece) {
  // Gives the tween time to play; the reference is tested again afterwards because the piece may
  // be gone by then.
  co_await Wait(3.f);
  if (piece) piece->SetActive(false);
}

// ---- Spawnpic -----------------------------------------------------------------------------------

void Spawnpic::Start() { SelectedPart::PartNumber = Num; }

void Spawnpic::Spawn() {
  if (!card) {
    Log::Warning("Spawnpic on " + gameObject().Path() + ": no card to copy");
    return;
  }
  // The copy becomes a sibling of this object, at its world position but with no rotation.
  Instantiate(*card, transform().position(), glm::quat(1.f, 0.f, 0.f, 0.f), gameObject().parent());
}

HP_COMPONENT(StorySelectionScript);
HP_COMPONENT(StoryCard);
HP_COMPONENT(StorySelect);
HP_COMPONENT(Spawnpic);

}  // namespace hp
