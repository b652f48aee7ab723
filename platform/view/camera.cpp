// The camera: which one is the main one, and its projections between the world and the screen.
#include "platform/view/camera.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/runtime.h"
#include "platform/core/screen.h"
#include "platform/scene/tags.h"
#include "platform/scene/world.h"

namespace hp {

Camera* Camera::main() {
  Runtime* e = Runtime::CurrentOrNull();
  if (!e) return nullptr;
  Camera* first = nullptr;
  // The kept list of live cameras: the camera is asked for several times a frame, and a walk of
  // the world to find it cost a third of a level's frame.
  for (Component* c : e->Part<World>().LiveComponents(TypeRegistry::Get<Camera>())) {
    auto* cam = static_cast<Camera*>(c);
    if (!cam->enabled()) continue;
    if (cam->gameObject().CompareTag(tags::kMainCamera)) return cam;
    if (!first) first = cam;
  }
  return first;
}

glm::mat4 Camera::ViewMatrix() const {
  glm::vec3 pos = transform().position();
  glm::quat rot = transform().rotation();
  // Left-handed, as the levels are authored: forward +z, right +x, up +y.
  return glm::lookAtLH(pos, pos + rot * glm::vec3(0, 0, 1), rot * glm::vec3(0, 1, 0));
}

float Camera::FieldOfViewFor(float aspect) const {
  if (!(fitAspect > 0.f) || !(aspect > 0.f) || aspect >= fitAspect) return fieldOfView;
  const float half = glm::radians(fieldOfView) * 0.5f;
  return glm::degrees(2.f * std::atan(std::tan(half) * fitAspect / aspect));
}

glm::mat4 Camera::ProjectionMatrix() const {
  float aspect = static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
  return glm::perspectiveLH_NO(glm::radians(FieldOfViewFor(aspect)), aspect, nearClip, farClip);
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
  glm::vec4 clip = ProjectionMatrix() * ViewMatrix() * glm::vec4(world, 1.f);
  float depth = glm::dot(world - transform().position(), transform().forward());
  if (std::abs(clip.w) < 1e-6f) return {0.f, 0.f, depth};
  glm::vec3 ndc = glm::vec3(clip) / clip.w;
  return {(ndc.x * 0.5f + 0.5f) * static_cast<float>(Screen::width()),
          (0.5f - ndc.y * 0.5f) * static_cast<float>(Screen::height()), depth};
}

Ray Camera::ScreenPointToRay(const glm::vec2& screen) const {
  float nx = screen.x / static_cast<float>(Screen::width()) * 2.f - 1.f;
  float ny = 1.f - screen.y / static_cast<float>(Screen::height()) * 2.f;
  glm::mat4 inv = glm::inverse(ProjectionMatrix() * ViewMatrix());
  glm::vec4 a = inv * glm::vec4(nx, ny, -1.f, 1.f);
  glm::vec4 b = inv * glm::vec4(nx, ny, 1.f, 1.f);
  glm::vec3 pa = glm::vec3(a) / a.w, pb = glm::vec3(b) / b.w;
  return Ray{transform().position(), glm::normalize(pb - pa)};
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
  Ray r = ScreenPointToRay({screen.x, screen.y});
  float along = glm::dot(r.direction, transform().forward());
  return r.origin + r.direction * (along > 1e-6f ? screen.z / along : 0.f);
}

HP_COMPONENT(Camera);

}  // namespace hp
