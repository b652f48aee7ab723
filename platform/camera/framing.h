// Framing: where a camera that looks a given way must stand so that a box of the world fills the
// screen, whatever its shape, with margins kept clear for the HUD. The rigs use it to fit a level's
// diorama to a phone held upright, a tablet or a landscape window alike.
#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "platform/scene/object.h"

namespace hp {

// What a camera frames: the points that must be in the picture (the corners of what a level is
// built of) and the axis-aligned box round them; empty until something is added. The points, not
// the box, are fitted, so that the empty corners of a box round an L-shaped level take no room.
struct FrameBox {
  glm::vec3 min{0.f};
  glm::vec3 max{0.f};
  bool empty = true;
  std::vector<glm::vec3> points;

  void Add(const glm::vec3& point);
  void Add(const FrameBox& other);
  // The eight corners of the box from `lo` to `hi`.
  void AddBox(const glm::vec3& lo, const glm::vec3& hi);
  glm::vec3 center() const { return (min + max) * 0.5f; }
};

// What a framed camera keeps clear and the lens it is framed for. Margins are in the units of the
// UI's reference screen (`referenceScreen`, laid out the way a Canvas is: scaled so that it fits
// the screen), so they follow the HUD on every screen shape.
struct CameraFraming {
  bool enabled = false;
  // The lens the fit is made for. A rig's own field of view may move away from it (a zoom): the
  // diorama then shows larger or smaller than fitted, as a zoom should.
  float fieldOfView = 50.f;
  glm::vec4 margins{60.f, 250.f, 60.f, 250.f};  // left, top, right, bottom
  glm::vec2 referenceScreen{1080.f, 1920.f};

  static void Describe(ClassInfo<CameraFraming>& c) {
    c.Field("enabled", &CameraFraming::enabled);
    c.Field("fieldOfView", &CameraFraming::fieldOfView);
    c.Field("margins", &CameraFraming::margins);
    c.Field("referenceScreen", &CameraFraming::referenceScreen);
  }
};

// The margins of `framing` as fractions of a screen of `width` × `height` pixels (left, top,
// right, bottom), each kept below a third so that some picture always remains.
glm::vec4 FrameMarginFractions(const CameraFraming& framing, int width, int height);

// The camera position, for a camera turned by `rotation` (looking along its +z, +y up, as the
// renderer's view is) with a vertical field of view of `fieldOfView` degrees on a screen of
// `aspect` (width / height), nearest to the box at which all the points of `box` project
// inside the screen less `marginFractions` (left, top, right, bottom). The axis that has room to
// spare is centred in the space left. An empty box gives its centre.
glm::vec3 FramePosition(const FrameBox& box, const glm::quat& rotation, float fieldOfView, float aspect,
                        const glm::vec4& marginFractions);

// One camera's last fit. A fit walks every point of the box some eighty times, and a framed
// camera asks for one every frame though its box, turn and lens mostly stay as they were: the
// same question gets the same answer without the walk. `boxVersion` names the box's contents
// (the camera counts its SetFrameBox calls).
class FrameFit {
 public:
  glm::vec3 Position(const FrameBox& box, std::uint64_t boxVersion, const glm::quat& rotation, float fieldOfView,
                     float aspect, const glm::vec4& marginFractions);

 private:
  bool valid_ = false;
  std::uint64_t boxVersion_ = 0;
  glm::quat rotation_{1.f, 0.f, 0.f, 0.f};
  float fieldOfView_ = 0.f, aspect_ = 0.f;
  glm::vec4 margins_{0.f};
  glm::vec3 position_{0.f};
};

}  // namespace hp
