// The UI module: layout of canvases, hit testing and the UI's pointer hooks, and the draw list.
#include "platform/ui/ui_module.h"

#include <algorithm>
#include <cmath>

#include "platform/core/runtime.h"
#include "platform/core/screen.h"
#include "platform/input/input.h"
#include "platform/render/components.h"
#include "platform/render/ui_overlay.h"
#include "platform/scene/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/font.h"
#include "platform/ui/text.h"
#include "platform/ui/widgets.h"

namespace hp {
namespace {

// Components are tried in the order the object holds them. The cast also matches derived classes,
// so a Panel answers for Image and a Button for UiWidget; a switched-off match is passed over and
// the search goes on.
template <class T>
T* LiveUiComponent(const GameObject& g) {
  for (auto& c : g.components())
    if (auto* t = dynamic_cast<T*>(c.get()); t && t->isActiveAndEnabled()) return t;
  return nullptr;
}

// The targets are gathered before any hook runs, because a hook may add, remove or destroy
// components while the list is being walked. Each Ref is then resolved and checked again just
// before its call, so a component that an earlier hook switched off is left out.
void CallUiPointerHook(GameObject& g, void (Behaviour::*hook)()) {
  std::vector<Ref<Behaviour>> targets;
  for (auto& c : g.components())
    if (auto* b = dynamic_cast<Behaviour*>(c.get())) targets.push_back(b);
  for (auto& r : targets)
    if (Behaviour* b = r.get(); b && b->isActiveAndEnabled()) (b->*hook)();
}

// The right and bottom edges are outside: a rectangle at x 0 and 100 wide takes 99.9 but not 100.
// Two rectangles that share an edge therefore never both claim a point, and an empty one contains
// nothing.
bool UiRectContains(const glm::vec4& r, glm::vec2 p) {
  return p.x >= r.x && p.x < r.x + r.z && p.y >= r.y && p.y < r.y + r.w;
}

std::string UiPointText(glm::vec2 p) {
  return "(" + std::to_string(static_cast<int>(std::lround(p.x))) + ", " +
         std::to_string(static_cast<int>(std::lround(p.y))) + ")";
}

}  // namespace

// The hooks set here capture `this`, so the module must stay at one address for as long as they
// can be called.
UiModule::UiModule(Runtime& engine) : engine_(engine) {
  Input& input = engine.Module<Input>();
  input.overUi = [this](glm::vec2 p) { return IsOverUi(p); };
  engine.AddPhaseHandler(Runtime::Phase::Pointer, Runtime::Rank::UiPointer, [this] { PointerPhase(); });
  // The renderer draws these quads over the level.
  engine.Module<UiOverlay>().source = [this] { return &drawList(); };
}

UiModule& UiModule::Current() { return Runtime::Current().Module<UiModule>(); }

void UiModule::Layout() {
  // Everything is rebuilt from scratch, so node indices and Node references hold only until the
  // next Layout. The order of `nodes_` is the paint order: a parent before its children, and
  // canvases by rising sortingOrder. Drawing walks it forwards and HitTest backwards.
  nodes_.clear();
  index_.clear();
  std::vector<Canvas*> canvases;
  for (Component* c : engine_.Part<World>().FindComponents(TypeRegistry::Get<Canvas>(), false)) {
    auto* canvas = static_cast<Canvas*>(c);
    if (!canvas->isActiveAndEnabled()) continue;
    bool nested = false;
    // A canvas below another one is not a root of its own; LayoutChildren reaches it as an
    // ordinary child. The test does not ask whether the outer canvas is enabled.
    for (GameObject* p = canvas->gameObject().parent(); p && !nested; p = p->parent())
      nested = p->GetComponent<Canvas>();
    if (!nested) canvases.push_back(canvas);
  }
  // Stable, so canvases with equal sortingOrder keep the order in which they were found.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  for (Canvas* canvas : canvases) {
    const float pixels = canvas->ScaleFactor();
    const glm::vec2 size = canvas->Size();
    GameObject& root = canvas->gameObject();
    // Index of the canvas root, handed to every descendant so that PressTargetAt knows where to
    // stop climbing.
    const int first = static_cast<int>(nodes_.size());
    index_[&root] = nodes_.size();
    nodes_.push_back({&root, {0.f, 0.f, size.x * pixels, size.y * pixels}, pixels, first});
    LayoutChildren(root, {0.f, 0.f}, size, {1.f, 1.f}, {0.f, 0.f}, pixels, size.y, first);
  }
}

// `min`, `max`: the parent's rectangle in its own frame; `scale`, `offset` take that frame to
// canvas units.
void UiModule::LayoutChildren(GameObject& parent, glm::vec2 min, glm::vec2 max, glm::vec2 scale, glm::vec2 offset,
                              float pixels, float canvasHeight, int canvasNode) {
  for (GameObject* child : parent.children()) {
    // Skipping a child skips its whole subtree: none of those objects gets a node, so they are
    // neither drawn on the canvas nor hit.
    if (!child->activeSelf() || child->destroyed()) continue;
    const glm::vec3& pos3 = child->transform().localPosition;
    const glm::vec2 pos{pos3.x, pos3.y};
    glm::vec2 rmin, rmax, pivotPoint;
    if (auto* rt = child->GetComponent<RectTransform>()) {
      // Anchors are fractions of the parent's rectangle, and sizeDelta is added to the span
      // between them. In a parent from 0 to 1000, anchors 0.5 and 0.5, sizeDelta 200, pivot 0.5
      // and position 10 give a pivot point of 510 and a rectangle from 410 to 610. Anchors 0 and 1
      // with sizeDelta -40 and position 0 give 20 to 980.
      const glm::vec2 amin = min + rt->anchorMin * (max - min);
      const glm::vec2 amax = min + rt->anchorMax * (max - min);
      const glm::vec2 size = (amax - amin) + rt->sizeDelta;
      pivotPoint = amin + rt->pivot * (amax - amin) + pos;
      rmin = pivotPoint - rt->pivot * size;
      rmax = rmin + size;
    } else {
      // Without a RectTransform the child takes the parent's rectangle, moved by its position, and
      // scales about the middle of it.
      rmin = min + pos;
      rmax = max + pos;
      pivotPoint = (rmin + rmax) * 0.5f;
    }
    const glm::vec2 k{child->transform().localScale.x, child->transform().localScale.y};
    const glm::vec2 childScale = scale * k;
    // This offset keeps the pivot point still while the child scales. With pivot 510, k = 2 and an
    // unscaled parent it is -510, so 410 to 610 becomes 310 to 710, still centred on 510.
    const glm::vec2 childOffset = offset + scale * pivotPoint * (glm::vec2(1.f) - k);
    const glm::vec2 c0 = rmin * childScale + childOffset, c1 = rmax * childScale + childOffset;
    // A negative scale swaps the corners; sorting them keeps width and height from going negative.
    const glm::vec2 lo = glm::min(c0, c1), hi = glm::max(c0, c1);
    // Must come before the push: the current size is the index the new node will get.
    index_[child] = nodes_.size();
    // Canvas y runs upwards and screen y downwards, so the top edge comes from hi.y: on a canvas
    // 1920 high, hi.y = 1900 lands 20 units below the top.
    nodes_.push_back({child,
                      {lo.x * pixels, (canvasHeight - hi.y) * pixels, (hi.x - lo.x) * pixels, (hi.y - lo.y) * pixels},
                      pixels,
                      canvasNode});
    // The children get the rectangle before scaling, with the scale passed separately; passing the
    // scaled corners would apply the scale twice.
    LayoutChildren(*child, rmin, rmax, childScale, childOffset, pixels, canvasHeight, canvasNode);
  }
}

bool UiModule::ScreenRect(const GameObject& object, glm::vec4& rect) {
  Layout();
  auto it = index_.find(&object);
  if (it == index_.end()) return false;
  rect = nodes_[it->second].rect;
  return true;
}

float UiModule::ScaleOf(const GameObject& object) {
  Layout();
  auto it = index_.find(&object);
  return it == index_.end() ? 1.f : nodes_[it->second].scale;
}

// A live widget takes presses even without an image and even when it is not interactable, so a
// greyed-out button still shields what lies below it.
bool UiModule::TakesPresses(const GameObject& g) const {
  if (auto* image = LiveUiComponent<Image>(g); image && image->raycastTarget) return true;
  if (auto* text = LiveUiComponent<Text>(g); text && text->raycastTarget) return true;
  return LiveUiComponent<UiWidget>(g) != nullptr;
}

GameObject* UiModule::HitTest(glm::vec2 screen) {
  Layout();
  // Last drawn is topmost, hence the backward walk. The index is unsigned, so it is tested before
  // it is decremented; an empty list ends at once.
  for (std::size_t i = nodes_.size(); i-- > 0;) {
    const Node& n = nodes_[i];
    if (UiRectContains(n.rect, screen) && TakesPresses(*n.object)) return n.object;
  }
  return nullptr;
}

GameObject* UiModule::PressTargetAt(glm::vec2 screen) {
  GameObject* hit = HitTest(screen);
  if (!hit) return nullptr;
  // The lookup cannot miss, since HitTest has just laid out the UI and returned an object from
  // `nodes_`.
  auto it = index_.find(hit);
  GameObject* canvasRoot = nodes_[static_cast<std::size_t>(nodes_[it->second].canvas)].object;
  // A press on an icon inside a button goes to the button. The canvas root itself is still tried
  // before the climb ends.
  for (GameObject* g = hit; g; g = g->parent()) {
    if (LiveUiComponent<UiWidget>(*g)) return g;
    if (g == canvasRoot) break;
  }
  return hit;
}

// The checks run from the object's own state to its geometry and then to a real hit test, and the
// first failure is reported. `centre` is left untouched until the object is known to have an area
// on the screen.
std::string UiModule::PressPoint(GameObject& object, glm::vec2& centre) {
  const std::string path = object.Path();
  if (!object.activeInHierarchy()) return path + " is not active";
  UiWidget* widget = object.GetComponent<UiWidget>();
  if (!widget) return path + " has no Button, Toggle or EventTrigger";
  if (!widget->enabled()) return path + ": its " + widget->typeName() + " is disabled";
  if (!widget->IsInteractable()) return path + " is not interactable";
  glm::vec4 r;
  if (!ScreenRect(object, r)) return path + " is not on an active canvas";
  if (r.z <= 0.f || r.w <= 0.f) return path + " has no area on the screen";
  centre = {r.x + r.z * 0.5f, r.y + r.w * 0.5f};
  if (centre.x < 0.f || centre.y < 0.f || centre.x >= static_cast<float>(Screen::width()) ||
      centre.y >= static_cast<float>(Screen::height()))
    return path + " is off the screen at " + UiPointText(centre);
  // Uses the same routing as a real press, so a child label or icon over the centre does not count
  // as a cover: the climb leads back to the widget.
  GameObject* target = PressTargetAt(centre);
  if (target != &object)
    return path + " is covered by " + (target ? target->Path() : std::string("nothing")) + " at " + UiPointText(centre);
  return "";
}

void UiModule::PointerPhase() {
  releasedOver_ = false;
  const glm::vec2 p = Input::mousePosition();
  if (Input::GetMouseButtonDown(0)) {
    // A new press forgets the old target, even when it began off the UI.
    pressed_ = nullptr;
    if (Input::PressBeganOverUi()) {
      pressed_ = PressTargetAt(p);
      if (GameObject* g = pressed_.get()) CallUiPointerHook(*g, &Behaviour::OnPointerDown);
    }
  }
  // The Ref is read again after the down hooks, so nothing more is sent if the object is gone.
  // Press and release in one frame run down, drag and up in this single pass.
  if (GameObject* g = pressed_.get()) {
    if (Input::GetMouseButton(0) || Input::GetMouseButtonUp(0)) CallUiPointerHook(*g, &Behaviour::OnPointerDrag);
    if (Input::GetMouseButtonUp(0)) {
      // Must be set before the up hooks: Selectable and EventTrigger read it through
      // releasedOverPressed() to decide on a click. It is cleared again below, so it is true only
      // while those hooks run.
      releasedOver_ = PressTargetAt(p) == g;
      CallUiPointerHook(*g, &Behaviour::OnPointerUp);
    }
  }
  if (Input::GetMouseButtonUp(0)) {
    pressed_ = nullptr;
    releasedOver_ = false;
  }
}

const UiDrawList& UiModule::drawList() {
  // Layout comes first because DrawWorldLabels uses `index_` to tell which labels are on a canvas.
  Layout();
  drawList_.Clear();
  DrawWorldLabels(drawList_);
  for (const Node& n : nodes_) {
    // Picture before text, so a label on the same object stays readable on top of it.
    DrawImage(n, drawList_);
    DrawText(n, drawList_);
  }
  return drawList_;
}

// A label with no canvas above it stands in the level: centred on the screen point of its
// object, `fontSize` pixels of the 1080 by 1920 reference screen times the object's largest world
// scale (so a badge that pops scales its label too), unwrapped, hidden behind the camera.
void UiModule::DrawWorldLabels(UiDrawList& out) {
  Camera* cam = Camera::main();
  if (!cam || !cam->isActiveAndEnabled()) return;
  // The smaller ratio wins, so the reference screen fits whole: 540 by 960 gives 0.5, and 1920 by
  // 1080 gives 0.5625.
  const float pixels =
      std::min(static_cast<float>(Screen::width()) / 1080.f, static_cast<float>(Screen::height()) / 1920.f);
  for (Component* c : engine_.Part<World>().FindComponents(TypeRegistry::Get<Text>(), false)) {
    auto* text = static_cast<Text*>(c);
    if (!text->enabled()) continue;
    GameObject& g = text->gameObject();
    if (index_.count(&g)) continue;  // on a canvas
    bool underCanvas = false;
    for (GameObject* p = &g; p && !underCanvas; p = p->parent()) underCanvas = p->GetComponent<Canvas>() != nullptr;
    if (underCanvas) continue;  // on a canvas that is switched off
    const glm::mat4 m = g.transform().WorldMatrix();
    const float scale =
        std::max({glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
    const glm::vec3 at = cam->WorldToScreenPoint(g.transform().position());
    // Labels under one pixel are dropped here because DrawText never goes below a size of 1: a
    // badge shrunk to nothing would otherwise leave specks.
    if (at.z <= cam->nearClip || scale * pixels * text->fontSize < 1.f) continue;
    // DrawText wraps and aligns within this rectangle. Twice the screen width leaves room for long
    // lines, and the default MiddleCenter alignment puts the text's middle on the point.
    const float width = static_cast<float>(Screen::width()) * 2.f,
                height = text->fontSize * textScale * pixels * scale * 2.f;
    DrawText({&g, {at.x - width * 0.5f, at.y - height * 0.5f, width, height}, pixels * scale, 0}, out);
  }
}

void UiModule::DrawImage(const Node& n, UiDrawList& out) {
  Image* image = LiveUiComponent<Image>(*n.object);
  if (!image) return;
  glm::vec4 color = image->color;
  // The tint is multiplied in at draw time and `image->color` stays as set, so a change of state
  // needs no undoing.
  if (auto* s = LiveUiComponent<Selectable>(*n.object)) color *= s->Tint();
  if (color.a <= 0.f || n.rect.z <= 0.f || n.rect.w <= 0.f) return;
  const UiSprite* sprite = image->sprite.empty() ? nullptr : UiSprites::Find(image->sprite.name);
  if (!sprite || !sprite->image) {
    out.quads.push_back({n.rect, {0.f, 0.f, 1.f, 1.f}, color, nullptr, {0.f, 0.f, -1.f, -1.f}});
    return;
  }
  const UiImage& img = *sprite->image;
  glm::vec4 r = n.rect;
  if (image->preserveAspect && img.width > 0 && img.height > 0) {
    const float aspect = static_cast<float>(img.width) / static_cast<float>(img.height);
    // Largest size of the picture's shape that fits, then centred: a square picture in a 200 by
    // 100 rectangle becomes 100 by 100, moved 50 to the right.
    const float w = std::min(r.z, r.w * aspect), h = w / aspect;
    r = {r.x + (r.z - w) * 0.5f, r.y + (r.w - h) * 0.5f, w, h};
  }
  const glm::vec4 b = sprite->border;
  if (b == glm::vec4(0.f)) {
    out.quads.push_back({r, {0.f, 0.f, 1.f, 1.f}, color, sprite->image, {0.f, 0.f, -1.f, -1.f}});
    return;
  }
  // Nine-slice: the border keeps one canvas unit per sprite pixel, shrunk when the rectangle is
  // smaller than both borders together.
  float left = b.x * n.scale, top = b.y * n.scale, right = b.z * n.scale, bottom = b.w * n.scale;
  // Both sides shrink by one factor and so keep their ratio: borders of 30 and 10 in a width of 20
  // become 15 and 5. The middle column is then empty.
  if (left + right > r.z) {
    const float f = r.z / (left + right);
    left *= f;
    right *= f;
  }
  if (top + bottom > r.w) {
    const float f = r.w / (top + bottom);
    top *= f;
    bottom *= f;
  }
  const float iw = static_cast<float>(std::max(img.width, 1)), ih = static_cast<float>(std::max(img.height, 1));
  const float xs[4] = {r.x, r.x + left, r.x + r.z - right, r.x + r.z};
  const float ys[4] = {r.y, r.y + top, r.y + r.w - bottom, r.y + r.w};
  // Texture cuts come from the unshrunk border, so a squeezed corner still shows its whole art. A
  // picture 64 wide with borders of 16 is cut at 0.25 and 0.75.
  const float us[4] = {0.f, b.x / iw, 1.f - b.z / iw, 1.f};
  const float vs[4] = {0.f, b.y / ih, 1.f - b.w / ih, 1.f};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      const float w = xs[col + 1] - xs[col], h = ys[row + 1] - ys[row];
      // Skips the bands that a zero border or a collapsed middle leaves empty.
      if (w <= 0.f || h <= 0.f) continue;
      out.quads.push_back({{xs[col], ys[row], w, h},
                           {us[col], vs[row], us[col + 1], vs[row + 1]},
                           color,
                           sprite->image,
                           {0.f, 0.f, -1.f, -1.f}});
    }
}

void UiModule::DrawText(const Node& n, UiDrawList& out) {
  Text* text = LiveUiComponent<Text>(*n.object);
  if (!text || text->text.empty() || text->color.a <= 0.f) return;
  UiFont& font = UiFont::Default();
  if (!font.loaded()) return;
  // Glyphs are fetched by whole pixel size, so wrapping and spacing use the same rounded value.
  // Font size 36 at text scale 1.25 and half a pixel per unit is 22.5, which rounds to 23.
  const int pixelSize = std::max(1, static_cast<int>(std::lround(text->fontSize * textScale * n.scale)));
  const float size = static_cast<float>(pixelSize);
  const std::u32string chars = DecodeUtf8(text->text);
  const std::vector<std::u32string> lines = font.Wrap(chars, size, text->wrap ? n.rect.z : -1.f);
  const int anchor = static_cast<int>(text->alignment);
  // Relies on TextAnchor listing three columns for each of three rows: MiddleRight is 5, so column
  // 2 and row 1. Reordering the enum would break this and the name table in widgets.cpp.
  const int horizontal = anchor % 3, vertical = anchor / 3;
  const float lineHeight = font.LineHeight(size);
  const float total = lineHeight * static_cast<float>(lines.size());
  // Text taller than its rectangle overflows away from the anchored edge, or evenly both ways when
  // centred: 140 of text in a height of 100 starts 20 above the top.
  float y = vertical == 0   ? n.rect.y
            : vertical == 1 ? n.rect.y + (n.rect.w - total) * 0.5f
                            : n.rect.y + n.rect.w - total;
  for (const std::u32string& line : lines) {
    const float width = font.Width(line, size);
    float x = horizontal == 0   ? n.rect.x
              : horizontal == 1 ? n.rect.x + (n.rect.z - width) * 0.5f
                                : n.rect.x + n.rect.z - width;
    const float baseline = y + font.Ascent(size);
    for (std::size_t i = 0; i < line.size(); ++i) {
      const char32_t c = line[i];
      // A glyph without area adds no quad, yet the pen still moves on below, which is how a blank
      // keeps its width.
      if (const UiFont::Glyph* g = font.GetGlyph(c, pixelSize); g && g->size.x > 0.f && g->size.y > 0.f)
        out.quads.push_back({{x + g->offset.x, baseline + g->offset.y, g->size.x, g->size.y},
                             g->uv,
                             text->color,
                             font.atlas(),
                             {0.f, 0.f, -1.f, -1.f}});
      // The advance is given the next character too, so spacing can depend on the pair; the last
      // one in a line gets 0.
      x += font.Advance(c, i + 1 < line.size() ? line[i + 1] : 0, size);
    }
    y += lineHeight;
  }
}

}  // namespace hp
