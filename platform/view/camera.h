// The view onto the scene: the camera component and the ray under a screen point. Input picks
// with it, the renderer draws through it and the camera rigs move it, so it sits below all three.
#pragma once
#include <glm/glm.hpp>

#include "platform/scene/object.h"

namespace hp {

struct Ray {
  glm::vec3 origin{0.f};
  glm::vec3 direction{0.f, 0.f, 1.f};  // unit length
  glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

// A perspective camera looking along its object's forward (+z). Screen positions are pixels
// from the top left (see Screen).
class Camera : public Behaviour {
 public:
  // The camera on the object tagged "MainCamera", else the first active camera.
  static Camera* main();

  glm::mat4 ViewMatrix() const;
  glm::mat4 ProjectionMatrix() const;
  // x, y in pixels; z the distance in front of the camera along its forward.
  glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
  // The point `screen.z` in front of the camera under the pixel; at depth 0 the camera's position.
  glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
  Ray ScreenPointToRay(const glm::vec2& screen) const;

  float fieldOfView = 60.f;  // vertical, degrees
  // The narrowest screen (width / height) whose width the view keeps: on a narrower one the
  // vertical field of view opens up so that the sides stay in, and more shows above and below.
  // 0: the field of view is vertical whatever the screen.
  float fitAspect = 0.f;
  // The vertical field of view, in degrees, on a screen of that aspect (width / height).
  float FieldOfViewFor(float aspect) const { return FieldOfViewFor(aspect, fieldOfView); }
  // The same for a lens of `lensFieldOfView` degrees: what this camera would show with it.
  float FieldOfViewFor(float aspect, float lensFieldOfView) const;
  float nearClip = 0.1f;
  float farClip = 200.f;
  glm::vec4 background{0.55f, 0.75f, 0.95f, 1.f};
  static void Describe(ClassInfo<Camera>& c) {
    c.Field("fieldOfView", &Camera::fieldOfView);
    c.Field("fitAspect", &Camera::fitAspect);
    c.Field("nearClip", &Camera::nearClip);
    c.Field("farClip", &Camera::farClip);
    c.Field("background", &Camera::background);
  }
};

}  // namespace hp
