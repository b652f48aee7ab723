// The start of the second analytics client: collection is switched on whatever its check
// finds, the game plays on when the check fails or throws, and each start of the scene checks
// again.
#include <gtest/gtest.h>

#include "game/services/analytics_init_script.h"
#include "tests/services/services_fixture.h"
#include "tests/support/temp_dir.h"

namespace hp::test {
namespace {

TEST(AnalyticsStart, CollectionIsSwitchedOnWhateverTheCheckFindsAndTheGamePlaysOn) {
  struct Case {
    const char* what;
    AnalyticsClientFaults faults;
  };
  const Case cases[] = {{"available", {DependencyStatus::Available, false}},
                        {"missing", {DependencyStatus::Missing, false}},
                        {"failed", {DependencyStatus::Failed, false}},
                        {"the check throws", {DependencyStatus::Available, true}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    ServicesEngine engine(dir.path());
    LocalAnalyticsClient& client = *engine.services().localAnalyticsClient();
    client.SetFaults(c.faults);
    for (int start = 1; start <= 2; ++start) {
      auto scene = std::make_unique<Scene>(engine->world(), "MainMenu");
      scene->CreateObject("Analytics")->AddComponent<AnalyticsInitScript>();
      engine->world().Activate(std::move(scene));
      engine.Frame();
      client.WaitForChecks();
      engine.Frame(2);  // what the client's thread logged reaches the main thread
      EXPECT_EQ(client.checksCompleted(), start) << "each start of the scene checks again";
      EXPECT_TRUE(client.collectionEnabled());
      client.SetAnalyticsCollectionEnabled(false);
    }
  }
}

}  // namespace
}  // namespace hp::test
