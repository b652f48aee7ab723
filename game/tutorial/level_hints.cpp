// Level hints: the milestones of a level's solution, their file, and finding the next move.
#include "game/tutorial/level_hints.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <limits>

#include "game/characters/player_controller.h"
#include "game/flow/tags.h"
#include "game/items/required_item_script.h"
#include "game/puzzle/level_rotation.h"
#include "game/puzzle/object_drag_script.h"
#include "game/puzzle/pillars.h"
#include "platform/scene/world.h"

namespace hp {
namespace {

using nlohmann::json;

// Carrying one of these components makes an object a mover. Its index in path.movers then stands
// for it in a state's positions, rotations and riding, so changing this test changes the lists
// that recorded files must match.
bool HintsMoves(const GameObject& g) {
  return g.GetComponent<ObjectDragScript>() || g.GetComponent<PillarsMovementScript>() ||
         g.GetComponent<ShiftLevel>() || g.GetComponent<SwipeLevel>() || g.GetComponent<DragToRotate>();
}

// Inactive objects too: pickups and pieces may wait hidden for the spawn sequence.
void HintsWalk(const GameObject& g, HintPath& path) {
  // An object is listed before its children, and one object may enter more than one list. The
  // resulting order is the order in which Capture fills a state.
  if (HintsMoves(g)) path.movers.push_back(g.Path());
  if (g.GetComponent<RequiredItemScript>()) path.askers.push_back(g.Path());
  if (g.CompareTag(tags::kItemPickup)) path.pickups.push_back(g.Path());
  for (const GameObject* c : g.children()) HintsWalk(*c, path);
}

// Compares squared lengths, which spares a square root. A NaN coordinate makes the comparison
// false, so a mover that Capture could not find is near nothing.
bool HintsNear(const glm::vec3& a, const glm::vec3& b, float tolerance) {
  const glm::vec3 d = a - b;
  return glm::dot(d, d) <= tolerance * tolerance;
}

// The world part of a milestone holds for `now`: pieces and turns where it left them, the same
// characters served. A pickup the milestone had taken must be gone; one taken early is no harm.
bool HintsWorldHolds(const HintState& milestone, const HintState& now) {
  // States of different lists cannot be compared index by index. Rotations are not measured here:
  // Capture and HintsReadState both fill them to the same length as positions.
  if (milestone.positions.size() != now.positions.size() || milestone.given.size() != now.given.size() ||
      milestone.taken.size() != now.taken.size())
    return false;
  for (std::size_t i = 0; i < now.positions.size(); ++i) {
    if (!HintsNear(milestone.positions[i], now.positions[i], kHintPieceTolerance)) return false;
    // q and -q are the same turn, hence the absolute value. The dot product is the cosine of half
    // the angle between the two, and only for unit quaternions, which is why Capture normalises.
    if (1.f - std::fabs(glm::dot(milestone.rotations[i], now.rotations[i])) > kHintTurnTolerance) return false;
  }
  // Must agree both ways, unlike the pickups: a character served earlier than in the solution
  // rules the milestone out too.
  for (std::size_t i = 0; i < now.given.size(); ++i)
    if (milestone.given[i] != now.given[i]) return false;
  for (std::size_t i = 0; i < now.taken.size(); ++i)
    if (milestone.taken[i] && !now.taken[i]) return false;
  return true;
}

json HintsVec(const glm::vec3& v) { return json::array({v.x, v.y, v.z}); }
// w goes first, the order in which HintsReadQuat hands the numbers to the glm::quat constructor.
json HintsQuat(const glm::quat& q) { return json::array({q.w, q.x, q.y, q.z}); }

// Everything is checked before the first assignment, so `out` keeps its old value on failure.
bool HintsReadVec(const json& j, glm::vec3& out) {
  if (!j.is_array() || j.size() != 3) return false;
  for (const json& n : j)
    if (!n.is_number()) return false;
  out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
  return true;
}
bool HintsReadQuat(const json& j, glm::quat& out) {
  if (!j.is_array() || j.size() != 4) return false;
  for (const json& n : j)
    if (!n.is_number()) return false;
  out = glm::quat(j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>());
  return true;
}

// Hero and riding are written only when there is something to say; HintsReadState takes their
// absence as no hero and -1.
json HintsStateJson(const HintState& s) {
  json j;
  j["positions"] = json::array();
  for (const glm::vec3& p : s.positions) j["positions"].push_back(HintsVec(p));
  j["rotations"] = json::array();
  for (const glm::quat& q : s.rotations) j["rotations"].push_back(HintsQuat(q));
  j["given"] = s.given;
  j["taken"] = s.taken;
  if (s.hasHero) j["hero"] = HintsVec(s.hero);
  if (s.riding >= 0) j["riding"] = s.riding;
  return j;
}

// Needs the path's three lists filled already, since their sizes are what the state is checked
// against. The returns use the comma operator: they set `error`, then yield false. On failure `s`
// may be half filled.
bool HintsReadState(const json& j, const HintPath& path, HintState& s, std::string& error) {
  if (!j.is_object()) return error = "a state is not an object", false;
  // A missing array reads as an empty one, which passes only if the level has no movers.
  const json& positions = j.value("positions", json::array());
  const json& rotations = j.value("rotations", json::array());
  if (!positions.is_array() || positions.size() != path.movers.size() || !rotations.is_array() ||
      rotations.size() != path.movers.size())
    return error = "a state's positions and rotations do not match its movers", false;
  s.positions.resize(positions.size());
  s.rotations.resize(rotations.size());
  for (std::size_t i = 0; i < positions.size(); ++i)
    if (!HintsReadVec(positions[i], s.positions[i]) || !HintsReadQuat(rotations[i], s.rotations[i]))
      return error = "a state holds a position or rotation that is not numbers", false;
  // Both flag lists go through the same checks, each against the length of its own path list.
  for (auto [key, list, size] :
       {std::tuple{"given", &s.given, path.askers.size()}, std::tuple{"taken", &s.taken, path.pickups.size()}}) {
    const json& flags = j.value(key, json::array());
    if (!flags.is_array() || flags.size() != size)
      return error = std::string("a state's ") + key + " do not match", false;
    list->clear();
    for (const json& f : flags) {
      if (!f.is_boolean()) return error = std::string("a state's ") + key + " are not true or false", false;
      list->push_back(f.get<bool>());
    }
  }
  s.riding = j.value("riding", -1);
  // Riding is an index into movers: with 3 movers, -1 to 2 are accepted and 3 is refused.
  if (s.riding < -1 || s.riding >= static_cast<int>(path.movers.size()))
    return error = "a state's hero rides a mover it does not have", false;
  s.hasHero = j.contains("hero");
  if (s.hasHero && !HintsReadVec(j["hero"], s.hero)) return error = "a state's hero is not a position", false;
  return true;
}

}  // namespace

// FromJson compares against these same words, so a renamed or added kind has to change in both
// places.
const char* HintMoveKindName(HintMoveKind k) {
  switch (k) {
    case HintMoveKind::Tap:
      return "tap";
    case HintMoveKind::Drag:
      return "drag";
    case HintMoveKind::Press:
      return "press";
    case HintMoveKind::Swipe:
      return "swipe";
    case HintMoveKind::Turn:
      return "turn";
  }
  return "tap";
}

// Fills only the level number and the three lists; start, moves and after stay empty. Without a
// root of that name the lists are empty as well.
HintPath HintPath::ForLevel(const World& world, int level) {
  HintPath path;
  path.level = level;
  if (const GameObject* root = world.FindPath("/Level " + std::to_string(level))) HintsWalk(*root, path);
  return path;
}

// Pushes exactly one entry per listed path, even when the object is gone, so that index i means
// the same object in every state of this path.
HintState HintPath::Capture(const World& world) const {
  HintState s;
  s.positions.reserve(movers.size());
  s.rotations.reserve(movers.size());
  for (const std::string& p : movers) {
    const GameObject* g = world.FindPath(p);
    // NaN rather than zero: a missing mover then fails HintsNear against any milestone, where a
    // zero could pass for a real position.
    s.positions.push_back(g ? g->transform().position() : glm::vec3(NAN));
    // Normalised: a part turned step by step drifts off unit length, and a still part would
    // look as if it were turning.
    s.rotations.push_back(g ? glm::normalize(g->transform().rotation()) : glm::quat(1.f, 0.f, 0.f, 0.f));
  }
  for (const std::string& p : askers) {
    const GameObject* g = world.FindPath(p);
    const RequiredItemScript* r = g ? g->GetComponent<RequiredItemScript>() : nullptr;
    s.given.push_back(r && r->itemGiven);
  }
  for (const std::string& p : pickups) {
    const GameObject* g = world.FindPath(p);
    // Looks at the pickup's own active flag, so an inactive parent alone does not make it count as
    // taken.
    s.taken.push_back(!g || !g->activeSelf() || g->destroyed());
  }
  if (PlayerController* hero = PlayerController::instance.get()) {
    s.hero = hero->gameObject().transform().position();
    s.hasHero = true;
    // Climbs from the hero's parent and stops at the first ancestor that is a mover, so with
    // nested movers the nearest one counts.
    for (const GameObject* p = hero->gameObject().parent(); p && s.riding < 0; p = p->parent())
      for (std::size_t i = 0; i < movers.size(); ++i)
        if (p->Path() == movers[i]) s.riding = static_cast<int>(i);
  }
  return s;
}

// Collects the milestones whose world matches, tries them from the hero's nearest, and returns the
// first that gives a move he can make. Milestone k is the state before move k, so milestone 3 is
// after[2] and leads to moves[3].
HintChoice HintPath::Next(const HintState& now, const Reachable& reachable) const {
  HintChoice choice;
  const int last = static_cast<int>(moves.size());
  // The milestones whose world holds (a piece may come back to where it was, so there can be
  // several), the one where the hero stands nearest to where he is now first; the later on a tie.
  struct Candidate {
    int milestone;
    float distance;
  };
  std::vector<Candidate> found;
  // Runs from the last milestone down so that later ones are pushed first; the stable sort below
  // then keeps them ahead on equal distances.
  for (int k = last; k >= 0; --k) {
    const HintState& s = StateAt(k);
    if (!HintsWorldHolds(s, now)) continue;
    // With no hero on either side the distance is the largest float: such a candidate sorts last
    // and cannot pass the hero tolerance.
    found.push_back({k, s.hasHero && now.hasHero ? glm::length(s.hero - now.hero) : std::numeric_limits<float>::max()});
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
  for (const Candidate& c : found) {
    // With tiles 2 units apart, 0.9 around one centre cannot overlap 0.9 around the next (1.8 in
    // all), so he counts as standing on one tile at most.
    if (c.distance <= kHintHeroTolerance) {
      choice.milestone = c.milestone;
      if (c.milestone == last) {
        choice.kind = HintChoice::Kind::Done;
      } else {
        choice.kind = HintChoice::Kind::Move;
        choice.move = c.milestone;
      }
      return choice;
    }
    // He is somewhere the solution never took him with the world as it is. A walk can start
    // from wherever he can walk to its end; a drag or a hand-over needs him where the solution
    // had him, so he is sent back there by the tap that took him there.
    int move = c.milestone;
    const HintState& at = StateAt(c.milestone);
    // The last milestone has no move after it. Press stands in for one, which makes fromAnywhere
    // false and starts the search for an earlier tap.
    const HintMoveKind kind = move < last ? moves[move].kind : HintMoveKind::Press;
    // A drag or turn works wherever he stands, unless the milestone has him riding a mover.
    const bool fromAnywhere = kind == HintMoveKind::Tap || kind == HintMoveKind::Swipe ||
                              ((kind == HintMoveKind::Drag || kind == HintMoveKind::Turn) && at.riding < 0);
    if (!fromAnywhere) {
      move = -1;
      // Finds the latest tap before the milestone. For moves tap, drag, tap, drag, press and
      // milestone 4, it passes the drag at 3 and stops at move 2.
      for (int m = c.milestone - 1; m >= 0 && move < 0; --m)
        if (moves[m].kind == HintMoveKind::Tap) move = m;
    }
    // No earlier tap leads to his place here, so the next nearest candidate gets its turn.
    if (move < 0) continue;
    // The state after the chosen move holds the spot where the walk ends. Only taps are tested for
    // reachability, and an empty `reachable` skips the test.
    const HintState& arrived = StateAt(move + 1);
    if (moves[move].kind == HintMoveKind::Tap && reachable && now.hasHero && arrived.hasHero &&
        !reachable(now.hero, arrived.hero))
      continue;
    choice.kind = HintChoice::Kind::Move;
    // Stays the matched milestone even when the move shown is an earlier one, so being sent back
    // by a tap does not read as lost progress.
    choice.milestone = c.milestone;
    choice.move = move;
    return choice;
  }
  // Still Unknown with -1 for both indexes: no milestone matched, or none offered a usable move.
  return choice;
}

json HintPath::ToJson() const {
  json j;
  j["level"] = level;
  j["sourceHash"] = sourceHash;
  j["movers"] = movers;
  j["askers"] = askers;
  j["pickups"] = pickups;
  j["start"] = HintsStateJson(start);
  j["moves"] = json::array();
  for (std::size_t i = 0; i < moves.size(); ++i) {
    const HintMove& m = moves[i];
    json mj;
    mj["kind"] = HintMoveKindName(m.kind);
    if (!m.target.empty()) mj["target"] = m.target;
    if (m.kind == HintMoveKind::Drag) mj["dragBy"] = HintsVec(m.dragBy);
    if (m.kind == HintMoveKind::Swipe) {
      mj["swipe"] = m.swipe;
      mj["fraction"] = m.fraction;
    }
    if (m.kind == HintMoveKind::Turn) mj["degrees"] = m.degrees;
    mj["seconds"] = m.seconds;
    mj["line"] = m.line;
    // Relies on `after` holding one state per move.
    mj["after"] = HintsStateJson(after[i]);
    j["moves"].push_back(mj);
  }
  return j;
}

// Required fields are read with at(), which throws when they are missing; the catch below turns
// that, and wrong types, into `error`. Fields read with value() fall back to defaults.
std::optional<HintPath> HintPath::FromJson(const json& j, std::string& error) {
  try {
    HintPath path;
    if (!j.is_object()) return error = "not an object", std::nullopt;
    path.level = j.at("level").get<int>();
    path.sourceHash = j.value("sourceHash", "");
    // The lists come before any state, because HintsReadState checks against their sizes.
    path.movers = j.at("movers").get<std::vector<std::string>>();
    path.askers = j.at("askers").get<std::vector<std::string>>();
    path.pickups = j.at("pickups").get<std::vector<std::string>>();
    if (!HintsReadState(j.at("start"), path, path.start, error)) return std::nullopt;
    for (const json& mj : j.at("moves")) {
      HintMove m;
      const std::string kind = mj.at("kind").get<std::string>();
      if (kind == "tap")
        m.kind = HintMoveKind::Tap;
      else if (kind == "drag")
        m.kind = HintMoveKind::Drag;
      else if (kind == "press")
        m.kind = HintMoveKind::Press;
      else if (kind == "swipe")
        m.kind = HintMoveKind::Swipe;
      else if (kind == "turn")
        m.kind = HintMoveKind::Turn;
      else
        return error = "unknown move \"" + kind + "\"", std::nullopt;
      m.target = mj.value("target", "");
      if (m.kind != HintMoveKind::Swipe && m.target.empty())
        return error = "a " + kind + " without a target", std::nullopt;
      if (m.kind == HintMoveKind::Drag && !HintsReadVec(mj.at("dragBy"), m.dragBy))
        return error = "a drag whose dragBy is not a position", std::nullopt;
      if (m.kind == HintMoveKind::Swipe) {
        m.swipe = mj.at("swipe").get<std::string>();
        m.fraction = mj.at("fraction").get<float>();
      }
      if (m.kind == HintMoveKind::Turn) m.degrees = mj.at("degrees").get<float>();
      m.seconds = mj.value("seconds", 0.f);
      m.line = mj.value("line", 0);
      HintState s;
      if (!HintsReadState(mj.at("after"), path, s, error)) return std::nullopt;
      // Move and state are pushed together, only after both have been read, which keeps the equal
      // lengths StateAt and Next index by.
      path.moves.push_back(m);
      path.after.push_back(std::move(s));
    }
    return path;
  } catch (const std::exception& e) {
    error = e.what();
    return std::nullopt;
  }
}

std::optional<HintPath> HintPath::Load(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file);
  if (!in) return error = "cannot read " + file.string(), std::nullopt;
  // The false turns parse exceptions off; bad text comes back as a discarded value instead.
  json j = json::parse(in, nullptr, false);
  if (j.is_discarded()) return error = file.string() + " is not JSON", std::nullopt;
  std::optional<HintPath> path = FromJson(j, error);
  if (!path) error = file.string() + ": " + error;
  return path;
}

std::filesystem::path HintFileFor(const std::filesystem::path& levelsDir, int level) {
  char name[32];
  // Two digits are a minimum: 7 gives level-07.hints, 120 gives level-120.hints.
  std::snprintf(name, sizeof name, "level-%02d.hints", level);
  return levelsDir / name;
}

std::string HintSourceHash(const std::string& solution, const std::string& level) {
  std::uint64_t h = 1469598103934665603ull;
  for (const std::string* text : {&solution, &level}) {
    // Unsigned, so that bytes above 127 hash alike whether or not plain char is signed.
    for (unsigned char c : *text) {
      h ^= c;
      h *= 1099511628211ull;
    }
    h ^= 0xff;  // so that text moved from one to the other still changes the hash
    h *= 1099511628211ull;
  }
  // Sixteen hex digits, padded with zeros, and the terminator.
  char out[17];
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
  return out;
}

}  // namespace hp
