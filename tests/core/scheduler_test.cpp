// Timed calls and deferred routines: order, cancelling, pause, and their end with their owner.
#include <gtest/gtest.h>

#include "tests/support/test_engine.h"

namespace hp {
namespace {

// Records what ran in log, in order, with the frame number where the exact frame matters.
class Host : public Behaviour {
 public:
  std::vector<std::string> log;
  void Ping() { log.push_back("Ping@" + std::to_string(Time::frameCount())); }
  // The body runs up to the first co_await as soon as the routine is started, so step1 is logged
  // before any frame passes.
  Routine Steps(float wait) {
    log.push_back("step1");
    co_await Wait(wait);
    log.push_back("step2@" + std::to_string(Time::frameCount()));
    co_await NextFrame();
    log.push_back("step3@" + std::to_string(Time::frameCount()));
  }
  // Has no end of its own; it stops only when it is stopped by name or its owner is deactivated or
  // destroyed.
  Routine Forever() {
    for (;;) {
      log.push_back("tick");
      co_await Wait(0.5f);
    }
  }
  // Registering the name lets Invoke("Ping", delay) find the method without being handed a
  // function.
  static void Describe(ClassInfo<Host>& c) { c.Operation("Ping", &Host::Ping); }
};
HP_COMPONENT(Host);

struct Scheduling : ::testing::Test {
  Host* MakeHost() {
    Scene& s = engine.NewScene();
    host = s.CreateObject("Host")->AddComponent<Host>();
    return host;
  }
  test::TestEngine engine;
  // A plain pointer into the current scene; it must not be used after the object is destroyed or
  // the scene replaced.
  Host* host = nullptr;
};

TEST_F(Scheduling, TimedCallRunsOnceAfterItsDelayInGameSeconds) {
  MakeHost()->Invoke("Ping", 1.f);
  EXPECT_TRUE(host->IsInvoking("Ping"));
  engine.Frame(59);
  EXPECT_TRUE(host->log.empty());
  // The delay falls between the 59th and the 61st frame; checking both sides leaves room for
  // rounding in the summed frame times.
  engine.Frame(2);
  ASSERT_EQ(host->log.size(), 1u);
  EXPECT_FALSE(host->IsInvoking("Ping"));
  engine.Frame(120);
  EXPECT_EQ(host->log.size(), 1u);
}

TEST_F(Scheduling, RepeatingCallsAndCancelByName) {
  MakeHost();
  int a = 0, b = 0;
  // When a function is passed, the name is only a label for cancelling and need not be a
  // registered operation.
  host->InvokeRepeating("A", 0.f, 0.5f, [&] { ++a; });
  host->Invoke("B", 0.25f, [&] { ++b; });
  engine.Seconds(1.6f);  // runs at 0, 0.5, 1.0, 1.5
  EXPECT_EQ(a, 4);
  host->CancelInvoke("A");
  engine.Seconds(2.f);
  EXPECT_EQ(a, 4);
  EXPECT_EQ(b, 1);
}

TEST_F(Scheduling, PauseFreezesTimedCallsRoutinesAndTheGameClock) {
  MakeHost();
  host->Invoke("Ping", 0.5f);
  host->StartRoutine("Steps", host->Steps(0.5f));
  engine.Seconds(0.25f);
  Time::SetTimeScale(0.f);
  float frozen = Time::time();
  engine.Seconds(5.f);
  EXPECT_EQ(Time::time(), frozen);
  EXPECT_EQ(host->log, std::vector<std::string>{"step1"});
  Time::SetTimeScale(1.f);
  // Together with the quarter second before the pause this stays short of the 0.5 s delay; the 0.1
  // s that follows brings it to 0.55 and past it.
  engine.Seconds(0.2f);  // 0.45 s of game time: the paused seconds did not count
  EXPECT_EQ(host->log.size(), 1u);
  engine.Seconds(0.1f);
  ASSERT_GE(host->log.size(), 3u);  // the Ping and step2, and maybe step3 a frame later
  // rfind from position 0 tests for a prefix, since the frame number after it is not fixed here.
  EXPECT_EQ(host->log[1].rfind("Ping", 0), 0u);
  EXPECT_EQ(host->log[2].rfind("step2", 0), 0u);
}

TEST_F(Scheduling, RoutineRunsItsFirstStepAtOnceAndWaitsAtLeastAFrame) {
  MakeHost();
  // Moves the frame count to 1, so step2 falls in frame 2 although its wait is zero, and step3 in
  // frame 3.
  engine.Frame();
  host->StartRoutine(host->Steps(0.f));
  EXPECT_EQ(host->log, std::vector<std::string>{"step1"});
  engine.Frame();
  ASSERT_EQ(host->log.size(), 2u);
  EXPECT_EQ(host->log[1], "step2@2");
  engine.Frame();
  EXPECT_EQ(host->log[2], "step3@3");
}

TEST_F(Scheduling, StopByNameAndRestart) {
  MakeHost();
  host->StartRoutine("Forever", host->Forever());
  engine.Seconds(1.1f);
  // Ticks at 0, 0.5 and 1.0 s.
  EXPECT_EQ(host->log.size(), 3u);
  host->StopRoutine("Forever");
  EXPECT_FALSE(host->IsRoutineRunning("Forever"));
  engine.Seconds(2.f);
  EXPECT_EQ(host->log.size(), 3u);
  host->StartRoutine("Forever", host->Forever());
  EXPECT_TRUE(host->IsRoutineRunning("Forever"));
}

TEST_F(Scheduling, RoutinesEndWhenTheirObjectIsDeactivatedOrDestroyedAndCallsWithDestruction) {
  MakeHost();
  host->StartRoutine("Forever", host->Forever());
  host->gameObject().SetActive(false);
  engine.Seconds(1.f);
  EXPECT_EQ(host->log.size(), 1u);
  // Switching the object on again does not revive the routine; it has to be started anew.
  host->gameObject().SetActive(true);
  EXPECT_FALSE(host->IsRoutineRunning("Forever"));

  int calls = 0;
  host->Invoke("Later", 0.5f, [&] { ++calls; });
  host->StartRoutine("Forever", host->Forever());
  // Destruction is completed during the next frame, so the scheduler is checked after it.
  Destroy(host->gameObject());
  engine.Frame();
  EXPECT_EQ(engine->world().scheduler().runningRoutines(), 0u);
  engine.Seconds(1.f);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(engine->world().scheduler().pendingCalls(), 0u);
}

TEST_F(Scheduling, PendingCallDoesNotRunAfterTheSceneIsLeft) {
  MakeHost();
  int calls = 0;
  host->Invoke("EnablePlayer", 1.f, [&] { ++calls; });
  // Leaving the scene destroys the host a second before its call is due.
  engine.NewScene("Other");
  engine.Seconds(2.f);
  EXPECT_EQ(calls, 0);
}

// A routine that another behaviour starts on this one's member still belongs to the starter.
class Starter : public Behaviour {
 public:
  Ref<Host> other;
  // The routine's body writes to the other Host's log, but StartRoutine is called on this object,
  // and that decides the owner.
  void Go() { StartRoutine("Borrowed", other->Forever()); }
};
HP_COMPONENT(Starter);

TEST_F(Scheduling, RoutineBelongsToTheBehaviourThatStartsIt) {
  MakeHost();
  auto* starter = host->gameObject().scene()->CreateObject("Starter")->AddComponent<Starter>();
  starter->other = host;
  starter->Go();
  EXPECT_TRUE(starter->IsRoutineRunning("Borrowed"));
  EXPECT_FALSE(host->IsRoutineRunning("Borrowed"));
  // The host stays active, so only the starter's state can end the routine. The single entry is
  // the tick made at the start.
  starter->gameObject().SetActive(false);
  engine.Seconds(1.f);
  EXPECT_EQ(host->log.size(), 1u);
}

}  // namespace
}  // namespace hp
