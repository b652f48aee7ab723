// heartpath: the one executable of the game and its tools (play, sim, validate).
#include <cstdio>
#include <fstream>
#include <iostream>

#include <CLI/CLI.hpp>

#include "app/sim.h"
#include "app/validate.h"
#include "platform/core/engine.h"

namespace {

bool ParseScreen(const std::string& text, int& w, int& h) {
  return std::sscanf(text.c_str(), "%dx%d", &w, &h) == 2 && w > 0 && h > 0;
}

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
  app.require_subcommand(0, 1);

  hp::sim::SimOptions sim;
  std::string script, screen, dataDir, assetsDir;
  auto common = [&](CLI::App* cmd) {
    cmd->add_option("--data-dir", dataDir, "Where the preference store and data files live");
    cmd->add_option("--assets", assetsDir, "The game's assets folder");
    cmd->add_option("--seed", sim.seed, "Seed of the random source");
    cmd->add_flag("--offline", sim.offline, "No network reachability");
  };

  CLI::App* play = app.add_subcommand("play", "Play the game (the default)");
  common(play);

  CLI::App* simCmd = app.add_subcommand("sim", "Run a headless script of steps, one JSON line per event");
  common(simCmd);
  simCmd->add_option("--scene", sim.scene, "Scene to start (default MainMenu)");
  simCmd->add_option("--story", sim.story, "Story number set before any hook reads it");
  simCmd->add_option("--level", sim.level, "Level number set before any hook reads it");
  simCmd->add_option("--screen", screen, "Screen size WxH (default 1080x1920)");
  std::string store = "approve";
  simCmd->add_option("--store", store, "How the sandbox store answers purchases: approve (default) or decline")
      ->check(CLI::IsMember({"approve", "decline"}));
  simCmd->add_option("--script", script, "Script file, or - for standard input")->required();

  CLI::App* validate = app.add_subcommand("validate", "Load every scene and level file and report every error");
  validate->add_option("--assets", assetsDir, "The game's assets folder");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    int code = app.exit(e);
    return code == 0 ? 0 : 2;
  }
  sim.dataDir = dataDir;
  sim.storeDeclines = store == "decline";
  sim.assetsDir = assetsDir;

  if (*validate) return hp::RunValidate(assetsDir, std::cout);
  if (*simCmd) {
    if (!screen.empty() && !ParseScreen(screen, sim.screenWidth, sim.screenHeight)) {
      std::cerr << "heartpath: --screen takes WxH, for example 1080x1920\n";
      return 2;
    }
    return RunScript(sim, script);
  }
  // The windowed player comes with the renderer; until then the game runs its demo headless.
  std::filesystem::path assets = assetsDir.empty() ? hp::DefaultAssetsDir() : std::filesystem::path(assetsDir);
  std::filesystem::path demo = assets / "sim" / "demo.sim";
  std::cerr << "heartpath: the window is not built yet; running the headless demo " << demo.string()
            << " (the same as: heartpath sim --scene \"Level Game\" --story 1 --level 1 --script " << demo.string() << ")\n";
  sim.scene = "Level Game";
  sim.level = 1;
  sim.story = 1;
  return RunScript(sim, demo.string());
}
