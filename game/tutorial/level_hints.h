// Level hints: a level's shipped solution read as a list of milestones. Each move of the solution
// is kept with the state it left behind once its waits were over (where every piece, self-moving
// pillar and turning part came to rest, which characters have their item, which pickups are
// gone, where the hero stands). The hint for the state the level is in now is the move after the
// last milestone it matches, so it stays right whatever the player did on his own.
//
// The milestones are recorded by playing the solution headless (`heartpath level build` writes
// them beside the level as level-NN.hints); the game only reads and matches them.
#pragma once
#include <filesystem>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace hp {

class World;
class GameObject;

// What a level looks like to the hints at one moment, in the order of its HintPath's lists.
struct HintState {
  std::vector<glm::vec3> positions;  // each mover's world position
  std::vector<glm::quat> rotations;  // and world rotation
  std::vector<bool> given;           // each item-requesting character has his item
  std::vector<bool> taken;           // each pickup is gone
  glm::vec3 hero{0.f};
  bool hasHero = false;
  int riding = -1;  // the mover the hero rides (he is its child), or -1
};

enum class HintMoveKind { Tap, Drag, Press, Swipe, Turn };
// The name a move kind goes by in a hints file and in the sim's `hint` lines.
const char* HintMoveKindName(HintMoveKind k);

struct HintMove {
  HintMoveKind kind = HintMoveKind::Tap;
  std::string target;     // the object tapped, dragged or turned, or the button pressed ("" for a swipe)
  glm::vec3 dragBy{0.f};  // a drag: how far the piece travelled, in world units
  std::string swipe;      // a swipe: "left", "right", "up" or "down"
  float fraction = 0.f;   // and how far, as a share of the screen
  float degrees = 0.f;    // a turn of a piece that turns under a finger: how far, signed
  float seconds = 0.f;    // how long the solution let things run after the move
  int line = 0;           // the solution's line, for messages
};

// The hint for a state: the index of the move to show, or why there is none.
struct HintChoice {
  enum class Kind { Move, Done, Unknown } kind = Kind::Unknown;
  int move = -1;
  // The milestone the state was found at (-1: none). Progress is a change of it.
  int milestone = -1;
};

class HintPath {
 public:
  int level = 0;
  std::string sourceHash;            // of the solution's and the level file's text, so that a stale file is noticed
  std::vector<std::string> movers;   // paths of the pieces, pillars and turning parts
  std::vector<std::string> askers;   // paths of the RequiredItemScripts
  std::vector<std::string> pickups;  // paths of the "Item Pickup" objects
  HintState start;                   // before the first move
  std::vector<HintMove> moves;
  std::vector<HintState> after;  // after[i]: the state move i left

  // The lists of the level root as it is loaded: the objects a state is made of.
  static HintPath ForLevel(const World& world, int level);
  HintState Capture(const World& world) const;

  // Whether the hero can walk from one point to another as the level is now.
  using Reachable = std::function<bool(const glm::vec3& from, const glm::vec3& to)>;
  // The move to show for `now`. Cheap: a walk over the milestones comparing numbers, and a path
  // query where the hero stands somewhere the solution never had him (none given: he can walk
  // anywhere).
  HintChoice Next(const HintState& now, const Reachable& reachable = {}) const;
  const HintState& StateAt(int milestone) const { return milestone == 0 ? start : after[milestone - 1]; }
  int milestones() const { return static_cast<int>(moves.size()) + 1; }

  nlohmann::json ToJson() const;
  // nullopt with `error` set for a file that is not a hint path.
  static std::optional<HintPath> FromJson(const nlohmann::json& j, std::string& error);
  static std::optional<HintPath> Load(const std::filesystem::path& file, std::string& error);
};

// How near a state must be to a milestone's to count as it.
inline constexpr float kHintPieceTolerance = 0.15f;  // world units: pieces rest at their stops
inline constexpr float kHintHeroTolerance = 0.9f;    // tiles are 2 units apart
inline constexpr float kHintTurnTolerance = 0.01f;   // 1 - |dot| of two rotations: about 16 degrees

// "level-07.hints" beside the level's files.
std::filesystem::path HintFileFor(const std::filesystem::path& levelsDir, int level);
// A short stable hash (FNV-1a, hex) of what the milestones are made from: the solution's text and
// the level file's (a piece moved in the level changes where the solution leaves it).
std::string HintSourceHash(const std::string& solution, const std::string& level);

}  // namespace hp
