// Tweens: reaching the end on time, easing, delay, loops, relative values, restart, pause, time
// scale and inactive objects, completion callbacks, the value kinds, and tweens from scene files.
#include "platform/anim/tweens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "platform/core/time.h"
#include "platform/render/components.h"
#include "platform/ui/text.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_engine.h"

namespace hp {
namespace {
namespace fs = std::filesystem;

// Builds tweens, mostly on a single box, steps the engine by frames or seconds and compares the
// tweened values, the playing state and the number of completions. The expected values rest on 60
// frames to the second, with a started tween moving on by one step in the first frame after it.
// Playback, loop and target tests share a fixture that attaches the completion counter, while the
// scene tests write a small asset folder and load the tweens from JSON. A tween has to be in the
// component's list before Restart or Play can find it by its id.
Tween MoveTween(const std::string& id, glm::vec3 to, float duration) {
  Tween t;
  t.id = id;
  t.target = "localPosition";
  t.to = glm::vec4(to, 0.f);
  t.duration = duration;
  return t;
}

// The members are built in this order: the box needs the engine's scene and the Tweens component
// needs the box, so the declarations cannot be reordered. GoogleTest makes a new fixture for each
// test, so positions and counts start afresh.
struct TweenFixture : ::testing::Test {
  test::TestEngine engine;
  GameObject* box = engine.NewScene().CreateObject("Box");
  Tweens* tweens = box->AddComponent<Tweens>();
  int completions = 0;

  // Adds a tween counting its completions in `completions`.
  Tween& Add(Tween t) {
    t.onComplete.AddListener([this] { ++completions; });
    tweens->tweens.push_back(std::move(t));
    // The reference points into the component's list, so finish with it before the list is changed
    // again.
    return tweens->tweens.back();
  }
  float X() const { return box->transform().localPosition.x; }
};

// Empty types that only give each group of tests its own suite name over the same fixture.
struct TweenPlayback : TweenFixture {};
struct TweenLoops : TweenFixture {};
struct TweenTargets : TweenFixture {};

TEST_F(TweenPlayback, ReachesToAtItsDurationAndNotBefore) {
  Add(MoveTween("Go", {6, 0, 0}, 1.f));
  engine.Frame(5);
  EXPECT_EQ(X(), 0.f) << "nothing moves before it is played";
  EXPECT_FALSE(tweens->IsPlaying("Go"));

  tweens->Restart("Go");
  EXPECT_TRUE(tweens->IsPlaying("Go"));
  // One frame short of the second: 59/60 of 6 is 5.9, so the tween must still be playing and its
  // callback must not have run.
  engine.Frame(59);
  EXPECT_NEAR(X(), 5.9f, 1e-4f);
  EXPECT_TRUE(tweens->IsPlaying("Go"));
  EXPECT_EQ(completions, 0);
  engine.Frame();
  // An exact comparison, because the last frame has to land on the target itself and not on a
  // rounded sum of steps.
  EXPECT_EQ(box->transform().localPosition, glm::vec3(6, 0, 0));
  EXPECT_FALSE(tweens->IsPlaying("Go"));
  EXPECT_EQ(completions, 1);
  // A finished tween must neither write the position nor call back again.
  engine.Frame(30);
  EXPECT_EQ(X(), 6.f);
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenPlayback, StartsFromTheCurrentValueUnlessToldToUseFrom) {
  box->transform().localPosition = {1, 2, 3};
  // Only z differs from the current position, going from 3 to 9, so halfway is 6.
  Add(MoveTween("Free", {1, 2, 9}, 1.f));
  tweens->Restart("Free");
  engine.Seconds(0.5f);
  EXPECT_NEAR(box->transform().localPosition.z, 6.f, 1e-4f);
  // Without the pause this tween would go on writing the same localPosition as the next one.
  tweens->Pause("Free");

  Tween fixed = MoveTween("Fixed", {10, 0, 0}, 1.f);
  // The box stands at x 1. Starting from there, halfway to 10 would be 5.5; starting from the
  // given 4 it is 7, which tells the two apart.
  fixed.useFrom = true;
  fixed.from = {4, 0, 0, 0};
  Add(fixed);
  tweens->Restart("Fixed");
  engine.Seconds(0.5f);
  EXPECT_NEAR(X(), 7.f, 1e-4f);
}

TEST_F(TweenPlayback, DelayHoldsTheObjectAndTheStartIsTakenWhenItEnds) {
  Tween t = MoveTween("Late", {1, 0, 0}, 0.5f);
  t.delay = 0.5f;
  Add(t);
  tweens->Restart("Late");
  engine.Seconds(0.25f);
  box->transform().localPosition.x = 2.f;  // moved by something else while the tween waits
  engine.Seconds(0.25f);
  EXPECT_NEAR(X(), 2.f, 1e-4f);
  EXPECT_TRUE(tweens->IsPlaying("Late")) << "waiting out its delay counts as playing";
  // Halfway from the moved x of 2 to the target 1 is 1.5. Had the start been taken at Restart,
  // when x was 0, this would be 0.5.
  engine.Seconds(0.25f);
  EXPECT_NEAR(X(), 1.5f, 1e-4f);
  engine.Seconds(0.25f);
  EXPECT_EQ(X(), 1.f);
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenPlayback, RelativeTweensGoByToFromWhereTheyStart) {
  box->transform().localPosition = {1, 1, 1};
  Tween t = MoveTween("Step", {2, 0, 0}, 0.5f);
  // `to` is now an offset added to the value at the start: 1 + 2 = 3, then 3 + 2 = 5 on the second
  // run.
  t.relative = true;
  Add(t);
  tweens->Restart("Step");
  engine.Seconds(0.5f);
  EXPECT_EQ(box->transform().localPosition, glm::vec3(3, 1, 1));
  tweens->Restart("Step");
  engine.Seconds(0.5f);
  EXPECT_EQ(box->transform().localPosition, glm::vec3(5, 1, 1)) << "the second run starts where the first ended";
}

TEST_F(TweenPlayback, RestartMidwayPlaysFromTheBeginningAndOnlyTheLastRunCompletes) {
  Tween t = MoveTween("Go", {10, 0, 0}, 1.f);
  t.useFrom = true;
  t.delay = 0.25f;
  Add(t);
  tweens->Restart("Go");
  // A quarter second of delay and half of the one-second run, so x is halfway from 0 to 10.
  engine.Seconds(0.75f);
  EXPECT_NEAR(X(), 5.f, 1e-4f);
  tweens->Restart("Go");
  // The delay is 15 frames long. After 14 the old value 5 still stands, and two more frames make
  // 16, one frame into the run, hence 10/60 below.
  engine.Frame(14);
  EXPECT_NEAR(X(), 5.f, 1e-4f) << "the delay is waited out again";
  engine.Frame(2);
  EXPECT_NEAR(X(), 10.f / 60.f, 1e-4f) << "back at from, not carrying on from halfway";
  engine.Seconds(1.f);
  EXPECT_EQ(X(), 10.f);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(tweens->RestartCount("Go"), 2);
}

TEST_F(TweenPlayback, RestartActsOnEveryTweenWithTheIdAndOnlyThose) {
  Add(MoveTween("Pop", {4, 0, 0}, 1.f));
  Tween grow;
  grow.id = "Pop";
  grow.target = "localScale";
  grow.to = {3, 3, 3, 0};
  Add(grow);
  Tween other = MoveTween("Other", {0, 0, 0}, 1.f);
  // Takes the position tween and turns it to another property, with a target that would visibly
  // rotate the box if Restart("Pop") also started this id.
  other.target = "localRotation";
  other.to = {0, 90, 0, 0};
  Add(other);
  tweens->Restart("Pop");
  engine.Seconds(1.f);
  EXPECT_EQ(X(), 4.f);
  EXPECT_EQ(box->transform().localScale, glm::vec3(3));
  EXPECT_EQ(box->transform().localRotation, glm::quat(1, 0, 0, 0));
  EXPECT_FALSE(tweens->IsPlaying("Other"));
  // One completion for each of the two tweens named "Pop", not one for the id.
  EXPECT_EQ(completions, 2);

  // An id without tweens is only counted.
  tweens->Restart("Nothing");
  EXPECT_EQ(tweens->RestartCount("Nothing"), 1);
  EXPECT_FALSE(tweens->IsPlaying("Nothing"));
}

TEST_F(TweenPlayback, PauseHoldsAndPlayResumesOrStartsAgain) {
  Add(MoveTween("Go", {4, 0, 0}, 1.f));
  tweens->Play("Go");  // starts a tween that was never played
  engine.Seconds(0.25f);
  tweens->Pause("Go");
  EXPECT_FALSE(tweens->IsPlaying("Go"));
  // Time spent paused is not made up later: x stays at the 1 it had reached after a quarter of the
  // way to 4.
  engine.Seconds(1.f);
  EXPECT_NEAR(X(), 1.f, 1e-4f);
  tweens->Play("Go");
  EXPECT_TRUE(tweens->IsPlaying("Go"));
  engine.Seconds(0.5f);
  EXPECT_NEAR(X(), 3.f, 1e-4f) << "resumed where it stopped";
  tweens->Play("Go");  // playing already: no effect
  // The last quarter takes x from 3 to 4. Had the second Play begun a new run from 3, x would be
  // only 3.25 here.
  engine.Seconds(0.25f);
  EXPECT_EQ(X(), 4.f);
  EXPECT_EQ(completions, 1);

  tweens->Play("Go");  // finished: plays again, from its new start
  // The new run starts at 4 and goes to 4, so the position cannot show it; IsPlaying does.
  engine.Seconds(0.5f);
  EXPECT_EQ(X(), 4.f);
  EXPECT_TRUE(tweens->IsPlaying("Go"));
  EXPECT_EQ(tweens->RestartCount("Go"), 0) << "Play is no Restart";
}

TEST_F(TweenPlayback, StandsStillAtTimeScaleZeroAndFollowsScaledTime) {
  Add(MoveTween("Go", {4, 0, 0}, 1.f));
  tweens->Restart("Go");
  engine.Seconds(0.25f);
  Time::SetTimeScale(0.f);
  engine.Seconds(2.f);
  EXPECT_NEAR(X(), 1.f, 1e-4f);
  EXPECT_TRUE(tweens->IsPlaying("Go"));
  Time::SetTimeScale(2.f);
  // A quarter second at double speed is half a second of tween time: x goes from 1 to 1 + 2 = 3.
  engine.Seconds(0.25f);
  EXPECT_NEAR(X(), 3.f, 1e-4f);
  // The scale is set through a static call and not on this fixture's engine, so it is put back to
  // keep it from reaching later tests.
  Time::SetTimeScale(1.f);
}

TEST_F(TweenPlayback, AnInactiveObjectsTweensWait) {
  Add(MoveTween("Go", {4, 0, 0}, 1.f));
  tweens->Restart("Go");
  engine.Seconds(0.25f);
  box->SetActive(false);
  engine.Seconds(1.f);
  EXPECT_NEAR(X(), 1.f, 1e-4f);
  box->SetActive(true);
  engine.Seconds(0.25f);
  EXPECT_NEAR(X(), 2.f, 1e-4f);

  GameObject* parent = box->world().activeScene()->CreateObject("Parent");
  // The box's own active flag stays on here, so only the parent's state can hold the tween.
  box->SetParent(parent, false);
  parent->SetActive(false);
  engine.Seconds(1.f);
  EXPECT_NEAR(X(), 2.f, 1e-4f) << "a switched-off parent stops it too";
}

TEST_F(TweenPlayback, AutoPlayStartsWithTheComponent) {
  Tween t = MoveTween("Intro", {2, 0, 0}, 1.f);
  t.autoPlay = true;
  GameObject* other = box->world().activeScene()->CreateObject("Other");
  auto* late = other->AddComponent<Tweens>();
  // The tween joins the list after AddComponent but before the first frame, and still has to start
  // by itself. autoPlay must therefore be looked at when the component starts, not while it is
  // being added.
  late->tweens.push_back(t);
  Add(MoveTween("Still", {9, 0, 0}, 1.f));
  engine.Seconds(0.5f);
  EXPECT_NEAR(other->transform().localPosition.x, 1.f, 1e-4f);
  EXPECT_EQ(X(), 0.f);
}

TEST_F(TweenPlayback, OnCompleteCanRestartItsOwnTween) {
  Tween& t = Add(MoveTween("Again", {1, 0, 0}, 0.5f));
  t.relative = true;
  // This listener comes after the one from Add, so `completions` already counts the run that has
  // just ended. It restarts at 1 and 2 and stops at 3; if it ran before the counter there would be
  // a fourth run.
  t.onComplete.AddListener([this] {
    if (completions < 3) tweens->Restart("Again");
  });
  tweens->Restart("Again");
  // Three runs need 1.5 seconds. The rest of the time would reveal a run too many.
  engine.Seconds(3.f);
  EXPECT_EQ(completions, 3);
  EXPECT_EQ(X(), 3.f);
  EXPECT_FALSE(tweens->IsPlaying("Again"));
}

TEST(TweenEasing, CurvesAtTheEndsAndPartWay) {
  struct Row {
    const char* ease;
    float atQuarter, atHalf;
  };
  // The values follow from the curves: InCubic at a quarter is 0.25 cubed, 0.015625, and OutQuad
  // is 1 - 0.75 squared, 0.4375. OutBack passes 1 at the half, since it overshoots before it
  // settles, so eased values must not be assumed to stay within 0 and 1.
  const Row rows[] = {
      {"Linear", 0.25f, 0.5f},       {"InQuad", 0.0625f, 0.25f},          {"OutQuad", 0.4375f, 0.75f},
      {"InOutQuad", 0.125f, 0.5f},   {"InCubic", 0.015625f, 0.125f},      {"OutCubic", 0.578125f, 0.875f},
      {"InOutCubic", 0.0625f, 0.5f}, {"OutBack", 0.8174097f, 1.0876975f}, {"InOutSine", 0.1464466f, 0.5f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.ease);
    EXPECT_TRUE(IsEaseName(r.ease));
    EXPECT_NEAR(Ease(r.ease, 0.f), 0.f, 1e-6f);
    EXPECT_NEAR(Ease(r.ease, 1.f), 1.f, 1e-6f);
    EXPECT_NEAR(Ease(r.ease, 0.25f), r.atQuarter, 1e-5f);
    EXPECT_NEAR(Ease(r.ease, 0.5f), r.atHalf, 1e-5f);
  }
  EXPECT_FALSE(IsEaseName("Bouncy"));
  // An unknown name gives the input back, which is the linear curve.
  EXPECT_FLOAT_EQ(Ease("Bouncy", 0.3f), 0.3f);
}

TEST_F(TweenPlayback, UsesItsEaseAndWarnsOnceOfAnUnknownOne) {
  Tween t = MoveTween("Go", {1, 0, 0}, 1.f);
  // Each run begins at `from`, so the repeated runs below give the same x at half time wherever
  // the box was left.
  t.useFrom = true;
  t.ease = "OutCubic";
  Add(t);
  tweens->Restart("Go");
  engine.Seconds(0.5f);
  // OutCubic at the half is 1 - 0.5 cubed, 0.875, where linear would give 0.5.
  EXPECT_NEAR(X(), 0.875f, 1e-4f);

  tweens->tweens[0].ease = "Wobbly";
  LogCapture log;
  // Two runs with the same unknown name must leave a single warning, or a looping or often
  // restarted tween would flood the log.
  for (int i = 0; i < 2; ++i) {
    tweens->Restart("Go");
    engine.Seconds(0.5f);
  }
  EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                          [](const LogLine& l) { return l.text.find("Wobbly") != std::string::npos; }),
            1);
  EXPECT_NEAR(X(), 0.5f, 1e-4f) << "linear instead";
}

TEST_F(TweenLoops, RestartAndYoyoLoops) {
  struct Row {
    int loops;
    const char* loopType;
    float seconds;
    float x;
    bool playing;
  };
  // With Yoyo every second pass runs backwards: at 3.75 the fourth pass is three quarters done, so
  // x is 1 - 0.75 = 0.25. An even count therefore ends at the start value and an odd one at `to`.
  // With Restart only the fraction of the current pass counts, so 9.5 gives 0.5. A count of -1
  // never finishes.
  const Row rows[] = {
      {3, "Restart", 1.25f, 0.25f, true}, {3, "Restart", 2.5f, 0.5f, true}, {3, "Restart", 3.f, 1.f, false},
      {2, "Yoyo", 1.5f, 0.5f, true},      {2, "Yoyo", 2.f, 0.f, false},     {3, "Yoyo", 3.f, 1.f, false},
      {-1, "Yoyo", 2.25f, 0.25f, true},   {-1, "Yoyo", 3.75f, 0.25f, true}, {-1, "Restart", 9.5f, 0.5f, true},
      {0, "Restart", 1.f, 1.f, false},  // no loop count still plays once
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.loops) + " " + r.loopType + " at " + std::to_string(r.seconds));
    // Each row needs a clean start: an endless tween of an earlier row would still be playing, and
    // a new tween starts from the current position, which has to be 0 for the expected x to hold.
    tweens->tweens.clear();
    box->transform().localPosition = glm::vec3(0.f);
    completions = 0;
    Tween t = MoveTween("Loop", {1, 0, 0}, 1.f);
    t.loops = r.loops;
    t.loopType = r.loopType;
    Add(t);
    tweens->Restart("Loop");
    engine.Seconds(r.seconds);
    EXPECT_NEAR(X(), r.x, 1e-4f);
    EXPECT_EQ(tweens->IsPlaying("Loop"), r.playing);
    EXPECT_EQ(completions, r.playing ? 0 : 1);
  }
}

TEST_F(TweenLoops, OnCompleteRunsOnceAfterTheLastLoopAndEvenAfterALongFrame) {
  Tween t = MoveTween("Loop", {1, 0, 0}, 0.5f);
  t.loops = 3;
  t.loopType = "Yoyo";
  Add(t);
  tweens->Restart("Loop");
  // Three loops of half a second are 90 frames, so after 89 the callback must not have run,
  // although two loops have ended by then.
  engine.Frame(89);
  EXPECT_EQ(completions, 0);
  engine.Frame();
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(X(), 1.f);
  engine.Seconds(2.f);
  EXPECT_EQ(completions, 1);

  // This run starts at x 1 with the target 1, so x stays put in both directions. The completion
  // count is what shows that a single step carried the tween through its three loops and called
  // back once.
  tweens->Restart("Loop");
  engine->Step(10.f);  // a stall longer than every loop together
  EXPECT_EQ(completions, 2);
  EXPECT_EQ(X(), 1.f);
}

TEST_F(TweenTargets, RotationScaleColourAlphaAndPath) {
  auto* renderer = box->AddComponent<MeshRenderer>();
  renderer->materials[0].color = {1, 1, 1, 1};
  GameObject* label = box->world().activeScene()->CreateObject("Label");
  auto* text = label->AddComponent<Text>();
  text->color = {0, 0, 0, 1};
  // Tweens are looked up by id within one component, so the label's "Go" needs its own Restart
  // further down.
  auto* labelTweens = label->AddComponent<Tweens>();

  Tween turn;
  turn.id = "Go";
  turn.target = "localRotation";
  turn.to = {0, 90, 0, 0};
  Add(turn);
  // The copies keep the id "Go", so one Restart on the box runs rotation, colour and path
  // together.
  Tween tint = turn;
  tint.target = "color";
  tint.to = {1, 0, 0, 0.5f};
  Add(tint);
  Tween fade = tint;
  fade.target = "alpha";
  fade.to = {0, 0, 0, 0};
  labelTweens->tweens.push_back(fade);
  Tween path = turn;
  path.target = "path";
  path.relative = true;
  // Being relative, the points are offsets from the start at (1, 0, 0), giving corners at (3, 0,
  // 0) and (3, 2, 0). The start is part of the path, so both legs are 2 long. Progress goes by
  // length: half of 4 is the first corner, and three quarters is 1 up the second leg.
  path.points = {{2, 0, 0}, {2, 2, 0}};
  box->transform().localPosition = {1, 0, 0};
  Add(path);

  tweens->Restart("Go");
  labelTweens->Restart("Go");
  engine.Seconds(0.5f);
  EXPECT_NEAR(glm::degrees(glm::eulerAngles(box->transform().localRotation)).y, 45.f, 1e-2f);
  // Green goes from 1 to 0 and alpha from 1 to 0.5, so halfway they are 0.5 and 0.75.
  EXPECT_NEAR(renderer->materials[0].color.g, 0.5f, 1e-4f);
  EXPECT_NEAR(renderer->materials[0].color.a, 0.75f, 1e-4f);
  EXPECT_NEAR(text->color.a, 0.5f, 1e-4f);
  EXPECT_EQ(glm::vec3(text->color), glm::vec3(0.f)) << "alpha leaves the colour alone";
  EXPECT_NEAR(glm::distance(box->transform().localPosition, glm::vec3(3, 0, 0)), 0.f, 1e-4f)
      << "halfway along the path's length is its corner";
  engine.Seconds(0.25f);
  EXPECT_NEAR(glm::distance(box->transform().localPosition, glm::vec3(3, 1, 0)), 0.f, 1e-4f);
  engine.Seconds(0.25f);
  EXPECT_NEAR(glm::distance(box->transform().localPosition, glm::vec3(3, 2, 0)), 0.f, 1e-5f);
  // The dot product of two unit quaternions is 1 when they are the same, which avoids comparing
  // Euler angles at 90 degrees, where they become ambiguous.
  EXPECT_NEAR(glm::dot(box->transform().localRotation, glm::quat(glm::radians(glm::vec3(0, 90, 0)))), 1.f, 1e-5f);
  EXPECT_EQ(renderer->materials[0].color, glm::vec4(1, 0, 0, 0.5f));
  EXPECT_EQ(text->color.a, 0.f);
}

// The box has neither a renderer nor a text, so "color" finds nothing to write, and "size" is not
// a target at all. Both tweens must still run out their half second and call back.
TEST_F(TweenTargets, NothingToTweenWarnsButStillCompletes) {
  Tween tint;
  tint.id = "Tint";
  tint.target = "color";
  tint.duration = 0.5f;
  Add(tint);
  Tween odd = tint;
  odd.id = "Odd";
  odd.target = "size";
  Add(odd);
  LogCapture log;
  tweens->Restart("Tint");
  tweens->Restart("Odd");
  engine.Seconds(0.5f);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "no MeshRenderer material or Text colour"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "unknown target \"size\""));
  EXPECT_EQ(completions, 2) << "game flow waiting on the callbacks carries on";
}

// A temporary asset root with the folders a scene load expects. `temp` is declared before `root`
// because `root` is initialised from its path. Declare it before the engine in a test, so that the
// folder outlives the engine reading from it.
class TweenAssetsFolder {
 public:
  TweenAssetsFolder() {
    for (const char* d : {"scenes", "prefabs", "levels"}) fs::create_directories(root / d);
  }
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before the engine loads it. It creates no folders, so `rel` must lie in one that exists.
  void Write(const std::string& rel, const std::string& text) { std::ofstream(root / rel) << text; }
  test::TempDir temp;
  fs::path root = temp.path();
};

TEST(TweenSceneLoading, ReadsTweensAndTheirCallbacksFromSceneFiles) {
  TweenAssetsFolder assets;
  assets.Write("scenes/Main.json", R"({
    "objects": [
      {"name": "Panel", "position": [0, -5, 0], "components": [{"type": "Tweens", "tweens": [
        {"id": "Show", "target": "localPosition", "from": [0, -5, 0, 0], "to": [0, 0, 0, 0], "useFrom": true,
         "duration": 0.5, "ease": "OutQuad", "delay": 0.25, "autoPlay": true,
         "onComplete": [{"target": "/Flag", "operation": "SetActive", "arg": false},
                        {"target": "/Panel", "component": "Tweens", "operation": "Restart", "arg": "Wobble"}]},
        {"id": "Wobble", "target": "path", "points": [[1, 0, 0], [1, 1, 0]], "relative": true, "duration": 1,
         "loops": -1, "loopType": "Yoyo"}
      ]}]},
      {"name": "Flag"}
    ]
  })");
  test::TestEngine engine(assets.root);
  // LoadNow returns the problems it found; an empty list means that each field of the scene was
  // understood.
  ASSERT_TRUE(engine->scenes().LoadNow("Main").empty());
  GameObject* panel = engine.world().FindPath("/Panel");
  auto* tweens = panel->GetComponent<Tweens>();
  ASSERT_NE(tweens, nullptr);
  ASSERT_EQ(tweens->tweens.size(), 2u);
  const Tween& show = tweens->tweens[0];
  EXPECT_EQ(show.ease, "OutQuad");
  EXPECT_FLOAT_EQ(show.delay, 0.25f);
  EXPECT_EQ(tweens->tweens[1].loops, -1);
  EXPECT_EQ(tweens->tweens[1].points, (std::vector<glm::vec3>{{1, 0, 0}, {1, 1, 0}}));

  engine.Seconds(0.5f);  // the delay, then halfway with OutQuad
  // Halfway, OutQuad has covered 0.75 of the 5 units: -5 + 3.75 = -1.25.
  EXPECT_NEAR(panel->transform().localPosition.y, -1.25f, 1e-3f);
  EXPECT_TRUE(engine.world().FindPath("/Flag")->activeSelf());
  engine.Seconds(0.25f);
  // The lookup must find the object even though the callback has just switched it off.
  EXPECT_FALSE(engine.world().FindPath("/Flag")->activeSelf());
  EXPECT_TRUE(tweens->IsPlaying("Wobble"));
  EXPECT_EQ(tweens->RestartCount("Wobble"), 1);
  // The chained tween took its first step in the frame the first one ended.
  engine.Frame(59);
  // With that first step these 59 frames make a full second, the end of the first pass. Thirty
  // more bring the Yoyo half of the 2-unit path back, to the corner at (1, 0, 0).
  EXPECT_NEAR(glm::distance(panel->transform().localPosition, glm::vec3(1, 1, 0)), 0.f, 1e-3f);
  engine.Frame(30);
  EXPECT_NEAR(glm::distance(panel->transform().localPosition, glm::vec3(1, 0, 0)), 0.f, 1e-3f) << "on its way back";
}

TEST(TweenSceneLoading, ReportsBadTweenFields) {
  TweenAssetsFolder assets;
  assets.Write("scenes/Main.json", R"({"objects": [{"name": "Panel", "components": [{"type": "Tweens", "tweens": [
    {"id": "Show", "duration": "long", "speed": 2}]}]}]})");
  test::TestEngine engine(assets.root);
  auto issues = engine->scenes().LoadNow("Main");
  // A value of the wrong type and an unknown field are reported separately, so the first does not
  // hide the second. The assertion stops the test here if the count differs, since both entries
  // are read next.
  ASSERT_EQ(issues.size(), 2u);
  std::string all = issues[0].ToString() + "\n" + issues[1].ToString();
  EXPECT_NE(all.find("duration"), std::string::npos) << all;
  EXPECT_NE(all.find("speed"), std::string::npos) << all;
}

}  // namespace
}  // namespace hp
