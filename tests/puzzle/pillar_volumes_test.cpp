// Pillars that move by themselves and the volumes on their routes: the recorded spots and their
// markers, the deferred start toward the end (and its tutorial form on the first level), the
// volume that stops the hero and the ending one that lets him go, and the obstacle volumes.
#include <glm/gtc/matrix_transform.hpp>

#include "game/flow/game_manager.h"
#include "game/flow/pref_keys.h"
#include "game/puzzle/pillars.h"
#include "platform/anim/tweens.h"
#include "platform/nav/nav_sources.h"
#include "tests/puzzle/puzzle_fixture.h"

namespace hp::test {
namespace {

// Exercises PillarsMovementScript, PillarAndPlayerTrigger and ObstacleTriggerScript in small
// scenes built in code. Pillar tests call the script directly and then read positions, markers or
// tween restart counts. Volume tests move tagged objects in and out with Place, which runs frames
// so that physics sees them, and count the calls that reach the listeners. Delayed effects are
// checked just before and just after they are due, so the simulated time that each step uses up
// matters. The last test joins a dragged piece, a riding hero and an obstacle volume in one scene.
class PillarVolumesTest : public PuzzleSceneTest {
 protected:
  // A level root away from the origin, turned and scaled, holding a pillar with two markers.
  PillarsMovementScript* PillarScene(bool withTweens = true, int level = 0) {
    Build([&](Scene& s) {
      // Level 0 leaves the GameManager out altogether, which is how the NoGameState row gets its
      // scene.
      if (level > 0) s.CreateObject("GameManager")->AddComponent<GameManager>()->selectedLevel = level;
      GameObject* root = s.CreateObject("Level");
      // With the root moved and turned, local and world spots differ, so a recording that mixed
      // them up would fail the comparisons.
      root->transform().localPosition = {10.f, 0.f, -4.f};
      root->transform().localRotation = glm::angleAxis(glm::radians(30.f), glm::vec3(0.f, 1.f, 0.f));
      GameObject* go = s.CreateObject("Pillar", root);
      go->transform().localPosition = {1.f, 2.f, 3.f};
      // The uneven scale makes a marker's world matrix depend on the pillar's size as well as its
      // place.
      go->transform().localScale = {2.f, 1.5f, 2.f};
      startMarker = s.CreateObject("Start Marker", go);
      endMarker = s.CreateObject("End Marker", go);
      if (withTweens) {
        tweens = go->AddComponent<Tweens>();
        Tween a, b;
        a.id = "Move To End";
        b.id = "Move To End Waited";
        tweens->tweens = {a, b};
      }
      pillar = go->AddComponent<PillarsMovementScript>();
      pillar->startTrigger = startMarker;
      pillar->endTrigger = endMarker;
    });
    // One frame runs before the pillar is handed over, so tests call into a scene that is already
    // running.
    engine().Frame();
    return pillar;
  }
  PillarsMovementScript* pillar = nullptr;
  GameObject* startMarker = nullptr;
  GameObject* endMarker = nullptr;
  Tweens* tweens = nullptr;
};

// Compares element by element with a small tolerance, because moving a marker to another parent
// recomputes its local values and brings in rounding.
bool PillarVolumesSameMatrix(const glm::mat4& a, const glm::mat4& b) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      if (std::abs(a[c][r] - b[c][r]) > 1e-4f) return false;
  return true;
}

// ---- recording and jumping --------------------------------------------------------------------

TEST_F(PillarVolumesTest, RecordingKeepsTheLocalSpotAndLeavesAFlatObstacleBehind) {
  PillarScene();
  GameObject& go = pillar->gameObject();
  GameObject* root = go.parent();
  // Where a flat marker on the pillar's top stands in the world as the pillar stands now.
  const glm::mat4 expected = go.transform().WorldMatrix() * glm::translate(glm::mat4(1.f), {0.f, 4.213f, 0.f}) *
                             glm::scale(glm::mat4(1.f), {1.f, 0.065f, 1.f});
  pillar->SetStartPosition();
  EXPECT_EQ(pillar->startPosition, glm::vec3(1.f, 2.f, 3.f));
  EXPECT_EQ(startMarker->parent(), root) << "left behind beside the pillar";
  // World matrices are compared because the marker now has another parent, so its local values
  // alone would say little.
  EXPECT_TRUE(PillarVolumesSameMatrix(startMarker->transform().WorldMatrix(), expected));
  EXPECT_NE(startMarker->GetComponent<NavMeshObstacle>(), nullptr);
  EXPECT_EQ(endMarker->parent(), &go) << "the other marker waits for its own recording";

  // Moving the pillar between the recordings gives the two ends different values, so a mix-up of
  // start and end would show.
  go.transform().localPosition = {4.f, 2.f, -1.f};
  pillar->SetEndPosition();
  EXPECT_EQ(pillar->endPosition, glm::vec3(4.f, 2.f, -1.f));
  EXPECT_EQ(endMarker->parent(), root);
  EXPECT_NEAR(glm::length(endMarker->transform().position() - go.transform().TransformPoint({0.f, 4.213f, 0.f})), 0.f,
              1e-4f);

  // Both jumps must restore the recorded local position exactly, whichever end the pillar stands
  // at.
  pillar->MoveToStartPosition();
  EXPECT_EQ(go.transform().localPosition, glm::vec3(1.f, 2.f, 3.f));
  pillar->MoveToEndPosition();
  EXPECT_EQ(go.transform().localPosition, glm::vec3(4.f, 2.f, -1.f));

  // Recording again moves the marker but never gives it a second obstacle.
  pillar->SetStartPosition();
  pillar->SetEndPosition();
  int obstacles = 0;
  // GetComponent hands back a single obstacle and would hide a duplicate, so the component list is
  // walked instead.
  for (auto& c : startMarker->components()) obstacles += dynamic_cast<NavMeshObstacle*>(c.get()) ? 1 : 0;
  EXPECT_EQ(obstacles, 1);
}

TEST_F(PillarVolumesTest, RecordingWithoutMarkersOnlyRecords) {
  PillarScene();
  // The marker objects stay in the scene as children of the pillar; only the script's references
  // are cleared. The parent check at the end shows that recording did not find them another way.
  pillar->startTrigger = nullptr;
  pillar->endTrigger = nullptr;
  pillar->SetStartPosition();
  pillar->gameObject().transform().localPosition = {0.f, 5.f, 0.f};
  pillar->SetEndPosition();
  EXPECT_EQ(pillar->startPosition, glm::vec3(1.f, 2.f, 3.f));
  EXPECT_EQ(pillar->endPosition, glm::vec3(0.f, 5.f, 0.f));
  EXPECT_EQ(startMarker->parent(), &pillar->gameObject());
}

// ---- moving to the end ------------------------------------------------------------------------

struct PillarVolumesEndCase {
  const char* name;
  int level;             // 0: no game-wide state
  const char* tutorial;  // the "Tap Final Tutorial" preference, nullptr for unset
  // The tween that must restart; the test works out the other id and checks that it stays
  // untouched.
  const char* id;
  friend void PrintTo(const PillarVolumesEndCase& c, std::ostream* os) { *os << c.name; }
};

class PillarVolumesMoveToEnd : public PillarVolumesTest, public ::testing::WithParamInterface<PillarVolumesEndCase> {};

TEST_P(PillarVolumesMoveToEnd, RestartsTheTweenForTheLevelAndTutorialASecondLater) {
  const PillarVolumesEndCase& c = GetParam();
  // Stored before the scene is built, so the preference is in place whenever the pillar reads it.
  // A nullptr row leaves it unset.
  if (c.tutorial) engine().prefs().SetString(keys::kTapFinalTutorial, c.tutorial);
  PillarScene(true, c.level);
  const std::string other = std::string(c.id) == "Move To End" ? "Move To End Waited" : "Move To End";
  pillar->MoveToEnd();
  // The checks fall at 0.95 s and 1.05 s, on either side of the one-second delay, with a few
  // frames to spare for rounding.
  engine().Seconds(0.95f);
  EXPECT_EQ(tweens->RestartCount(c.id), 0);
  engine().Seconds(0.1f);
  EXPECT_EQ(tweens->RestartCount(c.id), 1);
  EXPECT_TRUE(tweens->IsPlaying(c.id));
  EXPECT_EQ(tweens->RestartCount(other), 0);
}

// The waited tween is expected only on level 1 while the tutorial is not done. Unset and "SHOWN"
// both count as not done, and on level 2 an unset preference makes no difference.
INSTANTIATE_TEST_SUITE_P(
    Levels, PillarVolumesMoveToEnd,
    ::testing::Values(PillarVolumesEndCase{"FirstLevelTutorialUnset", 1, nullptr, "Move To End Waited"},
                      PillarVolumesEndCase{"FirstLevelTutorialUnderWay", 1, "SHOWN", "Move To End Waited"},
                      PillarVolumesEndCase{"FirstLevelTutorialDone", 1, keys::kDone, "Move To End"},
                      PillarVolumesEndCase{"SecondLevelTutorialUnset", 2, nullptr, "Move To End"},
                      PillarVolumesEndCase{"NoGameState", 0, nullptr, "Move To End"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PillarVolumesTest, EachCallToMoveToEndRestartsAfterItsOwnSecond) {
  engine().prefs().SetString(keys::kTapFinalTutorial, keys::kDone);
  PillarScene(true, 3);
  pillar->MoveToEnd();
  engine().Seconds(0.5f);
  // Calls at 0 s and 0.5 s fall due at 1.0 s and 1.5 s. The checks at 1.05 s and 1.55 s see one
  // restart and then two, so a later call neither cancels nor postpones an earlier one.
  pillar->MoveToEnd();
  engine().Seconds(0.55f);
  EXPECT_EQ(tweens->RestartCount("Move To End"), 1);
  engine().Seconds(0.5f);
  EXPECT_EQ(tweens->RestartCount("Move To End"), 2);
}

TEST_F(PillarVolumesTest, AMissingTweenIdIsOneWarningAndNothingElse) {
  engine().prefs().SetString(keys::kTapFinalTutorial, keys::kDone);
  PillarScene(true, 2);
  // Dropping one tween and renaming the other leaves neither of the pillar's ids in the list.
  tweens->tweens.resize(1);
  tweens->tweens[0].id = "Something Else";
  LogCapture log;
  pillar->MoveToEnd();
  engine().Seconds(1.1f);
  pillar->MoveToEnd();
  engine().Seconds(1.1f);
  // Requests are counted even when no tween has the id, so both calls show here while the log
  // holds a single warning.
  EXPECT_EQ(tweens->RestartCount("Move To End"), 2);
  // ASSERT ends the test here if the log is empty, before lines[0] is read.
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].level, LogLevel::Warning);
  EXPECT_NE(log.lines[0].text.find("Move To End"), std::string::npos) << log.lines[0].text;
  EXPECT_FALSE(tweens->IsPlaying("Something Else"));
}

// ---- the pillar volume ------------------------------------------------------------------------

class PillarVolumesTrigger : public PillarVolumesTest {
 protected:
  static constexpr glm::vec3 kOutside{-8.f, 0.f, 0.f};
  // The capsule's centre is 0.85 above his feet and its height is 1.1, so from y = -0.8 it spans
  // -0.5 to 0.6. The volume spans 0 to 2, which leaves 0.6 of overlap.
  static constexpr glm::vec3 kInVolume{0.f, -0.8f, 0.f};  // his feet; the capsule rises into the volume

  void VolumeScene(bool ending) {
    Build([&](Scene& s) {
      volume = AddVolume<PillarAndPlayerTrigger>(s, "Volume", {0.f, 1.f, 0.f});
      volume->endingTrigger = ending;
      hero = AddHero(s, kOutside, true);
      ride = s.CreateObject("Platform");
      ride->transform().localPosition = {-3.f, 0.f, 0.f};
      // The three walkers wait at x = 8, clear of the volume's -1 to 1, and 3 apart in z so that
      // they do not touch each other.
      pillarObject = AddWalker(s, "Moving Pillar", "Pillar", {8.f, 1.f, 0.f});
      tile = AddWalker(s, "Tile", "Walkable", {8.f, 1.f, 3.f});
      stone = AddWalker(s, "Stone", "Untagged", {8.f, 1.f, -3.f});
    });
    // Listeners are added before the first frame, so a call made while the scene starts up would
    // be counted as well.
    volume->onPlayerEnter.AddListener([this] { ++playerCalls; });
    volume->onPillarEnter.AddListener([this] { ++pillarEnters; });
    volume->onPillarExit.AddListener([this] { ++pillarExits; });
    engine().Frame();
    agent = hero->gameObject().GetComponent<NavMeshAgent>();
    anim = hero->gameObject().GetComponent<Animator>();
  }
  BoxCollider* Box() { return volume->gameObject().GetComponent<BoxCollider>(); }
  // Place runs two frames, about 0.03 s, and that time counts toward any delay the entry begins.
  void In(GameObject* go) { Place(go, {0.f, 1.f, 0.f}); }
  void Out(GameObject* go, glm::vec3 to) { Place(go, to); }

  PillarAndPlayerTrigger* volume = nullptr;
  PlayerController* hero = nullptr;
  NavMeshAgent* agent = nullptr;
  Animator* anim = nullptr;
  GameObject* ride = nullptr;
  GameObject* pillarObject = nullptr;
  GameObject* tile = nullptr;
  GameObject* stone = nullptr;
  int playerCalls = 0, pillarEnters = 0, pillarExits = 0;
};

TEST_F(PillarVolumesTrigger, PillarsAndTilesComeAndGoOtherThingsAreIgnored) {
  VolumeScene(false);
  In(pillarObject);
  In(tile);
  In(stone);
  // Three things went in and two were counted: the tags "Pillar" and "Walkable" pass, "Untagged"
  // does not.
  EXPECT_EQ(pillarEnters, 2);
  Out(pillarObject, {8.f, 1.f, 0.f});
  Out(tile, {8.f, 1.f, 3.f});
  Out(stone, {8.f, 1.f, -3.f});
  EXPECT_EQ(pillarExits, 2);
  EXPECT_EQ(playerCalls, 0);
  EXPECT_TRUE(Box()->enabled());
}

TEST_F(PillarVolumesTrigger, ANormalVolumeCatchesTheHeroOnceAndStopsHimHalfASecondLater) {
  VolumeScene(false);
  // Values other than zero are set first, so the zeros checked later prove that the stop reset
  // them.
  anim->SetFloat("Forward", 0.8f);
  anim->SetFloat("Turn", -0.3f);
  Place(&hero->gameObject(), kInVolume);
  EXPECT_EQ(playerCalls, 1);
  // The list fires and the collider goes off at once, while the agent keeps running until the
  // delay ends.
  EXPECT_FALSE(Box()->enabled()) << "the volume stops watching";
  EXPECT_TRUE(agent->enabled());
  EXPECT_FALSE(agent->isStopped);

  // Together with the two frames in Place, the checks come at about 0.43 s and 0.58 s, around the
  // half second.
  engine().Seconds(0.4f);
  EXPECT_TRUE(agent->enabled());
  engine().Seconds(0.15f);
  EXPECT_FALSE(agent->enabled());
  EXPECT_TRUE(agent->isStopped);
  EXPECT_FLOAT_EQ(anim->GetFloat("Forward"), 0.f);
  EXPECT_FLOAT_EQ(anim->GetFloat("Turn"), 0.f);

  // Out and in again, and a pillar through it: nothing more is seen.
  Place(&hero->gameObject(), kOutside);
  Place(&hero->gameObject(), kInVolume);
  In(pillarObject);
  Out(pillarObject, {8.f, 1.f, 0.f});
  EXPECT_EQ(playerCalls, 1);
  EXPECT_EQ(pillarEnters + pillarExits, 0);
}

TEST_F(PillarVolumesTrigger, AnEndingVolumeFiresOnTheWayOutAndReleasesTheHeroWhenAPillarArrives) {
  VolumeScene(true);
  Place(&hero->gameObject(), kInVolume);
  EXPECT_EQ(playerCalls, 0) << "walking in is ignored";
  EXPECT_TRUE(Box()->enabled());
  Place(&hero->gameObject(), kOutside);
  EXPECT_EQ(playerCalls, 1) << "walking out fires the list";

  // Stopped on a platform, as a pillar volume and the ride leave him.
  hero->gameObject().SetParent(ride, true);
  agent->isStopped = true;
  agent->SetEnabled(false);
  const glm::vec3 heroAt = hero->gameObject().transform().position();

  In(pillarObject);
  EXPECT_EQ(pillarEnters, 1);
  engine().Seconds(0.4f);
  EXPECT_FALSE(agent->enabled());
  // The flag turns true together with the release, not when the pillar enters.
  EXPECT_FALSE(volume->endingReached);
  engine().Seconds(0.15f);
  EXPECT_TRUE(agent->enabled());
  EXPECT_FALSE(agent->isStopped);
  EXPECT_EQ(hero->gameObject().parent(), nullptr);
  EXPECT_NEAR(glm::length(hero->gameObject().transform().position() - heroAt), 0.f, 1e-4f);
  EXPECT_TRUE(volume->endingReached);

  // Done for good.
  Out(pillarObject, {8.f, 1.f, 0.f});
  // A tile would count as an arrival, and the hero's trip in and out would fire the list, if the
  // volume were still watching.
  In(tile);
  Place(&hero->gameObject(), kInVolume);
  Place(&hero->gameObject(), kOutside);
  EXPECT_EQ(pillarEnters, 1);
  EXPECT_EQ(pillarExits, 0);
  EXPECT_EQ(playerCalls, 1);
}

TEST_F(PillarVolumesTrigger, AWalkableTileReleasesTheHeroToo) {
  VolumeScene(true);
  agent->isStopped = true;
  agent->SetEnabled(false);
  In(stone);
  // Twice the release delay passes with the stone inside, so a late release would still be
  // noticed.
  engine().Seconds(1.f);
  EXPECT_FALSE(agent->enabled()) << "an untagged thing is no tile";
  In(tile);
  engine().Seconds(0.6f);
  EXPECT_TRUE(agent->enabled());
  EXPECT_TRUE(volume->endingReached);
}

// ---- the obstacle volume ----------------------------------------------------------------------

struct PillarVolumesObstacleCase {
  const char* name;
  const char* tag;
  // Copied into the hero's playerIn by hand, since no piece carries him in this scene.
  bool riding;
  friend void PrintTo(const PillarVolumesObstacleCase& c, std::ostream* os) { *os << c.name; }
};

class PillarVolumesObstacle : public PillarVolumesTest,
                              public ::testing::WithParamInterface<PillarVolumesObstacleCase> {};

TEST_P(PillarVolumesObstacle, FiresItsListsForObstacleHitsAndTouchesTheHeroOnlyWhileHeRides) {
  const PillarVolumesObstacleCase& c = GetParam();
  ObstacleTriggerScript* volume = nullptr;
  PlayerController* hero = nullptr;
  GameObject* thing = nullptr;
  Build([&](Scene& s) {
    volume = AddVolume<ObstacleTriggerScript>(s, "Obstacle Volume", {0.f, 1.f, 0.f});
    hero = AddHero(s, {-8.f, 0.f, 0.f});
    thing = AddWalker(s, "Edge", c.tag, {8.f, 1.f, 0.f});
  });
  int enters = 0, exits = 0, deactivated = 0;
  volume->onTriggerEnterObject.AddListener([&] { ++enters; });
  volume->onTriggerExitObject.AddListener([&] { ++exits; });
  hero->onPlayerDeactiveOnPlatform.AddListener([&] { ++deactivated; });
  engine().Frame();
  hero->playerIn = c.riding;
  const bool seen = std::string(c.tag) == "ObstacleHit";

  for (int round = 1; round <= 2; ++round) {
    Place(thing, {0.f, 1.f, 0.f});
    EXPECT_EQ(enters, seen ? round : 0);
    EXPECT_EQ(hero->canMoveOnPath, seen && c.riding);
    // The deactivation list fires on the way out only, so inside the volume the count is one
    // behind the round: 0 then 1 in the first round, 1 then 2 in the second.
    EXPECT_EQ(deactivated, seen && c.riding ? round - 1 : 0);
    Place(thing, {8.f, 1.f, 0.f});
    EXPECT_EQ(exits, seen ? round : 0);
    EXPECT_FALSE(hero->canMoveOnPath);
    EXPECT_EQ(deactivated, seen && c.riding ? round : 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Tags, PillarVolumesObstacle,
                         ::testing::Values(PillarVolumesObstacleCase{"HitWhileRiding", "ObstacleHit", true},
                                           PillarVolumesObstacleCase{"HitNotRiding", "ObstacleHit", false},
                                           PillarVolumesObstacleCase{"OtherTagWhileRiding", "Walkable", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PillarVolumesTest, AnObstacleVolumeLeavesTheFlagAloneWhileTheHeroWalks) {
  ObstacleTriggerScript* volume = nullptr;
  PlayerController* hero = nullptr;
  GameObject* thing = nullptr;
  Build([&](Scene& s) {
    volume = AddVolume<ObstacleTriggerScript>(s, "Obstacle Volume", {0.f, 1.f, 0.f});
    hero = AddHero(s, {-8.f, 0.f, 0.f});
    thing = AddWalker(s, "Edge", "ObstacleHit", {8.f, 1.f, 0.f});
  });
  engine().Frame();
  hero->canMoveOnPath = true;  // set while he rode; he has stepped off since
  Place(thing, {0.f, 1.f, 0.f});
  Place(thing, {8.f, 1.f, 0.f});
  // For a riding hero the exit would have cleared this flag; with playerIn false, neither the
  // entry nor the exit touches it.
  EXPECT_TRUE(hero->canMoveOnPath);

  int told = 0;
  hero->onPlayerActiveOnPlatform.AddListener([&] { ++told; });
  // The method checks playerIn for itself. The flag is still true at this point, yet nobody is
  // told until he rides.
  volume->ActivatePlayNavMesh();
  EXPECT_EQ(told, 0);
  hero->playerIn = true;
  volume->ActivatePlayNavMesh();
  EXPECT_EQ(told, 1);
}

// A piece carrying the hero glides into an obstacle volume: from then on its settling frames
// tell him he may walk on.
TEST_F(PillarVolumesTest, APieceSettlingIntoAnObstacleVolumeLetsTheRidingHeroWalkOn) {
  ObjectDragScript* piece = nullptr;
  PlayerController* hero = nullptr;
  Build([&](Scene& s) {
    AddFrontCamera(s);
    PieceSetup p;
    p.at = {2.f, 0.f, 0.f};
    // A slow piece glides for many frames, leaving time for physics to see the edge enter the
    // volume before the piece settles.
    p.speed = 3.f;
    piece = AddPiece(s, p);
    // Its edge reaches the way's edge once the piece is below x = 0.5.
    GameObject* edge = s.CreateObject("Edge", &piece->gameObject());
    edge->tag = "ObstacleHit";
    edge->transform().localPosition = {-1.1f, 0.f, 0.f};
    edge->AddComponent<BoxCollider>()->size = {0.2f, 0.5f, 0.5f};
    AddVolume<ObstacleTriggerScript>(s, "Way Edge", {-1.5f, 0.f, 0.f});
    // y = 0.5 is the top of the piece, so his capsule stands within the boarding volume above it
    // and playerIn is set without help.
    hero = AddHero(s, {2.f, 0.5f, 0.f});
  });
  int told = 0;
  hero->onPlayerActiveOnPlatform.AddListener([&] { ++told; });
  engine().Frame(2);
  ASSERT_TRUE(hero->playerIn);

  PressAt(piece->transform().position());
  // Put by hand at 0.9, within xThreshold 1 of minVal 0. The edge's near face is then at 0.9 - 1.1
  // - 0.1 = -0.3, still short of the volume, which begins at -0.5.
  piece->transform().SetPosition({0.9f, 0.f, 0.f});
  input().PointerUp(finger());
  engine().Frame();
  // If the release did not start the glide, the loop below would end at once and the later checks
  // would mislead.
  ASSERT_TRUE(piece->snap);
  EXPECT_FALSE(hero->canMoveOnPath);
  // The limit of 600 frames, about ten seconds, keeps a piece that never settles from hanging the
  // test.
  for (int i = 0; i < 600 && piece->snap; ++i) engine().Frame();
  engine().Seconds(0.2f);
  EXPECT_TRUE(hero->canMoveOnPath);
  // He is told on settling frames, so the number of calls depends on the glide and only their
  // presence is checked.
  EXPECT_GT(told, 0);
}

}  // namespace
}  // namespace hp::test
