// heartpath: the one executable of the game and its tools (play, sim, shot, validate, level build).
#include <CLI/CLI.hpp>
#include <cstdio>
#include <fstream>
#include <iostream>

#include "app/hint_record.h"
#include "app/level_build.h"
#include "app/pictures_tool.h"
#include "app/play.h"
#include "app/shot.h"
#include "app/sim.h"
#include "app/validate.h"
#include "platform/engine/engine.h"

namespace {

// Turns the command line into option structs and hands them to one runner, whose return value
// becomes the exit code. The options are bound by reference to locals of main, so their values can
// be read only after the parse. Below it, the subcommands are tested one after another, and play
// is what remains when none of them matched. Values that several subcommands take land in shared
// variables and are copied into the chosen runner's struct just before it is called. Bad usage
// ends with 2, including a size such as 0x960, which ParseScreen refuses because both numbers must
// be above zero.
bool ParseScreen(const std::string& text, int& w, int& h) {
  return std::sscanf(text.c_str(), "%dx%d", &w, &h) == 2 && w > 0 && h > 0;
}

// The script is streamed, not read ahead, so the ifstream has to stay open here until RunSim
// returns. A file that cannot be opened gives 2, as other bad arguments do.
int RunScript(const hp::sim::SimOptions& options, const std::string& scriptPath) {
  if (scriptPath == "-") return hp::sim::RunSim(options, std::cin, std::cout);
  std::ifstream in(scriptPath);
  if (!in) {
    std::cerr << "heartpath: cannot read script " << scriptPath << "\n";
    return 2;
  }
  return hp::sim::RunSim(options, in, std::cout);
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Heartpath: a story-puzzle game"};
  // Zero is allowed so that a bare `heartpath` parses and falls through to play at the end of
  // main.
  app.require_subcommand(0, 1);

  // Doubles as the target of the shared --seed and --offline options; the shot branch copies both
  // out of it, and play takes the seed.
  hp::sim::SimOptions sim;
  std::string script, screen, dataDir, assetsDir;
  // Binding the same variables for several subcommands is harmless, because at most one of them
  // can be given in a run.
  auto common = [&](CLI::App* cmd) {
    cmd->add_option("--data-dir", dataDir, "Where the preference store and data files live");
    cmd->add_option("--assets", assetsDir, "The game's assets folder");
    cmd->add_option("--seed", sim.seed, "Seed of the random source");
    cmd->add_flag("--offline", sim.offline, "No network reachability");
  };

  hp::PlayOptions playOptions;
  // A plain number for the parser to fill. Whether the option was given is asked later with
  // count(), so the 0 here never reaches the game as a frame count.
  long long playFrames = 0;
  CLI::App* play = app.add_subcommand("play", "Play the game in a window (the default)");
  common(play);
  play->add_option("--frames", playFrames, "Quit after N frames")->check(CLI::PositiveNumber);
  // The same string as sim's --screen. It stays empty when not given, which leaves the default
  // size of whichever struct is used.
  play->add_option("--size", screen, "Window size WxH (default 540x960)");

  hp::ShotOptions shot;
  long long shotFrames = 0;
  std::string shotSize;
  CLI::App* shotCmd = app.add_subcommand("shot", "Render a scene offscreen and write it as PNG");
  common(shotCmd);
  shotCmd->add_option("--scene", shot.sim.scene, "Scene to start (default MainMenu)");
  shotCmd->add_option("--story", shot.sim.story, "Story number set before any hook reads it");
  shotCmd->add_option("--level", shot.sim.level, "Level number set before any hook reads it");
  shotCmd->add_option("--frames", shotFrames, "Frames to run (default 240), or to run after the script")
      ->check(CLI::NonNegativeNumber);
  shotCmd->add_option("--at", shot.at, "Take the picture at this many seconds of game time (cuts the script there)");
  shotCmd->add_option("--script", shot.scriptPath, "Script to run first (as the sim runs it), or - for standard input");
  shotCmd->add_option("--size", shotSize, "Picture size WxH (default 540x960)");
  shotCmd->add_option("--out", shot.out, "The PNG file to write")->required();

  CLI::App* simCmd = app.add_subcommand("sim", "Run a headless script of steps, one JSON line per event");
  common(simCmd);
  simCmd->add_option("--scene", sim.scene, "Scene to start (default MainMenu)");
  simCmd->add_option("--story", sim.story, "Story number set before any hook reads it");
  simCmd->add_option("--level", sim.level, "Level number set before any hook reads it");
  simCmd->add_option("--screen", screen, "Screen size WxH (default 1080x1920)");
  // The default is set before parsing and the check admits just two words, so the later comparison
  // with "decline" is enough to settle the answer.
  std::string store = "approve";
  simCmd->add_option("--store", store, "How the sandbox store answers purchases: approve (default) or decline")
      ->check(CLI::IsMember({"approve", "decline"}));
  simCmd->add_option("--script", script, "Script file, or - for standard input")->required();

  CLI::App* validate = app.add_subcommand("validate", "Load every scene and level file and report every error");
  validate->add_option("--assets", assetsDir, "The game's assets folder");

  CLI::App* levelCmd = app.add_subcommand("level", "Work on the level files");
  CLI::App* levelBuild =
      levelCmd->add_subcommand("build", "Expand the level sources in levels/src into the level files");
  bool levelCheck = false;
  levelBuild->add_flag("--check", levelCheck, "Write nothing; fail when a level file differs from its source");
  levelBuild->add_option("--assets", assetsDir, "The game's assets folder");
  CLI::App* levelHints = levelCmd->add_subcommand(
      "hints", "Play each level's solution and write the milestones its hints come from (level-NN.hints)");
  bool hintsCheck = false;
  std::vector<int> hintLevels;
  levelHints->add_flag("--check", hintsCheck, "Write nothing; fail when a hints file is missing or stale");
  levelHints->add_option("--level", hintLevels, "Only these levels");
  levelHints->add_option("--assets", assetsDir, "The game's assets folder");
  // A bare `heartpath level` is therefore a parse error, and the code below needs to test just
  // build and hints.
  levelCmd->require_subcommand(1);

  std::string picturesOut;
  // 0 means not given: the range check on --frame keeps a typed 0 from getting this far.
  int frameStory = 0;
  CLI::App* picturesCmd =
      app.add_subcommand("pictures", "Write the story pictures as PNG, or print a story frame's scene data");
  picturesCmd->add_option("--out-dir", picturesOut, "Folder to write every story picture and piece into");
  picturesCmd->add_option("--frame", frameStory, "Print the level scene's frame object of story S")
      ->check(CLI::Range(1, 5));
  bool renderLevels = false;
  std::vector<int> pictureLevels;
  picturesCmd->add_flag("--levels", renderLevels, "Render the level pictures into the assets (needs offscreen GL)");
  picturesCmd->add_option("--level", pictureLevels, "With --levels: only these levels");
  picturesCmd->add_option("--assets", assetsDir, "The game's assets folder");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // A request for help arrives as an exception too. exit() prints the text and returns 0 for it;
    // each of the library's other codes is folded into 2.
    int code = app.exit(e);
    return code == 0 ? 0 : 2;
  }
  // These copies must follow the parse, since the strings are empty until then.
  sim.dataDir = dataDir;
  sim.storeDeclines = store == "decline";
  sim.assetsDir = assetsDir;

  if (*validate) return hp::RunValidate(assetsDir, std::cout);
  const std::filesystem::path assets = assetsDir.empty() ? hp::DefaultAssetsDir() : std::filesystem::path(assetsDir);
  if (*levelBuild) {
    const int built = hp::RunLevelBuild(assets, levelCheck, std::cout);
    // A failed build stops here, so hints are not recorded from its levels. A check stops here as
    // well, since recording hints would write files.
    if (built != 0 || levelCheck) return built;
    // A level new or with a changed solution gets its hints recorded.
    return hp::RunLevelHints(assets, false, {}, std::cout);
  }
  if (*levelHints) return hp::RunLevelHints(assets, hintsCheck, hintLevels, std::cout);
  if (*picturesCmd) {
    // When several of the three are given, the first in this order wins: --frame, then --levels,
    // then --out-dir.
    if (frameStory) return hp::PrintStoryFrame(frameStory, std::cout, std::cerr);
    if (renderLevels) return hp::RenderLevelPictures(assetsDir, pictureLevels, std::cerr);
    if (!picturesOut.empty()) return hp::WriteStoryPictures(picturesOut, std::cerr);
    std::cerr << "heartpath pictures: give --out-dir DIR, --frame S or --levels\n";
    return 2;
  }
  if (*simCmd) {
    if (!screen.empty() && !ParseScreen(screen, sim.screenWidth, sim.screenHeight)) {
      std::cerr << "heartpath: --screen takes WxH, for example 1080x1920\n";
      return 2;
    }
    return RunScript(sim, script);
  }
  if (*shotCmd) {
    if (!shotSize.empty() && !ParseScreen(shotSize, shot.width, shot.height)) {
      std::cerr << "heartpath: --size takes WxH, for example 540x960\n";
      return 2;
    }
    // Asks whether the option was typed, not whether it is nonzero, because 0 is a valid count for
    // shot. Otherwise the field is left alone, so the default can still apply.
    if (shotCmd->count("--frames")) shot.frames = shotFrames;
    // Scene, story and level were bound straight into shot.sim; just the shared options still need
    // copying.
    shot.sim.dataDir = dataDir;
    shot.sim.assetsDir = assetsDir;
    shot.sim.seed = sim.seed;
    shot.sim.offline = sim.offline;
    return hp::RunShot(shot, std::cerr);
  }
  // play, the default: the game opens on its main menu.
  if (!screen.empty() && !ParseScreen(screen, playOptions.width, playOptions.height)) {
    std::cerr << "heartpath: --size takes WxH, for example 540x960\n";
    return 2;
  }
  // Left unset, the window runs until it is closed, or for kPlayFramesWithoutDisplay frames on a
  // driver that shows nothing.
  if (play->count("--frames")) playOptions.frames = playFrames;
  playOptions.dataDir = dataDir;
  playOptions.assetsDir = assetsDir;
  playOptions.seed = sim.seed;
  return hp::RunPlay(playOptions, std::cerr);
}
