// The camera brain: an engine module that, after every LateUpdate, puts the main camera where the
// chosen live virtual camera says, blending over `defaultBlend` seconds when the choice changes,
// so that overview and tutorial cameras take over and hand back smoothly. It also holds the one
// axis-input provider that every rig reads its input axes through.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/camera/virtual_camera.h"
#include "platform/core/handle.h"

namespace hp {

class Camera;
class Runtime;

class CameraBrain {
 public:
  using AxisInputProvider = std::function<float(const std::string& axisName)>;

  explicit CameraBrain(Runtime& engine);

  // The brain of the running engine (made on first use); null without an engine.
  static CameraBrain* Current();

  float defaultBlend = 0.5f;  // seconds of scaled time

  // The provider replaces any installed before; an empty one means the engine's input axes.
  void SetAxisInputProvider(AxisInputProvider provider) { provider_ = std::move(provider); }
  float ReadAxis(const std::string& axisName) const;

  // The camera being shown, or blended to; null while no virtual camera is live.
  VirtualCameraBase* activeCamera() const { return active_.get(); }
  bool blending() const { return blendDuration_ > 0.f && blendElapsed_ < blendDuration_; }
  // What the brain put the main camera at this frame.
  const CameraPose& output() const { return output_; }

  // Called by virtual cameras as they become live and stop being so.
  void CameraActivated(VirtualCameraBase& camera);
  void CameraDeactivated(VirtualCameraBase& camera);

  // One step of the brain (the engine runs it in the cameras phase).
  void Place(float deltaTime);

 private:
  struct Candidate {
    Ref<VirtualCameraBase> camera;
    std::uint64_t activation = 0;
  };
  VirtualCameraBase* Choose();

  std::vector<Candidate> live_;
  std::uint64_t activations_ = 0;
  AxisInputProvider provider_;
  Ref<VirtualCameraBase> active_;
  Ref<Camera> placed_;  // the main camera the last output went to
  CameraPose output_;
  CameraPose blendFrom_;
  float blendElapsed_ = 0.f;
  float blendDuration_ = 0.f;
};

}  // namespace hp
