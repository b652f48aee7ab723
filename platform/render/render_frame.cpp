// The render-side walk over the world.
#include "platform/render/render_frame.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <string>

#include "platform/anim/pop.h"
#include "platform/render/components.h"
#include "platform/render/figures.h"
#include "platform/scene/world.h"

namespace hp {
namespace {

// Turns a world into the flat frame a backend draws. CollectRenderFrame settles the camera first,
// because the choice of point lights and the order of transparent items and billboards are
// measured from it, then gathers lights and fog. Pops are listed before the meshes, since a mesh
// or billboard takes the scale of the pop it follows. Objects that are switched off but still
// shrinking get their own walk, as the searches for active renderers leave them out.
// PushRenderItem builds each item, and GrowBoundsByMesh gives it the world box used for sorting
// and for the scene's extent.
void GrowBoundsByMesh(RenderItem& item) {
  const MeshBounds& bounds = BuiltinMeshBounds(item.mesh);
  const glm::vec3 lo = bounds.min, hi = bounds.max;
  // Starts inside out, so that the first corner replaces both ends.
  glm::vec3 wlo(1e30f), whi(-1e30f);
  for (int i = 0; i < 8; ++i) {
    // The three bits of i choose min or max per axis: i = 5 (binary 101) gives hi.x, lo.y, hi.z.
    // All eight corners are needed, because a rotation can make any of them the outermost.
    glm::vec3 corner{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
    glm::vec3 w = glm::vec3(item.model * glm::vec4(corner, 1.f));
    wlo = glm::min(wlo, w);
    whi = glm::max(whi, w);
  }
  item.boundsMin = wlo;
  item.boundsMax = whi;
}

void PushRenderItem(std::vector<RenderItem>& out, const GameObject& g, const std::string& mesh, const glm::mat4& model,
                    const ResolvedMaterial& material, int slot = 0, bool castsShadow = true) {
  RenderItem item;
  // Settled before GrowBoundsByMesh, which looks the bounds up by this name; an unknown mesh
  // becomes a box.
  item.mesh = IsBuiltinMesh(mesh) ? mesh : "box";
  item.slot = slot;
  item.castsShadow = castsShadow;
  item.model = model;
  item.material = material;
  item.object = &g;
  GrowBoundsByMesh(item);
  out.push_back(std::move(item));
}

// Objects popping in or out (PopInOut) and the scale their look has now, about their origin.
struct PopLook {
  const GameObject* object = nullptr;
  glm::mat4 scaleAbout{1.f};
  float scale = 1.f;
  bool hidden = false;  // shrinking away: drawn although inactive
};

std::vector<PopLook> PoppingLooks(const World& world) {
  std::vector<PopLook> looks;
  for (Component* c : world.FindComponents(TypeRegistry::Get<PopInOut>(), true)) {
    auto* pop = static_cast<PopInOut*>(c);
    const GameObject& g = pop->gameObject();
    const bool hidden = !g.activeInHierarchy();
    // An object that is off counts only while it shrinks away, an active one only while its pop
    // component is enabled.
    if (hidden ? !pop->ShrinkingAway() : !pop->isActiveAndEnabled()) continue;
    const float scale = pop->LookScale();
    if (!hidden && scale == 1.f) continue;  // at rest: drawn as it stands
    const glm::vec3 origin = g.transform().position();
    // Scaling about the origin reads right to left: move to zero, scale, move back. With origin x
    // = 10 and scale 0.5, a point at x = 12 becomes 2, then 1, then 11.
    glm::mat4 m = glm::translate(glm::mat4(1.f), origin);
    m = glm::scale(m, glm::vec3(scale));
    looks.push_back({&g, glm::translate(m, -origin), scale, hidden});
  }
  return looks;
}

// The pop that an active object's look follows: its own or the nearest one above it.
const PopLook* PopLookOf(const std::vector<PopLook>& looks, const GameObject& g) {
  if (looks.empty()) return nullptr;
  // Walking upwards from the object makes the nearest pop win; scales of nested pops are not
  // multiplied.
  for (const GameObject* o = &g; o; o = o->parent())
    for (const PopLook& look : looks)
      if (look.object == o) return &look;
  return nullptr;
}

// Calls `fn` for the object and every object below it that is switched on itself (the pop's
// object is off while it shrinks away, so its hierarchy is not asked).
void ForEachShownBelow(const GameObject& g, bool isRoot, const std::function<void(const GameObject&)>& fn) {
  // The root passes although it is off; below it, a child switched off itself takes its whole
  // subtree out.
  if (g.destroyed() || (!isRoot && !g.activeSelf())) return;
  fn(g);
  for (const GameObject* child : g.children()) ForEachShownBelow(*child, false, fn);
}

glm::vec3 SkyTopFrom(glm::vec3 background) { return glm::mix(background, glm::vec3(0.2f, 0.42f, 0.85f), 0.35f); }
glm::vec3 SkyHorizonFrom(glm::vec3 background) { return glm::mix(background, glm::vec3(1.f, 0.96f, 0.9f), 0.6f); }

}  // namespace

RenderFrame CollectRenderFrame(const World& world, const MaterialLibrary& lib, int width, int height) {
  RenderFrame f;
  // At least one pixel each way, so that the aspect ratio below never divides by zero.
  f.width = std::max(1, width);
  f.height = std::max(1, height);

  const TypeInfo& cameraType = TypeRegistry::Get<Camera>();
  Camera* cam = Camera::main();
  // Camera::main() reads the engine's world; a frame of another world looks for its own camera.
  if (cam && &cam->gameObject().world() != &world) cam = nullptr;
  if (!cam)
    for (Component* c : world.FindComponents(cameraType, false))
      if (static_cast<Camera*>(c)->enabled()) {
        cam = static_cast<Camera*>(c);
        break;
      }
  // Point lights are ranked by their distance to this spot, 12 units ahead of the camera; without
  // a camera it stays at the world origin.
  glm::vec3 target(0.f);
  if (cam) {
    f.hasCamera = true;
    f.view = cam->ViewMatrix();
    float aspect = static_cast<float>(f.width) / static_cast<float>(f.height);
    f.projection =
        glm::perspectiveLH_NO(glm::radians(cam->FieldOfViewFor(aspect)), aspect, cam->nearClip, cam->farClip);
    f.cameraPosition = cam->transform().position();
    target = f.cameraPosition + cam->transform().forward() * 12.f;
    glm::vec3 bg = glm::vec3(cam->background);
    f.skyTop = SkyTopFrom(bg);
    f.skyHorizon = SkyHorizonFrom(bg);
  }

  std::vector<RenderLight> points;
  for (Component* c : world.FindComponents(TypeRegistry::Get<Light>(), false)) {
    auto* light = static_cast<Light*>(c);
    if (!light->enabled() || light->intensity <= 0.f) continue;
    RenderLight l;
    l.color = glm::vec3(light->color) * light->intensity;
    l.range = light->range;
    // Any kind other than "point" is taken as directional.
    if (light->kind == "point") {
      l.position = light->transform().position();
      points.push_back(l);
    } else {
      l.direction = glm::normalize(light->transform().forward());
      if (!f.hasSun) {
        f.sun = l;
        f.hasSun = true;
      } else {
        f.directional.push_back(l);
      }
    }
  }
  // A level lights itself with a few lamps at most; the ones nearest the view win.
  std::sort(points.begin(), points.end(), [&](const RenderLight& a, const RenderLight& b) {
    return glm::distance(a.position, target) < glm::distance(b.position, target);
  });
  if (points.size() > kMaxPointLights) points.resize(kMaxPointLights);
  f.points = std::move(points);
  // The sky lights from above, the ground bounces warm light from below; both weaker under a
  // dim sun (night levels rely on their lamps).
  float sunStrength = f.hasSun ? std::min(1.f, glm::length(f.sun.color) / 1.732f) : 0.3f;
  // A white sun of intensity 1 has a colour length of about 1.732, hence strength 1 and a sky
  // factor of 0.66. Without a sun the strength is 0.3 and the factor 0.408.
  f.ambientSky = glm::mix(f.skyTop, glm::vec3(1.f), 0.45f) * (0.3f + 0.36f * sunStrength);
  f.ambientGround = glm::vec3(0.8f, 0.64f, 0.48f) * (0.22f + 0.28f * sunStrength);

  // The first enabled fog wins; later ones are ignored.
  for (Component* c : world.FindComponents(TypeRegistry::Get<FogEffect>(), false)) {
    auto* fog = static_cast<FogEffect*>(c);
    if (!fog->enabled()) continue;
    f.fog = true;
    f.fogHeight = fog->height;
    f.fogColor = glm::vec3(fog->color);
    break;
  }

  std::vector<RenderItem> opaque, transparent;
  std::vector<FigurePart> parts;
  const std::vector<PopLook> pops = PoppingLooks(world);
  auto collect = [&](const MeshRenderer& r, const PopLook* pop) {
    std::vector<RenderItem> made;
    const GameObject& g = r.gameObject();
    const auto* skinned = dynamic_cast<const SkinnedMeshRenderer*>(&r);
    // A skinned look is expanded into the parts its builder returns; with no builder set it falls
    // through and draws its own mesh like any other renderer.
    if (const Figures::Builder& build = Figures::Current(); skinned && build) {
      parts.clear();
      build(*skinned, lib, parts);
      for (const FigurePart& part : parts) PushRenderItem(made, g, part.mesh, part.model, part.material);
    } else {
      // Each slot of the mesh in its own material: the pond's three bands, the crystal's glow.
      const int slots = BuiltinMesh(IsBuiltinMesh(r.mesh) ? r.mesh : "box").slotCount();
      const glm::mat4 model = g.transform().WorldMatrix();
      for (int slot = 0; slot < slots; ++slot) {
        // Slots beyond the last material reuse it: three slots with two materials take 0, 1, 1.
        // For an empty list the subtraction wraps round, but the next line then leaves the index
        // unused.
        const std::size_t at = std::min<std::size_t>(static_cast<std::size_t>(slot), r.materials.size() - 1);
        ResolvedMaterial m = r.materials.empty() ? lib.Resolve(Material{}) : lib.Resolve(r.materials[at]);
        PushRenderItem(made, g, r.mesh, model, m, slot, r.castShadows);
      }
    }
    for (RenderItem& item : made) {
      if (item.material.dissolve >= 0.999f) continue;  // fully dissolved: nothing to see
      if (pop) {
        if (pop->scale <= 0.f) continue;
        // The pop's matrix works in world space, so it goes on the left of the model. The box was
        // made from the unscaled model and has to be computed again.
        item.model = pop->scaleAbout * item.model;
        GrowBoundsByMesh(item);
      }
      (item.material.transparent() ? transparent : opaque).push_back(std::move(item));
    }
  };
  for (Component* c : world.FindComponents(TypeRegistry::Get<MeshRenderer>(), false)) {
    auto* r = static_cast<MeshRenderer*>(c);
    if (r->enabled()) collect(*r, PopLookOf(pops, r->gameObject()));
  }
  auto billboard = [&](const ParticleRenderer& p, const PopLook* pop) {
    RenderBillboard b;
    b.position = p.transform().position();
    glm::mat4 m = p.transform().WorldMatrix();
    // The longest world axis sets the size: axis lengths 1, 3 and 2 with a size of 0.5 give 1.5.
    float scale = std::max({glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
    b.size = p.size * scale;
    if (pop) {
      if (pop->scale <= 0.f) return;
      // A billboard away from the pop's origin moves towards it as it shrinks, keeping its place
      // relative to the meshes around it.
      b.position = glm::vec3(pop->scaleAbout * glm::vec4(b.position, 1.f));
      b.size *= pop->scale;
    }
    if (b.size <= 0.f) return;  // scaled to nothing (a badge that has shrunk away)
    b.material = p.materials.empty() ? lib.Resolve(Material{}) : lib.Resolve(p.materials[0]);
    f.billboards.push_back(std::move(b));
  };
  // What has just been hidden shrinks away before it goes.
  for (const PopLook& pop : pops) {
    // Active pops are applied in the passes over active renderers, so walking them here would draw
    // their objects twice.
    if (!pop.hidden) continue;
    ForEachShownBelow(*pop.object, true, [&](const GameObject& g) {
      for (const auto& c : g.components()) {
        if (auto* r = dynamic_cast<const MeshRenderer*>(c.get()); r && r->enabled()) collect(*r, &pop);
        if (auto* p = dynamic_cast<const ParticleRenderer*>(c.get()); p && p->enabled()) billboard(*p, &pop);
      }
    });
  }
  bool first = true;
  for (const RenderItem& item : opaque) {
    // The first item sets the box outright; otherwise the zero defaults would pull the world
    // origin into it.
    f.sceneMin = first ? item.boundsMin : glm::min(f.sceneMin, item.boundsMin);
    f.sceneMax = first ? item.boundsMax : glm::max(f.sceneMax, item.boundsMax);
    first = false;
  }
  glm::vec3 eye = f.cameraPosition;
  // Farthest first by box centre, so that nearer surfaces blend over those behind. The sort is
  // stable because slots of one mesh share a box and tie; they keep their slot order.
  std::stable_sort(transparent.begin(), transparent.end(), [&](const RenderItem& a, const RenderItem& b) {
    return glm::distance(eye, (a.boundsMin + a.boundsMax) * 0.5f) >
           glm::distance(eye, (b.boundsMin + b.boundsMax) * 0.5f);
  });
  // Read before the move below gives the vector away; it is also the index of the first
  // transparent item.
  f.opaqueCount = opaque.size();
  f.items = std::move(opaque);
  f.items.insert(f.items.end(), std::make_move_iterator(transparent.begin()),
                 std::make_move_iterator(transparent.end()));

  for (Component* c : world.FindComponents(TypeRegistry::Get<ParticleRenderer>(), false)) {
    auto* p = static_cast<ParticleRenderer*>(c);
    if (p->enabled()) billboard(*p, PopLookOf(pops, p->gameObject()));
  }
  // Sorted only here, once both the shrinking and the active billboards are in the list.
  std::sort(f.billboards.begin(), f.billboards.end(), [&](const RenderBillboard& a, const RenderBillboard& b) {
    return glm::distance(eye, a.position) > glm::distance(eye, b.position);
  });
  return f;
}

}  // namespace hp
