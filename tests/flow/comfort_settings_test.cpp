// The comfort settings as a player meets them: switched on the main menu's settings panel and
// remembered, a faster game that still stands still under pause, no camera shake and a cut behind
// a fade with reduced motion, larger labels, and the level's buttons on the other side (and still
// pressed where they are).
#include "game/flow/comfort_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "app/sim.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_module.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_engine.h"

namespace hp {
namespace {
using nlohmann::json;

// Plays the comfort settings through scripted runs of the simulator and judges them by its output.
// Comfort::Run feeds a script to sim::RunSim and parses each output line as JSON into a
// ComfortRun, whose Of picks out the lines of one type. Some tests put their checks in the script
// and read only the exit code; others measure positions, times or colours from the lines. The
// label size test instead drives a TestEngine directly and reads the drawn quads.
struct ComfortRun {
  int code = -1;
  std::vector<json> lines;
  std::string Dump() const {
    std::string s;
    for (const json& l : lines)
      if (l["type"] != "sound" && l["type"] != "where") s += l.dump() + "\n";
    return s;
  }
  // The pointers lead into `lines`, so they hold only while this ComfortRun lives and its lines
  // are not changed.
  std::vector<const json*> Of(const std::string& type) const {
    std::vector<const json*> out;
    for (const json& l : lines)
      if (l["type"] == type) out.push_back(&l);
    return out;
  }
};

class Comfort : public ::testing::Test {
 protected:
  ComfortRun Run(const std::string& scene, int level, const std::string& script) {
    sim::SimOptions o;
    o.scene = scene;
    o.story = 1;
    o.level = level;
    // A new data directory for every run, so preferences saved by one script cannot reach the
    // next.
    o.dataDir = temp.path() / ("data-" + std::to_string(++runs));
    std::istringstream in(script);
    std::ostringstream out;
    ComfortRun r;
    r.code = sim::RunSim(o, in, out);
    std::istringstream text(out.str());
    // Every output line must be a complete JSON value; json::parse throws on anything else, and
    // that fails the test.
    for (std::string l; std::getline(text, l);) r.lines.push_back(json::parse(l));
    return r;
  }
  test::TempDir temp;
  int runs = 0;
};

// Each script switches a setting on, checks the stored preference, reloads the menu to see the
// toggle still on, then switches it off again. Game Speed is stored as a percentage, so off is 100
// there and 0 for the others.
TEST_F(Comfort, TheSettingsPanelSwitchesAreRemembered) {
  struct Row {
    const char* toggle;
    const char* key;
    int on;
  };
  const Row rows[] = {{"Game Speed", "Game Speed", 150},
                      {"Reduced Motion", "Reduced Motion", 1},
                      {"Large Text", "Large Text", 1},
                      {"Left Handed", "Left Handed HUD", 1}};
  for (const Row& r : rows) {
    const std::string toggle = std::string("\"/UI/Settings Panel/Card/Sound/") + r.toggle + "\"";
    const ComfortRun run = Run("MainMenu", 1,
                               "wait 1\npress \"/UI/Settings\"\nexpect " + toggle + ":Toggle.isOn false\npress " +
                                   toggle + "\nexpect prefs \"" + r.key + "\" " + std::to_string(r.on) +
                                   "\nload \"MainMenu\"\nwait 1\n" + "press \"/UI/Settings\"\nexpect " + toggle +
                                   ":Toggle.isOn true\n" + "press " + toggle + "\nexpect prefs \"" + r.key + "\" " +
                                   std::to_string(r.key == std::string("Game Speed") ? 100 : 0) + "\n");
    EXPECT_EQ(run.code, 0) << r.toggle << "\n" << run.Dump();
  }
}

// Level 3: the hero walks to the switch stone, which sets the bridge pillar rising. The walk and
// the rise are timed from `where` lines every tenth of a second.
struct ComfortTimes {
  // -1 means not seen. `spawned` is the simulator's clock time, `arrived` counts from the tap, and
  // both are taken from samples, so they are only as fine as the sampling.
  double spawned = -1, arrived = -1, risen = -1;  // risen: from his arrival on the stone
};
// `where` gives the centre of a collider: the landed hero's is 1.05 above the tiles.
ComfortTimes TimesOf(const ComfortRun& run) {
  ComfortTimes t;
  double tapped = -1, top = -1e9;
  // A first pass finds the pillar's highest point, because the second must know the top before it
  // can tell when the pillar reached it.
  for (const json* w : run.Of("where"))
    if ((*w)["target"] == "/Level 3/Pillar A") top = std::max(top, (*w)["position"][1].get<double>());
  for (const json* w : run.Of("where")) {
    const double time = (*w)["time"].get<double>();
    const std::string target = (*w)["target"];
    const json& p = (*w)["position"];
    if (target == "/Hero" && t.spawned < 0 && std::fabs(p[1].get<double>() - 1.05) < 0.05) t.spawned = time;
    // The script asks for the tile's position just before tapping it, so this line's time stands
    // for the tap.
    if (target == "/Level 3/Tiles/Tile S") tapped = time;
    if (target == "/Hero" && tapped >= 0 && t.arrived < 0 && std::fabs(p[0].get<double>() - 38.0) < 0.3 &&
        std::fabs(p[2].get<double>() + 2.0) < 0.3)
      t.arrived = time - tapped;
    // Tapped at 4 s, arrived at 6 s and risen at 7.5 s would give arrived = 2 and risen = 7.5 - 4
    // - 2 = 1.5.
    if (target == "/Level 3/Pillar A" && t.arrived >= 0 && t.risen < 0 && p[1].get<double>() > top - 0.02)
      t.risen = time - tapped - t.arrived;
  }
  return t;
}

TEST_F(Comfort, TheFasterGameWalksRisesAndSpawnsAtOneAndAHalfTimes) {
  std::string watch;
  // 30 samples cover 3 s for the hero to land; the 80 after the tap give 8 s for the walk and the
  // rise.
  for (int i = 0; i < 30; ++i) watch += "wait 0.1\nwhere \"/Hero\"\n";
  std::string after;
  for (int i = 0; i < 80; ++i) after += "wait 0.1\nwhere \"/Hero\"\nwhere \"/Level 3/Pillar A\"\n";
  auto script = [&](int speed) {
    return "prefs-set \"Game Speed\" " + std::to_string(speed) + "\nload \"Level Game\"\n" + watch +
           "where \"/Level 3/Tiles/Tile S\"\ntap-object \"/Level 3/Tiles/Tile S\"\n" + after;
  };
  const ComfortRun normal = Run("Level Game", 3, script(100));
  const ComfortRun fast = Run("Level Game", 3, script(150));
  ASSERT_EQ(normal.code, 0) << normal.Dump();
  ASSERT_EQ(fast.code, 0) << fast.Dump();
  // The times in the lines must not speed up with the game, or both runs would measure the same
  // durations.
  const ComfortTimes n = TimesOf(normal), f = TimesOf(fast);
  ASSERT_GT(n.spawned, 0);
  ASSERT_GT(n.arrived, 0);
  ASSERT_GT(n.risen, 0);
  ASSERT_GT(f.spawned, 0);
  ASSERT_GT(f.arrived, 0);
  ASSERT_GT(f.risen, 0);
  EXPECT_LT(f.spawned, n.spawned);
  // A walk of 3 s should take 2 s at speed 150; the tolerance leaves room for the 0.1 s sampling
  // at both ends.
  EXPECT_NEAR(f.arrived, n.arrived / 1.5, 0.25) << "walk " << n.arrived << " s, fast " << f.arrived << " s";
  EXPECT_NEAR(f.risen, n.risen / 1.5, 0.3) << "rise " << n.risen << " s, fast " << f.risen << " s";
}

// Pause comes 0.3 s after the tap, while the hero is still walking. The last position must differ,
// which proves that he had somewhere left to go and did not just stand at his goal.
TEST_F(Comfort, PauseStillStopsTheFasterGame) {
  const ComfortRun run = Run("Level Game", 3, R"(prefs-set "Game Speed" 150
load "Level Game"
wait 3
tap-object "/Level 3/Tiles/Tile S"
wait 0.3
press "/UI/HUD/Pause"
where "/Hero"
wait 1
where "/Hero"
press "/UI/Pause Panel/Card/Resume"
wait 1
where "/Hero"
)");
  ASSERT_EQ(run.code, 0) << run.Dump();
  const auto w = run.Of("where");
  ASSERT_EQ(w.size(), 3u);
  EXPECT_EQ((*w[0])["position"], (*w[1])["position"]) << "the hero walked on under pause";
  EXPECT_NE((*w[1])["position"], (*w[2])["position"]) << "the hero did not walk on after resume";
}

TEST_F(Comfort, ReducedMotionDropsTheShakeAndCutsBehindAFade) {
  std::string watch;
  // These expectations serve as probes: the test reads the colour each one found and ignores
  // whether it passed. With reduced motion some must fail, so the exit code is not checked here.
  for (int i = 0; i < 300; ++i) watch += "frames 1\nexpect \"/UI/Camera Fade:Image\".color [0, 0, 0, 0]\n";
  for (int reduced : {0, 1}) {
    const ComfortRun run =
        Run("Level Game", 3,
            "prefs-set \"Reduced Motion\" " + std::to_string(reduced) + "\nload \"Level Game\"\n" + watch +
                "call GameplayCameraController.StartShake\nframes 2\n"
                "expect \"/Gameplay Rig:FreeLookCamera\".middleRig.noise.amplitudeGain 0\n");
    const auto expects = run.Of("expect");
    // 300 fade probes and one for the shake. The loop below stops one short because the last line
    // holds the shake's result.
    ASSERT_EQ(expects.size(), 301u) << run.Dump();
    float fade = 0.f;
    for (std::size_t i = 0; i + 1 < expects.size(); ++i) fade = std::max(fade, (*expects[i])["found"][3].get<float>());
    const bool still = (*expects.back())["ok"].get<bool>();
    if (reduced) {
      EXPECT_GT(fade, 0.5f) << "no fade when the overview camera handed over";
      EXPECT_TRUE(still) << "the camera shook";
    } else {
      EXPECT_EQ(fade, 0.f) << "a fade without reduced motion";
      EXPECT_FALSE(still) << "the shake is gone without reduced motion";
    }
  }
}

TEST(ComfortText, LargeTextDrawsEveryLabelLarger) {
  auto height = [](bool large) {
    test::TestEngine e;
    e.prefs().SetInt(keys::kLargeText, large ? 1 : 0);
    // EXPECT and not ASSERT, since ASSERT's bare return does not compile in a lambda that returns
    // a float.
    EXPECT_TRUE(e->scenes().LoadNow("MainMenu").empty());
    e.Frame(3);
    float tallest = 0.f;
    // Glyphs come from the font's atlas: small pieces of one image.
    for (const UiQuad& q : UiModule::Current().drawList().quads)
      if (q.image && q.uv.w - q.uv.y < 0.25f) tallest = std::max(tallest, q.rect.w);
    return tallest;
  };
  const float normal = height(false), large = height(true);
  // Also keeps the division below from dividing by zero.
  ASSERT_GT(normal, 0.f) << "no text drawn (is the DejaVu font installed?)";
  EXPECT_NEAR(large / normal, ComfortSettings::kLargeTextScale, 0.08f);
}

// Restart and Hint go from x = 1 to x = 0 while Pause goes the other way, so the two sides swap.
// The presses on Pause and Hint then show that input follows the buttons to their new places.
TEST_F(Comfort, TheLeftHandedHudHasItsButtonsOnTheOtherSide) {
  for (int left : {0, 1}) {
    const std::string side = left ? "[0, 1]" : "[1, 1]";
    const std::string other = left ? "[1, 1]" : "[0, 1]";
    const ComfortRun run = Run("Level Game", 2,
                               "prefs-set \"Left Handed HUD\" " + std::to_string(left) +
                                   "\nload \"Level Game\"\nwait 3\n"
                                   "expect \"/UI/HUD/Restart:RectTransform\".anchorMin " +
                                   side + "\nexpect \"/UI/HUD/Hint:RectTransform\".anchorMin " + side +
                                   "\nexpect \"/UI/HUD/Pause:RectTransform\".anchorMin " + other +
                                   "\npress \"/UI/HUD/Pause\"\nexpect active \"/UI/Pause Panel\" true\n"
                                   "press \"/UI/Pause Panel/Card/Resume\"\npress \"/UI/HUD/Hint\"\n"
                                   "expect active \"/UI/Hint Offer\" true\n");
    EXPECT_EQ(run.code, 0) << "left-handed " << left << "\n" << run.Dump();
  }
}

}  // namespace
}  // namespace hp
