// heartpath shot.
#include "app/shot.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/png_file.h"
#include "app/sdl_window.h"
#include "platform/engine/engine.h"

namespace hp {

// Turns the options into a sim script, runs it with an offscreen window attached to the engine,
// and reads the picture back from that window's renderer. The window is declared before the sim
// runs, so it outlives the engine whose render handler draws into it.
int RunShot(const ShotOptions& options, std::ostream& err) {
  if (options.out.empty()) {
    err << "heartpath shot: --out FILE.png is required\n";
    return 2;
  }
  if (options.at && options.frames) {
    err << "heartpath shot: give --at or --frames, not both\n";
    return 2;
  }
  // Written as a negated range so that NaN is refused too.
  if (options.at && !(*options.at > 0.0 && *options.at < 24.0 * 3600.0)) {
    err << "heartpath shot: --at takes seconds of game time, more than 0\n";
    return 2;
  }
  std::string script;
  if (!options.scriptPath.empty()) {
    std::stringstream text;
    if (options.scriptPath == "-") {
      text << std::cin.rdbuf();
    } else {
      std::ifstream in(options.scriptPath);
      if (!in) {
        err << "heartpath shot: cannot read script " << options.scriptPath << "\n";
        return 2;
      }
      text << in.rdbuf();
    }
    script = text.str();
    // The leading newline keeps this step on its own line when the script does not end with one.
    if (options.frames) script += "\nframes " + std::to_string(*options.frames) + "\n";
  } else if (!options.at) {
    script = "frames " + std::to_string(options.frames.value_or(kShotDefaultFrames)) + "\n";
  }

  SdlWindow window;
  WindowOptions wo;
  wo.width = options.width;
  wo.height = options.height;
  wo.offscreen = true;
  std::string error;
  if (!window.Open(wo, error)) {
    err << "heartpath shot: " << error << "\n";
    return 2;
  }

  sim::SimOptions so = options.sim;
  so.screenWidth = options.width;
  so.screenHeight = options.height;
  // Rounds to the nearest frame but never below 1: at 60 frames a second, 0.001 s rounds to 0 and
  // becomes 1, so there is something to read back.
  if (options.at) so.stopAtFrame = std::max<long long>(1, std::llround(*options.at * kToolFrameRate));
  bool wrote = false;
  std::string writeError;
  so.onEngineReady = [&](Engine& engine) { window.AttachTo(engine); };
  // The sim calls this while the engine still exists, and skips it on status 2; a failed
  // expectation (status 1) still gets its picture.
  so.afterScript = [&](Engine&) {
    int w = 0, h = 0;
    std::vector<std::uint8_t> pixels = window.renderer().ReadPixels(w, h);
    if (w == 0) {
      writeError = "no frame was rendered (run at least one frame)";
      return;
    }
    wrote = WritePng(options.out, w, h, pixels, writeError);
  };
  std::stringstream in(script), events;
  int status = sim::RunSim(so, in, events);
  // The sim's report matters here only when something went wrong.
  if (status != 0) {
    std::string line;
    while (std::getline(events, line)) {
      // With exceptions off, a line that does not parse comes back discarded instead of throwing.
      nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
      if (j.is_discarded()) continue;
      std::string type = j.value("type", "");
      if (type == "error" || (type == "expect" && !j.value("ok", true)) ||
          (type == "log" && j.value("level", "") == "error"))
        err << line << "\n";
    }
  }
  // The sim's own error lines have just been passed on, so no second message is added.
  if (status == 2) return 2;
  if (!wrote) {
    err << "heartpath shot: " << (writeError.empty() ? "no picture was taken" : writeError) << "\n";
    return 2;
  }
  return status;
}

}  // namespace hp
