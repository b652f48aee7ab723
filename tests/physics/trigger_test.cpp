// Trigger enter and exit: exact shape overlaps rather than boxes, which pairs report at all,
// colliders that leave the world while inside, and hooks that change the world as they run.
#include <functional>

#include "tests/physics/physics_fixture.h"

namespace hp::physics_test {
namespace {

using Kind = ColliderShape::Kind;
using Log = std::vector<std::string>;

// Adds a mover's collider in one of three shapes, all small enough to fit inside the unit zone's
// cross-section or just graze it. The sizes matter: the lanes in the table of passes are worked
// out from a box of half width 0.25 and a sphere of radius 0.5.
Collider* AddShape(GameObject* go, Kind kind, bool trigger) {
  Collider* c = nullptr;
  switch (kind) {
    case Kind::Box:
      c = AddBox(go, glm::vec3(0.5f));
      break;
    case Kind::Sphere:
      c = AddSphere(go, 0.5f);
      break;
    case Kind::Capsule: {
      auto* cap = go->AddComponent<CapsuleCollider>();
      cap->radius = 0.25f;
      cap->height = 1.f;
      // Along z, the way the mover travels, so that the capsule goes through the zone end first.
      cap->direction = 2;
      c = cap;
      break;
    }
    case Kind::None:
      break;
  }
  c->isTrigger = trigger;
  return c;
}

struct Pass {
  const char* name;
  Kind shape;
  glm::vec2 lane;  // x and y of the mover's path, which runs along z through a unit zone at 0
  bool moverIsTrigger;
  bool zoneIsTrigger;
  // Whether the exact shapes meet anywhere along the path. It does not say whether the boxes
  // around them do.
  bool overlaps;
};

// GoogleTest finds this by argument lookup and prints the case's name on failure in place of the
// struct's raw bytes.
void PrintTo(const Pass& p, std::ostream* os) { *os << p.name; }

// Joins the engine fixture to the table of passes, which lets TEST_P use both engine and
// GetParam().
class PhysicsTriggerPass : public PhysicsTest, public ::testing::WithParamInterface<Pass> {};

TEST_P(PhysicsTriggerPass, KinematicMoverEntersAndExitsOnceExactlyWhenShapesOverlap) {
  const Pass& p = GetParam();
  PhysicsProbe* zoneProbe = nullptr;
  PhysicsProbe* moverProbe = nullptr;
  GameObject* mover = nullptr;
  // Zone has no body. The mover's kinematic body is what lets the pair report at all, and both
  // objects carry a probe so that both sides of the event are checked.
  engine.BuildScene("S", [&](Scene& s) {
    GameObject* zone = Make(s, "Zone", {0.f, 0.f, 0.f});
    AddBox(zone, glm::vec3(1.f), p.zoneIsTrigger);
    zoneProbe = zone->AddComponent<PhysicsProbe>();
    mover = Make(s, "Mover", {p.lane.x, p.lane.y, -3.f});
    AddShape(mover, p.shape, p.moverIsTrigger);
    AddBody(mover, true);
    moverProbe = mover->AddComponent<PhysicsProbe>();
  });
  // Each probe writes down the other object's name, so the zone's log speaks of Mover and the
  // mover's log of Zone.
  const Log enteredZone = p.overlaps ? Log{"enter Zone"} : Log{};
  const Log enteredByMover = p.overlaps ? Log{"enter Mover"} : Log{};
  // 121 frames from z = -3 to z = 3, 0.05 apart. That is far less than the zone's depth of 1, so
  // no shape can skip over it, and frame 60 lands exactly on z = 0.
  for (int f = 0; f <= 120; ++f) {
    mover->transform().localPosition.z = -3.f + 6.f * static_cast<float>(f) / 120.f;
    engine.Frame();
    if (f == 60) {  // right in the middle: entered, not yet left
      EXPECT_EQ(zoneProbe->log, enteredByMover);
      EXPECT_EQ(moverProbe->log, enteredZone);
    }
  }
  // The mover now rests well outside. These frames give a late or repeated event time to turn up
  // before the full logs are compared.
  engine.Frame(10);
  EXPECT_EQ(zoneProbe->log, p.overlaps ? (Log{"enter Mover", "exit Mover"}) : Log{});
  EXPECT_EQ(moverProbe->log, p.overlaps ? (Log{"enter Zone", "exit Zone"}) : Log{});
}

INSTANTIATE_TEST_SUITE_P(
    PhysicsPaths, PhysicsTriggerPass,
    ::testing::Values(Pass{"BoxThroughTheMiddle", Kind::Box, {0.f, 0.f}, false, true, true},
                      Pass{"SphereThroughTheMiddle", Kind::Sphere, {0.f, 0.f}, false, true, true},
                      Pass{"CapsuleAlongItsAxis", Kind::Capsule, {0.f, 0.f}, false, true, true},
                      Pass{"TriggerMoverThroughSolidZone", Kind::Box, {0.f, 0.f}, true, false, true},
                      Pass{"TriggerThroughTrigger", Kind::Box, {0.f, 0.f}, true, true, true},
                      // 0.42 from the zone's edge, with a radius of 0.5.
                      Pass{"SphereGrazingTheCorner", Kind::Sphere, {0.8f, 0.8f}, false, true, true},
                      // 0.57 from the edge: the boxes around the shapes overlap, the shapes do not.
                      Pass{"SpherePastTheCorner", Kind::Sphere, {0.9f, 0.9f}, false, true, false},
                      // 0.005 short: close enough for Bullet to keep a contact point, still apart.
                      Pass{"SphereAHairPastTheCorner", Kind::Sphere, {0.857f, 0.857f}, false, true, false},
                      Pass{"BoxJustBeside", Kind::Box, {0.8f, 0.f}, false, true, false},
                      Pass{"SolidThroughSolid", Kind::Box, {0.f, 0.f}, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct PhysicsTriggers : PhysicsTest {};

TEST_F(PhysicsTriggers, CollidersWithoutABodyNeverReportUntilOneGetsABody) {
  // Runs with a solid and with a trigger mover, since being a trigger must not make up for the
  // lack of a body. Each round builds its own scene and so starts with an empty log.
  for (bool moverIsTrigger : {false, true}) {
    SCOPED_TRACE(moverIsTrigger ? "trigger through trigger" : "solid through trigger");
    PhysicsProbe* zoneProbe = nullptr;
    GameObject* mover = nullptr;
    engine.BuildScene("S", [&](Scene& s) {
      GameObject* zone = Make(s, "Zone", {0.f, 0.f, 0.f});
      AddBox(zone, glm::vec3(1.f), true);
      zoneProbe = zone->AddComponent<PhysicsProbe>();
      mover = Make(s, "Mover", {0.f, 0.f, -3.f});
      AddBox(mover, glm::vec3(0.5f), moverIsTrigger);
    });
    // The last frame leaves the mover at z = 0, in the middle of the zone. The empty log below is
    // therefore not for want of an overlap.
    for (int f = 0; f <= 30; ++f) {
      mover->transform().localPosition.z = -3.f + 3.f * static_cast<float>(f) / 30.f;
      engine.Frame();
    }
    EXPECT_EQ(zoneProbe->log, Log{}) << "static against static";
    // Given a body while inside, it counts from the next step; then it leaves.
    AddBody(mover)->isKinematic = true;
    engine.Frame(2);
    EXPECT_EQ(zoneProbe->log, Log{"enter Mover"});
    // One jump clear of the zone, with no frame spent at its edge. The exit must come from the
    // pair no longer overlapping, not from seeing it slide out.
    mover->transform().localPosition.z = 3.f;
    engine.Frame(2);
    EXPECT_EQ(zoneProbe->log, (Log{"enter Mover", "exit Mover"}));
  }
}

TEST_F(PhysicsTriggers, ChildCollidersOfAMovingBodyGoAlongAndReportToTheBodyToo) {
  PhysicsProbe* zoneProbe = nullptr;
  PhysicsProbe* cartProbe = nullptr;
  GameObject* cart = nullptr;
  // The wheel hangs two levels below the cart, at 1 + 2 = 3 along x, and has no body of its own.
  // The cart has the body and a probe but no collider.
  engine.BuildScene("S", [&](Scene& s) {
    GameObject* zone = Make(s, "Zone", {0.f, 0.f, 0.f});
    AddBox(zone, glm::vec3(1.f), true);
    zoneProbe = zone->AddComponent<PhysicsProbe>();
    cart = Make(s, "Cart", {-5.f, 0.f, 0.f});
    AddBody(cart, true);
    cartProbe = cart->AddComponent<PhysicsProbe>();
    // Offset so that the cart's own position never comes near the zone.
    AddSphere(Make(s, "Wheel", {2.f, 0.f, 0.f}, Make(s, "Axle", {1.f, 0.f, 0.f}, cart)), 0.25f);
  });
  // The last stop puts the wheel's centre at -0.8 and its rim at -0.55, while the zone begins at
  // -0.5.
  for (float x : {-5.f, -4.5f, -4.f, -3.8f}) {
    cart->transform().localPosition.x = x;
    engine.Frame(2);
  }
  EXPECT_EQ(zoneProbe->log, Log{}) << "the wheel stops 0.05 short of the zone";
  cart->transform().localPosition.x = -3.f;  // wheel at the zone's centre
  engine.Frame(2);
  // The zone is told of the collider's own object, Wheel, and not of the cart that carries its
  // body.
  EXPECT_EQ(zoneProbe->log, Log{"enter Wheel"});
  // The event also climbs from the wheel to the object with the body, two parents up.
  EXPECT_EQ(cartProbe->log, Log{"enter Zone"});
  // The cart itself now stands at the zone's centre and the wheel is at x = 3. The exit shows that
  // only colliders count, not where the body is.
  cart->transform().localPosition.x = 0.f;
  engine.Frame(2);
  EXPECT_EQ(zoneProbe->log, (Log{"enter Wheel", "exit Wheel"}));
  EXPECT_EQ(cartProbe->log, (Log{"enter Zone", "exit Zone"}));
}

TEST_F(PhysicsTriggers, DynamicBodyFallingThroughAZoneEntersAndLeavesOnce) {
  PhysicsProbe* zoneProbe = nullptr;
  GameObject* ball = nullptr;
  // The zone spans y = -1 to 1 and the ball's radius is 0.25, so it touches at y = 1.25 and is
  // clear again at y = -1.25. Gravity alone moves it.
  engine.BuildScene("S", [&](Scene& s) {
    GameObject* zone = Make(s, "Zone", {0.f, 0.f, 0.f});
    AddBox(zone, glm::vec3(2.f), true);
    zoneProbe = zone->AddComponent<PhysicsProbe>();
    ball = Make(s, "Ball", {0.f, 3.f, 0.f});
    AddSphere(ball, 0.25f);
    AddBody(ball);
  });
  engine.Seconds(2.f);  // about 20 m of fall: well past the zone
  // Makes sure that the ball really fell past the zone, so that a missing exit cannot be put down
  // to a ball still inside.
  EXPECT_LT(ball->transform().position().y, -5.f);
  EXPECT_EQ(zoneProbe->log, (Log{"enter Ball", "exit Ball"}));
}

// A mover starts inside the zone; `act` makes it leave the physics world; `undo` (if any) puts it
// back.
struct Leave {
  const char* what;
  std::function<void(GameObject& mover, GameObject& zone)> act;
  // Empty where the act destroys something, as that cannot be taken back.
  std::function<void(GameObject& mover, GameObject& zone)> undo;
};

TEST_F(PhysicsTriggers, ColliderLeavingTheWorldInsideAZoneGivesOneExit) {
  // Nothing moves in these cases: mover and zone stay in the same place throughout. The only cause
  // for an exit is the collider, the body or the object going away, on either side of the pair.
  const Leave cases[] = {
      {"collider disabled", [](GameObject& m, GameObject&) { m.GetComponent<Collider>()->SetEnabled(false); },
       [](GameObject& m, GameObject&) { m.GetComponent<Collider>()->SetEnabled(true); }},
      {"object switched off", [](GameObject& m, GameObject&) { m.SetActive(false); },
       [](GameObject& m, GameObject&) { m.SetActive(true); }},
      {"zone's own collider disabled",
       [](GameObject&, GameObject& z) { z.GetComponent<Collider>()->SetEnabled(false); },
       [](GameObject&, GameObject& z) { z.GetComponent<Collider>()->SetEnabled(true); }},
      {"body disabled: two bodiless colliders do not overlap",
       [](GameObject& m, GameObject&) { m.GetComponent<Rigidbody>()->SetEnabled(false); },
       [](GameObject& m, GameObject&) { m.GetComponent<Rigidbody>()->SetEnabled(true); }},
      {"object destroyed", [](GameObject& m, GameObject&) { Destroy(m); }, nullptr},
      {"collider destroyed", [](GameObject& m, GameObject&) { m.world().Destroy(*m.GetComponent<Collider>()); },
       nullptr},
  };
  for (const Leave& c : cases) {
    SCOPED_TRACE(c.what);
    PhysicsProbe* zoneProbe = nullptr;
    GameObject* mover = nullptr;
    GameObject* zone = nullptr;
    engine.BuildScene("S", [&](Scene& s) {
      zone = Make(s, "Zone", {0.f, 0.f, 0.f});
      AddBox(zone, glm::vec3(1.f), true);
      zoneProbe = zone->AddComponent<PhysicsProbe>();
      mover = Make(s, "Mover", {0.f, 0.f, 0.f});
      AddBox(mover, glm::vec3(0.5f));
      AddBody(mover, true);
    });
    engine.Frame(3);
    // An assertion that stops the test, because without the first enter the exit checked next
    // would mean nothing.
    ASSERT_EQ(zoneProbe->log, Log{"enter Mover"});
    c.act(*mover, *zone);
    engine.Frame(3);
    // Holds for the destroyed cases too. The probe reads the other object's name inside the hook,
    // so the collider and its object must still be readable when the exit is delivered.
    EXPECT_EQ(zoneProbe->log, (Log{"enter Mover", "exit Mover"}));
    // After a destroying act the mover must not be used again; the empty undo keeps this block
    // from touching it.
    if (c.undo) {
      c.undo(*mover, *zone);
      engine.Frame(3);
      // The shapes still overlap once restored, so the pair counts as new and enters a second
      // time.
      EXPECT_EQ(zoneProbe->log, (Log{"enter Mover", "exit Mover", "enter Mover"}));
    }
  }
}

// Acts as soon as something enters its zone.
class PhysicsMeddler : public Behaviour {
 public:
  enum Action { DisableOther, DestroyOther, MoveOtherAway, DisableOwnCollider };
  int action = DisableOther;
  std::vector<std::string> log;
  void OnTriggerEnter(Collider& other) override {
    // Written before acting, since the actions may disable or destroy the very object whose name
    // is read.
    log.push_back("enter " + other.gameObject().name);
    switch (action) {
      case DisableOther:
        other.SetEnabled(false);
        break;
      case DestroyOther:
        Destroy(other.gameObject());
        break;
      case MoveOtherAway:
        // Far outside the zone. The movers have no parent, so the local position is also the world
        // position.
        other.transform().localPosition = {50.f, 0.f, 0.f};
        break;
      case DisableOwnCollider:
        // This one ends the overlap with both movers at once, including the one whose enter has
        // not been delivered yet.
        gameObject().GetComponent<Collider>()->SetEnabled(false);
        break;
    }
  }
  void OnTriggerExit(Collider& other) override { log.push_back("exit " + other.gameObject().name); }
};
// Only this file uses the class, so it is registered here. PhysicsProbe sits in a shared header
// and is registered in one source file instead.
HP_COMPONENT(PhysicsMeddler);

TEST_F(PhysicsTriggers, HooksThatChangeTheWorldLeaveEveryEnterMatchedByOneExit) {
  const std::pair<PhysicsMeddler::Action, const char*> cases[] = {
      {PhysicsMeddler::DisableOther, "disables the other collider"},
      {PhysicsMeddler::DestroyOther, "destroys the other object"},
      {PhysicsMeddler::MoveOtherAway, "moves the other object away"},
      {PhysicsMeddler::DisableOwnCollider, "disables its own collider"},
  };
  for (const auto& [action, what] : cases) {
    SCOPED_TRACE(what);
    PhysicsMeddler* meddler = nullptr;
    engine.BuildScene("S", [&](Scene& s) {
      GameObject* zone = Make(s, "Zone", {0.f, 0.f, 0.f});
      AddBox(zone, glm::vec3(2.f), true);
      meddler = zone->AddComponent<PhysicsMeddler>();
      meddler->action = action;
      // Both enter in the same step, so the hook acts while the second event is still queued.
      for (const char* name : {"A", "B"}) {
        // A spans x = -0.65 to -0.15 and B 0.15 to 0.65. Both lie wholly inside the zone, which
        // reaches 1 to each side, and they do not touch each other.
        GameObject* m = Make(s, name, {name[0] == 'A' ? -0.4f : 0.4f, 0.f, 0.f});
        AddBox(m, glm::vec3(0.5f));
        AddBody(m, true);
      }
    });
    // Room for the exits to follow the enters, and for a wrong second enter to show up.
    engine.Frame(10);
    const Log& log = meddler->log;
    for (const char* name : {"A", "B"}) {
      const std::string enter = std::string("enter ") + name, exit = std::string("exit ") + name;
      // Both names need exactly one enter even when the first hook has already switched off the
      // zone's collider: an event already queued is still delivered, and then matched by its exit.
      EXPECT_EQ(std::count(log.begin(), log.end(), enter), 1) << ::testing::PrintToString(log);
      EXPECT_EQ(std::count(log.begin(), log.end(), exit), 1) << ::testing::PrintToString(log);
      // Compares positions in the log, so the enter must come before its own exit. The order
      // between A and B is left open.
      EXPECT_LT(std::find(log.begin(), log.end(), enter), std::find(log.begin(), log.end(), exit));
    }
  }
}

}  // namespace
}  // namespace hp::physics_test
