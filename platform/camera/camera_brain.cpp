// The camera brain: choice of the live virtual camera, blends, and the rigs' axis input.
#include "platform/camera/camera_brain.h"

#include <algorithm>

#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/view/camera.h"

namespace hp {

CameraBrain::CameraBrain(Runtime& engine) {
  engine.AddPhaseHandler(Runtime::Phase::Cameras, Runtime::Rank::CameraBrain, [this] { Place(Time::deltaTime()); });
}

CameraBrain* CameraBrain::Current() {
  Runtime* e = Runtime::CurrentOrNull();
  return e ? &e->Module<CameraBrain>() : nullptr;
}

float CameraBrain::ReadAxis(const std::string& axisName) const {
  if (provider_) return provider_(axisName);
  return Input::GetAxis(axisName);
}

void CameraBrain::CameraActivated(VirtualCameraBase& camera) {
  CameraDeactivated(camera);
  live_.push_back({&camera, ++activations_});
}

void CameraBrain::CameraDeactivated(VirtualCameraBase& camera) {
  std::erase_if(live_, [&camera](const Candidate& c) { return c.camera.get() == &camera; });
}

VirtualCameraBase* CameraBrain::Choose() {
  std::erase_if(live_, [](const Candidate& c) {
    VirtualCameraBase* cam = c.camera.get();
    return !cam || !cam->isActiveAndEnabled();
  });
  const Candidate* best = nullptr;
  for (const Candidate& c : live_) {
    const int p = c.camera->priority;
    if (!best || p > best->camera->priority || (p == best->camera->priority && c.activation > best->activation))
      best = &c;
  }
  return best ? best->camera.get() : nullptr;
}

void CameraBrain::Place(float deltaTime) {
  VirtualCameraBase* best = Choose();
  Camera* main = Camera::main();
  if (!best) {
    active_ = nullptr;
    return;
  }
  // Hidden cameras keep their noise going but take no input: a swipe is for the view on screen.
  std::vector<Ref<VirtualCameraBase>> cameras;
  for (const Candidate& c : live_) cameras.push_back(c.camera);
  for (auto& ref : cameras)
    if (VirtualCameraBase* cam = ref.get()) cam->UpdateCamera(deltaTime, cam == best);

  if (best != active_.get()) {
    active_ = best;
    // A blend starts from wherever the main camera is now, mid-blend included. A main camera the
    // brain has not placed before (a new scene) is cut to at once.
    if (main && placed_.get() == main && defaultBlend > 0.f) {
      blendFrom_.position = main->transform().position();
      blendFrom_.rotation = main->transform().rotation();
      blendFrom_.fieldOfView = main->fieldOfView;
      blendElapsed_ = 0.f;
      blendDuration_ = defaultBlend;
    } else {
      blendElapsed_ = blendDuration_ = 0.f;
    }
  }
  const CameraPose target = best->Pose();
  if (blending()) {
    blendElapsed_ = std::min(blendElapsed_ + std::max(deltaTime, 0.f), blendDuration_);
    const float t = blendElapsed_ / blendDuration_;
    output_ = BlendPoses(blendFrom_, target, t * t * (3.f - 2.f * t));
  } else {
    output_ = target;
  }
  placed_ = main;
  if (!main) return;
  main->transform().SetPosition(output_.position);
  main->transform().SetRotation(output_.rotation);
  main->fieldOfView = output_.fieldOfView;
}

}  // namespace hp
