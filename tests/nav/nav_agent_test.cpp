// NavMeshAgent in a scene: placement when enabled, walking to a destination and stopping short
// of it, braking, turning, partial paths, obstacles that come and go, and planning for a motor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "tests/nav/nav_scene.h"

namespace hp {
namespace {

using navtest::Flat;
using navtest::Tile;

constexpr float kDt = 1.f / 60.f;

using navtest::Show;

float Yaw(const Transform& t) {
  const glm::vec3 f = t.forward();
  return std::atan2(f.x, f.z);
}

struct NavAgent : ::testing::Test {
  // The diorama and a hero standing at `at`, built as a scene file would be.
  NavMeshAgent* Level(const glm::vec3& at, bool bridged = true) {
    tiles = navtest::DioramaTiles(bridged);
    NavMeshAgent* agent = nullptr;
    engine.BuildScene("Nav", [&](Scene& s) {
      navtest::AddTiles(s, tiles);
      agent = navtest::AddAgent(s, at);
    });
    engine.Frame();  // the agent is placed at its first step
    return agent;
  }
  // Runs frames until the agent stops (or `seconds` pass), checking each frame where it stands.
  int WalkUntilStopped(NavMeshAgent& agent, float seconds = 10.f) {
    int frames = 0;
    for (; frames < static_cast<int>(seconds * 60.f); ++frames) {
      engine.Frame();
      const glm::vec3 p = agent.transform().position();
      const Tile* under = navtest::TileAt(tiles, p.x, p.z);
      EXPECT_NE(under, nullptr) << "over the gap at " << Show(p);
      if (under && std::abs(p.z - 3.f) > 0.6f) {
        EXPECT_NEAR(p.y, under->top, 0.011f) << Show(p);  // on the surface, away from the step's ramp
      }
      if (glm::length(agent.velocity()) == 0.f && frames > 0) break;
    }
    return frames;
  }
  test::TestEngine engine;
  std::vector<Tile> tiles;
};

TEST_F(NavAgent, WalksToATapDestinationAndStopsAtTheStoppingDistance) {
  struct Case {
    glm::vec3 from, to;
    float stoppingDistance;
  } cases[] = {
      {{1.5f, 0.f, 1.5f}, {2.5f, 0.f, 6.5f}, 0.5f},
      {{1.5f, 0.f, 1.5f}, {2.5f, 0.f, 6.5f}, 0.f},
      {{0.5f, 0.f, 0.5f}, {9.5f, 0.25f, 0.5f}, 0.f},  // over the bridge and up the step
      {{9.5f, 0.25f, 0.5f}, {1.f, 0.f, 2.f}, 1.5f},   // back, stopping well short
  };
  for (const Case& c : cases) {
    NavMeshAgent& agent = *Level(c.from);
    agent.stoppingDistance = c.stoppingDistance;
    ASSERT_TRUE(agent.SetDestination(c.to));
    EXPECT_EQ(agent.pathStatus(), NavStatus::Complete);
    EXPECT_TRUE(agent.hasPath());
    const float planned = agent.remainingDistance();
    EXPECT_GT(planned, Flat(c.from, c.to) - 0.3f);

    float last = planned;
    int frames = 0;
    for (; frames < 600; ++frames) {
      engine.Frame();
      const float remaining = agent.remainingDistance();
      EXPECT_LE(remaining, last + 1e-4f) << "frame " << frames;
      EXPECT_LE(glm::length(glm::vec2(agent.velocity().x, agent.velocity().z)), agent.speed + 1e-3f);
      const glm::vec3 p = agent.transform().position();
      EXPECT_NE(navtest::TileAt(tiles, p.x, p.z), nullptr) << "over the gap at " << Show(p);
      last = remaining;
      if (glm::length(agent.velocity()) == 0.f) break;
    }
    const glm::vec3 end = agent.transform().position();
    EXPECT_NEAR(agent.remainingDistance(), c.stoppingDistance, 0.01f) << Show(c.to);
    if (c.stoppingDistance == 0.f) {
      EXPECT_LT(glm::distance(end, c.to), 0.02f) << Show(end);
    }
    EXPECT_EQ(agent.desiredVelocity(), glm::vec3(0.f));
    // It took about as long as walking the path at full speed, plus speeding up and braking.
    const float walk = (planned - c.stoppingDistance) / agent.speed + agent.speed / agent.acceleration;
    EXPECT_NEAR(frames * kDt, walk, 0.15f) << Show(c.to);
    // Standing still from now on, path kept.
    engine.Frame(10);
    EXPECT_EQ(agent.transform().position(), end);
    EXPECT_TRUE(agent.hasPath());
  }
}

TEST_F(NavAgent, SpeedsUpAtItsAccelerationAndBrakesToStop) {
  NavMeshAgent& agent = *Level({1.5f, 0.f, 0.5f});
  ASSERT_TRUE(agent.SetDestination({1.5f, 0.f, 9.5f}));
  std::vector<float> speeds;
  for (int i = 0; i < 300 && (speeds.empty() || speeds.back() > 0.f); ++i) {
    engine.Frame();
    speeds.push_back(glm::length(agent.velocity()));
  }
  ASSERT_GT(speeds.size(), 60u);
  const float step = agent.acceleration * kDt;
  EXPECT_NEAR(speeds[0], step, 1e-3f);
  // The frame it arrives in may be cut short by up to a frame's worth of braking: skip that one.
  for (std::size_t i = 1; i + 2 < speeds.size(); ++i)
    EXPECT_LE(std::abs(speeds[i] - speeds[i - 1]), step + 1e-3f) << "frame " << i;
  EXPECT_LE(speeds[speeds.size() - 2], step + 1e-3f) << "arrives slowly";
  EXPECT_NEAR(*std::max_element(speeds.begin(), speeds.end()), agent.speed, 1e-3f);
  // Below top speed only while speeding up and while braking, speed / acceleration seconds each:
  // braking starts no earlier than it must.
  const auto slow = std::count_if(speeds.begin(), speeds.end() - 1, [&](float v) { return v < agent.speed - 1e-3f; });
  EXPECT_NEAR(static_cast<float>(slow), 2.f * (agent.speed / agent.acceleration) / kDt, 4.f);
}

TEST_F(NavAgent, UnreachableDestinationTakesItToTheNearEdgeWithoutError) {
  LogCapture log;
  NavMeshAgent& agent = *Level({1.5f, 0.f, 5.f}, /*bridged=*/false);
  ASSERT_TRUE(agent.SetDestination({8.5f, 0.f, 5.f}));
  EXPECT_EQ(agent.pathStatus(), NavStatus::Partial);
  EXPECT_EQ(agent.destination(), glm::vec3(8.5f, 0.f, 5.f));
  WalkUntilStopped(agent);
  const glm::vec3 p = agent.transform().position();
  EXPECT_NEAR(p.x, 4.f - NavMeshSettings{}.agentRadius, 0.06f) << Show(p);
  EXPECT_NEAR(p.z, 5.f, 0.06f) << Show(p);
  for (const LogLine& line : log.lines) EXPECT_NE(line.level, LogLevel::Error) << line.text;
}

TEST_F(NavAgent, IsPlacedOnTheMeshWhenEnabled) {
  struct Case {
    const char* what;
    glm::vec3 at, placed;
  } cases[] = {
      {"above the floor", {1.f, 0.7f, 1.f}, {1.f, 0.f, 1.f}},
      {"in the strip along the edge", {0.05f, 0.f, 5.f}, {0.2f, 0.f, 5.f}},
      {"just over the gap", {4.1f, 0.f, 5.f}, {3.8f, 0.f, 5.f}},
      {"sunk into a raised tile", {8.5f, 0.1f, 1.5f}, {8.5f, 0.25f, 1.5f}},
  };
  for (const Case& c : cases) {
    NavMeshAgent& agent = *Level(c.at);
    EXPECT_TRUE(agent.isOnNavMesh()) << c.what;
    EXPECT_LT(glm::distance(agent.transform().position(), c.placed), 0.02f)
        << c.what << ": " << Show(agent.transform().position());
  }
  // And afresh each time it is enabled, wherever its object is by then.
  NavMeshAgent& agent = *Level({1.f, 0.f, 1.f});
  ASSERT_TRUE(agent.SetDestination({1.f, 0.f, 9.f}));
  agent.SetEnabled(false);
  EXPECT_FALSE(agent.hasPath());
  agent.transform().localPosition = {8.5f, 0.6f, 8.5f};
  agent.SetEnabled(true);
  engine.Frame();
  EXPECT_LT(glm::distance(agent.transform().position(), glm::vec3(8.5f, 0.f, 8.5f)), 0.02f);
  EXPECT_FALSE(agent.hasPath());
}

TEST_F(NavAgent, FarFromTheMeshItStaysPutAndReportsFailure) {
  NavMeshAgent& agent = *Level({20.f, 0.f, 20.f});
  EXPECT_FALSE(agent.isOnNavMesh());
  EXPECT_FALSE(agent.SetDestination({1.f, 0.f, 1.f}));
  EXPECT_FALSE(agent.hasPath());
  EXPECT_EQ(agent.pathStatus(), NavStatus::Failed);
  engine.Frame(5);
  EXPECT_EQ(agent.transform().position(), glm::vec3(20.f, 0.f, 20.f));
  // Warped onto the level it works again.
  EXPECT_TRUE(agent.Warp({1.f, 0.f, 1.f}));
  EXPECT_TRUE(agent.SetDestination({2.f, 0.f, 3.f}));
  WalkUntilStopped(agent);
  EXPECT_LT(glm::distance(agent.transform().position(), glm::vec3(2.f, 0.f, 3.f)), 0.02f);
}

TEST_F(NavAgent, IsStoppedHoldsItStillAndKeepsThePath) {
  NavMeshAgent& agent = *Level({1.5f, 0.f, 0.5f});
  ASSERT_TRUE(agent.SetDestination({1.5f, 0.f, 9.f}));
  engine.Frame(30);
  agent.isStopped = true;
  engine.Frame();
  const glm::vec3 held = agent.transform().position();
  engine.Frame(30);
  EXPECT_EQ(agent.transform().position(), held);
  EXPECT_EQ(agent.velocity(), glm::vec3(0.f));
  EXPECT_EQ(agent.desiredVelocity(), glm::vec3(0.f));
  EXPECT_TRUE(agent.hasPath());
  agent.isStopped = false;
  WalkUntilStopped(agent);
  EXPECT_LT(glm::distance(agent.transform().position(), glm::vec3(1.5f, 0.f, 9.f)), 0.02f);
}

TEST_F(NavAgent, TurnsTowardItsVelocityAtTheAngularSpeed) {
  for (bool updateRotation : {true, false}) {
    NavMeshAgent& agent = *Level({2.f, 0.f, 5.f});
    agent.updateRotation = updateRotation;
    const glm::quat before = agent.transform().rotation();
    ASSERT_TRUE(agent.SetDestination({2.f, 0.f, 1.f}));  // straight behind it: a half turn
    const float most = glm::radians(agent.angularSpeed) * kDt;
    float yaw = Yaw(agent.transform());
    for (int i = 0; i < 90; ++i) {
      engine.Frame();
      const float now = Yaw(agent.transform());
      EXPECT_LE(std::abs(std::remainder(now - yaw, 6.2831853f)), most + 1e-4f) << "frame " << i;
      yaw = now;
    }
    if (updateRotation) {
      // 180° at 120°/s takes 1.5 s: it faces the way it walks by now.
      EXPECT_GT(glm::dot(agent.transform().forward(), glm::vec3(0.f, 0.f, -1.f)), 0.999f);
    } else {
      EXPECT_EQ(agent.transform().rotation(), before);
    }
  }
}

TEST_F(NavAgent, ObstacleOnTheWayStopsItShortAndClearingItLetsItOn) {
  NavMeshAgent& agent = *Level({1.5f, 0.f, 8.5f});
  const glm::vec3 goal{8.5f, 0.f, 8.5f};
  ASSERT_TRUE(agent.SetDestination(goal));
  engine.Frame(20);
  EXPECT_LT(agent.transform().position().x, 3.5f);
  // A crate drops onto the bridge ahead of it.
  GameObject* crate = nullptr;
  {
    Scene& scene = *engine.world().activeScene();
    crate = &navtest::AddObstacle(scene, {5.5f, 0.5f, 8.5f}, {0.5f, 1.f, 1.2f})->gameObject();
  }
  WalkUntilStopped(agent);
  const glm::vec3 held = agent.transform().position();
  EXPECT_EQ(agent.pathStatus(), NavStatus::Partial);
  EXPECT_LT(held.x, 5.25f - NavMeshSettings{}.agentRadius + 0.01f) << Show(held);
  EXPECT_GT(held.x, 4.5f) << "walks up to the crate " << Show(held);

  crate->SetActive(false);
  WalkUntilStopped(agent);
  EXPECT_EQ(agent.pathStatus(), NavStatus::Complete);
  EXPECT_LT(glm::distance(agent.transform().position(), goal), 0.02f);
}

TEST_F(NavAgent, WithoutUpdatePositionItPlansForAMotorAndFollowsIt) {
  NavMeshAgent& agent = *Level({1.5f, 0.f, 1.5f});
  agent.updatePosition = false;
  const glm::vec3 goal{8.5f, 0.f, 8.5f};
  ASSERT_TRUE(agent.SetDestination(goal));
  engine.Frame();
  const glm::vec3 start = agent.transform().position();
  EXPECT_EQ(start, glm::vec3(1.5f, 0.f, 1.5f)) << "the agent does not move the object";
  const glm::vec3 want = agent.desiredVelocity();
  ASSERT_GT(glm::length(want), 0.f);
  const glm::vec3 toCorner = glm::normalize(agent.steeringTarget() - start);
  EXPECT_GT(glm::dot(glm::normalize(want), toCorner), 0.999f);

  // A motor moves the object at the desired velocity; once, something shoves it aside.
  int frames = 0;
  for (; frames < 900; ++frames) {
    Transform& t = agent.transform();
    t.localPosition += agent.desiredVelocity() * kDt;
    if (frames == 40) t.localPosition.x -= 0.4f;
    engine.Frame();
    const std::vector<glm::vec3> ahead = agent.pathCorners();
    ASSERT_FALSE(ahead.empty());
    EXPECT_LT(Flat(ahead.front(), t.position()), 0.01f) << "plans from where the object is, frame " << frames;
    if (agent.remainingDistance() < 0.01f && glm::length(agent.desiredVelocity()) == 0.f) break;
  }
  EXPECT_LT(frames, 900);
  EXPECT_LT(Flat(agent.transform().position(), goal), 0.05f);
}

}  // namespace
}  // namespace hp
