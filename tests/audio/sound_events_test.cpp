// The sim prints every play as a "sound" line with the clip and the source's object path, and
// a script can expect it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/sim.h"
#include "tests/support/temp_dir.h"

namespace hp {
namespace {
namespace fs = std::filesystem;
using nlohmann::json;

// Runs a whole simulation on a temporary asset folder with its script and output held in strings,
// then checks the JSON lines it prints. The scene has one source that plays by itself on start and
// a button that clicks when the script calls it. A third play is asked of an inactive object and
// must leave no line. The lines are sorted by their "type" into sounds and expects, in the order
// printed, so the checks can go by index.
TEST(SoundEvents, EachPlayIsALineWithTheClipAndTheObject) {
  test::TempDir temp;
  for (const char* sub : {"scenes", "sounds"}) fs::create_directories(temp / "assets" / sub);
  std::ofstream(temp / "assets/sounds/beep.json")
      << R"({"layers": [{"wave": "sine", "frequency": 880, "length": 0.1}]})";
  std::ofstream(temp / "assets/sounds/tap.json")
      << R"({"layers": [{"wave": "sine", "frequency": 990, "length": 0.02}]})";
  std::ofstream(temp / "assets/scenes/Menu.json") << R"({"objects": [
      {"name": "UI", "children": [{"name": "Start", "components": [
          {"type": "AudioSource", "clip": "beep", "volume": 0.3, "playOnStart": true}, {"type": "ButtonClickSound"}]}]},
      {"name": "Off", "active": false, "components": [{"type": "AudioSource", "clip": "beep"}]}]})";
  sim::SimOptions o;
  o.scene = "Menu";
  o.assetsDir = temp / "assets";
  o.dataDir = temp / "data";
  // Frames count from 0, so three of them have run before the calls and the tap must carry frame
  // 3.
  std::istringstream script(R"(frames 3
call /UI/Start:ButtonClickSound.OnClick
call /Off:AudioSource.Play
expect event sound "tap" {"object": "/UI/Start"}
expect event sound "beep" {"object": "/Off"}
)");
  std::ostringstream out;
  EXPECT_EQ(sim::RunSim(o, script, out), 1);  // the last expectation fails: /Off is switched off
  std::vector<json> sounds, expects;
  std::istringstream lines(out.str());
  // json::parse throws on a line that is not JSON, so stray text in the output fails the test
  // here.
  for (std::string l; std::getline(lines, l);) {
    json j = json::parse(l);
    if (j["type"] == "sound") sounds.push_back(j);
    if (j["type"] == "expect") expects.push_back(j);
  }
  ASSERT_EQ(sounds.size(), 2u) << out.str();
  EXPECT_EQ(sounds[0], (json{{"frame", 0},
                             {"time", 0.0},
                             {"type", "sound"},
                             {"name", "beep"},
                             {"object", "/UI/Start"},
                             {"volume", 0.3},
                             {"loop", false}}));
  EXPECT_EQ(sounds[1]["name"], "tap");
  EXPECT_EQ(sounds[1]["frame"], 3);
  ASSERT_EQ(expects.size(), 2u);
  EXPECT_TRUE(expects[0]["ok"].get<bool>());
  EXPECT_FALSE(expects[1]["ok"].get<bool>());
}

}  // namespace
}  // namespace hp
