// What the frame looks up without searching: the lists of live components kept between changes
// of the world, the main camera, and transforms' kept world matrices.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/view/camera.h"
#include "tests/support/test_engine.h"

namespace hp {
namespace {

// Empty on purpose of the lookups: the type is used by these tests alone, so the expected lists
// hold exactly what a test added.
class LookupMarker : public Behaviour {};
HP_COMPONENT(LookupMarker);

// Passing false leaves out components that are not live. The order of the result matters, since
// the tests compare whole vectors.
std::vector<Component*> LiveLookupMarkers(World& world) {
  return world.FindComponents(TypeRegistry::Get<LookupMarker>(), false);
}

// Every way a component comes or goes shows in the next lookup.
TEST(WorldLookups, TheLiveListFollowsEveryChangeOfTheWorld) {
  test::TestEngine engine;
  Scene& scene = engine.NewScene();
  World& world = engine.engine->world();
  GameObject* level = scene.CreateObject("Level");
  // Placed under Level so that A can later be switched off through its parent while its own flag
  // stays on.
  GameObject* a = scene.CreateObject("A", level);
  auto* ma = a->AddComponent<LookupMarker>();
  EXPECT_EQ(LiveLookupMarkers(world), std::vector<Component*>{ma});

  GameObject* b = scene.CreateObject("B");
  auto* mb = b->AddComponent<LookupMarker>();
  EXPECT_EQ(LiveLookupMarkers(world), (std::vector<Component*>{ma, mb})) << "in the order of the objects";

  level->SetActive(false);
  EXPECT_EQ(LiveLookupMarkers(world), std::vector<Component*>{mb}) << "a parent switched off";
  EXPECT_EQ(world.FindComponents(TypeRegistry::Get<LookupMarker>(), true), (std::vector<Component*>{ma, mb}));
  // Level is still off, so A becomes live again only because its new parent is active. Its marker
  // keeps its place ahead of B's, although A is now B's child.
  a->SetParent(b);
  EXPECT_EQ(LiveLookupMarkers(world), (std::vector<Component*>{ma, mb})) << "moved out from under it";
  level->SetActive(true);

  // Destroy only marks the component; the frame that follows completes the removal, so the lookup
  // comes after it.
  world.Destroy(*mb);
  engine.Frame();
  EXPECT_EQ(LiveLookupMarkers(world), std::vector<Component*>{ma}) << "a destroyed component";
  // A has been B's child since the move above, so destroying B must remove A's marker too.
  world.Destroy(*b);
  engine.Frame();
  EXPECT_TRUE(LiveLookupMarkers(world).empty()) << "a destroyed parent takes its children";

  GameObject* c = scene.CreateObject("C");
  auto* mc = c->AddComponent<LookupMarker>();
  // Without this call C would go with the old scene when NewScene replaces it.
  DontDestroyOnLoad(*c);
  engine.NewScene("Next");
  EXPECT_EQ(LiveLookupMarkers(world), std::vector<Component*>{mc}) << "a persistent object outlives the scene";
}

// The list that takes in switched-off objects is kept across switching on and off, and follows
// every coming and going.
TEST(WorldLookups, TheListWithTheInactiveOnesFollowsComingsAndGoings) {
  test::TestEngine engine;
  Scene& scene = engine.NewScene();
  World& world = engine.engine->world();
  auto all = [&] { return world.FindComponents(TypeRegistry::Get<LookupMarker>(), true); };
  GameObject* a = scene.CreateObject("A");
  auto* ma = a->AddComponent<LookupMarker>();
  GameObject* b = scene.CreateObject("B");
  // Switched off before the marker is added, so the component never was live when it entered the
  // list.
  b->SetActive(false);
  auto* mb = b->AddComponent<LookupMarker>();
  EXPECT_EQ(all(), (std::vector<Component*>{ma, mb})) << "a component on a switched-off object";

  // A is switched off, its marker disabled and A moved under B, while B is switched on. The full
  // list must stay the same through all four changes, and the live list must end up with B's
  // marker alone.
  a->SetActive(false);
  b->SetActive(true);
  ma->SetEnabled(false);
  a->SetParent(b);
  EXPECT_EQ(all(), (std::vector<Component*>{ma, mb})) << "switched, disabled and moved, all still there";
  EXPECT_EQ(LiveLookupMarkers(world), std::vector<Component*>{mb});

  // A new component must join the full list even though its parent is inactive and the live list
  // does not change.
  GameObject* c = scene.CreateObject("C", a);
  auto* mc = c->AddComponent<LookupMarker>();
  EXPECT_EQ(all(), (std::vector<Component*>{ma, mb, mc})) << "one added under a switched-off parent";
  // Removes the component only. B itself stays, and with it A and C below it.
  world.Destroy(*mb);
  engine.Frame();
  EXPECT_EQ(all(), (std::vector<Component*>{ma, mc})) << "a destroyed component";
  world.Destroy(*a);
  engine.Frame();
  EXPECT_TRUE(all().empty()) << "a destroyed object takes what is below it";

  GameObject* d = scene.CreateObject("D");
  auto* md = d->AddComponent<LookupMarker>();
  // A marker on an ordinary object, there to be dropped with the scene, so that the result shows a
  // choice and not merely a list left untouched.
  scene.CreateObject("E")->AddComponent<LookupMarker>();
  DontDestroyOnLoad(*d);
  d->SetActive(false);
  engine.NewScene("Next");
  EXPECT_EQ(all(), std::vector<Component*>{md}) << "only the persistent one outlives the scene";
}

// A behaviour that switches another object on as it is destroyed.
class LookupWakesOneAsItGoes : public Behaviour {
 public:
  // A Ref, so the test in OnDestroy fails quietly when the other object has already gone, as can
  // happen when a whole scene is taken down.
  Ref<GameObject> wakes;
  void OnDestroy() override {
    if (wakes) wakes->SetActive(true);
  }
};
HP_COMPONENT(LookupWakesOneAsItGoes);

// Lists that were up to date when objects went keep the rest, in order, whatever else the
// goers' hooks changed on their way out.
TEST(WorldLookups, KeptListsLoseExactlyWhatWasDestroyed) {
  test::TestEngine engine;
  Scene& scene = engine.NewScene();
  World& world = engine.engine->world();
  auto all = [&] { return world.FindComponents(TypeRegistry::Get<LookupMarker>(), true); };
  // m[i] is the marker on o[i]; the two vectors must be filled together.
  std::vector<LookupMarker*> m;
  std::vector<GameObject*> o;
  for (int i = 0; i < 5; ++i) {
    o.push_back(scene.CreateObject("M" + std::to_string(i)));
    m.push_back(o.back()->AddComponent<LookupMarker>());
  }
  GameObject* child = scene.CreateObject("Child", o[1]);
  auto* mchild = child->AddComponent<LookupMarker>();
  o[4]->SetActive(false);
  // These two lookups also bring both kept lists up to date before anything is destroyed. Without
  // them the later lookups could build new lists, and the removal from kept ones would go
  // untested.
  ASSERT_EQ(LiveLookupMarkers(world), (std::vector<Component*>{m[0], m[1], m[2], m[3], mchild}));
  ASSERT_EQ(all(), (std::vector<Component*>{m[0], m[1], m[2], m[3], m[4], mchild}));
  // Two objects go in the same frame, taking m[1], mchild and m[2] from the middle and the end of
  // the lists. The live list is left with 0 and 3, and the full list also has the sleeping 4.
  world.Destroy(*o[1]);  // and the child with it
  world.Destroy(*o[2]);
  engine.Frame();
  EXPECT_EQ(LiveLookupMarkers(world), (std::vector<Component*>{m[0], m[3]}));
  EXPECT_EQ(all(), (std::vector<Component*>{m[0], m[3], m[4]}));

  // A goer's last hook switches a sleeping object on: the live list takes it in.
  o[3]->AddComponent<LookupWakesOneAsItGoes>()->wakes = o[4];
  // Adding a component of another type leaves both lists of markers as they were, and asking again
  // keeps them up to date for the next step.
  ASSERT_EQ(LiveLookupMarkers(world), (std::vector<Component*>{m[0], m[3]}));
  ASSERT_EQ(all(), (std::vector<Component*>{m[0], m[3], m[4]}));
  // In one frame m[3] leaves and its object's hook wakes o[4]. The live list must both lose and
  // gain an entry, going from 0, 3 to 0, 4, while the full list only loses one.
  world.Destroy(*o[3]);
  engine.Frame();
  EXPECT_EQ(LiveLookupMarkers(world), (std::vector<Component*>{m[0], m[4]}));
  EXPECT_EQ(all(), (std::vector<Component*>{m[0], m[4]}));
}

// A behaviour that switches things off while the frame walks the kept list does not disturb
// the copy FindComponents gave it.
class LookupSwitchesOthersOff : public Behaviour {
 public:
  int seen = 0;
  void Update() override {
    // The returned vector lives until the loop ends, so switching an object off inside it cannot
    // shorten the sequence being walked.
    for (Component* c : gameObject().world().FindComponents(TypeRegistry::Get<LookupMarker>(), false)) {
      ++seen;
      c->gameObject().SetActive(false);
    }
  }
};
HP_COMPONENT(LookupSwitchesOthersOff);

TEST(WorldLookups, ACallerMayChangeTheWorldWhileWalkingItsCopy) {
  test::TestEngine engine;
  Scene& scene = engine.NewScene();
  // Five markers, none of them on S, so the behaviour does not switch itself off.
  for (int i = 0; i < 5; ++i) scene.CreateObject("M" + std::to_string(i))->AddComponent<LookupMarker>();
  auto* s = scene.CreateObject("S")->AddComponent<LookupSwitchesOthersOff>();
  engine.Frame(2);
  // The first update sees all five and switches them off; the second finds none. A lower count
  // would mean the walk was cut short, a higher one that inactive markers were still listed.
  EXPECT_EQ(s->seen, 5);
  EXPECT_TRUE(LiveLookupMarkers(engine.engine->world()).empty());
}

TEST(WorldLookups, TheMainCameraFollowsTagsEnablingAndObjectsSwitchedOff) {
  test::TestEngine engine;
  Scene& scene = engine.NewScene();
  GameObject* first = scene.CreateObject("First");
  auto* any = first->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), any) << "the first live camera, without a tagged one";
  GameObject* tagged = scene.CreateObject("Tagged");
  auto* main = tagged->AddComponent<Camera>();
  // The tag is a plain field and no setter is called, so the lookup has to notice the new value by
  // itself.
  tagged->tag = "MainCamera";
  EXPECT_EQ(Camera::main(), main) << "a tag set after the camera was made";
  // Disabling the component and switching off its object are tried separately, because either one
  // alone must take the camera out of the running.
  main->SetEnabled(false);
  EXPECT_EQ(Camera::main(), any);
  main->SetEnabled(true);
  tagged->SetActive(false);
  EXPECT_EQ(Camera::main(), any);
  // Both objects are now off, so there is no live camera to fall back on and the result is null.
  first->SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
  tagged->SetActive(true);
  EXPECT_EQ(Camera::main(), main);
}

// The reference for the kept matrix: it multiplies the local matrices from the transform up to the
// root, each parent on the left, giving root * mid * leaf. It must not call WorldMatrix, or a
// stale value would be compared with itself.
glm::mat4 WorldMatrixFromScratch(const Transform& t) {
  glm::mat4 m = t.LocalMatrix();
  for (Transform* p = t.parent(); p; p = p->parent()) m = p->LocalMatrix() * m;
  return m;
}

// The first index of a glm matrix is the column. A small tolerance is allowed because the two ways
// of computing may round differently.
void ExpectSameMatrix(const glm::mat4& a, const glm::mat4& b, const char* what) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(a[c][r], b[c][r], 1e-5f) << what << " [" << c << "][" << r << "]";
}

// The kept matrix is never stale: a write to any level of the hierarchy, in any form, shows.
TEST(TransformWorldMatrix, FollowsWritesAnywhereAboveAndMovesOnlyOnRealChanges) {
  test::TestEngine engine;
  Scene& scene = engine.NewScene();
  GameObject* root = scene.CreateObject("Root");
  GameObject* mid = scene.CreateObject("Mid", root);
  GameObject* leaf = scene.CreateObject("Leaf", mid);
  // Refers to the leaf's transform throughout, also after the leaf has been moved to another
  // parent.
  Transform& t = leaf->transform();
  leaf->transform().localPosition = {1.f, 0.f, 0.f};
  ExpectSameMatrix(t.WorldMatrix(), WorldMatrixFromScratch(t), "at first");

  // The steps run in this order and build on each other: the scale is applied to an already
  // rotated root, and the last step moves the leaf back under mid.
  struct Step {
    const char* what;
    std::function<void()> write;
  } steps[] = {
      {"a parent's field", [&] { mid->transform().localPosition.y = 2.f; }},
      {"a grandparent's rotation",
       [&] { root->transform().localRotation = glm::angleAxis(0.7f, glm::vec3(0.f, 1.f, 0.f)); }},
      {"a grandparent's scale", [&] { root->transform().localScale = glm::vec3(2.f); }},
      {"its own world position",
       [&] {
         t.SetPosition({4.f, 5.f, 6.f});
       }},
      {"a new parent", [&] { leaf->SetParent(root); }},
      {"a new parent, local values kept", [&] { leaf->SetParent(mid, false); }},
  };
  for (const Step& step : steps) {
    // Only a difference in the version is checked, not its size or direction, so a single write
    // may raise it by more than one.
    const std::uint32_t before = t.worldVersion();
    step.write();
    ExpectSameMatrix(t.WorldMatrix(), WorldMatrixFromScratch(t), step.what);
    EXPECT_NE(t.worldVersion(), before) << step.what;
  }
  const std::uint32_t still = t.worldVersion();
  // Writes through the plain fields with equal values. The version may change only if a value
  // does, so the transform has to compare values and cannot count writes.
  t.localPosition = glm::vec3(t.localPosition);
  mid->transform().localRotation = glm::quat(mid->transform().localRotation);
  EXPECT_EQ(t.worldVersion(), still) << "the same values written again are no move";
  // The fourth column of the world matrix holds the translation, and position() must agree with it
  // exactly.
  EXPECT_EQ(t.position(), glm::vec3(t.WorldMatrix()[3]));
}

}  // namespace
}  // namespace hp
