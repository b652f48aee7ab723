// The characters' figures: the bodies the renderer draws for their models, moving with their
// animation parameters.
#include "game/characters/figures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <string>

#include "game/characters/hero_looks.h"
#include "platform/anim/animator.h"
#include "platform/core/time.h"
#include "platform/physics/physics.h"
#include "platform/render/components.h"
#include "platform/render/figures.h"
#include "platform/render/mesh.h"

namespace hp {
namespace {

// How a character moves, from its animation parameters: a breath at rest, a bob, a lean and
// stepping feet while it walks ("Forward"), a sideways lean into a turn ("Turn"), a lean in with
// a little hop for a kiss, and talking ("Talk", ended by "Stop Talk"). Game time drives it, so a
// paused game stands still.
struct FigurePose {
  float bob = 0.f;        // the body's lift, in units of its height
  float breath = 1.f;     // the body's girth scale
  float stretch = 1.f;    // the body's height scale
  float leanForward = 0;  // degrees
  float leanSide = 0;     // degrees
  float step = 0.f;       // -1..1: where the feet are in the walking cycle
  float stride = 0.f;     // how far the feet swing, in units of the figure's height
  float nod = 0.f;        // the head's pitch about the neck, degrees, down positive
  float tilt = 0.f;       // the head's roll, degrees
  float look = 0.f;       // the head's turn about the neck, degrees
  float mouth = -1.f;     // 0 closed .. 1 wide open; negative: no mouth drawn
  // Each arm's swing forward and raise out to its side, degrees; [0] the left, [1] the right.
  float armForward[2] = {0.f, 0.f};
  float armOut[2] = {8.f, 8.f};
};

constexpr float kFigurePi = 3.14159265f;
constexpr float kTalkFade = 0.35f;  // seconds to start or stop talking

// How much a character is talking, 0..1. A controller whose "Talk" is on talks until a
// "Stop Talk" set after it, and fades out over a moment; setting "Talk" again starts anew.
float TalkWeight(const Animator& anim) {
  if (!anim.GetBool("Talk")) return 0.f;
  const float began = anim.SecondsSinceBool("Talk");  // negative: on from the start
  const float stopped = anim.SecondsSinceTrigger("Stop Talk");
  if (stopped >= 0.f && (began < 0.f || stopped < began)) return std::clamp(1.f - stopped / kTalkFade, 0.f, 1.f);
  return began < 0.f ? 1.f : std::clamp(began / kTalkFade, 0.f, 1.f);
}

// Talking: phrases of a few seconds with short pauses between, each syllable opening the mouth,
// nodding the head and rocking the body a little, so it reads from across the diorama.
void AddTalking(FigurePose& p, float weight, float t, float seed) {
  if (weight <= 0.f) return;
  constexpr float kPhrase = 3.2f;  // seconds of one phrase and its pause
  constexpr float kSpeaking = 2.4f;
  const float inPhrase = std::fmod(t + seed, kPhrase);
  const float speaking =
      std::clamp(inPhrase / 0.2f, 0.f, 1.f) * std::clamp((kSpeaking - inPhrase) / 0.2f, 0.f, 1.f) * weight;
  const float syllable = std::fabs(std::sin((t + seed) * 2.f * kFigurePi * 2.6f));  // 5 syllables a second
  const float sway = std::sin((t + seed) * 2.f * kFigurePi * 0.8f);
  p.mouth = (0.15f + 0.85f * syllable) * speaking;
  p.nod += 18.f * syllable * speaking - 4.f * weight;  // a little head up while listening
  p.tilt += 7.f * sway * weight;
  p.look += 28.f * sway * weight;  // looks about as it talks
  p.leanForward += 8.f * syllable * speaking;
  p.leanSide += 3.f * sway * weight;
  p.stretch *= 1.f + 0.07f * syllable * speaking;
  p.breath *= 1.f - 0.03f * syllable * speaking;
  // Hands that talk along, in turn: one up while the other comes down.
  const float beat = std::sin((t + seed) * 2.f * kFigurePi * 1.3f);
  for (int side = 0; side < 2; ++side) {
    const float mine = side == 0 ? beat : -beat;
    p.armForward[side] += (50.f + 35.f * mine) * speaking + 10.f * weight;
    p.armOut[side] += (12.f + 8.f * mine) * speaking;
  }
  // The mouth shuts and goes as talking ends.
  if (weight < 0.05f) p.mouth = -1.f;
}

FigurePose PoseOf(const GameObject& g, const Animator* anim) {
  FigurePose p;
  const auto t = static_cast<float>(Time::timeExact());
  // Each character breathes at its own moment, the same in every run.
  const float seed = static_cast<float>(std::hash<std::string>{}(g.name) % 997u) * 0.37f;
  p.breath = 1.f + 0.015f * std::sin(t * 2.2f + seed);
  if (!anim) return p;
  const float forward = std::clamp(anim->GetFloat("Forward"), 0.f, 1.f);
  const float turn = std::clamp(anim->GetFloat("Turn"), -1.f, 1.f);
  const float phase = t * 2.f * kFigurePi / 0.45f;  // a step every 0.45 s
  p.step = std::sin(phase);
  p.stride = 0.09f * forward;
  p.bob = 0.035f * forward * std::fabs(std::sin(phase));
  p.leanForward = 7.f * forward;
  p.leanSide = -6.f * turn;
  // Arms swing against the feet.
  for (int side = 0; side < 2; ++side) p.armForward[side] = (side == 0 ? 1.f : -1.f) * 28.f * forward * p.step;
  if (const float since = anim->SecondsSinceTrigger("Kiss"); since >= 0.f && since < 2.5f) {
    const float in = std::clamp(since / 0.4f, 0.f, 1.f) * std::clamp((2.5f - since) / 0.4f, 0.f, 1.f);
    p.leanForward += 18.f * in;
    for (float& arm : p.armForward) arm += 55.f * in;  // reaching for the other
    p.bob += 0.05f * std::fabs(std::sin(since * 6.f)) * in;
  }
  AddTalking(p, TalkWeight(*anim), t, seed);
  return p;
}

// The character a model belongs to: the object itself or the nearest one above it with an
// animation controller (a model that a character change switches in sits below its character).
const GameObject& FigureCharacterOf(const GameObject& g) {
  for (const GameObject* o = &g; o; o = o->parent())
    if (o->GetComponent<Animator>()) return *o;
  return g;
}

// True when a character shows one of its models below it: its own figure then steps aside.
bool ShowsAModelBelow(const GameObject& character) {
  for (const GameObject* child : character.children()) {
    if (!child->activeSelf() || child->destroyed()) continue;
    if (auto* r = child->GetComponent<SkinnedMeshRenderer>(); r && r->enabled()) return true;
    if (ShowsAModelBelow(*child)) return true;
  }
  return false;
}

// ---- The hero's looks -------------------------------------------------------------------------

// The look's colours on the model's materials; the dissolve and the glow of the spawn stay.
void DressHeroLook(const HeroLookStyle& look, ResolvedMaterial& body, ResolvedMaterial& face, ResolvedMaterial& foot) {
  body.color = glm::vec4(glm::vec3(look.top), body.color.a);
  face.color = glm::vec4(glm::vec3(look.skin), face.color.a);
  foot.color = glm::vec4(glm::vec3(look.legs), foot.color.a);
}

// The look's hair (and hood, collar or crown) on the head `head` tall; `neckFrame` is the body's
// frame at the top of the body, `girth` its width there.
void AddHeroHair(const HeroLookStyle& look, const glm::mat4& headFrame, float head, const glm::mat4& neckFrame,
                 float girth, const ResolvedMaterial& body, std::vector<FigurePart>& out) {
  ResolvedMaterial hair = body;
  hair.color = glm::vec4(glm::vec3(look.hair), body.color.a);
  hair.shininess = 0.35f;
  ResolvedMaterial trim = body;
  trim.color = glm::vec4(glm::vec3(look.trim), body.color.a);
  auto blob = [&](const char* mesh, glm::vec3 at, glm::vec3 size, const ResolvedMaterial& m, glm::vec3 tiltDeg = {}) {
    glm::mat4 t = glm::translate(headFrame, at * head);
    if (tiltDeg.x != 0.f) t = glm::rotate(t, glm::radians(tiltDeg.x), glm::vec3(1.f, 0.f, 0.f));
    if (tiltDeg.z != 0.f) t = glm::rotate(t, glm::radians(tiltDeg.z), glm::vec3(0.f, 0.f, 1.f));
    out.push_back(FigurePart{mesh, glm::scale(t, size * head), m});
  };
  // Every style starts from a cap over the crown and the back of the head, set back far enough
  // that the eyes and the face stay clear.
  const float capSize = look.style == HeroHair::Curls ? 1.1f : 1.05f;
  blob("sphere", {0.f, 0.1f, -0.12f}, glm::vec3(capSize), hair);
  switch (look.style) {
    case HeroHair::Tousled:
      // A fringe swept to one side and a tuft on top: the story pictures' hero.
      blob("sphere", {0.1f, 0.34f, 0.2f}, {0.55f, 0.26f, 0.4f}, hair, {0.f, 0.f, -14.f});
      blob("sphere", {-0.16f, 0.3f, 0.22f}, {0.34f, 0.2f, 0.3f}, hair, {0.f, 0.f, 18.f});
      blob("sphere", {0.02f, 0.56f, -0.06f}, {0.26f, 0.22f, 0.26f}, hair);
      break;
    case HeroHair::Curls:
      for (int i = 0; i < 9; ++i) {
        const float a = static_cast<float>(i) / 9.f * 2.f * kFigurePi;
        const glm::vec3 at{0.46f * std::cos(a), 0.22f + 0.2f * std::sin(a * 2.f) * 0.3f, -0.1f + 0.46f * std::sin(a)};
        if (at.z > 0.28f) continue;  // none over the face
        blob("sphere", at, glm::vec3(0.34f), hair);
      }
      blob("sphere", {0.f, 0.52f, 0.f}, glm::vec3(0.4f), hair);
      blob("sphere", {0.f, 0.4f, 0.24f}, glm::vec3(0.34f), hair);
      // A hood lying on the shoulders.
      out.push_back(FigurePart{"sphere",
                               glm::scale(glm::translate(neckFrame, {0.f, head * 0.02f, -girth * 0.22f}),
                                          {girth * 1.1f, head * 0.34f, girth * 0.9f}),
                               trim});
      break;
    case HeroHair::Spikes:
      for (int i = 0; i < 5; ++i) {
        const float s = static_cast<float>(i - 2);
        blob("cone", {s * 0.14f, 0.5f - std::fabs(s) * 0.05f, -0.08f - std::fabs(s) * 0.03f}, {0.22f, 0.46f, 0.22f},
             hair, {-28.f, 0.f, -s * 16.f});
      }
      blob("cone", {0.f, 0.4f, 0.22f}, {0.2f, 0.36f, 0.2f}, hair, {40.f, 0.f, 0.f});
      // A turned-up collar in the jacket's trim.
      out.push_back(FigurePart{
          "cylinder",
          glm::scale(glm::translate(neckFrame, {0.f, head * 0.04f, 0.f}), {girth * 0.78f, head * 0.14f, girth * 0.78f}),
          trim});
      break;
    case HeroHair::Long:
      // Down the back to the shoulders, and a small crown.
      blob("capsule", {0.f, -0.26f, -0.26f}, {1.7f, 0.75f, 0.9f}, hair, {-12.f, 0.f, 0.f});
      blob("sphere", {0.f, 0.32f, 0.18f}, {0.8f, 0.26f, 0.44f}, hair);
      blob("cylinder", {0.f, 0.6f, -0.04f}, {0.46f, 0.14f, 0.46f}, trim);
      for (int i = 0; i < 5; ++i) {
        const float a = static_cast<float>(i) / 5.f * 2.f * kFigurePi;
        blob("cone", {0.19f * std::sin(a), 0.72f, -0.04f + 0.19f * std::cos(a)}, {0.1f, 0.18f, 0.1f}, trim);
      }
      break;
  }
}

// Hair and ears, so that the partner, the bunny and the fox look like their portraits (the
// partner's auburn hair to her shoulders and her fringe, the bunny's tall ears, the fox's
// pointed ears, cream muzzle and brush). Told apart by the body's material; other characters
// get nothing here. `headFrame` is the head's centre, `head` its size across.
void AddFigureHairAndEars(const std::string& bodyName, const glm::mat4& base, const glm::mat4& headFrame, float head,
                          float bodyHeight, float girth, const ResolvedMaterial& body, const ResolvedMaterial& face,
                          std::vector<FigurePart>& out) {
  auto part = [&](const char* mesh, const glm::mat4& frame, glm::vec3 at, glm::vec3 size, const ResolvedMaterial& m,
                  float rollDegrees = 0.f) {
    glm::mat4 x = glm::translate(frame, at);
    if (rollDegrees != 0.f) x = glm::rotate(x, glm::radians(rollDegrees), glm::vec3(0.f, 0.f, 1.f));
    out.push_back(FigurePart{mesh, glm::scale(x, size), m});
  };
  auto tinted = [](const ResolvedMaterial& m, glm::vec3 color, float shininess) {
    ResolvedMaterial t = m;
    t.color = glm::vec4(color, m.color.a);
    t.emission = glm::vec3(0.f);
    t.shininess = shininess;
    return t;
  };
  const float h = head;
  if (bodyName == "Partner Body") {
    const ResolvedMaterial hair = tinted(face, {0.6f, 0.3f, 0.2f}, 0.35f);
    part("sphere", headFrame, {0.f, 0.16f * h, -0.1f * h}, {1.1f * h, 0.75f * h, 1.05f * h}, hair);  // the crown
    part("sphere", headFrame, {0.f, 0.3f * h, 0.28f * h}, {0.8f * h, 0.3f * h, 0.42f * h}, hair);    // the fringe
    part("sphere", headFrame, {0.f, -0.2f * h, -0.22f * h}, {1.f * h, 0.95f * h, 0.55f * h}, hair);  // down the back
    for (float side : {-1.f, 1.f})
      part("sphere", headFrame, {side * 0.43f * h, -0.16f * h, -0.02f * h}, {0.26f * h, 0.72f * h, 0.32f * h}, hair);
  } else if (bodyName == "Bunny Body") {
    const ResolvedMaterial inner = tinted(face, {0.98f, 0.7f, 0.76f}, 0.1f);
    for (float side : {-1.f, 1.f}) {
      // The capsule mesh is 0.5 across and 1 tall.
      part("capsule", headFrame, {side * 0.18f * h, 0.72f * h, -0.04f * h}, {0.46f * h, 0.8f * h, 0.26f * h}, face,
           -side * 10.f);
      part("capsule", headFrame, {side * 0.19f * h, 0.72f * h, 0.015f * h}, {0.24f * h, 0.6f * h, 0.12f * h}, inner,
           -side * 10.f);
    }
    part("sphere", base, {0.f, bodyHeight * 0.3f, -girth * 0.5f}, glm::vec3(girth * 0.42f), body);  // the tail
  } else if (bodyName == "Fox Body") {
    const ResolvedMaterial cream = tinted(face, {0.99f, 0.93f, 0.84f}, 0.1f);
    const ResolvedMaterial dark = tinted(face, {0.3f, 0.18f, 0.14f}, 0.5f);
    for (float side : {-1.f, 1.f}) {
      part("cone", headFrame, {side * 0.27f * h, 0.52f * h, -0.02f * h}, {0.34f * h, 0.44f * h, 0.2f * h}, face,
           -side * 16.f);
      part("cone", headFrame, {side * 0.27f * h, 0.5f * h, 0.04f * h}, {0.18f * h, 0.28f * h, 0.08f * h}, dark,
           -side * 16.f);
    }
    part("sphere", headFrame, {0.f, -0.2f * h, 0.34f * h}, {0.52f * h, 0.3f * h, 0.38f * h}, cream);  // the muzzle
    part("sphere", headFrame, {0.f, -0.14f * h, 0.53f * h}, glm::vec3(0.11f * h), dark);              // the nose
    // The brush, curling up behind, with its cream tip.
    glm::mat4 tail = glm::translate(base, {0.f, bodyHeight * 0.28f, -girth * 0.62f});
    tail = glm::rotate(tail, glm::radians(-55.f), glm::vec3(1.f, 0.f, 0.f));
    part("capsule", tail, {0.f, girth * 0.5f, 0.f}, {girth * 0.9f, girth * 1.3f, girth * 0.9f}, body);
    part("sphere", tail, {0.f, girth * 1.08f, 0.f}, glm::vec3(girth * 0.36f), cream);
  }
}

// A character's model: body, head, eyes and feet standing on the object's origin, facing its
// forward, as tall as its capsule collider reaches (the collider is what the level maker sized).
// A model below its character takes the character's capsule, motion and dissolve.
void BuildFigure(const SkinnedMeshRenderer& r, const MaterialLibrary& lib, std::vector<FigurePart>& out) {
  const GameObject& g = r.gameObject();
  const GameObject& character = FigureCharacterOf(g);
  if (&character == &g && ShowsAModelBelow(g)) return;
  float top = 1.5f, radius = 0.25f;
  const CapsuleCollider* capsule = g.GetComponent<CapsuleCollider>();
  if (!capsule) capsule = character.GetComponent<CapsuleCollider>();
  if (capsule) {
    top = std::max(0.5f, capsule->center.y + capsule->height * 0.5f);
    radius = std::max(0.1f, capsule->radius);
  }
  ResolvedMaterial body = r.materials.empty() ? lib.Resolve(Material{}) : lib.Resolve(r.materials[0]);
  ResolvedMaterial face = r.materials.size() > 1 ? lib.Resolve(r.materials[1]) : body;
  if (&character != &g)
    if (auto* own = character.GetComponent<SkinnedMeshRenderer>(); own && !own->materials.empty()) {
      // The character's dissolve (its spawn) shows on whichever model it wears.
      const float dissolve = lib.Resolve(own->materials[0]).dissolve;
      body.dissolve = std::max(body.dissolve, dissolve);
      face.dissolve = std::max(face.dissolve, dissolve);
    }
  ResolvedMaterial eye = face;
  eye.color = glm::vec4(0.12f, 0.09f, 0.08f, face.color.a);
  eye.emission = glm::vec3(0.f);
  eye.shininess = 0.8f;
  ResolvedMaterial mouth = eye;
  mouth.color = glm::vec4(0.42f, 0.12f, 0.12f, face.color.a);
  ResolvedMaterial foot = body;
  foot.color = glm::vec4(glm::vec3(body.color) * 0.55f, body.color.a);
  const HeroLook* heroLook = character.GetComponent<HeroLook>();
  if (heroLook) DressHeroLook(heroLook->style(), body, face, foot);

  const FigurePose pose = PoseOf(g, character.GetComponent<Animator>());
  const glm::mat4 feet = g.transform().WorldMatrix();
  // The body leans about the feet, then lifts with the bob.
  glm::mat4 base = glm::rotate(feet, glm::radians(pose.leanForward), glm::vec3(1.f, 0.f, 0.f));
  base = glm::rotate(base, glm::radians(pose.leanSide), glm::vec3(0.f, 0.f, 1.f));
  base = glm::translate(base, {0.f, pose.bob * top, 0.f});
  const float head = top * 0.4f * (heroLook ? heroLook->style().headScale : 1.f);
  const float bodyHeight = top * 0.66f * pose.stretch;
  const float width = radius * 2.f * (heroLook ? heroLook->style().girth : 1.f);
  const float girth = width * pose.breath;
  // The capsule mesh is 0.5 across and 1 tall.
  out.push_back(FigurePart{
      r.mesh == "box" || !IsBuiltinMesh(r.mesh) ? "capsule" : r.mesh,
      glm::scale(glm::translate(base, {0.f, bodyHeight * 0.5f, 0.f}), {girth / 0.5f, bodyHeight, girth / 0.5f}), body});
  // The head rides on the body and nods about the neck.
  const float neck = bodyHeight + (top - head) - top * 0.66f;
  glm::mat4 headFrame = glm::translate(base, {0.f, neck, 0.f});
  headFrame = glm::rotate(headFrame, glm::radians(pose.look), glm::vec3(0.f, 1.f, 0.f));
  headFrame = glm::rotate(headFrame, glm::radians(pose.nod), glm::vec3(1.f, 0.f, 0.f));
  headFrame = glm::rotate(headFrame, glm::radians(pose.tilt), glm::vec3(0.f, 0.f, 1.f));
  headFrame = glm::translate(headFrame, {0.f, head * 0.5f, 0.f});
  out.push_back(FigurePart{"sphere", glm::scale(headFrame, glm::vec3(head)), face});
  if (!r.materials.empty())
    AddFigureHairAndEars(r.materials[0].name, base, headFrame, head, bodyHeight, girth, body, face, out);
  for (float side : {-1.f, 1.f}) {
    glm::vec3 at{side * head * 0.2f, head * 0.06f, head * 0.42f};
    out.push_back(FigurePart{"sphere", glm::scale(glm::translate(headFrame, at), glm::vec3(head * 0.16f)), eye});
  }
  if (heroLook)
    AddHeroHair(heroLook->style(), headFrame, head, glm::translate(base, {0.f, bodyHeight, 0.f}), girth, body, out);
  // Feet on the ground, swinging in turn as it walks.
  for (float side : {-1.f, 1.f}) {
    const float swing = side * pose.step * pose.stride * top;
    const float lift = std::max(0.f, side * pose.step) * pose.stride * 0.5f * top;
    glm::vec3 at{side * width * 0.28f, 0.04f * top + lift, swing + width * 0.1f};
    out.push_back(FigurePart{
        "sphere", glm::scale(glm::translate(feet, at), glm::vec3(width * 0.42f, 0.08f * top, width * 0.6f)), foot});
  }
  // Arms from the shoulders, in the body's colour.
  const float armLength = top * 0.34f, armWidth = radius * 0.55f;
  for (int side = 0; side < 2; ++side) {
    const float s = side == 0 ? -1.f : 1.f;
    glm::mat4 arm = glm::translate(base, {s * (girth * 0.5f + armWidth * 0.1f), bodyHeight * 0.8f, 0.f});
    arm = glm::rotate(arm, glm::radians(s * pose.armOut[side]), glm::vec3(0.f, 0.f, 1.f));
    arm = glm::rotate(arm, glm::radians(-pose.armForward[side]), glm::vec3(1.f, 0.f, 0.f));
    arm = glm::translate(arm, {0.f, -armLength * 0.5f + armWidth * 0.5f, 0.f});
    out.push_back(FigurePart{"capsule", glm::scale(arm, {armWidth / 0.5f, armLength, armWidth / 0.5f}), body});
  }
  // A talking mouth, below the eyes, opening with each syllable.
  if (pose.mouth >= 0.f) {
    const glm::vec3 at{0.f, -head * 0.17f, head * 0.43f};
    const glm::vec3 size{head * 0.26f, head * (0.04f + 0.16f * pose.mouth), head * 0.2f};
    out.push_back(FigurePart{"sphere", glm::scale(glm::translate(headFrame, at), size), mouth});
  }
}

const bool kCharacterFiguresRegistered = [] {
  Figures::Register(BuildFigure);
  return true;
}();

}  // namespace

void BuildCharacterFigure(const SkinnedMeshRenderer& model, const MaterialLibrary& materials,
                          std::vector<FigurePart>& out) {
  (void)kCharacterFiguresRegistered;
  BuildFigure(model, materials, out);
}

}  // namespace hp
