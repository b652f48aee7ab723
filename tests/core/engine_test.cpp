// The engine's frame: preference commits at the end of each frame and at once on pause and
// quit, the fixed step's cap, and failures in routines logged rather than thrown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/dispatch.h"
#include "platform/input/input.h"
#include "tests/support/test_engine.h"

namespace hp {
namespace {

class Writer : public Behaviour {
 public:
  int writes = 0;
  void Update() override {
    for (int i = 0; i < writes; ++i) Prefs().SetInt("Key " + std::to_string(i), static_cast<int>(Time::frameCount()));
  }
  Routine Fails() {
    co_await NextFrame();
    throw std::runtime_error("boom");
  }
};
HP_COMPONENT(Writer);

TEST(EngineFrame, PreferencesAreCommittedOnceAtTheEndOfAFrameThatWroteThem) {
  test::TestEngine engine;
  auto* w = engine.NewScene().CreateObject("W")->AddComponent<Writer>();
  engine.Frame(3);
  EXPECT_EQ(engine.prefsStore->commits, 0);
  w->writes = 10;
  engine.Frame();
  EXPECT_EQ(engine.prefsStore->commits, 1);
  EXPECT_FALSE(engine.prefs().HasPendingWrites());
  EXPECT_EQ(engine.prefs().GetInt("Key 9"), 4);
}

TEST(EngineFrame, PauseAndQuitCommitAtOnce) {
  test::TestEngine engine;
  engine.NewScene();
  engine.prefs().SetString("Tap Final Tutorial", "DONE");
  engine->SetPaused(true);
  EXPECT_EQ(engine.prefsStore->commits, 1);
  engine.prefs().SetInt("Coins", 10);
  engine->Quit();
  EXPECT_EQ(engine.prefsStore->commits, 2);
  EXPECT_TRUE(engine->quitRequested());
}

TEST(EngineFrame, FixedStepsFollowScaledTimeWithACap) {
  test::TestEngine engine;
  engine.NewScene();
  int steps = 0;
  engine->AddPhaseHandler(Engine::Phase::FixedStep, Engine::Rank::Late, [&] { ++steps; });
  engine.Seconds(1.f);
  EXPECT_NEAR(steps, 50, 1);
  steps = 0;
  engine->Step(1.f);  // a long hitch catches up at most 5 steps
  EXPECT_EQ(steps, 5);
  steps = 0;
  Time::SetTimeScale(0.f);
  engine.Seconds(1.f);
  EXPECT_EQ(steps, 0);
}

// Handlers of a phase run by rank, whatever order they were added in; within a rank, in the order
// added. A handler added during the phase runs this frame when ranked after the one adding it.
TEST(EngineFrame, HandlersOfAPhaseRunByRankThenInTheOrderAdded) {
  struct Case {
    const char* what;
    std::vector<std::pair<Engine::Rank, std::string>> added;
    std::string want;
  } cases[] = {
      {"ranked as added", {{Engine::Rank::InputState, "a"}, {Engine::Rank::Services, "b"}}, "ab"},
      {"added the other way round", {{Engine::Rank::Services, "b"}, {Engine::Rank::InputState, "a"}}, "ab"},
      {"one rank keeps the order added",
       {{Engine::Rank::Late, "z"}, {Engine::Rank::MainThreadJobs, "x"}, {Engine::Rank::MainThreadJobs, "y"}},
       "xyz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TestEngine engine;
    engine.NewScene();
    std::string ran;
    for (const auto& [rank, name] : c.added)
      engine->AddPhaseHandler(Engine::Phase::Input, rank, [&ran, name = name] { ran += name; });
    engine.Frame();
    EXPECT_EQ(ran, c.want);
  }

  test::TestEngine engine;
  engine.NewScene();
  std::string ran;
  bool added = false;
  engine->AddPhaseHandler(Engine::Phase::Animation, Engine::Rank::Navigation, [&] {
    ran += "n";
    if (added) return;
    added = true;
    engine->AddPhaseHandler(Engine::Phase::Animation, Engine::Rank::Late, [&] { ran += "later"; });
    engine->AddPhaseHandler(Engine::Phase::Animation, Engine::Rank::Tweens, [&] { ran += "earlier"; });
  });
  engine.Frame();
  EXPECT_EQ(ran, "nlater");
  ran.clear();
  engine.Frame();
  EXPECT_EQ(ran, "earliernlater");
}

// A job posted to the main thread runs after the frame's input is read, whichever of the queue
// and the input module was made first.
TEST(EngineFrame, AJobPostedToTheMainThreadSeesTheFramesPress) {
  for (bool queueFirst : {true, false}) {
    SCOPED_TRACE(queueFirst ? "queue made first" : "input made first");
    test::TestEngine engine;
    engine.NewScene();
    if (queueFirst) engine->Module<MainThreadQueue>();
    Input& input = engine->Module<Input>();
    MainThreadQueue& queue = engine->Module<MainThreadQueue>();
    bool sawPress = false;
    input.PointerDown({10.f, 10.f});
    queue.Post([&] { sawPress = Input::GetMouseButtonDown(0); });
    engine.Frame();
    EXPECT_TRUE(sawPress);
  }
}

TEST(EngineFrame, ARoutineThatThrowsIsLoggedAndEnds) {
  test::TestEngine engine;
  LogCapture log;
  auto* w = engine.NewScene().CreateObject("W")->AddComponent<Writer>();
  w->StartRoutine("Fails", w->Fails());
  engine.Frame(2);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "routine \"Fails\" failed: boom"));
  EXPECT_FALSE(w->IsRoutineRunning("Fails"));
}

}  // namespace
}  // namespace hp
