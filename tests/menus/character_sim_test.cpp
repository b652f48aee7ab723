// The character screen's sim scripts, played from the shipped "MainMenu" on a fresh data folder
// each: every step runs and every expectation holds. The look bought is still the hero's when
// the game starts again on that folder.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/sim.h"
#include "tests/support/shipped_script.h"
#include "tests/support/temp_dir.h"

namespace hp {
namespace {
namespace fs = std::filesystem;

int PlayCharacterScript(std::istream& script, const fs::path& data, const std::string& scene, int level = 0) {
  sim::SimOptions o;
  o.scene = scene;
  if (level > 0) {
    o.story = 1;
    o.level = level;
  }
  o.dataDir = data;
  return test::PlayShippedScript(o, script).code;
}

class CharacterSimScripts : public ::testing::TestWithParam<std::string> {
 protected:
  test::TempDir data;
};

TEST_P(CharacterSimScripts, RunsCleanFromTheMainMenu) {
  std::ifstream in(fs::path(HEARTPATH_TEST_DIR).parent_path() / "assets" / "sim" / GetParam());
  ASSERT_TRUE(in) << GetParam();
  EXPECT_EQ(PlayCharacterScript(in, data.path(), "MainMenu"), 0);
}

INSTANTIATE_TEST_SUITE_P(Scripts, CharacterSimScripts,
                         ::testing::Values("character-buy.sim", "character-refuse.sim", "character-free.sim"),
                         [](const auto& info) {
                           std::string n = info.param.substr(0, info.param.find('.'));
                           std::erase(n, '-');
                           return n;
                         });

TEST(CharacterSimRestart, TheBoughtLookIsTheHerosInTheNextRun) {
  test::TempDir data;
  std::ifstream buy(fs::path(HEARTPATH_TEST_DIR).parent_path() / "assets" / "sim" / "character-buy.sim");
  ASSERT_EQ(PlayCharacterScript(buy, data.path(), "MainMenu"), 0);
  std::istringstream level("wait 2\nexpect HeroLook.look 2\nexpect prefs \"Coins\" 200\n");
  EXPECT_EQ(PlayCharacterScript(level, data.path(), "Level Game", 3), 0);
}

}  // namespace
}  // namespace hp
