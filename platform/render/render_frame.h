// What one frame draws, collected from the world without any device: the camera, the lights,
// the sky, the fog veil and a flat list of meshes with their resolved materials and world
// matrices. Backends draw a RenderFrame and know nothing of scene objects.
#pragma once
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/render/material_library.h"
#include "platform/render/mesh.h"

namespace hp {

class World;
class GameObject;

struct RenderItem {
  std::string mesh;  // a built-in mesh name
  int slot = 0;      // the mesh's material slot this item draws (MeshData::SlotRange)
  bool castsShadow = true;
  glm::mat4 model{1.f};
  ResolvedMaterial material;
  glm::vec3 boundsMin{0.f}, boundsMax{0.f};  // world-space box around the mesh
  const GameObject* object = nullptr;        // for tests and diagnostics; valid during the frame only
};

struct RenderBillboard {
  glm::vec3 position{0.f};
  float size = 0.5f;
  ResolvedMaterial material;
};

struct RenderLight {
  glm::vec3 direction{0.f, -1.f, 0.f};  // directional: where the light travels
  glm::vec3 position{0.f};              // point
  glm::vec3 color{1.f};                 // colour times intensity
  float range = 10.f;
};

struct RenderFrame {
  int width = 1, height = 1;  // pixels
  bool hasCamera = false;
  glm::mat4 view{1.f}, projection{1.f};
  glm::vec3 cameraPosition{0.f};
  glm::vec3 skyTop{0.36f, 0.6f, 0.92f}, skyHorizon{0.86f, 0.92f, 0.98f};
  glm::vec3 ambientSky{0.5f}, ambientGround{0.3f};
  bool hasSun = false;
  RenderLight sun;                       // the first directional light: casts the shadows
  std::vector<RenderLight> directional;  // the others (the extra light of level set-up)
  std::vector<RenderLight> points;       // the closest few to the camera's target
  bool fog = false;
  float fogHeight = 1.f;
  glm::vec3 fogColor{1.f};
  std::vector<RenderItem> items;  // opaque first, in scene order, then transparent ones far to near
  std::size_t opaqueCount = 0;
  std::vector<RenderBillboard> billboards;
  glm::vec3 sceneMin{0.f}, sceneMax{0.f};  // around every opaque item: what the shadows must cover
};

constexpr int kMaxPointLights = 4;

// Collects the frame for the world's active scene and persistent objects, seen by
// Camera::main() on a screen of `width` x `height` pixels.
RenderFrame CollectRenderFrame(const World& world, const MaterialLibrary& materials, int width, int height);

}  // namespace hp
