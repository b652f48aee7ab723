// The render-side walk over the world.
#include "platform/render/render_frame.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <string>

#include "platform/anim/animator.h"
#include "platform/core/screen.h"
#include "platform/core/time.h"
#include "platform/physics/physics.h"
#include "platform/render/components.h"
#include "platform/scene/world.h"

namespace hp {
namespace {

void GrowBoundsByMesh(RenderItem& item) {
  const MeshData& mesh = BuiltinMesh(item.mesh);
  glm::vec3 lo = mesh.boundsMin(), hi = mesh.boundsMax();
  glm::vec3 wlo(1e30f), whi(-1e30f);
  for (int i = 0; i < 8; ++i) {
    glm::vec3 corner{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
    glm::vec3 w = glm::vec3(item.model * glm::vec4(corner, 1.f));
    wlo = glm::min(wlo, w);
    whi = glm::max(whi, w);
  }
  item.boundsMin = wlo;
  item.boundsMax = whi;
}

void PushRenderItem(std::vector<RenderItem>& out, const GameObject& g, const std::string& mesh, const glm::mat4& model,
                    const ResolvedMaterial& material) {
  RenderItem item;
  item.mesh = IsBuiltinMesh(mesh) ? mesh : "box";
  item.model = model;
  item.material = material;
  item.object = &g;
  GrowBoundsByMesh(item);
  out.push_back(std::move(item));
}

// How a character moves, from its animation parameters: a breath at rest, a bob, a lean and
// stepping feet while it walks ("Forward"), a sideways lean into a turn ("Turn"), and a lean in
// with a little hop for a kiss. Game time drives it, so a paused game stands still.
struct FigurePose {
  float bob = 0.f;        // the body's lift, in units of its height
  float breath = 1.f;     // the body's girth scale
  float leanForward = 0;  // degrees
  float leanSide = 0;     // degrees
  float step = 0.f;       // -1..1: where the feet are in the walking cycle
  float stride = 0.f;     // how far the feet swing, in units of the figure's height
};

FigurePose PoseOf(const GameObject& g) {
  FigurePose p;
  const auto t = static_cast<float>(Time::timeExact());
  // Each character breathes at its own moment, the same in every run.
  const float seed = static_cast<float>(std::hash<std::string>{}(g.name) % 997u) * 0.37f;
  p.breath = 1.f + 0.015f * std::sin(t * 2.2f + seed);
  const Animator* anim = g.GetComponent<Animator>();
  if (!anim) return p;
  const float forward = std::clamp(anim->GetFloat("Forward"), 0.f, 1.f);
  const float turn = std::clamp(anim->GetFloat("Turn"), -1.f, 1.f);
  const float phase = t * 2.f * 3.14159265f / 0.45f;  // a step every 0.45 s
  p.step = std::sin(phase);
  p.stride = 0.09f * forward;
  p.bob = 0.035f * forward * std::fabs(std::sin(phase));
  p.leanForward = 7.f * forward;
  p.leanSide = -6.f * turn;
  if (const float since = anim->SecondsSinceTrigger("Kiss"); since >= 0.f && since < 2.5f) {
    const float in = std::clamp(since / 0.4f, 0.f, 1.f) * std::clamp((2.5f - since) / 0.4f, 0.f, 1.f);
    p.leanForward += 18.f * in;
    p.bob += 0.05f * std::fabs(std::sin(since * 6.f)) * in;
  }
  return p;
}

// A character's model: body, head, eyes and feet standing on the object's origin, facing its
// forward, as tall as its capsule collider reaches (the collider is what the level maker sized).
void AppendFigure(std::vector<RenderItem>& out, const SkinnedMeshRenderer& r, const MaterialLibrary& lib) {
  const GameObject& g = r.gameObject();
  float top = 1.5f, radius = 0.25f;
  if (auto* capsule = g.GetComponent<CapsuleCollider>()) {
    top = std::max(0.5f, capsule->center.y + capsule->height * 0.5f);
    radius = std::max(0.1f, capsule->radius);
  }
  ResolvedMaterial body = r.materials.empty() ? lib.Resolve(Material{}) : lib.Resolve(r.materials[0]);
  ResolvedMaterial face = r.materials.size() > 1 ? lib.Resolve(r.materials[1]) : body;
  ResolvedMaterial eye = face;
  eye.color = glm::vec4(0.12f, 0.09f, 0.08f, face.color.a);
  eye.emission = glm::vec3(0.f);
  eye.shininess = 0.8f;
  ResolvedMaterial foot = body;
  foot.color = glm::vec4(glm::vec3(body.color) * 0.55f, body.color.a);

  const FigurePose pose = PoseOf(g);
  const glm::mat4 feet = g.transform().WorldMatrix();
  // The body leans about the feet, then lifts with the bob.
  glm::mat4 base = glm::rotate(feet, glm::radians(pose.leanForward), glm::vec3(1.f, 0.f, 0.f));
  base = glm::rotate(base, glm::radians(pose.leanSide), glm::vec3(0.f, 0.f, 1.f));
  base = glm::translate(base, {0.f, pose.bob * top, 0.f});
  float bodyHeight = top * 0.66f, head = top * 0.4f;
  float width = radius * 2.f;
  const float girth = width * pose.breath;
  // The capsule mesh is 0.5 across and 1 tall.
  PushRenderItem(
      out, g, r.mesh == "box" || !IsBuiltinMesh(r.mesh) ? "capsule" : r.mesh,
      glm::scale(glm::translate(base, {0.f, bodyHeight * 0.5f, 0.f}), {girth / 0.5f, bodyHeight, girth / 0.5f}), body);
  glm::vec3 headCentre{0.f, top - head * 0.5f, 0.f};
  PushRenderItem(out, g, "sphere", glm::scale(glm::translate(base, headCentre), glm::vec3(head)), face);
  for (float side : {-1.f, 1.f}) {
    glm::vec3 at = headCentre + glm::vec3(side * head * 0.2f, head * 0.06f, head * 0.42f);
    PushRenderItem(out, g, "sphere", glm::scale(glm::translate(base, at), glm::vec3(head * 0.16f)), eye);
  }
  // Feet on the ground, swinging in turn as it walks.
  for (float side : {-1.f, 1.f}) {
    const float swing = side * pose.step * pose.stride * top;
    const float lift = std::max(0.f, side * pose.step) * pose.stride * 0.5f * top;
    glm::vec3 at{side * width * 0.28f, 0.04f * top + lift, swing + width * 0.1f};
    PushRenderItem(out, g, "sphere",
                   glm::scale(glm::translate(feet, at), glm::vec3(width * 0.42f, 0.08f * top, width * 0.6f)), foot);
  }
}

glm::vec3 SkyTopFrom(glm::vec3 background) { return glm::mix(background, glm::vec3(0.2f, 0.42f, 0.85f), 0.35f); }
glm::vec3 SkyHorizonFrom(glm::vec3 background) { return glm::mix(background, glm::vec3(1.f, 0.96f, 0.9f), 0.6f); }

}  // namespace

RenderFrame CollectRenderFrame(const World& world, const MaterialLibrary& lib, int width, int height) {
  RenderFrame f;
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
  glm::vec3 target(0.f);
  if (cam) {
    f.hasCamera = true;
    f.view = cam->ViewMatrix();
    float aspect = static_cast<float>(f.width) / static_cast<float>(f.height);
    f.projection = glm::perspectiveLH_NO(glm::radians(cam->fieldOfView), aspect, cam->nearClip, cam->farClip);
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
  f.ambientSky = glm::mix(f.skyTop, glm::vec3(1.f), 0.45f) * (0.3f + 0.36f * sunStrength);
  f.ambientGround = glm::vec3(0.8f, 0.64f, 0.48f) * (0.22f + 0.28f * sunStrength);

  for (Component* c : world.FindComponents(TypeRegistry::Get<FogEffect>(), false)) {
    auto* fog = static_cast<FogEffect*>(c);
    if (!fog->enabled()) continue;
    f.fog = true;
    f.fogHeight = fog->height;
    f.fogColor = glm::vec3(fog->color);
    break;
  }

  std::vector<RenderItem> opaque, transparent;
  for (Component* c : world.FindComponents(TypeRegistry::Get<MeshRenderer>(), false)) {
    auto* r = static_cast<MeshRenderer*>(c);
    if (!r->enabled()) continue;
    std::vector<RenderItem> made;
    if (auto* skinned = dynamic_cast<SkinnedMeshRenderer*>(r)) {
      AppendFigure(made, *skinned, lib);
    } else {
      const GameObject& g = r->gameObject();
      ResolvedMaterial m = r->materials.empty() ? lib.Resolve(Material{}) : lib.Resolve(r->materials[0]);
      PushRenderItem(made, g, r->mesh, g.transform().WorldMatrix(), m);
    }
    for (RenderItem& item : made) {
      if (item.material.dissolve >= 0.999f) continue;  // fully dissolved: nothing to see
      (item.material.transparent() ? transparent : opaque).push_back(std::move(item));
    }
  }
  bool first = true;
  for (const RenderItem& item : opaque) {
    f.sceneMin = first ? item.boundsMin : glm::min(f.sceneMin, item.boundsMin);
    f.sceneMax = first ? item.boundsMax : glm::max(f.sceneMax, item.boundsMax);
    first = false;
  }
  glm::vec3 eye = f.cameraPosition;
  std::stable_sort(transparent.begin(), transparent.end(), [&](const RenderItem& a, const RenderItem& b) {
    return glm::distance(eye, (a.boundsMin + a.boundsMax) * 0.5f) >
           glm::distance(eye, (b.boundsMin + b.boundsMax) * 0.5f);
  });
  f.opaqueCount = opaque.size();
  f.items = std::move(opaque);
  f.items.insert(f.items.end(), std::make_move_iterator(transparent.begin()),
                 std::make_move_iterator(transparent.end()));

  for (Component* c : world.FindComponents(TypeRegistry::Get<ParticleRenderer>(), false)) {
    auto* p = static_cast<ParticleRenderer*>(c);
    if (!p->enabled()) continue;
    RenderBillboard b;
    b.position = p->transform().position();
    glm::mat4 m = p->transform().WorldMatrix();
    float scale = std::max({glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
    b.size = p->size * scale;
    b.material = p->materials.empty() ? lib.Resolve(Material{}) : lib.Resolve(p->materials[0]);
    f.billboards.push_back(std::move(b));
  }
  std::sort(f.billboards.begin(), f.billboards.end(), [&](const RenderBillboard& a, const RenderBillboard& b) {
    return glm::distance(eye, a.position) > glm::distance(eye, b.position);
  });
  return f;
}

}  // namespace hp
