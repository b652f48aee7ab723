// The milestones of a solution and the move they give for a state: the next move from where the
// player is, whatever order he got there in, and none when the level is somewhere the solution
// never went.
#include "game/tutorial/level_hints.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/temp_dir.h"

namespace hp {
namespace {

// A small level: walk to the pillar (A), raise the pillar, walk to B, hand the burger over at B,
// walk to the goal (G). One mover (the pillar), one character, one pickup on the way to B.
struct Milestones {
  glm::vec3 pillarDown{0, -2, 0}, pillarUp{0, 0, 0};
  glm::vec3 start{-4, 0, 0}, a{-2, 0, 0}, b{2, 0, 0}, g{6, 0, 0};

  HintState State(glm::vec3 pillar, bool given, bool taken, glm::vec3 hero) const {
    HintState s;
    s.positions = {pillar};
    s.rotations = {glm::quat(1, 0, 0, 0)};
    s.given = {given};
    s.taken = {taken};
    s.hero = hero;
    s.hasHero = true;
    return s;
  }
  HintPath Path() const {
    HintPath p;
    p.level = 3;
    p.movers = {"/Level 3/Pillar"};
    p.askers = {"/Level 3/Bunny Zone"};
    p.pickups = {"/Level 3/Burger Pickup/Burger"};
    p.start = State(pillarDown, false, false, start);
    auto add = [&](HintMoveKind kind, const std::string& target, HintState after) {
      HintMove m;
      m.kind = kind;
      m.target = target;
      if (kind == HintMoveKind::Drag) m.dragBy = {0, 2, 0};
      m.seconds = 2;
      p.moves.push_back(m);
      p.after.push_back(after);
    };
    add(HintMoveKind::Tap, "/Level 3/Tiles/Tile A", State(pillarDown, false, false, a));
    add(HintMoveKind::Drag, "/Level 3/Pillar", State(pillarUp, false, false, a));
    add(HintMoveKind::Tap, "/Level 3/Tiles/Tile B", State(pillarUp, false, true, b));
    add(HintMoveKind::Press, "/UI/Inventory/Burger", State(pillarUp, true, true, b));
    add(HintMoveKind::Tap, "/Level 3/Tiles/Tile G", State(pillarUp, true, true, g));
    return p;
  }
};

TEST(LevelHints, GiveTheMoveAfterTheLastMilestoneTheStateHolds) {
  const Milestones m;
  const HintPath path = m.Path();
  struct Case {
    const char* what;
    HintState now;
    HintChoice::Kind kind;
    int move;
  };
  const glm::vec3 nowhere{-4, 0, 4};
  const Case cases[] = {
      {"a fresh start", m.State(m.pillarDown, false, false, m.start), HintChoice::Kind::Move, 0},
      {"the hero already at the pillar", m.State(m.pillarDown, false, false, m.a + glm::vec3(0.3f, 0, 0)),
       HintChoice::Kind::Move, 1},
      {"the pillar raised, the hero still beside it", m.State(m.pillarUp, false, false, m.a), HintChoice::Kind::Move,
       2},
      // He wandered off after raising the pillar: a walk can start anywhere.
      {"the pillar raised, the hero elsewhere", m.State(m.pillarUp, false, false, nowhere), HintChoice::Kind::Move, 2},
      {"the burger picked up early", m.State(m.pillarUp, false, true, m.a), HintChoice::Kind::Move, 2},
      {"at the bunny", m.State(m.pillarUp, false, true, m.b), HintChoice::Kind::Move, 3},
      // The hand-over needs him at the bunny: he is sent back there first.
      {"at the bunny's milestone but walked away", m.State(m.pillarUp, false, true, nowhere), HintChoice::Kind::Move,
       2},
      {"the bunny served", m.State(m.pillarUp, true, true, m.b), HintChoice::Kind::Move, 4},
      {"at the goal", m.State(m.pillarUp, true, true, m.g), HintChoice::Kind::Done, -1},
      {"the pillar left half way", m.State({0, -1, 0}, false, false, m.a), HintChoice::Kind::Unknown, -1},
      {"the bunny served with the pillar down", m.State(m.pillarDown, true, false, m.a), HintChoice::Kind::Unknown, -1},
  };
  for (const Case& c : cases) {
    const HintChoice got = path.Next(c.now);
    EXPECT_EQ(got.kind, c.kind) << c.what;
    EXPECT_EQ(got.move, c.move) << c.what;
  }
}

// A ferry that waits at the far side: it is fetched, boarded and taken back, so the world at the
// start and before the last walk is the same; where the hero is tells them apart.
TEST(LevelHints, AWorldThatComesBackIsToldApartByTheHero) {
  const glm::vec3 far{4, 0, 0}, near{0, 0, 0}, spawn{-2, 0, 0}, onFerryFar{4, 0.2f, 0}, goal{8, 0, 0};
  auto state = [](glm::vec3 ferry, glm::vec3 hero) {
    HintState s;
    s.positions = {ferry};
    s.rotations = {glm::quat(1, 0, 0, 0)};
    s.hero = hero;
    s.hasHero = true;
    return s;
  };
  HintPath path;
  path.movers = {"/Level 16/Ferry"};
  path.start = state(far, spawn);
  auto add = [&](HintMoveKind kind, const std::string& target, HintState after) {
    HintMove m;
    m.kind = kind;
    m.target = target;
    path.moves.push_back(m);
    path.after.push_back(after);
  };
  add(HintMoveKind::Drag, "/Level 16/Ferry", state(near, spawn));
  add(HintMoveKind::Tap, "/Level 16/Ferry", state(near, near + glm::vec3(0, 0.2f, 0)));
  add(HintMoveKind::Drag, "/Level 16/Ferry", state(far, onFerryFar));
  add(HintMoveKind::Tap, "/Level 16/Tiles/Tile G", state(far, goal));
  struct Case {
    const char* what;
    HintState now;
    int move;
  };
  const Case cases[] = {
      {"a fresh start", state(far, spawn), 0},
      {"a step away from the start", state(far, spawn + glm::vec3(0, 0, 2)), 0},
      {"carried back across", state(far, onFerryFar), 3},
      {"fetched, not boarded", state(near, spawn), 1},
  };
  for (const Case& c : cases) EXPECT_EQ(path.Next(c.now).move, c.move) << c.what;
}

TEST(LevelHints, AStateWithoutTheHeroStillFindsTheWorld) {
  const Milestones m;
  HintState now = m.State(m.pillarUp, false, false, {});
  now.hasHero = false;
  const HintChoice got = m.Path().Next(now);
  EXPECT_EQ(got.kind, HintChoice::Kind::Move);
  EXPECT_EQ(got.move, 2);
}

TEST(LevelHints, AHintsFileReadsBackAsItWasWritten) {
  const HintPath path = Milestones().Path();
  std::string error;
  const std::optional<HintPath> back = HintPath::FromJson(nlohmann::json::parse(path.ToJson().dump()), error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->ToJson(), path.ToJson());
  const Milestones m;
  EXPECT_EQ(back->Next(m.State(m.pillarUp, false, true, m.b)).move, 3);
}

TEST(LevelHints, ABadHintsFileIsRefusedWithWhatIsWrong) {
  const nlohmann::json good = Milestones().Path().ToJson();
  struct Case {
    const char* what;
    nlohmann::json file;
    const char* says;
  };
  auto with = [&](auto change) {
    nlohmann::json j = good;
    change(j);
    return j;
  };
  const Case cases[] = {
      {"not an object", nlohmann::json::array(), "not an object"},
      {"a state short of a mover", with([](nlohmann::json& j) { j["start"]["positions"] = nlohmann::json::array(); }),
       "do not match its movers"},
      {"an unknown move", with([](nlohmann::json& j) { j["moves"][0]["kind"] = "jump"; }), "unknown move"},
      {"a tap without a target", with([](nlohmann::json& j) { j["moves"][0].erase("target"); }), "without a target"},
      {"a flag that is not true or false", with([](nlohmann::json& j) { j["moves"][1]["after"]["given"][0] = 1; }),
       "not true or false"},
      {"no level", with([](nlohmann::json& j) { j.erase("level"); }), "level"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(HintPath::FromJson(c.file, error)) << c.what;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
  }
  test::TempDir dir;
  std::ofstream(dir / "level-03.hints") << "{ not json";
  std::string error;
  EXPECT_FALSE(HintPath::Load(dir / "level-03.hints", error));
  EXPECT_NE(error.find("not JSON"), std::string::npos) << error;
  EXPECT_FALSE(HintPath::Load(dir / "level-04.hints", error));
  EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
}

}  // namespace
}  // namespace hp
