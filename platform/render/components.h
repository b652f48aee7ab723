// Render-side components as data: materials and renderers, cameras with their fog image effect,
// lights. The GL backend draws them; headless runs only keep their values.
#pragma once
#include <glm/glm.hpp>
#include <map>
#include <string>
#include <vector>

#include "platform/scene/object.h"

namespace hp {

// Shader properties are named as the shaders name them ("_TimeOffs", "_Emission").
struct Material {
  std::string name;
  glm::vec4 color{1.f};
  std::string mainTexture;
  glm::vec2 mainTextureOffset{0.f};
  std::map<std::string, float> floats;
  std::map<std::string, glm::vec4> colors;

  void SetFloat(const std::string& property, float value) { floats[property] = value; }
  float GetFloat(const std::string& property) const {
    auto it = floats.find(property);
    return it == floats.end() ? 0.f : it->second;
  }
  void SetColor(const std::string& property, const glm::vec4& value) { colors[property] = value; }
  glm::vec4 GetColor(const std::string& property) const {
    auto it = colors.find(property);
    return it == colors.end() ? glm::vec4(0.f) : it->second;
  }

  static void Describe(ClassInfo<Material>& c) {
    c.Field("name", &Material::name);
    c.Field("color", &Material::color);
    c.Field("mainTexture", &Material::mainTexture);
    c.Field("mainTextureOffset", &Material::mainTextureOffset);
    c.Field("floats", &Material::floats);
    c.Field("colors", &Material::colors);
  }
};

class MeshRenderer : public Behaviour {
 public:
  std::string mesh = "box";
  std::vector<Material> materials{Material{}};
  static void Describe(ClassInfo<MeshRenderer>& c) {
    c.Field("mesh", &MeshRenderer::mesh);
    c.Field("materials", &MeshRenderer::materials);
  }
};

// A renderer whose model is animated by its avatar (characters).
class SkinnedMeshRenderer : public MeshRenderer {
 public:
  static void Describe(ClassInfo<SkinnedMeshRenderer>& c) { c.Base<MeshRenderer>(); }
};

// A picture that always faces the camera, centred on its object: the think bubble's item
// picture, sparkles. Its first material gives the picture (main texture) and the colour.
class ParticleRenderer : public Behaviour {
 public:
  std::vector<Material> materials{Material{}};
  float size = 0.6f;  // world units across, times the object's largest scale
  static void Describe(ClassInfo<ParticleRenderer>& c) {
    c.Field("materials", &ParticleRenderer::materials);
    c.Field("size", &ParticleRenderer::size);
  }
};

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
  float FieldOfViewFor(float aspect) const;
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

// The camera's fog image effect: a veil over the scene up to `height`, on while enabled.
class FogEffect : public Behaviour {
 public:
  float height = 1.f;
  glm::vec4 color{1.f, 1.f, 1.f, 1.f};
  static void Describe(ClassInfo<FogEffect>& c) {
    c.Field("height", &FogEffect::height);
    c.Field("color", &FogEffect::color);
  }
};

class Light : public Behaviour {
 public:
  std::string kind = "directional";  // "directional" or "point"
  glm::vec4 color{1.f};
  float intensity = 1.f;
  float range = 10.f;
  static void Describe(ClassInfo<Light>& c) {
    c.Field("kind", &Light::kind);
    c.Field("color", &Light::color);
    c.Field("intensity", &Light::intensity);
    c.Field("range", &Light::range);
  }
};

}  // namespace hp
