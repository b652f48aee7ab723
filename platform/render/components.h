// Render-side components as data: materials and renderers, the camera's fog image effect,
// lights (the camera itself is in platform/view/camera.h). The GL backend draws them; headless runs only keep their
// values.
#pragma once
#include <glm/glm.hpp>
#include <map>
#include <string>
#include <vector>

#include "platform/scene/object.h"
#include "platform/view/camera.h"

namespace hp {

// Shader properties are named as the shaders name them ("_TimeOffs", "_Emission").
struct Material {
  std::string name;
  glm::vec4 color{1.f};
  std::string mainTexture;
  glm::vec2 mainTextureOffset{0.f};
  glm::vec2 mainTextureScale{1.f};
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
    c.Field("mainTextureScale", &Material::mainTextureScale);
    c.Field("floats", &Material::floats);
    c.Field("colors", &Material::colors);
  }
};

// Material i draws the mesh's slot i (most meshes have one; "pond" and "crystal" have several).
// A mesh slot without a material of its own takes the last one.
class MeshRenderer : public Behaviour {
 public:
  std::string mesh = "box";
  std::vector<Material> materials{Material{}};
  // Marks and trims laid on a piece leave the sun's shadow to the piece they sit on.
  bool castShadows = true;
  static void Describe(ClassInfo<MeshRenderer>& c) {
    c.Field("mesh", &MeshRenderer::mesh);
    c.Field("materials", &MeshRenderer::materials);
    c.Field("castShadows", &MeshRenderer::castShadows);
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
