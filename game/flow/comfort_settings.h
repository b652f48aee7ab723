// Comfort settings, chosen on the main menu's settings panel and remembered in the preference
// store: a faster game (walks, self-moving pillars and the spawn at 1.5 times; the time scale,
// which pause sets, is left alone), reduced motion (no camera shake, no swing of the first level's
// camera, cuts with a short cross-fade instead of camera flights), large text for every label,
// and a left-handed HUD (the level's buttons mirrored).
#pragma once
#include <vector>

#include "platform/scene/object.h"
#include "platform/ui/widgets.h"

namespace hp {

namespace keys {
// An int: 150 plays walks, pillars and the spawn at 1.5 times; absent or anything else, 1 time.
inline constexpr const char* kGameSpeed = "Game Speed";
// Ints, 1 for on; absent or 0 off.
inline constexpr const char* kReducedMotion = "Reduced Motion";
inline constexpr const char* kLargeText = "Large Text";
inline constexpr const char* kLeftHandedHud = "Left Handed HUD";
}  // namespace keys

class ComfortSettings : public Behaviour {
 public:
  static constexpr float kFastSpeed = 1.5f;
  static constexpr float kLargeTextScale = 1.25f;

  static float GameSpeed();  // 1 or kFastSpeed
  static bool ReducedMotion();
  static bool LargeText();
  static bool LeftHandedHud();
  static void SetFastGame(bool on);
  static void SetReducedMotion(bool on);
  static void SetLargeText(bool on);
  static void SetLeftHandedHud(bool on);

  // Keeps the UI's text size and the camera's blends in step with the settings; it sits on the
  // persistent sound holder, so it runs in every scene.
  void LateUpdate() override;
  static void Describe(ClassInfo<ComfortSettings>&) {}
};

// The settings panel's four switches.
class ComfortSettingsPanel : public Behaviour {
 public:
  Ref<Toggle> fastGameToggle;
  Ref<Toggle> reducedMotionToggle;
  Ref<Toggle> largeTextToggle;
  Ref<Toggle> leftHandedToggle;
  void OnCreate() override;
  void OnEnable() override;
  static void Describe(ClassInfo<ComfortSettingsPanel>& c) {
    c.Field("fastGameToggle", &ComfortSettingsPanel::fastGameToggle);
    c.Field("reducedMotionToggle", &ComfortSettingsPanel::reducedMotionToggle);
    c.Field("largeTextToggle", &ComfortSettingsPanel::largeTextToggle);
    c.Field("leftHandedToggle", &ComfortSettingsPanel::leftHandedToggle);
  }
};

// Mirrors the buttons of its `groups` left for right when the left-handed HUD is on: every
// child's anchors, pivot and position across the middle, at load, so a button added to a group
// later is mirrored too.
class LeftHandedHud : public Behaviour {
 public:
  std::vector<Ref<GameObject>> groups;
  bool mirrored = false;
  void OnCreate() override;
  static void Describe(ClassInfo<LeftHandedHud>& c) {
    c.Field("groups", &LeftHandedHud::groups);
    c.Field("mirrored", &LeftHandedHud::mirrored);
  }
};

// With reduced motion, a change of camera is a cut behind a short fade of this object's full
// screen image instead of a flight from one camera to the next.
class CameraCrossFade : public Behaviour {
 public:
  float fadeSeconds = 0.35f;
  void LateUpdate() override;
  static void Describe(ClassInfo<CameraCrossFade>& c) { c.Field("fadeSeconds", &CameraCrossFade::fadeSeconds); }

 private:
  const void* lastCamera_ = nullptr;
  float left_ = 0.f;
};

}  // namespace hp
