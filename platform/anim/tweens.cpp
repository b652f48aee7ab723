// Tweens: the easing table, taking start values, and the per-frame step with delay and loops.
#include "platform/anim/tweens.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"

namespace hp {
namespace {

// Moves, turns, scales and tints an object over time, as its list of tweens describes. Starting a
// tween just resets its run; TweenSystem::StepAll, called in the animation phase, advances the
// live components, and Step counts off the delay, has BeginTween read the start values, turns the
// elapsed time into an eased fraction and has ApplyTween write the result. A component is
// registered with the system while it is enabled, so a disabled one stands still and keeps its
// elapsed time. Colours are reached through finders that other files register.
struct TweenEaseEntry {
  std::string_view name;
  float (*fn)(float);
};

// With this constant OutBack peaks at about 1.1 near t = 0.58, then settles back on 1.
constexpr float kTweenBackC1 = 1.70158f;

const TweenEaseEntry kTweenEases[] = {
    {"Linear", [](float t) { return t; }},
    {"InQuad", [](float t) { return t * t; }},
    {"OutQuad", [](float t) { return 1.f - (1.f - t) * (1.f - t); }},
    {"InOutQuad", [](float t) { return t < 0.5f ? 2.f * t * t : 1.f - 2.f * (1.f - t) * (1.f - t); }},
    {"InCubic", [](float t) { return t * t * t; }},
    {"OutCubic", [](float t) { return 1.f - (1.f - t) * (1.f - t) * (1.f - t); }},
    {"InOutCubic", [](float t) { return t < 0.5f ? 4.f * t * t * t : 1.f - 4.f * (1.f - t) * (1.f - t) * (1.f - t); }},
    {"OutBack",
     [](float t) {
       const float u = t - 1.f;
       return 1.f + (kTweenBackC1 + 1.f) * u * u * u + kTweenBackC1 * u * u;
     }},
    {"InOutSine", [](float t) { return 0.5f * (1.f - std::cos(std::numbers::pi_v<float> * t)); }},
};

const TweenEaseEntry* FindTweenEase(std::string_view name) {
  for (const auto& e : kTweenEases)
    if (e.name == name) return &e;
  return nullptr;
}

struct TweenColorTarget {
  int order;
  TweenColorFinder find;
};
// Filled by static initialisers of other files: made on first use, whatever their order.
std::vector<TweenColorTarget>& TweenColorTargets() {
  static std::vector<TweenColorTarget> targets;
  return targets;
}

// The colour a "color" or "alpha" tween works on, or null.
glm::vec4* TweenColorOf(GameObject& go) {
  // The list is sorted by order, so the finder with the lowest order that recognises the object
  // wins.
  for (const TweenColorTarget& target : TweenColorTargets())
    if (glm::vec4* c = target.find(go)) return c;
  return nullptr;
}

// Measures f along the path's length, not by point count, so unevenly spaced points do not change
// the speed. For x = 0, 3, 4 the length is 4, and f = 0.5 leaves 2 to walk, which is two thirds
// into the first segment: x = 2. The clamp makes an overshooting ease stop at the path's end.
glm::vec3 TweenPointOnPath(const std::vector<glm::vec3>& path, float f) {
  if (path.empty()) return glm::vec3(0.f);
  float total = 0.f;
  for (std::size_t i = 1; i < path.size(); ++i) total += glm::distance(path[i - 1], path[i]);
  if (total <= 0.f) return path.back();
  float left = std::clamp(f, 0.f, 1.f) * total;
  for (std::size_t i = 1; i < path.size(); ++i) {
    const float len = glm::distance(path[i - 1], path[i]);
    // Two equal points make a segment of length 0; without the len check, f = 0 there would divide
    // 0 by 0.
    if (left <= len && len > 0.f) return glm::mix(path[i - 1], path[i], left / len);
    left -= len;
  }
  // Reached when rounding leaves a hair of length after the last segment.
  return path.back();
}

// One warning per tween for all its problems: a restart does not clear the flag, so a tween with
// both a bad ease and a bad loop type reports just the ease.
void WarnTween(Tween& t, const GameObject& go, const std::string& what) {
  if (t.run.warned) return;
  t.run.warned = true;
  Log::Warning("tween \"" + t.id + "\" on " + go.Path() + ": " + what);
}

// Takes the start and end values as the delay ends.
void BeginTween(Tween& t, GameObject& go) {
  Transform& tr = go.transform();
  glm::vec4 current{0.f};
  if (t.target == "localPosition" || t.target == "path") {
    current = glm::vec4(tr.localPosition, 0.f);
  } else if (t.target == "localRotation") {
    current = glm::vec4(glm::degrees(glm::eulerAngles(tr.localRotation)), 0.f);
  } else if (t.target == "localScale") {
    current = glm::vec4(tr.localScale, 0.f);
  } else if (t.target == "color" || t.target == "alpha") {
    if (glm::vec4* c = TweenColorOf(go))
      current = t.target == "color" ? *c : glm::vec4(c->a, 0.f, 0.f, 0.f);
    else
      WarnTween(t, go, "no MeshRenderer material or Text colour to tween");
  } else {
    WarnTween(t, go, "unknown target \"" + t.target + "\"");
  }
  if (!IsEaseName(t.ease)) WarnTween(t, go, "unknown ease \"" + t.ease + "\", easing linearly");
  if (t.loopType != "Restart" && t.loopType != "Yoyo") WarnTween(t, go, "unknown loop type \"" + t.loopType + "\"");

  // Without useFrom the start is wherever the object stands now, so replaying a relative tween
  // carries it further: from x = 2 with to = 3 it ends at 5, and the next Restart ends at 8. Loops
  // within one run keep the same start.
  t.run.start = t.useFrom ? t.from : current;
  t.run.end = t.relative ? t.run.start + t.to : t.to;
  t.run.path.clear();
  if (t.target == "path") {
    const glm::vec3 origin(t.run.start);
    t.run.path.push_back(origin);
    // Relative points are all offsets from the origin, not from the point before.
    for (const glm::vec3& p : t.points) t.run.path.push_back(t.relative ? origin + p : p);
  }
  t.run.begun = true;
}

void ApplyTween(Tween& t, GameObject& go, float f) {
  Transform& tr = go.transform();
  const glm::vec4 v = t.run.start + (t.run.end - t.run.start) * f;
  if (t.target == "localPosition") {
    tr.localPosition = glm::vec3(v);
  } else if (t.target == "localRotation") {
    tr.localRotation = glm::quat(glm::radians(glm::vec3(v)));
  } else if (t.target == "localScale") {
    tr.localScale = glm::vec3(v);
  } else if (t.target == "path") {
    tr.localPosition = TweenPointOnPath(t.run.path, f);
  } else if (t.target == "color" || t.target == "alpha") {
    if (glm::vec4* c = TweenColorOf(go)) {
      if (t.target == "color")
        *c = v;
      else
        c->a = v.x;
    }
  }
}

// Clearing begun makes Step read the start values afresh once the delay is over; until then the
// object is not touched.
void StartTweenRun(Tween& t) {
  t.run.state = Tween::State::Running;
  t.run.elapsed = 0;
  t.run.begun = false;
}

}  // namespace

void RegisterTweenColorTarget(int order, TweenColorFinder find) {
  auto& targets = TweenColorTargets();
  // upper_bound places a new finder after those of equal order, so ties keep their order of
  // registration.
  auto at = std::upper_bound(targets.begin(), targets.end(), order,
                             [](int o, const TweenColorTarget& t) { return o < t.order; });
  targets.insert(at, {order, find});
}

bool IsEaseName(std::string_view name) { return FindTweenEase(name) != nullptr; }

float Ease(std::string_view name, float t) {
  const TweenEaseEntry* e = FindTweenEase(name);
  return e ? e->fn(t) : t;
}

void Tween::Describe(ClassInfo<Tween>& c) {
  c.Field("id", &Tween::id);
  c.Field("target", &Tween::target);
  c.Field("from", &Tween::from);
  c.Field("to", &Tween::to);
  c.Field("useFrom", &Tween::useFrom);
  c.Field("relative", &Tween::relative);
  c.Field("duration", &Tween::duration);
  c.Field("ease", &Tween::ease);
  c.Field("delay", &Tween::delay);
  c.Field("loops", &Tween::loops);
  c.Field("loopType", &Tween::loopType);
  c.Field("autoPlay", &Tween::autoPlay);
  c.Field("points", &Tween::points);
  c.Field("onComplete", &Tween::onComplete);
}

// Unlike HasId this logs nothing, so Animator::SetTrigger can ask about names that have no tween.
bool Tweens::Has(const std::string& id) const {
  return std::any_of(tweens.begin(), tweens.end(), [&](const Tween& t) { return t.id == id; });
}

bool Tweens::HasId(const std::string& id) const {
  for (const Tween& t : tweens)
    if (t.id == id) return true;
  // Once per id: a scene that asks every frame should not drown the log.
  if (unknownIds_.insert(id).second)
    Log::Warning("Tweens on " + gameObject().Path() + " has no tween with the id \"" + id + "\"");
  return false;
}

// The count goes up even for an unknown id. Tweens sharing an id start together.
void Tweens::Restart(const std::string& id) {
  ++restarts_[id];
  if (!HasId(id)) return;
  for (Tween& t : tweens)
    if (t.id == id) StartTweenRun(t);
}

// A paused tween goes on from its elapsed time, a running one is left alone, and an idle or
// finished one starts from the beginning.
void Tweens::Play(const std::string& id) {
  if (!HasId(id)) return;
  for (Tween& t : tweens) {
    if (t.id != id) continue;
    if (t.run.state == Tween::State::Paused)
      t.run.state = Tween::State::Running;
    else if (t.run.state != Tween::State::Running)
      StartTweenRun(t);
  }
}

void Tweens::Pause(const std::string& id) {
  if (!HasId(id)) return;
  for (Tween& t : tweens)
    if (t.id == id && t.run.state == Tween::State::Running) t.run.state = Tween::State::Paused;
}

int Tweens::RestartCount(const std::string& id) const {
  auto it = restarts_.find(id);
  return it == restarts_.end() ? 0 : it->second;
}

bool Tweens::IsPlaying(const std::string& id) const {
  return std::any_of(tweens.begin(), tweens.end(),
                     [&](const Tween& t) { return t.id == id && t.run.state == Tween::State::Running; });
}

void Tweens::Start() {
  // The Idle check keeps autoPlay from rewinding a tween that was started or paused before this
  // hook ran.
  for (Tween& t : tweens)
    if (t.autoPlay && t.run.state == Tween::State::Idle) StartTweenRun(t);
}

void Tweens::OnEnable() {
  if (Runtime* e = Runtime::CurrentOrNull()) e->Module<TweenSystem>().Add(*this);
}

void Tweens::OnDisable() {
  if (Runtime* e = Runtime::CurrentOrNull())
    if (TweenSystem* system = e->FindModule<TweenSystem>()) system->Remove(*this);
}

void Tweens::Advance(float dt) {
  // Indexing: a completion callback may restart tweens or switch this object off.
  for (std::size_t i = 0; i < tweens.size() && isActiveAndEnabled(); ++i) Step(tweens[i], dt);
}

void Tweens::Step(Tween& t, double dt) {
  if (t.run.state != Tween::State::Running) return;
  t.run.elapsed += dt;
  // Time past the delay counts toward the motion: with a delay of 0.5, an elapsed 0.52 is already
  // 0.02 in. A negative delay counts as none.
  const double time = t.run.elapsed - std::max(0.f, t.delay);
  if (time < 0) return;  // still waiting
  if (!t.run.begun) BeginTween(t, gameObject());

  // Frames add up in floats; a loop that is a hair short of its end counts as done.
  constexpr double kSlack = 1e-6;
  const double d = t.duration;
  // Negative loops run for ever, and 0 plays once like 1.
  const int cycles = t.loops < 0 ? -1 : std::max(1, t.loops);
  const bool yoyo = t.loopType == "Yoyo";
  double loop = 0;   // index of the loop being played
  // Stays 1 for an endless tween without a duration, which neither branch below takes: it holds
  // its end value and never finishes.
  double local = 1;  // 0..1 through it
  bool done = false;
  if (cycles > 0 && (d <= 0 || time >= d * cycles - kSlack)) {
    // The last loop's index is set directly, since after a long frame time / d could point past
    // it. The index decides where a Yoyo rests: 2 loops end on index 1, backwards, at the start
    // value; 3 loops end on index 2, at the end value.
    loop = cycles - 1;
    done = true;
  } else if (d > 0) {
    loop = std::floor((time + kSlack) / d);
    // The slack can put time a hair before the loop's start, so the clamp keeps local from going
    // below 0.
    local = std::clamp((time - loop * d) / d, 0.0, 1.0);
  }
  // Odd loops of a Yoyo run the eased curve in reverse: InQuad a quarter of the way back gives
  // 0.75 squared, 0.5625.
  const bool backwards = yoyo && std::fmod(loop, 2.0) >= 1.0;
  float f;
  if (done)
    f = backwards ? 0.f : 1.f;
  else
    f = Ease(t.ease, static_cast<float>(backwards ? 1.0 - local : local));
  ApplyTween(t, gameObject(), f);

  if (!done) return;
  // Set before the callback runs, so a callback that restarts this tween is not overwritten.
  // Nothing may use t after the callback, which can change the list that holds it.
  t.run.state = Tween::State::Finished;
  const CallbackList onComplete = t.onComplete;  // the callback may change this list of tweens
  onComplete.Invoke();
}

TweenSystem::TweenSystem(Runtime& engine) {
  engine.AddPhaseHandler(Runtime::Phase::Animation, Runtime::Rank::Tweens, [this] { StepAll(); });
}

void TweenSystem::Add(Tweens& tweens) {
  // A second entry for the same component would advance it twice a frame.
  if (std::find(live_.begin(), live_.end(), &tweens) == live_.end()) live_.push_back(&tweens);
}

void TweenSystem::Remove(Tweens& tweens) {
  auto it = std::find(live_.begin(), live_.end(), &tweens);
  if (it == live_.end()) return;
  // Erasing during the walk would shift the later entries, skipping one and leaving StepAll's
  // stored count too large.
  if (stepping_)
    *it = nullptr;  // compacted after the walk
  else
    live_.erase(it);
}

void TweenSystem::StepAll() {
  const float dt = Time::deltaTime();
  if (dt <= 0.f) return;  // time scale 0: everything stands still
  stepping_ = true;
  // Components that become live during the walk wait for the next frame.
  for (std::size_t i = 0, n = live_.size(); i < n; ++i)
    if (Tweens* t = live_[i]; t && t->isActiveAndEnabled()) t->Advance(dt);
  stepping_ = false;
  std::erase(live_, nullptr);
}

HP_COMPONENT(Tweens);

}  // namespace hp
