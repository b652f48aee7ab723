// TutorialHint: hands that follow what they point at, and the hint pictures.
#include "game/tutorial/tutorial_hint.h"

#include <cmath>

#include "game/menus/picture_canvas.h"
#include "platform/core/time.h"
#include "platform/physics/physics.h"
#include "platform/render/components.h"
#include "platform/render/pictures.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_module.h"

namespace hp {
namespace {

using namespace menus::paint;

constexpr int kTutorialPictureSize = 256;

// The share of a motion's cycle spent travelling; the rest rests at the end, so the eye sees
// where the motion goes.
constexpr float kHintTravel = 0.7f;

float HintEase(float t) { return t * t * (3.f - 2.f * t); }

const Canvas* HintCanvasOf(const GameObject& go) {
  for (const GameObject* p = &go; p; p = p->parent())
    if (const auto* canvas = p->GetComponent<Canvas>()) return canvas;
  return nullptr;
}

// A white-gloved hand pointing up, the fingertip at (0.4, 0.04).
void PaintTutorialHand(PictureCanvas& c) {
  const Rgba glove{0.99f, 0.97f, 0.93f, 1.f}, shade{0.86f, 0.82f, 0.76f, 1.f};
  auto hand = [](Vec2 p) {
    float d = ShapeCapsule(p, {0.4f, 0.13f}, {0.4f, 0.56f}, 0.09f);          // index finger
    d = std::min(d, ShapeBox(p, {0.54f, 0.7f}, {0.24f, 0.2f}, 0.12f));       // palm
    d = std::min(d, ShapeCapsule(p, {0.3f, 0.66f}, {0.16f, 0.5f}, 0.075f));  // thumb
    for (float x : {0.55f, 0.67f, 0.78f}) d = std::min(d, ShapeCapsule(p, {x, 0.5f}, {x, 0.6f}, 0.07f));
    d = std::min(d, ShapeBox(p, {0.56f, 0.93f}, {0.18f, 0.06f}, 0.03f));  // cuff
    return d;
  };
  c.Glow({0.4f, 0.06f}, 0.16f, {1.f, 0.9f, 0.5f, 0.55f});
  c.Fill({0.f, 0.f}, {1.f, 1.f}, hand, glove, 0.022f);
  // Knuckle creases and the cuff's seam.
  for (float x : {0.61f, 0.725f})
    c.Fill(
        {x - 0.02f, 0.46f}, {x + 0.02f, 0.62f},
        [=](Vec2 p) {
          return ShapeCapsule(p, {x, 0.5f}, {x, 0.58f}, 0.006f);
        },
        shade);
  c.Fill(
      {0.36f, 0.84f}, {0.76f, 0.9f},
      [](Vec2 p) {
        return ShapeBox(p, {0.56f, 0.87f}, {0.18f, 0.008f}, 0.004f);
      },
      shade);
}

// A soft golden ring: the spot to tap.
void PaintTutorialRing(PictureCanvas& c) {
  c.Glow({0.5f, 0.5f}, 0.5f, {1.f, 0.85f, 0.4f, 0.35f});
  c.Fill(
      {0.f, 0.f}, {1.f, 1.f},
      [](Vec2 p) {
        return std::abs(ShapeCircle(p, {0.5f, 0.5f}, 0.36f)) - 0.05f;
      },
      {1.f, 0.86f, 0.35f, 0.95f}, 0.015f);
}

const bool kTutorialPicturesRegistered = [] {
  for (const char* name : {"Tutorial Hand", "Tutorial Ring"})
    Pictures::Register(name, [n = std::string(name)] { return DrawTutorialPicture(n); });
  return true;
}();

}  // namespace

std::shared_ptr<UiImage> DrawTutorialPicture(const std::string& name) {
  (void)kTutorialPicturesRegistered;
  PictureCanvas c(kTutorialPictureSize, kTutorialPictureSize);
  if (name == "Tutorial Hand")
    PaintTutorialHand(c);
  else if (name == "Tutorial Ring")
    PaintTutorialRing(c);
  else
    return nullptr;
  return c.Image();
}

void TutorialHint::OnEnable() {
  // Each showing starts its motion from the beginning.
  elapsed_ = 0.f;
  if (GameObject* h = hand.get(); h && !homeKnown_) {
    handHome_ = h->transform().localPosition;
    homeKnown_ = true;
  }
}

glm::vec3 TutorialHint::TargetPoint() const {
  GameObject* t = target.get();
  if (!t) return targetOffset;
  glm::vec3 at = t->transform().position();
  if (auto* collider = t->GetComponent<Collider>())
    at = collider->bounds().center;
  else if (auto* below = t->GetComponentInChildren<Collider>())
    at = below->bounds().center;
  return at + targetOffset;
}

bool TutorialHint::TargetOnCanvas(glm::vec3 world, glm::vec2& out) const {
  const Canvas* canvas = HintCanvasOf(gameObject());
  if (!canvas) return false;
  const float pixels = canvas->ScaleFactor();
  if (pixels <= 0.f) return false;
  glm::vec2 screen;
  GameObject* t = target.get();
  if (t && t->GetComponent<RectTransform>()) {
    // A button or panel of the interface: the middle of its rectangle as laid out now.
    glm::vec4 rect;
    if (!t->activeInHierarchy() || !UiModule::Current().ScreenRect(*t, rect)) return false;
    screen = {rect.x + rect.z * 0.5f, rect.y + rect.w * 0.5f};
  } else {
    const Camera* camera = Camera::main();
    if (!camera) return false;
    const glm::vec3 p = camera->WorldToScreenPoint(world);
    if (p.z <= 0.f || !std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    screen = {p.x, p.y};
  }
  out = {screen.x / pixels, canvas->Size().y - screen.y / pixels};
  return true;
}

void TutorialHint::LateUpdate() {
  elapsed_ += Time::unscaledDeltaTime();
  const float cycle = motionSeconds > 0.f ? std::fmod(elapsed_, motionSeconds) / motionSeconds : 0.f;
  const float travel = HintEase(std::min(cycle / kHintTravel, 1.f));
  GameObject* h = hand.get();
  GameObject* r = ring.get();

  if (target) {
    const glm::vec3 from = TargetPoint();
    glm::vec2 start, end;
    const bool placed = TargetOnCanvas(from, start);
    // Nowhere to point (behind the camera, a button not shown yet): no hand at a wrong place.
    if (h && h->activeSelf() != placed) h->SetActive(placed);
    if (r && r->activeSelf() != placed) r->SetActive(placed);
    if (!placed) return;
    if (!TargetOnCanvas(from + dragBy, end)) end = start;
    if (r) r->transform().localPosition = {start, 0.f};
    if (h) {
      const glm::vec2 at = glm::mix(start, end, travel) + swipeBy * travel;
      h->transform().localPosition = {at, 0.f};
    }
  } else if (h) {
    h->transform().localPosition = handHome_ + glm::vec3(swipeBy * travel, 0.f);
  }
  // A tap hint presses: the hand dips and the ring swells once a cycle.
  if (dragBy == glm::vec3(0.f) && swipeBy == glm::vec2(0.f)) {
    const float press = std::sin(cycle * 3.14159265f);
    if (h) h->transform().localScale = glm::vec3(1.f - 0.12f * press, 1.f - 0.12f * press, 1.f);
    if (r) r->transform().localScale = glm::vec3(0.8f + 0.4f * press, 0.8f + 0.4f * press, 1.f);
  }
}

HP_COMPONENT(TutorialHint);

}  // namespace hp
