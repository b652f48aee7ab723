// Hook order, activation, destruction, handles and persistence of scene objects.
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "tests/support/test_engine.h"

namespace hp {
namespace {

// One list shared by all the loggers, built on first use. It outlives each test's engine, so the
// fixture empties it before every test.
std::vector<std::string>& Journal() {
  static std::vector<std::string> j;
  return j;
}

// Writes every hook it receives into the journal, prefixed by its object's name.
class HookLogger : public Behaviour {
 public:
  void OnCreate() override { Note("OnCreate"); }
  void OnEnable() override { Note("OnEnable"); }
  void OnDisable() override { Note("OnDisable"); }
  void Start() override { Note("Start"); }
  void Update() override {
    // Off by default, so that tests comparing the whole journal see only the one-time hooks.
    if (logFrames) Note("Update");
  }
  void LateUpdate() override {
    if (logFrames) Note("LateUpdate");
  }
  void OnDestroy() override { Note("OnDestroy"); }
  // The name is read when the hook runs, giving entries such as "A.Start".
  void Note(const std::string& hook) { Journal().push_back(gameObject().name + "." + hook); }
  bool logFrames = false;
  static void Describe(ClassInfo<HookLogger>& c) { c.Field("logFrames", &HookLogger::logFrames); }
};
HP_COMPONENT(HookLogger);

// Disables another object in its OnCreate, as a level set-up does with level roots.
class Disabler : public Behaviour {
 public:
  Ref<GameObject> target;
  void OnCreate() override {
    if (target) target->SetActive(false);
  }
};
HP_COMPONENT(Disabler);

// Counts the frames in which its Update ran, which tells whether the object was live, enabled and
// already started.
class Counter : public Behaviour {
 public:
  int updates = 0;
  void Update() override { ++updates; }
};
HP_COMPONENT(Counter);

struct Lifecycle : ::testing::Test {
  void SetUp() override { Journal().clear(); }
  test::TestEngine engine;
};

TEST_F(Lifecycle, SceneLoadRunsEveryOnCreateBeforeAnyOnEnableThenStartThenUpdate) {
  engine.BuildScene("S", [](Scene& s) {
    for (const char* n : {"A", "B"}) {
      auto* l = s.CreateObject(n)->AddComponent<HookLogger>();
      l->logFrames = true;
    }
  });
  // Two objects are needed to see this order. Bringing each one up in turn would give A.OnCreate,
  // A.OnEnable, B.OnCreate, B.OnEnable instead.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"A.OnCreate", "B.OnCreate", "A.OnEnable", "B.OnEnable"}));
  Journal().clear();
  engine.Frame();
  EXPECT_EQ(Journal(),
            (std::vector<std::string>{"A.Start", "B.Start", "A.Update", "B.Update", "A.LateUpdate", "B.LateUpdate"}));
}

// Setup is created before Level, so its OnCreate comes first and switches Level off before Level's
// turn. The order of the two CreateObject calls matters here.
TEST_F(Lifecycle, ObjectSwitchedOffDuringOnCreateGetsNoHooksUntilSwitchedOn) {
  GameObject* level = nullptr;
  engine.BuildScene("S", [&](Scene& s) {
    GameObject* setup = s.CreateObject("Setup");
    level = s.CreateObject("Level");
    level->AddComponent<HookLogger>();
    setup->AddComponent<Disabler>()->target = level;
  });
  engine.Frame();
  EXPECT_TRUE(Journal().empty());
  level->SetActive(true);
  // Switching on delivers the hooks that were held back within the SetActive call itself. Only
  // Start is left for the next frame.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"Level.OnCreate", "Level.OnEnable"}));
  engine.Frame();
  EXPECT_EQ(Journal().back(), "Level.Start");
}

TEST_F(Lifecycle, StartWaitsForTheNextFrameAndRunsOnlyOnce) {
  Scene& s = engine.NewScene();
  engine.Frame();
  auto* c = s.CreateObject("Late")->AddComponent<Counter>();
  EXPECT_EQ(c->updates, 0);
  // Three frames give three updates, so the first Update comes in the same frame as Start.
  engine.Frame(3);
  EXPECT_EQ(c->updates, 3);
  c->SetEnabled(false);
  engine.Frame(2);
  EXPECT_EQ(c->updates, 3);
  // Counting resumes where it stopped: the two disabled frames add nothing, and the next one takes
  // it from 3 to 4.
  c->SetEnabled(true);
  engine.Frame();
  EXPECT_EQ(c->updates, 4);
}

TEST_F(Lifecycle, DisablingAParentDisablesChildrenAndKeepsTheirOwnFlags) {
  Scene& s = engine.NewScene();
  GameObject* parent = s.CreateObject("P");
  GameObject* child = s.CreateObject("C", parent);
  child->AddComponent<HookLogger>();
  // Drops the entries made while the object was set up, leaving only what SetActive causes.
  Journal().clear();
  parent->SetActive(false);
  EXPECT_EQ(Journal(), std::vector<std::string>{"C.OnDisable"});
  // The child's own flag stays true while its parent holds it inactive. That flag is what brings
  // it back when the parent returns.
  EXPECT_TRUE(child->activeSelf());
  EXPECT_FALSE(child->activeInHierarchy());
  Journal().clear();
  parent->SetActive(true);
  EXPECT_EQ(Journal(), std::vector<std::string>{"C.OnEnable"});
}

// Only the parent is destroyed, yet the reference to the child's component must read null too: the
// whole subtree goes.
TEST_F(Lifecycle, DestroyTakesEffectAtTheEndOfTheFrameAndRefsReadNull) {
  Scene& s = engine.NewScene();
  GameObject* go = s.CreateObject("Doomed");
  GameObject* child = s.CreateObject("Child", go);
  auto* c = child->AddComponent<Counter>();
  Ref<GameObject> ref = go;
  Ref<Counter> cref = c;
  engine.Frame();
  Destroy(*go);
  EXPECT_TRUE(ref);  // still there for the rest of this frame
  engine.Frame();
  EXPECT_FALSE(ref);
  EXPECT_FALSE(cref);
  EXPECT_EQ(engine.world().FindPath("/Doomed"), nullptr);
}

// An object destroyed by a hook in the middle of the Update walk still finishes that frame, and
// objects made during the walk are not updated before their Start.
class Spawner : public Behaviour {
 public:
  Ref<GameObject> victim;
  Counter* spawned = nullptr;
  void Update() override {
    // The reference still holds during the frame of the call and reads null in the next, so
    // Destroy is called once.
    if (victim) Destroy(*victim);
    // Adds an object while the walk over the updates is in progress, which must not upset it.
    if (!spawned) spawned = gameObject().scene()->CreateObject("Spawned")->AddComponent<Counter>();
  }
};
HP_COMPONENT(Spawner);

TEST_F(Lifecycle, DestroyingAndCreatingDuringUpdateIsSafe) {
  Scene& s = engine.NewScene();
  auto* victim = s.CreateObject("Victim")->AddComponent<Counter>();
  auto* spawner = s.CreateObject("Spawner")->AddComponent<Spawner>();
  spawner->victim = &victim->gameObject();
  // Comes after the spawner in update order, so its count of 1 shows that the walk went on past
  // both the destruction and the creation.
  auto* after = s.CreateObject("After")->AddComponent<Counter>();
  engine.Frame();
  EXPECT_EQ(after->updates, 1);
  ASSERT_NE(spawner->spawned, nullptr);
  // Created during this frame's updates, it has not had its Start yet, so its first Update falls
  // in the next frame.
  EXPECT_EQ(spawner->spawned->updates, 0);
  engine.Frame();
  EXPECT_EQ(spawner->spawned->updates, 1);
  EXPECT_FALSE(spawner->victim);
}

// The parent is moved, turned and scaled, so the child's local position has to be recomputed to
// hold its place. Were (1, 2, 3) simply kept as local, the scale of 2 would lift its world y from
// 2 to 4.
TEST_F(Lifecycle, ReparentingKeepsTheWorldPose) {
  Scene& s = engine.NewScene();
  GameObject* a = s.CreateObject("A");
  a->transform().localPosition = {10, 0, 0};
  a->transform().SetEulerAngles({0, 90, 0});
  a->transform().localScale = glm::vec3(2.f);
  GameObject* b = s.CreateObject("B");
  b->transform().localPosition = {1, 2, 3};
  glm::vec3 before = b->transform().position();
  b->SetParent(a);
  EXPECT_TRUE(glm::all(glm::epsilonEqual(b->transform().position(), before, 1e-4f)));
  EXPECT_FALSE(glm::all(glm::epsilonEqual(b->transform().localPosition, before, 1e-4f)));
  // The parent has no parent of its own, so this is a move of 5 in the world. The child follows
  // from y = 2 to 7, and must stay at 7 once detached.
  a->transform().localPosition += glm::vec3(0, 5, 0);
  EXPECT_NEAR(b->transform().position().y, before.y + 5, 1e-4f);
  b->SetParent(nullptr);
  EXPECT_NEAR(b->transform().position().y, before.y + 5, 1e-4f);
  // An object under itself would make the hierarchy a loop, so the call is refused with an
  // exception.
  EXPECT_THROW(a->SetParent(a), std::invalid_argument);
}

TEST_F(Lifecycle, FindByTagSeesActiveObjectsOnlyAndFindByTypeCanSeeInactive) {
  Scene& s = engine.NewScene();
  GameObject* hidden = s.CreateObject("Hidden");
  hidden->tag = "Player";
  hidden->AddComponent<Counter>();
  hidden->SetActive(false);
  EXPECT_EQ(engine.world().FindWithTag("Player"), nullptr);
  EXPECT_EQ(engine.world().FindObjectOfType<Counter>(), nullptr);
  // The argument true widens the search to inactive objects, which the default leaves out.
  EXPECT_NE(engine.world().FindObjectOfType<Counter>(true), nullptr);
  hidden->SetActive(true);
  EXPECT_EQ(engine.world().FindWithTag("Player"), hidden);
}

TEST_F(Lifecycle, PersistentObjectsSurviveASceneSwitchAndOthersAreDestroyed) {
  Scene& s = engine.NewScene("One");
  GameObject* keeper = s.CreateObject("Keeper");
  keeper->AddComponent<HookLogger>();
  // Never marked itself: it survives because its parent does.
  GameObject* child = s.CreateObject("Child", keeper);
  GameObject* local = s.CreateObject("Local");
  local->AddComponent<HookLogger>();
  DontDestroyOnLoad(*keeper);
  Ref<GameObject> keeperRef = keeper, childRef = child, localRef = local;
  // Clears the setup entries so the journal holds just the scene switch. The keeper has a logger
  // too, so its absence from the list below shows that it was not even disabled.
  Journal().clear();
  engine.NewScene("Two");
  EXPECT_EQ(Journal(), (std::vector<std::string>{"Local.OnDisable", "Local.OnDestroy"}));
  EXPECT_TRUE(keeperRef);
  EXPECT_TRUE(childRef);
  EXPECT_FALSE(localRef);
  // Comparing pointers shows that it is the same child, still under its parent, and not a fresh
  // copy.
  EXPECT_EQ(engine.world().FindPath("/Keeper/Child"), child);
}

}  // namespace
}  // namespace hp
