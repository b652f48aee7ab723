// ObjectDragScript and TestingDrag: press, drag and release of a piece, its glow, the axis lock
// and settling, and the hero boarding and leaving it.
#include "game/puzzle/object_drag_script.h"

#include <algorithm>
#include <cmath>

#include "game/characters/player_controller.h"
#include "game/flow/tags.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_system.h"
#include "platform/scene/world.h"

namespace hp {
namespace {

constexpr float kClicksBackAfter = 1.f;  // taps are taken again this long after a release
constexpr float kPathCheckAfter = 0.1f;  // the hero is told about the platform this long after
// A hero let off a piece that carried him off his ground lands on ground this near (a tile).
constexpr float kLandingReach = 2.f;

template <class V>
V MoveToward(const V& a, const V& b, float t) {
  return a + (b - a) * std::clamp(t, 0.f, 1.f);
}

// The travel limit of a drag: inside stays, below or above goes to that end. A coordinate that
// is neither (not a number) is refused and the axis is left alone this frame.
bool LimitToTravel(float& v, float lo, float hi) {
  if (lo <= v && v <= hi) return true;
  if (v < lo) {
    v = lo;
    return true;
  }
  if (v > hi) {
    v = hi;
    return true;
  }
  return false;
}

// Clamped without asking lo <= hi of the data: below lo is lo, above hi is hi.
float ClampToTravel(float v, float lo, float hi) {
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}

glm::vec3 PointerScreen() {
  const glm::vec2 m = Input::mousePosition();
  return {m.x, m.y, 0.f};
}

// At the press: where the piece shows on the screen (its depth in z) and how far from that the
// finger took hold, so that the same point of the piece stays under the finger.
void TakeGrip(const glm::vec3& piece, glm::vec3& dist, float& posX, float& posY, float& posZ) {
  const glm::vec3 m = PointerScreen();
  if (Camera* cam = Camera::main()) dist = cam->WorldToScreenPoint(piece);
  posX = m.x - dist.x;
  posY = m.y - dist.y;
  posZ = m.z - dist.z;
}

// While dragging: the world point under the finger, at the piece's depth at the press.
bool FingerPoint(float posX, float posY, float posZ, glm::vec3& out) {
  Camera* cam = Camera::main();
  if (!cam) return false;
  const glm::vec3 m = PointerScreen();
  out = cam->ScreenToWorldPoint({m.x - posX, m.y - posY, m.z - posZ});
  return true;
}

}  // namespace

PlayerController* HeroByTag(const World& world) {
  GameObject* hero = world.FindWithTag(tags::kPlayer);
  return hero ? hero->GetComponent<PlayerController>() : nullptr;
}

// ---- ObjectDragScript -------------------------------------------------------------------------

std::string ObjectDragScript::CheckData() const {
  const int axes = (alongX ? 1 : 0) + (alongY ? 1 : 0) + (alongZ ? 1 : 0);
  if (axes == 0) return "no axis: set one of alongX, alongY, alongZ";
  if (axes > 1) return "more than one axis: set only one of alongX, alongY, alongZ";
  if (minVal > maxVal)
    return "minVal (" + std::to_string(minVal) + ") is above maxVal (" + std::to_string(maxVal) + ")";
  if (alongY && hasMidVal && (midVal < minVal || midVal > maxVal))
    return "midVal (" + std::to_string(midVal) + ") lies outside minVal..maxVal";
  // The ends are world coordinates: a level placed away from the origin must add its offset.
  const glm::vec3 at = transform().position();
  const float on = alongX ? at.x : alongY ? at.y : at.z;
  constexpr float kSlack = 1e-3f;
  if (on < minVal - kSlack || on > maxVal + kSlack)
    return "the piece starts at " + std::to_string(on) + ", outside its travel " + std::to_string(minVal) + ".." +
           std::to_string(maxVal) + " (the ends are world coordinates)";
  if (!gameObject().GetComponent<Rigidbody>()) return "a draggable piece needs a Rigidbody on its object";
  return "";
}

void ObjectDragScript::WarnOnce(const std::string& what) {
  if (warned_) return;
  warned_ = true;
  Log::Warning("ObjectDragScript on " + gameObject().Path() + ": " + what);
}

void ObjectDragScript::OnEnable() {
  rb = gameObject().GetComponent<Rigidbody>();
  if (!rb) WarnOnce("no Rigidbody; the piece moves but its drag is not set");
  startPos = transform().position();
}

Material* ObjectDragScript::GlowMaterial() {
  if (mat.empty()) return nullptr;
  for (MeshRenderer* r : gameObject().GetComponentsInChildren<MeshRenderer>(true))
    for (Material& m : r->materials)
      if (m.name == mat) return &m;
  WarnOnce("no renderer here has the material \"" + mat + "\" to glow");
  return nullptr;
}

void ObjectDragScript::OnPointerDown() {
  LeaveIfHeroWalkedOff();
  // Held, the piece is ground wherever it is; where it comes to rest decides again.
  SetGround(true);
  startPos = transform().position();
  TakeGrip(startPos, dist, posX, posY, posZ);
  if (Rigidbody* body = rb.get()) body->drag = dragStart;
  glowStart = true;
  glowStop = false;
  if (PlayerController* hero = HeroByTag(gameObject().world())) hero->cannotRotate = true;
  activeHai = false;
}

void ObjectDragScript::OnPointerDrag() {
  if (PlayerController* hero = HeroByTag(gameObject().world())) hero->clickTime += hero->clickTimeIncrement;
  if (!FingerPoint(posX, posY, posZ, lastPos)) return;
  const float t = speed * Time::deltaTime();
  // Each axis reads the position afresh, after the one before it moved the piece.
  if (alongX && LimitToTravel(lastPos.x, minVal, maxVal))
    transform().SetPosition(MoveToward(transform().position(), {lastPos.x, startPos.y, startPos.z}, t));
  if (alongY && LimitToTravel(lastPos.y, minVal, maxVal))
    transform().SetPosition(MoveToward(transform().position(), {startPos.x, lastPos.y, startPos.z}, t));
  if (alongZ && LimitToTravel(lastPos.z, minVal, maxVal))
    transform().SetPosition(MoveToward(transform().position(), {startPos.x, startPos.y, lastPos.z}, t));
}

void ObjectDragScript::OnPointerUp() {
  glowStart = false;
  glowStop = true;
  if (Rigidbody* body = rb.get()) body->drag = dragVal;
  if (PlayerController* hero = HeroByTag(gameObject().world())) hero->cannotRotate = false;
  activeHai = true;

  const glm::vec3 p = transform().position();
  // Along x and z the differences are signed: a piece beyond an end (which the axis lock does
  // not allow) would count as near it. The vertical axis measures both ways.
  if (alongX) {
    if (p.x - minVal <= xThreshold) {
      snap = true;
      minLerp = true;
    } else if (maxVal - p.x <= xThreshold) {
      snap = true;
      minLerp = false;
    }
  }
  if (alongY) {
    if (std::abs(p.y - minVal) <= xThreshold) {
      snap = true;
      minLerp = true;
    } else if (std::abs(maxVal - p.y) <= xThreshold) {
      snap = true;
      minLerp = false;
    } else if (std::abs(midVal - p.y) <= xThreshold && hasMidVal) {
      midLerp = true;
      snap = true;
    }
  }
  if (alongZ) {
    if (p.z - minVal <= xThreshold) {
      snap = true;
      minLerp = true;
    } else if (maxVal - p.z <= xThreshold) {
      snap = true;
      minLerp = false;
    }
  }
  // Let go between its stops, the piece stays there but bridges nothing: half slid it would still
  // touch the tiles at both of its ends and join them.
  SetGround(snap || InCaptureZone(p));
  LeaveIfHeroWalkedOff();
  Invoke("ActivateClicks", kClicksBackAfter);
}

bool ObjectDragScript::InCaptureZone(const glm::vec3& p) const {
  const int axis = alongX ? 0 : alongY ? 1 : 2;
  const float v = p[axis];
  auto near = [&](float stop) { return std::abs(v - stop) <= xThreshold; };
  return near(minVal) || near(maxVal) || (axis == 1 && hasMidVal && near(midVal));
}

void ObjectDragScript::SetGround(bool ground) {
  NavMeshModifier* modifier = offGround_.get();
  if (!modifier) {
    if (ground) return;
    modifier = gameObject().AddComponent<NavMeshModifier>();
    modifier->ignoreFromBuild = true;
    offGround_ = modifier;
  }
  modifier->SetEnabled(!ground);
}

// A hero who walked off while the piece kept him aboard gets off now, unless he has boarded
// another piece since (then he is its child, not ours).
void ObjectDragScript::LeaveIfHeroWalkedOff() {
  if (!heroWalkedOff_) return;
  heroWalkedOff_ = false;
  PlayerController* hero = HeroByTag(gameObject().world());
  if (!hero || hero->gameObject().parent() != &gameObject()) return;
  hero->playerIn = false;
  hero->gameObject().SetParent(nullptr, true);
  LandOrReboard(*hero);
}

// He walked off while a finger held the piece, and the slide that followed carried him along,
// off the tile he was walking to: the ride switched his agent off, and nothing would switch it on
// again now that he rides nothing. Left so, he would hang in the air and never take a tap. He
// lands on the nearest ground instead, or, with none near, goes back aboard the piece, whose
// next dock lets him walk on as it does for any rider.
void ObjectDragScript::LandOrReboard(PlayerController& hero) {
  NavMeshAgent* agent = hero.gameObject().GetComponent<NavMeshAgent>();
  NavSystem* nav = NavSystem::Current();
  if (!agent || agent->enabled() || !nav) return;
  GameObject& heroObject = hero.gameObject();
  const glm::vec3 feet = heroObject.transform().position();
  glm::vec3 ground;
  const BoxCollider* box = gameObject().GetComponent<BoxCollider>();
  auto onThisPiece = [&](const glm::vec3& p) {
    if (!box) return false;
    const Bounds b = box->bounds();
    return std::abs(p.x - b.center.x) <= b.extents.x && std::abs(p.z - b.center.z) <= b.extents.z;
  };
  if (nav->SamplePosition(feet, kLandingReach, ground) && !onThisPiece(ground)) {
    heroObject.transform().SetPosition(ground);
    agent->SetEnabled(true);
    return;
  }
  const glm::vec3 deck = transform().position();
  heroObject.SetParent(&gameObject(), true);
  heroObject.transform().SetPosition({deck.x, feet.y, deck.z});
  hero.playerIn = true;
}

void ObjectDragScript::Update() {
  Glow();
  if (!alongX && !alongY && !alongZ) return;
  LockToAxis();
  if (!snap) return;
  Settle();
}

void ObjectDragScript::Glow() {
  if (!glowStart && !glowStop) return;
  Material* m = GlowMaterial();
  if (!m) return;
  const float t = speed * Time::deltaTime();
  if (glowStart) m->SetColor("_Emission", MoveToward(m->GetColor("_Emission"), colorEnd, t));
  if (glowStop) m->SetColor("_Emission", MoveToward(m->GetColor("_Emission"), colorStart, t));
}

void ObjectDragScript::LockToAxis() {
  const glm::vec3 p = transform().position();
  if (alongX)
    transform().SetPosition({ClampToTravel(p.x, minVal, maxVal), startPos.y, startPos.z});
  else if (alongY)
    transform().SetPosition({startPos.x, ClampToTravel(p.y, minVal, maxVal), startPos.z});
  else
    transform().SetPosition({startPos.x, startPos.y, ClampToTravel(p.z, minVal, maxVal)});
}

void ObjectDragScript::Settle() {
  const int axis = alongX ? 0 : alongY ? 1 : 2;
  float target = maxVal;
  if (minLerp)
    target = minVal;
  else if (axis == 1 && midLerp)
    target = midVal;

  glm::vec3 p = transform().position();
  glm::vec3 goal = p;
  goal[axis] = target;
  p = MoveToward(p, goal, speed * Time::deltaTime());
  transform().SetPosition(p);

  if (std::abs(p[axis] - target) <= stoppingThreshold) {
    if (axis == 1 && minLerp) {
      snap = false;
      minLerp = false;
    } else if (axis == 1 && midLerp) {
      midLerp = false;
      snap = false;
    } else {
      snap = false;
    }
  }
  if (PlayerController* hero = HeroByTag(gameObject().world()); hero && hero->canMoveOnPath)
    Invoke("ActivatePlayNavMesh", kPathCheckAfter);
}

void ObjectDragScript::ActivateClicks() {
  if (PlayerController* hero = HeroByTag(gameObject().world())) hero->clickTime = 0.f;
}

void ObjectDragScript::ActivatePlayNavMesh() {
  if (PlayerController* hero = HeroByTag(gameObject().world()); hero && hero->playerIn)
    hero->onPlayerActiveOnPlatform.Invoke();
}

void ObjectDragScript::OnTriggerEnter(Collider& other) {
  GameObject& entering = other.gameObject();
  if (!entering.CompareTag(tags::kPlayer)) return;
  if (PlayerController* hero = HeroByTag(gameObject().world())) hero->playerIn = true;
  heroWalkedOff_ = false;
  // A child rides along wherever the piece goes.
  entering.SetParent(&gameObject(), true);
}

void ObjectDragScript::OnTriggerExit(Collider& other) {
  GameObject& leaving = other.gameObject();
  if (!leaving.CompareTag(tags::kPlayer)) return;
  // While the finger holds the piece the hero stays on board, whatever the volume says; but he is
  // not carried off the ground he walked to by the next slide.
  if (!activeHai) {
    heroWalkedOff_ = true;
    return;
  }
  if (PlayerController* hero = HeroByTag(gameObject().world())) hero->playerIn = false;
  leaving.SetParent(nullptr, true);
}

// ---- TestingDrag ------------------------------------------------------------------------------

void TestingDrag::Start() { rb = gameObject().GetComponent<Rigidbody>(); }

void TestingDrag::OnPointerDown() {
  startPos = transform().position();
  TakeGrip(startPos, dist, posX, posY, posZ);
  if (Rigidbody* body = rb.get()) body->drag = dragStart;
  if (PlayerController::instance)
    if (PlayerController* hero = HeroByTag(gameObject().world())) hero->cannotRotate = true;
}

void TestingDrag::OnPointerDrag() {
  if (!FingerPoint(posX, posY, posZ, lastPos)) return;
  const float t = speed * Time::deltaTime();
  if (alongX) transform().SetPosition(MoveToward(transform().position(), {lastPos.x, startPos.y, startPos.z}, t));
  if (alongY) transform().SetPosition(MoveToward(transform().position(), {startPos.x, lastPos.y, startPos.z}, t));
  if (alongZ) transform().SetPosition(MoveToward(transform().position(), {startPos.x, startPos.y, lastPos.z}, t));
}

HP_COMPONENT(ObjectDragScript);
HP_COMPONENT(TestingDrag);

}  // namespace hp
