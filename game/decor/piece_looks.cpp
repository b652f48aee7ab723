// The looks of the pieces that move, of the switches that drive them and of the rocks that do not.
#include "game/decor/piece_looks.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <string>

#include "game/puzzle/object_drag_script.h"
#include "game/puzzle/pillars.h"
#include "platform/physics/physics.h"
#include "platform/render/components.h"
#include "platform/scene/world.h"

namespace hp {
namespace {

constexpr glm::vec3 kLookUp{0.f, 1.f, 0.f};
constexpr float kLookLift = 0.012f;  // how far a mark stands off the face it lies on

// A switch and the piece it drives share one of these: a shape and a colour, never the colour
// alone.
struct SwitchMark {
  const char* mesh;
  glm::vec4 color;
};
constexpr SwitchMark kSwitchMarks[] = {
    {"ring", {0.98f, 0.78f, 0.22f, 1.f}},
    {"triangle", {0.2f, 0.7f, 0.78f, 1.f}},
    {"diamond", {0.94f, 0.42f, 0.42f, 1.f}},
    {"cross", {0.6f, 0.44f, 0.9f, 1.f}},
};

// The rotation that turns a part's local y to `up` and its local z to `out` (at right angles).
glm::quat LookFrame(glm::vec3 up, glm::vec3 out) {
  const glm::vec3 x = glm::cross(up, out);
  return glm::quat_cast(glm::mat3(x, up, out));
}

GameObject* AddLookPart(GameObject& parent, const std::string& name, const char* mesh, const char* material,
                        glm::vec4 color, glm::vec3 position, glm::quat rotation, glm::vec3 scale) {
  GameObject* g = parent.scene()->CreateObject(name, &parent);
  g->transform().localPosition = position;
  g->transform().localRotation = rotation;
  g->transform().localScale = scale;
  auto* r = g->AddComponent<MeshRenderer>();
  r->mesh = mesh;
  Material m;
  m.name = material;
  m.color = color;
  r->materials = {m};
  r->castShadows = false;  // the piece under it casts the shadow
  return g;
}

bool IsDressed(const GameObject& piece) {
  for (const GameObject* child : piece.children())
    if (child->name == kPieceLookName) return true;
  return false;
}

// The piece's box in its own frame: its solid collider, else a unit box.
void PieceBox(const GameObject& piece, glm::vec3& centre, glm::vec3& half) {
  centre = glm::vec3(0.f);
  half = glm::vec3(0.5f);
  for (const auto& c : piece.components())
    if (auto* box = dynamic_cast<const BoxCollider*>(c.get()); box && !box->isTrigger) {
      centre = box->center;
      half = box->size * 0.5f;
      return;
    }
}

// A piece that rises and sinks reads as a column: its model becomes one, grooved along the way
// it travels.
void MakeColumn(GameObject& piece, const glm::vec3& half) {
  if (half.y < 0.5f) return;  // a slab stays a slab
  for (GameObject* child : piece.children())
    if (child->name == "Model")
      if (auto* r = child->GetComponent<MeshRenderer>(); r && r->mesh == "box") r->mesh = "pillar";
}

// Arrows on the four sides of a piece that travels up and down (both ways when dragged, towards
// where it goes when it moves by itself), high on the shaft where they show above the ground.
void AddSideArrows(GameObject& look, const glm::vec3& centre, const glm::vec3& half, float pointsUp, bool bothWays) {
  const bool column = half.y >= 0.5f;
  const float inset = column ? 0.88f : 1.f;  // the column's ribs stand inside its plinth
  const float height = std::min(0.75f, half.y * 1.2f);
  const float y = centre.y + half.y * (column ? 0.72f : 0.f) - (column ? height * 0.55f : 0.f);
  const glm::vec3 faces[] = {{1.f, 0.f, 0.f}, {-1.f, 0.f, 0.f}, {0.f, 0.f, 1.f}, {0.f, 0.f, -1.f}};
  int n = 0;
  for (glm::vec3 out : faces) {
    const float reach = (out.x != 0.f ? half.x : half.z) * inset + kLookLift;
    const float width = std::min(0.55f, (out.x != 0.f ? half.z : half.x) * 0.6f);
    AddLookPart(look, "Arrow " + std::to_string(++n), bothWays ? "double arrow" : "arrow", "Piece Arrow",
                glm::vec4(1.f), glm::vec3(centre.x, y, centre.z) + out * reach, LookFrame(kLookUp * pointsUp, out),
                {width, height, 0.03f});
  }
}

// An arrow lying on the top of a piece that slides along `axis`, and a groove down each side
// that runs along it. One way only, the arrow keeps to the front half (the back is for the
// switch's mark).
void AddTopArrow(GameObject& look, const glm::vec3& centre, const glm::vec3& half, glm::vec3 axis, bool bothWays) {
  const float along = std::abs(axis.x) > 0.5f ? half.x : half.z;
  const float across = std::abs(axis.x) > 0.5f ? half.z : half.x;
  const glm::vec3 at = centre + kLookUp * (half.y + kLookLift) + (bothWays ? glm::vec3(0.f) : axis * (along * 0.4f));
  AddLookPart(look, "Arrow", bothWays ? "double arrow" : "arrow", "Piece Arrow", glm::vec4(1.f), at,
              LookFrame(axis, kLookUp), {across * 0.7f, along * (bothWays ? 1.2f : 0.9f), 0.025f});
  const glm::vec3 side = glm::cross(kLookUp, axis);
  for (float s : {-1.f, 1.f}) {
    const glm::vec3 size = glm::abs(axis) * (along * 1.8f) + glm::abs(side) * 0.03f + kLookUp * 0.07f;
    AddLookPart(look, s < 0.f ? "Groove Near" : "Groove Far", "box", "Piece Groove", glm::vec4(1.f),
                centre + side * (s * (across + 0.01f)), glm::quat(1.f, 0.f, 0.f, 0.f), size);
  }
}

void AddMark(GameObject& parent, const std::string& name, const SwitchMark& mark, glm::vec3 position, float size) {
  AddLookPart(parent, name, mark.mesh, "Switch Mark", mark.color, position, glm::quat(1.f, 0.f, 0.f, 0.f),
              {size, 0.02f, size});
}

// The top of the level's ground slab (its "Ground"), where a piece's shadow lies.
bool GroundTopOf(const GameObject& root, float& top) {
  for (const GameObject* child : root.children())
    if (child->name == "Ground")
      if (auto* box = child->GetComponent<BoxCollider>(); box && !box->isTrigger) {
        top = box->bounds().max().y;
        return true;
      }
  return false;
}

// A soft shadow on the ground under a piece, a little larger than its footprint: round a column
// where it comes out of the ground, and below a platform as it slides (it is then the piece's
// own child and goes with it).
void AddGroundShadow(GameObject& parent, const std::string& name, glm::vec3 world, glm::vec2 footprint) {
  GameObject* g = AddLookPart(parent, name, "plane", "Contact Shadow", glm::vec4(1.f), glm::vec3(0.f),
                              glm::quat(1.f, 0.f, 0.f, 0.f), {footprint.x * 1.5f, 1.f, footprint.y * 1.5f});
  g->transform().SetPosition(world);
}

GameObject& LevelRootOf(GameObject& g) {
  GameObject* root = &g;
  while (root->parent()) root = root->parent();
  return *root;
}

bool NamesRock(const std::string& material) {
  std::string lower(material);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (std::size_t at = lower.find("rock"); at != std::string::npos; at = lower.find("rock", at + 1))
    if (at == 0 || !std::isalpha(static_cast<unsigned char>(lower[at - 1]))) return true;
  return false;
}

// A fixed rock in the way (a solid, not walkable box of rock) is drawn as a boulder: nothing
// square about it, so it never looks like a piece.
void DressRock(GameObject& g) {
  if (!g.CompareTag("Nonwalkable")) return;
  auto* r = g.GetComponent<MeshRenderer>();
  auto* box = g.GetComponent<BoxCollider>();
  if (!r || !box || box->isTrigger || r->mesh != "box" || r->materials.empty()) return;
  if (NamesRock(r->materials.front().name)) r->mesh = "rock";
}

// A piece that rises stands in one place on the ground: its shadow lies there for good, beside
// it under the level. One that slides takes its shadow along.
void AddPieceShadow(GameObject& piece, GameObject& look, const glm::vec3& centre, const glm::vec3& half, bool rises) {
  GameObject& root = LevelRootOf(piece);
  float top = 0.f;
  if (!GroundTopOf(root, top)) return;
  glm::vec3 at = piece.transform().TransformPoint(centre);
  at.y = top + 0.015f;  // just off the ground, so the two never fight for the pixel
  const glm::vec2 footprint(half.x * 2.f, half.z * 2.f);
  if (rises) {
    if (!root.Find(piece.name + " Ground Shadow")) AddGroundShadow(root, piece.name + " Ground Shadow", at, footprint);
  } else {
    AddGroundShadow(look, "Ground Shadow", at, footprint);
  }
}

}  // namespace

void DressPieces(Scene& scene) {
  World& world = scene.world();
  for (Component* c : world.FindComponents(TypeRegistry::Get<ObjectDragScript>(), true)) {
    GameObject& piece = c->gameObject();
    if (piece.scene() != &scene || IsDressed(piece)) continue;
    auto* drag = static_cast<ObjectDragScript*>(c);
    glm::vec3 centre, half;
    PieceBox(piece, centre, half);
    GameObject* look = scene.CreateObject(kPieceLookName, &piece);
    if (drag->alongY) {
      MakeColumn(piece, half);
      AddSideArrows(*look, centre, half, 1.f, true);
    } else if (drag->alongX || drag->alongZ) {
      AddTopArrow(*look, centre, half, drag->alongX ? glm::vec3(1.f, 0.f, 0.f) : glm::vec3(0.f, 0.f, 1.f), true);
    }
    AddPieceShadow(piece, *look, centre, half, drag->alongY);
  }
  // Self-moving pieces point where they go, and share a mark with the switch that starts them.
  std::map<const GameObject*, int> marks;  // the pieces' marks, by piece
  std::map<const GameObject*, int> marksInLevel;
  for (Component* c : world.FindComponents(TypeRegistry::Get<PillarAndPlayerTrigger>(), true)) {
    auto* trigger = static_cast<PillarAndPlayerTrigger*>(c);
    GameObject& volume = c->gameObject();
    if (volume.scene() != &scene || trigger->endingTrigger) continue;
    for (const CallbackEntry& e : trigger->onPlayerEnter.entries) {
      GameObject* piece = e.target.get();
      if (!piece || e.component != "PillarsMovementScript" || !piece->GetComponent<PillarsMovementScript>()) continue;
      GameObject& root = LevelRootOf(volume);
      auto [it, fresh] = marks.try_emplace(piece, 0);
      if (fresh) it->second = marksInLevel[&root]++;
      const SwitchMark& mark = kSwitchMarks[static_cast<std::size_t>(it->second) % std::size(kSwitchMarks)];
      const std::string name = volume.name + " Mark";
      bool have = false;
      for (const GameObject* child : root.children()) have = have || child->name == name;
      if (have) continue;
      GameObject* at = scene.CreateObject(name, &root);
      at->transform().SetPosition(volume.transform().position() + kLookUp * 0.04f);
      AddMark(*at, "Mark", mark, glm::vec3(0.f), 0.75f);
    }
  }
  for (Component* c : world.FindComponents(TypeRegistry::Get<PillarsMovementScript>(), true)) {
    GameObject& piece = c->gameObject();
    if (piece.scene() != &scene || IsDressed(piece)) continue;
    auto* mover = static_cast<PillarsMovementScript*>(c);
    glm::vec3 centre, half;
    PieceBox(piece, centre, half);
    GameObject* look = scene.CreateObject(kPieceLookName, &piece);
    const glm::vec3 way = mover->endPosition - mover->startPosition;
    AddPieceShadow(piece, *look, centre, half, std::abs(way.y) >= std::max(std::abs(way.x), std::abs(way.z)));
    if (std::abs(way.y) >= std::max(std::abs(way.x), std::abs(way.z))) {
      MakeColumn(piece, half);
      AddSideArrows(*look, centre, half, way.y < 0.f ? -1.f : 1.f, false);
    } else {
      const glm::vec3 axis = std::abs(way.x) > std::abs(way.z) ? glm::vec3(way.x < 0.f ? -1.f : 1.f, 0.f, 0.f)
                                                               : glm::vec3(0.f, 0.f, way.z < 0.f ? -1.f : 1.f);
      AddTopArrow(*look, centre, half, axis, false);
    }
    if (auto it = marks.find(&piece); it != marks.end()) {
      // On top: in the middle of a column, behind the arrow on a piece that slides.
      glm::vec3 at = centre + kLookUp * (half.y + kLookLift);
      float size = std::min(half.x, half.z) * 0.9f;
      if (std::abs(way.y) < std::max(std::abs(way.x), std::abs(way.z))) {
        const glm::vec3 back = glm::normalize(glm::vec3(way.x, 0.f, way.z));
        at -= back * (std::abs(back.x) > 0.5f ? half.x : half.z) * 0.5f;
        size *= 0.6f;
      }
      AddMark(*look, "Mark", kSwitchMarks[static_cast<std::size_t>(it->second) % std::size(kSwitchMarks)], at, size);
    }
  }
  std::vector<GameObject*> all;
  for (const auto& o : scene.objects()) all.push_back(o.get());
  for (GameObject* g : all) DressRock(*g);
}

void PieceLooks::OnCreate() {
  if (Scene* s = gameObject().scene()) DressPieces(*s);
}

HP_COMPONENT(PieceLooks);

}  // namespace hp
