// Comfort settings: what they store, the panel's switches, the mirrored HUD and the cross-fade.
#include "game/flow/comfort_settings.h"

#include <algorithm>

#include "platform/camera/camera_brain.h"
#include "platform/core/time.h"
#include "platform/engine/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_module.h"

namespace hp {
namespace {

// Comfort choices live in the preferences as integers, and the static getters and setters are the
// way in and out. The panel's toggles call the setters, and the other behaviours read the getters
// when they need them. Text size and camera blending are applied again every frame, the HUD is
// mirrored once at creation, and the cross-fade covers camera cuts under reduced motion. The
// stored 150 only marks the fast game; the speed itself is kFastSpeed.
constexpr int kFastGamePercent = 150;

void ComfortMirror(GameObject& g) {
  if (auto* rect = g.GetComponent<RectTransform>()) {
    const float min = rect->anchorMin.x, max = rect->anchorMax.x;
    rect->anchorMin.x = 1.f - max;
    rect->anchorMax.x = 1.f - min;
    rect->pivot.x = 1.f - rect->pivot.x;
  }
  g.transform().localPosition.x = -g.transform().localPosition.x;
}

}  // namespace

// Any stored value other than 150 counts as normal speed.
float ComfortSettings::GameSpeed() { return Prefs().GetInt(keys::kGameSpeed) == kFastGamePercent ? kFastSpeed : 1.f; }
bool ComfortSettings::ReducedMotion() { return Prefs().GetInt(keys::kReducedMotion) == 1; }
bool ComfortSettings::LargeText() { return Prefs().GetInt(keys::kLargeText) == 1; }
bool ComfortSettings::LeftHandedHud() { return Prefs().GetInt(keys::kLeftHandedHud) == 1; }

void ComfortSettings::SetFastGame(bool on) { Prefs().SetInt(keys::kGameSpeed, on ? kFastGamePercent : 100); }
void ComfortSettings::SetReducedMotion(bool on) { Prefs().SetInt(keys::kReducedMotion, on ? 1 : 0); }
void ComfortSettings::SetLargeText(bool on) {
  Prefs().SetInt(keys::kLargeText, on ? 1 : 0);
  // Applied at once as well as stored, so the change does not wait for the next LateUpdate.
  UiModule::Current().textScale = on ? kLargeTextScale : 1.f;
}
void ComfortSettings::SetLeftHandedHud(bool on) { Prefs().SetInt(keys::kLeftHandedHud, on ? 1 : 0); }

void ComfortSettings::LateUpdate() {
  UiModule::Current().textScale = LargeText() ? kLargeTextScale : 1.f;
  // Set every frame while reduced motion is on, so a blend time set elsewhere does not last.
  if (ReducedMotion())
    if (CameraBrain* brain = CameraBrain::Current()) brain->defaultBlend = 0.f;
}

void ComfortSettingsPanel::OnCreate() {
  if (fastGameToggle) fastGameToggle->AddValueListener([](bool on) { ComfortSettings::SetFastGame(on); });
  if (reducedMotionToggle)
    reducedMotionToggle->AddValueListener([](bool on) { ComfortSettings::SetReducedMotion(on); });
  if (largeTextToggle) largeTextToggle->AddValueListener([](bool on) { ComfortSettings::SetLargeText(on); });
  if (leftHandedToggle) leftHandedToggle->AddValueListener([](bool on) { ComfortSettings::SetLeftHandedHud(on); });
}

void ComfortSettingsPanel::OnEnable() {
  // Setting the toggles without notifying keeps showing the panel from calling the listeners and
  // writing the preferences again.
  if (fastGameToggle) fastGameToggle->SetIsOnWithoutNotify(ComfortSettings::GameSpeed() > 1.f);
  if (reducedMotionToggle) reducedMotionToggle->SetIsOnWithoutNotify(ComfortSettings::ReducedMotion());
  if (largeTextToggle) largeTextToggle->SetIsOnWithoutNotify(ComfortSettings::LargeText());
  if (leftHandedToggle) leftHandedToggle->SetIsOnWithoutNotify(ComfortSettings::LeftHandedHud());
}

void LeftHandedHud::OnCreate() {
  // Mirroring a second time would undo the first, hence the flag.
  if (mirrored || !ComfortSettings::LeftHandedHud()) return;
  mirrored = true;
  for (Ref<GameObject>& group : groups)
    if (GameObject* g = group.get())
      for (GameObject* child : g->children()) ComfortMirror(*child);
}

void CameraCrossFade::LateUpdate() {
  Image* image = gameObject().GetComponent<Image>();
  CameraBrain* brain = CameraBrain::Current();
  if (!image || !brain) return;
  const void* now = brain->activeCamera();
  // The first camera seen starts no fade, as there is nothing to fade from.
  if (lastCamera_ && now && now != lastCamera_ && ComfortSettings::ReducedMotion()) left_ = fadeSeconds;
  lastCamera_ = now;
  // Unscaled: the fade finishes even when the cut comes with a pause.
  left_ = std::max(0.f, left_ - Time::unscaledDeltaTime());
  // Alpha falls linearly: with fadeSeconds 0.5 and 0.25 left it is 0.5.
  image->color.a = fadeSeconds > 0.f ? left_ / fadeSeconds : 0.f;
}

HP_COMPONENT(ComfortSettings);
HP_COMPONENT(ComfortSettingsPanel);
HP_COMPONENT(LeftHandedHud);
HP_COMPONENT(CameraCrossFade);

}  // namespace hp
