// The level carousel.
#include "game/menus/level_carousel.h"

#include <cmath>

#include "game/flow/game_manager.h"
#include "game/flow/level_catalog.h"
#include "game/flow/pref_keys.h"
#include "game/menus/level_pictures.h"
#include "game/menus/main_menu.h"
#include "platform/core/log.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"

namespace hp {
namespace {
// A drag must move farther than this from the point of the press, in any direction, before it
// counts as a swipe.
constexpr float kCarouselSwipePixels = 10.f;
constexpr float kCarouselEase = 0.2f;  // share of the way to the target turned per frame
}  // namespace

// Zero without a GameManager, which sends Start back to the story selection.
int Rotation::Levels() const {
  GameManager* gm = GameManager::instance.get();
  return gm ? gm->totalNumberOfLevels : 0;
}

int Rotation::LevelNumber() const { return LevelNumberOf(Lvlno - 1); }

// Turns a zero-based index within the story into the number used for pictures, saved progress and
// selectedLevel. For stories other than 1, GetLevelNumber runs before correctLevelNum is read as
// the offset: an offset of 10 and index 2 give level 13.
int Rotation::LevelNumberOf(int index) const {
  GameManager* gm = GameManager::instance.get();
  if (!gm || gm->selectedStory == 1) return index + 1;
  gm->GetLevelNumber();
  return gm->correctLevelNum + index + 1;
}

bool Rotation::Built(int index) const { return LevelNumberOf(index) <= BuiltLevelCount(); }

// The stored count is compared with a zero-based index, so a value of 3 opens indices 0 to 3, the
// first four levels.
bool Rotation::Locked(int index) const { return index > Prefs().GetInt(keys::kLevelsunlocked) || !Built(index); }

// The lock wins over both picture sources; an index beyond Spritelist falls back to the picture
// registered for the level's number.
std::string Rotation::Picture(int index) const {
  if (Locked(index)) return lvllock;
  if (index >= 0 && index < static_cast<int>(Spritelist.size())) return Spritelist[static_cast<std::size_t>(index)];
  return menus::LevelPictureName(LevelNumberOf(index));
}

void Rotation::Paint(int face, int index) {
  const int faces = static_cast<int>(imageNo.size());
  if (faces == 0) return;
  // In C++ the remainder of a negative number is negative, so it is shifted before the second
  // modulo: face -1 of 4 becomes 3.
  face = ((face % faces) + faces) % faces;
  if (SpriteRenderer* r = imageNo[static_cast<std::size_t>(face)].get()) r->SetSprite(Picture(index));
}

// Reads spIndex, Lvlno, levelLocked_ and starting_, so callers update those first.
void Rotation::ShowState() {
  if (playButton) playButton->SetInteractable(!levelLocked_ && !starting_);
  if (levelLabel) levelLabel->SetText("Level " + std::to_string(Lvlno));
  if (statusLabel) {
    // Tested before the lock because Locked is also true for a level that is not built.
    if (!Built(spIndex))
      statusLabel->SetText("Coming soon");
    else if (levelLocked_)
      statusLabel->SetText("Locked: finish level " + std::to_string(Lvlno - 1) + " first");
    else if (Prefs().GetString(keys::LevelKey(LevelNumber())) == keys::kUnlocked)
      statusLabel->SetText("Completed");
    else
      statusLabel->SetText("Open");
  }
}

void Rotation::Start() {
  // A level left from its pause panel has the game stopped.
  Time::SetTimeScale(1.f);
  target_eulerangle = transform().localRotation == glm::quat(1.f, 0.f, 0.f, 0.f)
                          ? glm::vec3(0.f)
                          : glm::degrees(glm::eulerAngles(transform().localRotation));
  // Both start equal, so the carousel does not turn by itself when the screen opens.
  targetYaw_ = yaw_ = target_eulerangle.y;
  PreferenceStore& prefs = Prefs();
  if (!prefs.HasKey(keys::kNextLevelCarousel)) prefs.SetInt(keys::kNextLevelCarousel, 1);

  const int total = Levels();
  if (total < 1) {
    Log::Warning("the level carousel has no level to show for story " +
                 std::to_string(GameManager::instance ? GameManager::instance->selectedStory : 0) +
                 "; back to the story selection");
    SceneManager::LoadScene("StorySelection");
    // Keeps turns and Play off while the scene changes, since there is no level to index.
    starting_ = true;
    return;
  }
  int u = prefs.GetInt(keys::kLevelsunlocked);
  if (u < 0) {
    Log::Warning("\"Levelsunlocked\" is " + std::to_string(u) + "; the carousel opens on the first level");
    u = 0;
    prefs.SetInt(keys::kLevelsunlocked, 0);
  }
  // Opens on the newest unlocked level, held to the last one: with 10 levels, a stored 3 gives
  // level 4 and a stored 12 gives level 10.
  Lvlno = u + 1 > total ? total : u + 1;
  spIndex = Lvlno - 1;
  imgIndex_ = 0;
  // Open by "Levelsunlocked"; locked only if its level is not built yet.
  levelLocked_ = Locked(spIndex);
  // The front face and its neighbours: a turn either way shows a level, not an empty face.
  const int faces = static_cast<int>(imageNo.size());
  for (int k = 0; k < faces; ++k) {
    // The second half of the faces lies behind the front one: four faces get offsets 0, 1, 2 and
    // -1.
    const int offset = k <= faces / 2 ? k : k - faces;
    Paint(k, ((spIndex + offset) % total + total) % total);
  }
  ShowState();

  ao = SceneManager::LoadSceneAsync("Level Game");
  // The scene is read in the background but held back until playlevel lets it in.
  ao->allowSceneActivation = false;
}

void Rotation::Update() {
  if (Input::GetKeyDown(kBackKey)) BackPress();
  if (!starting_) {
    if (Input::GetKeyDown("Right")) Step(1.f);
    if (Input::GetKeyDown("Left")) Step(-1.f);
  }
  SwipeInput();
  // The yaw is eased as a number: a quaternion blend toward a turn of 180° may go either way.
  yaw_ += (targetYaw_ - yaw_) * kCarouselEase;
  transform().localRotation = glm::quat(glm::radians(glm::vec3(target_eulerangle.x, yaw_, target_eulerangle.z)));
  if (starting_ && played_ && loadingSign && ao && !ao->isDone() && ao->progress() < 0.9f) loadingSign->SetActive(true);
}

void Rotation::SwipeInput() {
  if (Input::GetMouseButton(0)) {
    const glm::vec2 p = Input::mousePosition();
    if (Input::GetMouseButtonDown(0)) {
      first_touch = {p.x, p.y, 0.f};
      // A press on a button (the arrows, Play, Home) is the button's, and one made while the
      // level is starting is nobody's.
      ignorePress_ = Input::PressBeganOverUi() || starting_;
    }
    // Start minus current position, so dragging left gives a positive x and the next level: from
    // 300 to 280 is +20.
    swipe = first_touch - glm::vec3(p.x, p.y, 0.f);
    // swiped stays set until the button is released, so one drag turns the carousel once however
    // long it is.
    if (!ignorePress_ && !starting_ && glm::length(swipe) > kCarouselSwipePixels && !swiped) {
      Rotate(swipe.x < 0.f ? -1.f : 1.f);
      if (swipeClip) swipeClip->Play();
      swiped = true;
    }
  } else if (Input::GetMouseButtonUp(0)) {
    swiped = false;
  }
}

void Rotation::Step(float dir) {
  if (starting_) return;
  Rotate(dir);
  if (swipeClip) swipeClip->Play();
}

void Rotation::Rotate(float dir) {
  const int d = dir < 0.f ? -1 : 1;
  direction = static_cast<float>(d);
  // The target is not wrapped at 360, so the eased yaw keeps going the way of the turn: after 270
  // comes 360, not 0.
  targetYaw_ += direction * 90.f;
  target_eulerangle.y = targetYaw_;
  const int faces = static_cast<int>(imageNo.size());
  imgIndex_ += d;
  if (imgIndex_ < 0) imgIndex_ = faces - 1;
  if (imgIndex_ > faces - 1) imgIndex_ = 0;
  const int total = Levels();
  // Levels wrap by their own count, apart from the faces, which are reused: with 4 faces and 10
  // levels, a step back from the first brings face 3 and index 9.
  spIndex += d;
  if (spIndex < 0) spIndex = total - 1;
  if (spIndex > total - 1) spIndex = 0;
  levelLocked_ = Locked(spIndex);
  Paint(imgIndex_, spIndex);
  // The face beyond the new front shows the level after it, ready for the next turn.
  if (faces > 2 && total > 0) Paint(imgIndex_ + d, ((spIndex + d) % total + total) % total);
  Lvlno = spIndex + 1;
  ShowState();
}

void Rotation::OnPointerUp() {
  // The release of a drag that turned the carousel, or of a press begun on a button, must not
  // start the level.
  if (swiped || levelLocked_ || ignorePress_) return;
  PlayPress();
}

void Rotation::PlayPress() {
  if (levelLocked_ || starting_) return;
  // Set before ShowState so that the play button is disabled during the fade, and a second press
  // does nothing.
  starting_ = true;
  ShowState();
  if (fade) {
    fade->gameObject().SetActive(true);
    if (auto* tap = gameObject().GetComponent<AudioSource>()) tap->Play();
    fade->Restart(kFadeTween);
  } else {
    playlevel();
  }
}

// Can be called without PlayPress, so it checks the lock again; played_ lets only the first
// successful call act.
void Rotation::playlevel() {
  if (played_) return;
  if (levelLocked_ || Locked(spIndex)) {
    Log::Warning("level " + std::to_string(Lvlno) + " of this story is locked; not starting it");
    return;
  }
  played_ = true;
  starting_ = true;
  const int level = LevelNumber();
  // Stored before either branch below lets the level scene in.
  if (GameManager* gm = GameManager::instance.get()) gm->selectedLevel = level;
  // The held load is used only if it is still valid and has reached 0.9; otherwise the scene is
  // loaded directly.
  if (ao && !ao->abandoned() && ao->progress() >= 0.9f) {
    ao->allowSceneActivation = true;
  } else {
    if (loadingSign) loadingSign->SetActive(true);
    SceneManager::LoadScene("Level Game");
  }
}

void Rotation::HomePress() { SceneManager::LoadScene("MainMenu"); }

void Rotation::BackPress() {
  if (CloseTopmostPanel(closeFirst)) return;
  // Once playlevel has acted the level scene is on its way, so back no longer leaves; during the
  // fade it still does.
  if (played_) return;
  SceneManager::LoadScene("StorySelection");
}

HP_COMPONENT(Rotation);

}  // namespace hp
