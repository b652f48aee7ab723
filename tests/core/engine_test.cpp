// The engine's frame: preference commits at the end of each frame and at once on pause and
// quit, the fixed step's cap, and failures in routines logged rather than thrown.
#include <gtest/gtest.h>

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
