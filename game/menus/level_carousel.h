// The level selection screen ("LevelSelection"): the carousel whose faces show the chosen
// story's levels, turned a quarter turn by a swipe, the arrow keys or the on-screen arrows;
// tapping it (or Play) on an open level fades out and starts the level, whose scene has been
// read in the background since the screen opened.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/tweens.h"
#include "platform/audio/audio_source.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/object.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/text.h"
#include "platform/ui/widgets.h"

namespace hp {

class Rotation : public Behaviour {
 public:
  static constexpr const char* kFadeTween = "Fade In Start Level";

  std::vector<std::string> Spritelist;  // by in-story index; empty: the story's level pictures
  std::string lvllock = "Level Lock";
  std::vector<Ref<SpriteRenderer>> imageNo;  // the faces, each + turn brings the next to the front
  int Lvlno = 1;
  Ref<Button> playButton;
  Ref<Tweens> fade;
  Ref<AudioSource> swipeClip;
  bool swiped = false;
  int spIndex = 0;
  // Beside the carousel: the level's number and state, and the sign shown while the level
  // scene is still being read when the fade ends.
  Ref<Text> levelLabel;
  Ref<Text> statusLabel;
  Ref<GameObject> loadingSign;
  std::vector<Ref<GameObject>> closeFirst;  // panels the back key closes before leaving

  void Start() override;
  void Update() override;
  void OnPointerUp() override;
  void Rotate(float dir);
  // The on-screen arrows: a step each way, with the turn's sound.
  void StepNext() { Step(1.f); }
  void StepPrevious() { Step(-1.f); }
  // The play button: as a tap on the carousel.
  void PlayPress();
  void playlevel();
  void HomePress();
  void BackPress();

  bool levelLocked() const { return levelLocked_; }
  bool starting() const { return starting_; }
  int imgIndex() const { return imgIndex_; }
  float targetYaw() const { return targetYaw_; }
  const std::shared_ptr<AsyncSceneLoad>& pendingLoad() const { return ao; }
  // The level number of the level in front (for story 1 its in-story number).
  int LevelNumber() const;

  static void Describe(ClassInfo<Rotation>& c) {
    c.Field("Spritelist", &Rotation::Spritelist);
    c.Field("lvllock", &Rotation::lvllock);
    c.Field("imageNo", &Rotation::imageNo);
    c.Field("Lvlno", &Rotation::Lvlno);
    c.Field("playButton", &Rotation::playButton);
    c.Field("fade", &Rotation::fade);
    c.Field("swipeClip", &Rotation::swipeClip);
    c.Field("swiped", &Rotation::swiped);
    c.Field("spIndex", &Rotation::spIndex);
    c.Field("levelLabel", &Rotation::levelLabel);
    c.Field("statusLabel", &Rotation::statusLabel);
    c.Field("loadingSign", &Rotation::loadingSign);
    c.Field("closeFirst", &Rotation::closeFirst);
    c.Operation("Rotate", &Rotation::Rotate);
    c.Operation("StepNext", &Rotation::StepNext);
    c.Operation("StepPrevious", &Rotation::StepPrevious);
    c.Operation("PlayPress", &Rotation::PlayPress);
    c.Operation("playlevel", &Rotation::playlevel);
    c.Operation("HomePress", &Rotation::HomePress);
    c.Operation("BackPress", &Rotation::BackPress);
  }

 private:
  void Step(float dir);
  void SwipeInput();
  int Levels() const;
  std::string Picture(int index) const;  // of in-story index, or the lock
  bool Locked(int index) const;
  bool Built(int index) const;
  int LevelNumberOf(int index) const;
  void Paint(int face, int index);
  void ShowState();
  float direction = 1.f;
  glm::vec3 target_eulerangle{0.f};
  float targetYaw_ = 0.f, yaw_ = 0.f;
  int imgIndex_ = 0;
  bool levelLocked_ = false;
  bool starting_ = false;  // the fade has begun: the screen takes no more turns or taps
  bool played_ = false;    // playlevel has acted
  bool ignorePress_ = false;
  glm::vec3 first_touch{0.f};
  glm::vec3 swipe{0.f};
  std::shared_ptr<AsyncSceneLoad> ao;
};

}  // namespace hp
