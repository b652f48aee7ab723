// Named pictures for UI images. Pictures are painted by code, not loaded: the engine brings a
// rounded rectangle, a circle and a lock, and game code registers its own at start-up (from a
// static initialiser) so that scene files can name them. Every name of the picture registry is
// a sprite too.
#pragma once
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/reflect/type_registry.h"
#include "platform/render/draw_list.h"

namespace hp {

struct UiSprite {
  std::shared_ptr<const UiImage> image;
  // Left, top, right, bottom edges in image pixels that keep their size when the picture is
  // stretched (nine-slice); all zero: the whole picture stretches.
  glm::vec4 border{0.f};
};

class UiSprites {
 public:
  static void Register(const std::string& name, UiSprite sprite);
  // A registered sprite, else a picture of the picture registry (platform/render/pictures.h)
  // by that name; null for neither.
  static const UiSprite* Find(const std::string& name);
  static bool Has(const std::string& name);  // without making a picture
  static std::vector<std::string> Names();
  // A white picture of `w`×`h` pixels whose alpha is `coverage(x, y)` (0..1) at each pixel
  // centre; colour comes from the image that draws it.
  static std::shared_ptr<UiImage> Paint(int w, int h, const std::function<float(float x, float y)>& coverage);

  // Pictures of the registry to be made on the worker of a scene read in the background whose
  // files name them, while a window draws (CountDrawingWindow): the small ones that a screen
  // shows in its first seconds (icons, glyphs, the pieces' textures), which would otherwise be
  // painted on the main thread in the frame that first draws them. Big pictures that only some
  // screens show (the stories') are left to those screens. Headless runs make nothing ahead:
  // nothing draws there, and the worker's time would only hold the scene back.
  static void MakeAheadWhenNamed(const std::vector<std::string>& names);
  static void CountDrawingWindow(int change);
  // Some window draws (CountDrawingWindow): pictures are worth making before they are shown.
  static bool WindowDraws();
};

// A sprite name in scene data: checked against the registry when the scene is read, so a typo
// is a load error rather than a missing picture.
struct UiSpriteName {
  std::string name;
  UiSpriteName() = default;
  UiSpriteName(std::string n) : name(std::move(n)) {}  // NOLINT: names are written as strings
  UiSpriteName(const char* n) : name(n) {}             // NOLINT
  bool empty() const { return name.empty(); }
  bool operator==(const UiSpriteName&) const = default;
};

template <>
struct Codec<UiSpriteName> {
  static const char* Name() { return "sprite"; }
  static void Decode(const Json& j, UiSpriteName& v, DecodeContext& ctx);
  static Json Encode(const UiSpriteName& v) { return v.name; }
};

}  // namespace hp
