// A level's own sky and sun, put back when the level goes off.
#include "game/decor/level_look.h"

namespace hp {

// While enabled, this swaps the main camera's background and the sun's rotation, colour and
// intensity for the level's own. Each old value is saved just before it is overwritten, and
// OnDisable writes them back.
void LevelLook::OnEnable() {
  Camera* cam = Camera::main();
  if (!cam) return;
  applied_ = true;
  oldSky_ = cam->background;
  cam->background = sky;
  if (GameObject* s = sun.get()) {
    oldSunRotation_ = s->transform().eulerAngles();
    s->transform().SetEulerAngles(sunRotation);
    if (Light* l = s->GetComponent<Light>()) {
      oldSunColor_ = l->color;
      oldSunIntensity_ = l->intensity;
      l->color = sunColor;
      l->intensity = sunIntensity;
    }
  }
}

void LevelLook::OnDisable() {
  // Without a main camera OnEnable saves nothing, so restoring then would write the fields'
  // initial values over the scene's.
  if (!applied_) return;
  applied_ = false;
  if (Camera* cam = Camera::main()) cam->background = oldSky_;
  if (GameObject* s = sun.get()) {
    s->transform().SetEulerAngles(oldSunRotation_);
    if (Light* l = s->GetComponent<Light>()) {
      l->color = oldSunColor_;
      l->intensity = oldSunIntensity_;
    }
  }
}

HP_COMPONENT(LevelLook);

}  // namespace hp
