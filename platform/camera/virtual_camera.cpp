// Virtual cameras: pose geometry, rig axes and noise, and their registration with the brain.
#include "platform/camera/virtual_camera.h"

#include <cmath>
#include <glm/gtc/noise.hpp>

#include "platform/camera/camera_brain.h"
#include "platform/core/runtime.h"
#include "platform/core/screen.h"
#include "platform/view/camera.h"

namespace hp {

// Turns camera settings into poses: a position, a rotation and a field of view. An unframed camera
// stands at its own object or on an orbit, while a framed one keeps only its viewing direction and
// gets its position from the fit. Enabling and disabling a camera reports it to the brain. For the
// free-look rig, `UpdateCamera` moves the axes and noise forward, and `Pose` then blends the three
// orbits from that state without changing it, apart from the cached fit.
glm::quat LookRotation(const glm::vec3& direction, const glm::vec3& up) {
  if (glm::length(direction) < 1e-6f) return glm::quat(1.f, 0.f, 0.f, 0.f);
  const glm::vec3 f = glm::normalize(direction);
  glm::vec3 r = glm::cross(up, f);
  // Parallel vectors have a zero cross product, which can't be normalized. Looking straight down,
  // f = (0, -1, 0), this gives r = (1, 0, 0) and u = (0, 0, 1), so world +z is at the top of the
  // picture.
  if (glm::length(r) < 1e-6f) r = glm::cross(glm::vec3(0.f, 0.f, 1.f), f);
  r = glm::normalize(r);
  const glm::vec3 u = glm::cross(f, r);
  return glm::normalize(glm::quat_cast(glm::mat3(r, u, f)));
}

CameraPose BlendPoses(const CameraPose& a, const CameraPose& b, float t) {
  // Clamping stops a `t` outside the range from carrying the position or lens past either pose.
  t = glm::clamp(t, 0.f, 1.f);
  CameraPose out;
  out.position = glm::mix(a.position, b.position, t);
  out.rotation = glm::normalize(glm::slerp(a.rotation, b.rotation, t));
  out.fieldOfView = a.fieldOfView + (b.fieldOfView - a.fieldOfView) * t;
  return out;
}

namespace {

// Where a framed camera turned by `rotation` stands: the fit is made with the lens the main camera
// would really use on this screen (a narrow phone may open its vertical field of view).
glm::vec3 FramedPosition(const CameraFraming& framing, const FrameBox& box, std::uint64_t boxVersion,
                         const glm::quat& rotation, FrameFit& fit) {
  const int w = Screen::width(), h = Screen::height();
  const float aspect = static_cast<float>(w) / static_cast<float>(h);
  const Camera* main = Camera::main();
  const float fov = main ? main->FieldOfViewFor(aspect, framing.fieldOfView) : framing.fieldOfView;
  return fit.Position(box, boxVersion, rotation, fov, aspect, FrameMarginFractions(framing, w, h));
}

}  // namespace

// ---- VirtualCameraBase ----------------------------------------------------------------------

void VirtualCameraBase::OnEnable() {
  if (CameraBrain* brain = CameraBrain::Current()) brain->CameraActivated(*this);
}

void VirtualCameraBase::OnDisable() {
  // The brain may already be gone while the engine shuts down; it is not made again for that.
  Runtime* engine = Runtime::CurrentOrNull();
  if (CameraBrain* brain = engine ? engine->FindModule<CameraBrain>() : nullptr) brain->CameraDeactivated(*this);
}

// ---- VirtualCamera --------------------------------------------------------------------------

CameraPose VirtualCamera::Pose() const {
  CameraPose p;
  p.position = transform().position();
  // The direction is taken from the object's own position, before framing replaces it. The fit
  // needs a finished rotation, so this must come first.
  p.rotation = lookAt ? LookRotation(lookAt->transform().position() - p.position) : transform().rotation();
  if (framing.enabled && !frameBox_.empty)
    p.position = FramedPosition(framing, frameBox_, frameBoxVersion_, p.rotation, fit_);
  p.fieldOfView = fieldOfView;
  return p;
}

// ---- CameraNoise, CameraAxis ----------------------------------------------------------------

void CameraNoise::Advance(float deltaTime, float seed) {
  // Perlin noise repeats every 289 units; wrapping keeps float precision over long runs.
  time_ = std::fmod(time_ + static_cast<double>(deltaTime) * frequency * frequencyGain, 289.0);
  // `fmod` keeps the sign of its first argument, so a negative step can leave the time below zero:
  // -1 becomes 288.
  if (time_ < 0.0) time_ += 289.0;
  // Turned down to nothing (as it is but for a shake) it moves nothing: no noise to sample.
  if (amplitudeGain == 0.f) {
    // Clearing the offsets matters, because otherwise the last wobble would stay in the pose after
    // the gain drops to zero. The time has already moved on by then.
    positionOffset_ = rotationOffset_ = glm::vec3(0.f);
    return;
  }
  const float t = static_cast<float>(time_);
  // Each axis reads its own row of the 2D noise, so the six values don't move in step: with seed
  // 11, axis 0 reads row 11.37 and axis 1 row 18.68.
  auto sample = [t, seed](int axis) {
    return glm::perlin(glm::vec2(t, seed + 7.31f * static_cast<float>(axis) + 0.37f));
  };
  const glm::vec3 n{sample(0), sample(1), sample(2)};
  const glm::vec3 m{sample(3), sample(4), sample(5)};
  positionOffset_ = positionAmplitude * n * amplitudeGain;
  rotationOffset_ = rotationAmplitude * m * amplitudeGain;
}

void CameraAxis::Apply(float input) {
  value += (invert ? -input : input) * gain;
  // A NaN would survive every later addition, so a non-finite value restarts at the minimum.
  if (!std::isfinite(value)) value = minValue;
  if (wrap) {
    const float range = maxValue - minValue;
    // An empty or reversed range leaves the value unwrapped, since `fmod` by zero gives NaN.
    if (range > 0.f) {
      // With a range of -180 to 180, 190 becomes 370 mod 360 = 10 and ends at -170. For -190 the
      // remainder is -10, raised to 350, ending at 170. Exactly 180 comes out as -180.
      value = std::fmod(value - minValue, range);
      if (value < 0.f) value += range;
      value += minValue;
    }
  } else {
    value = glm::min(glm::max(value, minValue), maxValue);
  }
}

// ---- FreeLookCamera -------------------------------------------------------------------------

CameraOrbit* FreeLookCamera::Rig(int index) {
  switch (index) {
    case kTopRig:
      return &topRig;
    case kMiddleRig:
      return &middleRig;
    case kBottomRig:
      return &bottomRig;
    default:
      return nullptr;
  }
}

glm::vec3 FreeLookCamera::RigWeights() const {
  // `value` is a public field and may be set to NaN, which a clamp doesn't remove; the middle
  // orbit stands in for it.
  const float v = glm::clamp(std::isfinite(yAxis.value) ? yAxis.value : 0.5f, 0.f, 1.f);
  // At 0.75, t is 0.5 and the top and middle orbits share the weight equally; at 0.25 the middle
  // and bottom do. Both branches meet at (0, 1, 0) for 0.5, so crossing the middle causes no jump.
  if (v >= 0.5f) {
    const float t = (v - 0.5f) * 2.f;
    return {t, 1.f - t, 0.f};
  }
  const float t = v * 2.f;
  return {0.f, t, 1.f - t};
}

glm::vec3 FreeLookCamera::OrbitCentre() const {
  return follow ? follow->transform().position() : transform().position();
}

void FreeLookCamera::UpdateCamera(float deltaTime, bool shown) {
  if (shown) {
    if (CameraBrain* brain = CameraBrain::Current()) {
      xAxis.Apply(brain->ReadAxis(xAxis.inputAxisName));
      yAxis.Apply(brain->ReadAxis(yAxis.inputAxisName));
    }
  }
  // Noise runs on even while the camera is hidden. The differing seeds keep the three orbits from
  // wobbling alike.
  topRig.noise.Advance(deltaTime, 11.f);
  middleRig.noise.Advance(deltaTime, 53.f);
  bottomRig.noise.Advance(deltaTime, 97.f);
}

CameraPose FreeLookCamera::Pose() const {
  const glm::vec3 w = RigWeights();
  // With the default orbits and a vertical value of 0.75, the height is 3.5 and the radius 2.375.
  const float height = w.x * topRig.height + w.y * middleRig.height + w.z * bottomRig.height;
  const float radius = w.x * topRig.radius + w.y * middleRig.radius + w.z * bottomRig.radius;
  const glm::quat heading = glm::angleAxis(glm::radians(xAxis.value), glm::vec3(0.f, 1.f, 0.f));
  CameraPose p;
  if (framed()) {
    // The orbits say only from where the diorama is seen; the fit says how far away.
    p.rotation = LookRotation(heading * glm::vec3(0.f, -height, radius));
    p.position = FramedPosition(framing, frameBox_, frameBoxVersion_, p.rotation, fit_);
  } else {
    const glm::vec3 centre = OrbitCentre();
    // At heading 0 the camera stands on the -z side of the centre, so it looks along +z.
    p.position = centre + heading * glm::vec3(0.f, height, -radius);
    const glm::vec3 target = lookAt ? lookAt->transform().position() : centre;
    p.rotation = LookRotation(target - p.position);
  }
  // Shake is added after the fit, so the fit sees the steady rotation and its cached answer can
  // still be reused.
  const glm::vec3 shakeMove = w.x * topRig.noise.positionOffset() + w.y * middleRig.noise.positionOffset() +
                              w.z * bottomRig.noise.positionOffset();
  const glm::vec3 shakeTurn = w.x * topRig.noise.rotationOffset() + w.y * middleRig.noise.rotationOffset() +
                              w.z * bottomRig.noise.rotationOffset();
  // The move uses the rotation before the shake turns it. Multiplying the turn on the right in the
  // next step makes it act about the camera's own axes.
  p.position += p.rotation * shakeMove;
  p.rotation = glm::normalize(p.rotation * glm::quat(glm::radians(shakeTurn)));
  p.fieldOfView = fieldOfView;
  return p;
}

HP_COMPONENT(VirtualCamera);
HP_COMPONENT(FreeLookCamera);

}  // namespace hp
