// Ray casts (closest hit, triggers only when asked, misses), world bounds of transformed
// colliders, colliders following their transforms and fields, and colliders read from scene data.
#include "platform/scene/scene_loader.h"
#include "tests/physics/physics_fixture.h"

namespace hp::physics_test {
namespace {

// Unit length, so a distance measured along it is a plain height difference. The two collider
// tests below cast from y = 10 and read a surface's height as 10 minus the distance.
constexpr glm::vec3 kDown{0.f, -1.f, 0.f};

struct PhysicsRaycast : PhysicsTest {
  // A row of unit boxes along +x, at x = 2 (solid), 4 (trigger) and 6 (solid).
  void BuildRow() {
    // Each box reaches 0.5 to either side of its centre, so the faces met from the origin lie at x
    // = 1.5, 3.5 and 5.5. The distances expected in the ray tests come from these.
    engine.BuildScene("S", [&](Scene& s) {
      AddBox(Make(s, "Near", {2.f, 0.f, 0.f}));
      AddBox(Make(s, "Zone", {4.f, 0.f, 0.f}), glm::vec3(1.f), true);
      AddBox(Make(s, "Far", {6.f, 0.f, 0.f}));
    });
  }
  // A hit without a collider reads as "(none)", so a wrong result fails as a text comparison
  // instead of going through a null pointer.
  static std::string Name(const RaycastHit& h) { return h.collider ? h.collider->gameObject().name : "(none)"; }
};

TEST_F(PhysicsRaycast, ReportsTheClosestHitWithPointNormalAndDistance) {
  BuildRow();
  RaycastHit hit;
  // The direction is two units long on purpose. The near face is at x = 1.5, and the distance must
  // be 1.5 in world units, not 0.75 counted in lengths of the direction.
  ASSERT_TRUE(Physics::Raycast({0.f, 0.f, 0.f}, {2.f, 0.f, 0.f}, 100.f, hit)) << "direction need not be unit";
  EXPECT_EQ(Name(hit), "Near");
  EXPECT_NEAR(hit.distance, 1.5f, 1e-4f);
  EXPECT_NEAR(hit.point.x, 1.5f, 1e-4f);
  EXPECT_NEAR(hit.normal.x, -1.f, 1e-4f);
  // From the other end the far box is the closest.
  ASSERT_TRUE(Physics::Raycast({9.f, 0.f, 0.f}, {-1.f, 0.f, 0.f}, 100.f, hit));
  // Far's outer face is at x = 6.5, which is 2.5 from the start at x = 9. Its normal is now +x,
  // since a normal points back towards the side the ray came from.
  EXPECT_EQ(Name(hit), "Far");
  EXPECT_NEAR(hit.distance, 2.5f, 1e-4f);
  EXPECT_NEAR(hit.normal.x, 1.f, 1e-4f);
}

TEST_F(PhysicsRaycast, PassesThroughTriggersUnlessAskedToHitThem) {
  BuildRow();
  RaycastHit hit;
  // Starting at x = 3, between Near and Zone, leaves the trigger as the first thing in the way.
  // Without the last argument the ray goes through it to Far.
  ASSERT_TRUE(Physics::Raycast({3.f, 0.f, 0.f}, {1.f, 0.f, 0.f}, 100.f, hit));
  EXPECT_EQ(Name(hit), "Far");
  // The same ray with triggers asked for stops at Zone's face, 3.5 - 3 = 0.5 away.
  ASSERT_TRUE(Physics::Raycast({3.f, 0.f, 0.f}, {1.f, 0.f, 0.f}, 100.f, hit, true));
  EXPECT_EQ(Name(hit), "Zone");
  EXPECT_NEAR(hit.distance, 0.5f, 1e-4f);

  std::vector<std::string> all;
  // The vectors are compared element by element, so this also fixes the order of the results:
  // nearest first.
  for (const RaycastHit& h : Physics::RaycastAll({0.f, 0.f, 0.f}, {1.f, 0.f, 0.f}, 100.f, true)) all.push_back(Name(h));
  EXPECT_EQ(all, (std::vector<std::string>{"Near", "Zone", "Far"}));
  all.clear();
  // Leaves out both the length and the trigger flag. The defaults must reach at least to Far at
  // 5.5 and skip Zone.
  for (const RaycastHit& h : Physics::RaycastAll({0.f, 0.f, 0.f}, {1.f, 0.f, 0.f})) all.push_back(Name(h));
  EXPECT_EQ(all, (std::vector<std::string>{"Near", "Far"}));
}

TEST_F(PhysicsRaycast, MissesReturnFalse) {
  BuildRow();
  struct Case {
    const char* what;
    glm::vec3 origin, direction;
    float maxDistance;
  };
  // Each case misses by a small margin or has a degenerate input. The box tops are at 0.5, so a
  // ray at 0.6 clears them; 1.4 ends just before the face at 1.5; from x = 3 a length of 2 ends at
  // x = 5, past the trigger but before Far's face at 5.5. A zero direction and a zero length must
  // count as plain misses.
  const Case cases[] = {
      {"pointing away", {0.f, 0.f, 0.f}, {-1.f, 0.f, 0.f}, 100.f},
      {"passing above", {0.f, 0.6f, 0.f}, {1.f, 0.f, 0.f}, 100.f},
      {"stopping short", {0.f, 0.f, 0.f}, {1.f, 0.f, 0.f}, 1.4f},
      {"no direction", {0.f, 0.f, 0.f}, {0.f, 0.f, 0.f}, 100.f},
      {"no length", {0.f, 0.f, 0.f}, {1.f, 0.f, 0.f}, 0.f},
      {"only a trigger in reach", {3.f, 0.f, 0.f}, {1.f, 0.f, 0.f}, 2.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Made anew for each case, so a collider found in it could only come from this very cast, not
    // from an earlier one.
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast(c.origin, c.direction, c.maxDistance, hit));
    EXPECT_EQ(hit.collider.get(), nullptr);
  }
}

struct PhysicsColliders : PhysicsTest {};

TEST_F(PhysicsColliders, FollowTheirObjectsAndParentsIncludingScale) {
  GameObject* parent = nullptr;
  GameObject* child = nullptr;
  engine.BuildScene("S", [&](Scene& s) {
    parent = Make(s, "Parent", {0.f, 0.f, 0.f});
    child = Make(s, "Child", {1.f, 0.f, 0.f}, parent);
    AddBox(child);
  });
  // Gives the height of the first surface below (x, 10, z), or -1 when nothing is there. No box in
  // this test has its top at -1, so the two answers cannot be confused.
  auto topUnder = [&](float x, float z) -> float {
    RaycastHit hit;
    return Physics::Raycast({x, 10.f, z}, kDown, 100.f, hit) ? 10.f - hit.distance : -1.f;
  };
  EXPECT_NEAR(topUnder(1.f, 0.f), 0.5f, 1e-4f);

  parent->transform().localPosition = {0.f, 0.f, 5.f};
  // This move is followed by frames, while the change of scale further down is queried with none
  // in between. Both ways have to show the new place.
  engine.Frame(2);
  EXPECT_EQ(topUnder(1.f, 0.f), -1.f) << "left its old place";
  EXPECT_NEAR(topUnder(1.f, 5.f), 0.5f, 1e-4f);

  // Scale reaches both the child's place and its size.
  parent->transform().localScale = glm::vec3(2.f);
  // The child's local x of 1 becomes 2 under the parent's scale, z stays at the parent's 5, and
  // the half height of 0.5 becomes 1.
  EXPECT_NEAR(topUnder(2.f, 5.f), 1.f, 1e-4f) << "queries see moves made since the last step";
  // The doubled box spans x = 1 to 3. At its old size it would end at 2.5 and this ray would miss.
  EXPECT_NEAR(topUnder(2.9f, 5.f), 1.f, 1e-4f);

  parent->transform().SetEulerAngles({0.f, 90.f, 0.f});  // the child swings from +x to -z
  engine.Frame();
  EXPECT_EQ(topUnder(2.f, 5.f), -1.f);
  // Local (1, 0, 0) scaled by 2 and turned a quarter about y is (0, 0, -2); added to the parent's
  // (0, 0, 5) it gives z = 3.
  EXPECT_NEAR(topUnder(0.f, 3.f), 1.f, 1e-4f);

  // Only the parent is switched, yet the child's collider must go and come back with it. No frame
  // runs between the switch and the query, either way.
  parent->SetActive(false);
  EXPECT_EQ(topUnder(0.f, 3.f), -1.f);
  parent->SetActive(true);
  EXPECT_NEAR(topUnder(0.f, 3.f), 1.f, 1e-4f);

  // Moved to another parent, it follows that one.
  GameObject* other = Make(*engine.world().activeScene(), "Other", {20.f, 0.f, 0.f});
  // The child keeps its local (1, 0, 0), so it lands at x = 20 + 1 = 21. It also loses the old
  // parent's scale, which brings its top back to 0.5.
  child->SetParent(other, false);
  engine.Frame();
  EXPECT_EQ(topUnder(0.f, 3.f), -1.f);
  EXPECT_NEAR(topUnder(21.f, 0.f), 0.5f, 1e-4f);
}

TEST_F(PhysicsColliders, FieldChangesReachTheWorld) {
  BoxCollider* box = nullptr;
  engine.BuildScene("S", [&](Scene& s) { box = AddBox(Make(s, "Box", {0.f, 0.f, 0.f})); });
  auto topAt = [&](float x) -> float {
    RaycastHit hit;
    return Physics::Raycast({x, 10.f, 0.f}, kDown, 100.f, hit) ? 10.f - hit.distance : -1.f;
  };
  // No frame runs anywhere in this test, so each field written has to be seen by the very next
  // query. The new box reaches x = 2 and y = 1, where the unit box ended at 0.5.
  box->size = {4.f, 2.f, 1.f};
  EXPECT_NEAR(topAt(1.9f), 1.f, 1e-4f);
  // The centre is an offset in the object's space: 1 up plus the half height of 1 puts the top at
  // 2.
  box->center = {0.f, 1.f, 0.f};
  EXPECT_NEAR(topAt(0.f), 2.f, 1e-4f);
  box->isTrigger = true;
  EXPECT_EQ(topAt(0.f), -1.f);
  box->isTrigger = false;
  EXPECT_NEAR(topAt(0.f), 2.f, 1e-4f);
  // Swapped for a sphere of another class on the same object.
  box->SetEnabled(false);
  // The disabled box is still on the object. If it still counted, the ray would stop at its top,
  // 2, before reaching the sphere's at 1.5.
  AddSphere(&box->gameObject(), 1.5f);
  EXPECT_NEAR(topAt(0.f), 1.5f, 1e-4f);
}

TEST(PhysicsBounds, TransformedShapesGiveTheirWorldBox) {
  struct Case {
    const char* what;
    ColliderShape::Kind kind;
    glm::vec3 size;  // box size; x is the radius and y the height of round shapes
    // The axis a capsule lies along: 0 for x, 1 for y, 2 for z. The other shapes ignore it.
    int direction;
    glm::vec3 center, position, euler, scale;
    // The expected box around the shape, aligned with the world's axes; extents are half sizes.
    glm::vec3 boundsCenter, extents;
  };
  using K = ColliderShape::Kind;
  // A unit square turned by 45 degrees reaches half its diagonal along each axis: 0.5 * cos 45 +
  // 0.5 * sin 45 = 0.7071.
  const float h = std::sqrt(0.5f);
  // Scale comes before rotation. In the first case (2, 1, 1) scaled by (1, 2, 3) is (2, 2, 3),
  // with halves (1, 1, 1.5), and the quarter turn about y swaps x and z. In the third the offset
  // (1, 0, 0) becomes (2, 0, 0), turns to (0, 0, -2) and is added to the position. A sphere stays
  // round, so 0.5 times the largest scale, 3, gives 1.5. A capsule's height includes its round
  // ends: height 2 reaches 1 from the centre.
  const Case cases[] = {
      {"box scaled then turned about y",
       K::Box,
       {2, 1, 1},
       1,
       {0, 0, 0},
       {1, 2, 3},
       {0, 90, 0},
       {1, 2, 3},
       {1, 2, 3},
       {1.5f, 1, 1}},
      {"box turned 45 degrees about z",
       K::Box,
       {1, 1, 1},
       1,
       {0, 0, 0},
       {0, 0, 0},
       {0, 0, 45},
       {1, 1, 1},
       {0, 0, 0},
       {h, h, 0.5f}},
      {"offset centre turns and scales with the object",
       K::Box,
       {1, 1, 1},
       1,
       {1, 0, 0},
       {5, 0, 0},
       {0, 90, 0},
       {2, 2, 2},
       {5, 0, -2},
       {1, 1, 1}},
      {"sphere takes the largest scale",
       K::Sphere,
       {0.5f, 0, 0},
       1,
       {0, 0, 0},
       {0, 1, 0},
       {30, 10, 0},
       {1, 3, 2},
       {0, 1, 0},
       {1.5f, 1.5f, 1.5f}},
      {"capsule along x",
       K::Capsule,
       {0.5f, 2, 0},
       0,
       {0, 0, 0},
       {0, 0, 0},
       {0, 0, 0},
       {1, 1, 1},
       {0, 0, 0},
       {1, 0.5f, 0.5f}},
      {"capsule along y turned onto x",
       K::Capsule,
       {0.5f, 3, 0},
       1,
       {0, 0, 0},
       {0, 0, 0},
       {0, 0, 90},
       {1, 1, 1},
       {0, 0, 0},
       {1.5f, 0.5f, 0.5f}},
      {"capsule stretched along its axis",
       K::Capsule,
       {0.5f, 2, 0},
       2,
       {0, 0, 0},
       {0, 0, 0},
       {0, 0, 0},
       {1, 1, 2},
       {0, 0, 0},
       {0.5f, 0.5f, 2}},
  };
  test::TestEngine engine;
  // All cases share one scene and their objects pile up in it. That does no harm, as each case
  // reads the bounds of its own collider.
  Scene& s = engine.NewScene();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject* go = s.CreateObject(c.what);
    go->transform().localPosition = c.position;
    go->transform().SetEulerAngles(c.euler);
    go->transform().localScale = c.scale;
    Collider* col = nullptr;
    if (c.kind == K::Box) {
      auto* b = go->AddComponent<BoxCollider>();
      b->size = c.size;
      col = b;
    } else if (c.kind == K::Sphere) {
      auto* sp = go->AddComponent<SphereCollider>();
      sp->radius = c.size.x;
      col = sp;
    } else {
      auto* cap = go->AddComponent<CapsuleCollider>();
      cap->radius = c.size.x;
      cap->height = c.size.y;
      cap->direction = c.direction;
      col = cap;
    }
    col->center = c.center;
    const Bounds b = col->bounds();
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(b.center[i], c.boundsCenter[i], 1e-4f) << "axis " << i;
      EXPECT_NEAR(b.extents[i], c.extents[i], 1e-4f) << "axis " << i;
    }
    // size() is the full width, twice the extents, and max() minus min() has to agree with that.
    EXPECT_NEAR(b.size().x, 2.f * c.extents.x, 1e-4f);
    EXPECT_NEAR(b.max().y - b.min().y, 2.f * c.extents.y, 1e-4f);
  }
}

TEST(PhysicsSceneData, CollidersAndBodiesComeFromSceneFiles) {
  test::TestEngine engine;
  ParsedScene parsed;
  parsed.name = "Phys";
  // The JSON is put in under the path SceneFile gives for the scene's name, so name and key have
  // to stay in step.
  parsed.files[SceneLoader::SceneFile("Phys")] = Json::parse(R"({
    "objects": [
      { "name": "Floor", "position": [0, 0, 0], "scale": [2, 1, 2],
        "components": [ { "type": "BoxCollider", "size": [4, 1, 4], "center": [0, -0.5, 0] } ] },
      { "name": "Zone", "position": [0, 3, 0],
        "components": [ { "type": "SphereCollider", "radius": 1, "isTrigger": true } ] },
      { "name": "Post", "position": [6, 0, 0],
        "components": [ { "type": "CapsuleCollider", "radius": 0.25, "height": 3, "direction": 1,
                          "enabled": false } ] },
      { "name": "Ball", "position": [0, 8, 0],
        "components": [ { "type": "SphereCollider" },
                        { "type": "Rigidbody", "mass": 2, "drag": 0.5, "angularDrag": 0.1, "useGravity": false,
                          "isKinematic": false, "velocity": [1, 0, 0], "constraints": 12 } ] }
    ]
  })");
  SceneBuild build = SceneLoader(engine->assetsDir()).Build(engine.world(), parsed);
  ASSERT_TRUE(build.ok()) << (build.issues.empty() ? "" : build.issues[0].ToString());
  // The scene is moved into the world here, so from now on objects are looked up through the world
  // and not through build.
  engine.world().Activate(std::move(build.scene));

  auto* rb = engine.world().FindPath("/Ball")->GetComponent<Rigidbody>();
  ASSERT_NE(rb, nullptr);
  EXPECT_EQ(rb->mass, 2.f);
  // The 12 in the data is these two flags together. Position along x stays free, which the end of
  // the test relies on.
  EXPECT_EQ(rb->constraints, Rigidbody::FreezePositionY | Rigidbody::FreezePositionZ);
  EXPECT_FALSE(engine.world().FindPath("/Post")->GetComponent<Collider>()->enabled());

  RaycastHit hit;
  // Size 4 times scale 2 is 8 wide, hence 4 to each side. The centre at -0.5 with a height of 1
  // puts the top at y = 0.
  ASSERT_TRUE(Physics::Raycast({3.9f, 10.f, 0.f}, kDown, 100.f, hit));
  EXPECT_EQ(hit.collider->gameObject().name, "Floor") << "the floor's box reaches x = 4 at its scale";
  EXPECT_NEAR(hit.point.y, 0.f, 1e-4f);
  // Starts at y = 5, below Ball, so that the first thing met is Zone.
  ASSERT_TRUE(Physics::Raycast({0.f, 5.f, 0.f}, kDown, 100.f, hit, true));
  EXPECT_EQ(hit.collider->gameObject().name, "Zone");
  // The ray ends at y = 1, and an enabled Post would reach up to 1.5, so the miss is due to the
  // disabled flag and not to the length.
  EXPECT_FALSE(Physics::Raycast({6.f, 10.f, 0.f}, kDown, 9.f, hit)) << "a disabled collider is not there";

  engine.Seconds(1.f);
  const glm::vec3 p = rb->transform().position();
  // Gravity is off and y is frozen, so the height must not change.
  EXPECT_NEAR(p.y, 8.f, 1e-4f);
  // The velocity from the data carries it along x. Drag keeps it short of the full 1, so only half
  // of that is asked for.
  EXPECT_GT(p.x, 0.5f);
}

}  // namespace
}  // namespace hp::physics_test
