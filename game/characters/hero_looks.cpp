// The hero's looks and the behaviour that picks one.
#include "game/characters/hero_looks.h"

#include <array>

#include "game/flow/pref_keys.h"
#include "platform/engine/engine.h"

namespace hp {
namespace {

constexpr glm::vec4 kHeroSkin{1.f, 0.84f, 0.7f, 1.f};

// Robin is the hero of the story pictures (blue top, brown hair); the others are told apart at
// phone size by colour first, then by their outline: hair, build and head.
const std::array<HeroLookStyle, kHeroLookCount> kHeroLooks{{
    {"Robin",
     {0.3f, 0.52f, 0.92f, 1.f},
     {0.25f, 0.3f, 0.45f, 1.f},
     {0.45f, 0.29f, 0.18f, 1.f},
     kHeroSkin,
     {0.95f, 0.95f, 0.98f, 1.f},
     1.f,
     1.f,
     HeroHair::Tousled},
    {"Fern",
     {0.36f, 0.7f, 0.38f, 1.f},
     {0.46f, 0.32f, 0.22f, 1.f},
     {0.86f, 0.45f, 0.18f, 1.f},
     kHeroSkin,
     {0.26f, 0.52f, 0.28f, 1.f},
     1.12f,
     1.1f,
     HeroHair::Curls},
    {"Blaze",
     {0.9f, 0.3f, 0.22f, 1.f},
     {0.18f, 0.18f, 0.22f, 1.f},
     {0.14f, 0.12f, 0.13f, 1.f},
     {0.86f, 0.64f, 0.48f, 1.f},
     {0.98f, 0.8f, 0.25f, 1.f},
     0.86f,
     0.94f,
     HeroHair::Spikes},
    {"Sol",
     {0.56f, 0.36f, 0.82f, 1.f},
     {0.32f, 0.22f, 0.48f, 1.f},
     {0.98f, 0.84f, 0.42f, 1.f},
     kHeroSkin,
     {0.98f, 0.78f, 0.2f, 1.f},
     1.2f,
     1.04f,
     HeroHair::Long},
}};

}  // namespace

const HeroLookStyle& HeroLookAt(int index) {
  return kHeroLooks[index >= 0 && index < kHeroLookCount ? static_cast<std::size_t>(index) : 0u];
}

int SelectedHeroLook() {
  const int stored = Prefs().GetInt(keys::kSelectedCharacter);
  return stored >= 0 && stored < kHeroLookCount ? stored : 0;
}

void HeroLook::OnCreate() {
  if (followSelection) look = SelectedHeroLook();
}

HP_COMPONENT(HeroLook);

}  // namespace hp
