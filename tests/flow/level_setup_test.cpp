// Level set-up (LevelManager), the spawn sequence (EffectsSpawningScript, ItemsEnablerScript),
// the tutorial's start decision and the materialise effect (DesolvingSpawner).
#include <gtest/gtest.h>

#include "game/flow/pref_keys.h"
#include "tests/flow/level_scene_fixture.h"

namespace hp::test {
namespace {

// Each axis is checked apart with an absolute margin of 1e-4, because raised positions are float
// sums; a failure then names the axis that is off.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
  EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// Slot i stands for level i, so the scan starts at 1 and slot 0 is left out of the result. An
// empty list means that no level from 1 up is shown.
std::vector<int> ActiveRoots(const LevelScene& ls) {
  std::vector<int> on;
  for (std::size_t i = 1; i < ls.roots.size(); ++i)
    if (ls.roots[i]->activeSelf()) on.push_back(static_cast<int>(i));
  return on;
}

// ---- set-up ---------------------------------------------------------------------------------

class FlowLevelSetup : public FlowTest {};

TEST_F(FlowLevelSetup, ShowsOnlyTheSelectedLevelAndRaisesTheHeroAboveItsStart) {
  for (int level : {1, 17, 50}) {
    SCOPED_TRACE("level " + std::to_string(level));
    NewRun();
    Build({.level = level, .spawnHeight = 2.5f});
    EXPECT_EQ(ActiveRoots(scene), std::vector<int>{level});
    // The raise is along y alone: x and z must still be those of the start point.
    ExpectNear(scene.hero->transform().position(), StartPoint(level) + glm::vec3(0.f, 2.5f, 0.f));
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped; for unit quaternions an absolute value of 1 means equal facing.
    EXPECT_NEAR(std::abs(glm::dot(scene.hero->transform().rotation(), StartFacing(level))), 1.f, 1e-5f);
    EXPECT_FALSE(scene.hero->activeSelf()) << "the spawn switches him on";
  }
}

TEST_F(FlowLevelSetup, TheExtraLightIsOnFromLevelThirtyOne) {
  // Levels 30 and 31 sit on either side of the switch, so a comparison that is off by one fails
  // here; 1 and 50 check the levels far from it.
  for (auto [level, on] : {std::pair{1, false}, {30, false}, {31, true}, {50, true}}) {
    NewRun();
    Build({.level = level});
    EXPECT_EQ(scene.extraLight->activeSelf(), on) << "level " << level;
  }
}

TEST_F(FlowLevelSetup, WithNoLevelRootsListedItOnlyHides) {
  LogCapture log;
  GameObject* a = nullptr;
  GameObject* b = nullptr;
  engine().BuildScene("Level Game", [&](Scene& s) {
    a = s.CreateObject("A");
    b = s.CreateObject("B");
    s.CreateObject("GameManager")->AddComponent<GameManager>()->selectedLevel = 2;
    // The null between the two objects shows that the hiding loop passes over an empty entry and
    // still reaches b. itemsToEnable stays empty, and level 2 must then be no cause for a warning,
    // unlike a filled list that is too short for its level.
    s.CreateObject("Level Manager")->AddComponent<LevelManager>()->itemsToDisable = {a, nullptr, b};
  });
  EXPECT_FALSE(a->activeSelf());
  EXPECT_FALSE(b->activeSelf());
  EXPECT_FALSE(log.Contains(LogLevel::Warning, "itemsToEnable"));
}

TEST_F(FlowLevelSetup, ALevelTheListsDoNotCoverIsSkippedWithAWarningPerField) {
  // Level 9 in a scene of 5 slots, and level 0 (no level chosen at all).
  for (int level : {9, 0}) {
    SCOPED_TRACE("level " + std::to_string(level));
    NewRun();
    LogCapture log;
    Build({.level = level, .slots = 5});
    // Taken before the first frame and the spawn. The later check can ask for exact equality,
    // since a hero who is left alone keeps the very same floats.
    const glm::vec3 heroAt = scene.hero->transform().position();
    engine().Frame();
    scene.spawn->SpawnPlayer();
    engine().Seconds(1.1f);

    // The warnings carry the level number, so a message logged for another level would not satisfy
    // this pass.
    const std::string prefix = "level " + std::to_string(level) + ": ";
    for (const char* field :
         {"LevelManager.playerPostions", "LevelManager.itemsToEnable", "EffectsSpawningScript.enemies",
          "ItemsEnablerScript.items", "GameplayCameraController.cameras"})
      EXPECT_TRUE(log.Contains(LogLevel::Warning, prefix + field)) << field;
    EXPECT_TRUE(ActiveRoots(scene).empty());
    EXPECT_EQ(scene.hero->transform().position(), heroAt) << "not moved without a start point";
    EXPECT_FALSE(scene.spawnEffect->activeSelf());
    EXPECT_TRUE(scene.hero->activeSelf()) << "the rest of the spawn still runs";
    EXPECT_TRUE(scene.hud->activeSelf());
  }
}

// ---- spawn ----------------------------------------------------------------------------------

class FlowSpawn : public FlowTest {
 protected:
  // Plain pointers to objects that the scene owns; they are good only while that scene is loaded.
  struct Contents {
    std::vector<GameObject*> enemies, items;
    ObjectDragScript* piece = nullptr;
  };
  // Level n's enemies and items (with empty entries) and one draggable piece, all off.
  Contents Fill(int n) {
    // Call this after Build, which supplies the roots and the per-level lists, and before the
    // spawn reads them. n indexes all three lists without a range check, so it must be a level
    // that the fixture built.
    Contents c;
    Scene& s = *engine().world().activeScene();
    GameObject* root = scene.roots[static_cast<std::size_t>(n)];
    auto off = [&](const std::string& name) {
      GameObject* g = s.CreateObject(name, root);
      g->SetActive(false);
      return g;
    };
    c.enemies = {off("Enemy A"), off("Enemy B")};
    c.items = {off("Burger"), off("Bone")};
    GameObject* pillar = s.CreateObject("Pillar", root);
    c.piece = pillar->AddComponent<ObjectDragScript>();
    // The piece is held back by its component, not by its object: the pillar stays active, and the
    // spawn has to enable the script itself.
    c.piece->SetEnabled(false);
    auto i = static_cast<std::size_t>(n);
    // Empty entries stand between and after the real ones, so a loop that stopped at the first
    // null would leave Enemy B off.
    scene.spawn->enemies[i].levelEnemies = {c.enemies[0], nullptr, c.enemies[1], nullptr};
    // The spawn switches the entries of itemsToDisable on, and here the list begins with a null,
    // which must not end the pass early.
    scene.items->items[i].itemsToDisable = {nullptr, c.items[0], c.items[1]};
    scene.items->items[i].movablePillar = {nullptr, c.piece};
    return c;
  }
};

TEST_F(FlowSpawn, EffectAtTheStartThenHeroAndContentsAfterTheWait) {
  Build({.level = 3, .spawnHeight = 2.f, .playerActivationWait = 1.f});
  Contents mine = Fill(3);
  // Level 2 is filled exactly like level 3, so the selected number is all that tells them apart.
  // Its contents staying off shows that the spawn touches one level's lists.
  Contents other = Fill(2);
  engine().Frame();
  scene.spawn->SpawnPlayer();

  EXPECT_TRUE(scene.spawnEffect->activeSelf());
  // The effect plays at the start point itself while the hero waits 2 units above it, so the spawn
  // must not take the hero's raised position for the effect.
  ExpectNear(scene.spawnEffect->transform().position(), StartPoint(3));
  ExpectNear(scene.hero->transform().position(), StartPoint(3) + glm::vec3(0.f, 2.f, 0.f));
  EXPECT_EQ(scene.spawnSound->playCount(), 1);
  EXPECT_TRUE(scene.spawn->dissolveNow);

  // The two steps bracket the wait of 1 s: at 0.9 s nothing may be on yet, at 1.1 s everything
  // must be. The 0.1 s on either side leaves room for the length of a frame.
  engine().Seconds(0.9f);
  EXPECT_FALSE(scene.hero->activeSelf());
  EXPECT_FALSE(mine.enemies[0]->activeSelf());
  engine().Seconds(0.2f);
  EXPECT_TRUE(scene.hero->activeSelf());
  for (GameObject* g : mine.enemies) EXPECT_TRUE(g->activeSelf()) << g->name;
  for (GameObject* g : mine.items) EXPECT_TRUE(g->activeSelf()) << g->name;
  EXPECT_TRUE(mine.piece->enabled());
  EXPECT_TRUE(scene.hud->activeSelf());
  for (GameObject* g : other.enemies) EXPECT_FALSE(g->activeSelf()) << "level 2's " << g->name;
  for (GameObject* g : other.items) EXPECT_FALSE(g->activeSelf()) << "level 2's " << g->name;
  EXPECT_FALSE(other.piece->enabled());
}

// Notes what is already on when the hero is switched on.
class SpawnOrderProbe : public Behaviour {
 public:
  // References, not bare pointers, are kept because OnEnable reads them later; one that no longer
  // refers to an object is noted as false.
  std::vector<Ref<GameObject>> watch;
  std::vector<bool> seen;
  void OnEnable() override {
    for (auto& g : watch) seen.push_back(g && g->activeSelf());
  }
};
HP_COMPONENT(SpawnOrderProbe);

TEST_F(FlowSpawn, EnemiesComeBeforeTheHeroAndTheItemsAfterHim) {
  Build({.level = 4});
  Contents c = Fill(4);
  // The hero is still off here, so adding the probe does not run its OnEnable, and the watch list
  // can be filled afterwards.
  auto* probe = scene.hero->AddComponent<SpawnOrderProbe>();
  probe->watch = {c.enemies[0], c.items[0], scene.hud};
  engine().Frame();
  scene.spawn->SpawnPlayer();
  engine().Seconds(1.1f);
  // Enemy on, item off, HUD off. Comparing the whole vector also shows that the hero was switched
  // on just once, as a second time would add three more entries.
  EXPECT_EQ(probe->seen, (std::vector<bool>{true, false, false}));
}

TEST_F(FlowSpawn, APendingSpawnDoesNotRunOnceTheSceneIsLeft) {
  Build({.level = 1});
  // An enemy that outlives the scene shows whether the timed call still ran.
  GameObject* survivor = engine().world().activeScene()->CreateObject("Survivor");
  // It has to be off before the spawn starts, because its being switched on is the one trace a
  // late call could leave.
  survivor->SetActive(false);
  DontDestroyOnLoad(*survivor);
  scene.spawn->enemies[1].levelEnemies = {survivor};
  engine().Frame();
  scene.spawn->SpawnPlayer();
  // This must stay shorter than the activation wait, or the call would have run before the scene
  // is left and the test would prove nothing.
  engine().Seconds(0.5f);
  ASSERT_TRUE(engine()->scenes().LoadNow("MainMenu").empty());
  // Long enough for the wait to have run out in the new scene, had the call survived the change.
  engine().Seconds(3.f);
  EXPECT_FALSE(survivor->activeSelf());
}

// ---- the first tutorial step ----------------------------------------------------------------

class FlowFirstTutorial : public FlowTest {};

TEST_F(FlowFirstTutorial, OfferedOnlyOnLevelOneWhileTheSwipeStepIsAhead) {
  enum class Step { AsStarted, Over, Ahead };  // the swipe step's flag, or forced before the call
  struct Case {
    const char* what;
    int level;
    const char* doneKey;  // a key stored as "DONE" beforehand, or null
    Step step;
    bool shown;
  };
  for (Case c : {Case{"fresh level 1", 1, nullptr, Step::AsStarted, true},
                 Case{"tutorial finished", 1, "Tap Final Tutorial", Step::AsStarted, false},
                 Case{"level 2", 2, nullptr, Step::AsStarted, false},
                 Case{"level 2 with the step still ahead", 2, nullptr, Step::Ahead, false},
                 Case{"swipe step over", 1, nullptr, Step::Over, false},
                 Case{"swipe step recorded done", 1, "Camera Swipe Tutorial", Step::AsStarted, false}}) {
    SCOPED_TRACE(c.what);
    NewRun();
    // Stored before Build, so the tutorial finds it when it makes its decision at the start.
    if (c.doneKey) prefs().SetString(c.doneKey, "DONE");
    Build({.level = c.level, .playerActivationWait = 1.f, .cameraTutorialWait = 1.5f});
    engine().Frame();
    // Set after the first frame, because the start decision writes this flag too. Over stores true
    // and Ahead stores false. Level 2 normally starts with the step marked as shown, so forcing it
    // to false leaves the level number as the one reason to refuse.
    if (c.step != Step::AsStarted) scene.tutorial->camTutorialShown = c.step == Step::Over;
    scene.spawn->SpawnPlayer();
    engine().Seconds(1.05f);
    ASSERT_TRUE(scene.hero->activeSelf());
    // 2 s to the call, then the step's own wait.
    engine().Seconds(3.4f);
    // The hint is due at 1 + 2 + 1.5 = 4.5 s: activation wait, delay to the call, the step's own
    // wait. The clock stands at 4.45 s here and at 4.65 s for the next check.
    EXPECT_FALSE(scene.swipeHint->activeSelf());
    engine().Seconds(0.2f);
    EXPECT_EQ(scene.swipeHint->activeSelf(), c.shown);
  }
}

TEST_F(FlowFirstTutorial, TheStepEndsQuietlyIfTheSequencerGoesDuringItsWait) {
  Build({.level = 1, .playerActivationWait = 1.f, .cameraTutorialWait = 1.5f});
  engine().Frame();
  scene.spawn->SpawnPlayer();
  // The routine begins at 1 + 2 = 3 s and would show the hint at 4.5 s, so 3.2 s falls inside its
  // wait.
  engine().Seconds(3.2f);  // the routine, owned by the spawn, is waiting now
  // Destroying the tutorial does not stop a routine that runs on the spawn. It resumes at 4.5 s
  // and has to notice by itself that the sequencer is gone.
  Destroy(scene.tutorial->gameObject());
  engine().Seconds(2.f);
  EXPECT_FALSE(TutorialScript::instance);
  EXPECT_FALSE(scene.swipeHint->activeSelf());
}

TEST_F(FlowFirstTutorial, LevelOneDecidesAtTheStartWhetherItIsTheTutorial) {
  struct Case {
    const char* what;
    int level;
    bool finished;
    bool pending;
  };
  for (Case c : {Case{"fresh level 1", 1, false, true}, Case{"finished level 1", 1, true, false},
                 Case{"fresh level 2", 2, false, false}}) {
    SCOPED_TRACE(c.what);
    NewRun();
    if (c.finished) prefs().SetString("Tap Final Tutorial", "DONE");
    Build({.level = c.level});
    // Made before the first frame, since the tags are handed out during the start.
    GameObject* tile = engine().world().activeScene()->CreateObject("Tile", scene.roots[1]);
    scene.tutorial->walkableTiles = {tile, nullptr};
    engine().Frame();

    TutorialScript& t = *scene.tutorial;
    ASSERT_EQ(TutorialScript::instance.get(), &t);
    EXPECT_EQ(t.swipeAllowed, !c.pending);
    EXPECT_EQ(tile->tag, c.pending ? "Walkable" : "Untagged");
    EXPECT_EQ(scene.tutorialOnly->activeSelf(), c.pending);
    // When no tutorial is pending, all the steps count as shown already, which keeps later
    // triggers from offering any of them. A fresh level 1 starts with all of them still ahead.
    for (bool flag : {t.camTutorialShown, t.tapTutorialShown, t.bargainTutorialShown, t.verticlePillarDragTutorialShown,
                      t.horizontalTapTutorialShown, t.horizontalPillarDragTutorialShown, t.finalTapTutorialShown})
      EXPECT_EQ(flag, !c.pending);
    // This lifts the block on a fresh level 1; in the other cases the swipe was free before and
    // must stay so.
    scene.spawn->EnableCamerSwipe();
    EXPECT_TRUE(t.swipeAllowed);
  }
}

// ---- materialise effect ---------------------------------------------------------------------

class FlowDissolve : public FlowTest {
 protected:
  DesolvingSpawner* AddModel(GameObject& go, std::size_t materials) {
    auto* renderer = go.AddComponent<SkinnedMeshRenderer>();
    renderer->materials.assign(materials, Material{});
    // 0.5 is neither the hidden value 1 nor the shown value 0, so a material that the effect
    // leaves alone can be told from one it drives.
    for (auto& m : renderer->materials) m.SetFloat("_TimeOffs", 0.5f);
    return go.AddComponent<DesolvingSpawner>();
  }
  static std::vector<float> TimeOffs(const GameObject& go) {
    std::vector<float> out;
    for (auto& m : go.GetComponent<SkinnedMeshRenderer>()->materials) out.push_back(m.GetFloat("_TimeOffs"));
    return out;
  }
};

TEST_F(FlowDissolve, CountsDownWhileTheSpawnRunsThenSnapsToShown) {
  // The long activation wait keeps the hero's arrival out of the measured time.
  Build({.level = 2, .playerActivationWait = 5.f});
  GameObject* model = engine().world().activeScene()->CreateObject("Model");
  DesolvingSpawner* d = AddModel(*model, 3);
  engine().Frame();
  EXPECT_EQ(TimeOffs(*model), (std::vector<float>{1.f, 1.f, 0.5f})) << "two materials are driven";
  EXPECT_EQ(d->m_fDestruktionSpeed, 1.f);

  engine().Seconds(1.f);
  EXPECT_EQ(TimeOffs(*model)[0], 1.f) << "waits for the spawn";

  scene.spawn->SpawnPlayer();
  engine().Seconds(0.5f);
  // At speed 1 the value falls from 1 by one unit a second, so half a second leaves 0.5, give or
  // take a frame.
  EXPECT_NEAR(TimeOffs(*model)[0], 0.5f, 0.02f);
  EXPECT_NEAR(TimeOffs(*model)[1], 0.5f, 0.02f);
  EXPECT_TRUE(scene.spawn->dissolveNow);
  engine().Seconds(0.45f);
  // Only 0.95 s have passed, so a plain countdown would still stand near 0.05. The exact 0 shows
  // the snap at the end, and finishing also clears dissolveNow.
  EXPECT_EQ(TimeOffs(*model), (std::vector<float>{0.f, 0.f, 0.5f}));
  EXPECT_FALSE(scene.spawn->dissolveNow);
}

TEST_F(FlowDissolve, TheFirstModelToFinishStopsTheOthersWhereTheyAre) {
  Build({.level = 2, .playerActivationWait = 5.f});
  Scene& s = *engine().world().activeScene();
  GameObject* early = s.CreateObject("Early");
  AddModel(*early, 2);
  GameObject* late = s.CreateObject("Late");
  // Switched off before the effect is added, so that its countdown cannot begin with the early
  // model's.
  late->SetActive(false);
  AddModel(*late, 2);
  engine().Frame();
  scene.spawn->SpawnPlayer();
  engine().Seconds(0.4f);
  // The early model is at about 0.6 by now. The late one starts from 1 and falls beside it for
  // roughly half a second, until the early one finishes and clears the shared dissolveNow; that
  // leaves it near 0.5.
  late->SetActive(true);  // switched on with the hero: it counts from now on
  engine().Seconds(1.f);

  EXPECT_EQ(TimeOffs(*early)[0], 0.f);
  const float stoppedAt = TimeOffs(*late)[0];
  EXPECT_NEAR(stoppedAt, 0.5f, 0.05f);
  engine().Seconds(1.f);
  // Exact equality after another second: the late model is frozen half way and does not go on to
  // 0.
  EXPECT_EQ(TimeOffs(*late)[0], stoppedAt);
}

TEST_F(FlowDissolve, AModelWithOneMaterialDrivesThatOneAndSaysSo) {
  Build({.level = 2});
  GameObject* model = engine().world().activeScene()->CreateObject("Model");
  AddModel(*model, 1);
  // Opened before the first frame, because the warning comes when the effect starts.
  LogCapture log;
  engine().Frame();
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "DesolvingSpawner on /Model"));
  scene.spawn->SpawnPlayer();
  engine().Seconds(1.f);
  EXPECT_EQ(TimeOffs(*model), std::vector<float>{0.f});
}

}  // namespace
}  // namespace hp::test
