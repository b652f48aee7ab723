// The hint scripts of assets/sim, played on the shipped "Level Game" with a fresh data folder
// each: the ghost over the right target on a walk, a hand-over and a drag, each price taken once,
// the free hint after the wait, the video's hint and the restart message.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/sim.h"
#include "tests/support/shipped_script.h"
#include "tests/support/temp_dir.h"

namespace hp {
namespace {
namespace fs = std::filesystem;

struct HintScript {
  std::string script;
  int story;
  int level;
};

class HintSimScripts : public ::testing::TestWithParam<HintScript> {
 protected:
  test::TempDir data;
};

TEST_P(HintSimScripts, RunCleanOnTheShippedScene) {
  const HintScript& c = GetParam();
  std::ifstream in(fs::path(HEARTPATH_TEST_DIR).parent_path() / "assets" / "sim" / c.script);
  ASSERT_TRUE(in) << c.script;
  sim::SimOptions o;
  o.scene = "Level Game";
  o.story = c.story;
  o.level = c.level;
  o.dataDir = data.path();
  const test::ScriptRun run = test::PlayShippedScript(o, in);
  EXPECT_EQ(run.code, 0);
  EXPECT_GT(run.expectations, 3);
}

INSTANTIATE_TEST_SUITE_P(Scripts, HintSimScripts,
                         ::testing::Values(HintScript{"hint-tap-and-give.sim", 1, 5},
                                           HintScript{"hint-drag.sim", 2, 12},
                                           HintScript{"hint-free-after-wait.sim", 1, 3},
                                           HintScript{"hint-video.sim", 1, 5}, HintScript{"hint-restart.sim", 1, 1}),
                         [](const auto& info) {
                           std::string n = info.param.script.substr(0, info.param.script.find('.'));
                           std::erase(n, '-');
                           return n;
                         });

}  // namespace
}  // namespace hp
