// Framing: the fit of a box to the screen for a camera of a given rotation and lens.
#include "platform/camera/framing.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hp {

void FrameBox::Add(const glm::vec3& point) {
  if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z)) return;
  points.push_back(point);
  if (empty) {
    min = max = point;
    empty = false;
    return;
  }
  min = glm::min(min, point);
  max = glm::max(max, point);
}

void FrameBox::Add(const FrameBox& other) {
  for (const glm::vec3& p : other.points) Add(p);
}

void FrameBox::AddBox(const glm::vec3& lo, const glm::vec3& hi) {
  for (int i = 0; i < 8; ++i) Add({(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z});
}

glm::vec4 FrameMarginFractions(const CameraFraming& framing, int width, int height) {
  const float w = static_cast<float>(std::max(width, 1));
  const float h = static_cast<float>(std::max(height, 1));
  const glm::vec2 ref = glm::max(framing.referenceScreen, glm::vec2(1.f));
  // The canvas rule: the reference screen is scaled to fit, so on a tall phone the UI keeps its
  // size across the width and the margins stay as many pixels as on the reference screen.
  const float scale = std::min(w / ref.x, h / ref.y);
  const glm::vec4 px = glm::max(framing.margins, glm::vec4(0.f)) * scale;
  const glm::vec4 f{px.x / w, px.y / h, px.z / w, px.w / h};
  return glm::min(f, glm::vec4(1.f / 3.f));
}

glm::vec3 FramePosition(const FrameBox& box, const glm::quat& rotation, float fieldOfView, float aspect,
                        const glm::vec4& marginFractions) {
  const glm::vec3 centre = box.center();
  if (box.empty) return centre;
  const glm::vec3 right = rotation * glm::vec3(1.f, 0.f, 0.f);
  const glm::vec3 up = rotation * glm::vec3(0.f, 1.f, 0.f);
  const glm::vec3 forward = rotation * glm::vec3(0.f, 0.f, 1.f);

  const float fov = glm::clamp(std::isfinite(fieldOfView) ? fieldOfView : 50.f, 1.f, 170.f);
  const float tanV = std::tan(glm::radians(fov) * 0.5f);
  const float tanH = tanV * (std::isfinite(aspect) && aspect > 0.f ? aspect : 1.f);
  const glm::vec4 m = glm::clamp(marginFractions, glm::vec4(0.f), glm::vec4(1.f / 3.f));
  // The tangents of the safe rectangle's four sides, as seen from the camera.
  const float tL = tanH * (1.f - 2.f * m.x), tR = tanH * (1.f - 2.f * m.z);
  const float tU = tanV * (1.f - 2.f * m.y), tD = tanV * (1.f - 2.f * m.w);

  // With the camera at centre + right·cx + up·cy − forward·d, a point at (x, y, z) in camera
  // axes sits at (x − cx, y − cy, z + d) and must keep x − cx ≤ tR (z + d) and cx − x ≤ tL (z + d):
  // cx lies in [ax − tR d, bx + tL d], which is not empty from d = (ax − bx) / (tR + tL) on. The
  // same holds upright; the nearest d that suits both axes is the fit.
  std::vector<glm::vec3> corners;
  corners.reserve(box.points.size());
  for (const glm::vec3& point : box.points) {
    const glm::vec3 p = point - centre;
    corners.push_back({glm::dot(p, right), glm::dot(p, up), glm::dot(p, forward)});
  }
  constexpr float kBig = std::numeric_limits<float>::max();
  float ax = -kBig, bx = kBig, ay = -kBig, by = kBig, nearest = -kBig;
  for (const glm::vec3& c : corners) {
    ax = std::max(ax, c.x - tR * c.z);
    bx = std::min(bx, c.x + tL * c.z);
    ay = std::max(ay, c.y - tU * c.z);
    by = std::min(by, c.y + tD * c.z);
    nearest = std::max(nearest, -c.z);
  }
  const float dx = (ax - bx) / std::max(tR + tL, 1e-4f);
  const float dy = (ay - by) / std::max(tU + tD, 1e-4f);
  // Never so near that a corner reaches the camera.
  const float d = std::max({dx, dy, nearest + 0.5f});
  // Inside its interval the offset is free; the one that leaves as much room on both sides of the
  // picture is found by halving (the picture's edges both move one way as the offset grows).
  auto centred = [&](int axis, float lo, float hi, float tPlus, float tMinus) {
    for (int i = 0; i < 40 && hi - lo > 1e-5f; ++i) {
      const float mid = 0.5f * (lo + hi);
      float most = -kBig, least = kBig;
      for (const glm::vec3& c : corners) {
        const float seen = (c[axis] - mid) / (c.z + d);
        most = std::max(most, seen);
        least = std::min(least, seen);
      }
      // Too far toward the plus side: the offset must grow.
      if (most + least > tPlus - tMinus)
        lo = mid;
      else
        hi = mid;
    }
    return 0.5f * (lo + hi);
  };
  const float cx = centred(0, ax - tR * d, bx + tL * d, tR, tL);
  const float cy = centred(1, ay - tU * d, by + tD * d, tU, tD);
  return centre + right * cx + up * cy - forward * d;
}

glm::vec3 FrameFit::Position(const FrameBox& box, std::uint64_t boxVersion, const glm::quat& rotation,
                             float fieldOfView, float aspect, const glm::vec4& marginFractions) {
  if (valid_ && boxVersion == boxVersion_ && rotation == rotation_ && fieldOfView == fieldOfView_ &&
      aspect == aspect_ && marginFractions == margins_)
    return position_;
  position_ = FramePosition(box, rotation, fieldOfView, aspect, marginFractions);
  valid_ = true;
  boxVersion_ = boxVersion;
  rotation_ = rotation;
  fieldOfView_ = fieldOfView;
  aspect_ = aspect;
  margins_ = marginFractions;
  return position_;
}

}  // namespace hp
