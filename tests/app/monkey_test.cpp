// Random play on every shipped scene and level, from fixed seeds, the three screen sizes taken in
// turn: no crash (under the sanitizers too, in their build), no step that fails, and every run
// reaches its end. scripts/monkey plays as long as you like; this is its short run.
#include <gtest/gtest.h>

#include <sstream>

#include "app/sim.h"
#include "tests/support/temp_dir.h"

namespace hp {
namespace {
namespace fs = std::filesystem;
using nlohmann::json;

struct MonkeyScreen {
  int width, height;
};
constexpr MonkeyScreen kMonkeyScreens[] = {{1080, 1920}, {720, 1280}, {1080, 2400}};

struct MonkeyTarget {
  const char* scene;
  int level;
  // Left empty by the lists below and filled in last, once the order of the targets is settled.
  MonkeyScreen screen{};
  friend void PrintTo(const MonkeyTarget& t, std::ostream* os) { *os << t.scene << " " << t.level; }
};

std::vector<MonkeyTarget> MonkeyTargets() {
  std::vector<MonkeyTarget> targets = {{"MainMenu", 1}, {"StorySelection", 1}, {"LevelSelection", 1}};
  const fs::path levels = fs::path(HEARTPATH_TEST_DIR).parent_path() / "assets" / "levels";
  std::vector<int> numbers;
  for (auto& e : fs::directory_iterator(levels)) {
    const std::string file = e.path().filename().string();
    // Thirteen characters are "level-", two for the number and ".json": "level-07.json" gives 7.
    if (file.size() == 13 && file.starts_with("level-") && file.ends_with(".json"))
      numbers.push_back(std::stoi(file.substr(6, 2)));
  }
  // A directory is listed in no fixed order, and the screen goes by place in the list, so sorting
  // keeps a level on the same screen from run to run. The three menus take places 0 to 2; the
  // lowest level starts again at 1080 × 1920.
  std::sort(numbers.begin(), numbers.end());
  for (int n : numbers) targets.push_back({"Level Game", n});
  for (std::size_t i = 0; i < targets.size(); ++i) targets[i].screen = kMonkeyScreens[i % std::size(kMonkeyScreens)];
  return targets;
}

class MonkeyRun : public ::testing::TestWithParam<MonkeyTarget> {};

TEST_P(MonkeyRun, SurvivesRandomPlay) {
  const MonkeyTarget target = GetParam();
  const std::uint64_t seed = 7000 + static_cast<std::uint64_t>(target.level);
  // The division drops the remainder: level 10 gives story 1, level 11 gives story 2.
  const int story = (target.level - 1) / 10 + 1;  // ten levels a story
  // A failure prints a shell command that replays the run, so keep its values in step with the
  // options and script below.
  SCOPED_TRACE("echo \"monkey " + std::to_string(seed) + " 40\" | heartpath sim --scene \"" + target.scene +
               "\" --story " + std::to_string(story) + " --level " + std::to_string(target.level) + " --screen " +
               std::to_string(target.screen.width) + "x" + std::to_string(target.screen.height) + " --seed " +
               std::to_string(seed) + " --data-dir $(mktemp -d) --script -");
  test::TempDir data;
  sim::SimOptions o;
  o.scene = target.scene;
  o.story = story;
  o.level = target.level;
  o.dataDir = data.path();
  o.seed = seed;
  o.screenWidth = target.screen.width;
  o.screenHeight = target.screen.height;
  std::istringstream script("monkey " + std::to_string(seed) + " 40\n");
  std::ostringstream out;
  const int code = sim::RunSim(o, script, out);
  std::string errors;
  // Stays -1 unless a "monkey" line is printed, so a run cut short fails the last check even if it
  // exits with 0.
  long long frames = -1;
  std::istringstream lines(out.str());
  for (std::string l; std::getline(lines, l);) {
    const json e = json::parse(l);
    if (e["type"] == "error") errors += l + "\n";
    if (e["type"] == "monkey") frames = e["frames"].get<long long>();
  }
  EXPECT_EQ(code, 0) << errors;
  EXPECT_GT(frames, 0) << "the run stopped before its last action";
}

// The targets are listed at start-up, so a new level file gets its run without a change here. Test
// names may not hold spaces, hence the erase; the number keeps the levels apart, as in
// LevelGame12.
INSTANTIATE_TEST_SUITE_P(Shipped, MonkeyRun, ::testing::ValuesIn(MonkeyTargets()), [](const auto& info) {
  std::string name = info.param.scene;
  std::erase(name, ' ');
  return name + (name == "LevelGame" ? std::to_string(info.param.level) : "");
});

}  // namespace
}  // namespace hp
