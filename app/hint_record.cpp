// Recording the milestones of the shipped solutions.
#include "app/hint_record.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

#include "app/sim.h"
#include "app/sim_script.h"
#include "platform/engine/engine.h"

namespace hp {
namespace {
namespace fs = std::filesystem;

// Plays a level's solution in the simulator and turns it into a hint path: the state at the start,
// the moves, and the state after each. Two callbacks do the recording. The one before a step
// translates the step into a move and closes the one still open; the one after the script closes
// the last. The batch function finds the solutions in the levels folder, compares the hash of
// solution and level text with the one stored in the hints file, and records again where they
// differ. Each recording gets a temporary data folder that is removed afterwards.
std::string HintRecordPath(const std::string& target) {
  const std::size_t colon = target.rfind(':');
  return colon == std::string::npos ? target : target.substr(0, colon);
}

// Gives -1 for a name not in the list; the caller then keeps the drag distance the script gave.
int HintRecordIndex(const std::vector<std::string>& list, const std::string& path) {
  const auto it = std::find(list.begin(), list.end(), path);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// A data folder of its own for each recording: the solution expects a fresh install.
struct HintRecordDataDir {
  fs::path path;
  HintRecordDataDir() {
    std::random_device rd;
    path = fs::temp_directory_path() / ("heartpath-hints-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(path);
  }
  // The error_code overload keeps a failed removal from throwing out of a destructor.
  ~HintRecordDataDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

std::string HintRecordTwo(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

}  // namespace

// A move's outcome is known only when the next one begins, so the latest move is held in `move`,
// with `pending` set, until finish stores it. moves[i] and after[i] therefore belong together.
HintRecording RecordLevelHints(const fs::path& assetsDir, int level, const std::string& solution,
                               const std::string& levelText) {
  HintRecording result;
  HintPath path;
  bool listed = false;
  bool pending = false;
  HintMove move;
  HintState before;
  std::string error;

  // The first call, before the first move or at the end of a script without moves, lists the
  // movers and takes the start state; later calls close the open move.
  auto finish = [&](const World& world) {
    if (!listed) {
      path = HintPath::ForLevel(world, level);
      listed = true;
    }
    HintState now = path.Capture(world);
    if (!pending) {
      path.start = now;
      return now;
    }
    if (move.kind == HintMoveKind::Drag) {
      // What a hint shows is how far the piece really went, whatever the finger did.
      const int i = HintRecordIndex(path.movers, move.target);
      if (i >= 0) move.dragBy = now.positions[i] - before.positions[i];
    }
    path.moves.push_back(move);
    path.after.push_back(now);
    pending = false;
    return now;
  };

  sim::SimOptions o;
  o.scene = "Level Game";
  // Ten levels to a story: level 10 belongs to story 1, level 11 to story 2.
  o.story = (level - 1) / 10 + 1;
  o.level = level;
  o.assetsDir = assetsDir;
  HintRecordDataDir data;
  o.dataDir = data.path;
  o.beforeStep = [&](Engine& engine, const sim::Step& s) {
    using sim::StepKind;
    HintMove next;
    next.line = s.line;
    switch (s.kind) {
      case StepKind::TapObject:
        next.kind = HintMoveKind::Tap;
        next.target = HintRecordPath(s.target);
        break;
      case StepKind::Press:
        next.kind = HintMoveKind::Press;
        next.target = HintRecordPath(s.target);
        break;
      case StepKind::DragPiece:
      case StepKind::SlidePiece:
      case StepKind::DragObject:
        next.kind = HintMoveKind::Drag;
        next.target = HintRecordPath(s.target);
        if (s.kind == StepKind::DragObject && s.value.is_array() && s.value.size() == 3)
          next.dragBy = {s.value[0].get<float>(), s.value[1].get<float>(), s.value[2].get<float>()};
        break;
      case StepKind::TurnPiece:
        next.kind = HintMoveKind::Turn;
        next.target = HintRecordPath(s.target);
        next.degrees = static_cast<float>(s.numbers[0]);
        break;
      case StepKind::Swipe:
        next.kind = HintMoveKind::Swipe;
        next.swipe = s.target;
        next.fraction = s.numbers.empty() ? 0.f : static_cast<float>(s.numbers[0]);
        break;
      case StepKind::Tap:
      case StepKind::Drag:
      case StepKind::Key:
      case StepKind::Monkey:
        // The first unusable step is the one reported; the run still goes on, and the error is
        // looked at after it.
        if (error.empty())
          error =
              "line " + std::to_string(s.line) + ": \"" + s.text +
              "\" names nothing a hint can point at; write it with tap-object, slide-piece, turn-piece, press or swipe";
        return;
      case StepKind::Wait:
      // These steps lengthen the open move: 30 frames add half a second. Waiting before the first
      // move belongs to none and is dropped.
      case StepKind::Frames:
        // How long the solution lets things run after a move: what a hint's follower waits.
        if (pending) move.seconds += static_cast<float>(s.kind == StepKind::Wait ? s.numbers[0] : s.numbers[0] / 60.0);
        return;
      default:
        return;  // checks are no moves
    }
    // finish must run before `move` is overwritten, since it stores the old one; the state it
    // returns is where the new move begins.
    before = finish(engine.world());
    move = next;
    pending = true;
  };
  o.afterScript = [&](Engine& engine) { finish(engine.world()); };

  std::istringstream script(solution);
  std::ostringstream out;
  const int code = sim::RunSim(o, script, out);
  // Checked ahead of the exit code, so that a step no hint can show is named even if the run
  // failed as well.
  if (!error.empty()) {
    result.error = error;
    return result;
  }
  if (code != 0) {
    // The solution's own failures say what went wrong.
    std::istringstream lines(out.str());
    std::string why;
    for (std::string l; std::getline(lines, l);)
      if (l.find("\"type\":\"error\"") != std::string::npos || l.find("\"ok\":false") != std::string::npos)
        why += "\n  " + l;
    result.error = "the solution did not play cleanly (exit " + std::to_string(code) + ")" + why;
    return result;
  }
  if (path.moves.empty()) {
    result.error = "the solution has no move to show";
    return result;
  }
  path.level = level;
  path.sourceHash = HintSourceHash(solution, levelText);
  result.path = std::move(path);
  return result;
}

int RunLevelHints(const fs::path& assetsDir, bool check, const std::vector<int>& levels, std::ostream& out) {
  const fs::path dir = assetsDir / "levels";
  std::vector<int> found;
  std::error_code ec;
  for (auto& e : fs::directory_iterator(dir, ec)) {
    const std::string f = e.path().filename().string();
    // Six characters of prefix, two digits and nine of suffix make 17, as in level-07.solution.
    if (f.size() == 17 && f.starts_with("level-") && f.ends_with(".solution") && std::isdigit(f[6]) &&
        std::isdigit(f[7]))
      found.push_back(std::stoi(f.substr(6, 2)));
  }
  std::sort(found.begin(), found.end());
  int bad = 0;
  for (int level : found) {
    if (!levels.empty() && std::find(levels.begin(), levels.end(), level) == levels.end()) continue;
    const std::string name = "level-" + HintRecordTwo(level);
    std::ifstream in(dir / (name + ".solution"));
    std::stringstream text;
    text << in.rdbuf();
    std::ifstream levelIn(dir / (name + ".json"));
    std::stringstream levelText;
    levelText << levelIn.rdbuf();
    const std::string hash = HintSourceHash(text.str(), levelText.str());
    std::string why;
    const std::optional<HintPath> old = HintPath::Load(HintFileFor(dir, level), why);
    // A hints file whose hash matches both texts is up to date; one that does not load counts as
    // missing.
    if (old && old->sourceHash == hash) continue;
    if (check) {
      out << "levels/" << name << ".hints: " << (old ? "made from another solution or level file" : "missing")
          << "; run heartpath level hints\n";
      ++bad;
      continue;
    }
    const HintRecording r = RecordLevelHints(assetsDir, level, text.str(), levelText.str());
    if (!r.path) {
      out << "levels/" << name << ".solution: " << r.error << "\n";
      ++bad;
      continue;
    }
    std::ofstream(HintFileFor(dir, level)) << r.path->ToJson().dump(1) << "\n";
    out << "wrote levels/" << name << ".hints (" << r.path->moves.size() << " moves)\n";
  }
  return bad == 0 ? 0 : 1;
}

}  // namespace hp
