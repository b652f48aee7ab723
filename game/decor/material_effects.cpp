// Material colour switches and pulses, water bands and the scrolling texture.
#include "game/decor/material_effects.h"

#include <cmath>
#include <string>

#include "platform/core/log.h"
#include "platform/core/time.h"

namespace hp {
namespace {

// These behaviours recolour or scroll the materials of the renderer on their own object. The two
// that pulse turn the running clock into a 0 to 1 blend through PingPong, mix a start and an end
// colour here, and write the result by slot. Start must run before Update in the three colour
// behaviours, since it finds the renderer that Update uses. No phase is accumulated: every frame
// is worked out afresh from Time::time().
glm::vec4 BlendDecorColours(const glm::vec4& a, const glm::vec4& b, float t) {
  return a + (b - a) * glm::clamp(t, 0.f, 1.f);
}

// A renderer with fewer material slots than a decoration uses is scene data gone wrong: said
// once at start, and the missing slots are left alone rather than written past the end.
void WarnShortRenderer(const Behaviour& b, const MeshRenderer* r, std::size_t needed) {
  if (!r) {
    Log::Warning(b.typeName() + " on " + b.gameObject().Path() + ": no renderer; nothing to colour");
  } else if (r->materials.size() < needed) {
    Log::Warning(b.typeName() + " on " + b.gameObject().Path() + ": the renderer has " +
                 std::to_string(r->materials.size()) + " materials, " + std::to_string(needed) +
                 " are used; the missing ones are skipped");
  }
}

// A slot the renderer lacks is skipped silently here, because this runs every frame and Start has
// already logged the shortage.
void SetSlotColour(MeshRenderer& r, std::size_t slot, const glm::vec4& colour) {
  if (slot < r.materials.size()) r.materials[slot].color = colour;
}

}  // namespace

// The negated test also turns away a NaN length. fmod keeps the sign of its first argument, so a
// negative remainder is moved up by one period before folding. With length 2, value 5 leaves 1 and
// gives 1; value -1 becomes 3, which is past the peak and folds back to 1.
float PingPong(float value, float length) {
  if (!(length > 0.f)) return 0.f;
  const float m = std::fmod(value, 2.f * length);
  const float v = m < 0.f ? m + 2.f * length : m;
  return v <= length ? v : 2.f * length - v;
}

// ---- ChangeMaterialsColor_Instant -----------------------------------------------------------

void ChangeMaterialsColor_Instant::Start() {
  tree = gameObject().GetComponent<MeshRenderer>();
  // Ends as the highest switched-on slot plus one, not the number of switches: with only elements
  // 0 and 3 on it is 4. With none on it stays 0 and no warning is given.
  std::size_t needed = 0;
  const bool on[] = {ChangeElement0, ChangeElement1, ChangeElement2, ChangeElement3, ChangeElement4};
  for (std::size_t i = 0; i < 5; ++i)
    if (on[i]) needed = i + 1;
  if (needed) WarnShortRenderer(*this, tree.get(), needed);
}

void ChangeMaterialsColor_Instant::Update() {
  MeshRenderer* r = tree.get();
  if (!r) return;
  if (ChangeElement0) SetSlotColour(*r, 0, EndColor1);
  if (ChangeElement1) SetSlotColour(*r, 1, EndColor2);
  if (ChangeElement2) SetSlotColour(*r, 2, EndColor3);
  if (ChangeElement3) SetSlotColour(*r, 3, EndColor4);
  if (ChangeElement4) SetSlotColour(*r, 4, EndColor5);
}

// ---- ChangeMaterialsColor_Pulse -------------------------------------------------------------

void ChangeMaterialsColor_Pulse::Start() {
  tree = gameObject().GetComponent<MeshRenderer>();
  MeshRenderer* r = tree.get();
  WarnShortRenderer(*this, r, 5);
  if (!r) return;
  glm::vec4* starts[] = {&colorStart1, &colorStart2, &colorStart3, &colorStart4, &colorStart5};
  // Taken before the first Update writes to the materials; read later, these would be colours
  // already blended.
  for (std::size_t i = 0; i < 5 && i < r->materials.size(); ++i) *starts[i] = r->materials[i].color;
}

void ChangeMaterialsColor_Pulse::Update() {
  MeshRenderer* r = tree.get();
  if (!r) return;
  // No time to change in: straight to the end colour rather than a division by zero.
  const float t = TimeToChange > 0.f ? PingPong(Time::time(), TimeToChange) / TimeToChange : 1.f;
  // With TimeToChange 2, at time 3 PingPong gives 1, so t is 0.5 and each chosen slot is halfway
  // back to its start colour.
  if (ChangeElement0) SetSlotColour(*r, 0, BlendDecorColours(colorStart1, EndColor1, t));
  if (ChangeElement1) SetSlotColour(*r, 1, BlendDecorColours(colorStart2, EndColor2, t));
  if (ChangeElement2) SetSlotColour(*r, 2, BlendDecorColours(colorStart3, EndColor3, t));
  if (ChangeElement3) SetSlotColour(*r, 3, BlendDecorColours(colorStart4, EndColor4, t));
  if (ChangeElement4) SetSlotColour(*r, 4, BlendDecorColours(colorStart5, EndColor5, t));
}

// ---- Water_waves ----------------------------------------------------------------------------

void Water_waves::Start() {
  bud1 = gameObject().GetComponent<MeshRenderer>();
  WarnShortRenderer(*this, bud1.get(), 3);
  delay = duration / 3.f;
}

void Water_waves::Update() {
  MeshRenderer* r = bud1.get();
  if (!r) return;
  const float d = duration;
  const float T = Time::time();
  // A duration of zero or less holds the bands at colorEnd instead of dividing by zero.
  auto band = [&](float at) { return d > 0.f ? PingPong(at, d) / d : 1.f; };
  SetSlotColour(*r, 1, BlendDecorColours(colorStart, colorEnd, band(T)));
  // The bands run a third of the duration apart, in the slot order 1, 0, 2. With duration 3 the
  // delay is 1, so at time 0 their blends are 0, 1/3 and 2/3.
  SetSlotColour(*r, 0, BlendDecorColours(colorStart, colorEnd, band(T + delay)));
  SetSlotColour(*r, 2, BlendDecorColours(colorStart, colorEnd, band(T + 2.f * delay)));
}

// ---- MaterialShader -------------------------------------------------------------------------

void MaterialShader::Update() {
  MeshRenderer* r = gameObject().GetComponent<MeshRenderer>();
  if (!r || r->materials.empty()) return;
  const float T = Time::time();
  // The offset follows from the clock alone, so a varying frame rate cannot make it drift: at time
  // 4 with x 0.5 it is 2 on both axes.
  r->materials[0].mainTextureOffset = {T * x, T * x};
}

HP_COMPONENT(ChangeMaterialsColor_Instant);
HP_COMPONENT(ChangeMaterialsColor_Pulse);
HP_COMPONENT(Water_waves);
HP_COMPONENT(MaterialShader);

}  // namespace hp
