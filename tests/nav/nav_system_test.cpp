// NavSystem: where the boxes come from (providers, surface boxes, obstacles), re-baking lazily and
// at most once per frame, and levels with no floor at all.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <utility>

#include "tests/nav/nav_scene.h"

namespace hp {
namespace {

using navtest::Tile;

// Runs `fn` in its Update: changes made the way game code makes them, in the middle of a frame.
class DuringUpdate : public Behaviour {
 public:
  // Empty until a test assigns it, which may be after the scene is built, so Update checks before
  // calling.
  std::function<void()> fn;
  void Update() override {
    if (fn) fn();
  }
};
HP_COMPONENT(DuringUpdate);

// Reduces a path query to its status. The corners go into a local buffer and are dropped, since
// these tests care only whether the east side can be reached. The query can itself trigger a bake,
// so where it is called affects bakeCount.
NavStatus PathStatus(NavSystem& nav, const glm::vec3& from, const glm::vec3& to) {
  glm::vec3 corners[64];
  int count = 0;
  return nav.FindPath(from, to, corners, count);
}

// Endpoints on opposite sides of the gap. Breaking or blocking the bridge tile at x 5, z 8 turns
// the path between them from Complete to Partial, which makes that status a cheap probe of what
// the current mesh contains.
const glm::vec3 kWest{0.5f, 0.f, 0.5f}, kEast{9.5f, 0.25f, 0.5f};

// gtest constructs a new fixture, and so a new engine, for each test. Bake counts and providers
// therefore do not carry over from one test to the next.
struct NavSystemTest : ::testing::Test {
  NavSystem& nav() { return engine->Module<NavSystem>(); }
  test::TestEngine engine;
};

// Lets the mesh settle, then makes a burst of changes inside a single Update and counts bakes over
// the following frames. Counts are compared with a baseline taken after settling, so the bakes
// spent on setup do not matter.
TEST_F(NavSystemTest, ReBakesAtMostOncePerFrameHoweverManyChanges) {
  DuringUpdate* tinker = nullptr;
  NavMeshAgent* agent = nullptr;
  std::vector<GameObject*> tileObjects;
  engine.BuildScene("Nav", [&](Scene& s) {
    // Kept in DioramaTiles order, because the burst below picks two tiles by index.
    for (const Tile& t : navtest::DioramaTiles()) tileObjects.push_back(navtest::AddTile(s, t));
    agent = navtest::AddAgent(s, {1.5f, 0.f, 1.5f});
    tinker = s.CreateObject("Tinker")->AddComponent<DuringUpdate>();
  });
  engine.Frame();
  ASSERT_TRUE(agent->SetDestination({1.5f, 0.f, 9.f}));  // walking: the agents' step queries every frame
  const auto settled = nav().bakeCount();
  engine.Frame(10);
  EXPECT_EQ(nav().bakeCount(), settled) << "nothing changed, nothing baked";

  // One frame with every kind of change, each followed by a query.
  Scene& scene = *engine.world().activeScene();
  std::vector<NavStatus> seen;
  bool done = false;
  // Captures locals by reference, so it may only run while this test body is active. The frames
  // that call it are all stepped below.
  tinker->fn = [&] {
    // exchange returns the old value: false on the first Update, which goes on, and true
    // afterwards, which returns. Without it each later frame would change the scene again and the
    // counts would keep growing.
    if (std::exchange(done, true)) return;
    seen.push_back(PathStatus(nav(), kWest, kEast));
    navtest::AddObstacle(scene, {5.5f, 0.5f, 8.5f}, {0.6f, 1.f, 1.2f});  // blocks the bridge
    seen.push_back(PathStatus(nav(), kWest, kEast));
    nav().MarkDirty();
    nav().MarkDirty();
    tileObjects[12]->SetActive(false);
    tileObjects[13]->transform().localPosition.y += 0.1f;
    navtest::AddTile(scene, {4, 3, 0.f});
    nav().AddSourceProvider([](std::vector<NavBox>&) {});
    // Still Partial, because this answer comes from the mesh baked after the obstacle was added.
    // That bake used up the frame's allowance.
    seen.push_back(PathStatus(nav(), kWest, kEast));
  };
  engine.Frame();
  EXPECT_EQ(nav().bakeCount(), settled + 1);
  // The first change is baked in by the query after it; the rest wait for the next frame.
  EXPECT_EQ(seen, (std::vector<NavStatus>{NavStatus::Complete, NavStatus::Partial, NavStatus::Partial}));

  // The test makes no query of its own here. The walking agent's step asks the mesh, and that is
  // enough to bake the waiting changes.
  engine.Frame();
  EXPECT_EQ(nav().bakeCount(), settled + 2) << "all the later changes in one bake";
  engine.Frame(5);
  EXPECT_EQ(nav().bakeCount(), settled + 2);
}

// A still obstacle whose box comes out a bit different each frame (its rotation worked out afresh)
// is no change; one moved by a centimetre is.
TEST_F(NavSystemTest, AnObstacleStillButForRoundingIsNotBakedAgain) {
  NavMeshObstacle* obstacle = nullptr;
  engine.BuildScene("Nav", [&](Scene& s) {
    navtest::AddTiles(s, navtest::DioramaTiles());
    obstacle = navtest::AddObstacle(s, {5.5f, 0.5f, 8.5f}, {0.6f, 1.f, 1.2f});
    obstacle->transform().localRotation = glm::angleAxis(glm::radians(-90.f), glm::vec3(0, 1, 0));
  });
  engine.Frame();
  (void)PathStatus(nav(), kWest, kEast);
  const auto settled = nav().bakeCount();
  // Each nudge starts from this saved rotation, so the rounding errors cannot add up into a real
  // turn over the ten frames.
  const glm::quat turned = obstacle->transform().localRotation;
  for (int i = 0; i < 10; ++i) {
    glm::quat q = turned;
    // Moves y to the neighbouring float, downwards on even passes and upwards on odd ones. The
    // position below gets the same treatment; near 5.5 neighbouring floats are about 0.0000005
    // apart.
    q.y = std::nextafter(q.y, i % 2 ? 1.f : -1.f);
    obstacle->transform().localRotation = q;
    obstacle->transform().localPosition.x = std::nextafter(5.5f, i % 2 ? 6.f : 5.f);
    // A frame followed by a query gives the system a chance to bake on every pass. Without the
    // query an unchanged count would prove little, as bakes wait for someone to ask.
    engine.Frame();
    (void)PathStatus(nav(), kWest, kEast);
  }
  EXPECT_EQ(nav().bakeCount(), settled) << "rounding alone re-baked the mesh";
  obstacle->transform().localPosition.x += 0.01f;
  engine.Frame();
  (void)PathStatus(nav(), kWest, kEast);
  EXPECT_EQ(nav().bakeCount(), settled + 1) << "a centimetre's move was not baked";
  // A turn of a degree swings the obstacle's ends by a centimetre: a change like any other.
  obstacle->transform().localRotation = glm::angleAxis(glm::radians(-89.f), glm::vec3(0, 1, 0));
  // The long side is 1.2, so its ends are 0.6 from the centre, and 0.6 times the sine of one
  // degree is about 0.0105.
  engine.Frame();
  (void)PathStatus(nav(), kWest, kEast);
  EXPECT_EQ(nav().bakeCount(), settled + 2) << "a degree's turn was not baked";
}

// Three frames without an agent or a query leave the count at 0. The first query then bakes on the
// spot and answers from the fresh mesh, with no further frame needed.
TEST_F(NavSystemTest, ChangesAreBakedOnlyWhenSomethingAsks) {
  engine.BuildScene("Nav", [&](Scene& s) { navtest::AddTiles(s, navtest::DioramaTiles()); });
  engine.Frame(3);
  EXPECT_EQ(nav().bakeCount(), 0u) << "no agent, no query: no bake";
  EXPECT_EQ(PathStatus(nav(), kWest, kEast), NavStatus::Complete);
  EXPECT_EQ(nav().bakeCount(), 1u);
}

// Changes the bridge tile through its transform and its component and never calls MarkDirty. A
// frame is stepped between each change and its query because the earlier query may already have
// used that frame's bake.
TEST_F(NavSystemTest, MovingOrTurningOffASourceIsNoticedWithoutBeingTold) {
  GameObject* bridge = nullptr;
  engine.BuildScene("Nav", [&](Scene& s) {
    for (const Tile& t : navtest::DioramaTiles())
      if (GameObject* go = navtest::AddTile(s, t); t.x == 5 && t.z == 8) bridge = go;
  });
  EXPECT_EQ(PathStatus(nav(), kWest, kEast), NavStatus::Complete);
  // The middle bridge tile slides away along the gap: the bridge is broken.
  bridge->transform().localPosition.z -= 3.f;
  engine.Frame();
  EXPECT_EQ(PathStatus(nav(), kWest, kEast), NavStatus::Partial);
  bridge->transform().localPosition.z += 3.f;
  engine.Frame();
  EXPECT_EQ(PathStatus(nav(), kWest, kEast), NavStatus::Complete);
  // Disables only the component. The object stays active and in place, so this covers a different
  // way of losing the floor than the move above.
  bridge->GetComponent<NavMeshSurfaceBox>()->SetEnabled(false);
  engine.Frame();
  EXPECT_EQ(PathStatus(nav(), kWest, kEast), NavStatus::Partial);
}

// Runs one crate through a sequence of states. The steps share that crate and build on one
// another, so reordering them changes what is being tested.
TEST_F(NavSystemTest, ObstacleCarvesWhileEnabledAndCarving) {
  NavMeshObstacle* crate = nullptr;
  engine.BuildScene("Nav", [&](Scene& s) {
    navtest::AddTiles(s, navtest::DioramaTiles());
    crate = navtest::AddObstacle(s, {5.5f, 0.5f, 8.5f}, {0.6f, 1.f, 1.2f});
  });
  struct Step {
    const char* what;
    std::function<void()> change;
    NavStatus status;
  } steps[] = {
      {"enabled", [] {}, NavStatus::Partial},
      {"carve off", [&] { crate->carve = false; }, NavStatus::Complete},
      {"carve on", [&] { crate->carve = true; }, NavStatus::Partial},
      {"disabled", [&] { crate->SetEnabled(false); }, NavStatus::Complete},
      {"enabled again", [&] { crate->SetEnabled(true); }, NavStatus::Partial},
      {"moved off the bridge",
       [&] {
         // Still enabled and carving, but away from the route, so only its position can explain
         // the Complete result.
         crate->transform().localPosition = {1.5f, 0.5f, 5.f};
       },
       NavStatus::Complete},
      {"object switched off",
       [&] {
         // Put back on the bridge first. Otherwise the path would be Complete anyway and switching
         // the object off would prove nothing.
         crate->transform().localPosition = {5.5f, 0.5f, 8.5f};
         crate->gameObject().SetActive(false);
       },
       NavStatus::Complete},
      {"destroyed while blocking",
       [&] {
         // Made active again so that it would block the bridge if it were not destroyed. The crate
         // pointer must not be used after this step, so it has to stay last.
         crate->gameObject().SetActive(true);
         Destroy(crate->gameObject());
       },
       NavStatus::Complete},
  };
  for (const Step& s : steps) {
    s.change();
    engine.Frame();
    EXPECT_EQ(PathStatus(nav(), kWest, kEast), s.status) << s.what;
  }
}

// No scene is built here, so the boxes come from the providers alone: one that throws, one that
// supplies the diorama and one that queries the mesh in the middle of collecting.
TEST_F(NavSystemTest, ProvidersFeedTheBakeAndAFailingOneIsLoggedNotFatal) {
  LogCapture log;
  const int broken = nav().AddSourceProvider([](std::vector<NavBox>&) { throw std::runtime_error("collider gone"); });
  const int diorama = nav().AddSourceProvider([](std::vector<NavBox>& out) {
    for (const NavBox& b : navtest::DioramaBoxes()) out.push_back(b);
  });
  // One that asks the mesh while being asked for boxes gets an answer, not a bake inside the bake.
  const int nosy = nav().AddSourceProvider([this](std::vector<NavBox>&) {
    // The result is ignored. What matters is that the call returns and that bakeCount is still 1
    // below.
    glm::vec3 out;
    (void)nav().SamplePosition(kWest, 1.f, out);
  });
  EXPECT_EQ(PathStatus(nav(), kWest, kEast), NavStatus::Complete);
  EXPECT_EQ(nav().bakeCount(), 1u);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "collider gone"));
  // One solid per tile: the provider that threw added nothing and did not cost the others their
  // boxes.
  EXPECT_EQ(nav().bakedSolids().size(), navtest::DioramaTiles().size());

  // With the providers gone there are no sources left, so the next bake has to replace the old
  // mesh with an empty one rather than keep it.
  for (int key : {broken, diorama, nosy}) nav().RemoveProvider(key);
  engine.Frame();
  EXPECT_EQ(PathStatus(nav(), kWest, kEast), NavStatus::Failed);
  EXPECT_TRUE(nav().mesh().empty());
}

TEST_F(NavSystemTest, LevelWithNoFloorRunsAndEveryQueryFailsQuietly) {
  LogCapture log;
  NavMeshAgent* agent = nullptr;
  engine.BuildScene("Nav", [&](Scene& s) {
    // An obstacle only takes floor away, so alone it leaves the mesh empty.
    navtest::AddObstacle(s, {1.f, 0.5f, 1.f}, {1.f, 1.f, 1.f});
    agent = navtest::AddAgent(s, {1.f, 0.f, 1.f});
  });
  engine.Frame(30);
  EXPECT_TRUE(nav().mesh().empty());
  EXPECT_FALSE(agent->isOnNavMesh());
  EXPECT_FALSE(agent->SetDestination({3.f, 0.f, 3.f}));
  EXPECT_FALSE(agent->hasPath());
  EXPECT_EQ(agent->remainingDistance(), 0.f);
  EXPECT_EQ(agent->desiredVelocity(), glm::vec3(0.f));
  // Compared exactly: an agent without a mesh must be neither moved nor snapped elsewhere.
  EXPECT_EQ(agent->transform().position(), glm::vec3(1.f, 0.f, 1.f));
  EXPECT_EQ(PathStatus(nav(), {1.f, 0.f, 1.f}, {3.f, 0.f, 3.f}), NavStatus::Failed);
  glm::vec3 out;
  EXPECT_FALSE(nav().SamplePosition({1.f, 0.f, 1.f}, 5.f, out));
  engine.Frame(30);
  int warnings = 0;
  // The capture spans both runs of 30 frames and the failed queries between them, so a warning
  // repeated per frame would far exceed the limit.
  for (const LogLine& line : log.lines) {
    EXPECT_NE(line.level, LogLevel::Error) << line.text;
    warnings += line.level == LogLevel::Warning;
  }
  EXPECT_LE(warnings, 1) << "one warning for the stranded agent, not one a frame";
}

// Decodes fields into each component through its registered type, then encodes it again and
// compares. All three components go on one object, and only the fields listed in a case are
// checked.
TEST_F(NavSystemTest, NavComponentsLoadFromSceneData) {
  Scene& scene = engine.NewScene();
  GameObject* go = scene.CreateObject("Hero");
  struct Case {
    const char* type;
    Json fields;
  } cases[] = {
      {"NavMeshAgent",
       {{"speed", 2.f},
        {"acceleration", 4.f},
        {"angularSpeed", 90.f},
        {"stoppingDistance", 0.3f},
        {"updatePosition", false},
        {"updateRotation", false},
        {"isStopped", true}}},
      {"NavMeshObstacle", {{"center", {0.f, 0.5f, 0.f}}, {"size", {1.f, 2.f, 1.f}}, {"carve", false}}},
      {"NavMeshSurfaceBox", {{"center", {0.f, -0.1f, 0.f}}, {"size", {1.f, 0.2f, 1.f}}}},
  };
  for (const Case& c : cases) {
    const TypeInfo* type = TypeRegistry::Find(c.type);
    ASSERT_NE(type, nullptr) << c.type;
    Component* comp = go->AddComponent(*type);
    std::vector<LoadIssue> issues;
    DecodeContext ctx;
    ctx.issues = &issues;
    // fromComponent turns the Component pointer into the object pointer that the type's decode and
    // encode functions expect.
    type->DecodeObject(type->fromComponent(comp), c.fields, ctx);
    EXPECT_TRUE(issues.empty()) << c.type << ": " << (issues.empty() ? "" : issues[0].ToString());
    for (auto it = c.fields.begin(); it != c.fields.end(); ++it)
      EXPECT_EQ(type->EncodeObject(type->fromComponent(comp))[it.key()], it.value()) << c.type << "." << it.key();
  }
}

}  // namespace
}  // namespace hp
