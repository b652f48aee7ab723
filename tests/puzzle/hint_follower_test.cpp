// Every level that ships a solution can be finished by its hints alone: a player who presses the
// hint button before every move and does what the ghost shows reaches the partner. From where the
// broken ways leave the level the hints either lead on to the end or say to restart first, and
// after the restart they lead to the end; they never point somewhere that goes nowhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "app/sim.h"
#include "game/tutorial/level_hints.h"
#include "tests/support/temp_dir.h"

namespace hp {
namespace {
namespace fs = std::filesystem;

fs::path HintLevelsDir() { return fs::path(HEARTPATH_TEST_DIR).parent_path() / "assets" / "levels"; }

std::string HintTwo(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

std::vector<int> LevelsWithSolutions() {
  std::vector<int> levels;
  for (auto& e : fs::directory_iterator(HintLevelsDir())) {
    const std::string f = e.path().filename().string();
    if (f.size() == 17 && f.starts_with("level-") && f.ends_with(".solution") && std::isdigit(f[6]) &&
        std::isdigit(f[7]))
      levels.push_back(std::stoi(f.substr(6, 2)));
  }
  std::sort(levels.begin(), levels.end());
  return levels;
}

std::string ReadHintText(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct HintRun {
  int code = -1;
  std::vector<nlohmann::json> events;
  bool Completed(int level) const {
    for (auto& e : events)
      if (e["type"] == "analytics" && e["name"] == "LevelComplete" && e["params"]["levelindex_v_20"] == level)
        return true;
    return false;
  }
  int Hints() const {
    return static_cast<int>(std::count_if(events.begin(), events.end(), [](auto& e) { return e["type"] == "hint"; }));
  }
  std::string Trouble() const {
    std::string out;
    for (auto& e : events)
      if (e["type"] == "error" || e["type"] == "hint" || (e["type"] == "expect" && !e["ok"].get<bool>()))
        out += e.dump() + "\n";
    return out;
  }
};

HintRun PlayHints(int level, const std::string& script, const fs::path& data) {
  sim::SimOptions o;
  o.scene = "Level Game";
  o.story = (level - 1) / 10 + 1;
  o.level = level;
  o.dataDir = data;
  std::istringstream in(script);
  std::ostringstream out;
  HintRun run;
  run.code = sim::RunSim(o, in, out);
  std::istringstream lines(out.str());
  for (std::string l; std::getline(lines, l);) run.events.push_back(nlohmann::json::parse(l));
  return run;
}

// A player with plenty of coins; on the first level its tutorial has been done.
std::string HintPrelude(int level) {
  std::string s = "prefs-set \"Coins\" 100000\n";
  if (level == 1) s += "prefs-set \"Tap Final Tutorial\" \"DONE\"\n";
  return s;
}

class HintFollower : public ::testing::TestWithParam<int> {
 protected:
  test::TempDir data;
};

TEST_P(HintFollower, FinishesTheLevelByItsHintsAlone) {
  const int level = GetParam();
  const fs::path hints = HintFileFor(HintLevelsDir(), level);
  std::string error;
  const std::optional<HintPath> path = HintPath::Load(hints, error);
  ASSERT_TRUE(path) << error << "; run heartpath level hints";
  ASSERT_EQ(path->sourceHash, HintSourceHash(ReadHintText(HintLevelsDir() / ("level-" + HintTwo(level) + ".solution")),
                                             ReadHintText(HintLevelsDir() / ("level-" + HintTwo(level) + ".json"))))
      << hints.filename() << " was made from another solution or level file; run heartpath level hints";

  const HintRun run = PlayHints(level, HintPrelude(level) + "wait 3\nfollow-hints 60\nwait 14\n", data.path());
  EXPECT_EQ(run.code, 0) << run.Trouble();
  EXPECT_TRUE(run.Completed(level)) << "the hints never took the hero to the partner\n" << run.Trouble();
  EXPECT_GE(run.Hints(), static_cast<int>(path->moves.size())) << run.Trouble();
  for (auto& e : run.events)
    EXPECT_FALSE(e["type"] == "hint" && e["kind"] == "restart") << "told to restart on the way\n" << run.Trouble();
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, HintFollower, ::testing::ValuesIn(LevelsWithSolutions()),
                         [](const auto& info) { return "Level" + HintTwo(info.param); });

std::vector<std::string> BrokenWayScripts() {
  std::vector<std::string> files;
  for (auto& e : fs::directory_iterator(HintLevelsDir())) {
    const std::string f = e.path().filename().string();
    const bool way = f.size() == 15 && f.ends_with(".broken");
    const bool sim = f.find(".broken-") == 8 && f.ends_with(".sim") && f.find("tutorial") == std::string::npos;
    if (f.starts_with("level-") && (way || sim)) files.push_back(f);
  }
  std::sort(files.begin(), files.end());
  return files;
}

class HintsAfterABrokenWay : public ::testing::TestWithParam<std::string> {
 protected:
  test::TempDir data;
};

TEST_P(HintsAfterABrokenWay, LeadOnOrSayToRestart) {
  const std::string file = GetParam();
  const int level = std::stoi(file.substr(6, 2));
  if (!fs::exists(HintFileFor(HintLevelsDir(), level))) GTEST_SKIP() << "no hints for level " << level;
  // The broken way as it is, then its hints from where it left the level; told to restart, the
  // follower restarts once and follows them on.
  const HintRun run = PlayHints(
      level, HintPrelude(level) + ReadHintText(HintLevelsDir() / file) + "\nfollow-hints 60\nwait 14\n", data.path());
  EXPECT_EQ(run.code, 0) << run.Trouble();
  EXPECT_TRUE(run.Completed(level)) << file << ": the hints did not finish the level\n" << run.Trouble();
  // "Restart" came, if at all, before any hint pointed at something.
  bool pointed = false;
  for (auto& e : run.events) {
    if (e["type"] != "hint") continue;
    if (e["kind"] == "restart")
      EXPECT_FALSE(pointed) << file << ": a hint pointed somewhere that went nowhere\n" << run.Trouble();
    else
      pointed = true;
  }
}

INSTANTIATE_TEST_SUITE_P(ShippedBrokenWays, HintsAfterABrokenWay, ::testing::ValuesIn(BrokenWayScripts()),
                         [](const auto& info) {
                           std::string n = info.param.substr(0, info.param.find(".sim"));
                           std::replace_if(
                               n.begin(), n.end(), [](char c) { return !std::isalnum(c); }, '_');
                           return n;
                         });

}  // namespace
}  // namespace hp
