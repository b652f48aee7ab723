// The characters' sim scripts, played on the shipped "Level Game" with a fresh data folder each,
// as CI plays them: every step runs and every expectation holds.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/sim.h"
#include "tests/support/shipped_script.h"
#include "tests/support/temp_dir.h"

namespace hp {
namespace {
namespace fs = std::filesystem;

struct SimCase {
  std::string script;
  int level;
};

class CharactersSimScripts : public ::testing::TestWithParam<SimCase> {
 protected:
  test::TempDir data;  // a fresh install for each script
};

TEST_P(CharactersSimScripts, RunsCleanOnTheShippedScene) {
  const SimCase& c = GetParam();
  const fs::path file = fs::path(HEARTPATH_TEST_DIR).parent_path() / "assets" / "sim" / c.script;
  std::ifstream in(file);
  ASSERT_TRUE(in) << file;
  sim::SimOptions o;
  o.scene = "Level Game";
  o.story = (c.level - 1) / 10 + 1;
  o.level = c.level;
  o.dataDir = data.path();
  const test::ScriptRun run = test::PlayShippedScript(o, in);
  EXPECT_EQ(run.code, 0);
  EXPECT_GT(run.expectations, 3);
}

INSTANTIATE_TEST_SUITE_P(Scripts, CharactersSimScripts,
                         ::testing::Values(SimCase{"hero-walk.sim", 2}, SimCase{"pickup.sim", 3},
                                           SimCase{"swap.sim", 1}, SimCase{"winter-coat.sim", 25}),
                         [](const auto& info) {
                           std::string n = info.param.script.substr(0, info.param.script.find('.'));
                           std::erase(n, '-');
                           return n;
                         });

}  // namespace
}  // namespace hp
