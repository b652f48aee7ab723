// The decoration prefabs that levels place: each loads on its own and runs without a complaint
// (a renderer short of the material slots its decoration uses is reported at start).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/scene/scene_loader.h"
#include "platform/scene/world.h"
#include "tests/support/test_engine.h"

namespace hp::test {
namespace {

class DecorPrefabs : public ::testing::TestWithParam<std::string> {};

TEST_P(DecorPrefabs, LoadsAndRunsQuietly) {
  TestEngine engine;
  SceneLoader loader(engine->assetsDir());
  SceneBuild build = loader.BuildPrefab(engine.world(), GetParam());
  for (const LoadIssue& i : build.issues) ADD_FAILURE() << i.ToString();
  ASSERT_TRUE(build.scene);
  std::vector<std::string> complaints;
  const int listener = Log::AddListener([&](const LogLine& l) {
    if (l.level != LogLevel::Info) complaints.push_back(l.text);
  });
  engine.world().Activate(std::move(build.scene));
  engine.Seconds(1.f);
  Log::RemoveListener(listener);
  for (const std::string& c : complaints) ADD_FAILURE() << c;
}

INSTANTIATE_TEST_SUITE_P(Shipped, DecorPrefabs,
                         ::testing::Values("Campfire", "Pond", "Stream", "Windmill", "Glow Crystal", "Signal Lamp",
                                           "Pine", "Snow Rock", "Ice Crystal", "Bouncing Ball", "Goal"),
                         [](const auto& info) {
                           std::string n = info.param;
                           std::erase(n, ' ');
                           return n;
                         });

}  // namespace
}  // namespace hp::test
