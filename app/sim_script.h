// Sim scripts: one step per line, parsed up front so that a bad line stops the run before it
// starts (exit 2 with the line number). See docs/sim.md.
#pragma once
#include <istream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace hp::sim {

enum class StepKind {
  Frames,
  Wait,
  Load,
  Set,
  Call,
  PrefsSet,
  Tap,
  TapObject,
  Drag,
  DragPiece,
  SlidePiece,
  DragObject,
  Swipe,
  Pinch,
  Monkey,
  Press,
  Key,
  Where,
  ExpectPrefs,
  ExpectField,
  ExpectActive,
  ExpectScene,
  ExpectEvent,
  DumpPrefs,
  AdSkip,
  TurnPiece,
  FollowHints
};

struct Step {
  StepKind kind;
  int line = 0;
  std::string text;      // the line as written, for messages
  std::string target;    // TARGET, or the scene / key / event type
  std::string member;    // field or operation after TARGET.
  std::string name;      // event name
  nlohmann::json value;  // VALUE, ARG, or the fields an event must match
  std::vector<double> numbers;
};

struct ParseError {
  int line;
  std::string message;
};

struct Script {
  std::vector<Step> steps;
  std::optional<ParseError> error;
};

Script ParseScript(std::istream& in);
// TARGET.member split: the member starts at the first '.' after the last '/'.
bool SplitTargetMember(const std::string& token, std::string& target, std::string& member);

}  // namespace hp::sim
