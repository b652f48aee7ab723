// heartpath sim: runs a script of steps against the headless game and reports what happens.
#include "app/sim.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <future>
#include <map>
#include <random>
#include <sstream>
#include <tuple>
#include <utility>

#include "app/game_start.h"
#include "app/sim_script.h"
#include "game/characters/player_controller.h"
#include "game/flow/game_manager.h"
#include "game/puzzle/level_rotation.h"
#include "game/puzzle/object_drag_script.h"
#include "game/tutorial/hint_controller.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/core/screen.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/components.h"
#include "platform/scene/callback_list.h"
#include "platform/services/services.h"
#include "platform/services/web_links.h"
#include "platform/ui/ui_module.h"
#include "platform/ui/widgets.h"

namespace hp::sim {
namespace {

using nlohmann::json;
using ordered = nlohmann::ordered_json;

// Numbers compare within `tolerance` (absolute) when one is given, else within 1e-4 relative;
// everything else exactly.
bool Near(const json& a, const json& b, double tolerance = -1.0) {
  if (a.is_number() && b.is_number()) {
    double x = a.get<double>(), y = b.get<double>();
    if (tolerance >= 0) return std::fabs(x - y) <= tolerance;
    return std::fabs(x - y) <= 1e-4 * std::max(1.0, std::fabs(y));
  }
  if (a.is_array() && b.is_array()) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!Near(a[i], b[i], tolerance)) return false;
    return true;
  }
  if (a.is_object() && b.is_object()) {
    if (a.size() != b.size()) return false;
    for (auto it = b.begin(); it != b.end(); ++it)
      if (!a.contains(it.key()) || !Near(a[it.key()], it.value(), tolerance)) return false;
    return true;
  }
  return a == b;
}

json PrefJson(const PrefValue& v) {
  if (auto* i = std::get_if<int>(&v)) return *i;
  return std::get<std::string>(v);
}

class Runner {
 public:
  Runner(const SimOptions& o, std::ostream& out) : options_(o), out_(out) {}

  int Run(const Script& script) {
    if (script.error) {
      Emit("error", {{"line", script.error->line}, {"message", script.error->message}});
      return 2;
    }
    Log::SetEcho(false);
    int logId = Log::AddListener([this](const LogLine& l) {
      Emit("log", {{"level", LogLevelName(l.level)}, {"text", l.text}});
    });
    {
      EngineOptions eo;
      eo.assetsDir = options_.assetsDir;
      eo.dataDir = options_.dataDir;
      eo.seed = options_.seed;
      auto analytics = std::make_unique<LocalAnalytics>(
          (options_.dataDir.empty() ? DefaultDataDir() : options_.dataDir) / "analytics.jsonl");
      analytics->AddListener([this](const std::string& name, const AnalyticsParams& params) {
        Emit("analytics", {{"name", name}, {"params", LocalAnalytics::ParamsJson(params)}});
      });
      eo.analytics = std::move(analytics);
      Engine engine(std::move(eo));
      engine_ = &engine;
      Screen::SetSize(options_.screenWidth, options_.screenHeight);
      Hook(engine);
      HookServices(engine);
      AudioSource::onPlay = [this](const AudioSource& source) {
        Emit("sound", {{"name", source.lastPlayedClip()},
                       {"object", source.gameObject().Path()},
                       {"volume", std::round(static_cast<double>(source.volume) * 1e4) / 1e4},
                       {"loop", source.loop}});
      };
      if (options_.onEngineReady) options_.onEngineReady(engine);
      // The clips the first scene names are made on workers while it loads, not at their first
      // play in a frame; they come out the same.
      std::future<void> madeAhead = MakeAheadWhatTheSceneNames(engine.assetsDir(), options_.scene, false);
      std::vector<LoadIssue> issues = engine.scenes().LoadNow(options_.scene);
      if (!issues.empty()) {
        status_ = 2;
      } else {
        for (const Step& s : script.steps) {
          if (StopReached()) break;
          if (options_.beforeStep) options_.beforeStep(engine, s);
          RunStep(s);
          if (status_ == 2) break;
        }
        if (status_ != 2 && options_.stopAtFrame) Frames(*options_.stopAtFrame - framesRun_);
        if (status_ != 2 && options_.afterScript) options_.afterScript(engine);
      }
      engine.scenes().onBuilt = nullptr;
      engine.scenes().onLoaded = nullptr;
      engine.scenes().onLoadFailed = nullptr;
      AudioSource::onPlay = nullptr;
      engine.Quit();
      engine_ = nullptr;
    }
    Log::RemoveListener(logId);
    return status_;
  }

 private:
  void Emit(const std::string& type, const ordered& fields) {
    ordered line;
    line["frame"] = Time::frameCount();
    line["time"] = std::round(static_cast<double>(Time::unscaledTime()) * 1e4) / 1e4;
    line["type"] = type;
    for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
    // Script lines, scene names and log text can hold any bytes; the output is UTF-8 whatever
    // they were, each stray byte shown as U+FFFD.
    const std::string text = line.dump(-1, ' ', false, ordered::error_handler_t::replace);
    out_ << text << "\n";
    out_.flush();
    events_.push_back(json::parse(text));
  }

  void Hook(Engine& engine) {
    // --story and --level go in as soon as the game-wide state exists, before any hook runs.
    PresetStoryAndLevelOnLoad(engine, options_.story, options_.level);
    engine.scenes().onLoaded = [this](const std::string& name) { Emit("scene", {{"name", name}}); };
    engine.scenes().onLoadFailed = [this](const std::string& name, const std::vector<LoadIssue>& issues) {
      ordered list = ordered::array();
      for (auto& i : issues) list.push_back(i.ToString());
      Emit("error", {{"message", "scene \"" + name + "\" failed to load"}, {"issues", list}});
      status_ = 2;
    };
  }

  // The local ad kit and sandbox store report what they do as "ad" and "purchase" lines; the
  // name is the ad kind or the product id, so that `expect event` finds them like the others.
  void HookServices(Engine& engine) {
    // Web addresses and shares go nowhere headless; the run says what was asked.
    engine.Module<WebLinks>().listeners.push_back([this](const LinkRequest& r) {
      if (r.kind == LinkRequest::Kind::Url)
        Emit("url", {{"name", r.text}, {"url", r.text}, {"ok", r.ok}});
      else
        Emit("share", {{"name", r.text}, {"text", r.text}, {"ok", r.ok}});
    });
    PlatformServices& services = engine.Module<PlatformServices>();
    if (LocalNetworkMonitor* network = services.localNetwork()) network->SetOffline(options_.offline);
    services.ConfigureLocalAds([this](LocalAdKit& kit) {
      kit.AddListener([this](const AdActivity& a) {
        Emit("ad", {{"name", AdKindName(a.kind)},
                    {"kind", AdKindName(a.kind)},
                    {"action", AdActionName(a.action)},
                    {"unitId", a.unitId}});
      });
    });
    const bool declines = options_.storeDeclines;
    const std::uint64_t seed = options_.seed;
    services.ConfigureSandboxStore([this, declines, seed](SandboxStore& store) {
      store.SetConfirmPolicy(declines ? StoreConfirmPolicy::Decline : StoreConfirmPolicy::Approve);
      store.SetStoreIdSeed(seed);
      store.AddListener([this](const PurchaseActivity& p) {
        ordered fields = {{"name", p.productId},
                          {"productId", p.productId},
                          {"stage", PurchaseStageName(p.stage)},
                          {"transactionId", p.transactionId}};
        if (!p.reason.empty()) fields["reason"] = p.reason;
        Emit("purchase", fields);
      });
    });
  }

  void Frames(long long n) {
    for (long long i = 0; i < n && status_ != 2 && !StopReached(); ++i) {
      engine_->Step(kToolFrameTime);
      ++framesRun_;
    }
  }
  bool StopReached() const { return options_.stopAtFrame && framesRun_ >= *options_.stopAtFrame; }

  void StepError(const Step& s, const std::string& message) {
    Emit("error", {{"line", s.line}, {"step", s.text}, {"message", message}});
    status_ = 2;
  }

  void Expect(const Step& s, bool ok, const json& found) {
    Emit("expect", {{"ok", ok}, {"line", s.line}, {"step", s.text}, {"found", found}});
    if (!ok && status_ == 0) status_ = 1;
  }

  // TARGET: a class name (its one instance, inactive ones included), an object path, or both.
  struct Resolved {
    GameObject* object = nullptr;
    Component* component = nullptr;
    const TypeInfo* type = nullptr;
  };
  // The collider a finger aims at for a target: the named one, the object's own, else the first
  // below it.
  static Collider* ColliderOf(const Resolved& r) {
    Collider* collider = r.component ? dynamic_cast<Collider*>(r.component) : nullptr;
    if (!collider) collider = r.object->GetComponent<Collider>();
    if (!collider) collider = r.object->GetComponentInChildren<Collider>();
    return collider;
  }
  bool Resolve(const std::string& target, Resolved& r, std::string& error) {
    World& w = engine_->world();
    if (!target.empty() && target[0] == '/') {
      std::size_t colon = target.rfind(':');
      std::string path = colon == std::string::npos ? target : target.substr(0, colon);
      r.object = w.FindPath(path);
      if (!r.object) return error = "no object at " + path, false;
      if (colon != std::string::npos) {
        std::string typeName = target.substr(colon + 1);
        r.type = TypeRegistry::Find(typeName);
        if (!r.type || !r.type->isComponent) return error = "no component class " + typeName, false;
        r.component = r.object->GetComponent(typeName);
        if (!r.component) return error = path + " has no " + typeName, false;
      }
      return true;
    }
    r.type = TypeRegistry::Find(target);
    if (!r.type || !r.type->isComponent) return error = "no component class or object path \"" + target + "\"", false;
    std::vector<Component*> all = w.FindComponents(*r.type, true);
    if (all.size() != 1)
      return error = "there are " + std::to_string(all.size()) + " " + target + " in the loaded scenes, not one", false;
    r.component = all[0];
    r.object = &r.component->gameObject();
    return true;
  }

  // Reads TARGET.field (with an optional [i] / .sub path after the field) as JSON.
  bool ReadField(const std::string& target, const std::string& member, json& out, std::string& error) {
    std::size_t cut = member.find_first_of(".[");
    std::string field = member.substr(0, cut);
    std::string rest = cut == std::string::npos ? "" : member.substr(cut);
    const TypeInfo* type = TypeRegistry::Find(target);
    if (type && type->Static(field)) {
      out = type->Static(field)->encode();
    } else {
      Resolved r;
      if (!Resolve(target, r, error)) return false;
      if (r.component) {
        const FieldInfo* f = r.type->Field(field);
        if (!f) return error = r.type->name + " has no field " + field, false;
        out = f->encode(r.type->fromComponent(r.component));
      } else if (!ObjectField(*r.object, field, out)) {
        return error = "objects have the fields active, activeInHierarchy, name, tag, position, localPosition; not " +
                       field,
               false;
      }
    }
    return Navigate(out, rest, error);
  }

  static bool ObjectField(GameObject& g, const std::string& field, json& out) {
    auto v3 = [](glm::vec3 v) { return json::array({v.x, v.y, v.z}); };
    if (field == "active")
      out = g.activeSelf();
    else if (field == "activeInHierarchy")
      out = g.activeInHierarchy();
    else if (field == "name")
      out = g.name;
    else if (field == "tag")
      out = g.tag;
    else if (field == "position")
      out = v3(g.transform().position());
    else if (field == "localPosition")
      out = v3(g.transform().localPosition);
    else
      return false;
    return true;
  }

  static bool Navigate(json& value, const std::string& rest, std::string& error) {
    std::size_t i = 0;
    while (i < rest.size()) {
      if (rest[i] == '[') {
        std::size_t close = rest.find(']', i);
        if (close == std::string::npos) return error = "unclosed [ in " + rest, false;
        const std::string digits = rest.substr(i + 1, close - i - 1);
        std::size_t index = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
        if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size())
          return error = "an index is a whole number in [], found [" + digits + "]", false;
        if (!value.is_array() || index >= value.size()) return error = "no element " + std::to_string(index), false;
        json next = value[index];
        value = next;
        i = close + 1;
      } else if (rest[i] == '.') {
        std::size_t end = rest.find_first_of(".[", i + 1);
        std::string key = rest.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
        if (!value.is_object() || !value.contains(key)) return error = "no field " + key, false;
        json next = value[key];
        value = next;
        i = end == std::string::npos ? rest.size() : end;
      } else {
        return error = "cannot read " + rest, false;
      }
    }
    return true;
  }

  // Pressed at a, moved a little every frame for `seconds`, released at b.
  void DragPointer(glm::vec2 a, glm::vec2 b, double seconds) {
    Input& in = engine_->Module<Input>();
    long long frames = std::max(1LL, std::llround(seconds * kToolFrameRate));
    in.PointerDown(a);
    Frames(1);
    for (long long i = 1; i <= frames && status_ != 2; ++i) {
      in.PointerMove(a + (b - a) * (static_cast<float>(i) / static_cast<float>(frames)));
      Frames(1);
    }
    in.PointerUp(b);
    Frames(1);
  }

  // Two fingers on a level line through the centre of the screen, a fifth of its shorter side
  // apart, spread evenly to `factor` times that over `seconds`, then lifted: the first finger
  // is the pointer and goes down first and up last, as a hand does.
  void Pinch(double factor, double seconds) {
    Input& in = engine_->Module<Input>();
    const glm::vec2 centre{static_cast<float>(Screen::width()) * 0.5f, static_cast<float>(Screen::height()) * 0.5f};
    const float start = 0.1f * static_cast<float>(std::min(Screen::width(), Screen::height()));
    auto fingers = [&](float half) { return std::pair{centre - glm::vec2(half, 0.f), centre + glm::vec2(half, 0.f)}; };
    long long frames = std::max(1LL, std::llround(seconds * kToolFrameRate));
    auto [a, b] = fingers(start);
    in.PointerDown(a);
    in.SecondTouchDown(b);
    Frames(1);
    for (long long i = 1; i <= frames && status_ != 2; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(frames);
      std::tie(a, b) = fingers(start * (1.f + (static_cast<float>(factor) - 1.f) * t));
      in.PointerMove(a);
      in.SecondTouchMove(b);
      Frames(1);
    }
    in.SecondTouchUp(b);
    in.PointerUp(a);
    Frames(1);
  }

  static bool OnScreen(const glm::vec3& p) {
    return p.z > 0.f && p.x >= 0.f && p.y >= 0.f && p.x <= static_cast<float>(Screen::width()) &&
           p.y <= static_cast<float>(Screen::height());
  }

  // Where a finger presses `collider` to take hold of its object: the centre of its bounds, or,
  // when something solid or the UI lies in front of the centre (the hero riding his platform
  // stands on its middle), the nearest point of the bounds that a press does reach. "" when
  // found; else why not.
  std::string ReachPoint(Collider& collider, glm::vec3& world, glm::vec2& screen) {
    Camera* cam = Camera::main();
    if (!cam) return "no camera to press through";
    const std::string path = collider.gameObject().Path();
    if (collider.isTrigger) return path + " is a trigger volume, which a finger presses through";
    const Bounds b = collider.bounds();
    std::vector<glm::vec3> points;
    constexpr float kSpots[] = {0.f, -0.25f, 0.25f, -0.45f, 0.45f};
    for (float fx : kSpots)
      for (float fy : kSpots)
        for (float fz : kSpots) points.push_back(b.center + glm::vec3(fx, fy, fz) * b.size());
    std::stable_sort(points.begin(), points.end(), [&](const glm::vec3& l, const glm::vec3& r) {
      return glm::dot(l - b.center, l - b.center) < glm::dot(r - b.center, r - b.center);
    });
    Input& in = engine_->Module<Input>();
    std::string why;
    for (const glm::vec3& p : points) {
      const glm::vec3 sp = cam->WorldToScreenPoint(p);
      if (!OnScreen(sp)) {
        if (why.empty())
          why = path + " is off the screen at (" + std::to_string(std::lround(sp.x)) + ", " +
                std::to_string(std::lround(sp.y)) + ")";
        continue;
      }
      const glm::vec2 at{sp.x, sp.y};
      if (in.overUi && in.overUi(at)) {
        if (why.empty()) why = path + " is covered by the UI at its centre and everywhere else a finger tried";
        continue;
      }
      const Ray ray = cam->ScreenPointToRay(at);
      GameObject* hit = in.pickObject ? in.pickObject(ray) : Input::PickCollider(ray);
      if (hit != &collider.gameObject()) {
        if (why.empty())
          why = path + " is covered by " + (hit ? hit->Path() : std::string("nothing it can be pressed through")) +
                " at its centre and everywhere else a finger tried";
        continue;
      }
      world = p;
      screen = at;
      return "";
    }
    return why;
  }

  // drag-piece TARGET DISTANCE SECONDS and drag-object TARGET [DX, DY, DZ] SECONDS: a press where
  // the finger reaches the object, moved to the screen point of that point moved by the offset
  // in world units, then released.
  void DragThing(const Step& s) {
    std::string error;
    Resolved r;
    if (!Resolve(s.target, r, error)) return StepError(s, error);
    glm::vec3 offset{0.f};
    double seconds = 0.0;
    if (s.kind == StepKind::DragPiece) {
      auto* piece = dynamic_cast<ObjectDragScript*>(r.component);
      if (!piece) piece = r.object->GetComponent<ObjectDragScript>();
      if (!piece) return StepError(s, r.object->Path() + " is not a draggable piece (it has no ObjectDragScript)");
      const int axes = (piece->alongX ? 1 : 0) + (piece->alongY ? 1 : 0) + (piece->alongZ ? 1 : 0);
      if (axes != 1) return StepError(s, r.object->Path() + " has " + (axes ? "more than one" : "no") + " drag axis");
      const glm::vec3 axis{piece->alongX ? 1.f : 0.f, piece->alongY ? 1.f : 0.f, piece->alongZ ? 1.f : 0.f};
      offset = axis * static_cast<float>(s.numbers[0]);
      seconds = s.numbers[1];
    } else {
      offset = {s.value[0].get<float>(), s.value[1].get<float>(), s.value[2].get<float>()};
      seconds = s.numbers[0];
    }
    if (!std::isfinite(offset.x) || !std::isfinite(offset.y) || !std::isfinite(offset.z) || !std::isfinite(seconds))
      return StepError(s, "a drag's distance and time must be finite numbers");
    Collider* collider = r.object->GetComponent<Collider>();
    if (!collider || collider->isTrigger) collider = ColliderOf(r);
    if (!collider) return StepError(s, r.object->Path() + " has no collider to press");
    glm::vec3 from{0.f};
    glm::vec2 a{0.f};
    if (std::string why = ReachPoint(*collider, from, a); !why.empty()) return StepError(s, why);
    const glm::vec3 to = Camera::main()->WorldToScreenPoint(from + offset);
    if (!OnScreen(to))
      return StepError(s, "the drag of " + r.object->Path() + " ends off the screen at (" +
                              std::to_string(std::lround(to.x)) + ", " + std::to_string(std::lround(to.y)) + ")");
    DragPointer(a, {to.x, to.y}, seconds);
  }

  // turn-piece TARGET DEGREES SECONDS: a finger pressed where it reaches a piece that turns under
  // it (DragToRotate) and moved by as many pixels as turn it DEGREES about its own vertical axis,
  // sideways if that ends on the screen, else up or down; then released, and the piece settles
  // as under a real finger. Pixels are what the piece counts, so the turn is the same on any
  // screen and from any camera angle.
  void TurnPiece(const Step& s) {
    std::string error;
    Resolved r;
    if (!Resolve(s.target, r, error)) return StepError(s, error);
    if (!r.object->GetComponent<DragToRotate>())
      return StepError(s, r.object->Path() + " does not turn under a finger (it has no DragToRotate)");
    const double degrees = s.numbers[0];
    if (!std::isfinite(degrees) || !std::isfinite(s.numbers[1]))
      return StepError(s, "a turn's angle and time must be finite numbers");
    Collider* collider = r.object->GetComponent<Collider>();
    if (!collider || collider->isTrigger)
      return StepError(s, r.object->Path() + " has no collider of its own to press");
    glm::vec3 from{0.f};
    glm::vec2 a{0.f};
    if (std::string why = ReachPoint(*collider, from, a); !why.empty()) return StepError(s, why);
    // The turn is (right + up) × −Sensitivity degrees per pixel: left or down turns it positive.
    const float pixels = static_cast<float>(degrees) / DragToRotate::Sensitivity;
    glm::vec2 by{-pixels, 0.f};
    if (!OnScreen({a.x + by.x, a.y + by.y, 1.f})) by = {0.f, pixels};
    if (!OnScreen({a.x + by.x, a.y + by.y, 1.f}))
      return StepError(s, "a turn of " + r.object->Path() + " by " + std::to_string(std::lround(degrees)) +
                              " degrees needs " + std::to_string(std::lround(std::abs(pixels))) +
                              " pixels of screen beside it, sideways or up and down");
    DragPointer(a, a + by, s.numbers[1]);
  }

  // slide-piece TARGET DISTANCE SECONDS: the piece travels DISTANCE along its axis whatever the
  // camera. The piece follows the world point under the finger at the depth it was pressed at, so
  // the finger goes to the screen point whose point at that depth lies DISTANCE along the axis
  // from where the piece started, worked out again every frame (the camera may drift), and stays
  // there until the piece has arrived or can go no further; then it lets go, and the piece settles
  // as it does under a real finger.
  void SlidePiece(const Step& s) {
    std::string error;
    Resolved r;
    if (!Resolve(s.target, r, error)) return StepError(s, error);
    auto* piece = dynamic_cast<ObjectDragScript*>(r.component);
    if (!piece) piece = r.object->GetComponent<ObjectDragScript>();
    if (!piece) return StepError(s, r.object->Path() + " is not a draggable piece (it has no ObjectDragScript)");
    const int axes = (piece->alongX ? 1 : 0) + (piece->alongY ? 1 : 0) + (piece->alongZ ? 1 : 0);
    if (axes != 1) return StepError(s, r.object->Path() + " has " + (axes ? "more than one" : "no") + " drag axis");
    const int axis = piece->alongX ? 0 : piece->alongY ? 1 : 2;
    const double distance = s.numbers[0], seconds = s.numbers[1];
    if (!std::isfinite(distance) || !std::isfinite(seconds))
      return StepError(s, "a slide's distance and time must be finite numbers");
    Collider* collider = r.object->GetComponent<Collider>();
    if (!collider || collider->isTrigger) collider = ColliderOf(r);
    if (!collider) return StepError(s, r.object->Path() + " has no collider to press");
    glm::vec3 from{0.f};
    glm::vec2 a{0.f};
    if (std::string why = ReachPoint(*collider, from, a); !why.empty()) return StepError(s, why);

    Input& in = engine_->Module<Input>();
    const float start = piece->transform().position()[axis];
    const float goal = std::clamp(start + static_cast<float>(distance), piece->minVal, piece->maxVal);
    // The finger point that puts the piece's target at `goal`, from where the finger is now.
    auto fingerFor = [&](glm::vec2 finger, glm::vec2& out) -> bool {
      Camera* cam = Camera::main();
      if (!cam) return false;
      const glm::vec3 held = piece->Grip();
      const glm::vec2 grip{held.x, held.y};
      const float depth = held.z;
      const glm::vec3 under = cam->ScreenToWorldPoint({finger.x - grip.x, finger.y - grip.y, depth});
      const glm::vec3 forward = cam->transform().forward();
      glm::vec3 dir{0.f};
      dir[axis] = 1.f;
      const glm::vec3 across = dir - glm::dot(dir, forward) * forward;  // the axis in the finger's plane
      const float along = across[axis];
      if (along < 1e-3f) return false;  // the axis points into the screen: no finger move slides it
      const glm::vec3 target = under + across * ((goal - under[axis]) / along);
      const glm::vec3 sp = cam->WorldToScreenPoint(target);
      out = glm::vec2{sp.x, sp.y} + grip;
      return true;
    };
    in.PointerDown(a);
    Frames(1);
    glm::vec2 end{0.f};
    if (!fingerFor(a, end)) {
      in.PointerUp(a);
      Frames(1);
      return StepError(s, r.object->Path() + "'s axis points into the screen: a finger cannot slide it");
    }
    if (!OnScreen({end.x, end.y, 1.f})) {
      in.PointerUp(a);
      Frames(1);
      return StepError(s, "the slide of " + r.object->Path() + " ends off the screen at (" +
                              std::to_string(std::lround(end.x)) + ", " + std::to_string(std::lround(end.y)) + ")");
    }
    const long long frames = std::max(1LL, std::llround(seconds * kToolFrameRate));
    for (long long i = 1; i <= frames && status_ != 2; ++i) {
      in.PointerMove(a + (end - a) * (static_cast<float>(i) / static_cast<float>(frames)));
      Frames(1);
    }
    // Hold until it arrives; a piece that stops short (something in its way) is let go there.
    glm::vec2 finger = end;
    float last = piece->transform().position()[axis];
    int still = 0;
    for (long long i = 0; i < 10 * kToolFrameRate && status_ != 2; ++i) {
      const float now = piece->transform().position()[axis];
      if (std::abs(now - goal) <= 1e-3f) break;
      still = std::abs(now - last) <= 1e-5f ? still + 1 : 0;
      if (still >= 10) break;
      last = now;
      if (glm::vec2 next{0.f}; fingerFor(finger, next)) finger = next;
      in.PointerMove(finger);
      Frames(1);
    }
    in.PointerUp(finger);
    Frames(1);
  }

  // Nothing moved between two looks: pieces, turning parts and the hero.
  static bool FollowStill(const HintState& a, const HintState& b) {
    constexpr float kStill = 1e-3f;
    if (a.positions.size() != b.positions.size() || a.hasHero != b.hasHero) return false;
    for (std::size_t i = 0; i < a.positions.size(); ++i)
      if (glm::length(a.positions[i] - b.positions[i]) > kStill ||
          1.f - std::abs(glm::dot(a.rotations[i], b.rotations[i])) > 1e-6f)
        return false;
    return !a.hasHero || glm::length(a.hero - b.hero) <= kStill;
  }

  // follow-hints MAX: plays the level by its hints alone, as a player who is stuck at every
  // move would: presses the HUD's hint button (buying the hint with coins when it is offered),
  // makes the move the ghost shows, and lets things run as long as the solution did after it.
  // Ends once the hero is in the goal; a hint that cannot be had, or MAX of them without reaching
  // the goal, is a step that could not run.
  void FollowHints(const Step& s) {
    const long long most = static_cast<long long>(s.numbers[0]);
    auto sub = [&](StepKind kind, const std::string& target) {
      Step t;
      t.kind = kind;
      t.line = s.line;
      t.text = s.text;
      t.target = target;
      return t;
    };
    bool restarted = false;
    // The level's completion ends it too, whatever the hints make of the ending's scene.
    const std::size_t firstEvent = events_.size();
    for (long long n = 0; n < most && status_ != 2; ++n) {
      HintController* h = HintController::instance.get();
      if (!h) return StepError(s, "the scene has no HintController");
      if (!h->hintsLoaded) return StepError(s, "the level has no hints file (run heartpath level hints)");
      if (PlayerController* hero = PlayerController::instance.get(); hero && hero->levelFinished) return;
      for (std::size_t e = firstEvent; e < events_.size(); ++e)
        if (events_[e].value("type", "") == "analytics" && events_[e].value("name", "") == "LevelComplete") return;
      if (h->Choose().kind == HintChoice::Kind::Done) return;
      RunStep(sub(StepKind::Press, "/UI/HUD/Hint"));
      if (status_ == 2) return;
      if (h->offerPanel && h->offerPanel->activeInHierarchy())
        RunStep(sub(StepKind::Press, "/UI/Hint Offer/Card/Coins"));
      if (status_ == 2) return;
      if (h->shownMove < 0) {
        const std::string said = h->messageText ? h->messageText->text : "";
        if (said == "Walk on to your partner!") return Frames(std::llround(2 * kToolFrameRate));
        // Told to restart, a player restarts, once; the level starts over and so do the hints.
        if (said == "Restart to get a hint" && !restarted) {
          restarted = true;
          Emit("hint", {{"move", -1}, {"kind", "restart"}, {"target", "/UI/HUD/Restart"}, {"line", 0}});
          RunStep(sub(StepKind::Press, "/UI/HUD/Restart"));
          Frames(std::llround(3 * kToolFrameRate));
          continue;
        }
        return StepError(s, "no hint was shown" + (said.empty() ? std::string() : ": \"" + said + "\""));
      }
      const HintMove& m = h->path()->moves[static_cast<std::size_t>(h->shownMove)];
      Emit("hint", {{"move", h->shownMove}, {"kind", h->shownKind}, {"target", h->shownTarget}, {"line", m.line}});
      Step move;
      switch (m.kind) {
        case HintMoveKind::Tap:
          move = sub(StepKind::TapObject, m.target);
          break;
        case HintMoveKind::Press: {
          move = sub(StepKind::Press, m.target);
          // A player waits for the button to be there (the inventory slides in).
          UiModule* ui = engine_->FindModule<UiModule>();
          GameObject* button = engine_->world().FindPath(m.target);
          glm::vec2 at{0.f};
          for (int i = 0; i < 30 && ui && button && !ui->PressPoint(*button, at).empty(); ++i)
            Frames(std::llround(0.1 * kToolFrameRate));
          break;
        }
        case HintMoveKind::Drag: {
          // As far along the piece's axis as the ghost shows it going.
          move = sub(StepKind::SlidePiece, m.target);
          const float along =
              std::abs(m.dragBy.x) >= std::abs(m.dragBy.y) && std::abs(m.dragBy.x) >= std::abs(m.dragBy.z) ? m.dragBy.x
              : std::abs(m.dragBy.y) >= std::abs(m.dragBy.z)                                               ? m.dragBy.y
                                                                                                           : m.dragBy.z;
          move.numbers = {along, 1.0};
          break;
        }
        case HintMoveKind::Swipe:
          move = sub(StepKind::Swipe, m.swipe);
          move.numbers = {m.fraction, 0.6};
          break;
        case HintMoveKind::Turn:
          move = sub(StepKind::TurnPiece, m.target);
          move.numbers = {m.degrees, 1.0};
          break;
      }
      const int before = h->Choose().milestone;
      RunStep(move);
      // Things run as long as the solution let them after this move, or until the level has
      // got further and everything, the hero too, has come to rest.
      const long long chunk = std::llround(0.1 * kToolFrameRate);
      const long long longest = std::llround(std::max(0.5f, m.seconds) * kToolFrameRate);
      HintState last = h->path()->Capture(engine_->world());
      for (long long f = 0; f < longest && status_ != 2; f += chunk) {
        Frames(chunk);
        HintController* now = HintController::instance.get();
        if (!now || now != h) break;  // the level was left or started again
        const HintState state = h->path()->Capture(engine_->world());
        const HintChoice c = h->Choose(state);
        const bool still = FollowStill(last, state);
        last = state;
        // A panel that the arrival opens may still be sliding in: a second at least.
        if (still && f + chunk >= std::min(longest, 60LL) && (c.kind == HintChoice::Kind::Done || c.milestone > before))
          break;
      }
    }
    if (status_ != 2) StepError(s, "the level was not done after " + std::to_string(most) + " hints");
  }

  // monkey SEED ACTIONS: random play, reproducible from the seed. Taps and drags anywhere, presses
  // on whatever UI can be pressed, taps on objects, drags of pieces, swipes, keys, waits, and now
  // and then another scene (with another level for the level scene). Nothing it does is a step
  // that could not run: what cannot be done (a covered button) is simply not done. Ends with a
  // "monkey" event that counts what it did.
  void Monkey(std::uint64_t seed, long long actions) {
    std::mt19937_64 rng(seed);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    auto pick = [&](std::size_t n) {
      return static_cast<std::size_t>(std::uniform_int_distribution<std::size_t>(0, n - 1)(rng));
    };
    static const char* const kKeys[] = {"Space", "Return", "Escape", "Left", "Right", "Up", "Down", "W", "A", "S", "D"};
    static const char* const kDirections[] = {"left", "right", "up", "down"};
    std::vector<std::string> scenes;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(engine_->assetsDir() / "scenes", ec))
      if (e.path().extension() == ".json") scenes.push_back(e.path().stem().string());
    std::sort(scenes.begin(), scenes.end());
    int levels = 0;
    for (const auto& e : std::filesystem::directory_iterator(engine_->assetsDir() / "levels", ec))
      if (e.path().extension() == ".json" && e.path().stem().string().starts_with("level-")) ++levels;
    const long long startFrames = framesRun_;
    std::map<std::string, long long> done;
    Input& in = engine_->Module<Input>();
    auto randomPoint = [&] { return glm::vec2(uniform(0.0, Screen::width()), uniform(0.0, Screen::height())); };
    for (long long n = 0; n < actions && status_ != 2 && !StopReached(); ++n) {
      const double roll = uniform(0.0, 100.0);
      std::string what;
      if (roll < 28) {
        what = "tap";
        const glm::vec2 p = randomPoint();
        in.PointerDown(p);
        Frames(1);
        in.PointerUp(p);
        Frames(1);
      } else if (roll < 50) {
        what = "press";
        std::vector<GameObject*> pressable;
        if (UiModule* ui = engine_->FindModule<UiModule>())
          for (const TypeInfo* type : {&TypeRegistry::Get<Selectable>(), &TypeRegistry::Get<EventTrigger>()})
            for (Component* c : engine_->world().FindComponents(*type, false)) {
              glm::vec2 p;
              GameObject* g = &c->gameObject();
              if (ui->PressPoint(*g, p).empty() && std::find(pressable.begin(), pressable.end(), g) == pressable.end())
                pressable.push_back(g);
            }
        glm::vec2 p;
        if (!pressable.empty() &&
            engine_->FindModule<UiModule>()->PressPoint(*pressable[pick(pressable.size())], p).empty()) {
          in.PointerDown(p);
          Frames(1);
          in.PointerUp(p);
          Frames(1);
        } else {
          what = "press (none)";
          Frames(1);
        }
      } else if (roll < 65) {
        what = "tap-object";
        std::vector<Collider*> colliders;
        for (Component* c : engine_->world().FindComponents(TypeRegistry::Get<Collider>(), false)) {
          auto* col = static_cast<Collider*>(c);
          if (col->enabled() && !col->isTrigger) colliders.push_back(col);
        }
        Camera* cam = Camera::main();
        glm::vec3 sp{-1.f};
        if (cam && !colliders.empty()) sp = cam->WorldToScreenPoint(colliders[pick(colliders.size())]->bounds().center);
        if (OnScreen(sp)) {
          in.PointerDown({sp.x, sp.y});
          Frames(1);
          in.PointerUp({sp.x, sp.y});
          Frames(1);
        } else {
          what = "tap-object (none)";
          Frames(1);
        }
      } else if (roll < 74) {
        what = "drag";
        DragPointer(randomPoint(), randomPoint(), uniform(0.05, 1.0));
      } else if (roll < 82) {
        what = "drag-piece";
        std::vector<ObjectDragScript*> pieces;
        for (Component* c : engine_->world().FindComponents(TypeRegistry::Get<ObjectDragScript>(), false))
          if (static_cast<Behaviour*>(c)->isActiveAndEnabled()) pieces.push_back(static_cast<ObjectDragScript*>(c));
        glm::vec3 from{0.f};
        glm::vec2 a{0.f};
        Collider* col = pieces.empty() ? nullptr : pieces[pick(pieces.size())]->gameObject().GetComponent<Collider>();
        Camera* cam = Camera::main();
        if (col && cam && ReachPoint(*col, from, a).empty()) {
          const glm::vec3 to =
              cam->WorldToScreenPoint(from + glm::vec3(uniform(-3, 3), uniform(-3, 3), uniform(-3, 3)));
          DragPointer(a, {to.x, to.y}, uniform(0.1, 1.5));
        } else {
          what = "drag-piece (none)";
          Frames(1);
        }
      } else if (roll < 86) {
        what = "swipe";
        const glm::vec2 centre{Screen::width() * 0.5f, Screen::height() * 0.5f};
        const float f = static_cast<float>(uniform(0.05, 0.6));
        const std::string dir = kDirections[pick(4)];
        glm::vec2 by{0.f};
        if (dir == "left")
          by.x = -f * Screen::width();
        else if (dir == "right")
          by.x = f * Screen::width();
        else if (dir == "up")
          by.y = -f * Screen::height();
        else
          by.y = f * Screen::height();
        DragPointer(centre, centre + by, uniform(0.05, 0.8));
      } else if (roll < 93) {
        what = "key";
        const std::string key = kKeys[pick(std::size(kKeys))];
        in.Key(key, true);
        Frames(1);
        in.Key(key, false);
        Frames(1);
      } else if (roll < 97) {
        what = "wait";
        Frames(std::llround(uniform(0.0, 3.0) * 60.0));
      } else {
        what = "load";
        if (scenes.empty()) {
          Frames(1);
        } else {
          const std::string& name = scenes[pick(scenes.size())];
          // A shipped level, with the story it belongs to (by the stories' level counts).
          if (GameManager* gm = GameManager::instance.get(); gm && levels > 0 && name == "Level Game") {
            gm->selectedLevel = static_cast<int>(1 + pick(static_cast<std::size_t>(levels)));
            gm->selectedStory = 1;
            int upTo = 0;
            for (std::size_t story = 1; story < gm->storyLevels.size(); ++story) {
              upTo += gm->storyLevels[story];
              if (gm->selectedLevel <= upTo) {
                gm->selectedStory = static_cast<int>(story);
                break;
              }
            }
          }
          engine_->scenes().RequestLoad(name);
          Frames(1);
        }
      }
      ++done[what];
      // A few frames between actions, as a player's hand takes.
      Frames(static_cast<long long>(pick(20)));
    }
    ordered counts = ordered::object();
    for (auto& [k, v] : done) counts[k] = v;
    Emit("monkey", {{"seed", seed},
                    {"actions", actions},
                    {"frames", framesRun_ - startFrames},
                    {"counts", counts},
                    {"scene", engine_->scenes().activeName()}});
  }

  void RunStep(const Step& s) {
    std::string error;
    switch (s.kind) {
      case StepKind::Frames:
        return Frames(static_cast<long long>(s.numbers[0]));
      case StepKind::Wait:
        return Frames(std::llround(s.numbers[0] * kToolFrameRate));
      case StepKind::Load: {
        engine_->scenes().RequestLoad(s.target);
        Frames(1);
        if (status_ != 2 && engine_->scenes().activeName() != s.target)
          StepError(s, "scene \"" + s.target + "\" did not load");
        return;
      }
      case StepKind::Set: {
        const TypeInfo* type = TypeRegistry::Find(s.target);
        DecodeContext ctx;
        std::vector<LoadIssue> issues;
        ctx.file = "script line " + std::to_string(s.line);
        ctx.issues = &issues;
        ctx.findObject = [this](const std::string& path, GameObject*) { return engine_->world().FindPath(path); };
        if (type && type->Static(s.member)) {
          type->Static(s.member)->decode(s.value, ctx);
        } else {
          Resolved r;
          if (!Resolve(s.target, r, error)) return StepError(s, error);
          if (!r.component) {
            if (s.member == "active" && s.value.is_boolean()) {
              r.object->SetActive(s.value.get<bool>());
              return;
            }
            return StepError(s, "on an object only \"active\" can be set; name a component");
          }
          const FieldInfo* f = r.type->Field(s.member);
          if (!f) return StepError(s, r.type->name + " has no field " + s.member);
          f->decode(r.type->fromComponent(r.component), s.value, ctx);
        }
        if (!issues.empty()) return StepError(s, issues.front().message);
        return;
      }
      case StepKind::Call: {
        Resolved r;
        if (!Resolve(s.target, r, error)) return StepError(s, error);
        std::string component = r.component ? r.type->name : "GameObject";
        if (!r.component && r.type == nullptr) {
          // A path alone: the first component with that operation, else the object's own.
          for (auto& c : r.object->components())
            if (c->type().Operation(s.member)) {
              component = c->typeName();
              break;
            }
        }
        LogCapture capture;
        if (!CallOperation(*r.object, component, s.member, s.value)) {
          std::string why = capture.lines.empty() ? "cannot call " + s.member : capture.lines.back().text;
          return StepError(s, why);
        }
        return;
      }
      case StepKind::PrefsSet:
        if (s.value.is_string())
          engine_->prefs().SetString(s.target, s.value.get<std::string>());
        else
          engine_->prefs().SetInt(s.target, s.value.get<int>());
        if (!engine_->prefs().Commit()) StepError(s, "the preference store could not be written");
        return;
      case StepKind::Tap: {
        Input& in = engine_->Module<Input>();
        glm::vec2 p{s.numbers[0], s.numbers[1]};
        in.PointerDown(p);
        Frames(1);
        in.PointerUp(p);
        return Frames(1);
      }
      case StepKind::Drag:
        return DragPointer({s.numbers[0], s.numbers[1]}, {s.numbers[2], s.numbers[3]}, s.numbers[4]);
      case StepKind::DragPiece:
      case StepKind::DragObject:
        return DragThing(s);
      case StepKind::SlidePiece:
        return SlidePiece(s);
      case StepKind::TurnPiece:
        return TurnPiece(s);
      case StepKind::FollowHints:
        return FollowHints(s);
      case StepKind::Monkey:
        return Monkey(static_cast<std::uint64_t>(s.numbers[0]), static_cast<long long>(s.numbers[1]));
      case StepKind::Swipe: {
        const glm::vec2 size{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
        const glm::vec2 centre = size * 0.5f;
        const float f = static_cast<float>(s.numbers[0]);
        glm::vec2 by{0.f};
        if (s.target == "left")
          by.x = -f * size.x;
        else if (s.target == "right")
          by.x = f * size.x;
        else if (s.target == "up")
          by.y = -f * size.y;
        else
          by.y = f * size.y;
        if (!std::isfinite(f)) return StepError(s, "a swipe's fraction must be a finite number");
        return DragPointer(centre, centre + by, s.numbers[1]);
      }
      case StepKind::Pinch:
        return Pinch(s.numbers[0], s.numbers[1]);
      case StepKind::Key: {
        Input& in = engine_->Module<Input>();
        in.Key(s.target, true);
        Frames(1);
        in.Key(s.target, false);
        return Frames(1);
      }
      case StepKind::TapObject: {
        Resolved r;
        if (!Resolve(s.target, r, error)) return StepError(s, error);
        Collider* collider = ColliderOf(r);
        if (!collider) return StepError(s, r.object->Path() + " has no collider to tap");
        Camera* cam = Camera::main();
        if (!cam) return StepError(s, "no camera to tap through");
        glm::vec3 p = cam->WorldToScreenPoint(collider->bounds().center);
        if (p.z <= 0.f) return StepError(s, r.object->Path() + " is behind the camera");
        if (!OnScreen(p))
          return StepError(s, r.object->Path() + " is off the screen at (" + std::to_string(std::lround(p.x)) + ", " +
                                  std::to_string(std::lround(p.y)) + ")");
        Input& in = engine_->Module<Input>();
        in.PointerDown({p.x, p.y});
        Frames(1);
        in.PointerUp({p.x, p.y});
        return Frames(1);
      }
      case StepKind::Where: {
        // Where a player would put a finger to reach the target: the centre of its collider
        // (or of its object), moved by the offset in world units, through the main camera.
        Resolved r;
        if (!Resolve(s.target, r, error)) return StepError(s, error);
        Collider* collider = ColliderOf(r);
        glm::vec3 at = collider ? collider->bounds().center : r.object->transform().position();
        if (s.value.is_array())
          at += glm::vec3(s.value[0].get<float>(), s.value[1].get<float>(), s.value[2].get<float>());
        Camera* cam = Camera::main();
        if (!cam) return StepError(s, "no camera to look through");
        const glm::vec3 p = cam->WorldToScreenPoint(at);
        return Emit("where", {{"target", r.object->Path()},
                              {"position", {at.x, at.y, at.z}},
                              {"screen", {std::round(p.x), std::round(p.y)}},
                              {"onScreen", p.z > 0.f && p.x >= 0.f && p.y >= 0.f && p.x <= Screen::width() &&
                                               p.y <= Screen::height()}});
      }
      case StepKind::Press: {
        // Through the same hit path as a finger: down and up at the widget's centre.
        Resolved r;
        if (!Resolve(s.target, r, error)) return StepError(s, error);
        UiModule* ui = engine_->FindModule<UiModule>();
        if (!ui) return StepError(s, "no UI canvas has been loaded; " + r.object->Path() + " cannot be pressed");
        glm::vec2 p;
        if (std::string why = ui->PressPoint(*r.object, p); !why.empty()) return StepError(s, why);
        Input& in = engine_->Module<Input>();
        in.PointerDown(p);
        Frames(1);
        in.PointerUp(p);
        return Frames(1);
      }
      case StepKind::ExpectPrefs: {
        PreferenceStore& p = engine_->prefs();
        json found;
        if (!p.HasKey(s.target))
          found = nullptr;
        else
          found = PrefJson(p.All().at(s.target));
        return Expect(s, found == s.value, found);
      }
      case StepKind::ExpectField: {
        json found;
        if (!ReadField(s.target, s.member, found, error)) return StepError(s, error);
        return Expect(s, Near(found, s.value, s.numbers.empty() ? -1.0 : s.numbers[0]), found);
      }
      case StepKind::ExpectActive: {
        Resolved r;
        if (!Resolve(s.target, r, error)) return Expect(s, s.value == false, "absent");
        bool active = r.object->activeInHierarchy() && (!r.component || !dynamic_cast<Behaviour*>(r.component) ||
                                                        static_cast<Behaviour*>(r.component)->enabled());
        return Expect(s, active == s.value.get<bool>(), active);
      }
      case StepKind::ExpectScene: {
        std::string name = engine_->scenes().activeName();
        return Expect(s, name == s.target, name);
      }
      case StepKind::ExpectEvent: {
        int matches = 0;
        for (const json& e : events_) {
          if (e.value("type", "") != s.target) continue;
          if (e.value("name", "") != s.name) continue;
          bool all = true;
          if (s.value.is_object())
            for (auto it = s.value.begin(); it != s.value.end() && all; ++it) {
              bool top = e.contains(it.key()) && Near(e[it.key()], it.value());
              bool param =
                  e.contains("params") && e["params"].contains(it.key()) && Near(e["params"][it.key()], it.value());
              all = top || param;
            }
          if (all) ++matches;
        }
        return Expect(s, matches > 0, matches);
      }
      case StepKind::AdSkip: {
        LocalAdKit* kit = engine_->Module<PlatformServices>().localAds();
        if (!kit) return StepError(s, "ad skip needs the local ad kit");
        kit->SkipFullScreenAd();
        return;
      }
      case StepKind::DumpPrefs: {
        // The keys come sorted and unique, so they are appended as they are: looking each one
        // up in an ordered object first would cost the square of the key count.
        ordered values = ordered::object();
        auto& rows = values.get_ref<ordered::object_t&>();
        rows.reserve(engine_->prefs().All().size());
        for (auto& [k, v] : engine_->prefs().All()) rows.emplace_back(k, PrefJson(v));
        return Emit("prefs", {{"values", std::move(values)}});
      }
    }
  }

  const SimOptions& options_;
  std::ostream& out_;
  Engine* engine_ = nullptr;
  int status_ = 0;
  long long framesRun_ = 0;  // frames stepped since the scene loaded
  std::vector<json> events_;
};

}  // namespace

int RunSim(const SimOptions& options, std::istream& script, std::ostream& out) {
  Script parsed = ParseScript(script);
  Runner runner(options, out);
  return runner.Run(parsed);
}

}  // namespace hp::sim
