// Virtual cameras: poses that the camera brain (camera_brain.h) puts the main camera at. A fixed
// `VirtualCamera` stands where its object stands; a `FreeLookCamera` orbits a target on three
// stacked orbits chosen by its vertical axis, turned by its horizontal axis, with a noise channel
// per orbit for shakes. Everything here is deterministic, so sim runs reproduce to the bit.
#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>

#include "platform/camera/framing.h"
#include "platform/scene/object.h"

namespace hp {

// Where a camera is and what it sees.
struct CameraPose {
  glm::vec3 position{0.f};
  glm::quat rotation{1.f, 0.f, 0.f, 0.f};
  float fieldOfView = 60.f;
};

// The rotation whose forward (+z) points along `direction`, with `up` as near to up as it can be.
// A zero direction gives the identity; a direction along `up` falls back to world forward as up.
glm::quat LookRotation(const glm::vec3& direction, const glm::vec3& up = glm::vec3(0.f, 1.f, 0.f));

// The blend of two poses by t in [0, 1]: positions and fields of view linearly, rotations along
// the shortest arc.
CameraPose BlendPoses(const CameraPose& a, const CameraPose& b, float t);

// Base of every virtual camera. While live it is a candidate of the brain: the highest
// `priority` wins, and among equals the one activated last.
class VirtualCameraBase : public Behaviour {
 public:
  int priority = 10;

  void OnEnable() override;
  void OnDisable() override;

  // Advances what the camera does by itself (axis input, noise) by `deltaTime` seconds. `shown`:
  // the brain is showing this camera this frame; only a shown camera reads axis input.
  virtual void UpdateCamera(float deltaTime, bool shown) = 0;
  virtual CameraPose Pose() const = 0;
};

// A camera that stands where its object stands, looking along the object's forward, or at
// `lookAt` when that is set. Framed (`framing` on and a box given), it keeps that direction but
// stands wherever the box fills the screen.
class VirtualCamera : public VirtualCameraBase {
 public:
  Ref<GameObject> lookAt;
  float fieldOfView = 50.f;
  CameraFraming framing;

  void UpdateCamera(float, bool) override {}
  CameraPose Pose() const override;

  // What a framed camera fits to the screen; set by code (the level's diorama), not scene data.
  void SetFrameBox(const FrameBox& box) {
    frameBox_ = box;
    ++frameBoxVersion_;
  }
  const FrameBox& frameBox() const { return frameBox_; }

  static void Describe(ClassInfo<VirtualCamera>& c) {
    c.Field<int>("priority", &VirtualCamera::priority);
    c.Field("lookAt", &VirtualCamera::lookAt);
    c.Field("fieldOfView", &VirtualCamera::fieldOfView);
    c.Field("framing", &VirtualCamera::framing);
  }

 private:
  FrameBox frameBox_;
  std::uint64_t frameBoxVersion_ = 0;
  mutable FrameFit fit_;
};

// Camera noise of one orbit: a smooth deterministic wobble of position (camera-local units) and
// rotation (degrees about the camera's own axes). The profile is scene data; the gains are what
// code turns up and down (a shake).
struct CameraNoise {
  float amplitudeGain = 0.f;
  float frequencyGain = 1.f;
  glm::vec3 positionAmplitude{0.05f, 0.05f, 0.f};
  glm::vec3 rotationAmplitude{0.6f, 0.6f, 0.3f};
  float frequency = 1.f;  // wobbles per second at a frequency gain of 1

  // Moves the noise on by `deltaTime` seconds; `seed` sets this channel apart from the others.
  void Advance(float deltaTime, float seed);
  glm::vec3 positionOffset() const { return positionOffset_; }
  glm::vec3 rotationOffset() const { return rotationOffset_; }

  static void Describe(ClassInfo<CameraNoise>& c) {
    c.Field("amplitudeGain", &CameraNoise::amplitudeGain);
    c.Field("frequencyGain", &CameraNoise::frequencyGain);
    c.Field("positionAmplitude", &CameraNoise::positionAmplitude);
    c.Field("rotationAmplitude", &CameraNoise::rotationAmplitude);
    c.Field("frequency", &CameraNoise::frequency);
  }

 private:
  double time_ = 0.0;
  glm::vec3 positionOffset_{0.f};
  glm::vec3 rotationOffset_{0.f};
};

// One of the three orbits: its height over the target and its radius around it.
struct CameraOrbit {
  float height = 2.5f;
  float radius = 3.f;
  CameraNoise noise;

  static void Describe(ClassInfo<CameraOrbit>& c) {
    c.Field("height", &CameraOrbit::height);
    c.Field("radius", &CameraOrbit::radius);
    c.Field("noise", &CameraOrbit::noise);
  }
};

// An axis of a rig: its value and how input moves it. Input comes from the rigs' axis-input
// provider (camera_brain.h) under `inputAxisName`; each read adds input × `gain` (negated when
// `invert`). A wrapping axis runs round from `maxValue` to `minValue`; another stops at the ends.
struct CameraAxis {
  float value = 0.f;
  std::string inputAxisName;
  float gain = 1.f;
  bool invert = false;
  float minValue = 0.f;
  float maxValue = 1.f;
  bool wrap = false;

  void Apply(float input);
  static void Describe(ClassInfo<CameraAxis>& c) {
    c.Field("value", &CameraAxis::value);
    c.Field("inputAxisName", &CameraAxis::inputAxisName);
    c.Field("gain", &CameraAxis::gain);
    c.Field("invert", &CameraAxis::invert);
    c.Field("minValue", &CameraAxis::minValue);
    c.Field("maxValue", &CameraAxis::maxValue);
    c.Field("wrap", &CameraAxis::wrap);
  }
};

// The free-look rig. The horizontal axis is the heading in degrees around the target (0: behind
// it, looking along +z); the vertical axis runs from 0 (bottom orbit) through 0.5 (middle) to 1
// (top), blending height, radius and noise of the two orbits it lies between. Framed (`framing`
// on and a box given), the orbits give only the angle of the view: the rig looks at the box from
// that angle and stands wherever the box fills the screen, so a level frames itself on any screen.
class FreeLookCamera : public VirtualCameraBase {
 public:
  static constexpr int kTopRig = 0, kMiddleRig = 1, kBottomRig = 2;

  Ref<GameObject> follow;  // orbit centre; left empty, the rig's own object
  Ref<GameObject> lookAt;  // left empty, the orbit centre
  float fieldOfView = 50.f;
  CameraOrbit topRig{4.5f, 1.75f, {}};
  CameraOrbit middleRig{2.5f, 3.f, {}};
  CameraOrbit bottomRig{0.4f, 1.3f, {}};
  CameraAxis xAxis{0.f, "Mouse X", 30.f, false, -180.f, 180.f, true};
  CameraAxis yAxis{0.5f, "Mouse Y", 0.1f, false, 0.f, 1.f, false};
  CameraFraming framing;

  // Sub-rigs by index: 0 top, 1 middle, 2 bottom; null for any other index.
  CameraOrbit* Rig(int index);
  CameraNoise* Noise(int index) {
    CameraOrbit* r = Rig(index);
    return r ? &r->noise : nullptr;
  }
  // The weights of the top, middle and bottom orbits at the current vertical value (sum 1).
  glm::vec3 RigWeights() const;
  glm::vec3 OrbitCentre() const;
  void SetFrameBox(const FrameBox& box) {
    frameBox_ = box;
    ++frameBoxVersion_;
  }
  const FrameBox& frameBox() const { return frameBox_; }
  bool framed() const { return framing.enabled && !frameBox_.empty; }

  void UpdateCamera(float deltaTime, bool shown) override;
  CameraPose Pose() const override;

  static void Describe(ClassInfo<FreeLookCamera>& c) {
    c.Field<int>("priority", &FreeLookCamera::priority);
    c.Field("follow", &FreeLookCamera::follow);
    c.Field("lookAt", &FreeLookCamera::lookAt);
    c.Field("fieldOfView", &FreeLookCamera::fieldOfView);
    c.Field("topRig", &FreeLookCamera::topRig);
    c.Field("middleRig", &FreeLookCamera::middleRig);
    c.Field("bottomRig", &FreeLookCamera::bottomRig);
    c.Field("xAxis", &FreeLookCamera::xAxis);
    c.Field("yAxis", &FreeLookCamera::yAxis);
    c.Field("framing", &FreeLookCamera::framing);
  }

 private:
  FrameBox frameBox_;
  std::uint64_t frameBoxVersion_ = 0;
  mutable FrameFit fit_;
};

}  // namespace hp
