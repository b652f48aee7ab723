// Prepared tweens on an object, played or restarted by id. Each Tween animates one value of its
// own object (local position, rotation or scale, the colour or its alpha, or a path of points)
// over scaled time; tweens advance in frame step 8 (docs/frame-order.md), stand still at time
// scale 0 and while their object is inactive. Several tweens may share an id: Restart, Play and
// Pause act on all of them.
#pragma once
#include <glm/glm.hpp>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/callback_list.h"
#include "platform/scene/object.h"

namespace hp {

class Runtime;

// Easing curves by name: "Linear", "InQuad", "OutQuad", "InOutQuad", "InCubic", "OutCubic",
// "InOutCubic", "OutBack", "InOutSine". `t` runs 0..1; OutBack overshoots past 1 before it lands.
bool IsEaseName(std::string_view name);
float Ease(std::string_view name, float t);  // an unknown name eases linearly

struct Tween {
  std::string id;
  // "localPosition", "localRotation" (Euler degrees), "localScale", "color" (the first
  // MeshRenderer material's, else the Text's, else the UI Image's on the same object), "alpha"
  // (that colour's alpha), "path" (moves localPosition from where it is through `points`).
  std::string target = "localPosition";
  glm::vec4 from{0.f};  // x, y, z for vectors; r, g, b, a for colour; x for alpha
  glm::vec4 to{0.f};
  bool useFrom = false;   // else the tween starts from the value it finds
  bool relative = false;  // `to` (and a path's points) are offsets from the start value
  float duration = 1.f;   // seconds of scaled time per loop
  std::string ease = "Linear";
  float delay = 0.f;                 // before the first loop, each time the tween is (re)started
  int loops = 1;                     // how many times it plays; -1 forever
  std::string loopType = "Restart";  // or "Yoyo": every other loop plays backwards
  bool autoPlay = false;             // starts when the component starts
  std::vector<glm::vec3> points;
  CallbackList onComplete;  // once all loops are done

  static void Describe(ClassInfo<Tween>& c);

  // Run state, not scene data. The start value is taken when the delay is over.
  enum class State { Idle, Running, Paused, Finished };
  struct Run {
    State state = State::Idle;
    double elapsed = 0;  // seconds since (re)start, delay included
    bool begun = false;  // start and end values taken
    glm::vec4 start{0.f};
    glm::vec4 end{0.f};
    std::vector<glm::vec3> path;  // the start position, then the points
    bool warned = false;          // a problem with this tween's data has been logged
  } run;
};

class Tweens : public Behaviour {
 public:
  std::vector<Tween> tweens;

  // Plays every tween with that id from its beginning, delay included; a tween that does not
  // use `from` takes its start value anew.
  void Restart(const std::string& id);
  // Resumes paused tweens with that id and starts those that are not running.
  void Play(const std::string& id);
  void Pause(const std::string& id);
  int RestartCount(const std::string& id) const;  // Restart calls so far, tweens or not
  bool Has(const std::string& id) const;          // some tween carries the id (asked quietly)
  bool IsPlaying(const std::string& id) const;    // some tween with that id runs (or waits its delay)

  // Moves this object's running tweens on by `dt` seconds; the tween system calls it each frame.
  void Advance(float dt);

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

  static void Describe(ClassInfo<Tweens>& c) {
    c.Field("tweens", &Tweens::tweens);
    c.Operation("Restart", &Tweens::Restart);
    c.Operation("Play", &Tweens::Play);
    c.Operation("Pause", &Tweens::Pause);
  }

 private:
  void Step(Tween& tween, double dt);
  // False, with a warning the first time, when no tween carries `id`.
  bool HasId(const std::string& id) const;
  std::map<std::string, int> restarts_;
  mutable std::set<std::string> unknownIds_;
};

// Where a "color" or "alpha" tween finds the colour it works on. Animation knows no component
// that has a colour: the modules that own them (the renderer's materials, the UI's text and
// images) register a finder. An object's colour is the first found, lowest `order` first.
using TweenColorFinder = glm::vec4* (*)(GameObject& go);
void RegisterTweenColorTarget(int order, TweenColorFinder find);
namespace tween_color_order {
inline constexpr int kMaterial = 0;  // a MeshRenderer's first material
inline constexpr int kText = 10;
inline constexpr int kImage = 20;
}  // namespace tween_color_order

// The engine module that advances the live Tweens components in the animation phase.
class TweenSystem {
 public:
  explicit TweenSystem(Runtime& engine);
  TweenSystem(const TweenSystem&) = delete;
  TweenSystem& operator=(const TweenSystem&) = delete;
  void Add(Tweens& tweens);
  void Remove(Tweens& tweens);

 private:
  void StepAll();
  std::vector<Tweens*> live_;
  bool stepping_ = false;
};

}  // namespace hp
