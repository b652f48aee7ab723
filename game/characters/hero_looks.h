// The hero's looks: the four styles the character screen offers (colours, build, head and hair),
// and HeroLook, which says which one a figure wears. The level's hero wears the look stored as
// selected; the turntable's figures each wear their own. The figure builder and the portraits
// both draw from the one table, so the 3D hero and his picture always agree.
#pragma once
#include <glm/glm.hpp>
#include <string>

#include "platform/scene/object.h"

namespace hp {

enum class HeroHair {
  Tousled,  // a short mop with a fringe
  Curls,    // round curls all over
  Spikes,   // spikes swept up and back
  Long,     // long hair down the back, a little crown on top
};

struct HeroLookStyle {
  const char* name;
  glm::vec4 top;   // jumper, jacket or coat: body and arms
  glm::vec4 legs;  // trousers and shoes: the feet
  glm::vec4 hair;
  glm::vec4 skin;
  glm::vec4 trim;   // a second colour of the outfit: hood, collar, crown
  float girth;      // the body's width, times the capsule's
  float headScale;  // the head's size, times the usual
  HeroHair style;
};

inline constexpr int kHeroLookCount = 4;

// The look at that index; an index outside the table gets the first look.
const HeroLookStyle& HeroLookAt(int index);
// The look the player selected on the character screen, as stored; an index the table does not
// have (an older or a hand-edited store) is the first look.
int SelectedHeroLook();

class HeroLook : public Behaviour {
 public:
  int look = 0;
  // The level's hero: wears the selected look, read when he is made.
  bool followSelection = false;

  void OnCreate() override;
  const HeroLookStyle& style() const { return HeroLookAt(look); }

  static void Describe(ClassInfo<HeroLook>& c) {
    c.Field("look", &HeroLook::look);
    c.Field("followSelection", &HeroLook::followSelection);
  }
};

}  // namespace hp
