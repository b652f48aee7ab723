// Layout checks on a built level: where the hero can stand, where each piece can go.
#include "app/level_checks.h"

#include <algorithm>
#include <functional>
#include <sstream>

#include "game/characters/trigger_volumes.h"
#include "game/items/required_item_script.h"
#include "game/puzzle/object_drag_script.h"
#include "game/puzzle/pillars.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_sources.h"
#include "platform/physics/physics.h"
#include "platform/render/components.h"
#include "platform/render/pictures.h"

namespace hp {
namespace {

// The hero's navigation agent (platform/nav/nav_mesh.h defaults): he keeps this far from an edge,
// and his body reaches this high above what he stands on.
constexpr float kLayoutAgentRadius = 0.2f;
constexpr float kLayoutAgentHeight = 1.6f;
// A diorama reads on a phone held upright when it fits roughly 12 × 12 × 8.
constexpr float kLayoutDioramaHeight = 8.f;
constexpr float kLayoutSlack = 0.05f;

// A piece at each place it can come to rest.
struct LayoutPiece {
  const GameObject* object = nullptr;
  std::vector<Bounds> stops;
  Bounds Swept() const {
    glm::vec3 lo = stops.front().min(), hi = stops.front().max();
    for (const Bounds& b : stops) {
      lo = glm::min(lo, b.min());
      hi = glm::max(hi, b.max());
    }
    return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
  }
};

Bounds Moved(Bounds b, const glm::vec3& by) {
  b.center += by;
  return b;
}

std::string Point(const glm::vec3& p) {
  std::ostringstream s;
  s.precision(3);
  s << "(" << p.x << ", " << p.y << ", " << p.z << ")";
  return s.str();
}

// The stops of a draggable piece (its ends and its middle stop) or of a self-moving one (its start
// and end); empty for anything else.
std::vector<glm::vec3> StopOffsets(const GameObject& g) {
  std::vector<glm::vec3> out;
  const glm::vec3 at = g.transform().position();
  if (const ObjectDragScript* d = g.GetComponent<ObjectDragScript>()) {
    const int axis = d->alongX ? 0 : d->alongY ? 1 : d->alongZ ? 2 : -1;
    if (axis < 0) return out;
    std::vector<float> values = {d->minVal, d->maxVal};
    if (d->alongY && d->hasMidVal) values.push_back(d->midVal);
    for (float v : values) {
      glm::vec3 o{0.f};
      o[axis] = v - at[axis];
      out.push_back(o);
    }
  } else if (const PillarsMovementScript* m = g.GetComponent<PillarsMovementScript>()) {
    const Transform* parent = g.transform().parent();
    for (const glm::vec3& local : {m->startPosition, m->endPosition})
      out.push_back((parent ? parent->TransformPoint(local) : local) - at);
  }
  return out;
}

// Ground as the navmesh takes it: a solid collider that stands still or moves by its transform,
// not left out by a NavMeshModifier, not a character (the tag does not matter: the first level's
// tutorial tags its tiles itself).
bool IsGround(const Collider& c) {
  if (c.isTrigger) return false;
  if (const Rigidbody* body = c.attachedRigidbody(); body && !body->isKinematic) return false;
  for (const GameObject* o = &c.gameObject(); o; o = o->parent()) {
    if (o->GetComponent<NavMeshAgent>()) return false;
    if (const NavMeshModifier* m = o->GetComponent<NavMeshModifier>(); m && m->ignoreFromBuild) return false;
  }
  return true;
}

const GameObject* PieceOf(const GameObject& g) {
  for (const GameObject* o = &g; o; o = o->parent())
    if (o->GetComponent<ObjectDragScript>() || o->GetComponent<PillarsMovementScript>()) return o;
  return nullptr;
}

// Is there ground within reach of this volume: a walkable top (at any of its stops, for a piece)
// whose standing area the volume's box meets, at the height of the hero's body standing there?
bool OnTheWay(const Bounds& volume, const std::vector<std::vector<Bounds>>& grounds) {
  for (const auto& stops : grounds)
    for (const Bounds& g : stops) {
      const glm::vec3 lo = g.min() + glm::vec3(kLayoutAgentRadius, 0, kLayoutAgentRadius);
      const glm::vec3 hi = g.max() - glm::vec3(kLayoutAgentRadius, 0, kLayoutAgentRadius);
      const float top = g.max().y;
      const bool x = volume.min().x < hi.x && volume.max().x > lo.x;
      const bool z = volume.min().z < hi.z && volume.max().z > lo.z;
      const bool y = volume.min().y < top + kLayoutAgentHeight && volume.max().y > top - kLayoutSlack;
      if (x && z && y) return true;
    }
  return false;
}

}  // namespace

std::vector<LoadIssue> CheckLevelLayout(const GameObject& root, const std::string& file) {
  std::vector<LoadIssue> issues;
  auto report = [&](const GameObject& o, const std::string& what) { issues.push_back({file, o.Path(), "", what}); };

  const std::vector<Collider*> colliders = root.GetComponentsInChildren<Collider>(true);
  std::vector<std::vector<Bounds>> grounds;
  std::vector<LayoutPiece> pieces;
  for (const Collider* c : colliders) {
    if (!IsGround(*c)) continue;
    const GameObject& g = c->gameObject();
    const GameObject* piece = PieceOf(g);
    if (piece) {
      std::vector<Bounds> stops;
      for (const glm::vec3& o : StopOffsets(*piece)) stops.push_back(Moved(c->bounds(), o));
      if (stops.empty()) continue;
      grounds.push_back(stops);
      if (&g == piece) pieces.push_back({piece, stops});
    } else {
      grounds.push_back({c->bounds()});
    }
  }

  // The volumes the hero has to walk into for the level to go on.
  for (const Collider* c : colliders) {
    if (!c->isTrigger) continue;
    const GameObject& g = c->gameObject();
    std::string kind;
    if (g.GetComponent<CrateScript>())
      kind = "crate";
    else if (g.GetComponent<RequiredItemScript>())
      kind = "character's volume";
    else if (g.GetComponent<TriggerGenericScript>())
      kind = "goal";
    else if (g.CompareTag("Item Pickup"))
      kind = "pickup";
    else if (const PillarAndPlayerTrigger* p = g.GetComponent<PillarAndPlayerTrigger>(); p && !p->endingTrigger)
      kind = "switch volume";
    if (kind.empty()) continue;
    if (!OnTheWay(c->bounds(), grounds))
      report(g, "the " + kind + " at " + Point(c->bounds().center) +
                    " stands off the way: no walkable tile or piece top lies under it where the hero could step in");
  }

  // Every place a piece comes to rest lies over the diorama's ground slab and within its height.
  const GameObject* slab = root.Find("Ground");
  const Collider* slabCollider = slab ? slab->GetComponent<Collider>() : nullptr;
  if (slabCollider) {
    const Bounds s = slabCollider->bounds();
    for (const LayoutPiece& p : pieces)
      for (const Bounds& b : p.stops) {
        const bool inside = b.min().x >= s.min().x - kLayoutSlack && b.max().x <= s.max().x + kLayoutSlack &&
                            b.min().z >= s.min().z - kLayoutSlack && b.max().z <= s.max().z + kLayoutSlack &&
                            b.max().y <= s.max().y + kLayoutDioramaHeight;
        if (!inside) {
          report(*p.object, "its travel leaves the diorama: at " + Point(b.center) +
                                " it stands past the ground slab " + Point(s.min()) + ".." + Point(s.max()));
          break;
        }
      }
  }

  // A pickup under a piece's travel is hidden by it, or never reached.
  for (const Collider* c : colliders) {
    const GameObject& g = c->gameObject();
    if (!c->isTrigger || !g.CompareTag("Item Pickup")) continue;
    const glm::vec3 at = c->bounds().center;
    for (const LayoutPiece& p : pieces) {
      const Bounds sw = p.Swept();
      if (at.x > sw.min().x + kLayoutSlack && at.x < sw.max().x - kLayoutSlack && at.z > sw.min().z + kLayoutSlack &&
          at.z < sw.max().z - kLayoutSlack && at.y < sw.max().y)
        report(g, "the pickup at " + Point(at) + " lies under the travel of " + p.object->Path());
    }
  }
  return issues;
}

std::vector<LoadIssue> CheckPictureNames(const GameObject& root, const std::string& file,
                                         const MaterialLibrary& materials) {
  std::vector<LoadIssue> issues;
  std::function<void(const GameObject&)> walk = [&](const GameObject& g) {
    auto check = [&](const std::string& picture, const std::string& field) {
      if (!picture.empty() && !Pictures::Has(picture))
        issues.push_back({file, g.Path(), field, "no picture is called \"" + picture + "\""});
    };
    auto checkMaterials = [&](const std::vector<Material>& list, const std::string& component) {
      for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string at = component + ".materials[" + std::to_string(i) + "]";
        check(list[i].mainTexture, at + ".mainTexture");
        if (list[i].mainTexture.empty())
          check(materials.Look(list[i].name).texture, at + " (the look of \"" + list[i].name + "\")");
      }
    };
    for (const auto& c : g.components()) {
      if (auto* r = dynamic_cast<const MeshRenderer*>(c.get())) checkMaterials(r->materials, c->type().name);
      if (auto* p = dynamic_cast<const ParticleRenderer*>(c.get())) checkMaterials(p->materials, c->type().name);
    }
    for (const GameObject* child : g.children()) walk(*child);
  };
  walk(root);
  return issues;
}

}  // namespace hp
