// LevelFraming: fits the selected level's diorama to the screen. At the level's start it measures
// the diorama (its solid pieces, the travel of everything that can be dragged, its characters and
// the hero's start) and hands that box to the gameplay rig, which then frames it at every angle on
// every screen shape, and turns the level's overview camera into an establishing shot: higher and
// further round than the starting view, the whole diorama in the picture, drifting toward the
// starting view until the level's overview time is up and the rig takes over.
#pragma once
#include "platform/camera/framing.h"
#include "platform/camera/virtual_camera.h"
#include "platform/scene/object.h"

namespace hp {

class LevelFraming : public Behaviour {
 public:
  // The rig to frame; left empty, the gameplay camera controller's.
  Ref<FreeLookCamera> freeLookCamera;
  // The establishing shot: its heading away from the level's starting heading, in degrees, its
  // angle down onto the diorama, and how fast it turns toward the starting heading (degrees per
  // second, stopping there).
  float overviewHeading = -45.f;
  float overviewPitch = 62.f;
  float overviewDrift = 7.f;

  void Start() override;
  void LateUpdate() override;

  // The box a level's camera frames: what a player must see of the level under `root`, with the
  // hero standing at `start` (may be null) and dropping onto it from `startRise` above.
  static FrameBox DioramaBounds(const GameObject& root, const GameObject* start, float startRise = 0.f);

  static void Describe(ClassInfo<LevelFraming>& c) {
    c.Field("freeLookCamera", &LevelFraming::freeLookCamera);
    c.Field("overviewHeading", &LevelFraming::overviewHeading);
    c.Field("overviewPitch", &LevelFraming::overviewPitch);
    c.Field("overviewDrift", &LevelFraming::overviewDrift);
  }

 private:
  void AimOverview();

  Ref<VirtualCamera> overview_;
  FrameBox box_;
  float startHeading_ = 0.f;
  float heading_ = 0.f;  // the establishing shot's, now
};

}  // namespace hp
