// The second analytics client: its dependency check completes on a thread of its own with a
// status, failures included, and the collection switch can be thrown from there.
#include "platform/services/analytics_client.h"

#include <gtest/gtest.h>

#include <thread>

#include "tests/services/services_fixture.h"
#include "tests/support/temp_dir.h"

namespace hp {
namespace {

class AnalyticsClientTest : public ::testing::Test {
 protected:
  test::TempDir temp_;
  test::ServicesEngine engine_{temp_.path()};
  LocalAnalyticsClient& client_ = *engine_.services().localAnalyticsClient();
};

// The game's start-up: check, then switch collection on whatever the check said.
TEST_F(AnalyticsClientTest, TheCheckCompletesOffTheMainThreadWithItsStatus) {
  struct Case {
    const char* what;
    AnalyticsClientFaults faults;
    DependencyStatus status;
    bool warned;
  };
  const Case cases[] = {
      {"available", {DependencyStatus::Available, false}, DependencyStatus::Available, false},
      {"missing", {DependencyStatus::Missing, false}, DependencyStatus::Missing, true},
      {"update required", {DependencyStatus::UpdateRequired, false}, DependencyStatus::UpdateRequired, true},
      {"the check throws", {DependencyStatus::Available, true}, DependencyStatus::Failed, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    client_.SetAnalyticsCollectionEnabled(false);
    client_.SetFaults(c.faults);
    const auto main = std::this_thread::get_id();
    std::thread::id ranOn;
    DependencyStatus seen = DependencyStatus::Available;
    LogCapture log;
    AnalyticsClient& client = engine_.services().analyticsClient();
    client.CheckAndFixDependenciesAsync([&](DependencyStatus status) {
      ranOn = std::this_thread::get_id();
      seen = status;
      client.SetAnalyticsCollectionEnabled(true);
    });
    client_.WaitForChecks();
    EXPECT_NE(ranOn, main);
    EXPECT_NE(ranOn, std::thread::id{});
    EXPECT_EQ(seen, c.status);
    EXPECT_TRUE(client_.collectionEnabled());
    // Its complaints reach the log through the main thread, at the next frame.
    EXPECT_TRUE(log.lines.empty());
    engine_.Frame();
    EXPECT_EQ(log.Contains(LogLevel::Warning, "Analytics client"), c.warned);
  }
}

TEST_F(AnalyticsClientTest, EveryStartRunsTheCheckAgainAndAThrowingContinuationIsContained) {
  int runs = 0;
  for (int i = 0; i < 3; ++i) client_.CheckAndFixDependenciesAsync([&](DependencyStatus) { ++runs; });
  client_.CheckAndFixDependenciesAsync([](DependencyStatus) { throw std::runtime_error("continuation broke"); });
  client_.CheckAndFixDependenciesAsync(nullptr);
  client_.WaitForChecks();
  EXPECT_EQ(runs, 3);
  EXPECT_EQ(client_.checksCompleted(), 5);
  LogCapture log;
  engine_.Frame();
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "continuation broke"));
}

// The engine may go while a check is under way: the client's thread is joined, not left.
TEST(AnalyticsClientLifetimeTest, AnEngineEndingDuringACheckJoinsTheClientsThread) {
  test::TempDir dir;
  std::atomic<int> ran{0};
  {
    test::ServicesEngine engine(dir.path());
    AnalyticsClient& client = engine.services().analyticsClient();
    for (int i = 0; i < 20; ++i) client.CheckAndFixDependenciesAsync([&](DependencyStatus) { ++ran; });
  }
  EXPECT_EQ(ran.load(), 20);
}

}  // namespace
}  // namespace hp
