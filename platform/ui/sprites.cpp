// The sprite registry and the engine's own painted pictures.
#include "platform/ui/sprites.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <set>

#include "platform/render/pictures.h"
#include "platform/scene/load_ahead.h"

namespace hp {
namespace {

// Coverage of a pixel by a shape given as a signed distance (negative inside), smoothed over
// one pixel so that edges are not jagged.
float UiSpriteEdgeCoverage(float signedDistance) { return std::clamp(0.5f - signedDistance, 0.f, 1.f); }

float UiRoundedBoxDistance(float x, float y, float cx, float cy, float hw, float hh, float r) {
  const float qx = std::fabs(x - cx) - (hw - r);
  const float qy = std::fabs(y - cy) - (hh - r);
  const float outside = std::hypot(std::max(qx, 0.f), std::max(qy, 0.f));
  return outside + std::min(std::max(qx, qy), 0.f) - r;
}

void RegisterBuiltInUiSprites(std::map<std::string, UiSprite>& table) {
  // 64 px with 24 px corners, sliced so that the corners stay round at any size.
  table["RoundedRect"] = {
      UiSprites::Paint(64, 64,
                       [](float x, float y) {
                         return UiSpriteEdgeCoverage(UiRoundedBoxDistance(x, y, 32.f, 32.f, 32.f, 32.f, 24.f));
                       }),
      glm::vec4(24.f)};
  table["Circle"] = {
      UiSprites::Paint(128, 128,
                       [](float x, float y) { return UiSpriteEdgeCoverage(std::hypot(x - 64.f, y - 64.f) - 63.f); }),
      glm::vec4(0.f)};
  // A padlock: a shackle ring over a rounded body with the keyhole cut out.
  table["Lock"] = {UiSprites::Paint(96, 128,
                                    [](float x, float y) {
                                      const float body = UiRoundedBoxDistance(x, y, 48.f, 88.f, 40.f, 36.f, 8.f);
                                      const float ring = std::fabs(std::hypot(x - 48.f, y - 48.f) - 24.f) - 7.f;
                                      const float shackle = y < 56.f ? ring : 1e3f;
                                      const float hole =
                                          std::min(std::hypot(x - 48.f, y - 82.f) - 9.f,
                                                   UiRoundedBoxDistance(x, y, 48.f, 96.f, 4.f, 12.f, 2.f));
                                      const float solid = std::min(body, shackle);
                                      return UiSpriteEdgeCoverage(std::max(solid, -hole));
                                    }),
                   glm::vec4(0.f)};
}

// Painted on first use rather than at static initialisation, whose order across files is not
// known; a game's sprite of the same name replaces the engine's.
std::map<std::string, UiSprite>& UiSpriteTable() {
  static std::map<std::string, UiSprite> table = [] {
    std::map<std::string, UiSprite> t;
    RegisterBuiltInUiSprites(t);
    return t;
  }();
  return table;
}

struct UiPicturesAhead {
  std::mutex lock;
  std::set<std::string> names;
  std::atomic<int> windows{0};
};
UiPicturesAhead& PicturesAheadOfScenes() {
  static UiPicturesAhead ahead;
  return ahead;
}

// Registered once; it is handed every string of a scene being read in the background.
const bool kUiPicturesAheadOfScenes = [] {
  AddLoadAheadMaker(
      [](const std::filesystem::path&, const std::vector<std::string>& names) {
        UiPicturesAhead& ahead = PicturesAheadOfScenes();
        std::vector<std::string> wanted;
        {
          std::lock_guard guard(ahead.lock);
          for (const std::string& name : names)
            if (ahead.names.count(name)) wanted.push_back(name);
        }
        for (const std::string& name : wanted) (void)Pictures::Find(name);
      },
      [] { return PicturesAheadOfScenes().windows.load() > 0; });
  return true;
}();

}  // namespace

void UiSprites::MakeAheadWhenNamed(const std::vector<std::string>& names) {
  UiPicturesAhead& ahead = PicturesAheadOfScenes();
  std::lock_guard guard(ahead.lock);
  ahead.names.insert(names.begin(), names.end());
}

void UiSprites::CountDrawingWindow(int change) { PicturesAheadOfScenes().windows += change; }

bool UiSprites::WindowDraws() { return PicturesAheadOfScenes().windows.load() > 0; }

void UiSprites::Register(const std::string& name, UiSprite sprite) { UiSpriteTable()[name] = std::move(sprite); }

const UiSprite* UiSprites::Find(const std::string& name) {
  auto& table = UiSpriteTable();
  auto it = table.find(name);
  if (it != table.end()) return &it->second;
  // A picture of the registry serves as a whole-stretching sprite; it is made the first time
  // something draws it, not when a scene names it.
  static std::map<std::string, UiSprite> fromPictures;
  std::shared_ptr<const UiImage> picture = Pictures::Find(name);
  if (!picture) return nullptr;
  UiSprite& sprite = fromPictures[name];
  sprite.image = std::move(picture);
  return &sprite;
}

bool UiSprites::Has(const std::string& name) { return UiSpriteTable().count(name) != 0 || Pictures::Has(name); }

std::vector<std::string> UiSprites::Names() {
  std::vector<std::string> out;
  for (auto& [name, sprite] : UiSpriteTable()) out.push_back(name);
  return out;
}

std::shared_ptr<UiImage> UiSprites::Paint(int w, int h, const std::function<float(float x, float y)>& coverage) {
  auto img = std::make_shared<UiImage>();
  img->width = std::max(w, 1);
  img->height = std::max(h, 1);
  img->rgba.assign(static_cast<std::size_t>(img->width) * static_cast<std::size_t>(img->height) * 4, 255);
  for (int y = 0; y < img->height; ++y)
    for (int x = 0; x < img->width; ++x) {
      const float a = std::clamp(coverage(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f), 0.f, 1.f);
      img->rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(img->width) + static_cast<std::size_t>(x)) * 4 +
                3] = static_cast<std::uint8_t>(std::lround(a * 255.f));
    }
  img->version = 1;
  return img;
}

void Codec<UiSpriteName>::Decode(const Json& j, UiSpriteName& v, DecodeContext& ctx) {
  if (!j.is_string()) return ctx.Error("expected a sprite name, found " + j.dump());
  v.name = j.get<std::string>();
  if (v.name.empty() || UiSprites::Has(v.name)) return;
  std::string known;
  for (const std::string& n : UiSprites::Names()) known += (known.empty() ? "" : ", ") + n;
  ctx.Error("no sprite \"" + v.name + "\" (known: " + known + ")");
}

}  // namespace hp
