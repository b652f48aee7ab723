// The goal, camera switch, crate and tutorial volumes, and the story characters' NPCScript:
// walked into by the hero on the shipped level, and by stand-ins in small scenes.
#include "game/characters/trigger_volumes.h"

#include "game/characters/npc_script.h"
#include "tests/characters/character_fixture.h"
#include "tests/flow/level_scene_fixture.h"

namespace hp::test {
namespace {

class CharactersTriggerVolumes : public CharacterTest {
 protected:
  // The level scene's controllers (level `level`, fresh install) and nothing walking yet.
  Scene& Controllers(int level = 2) {
    // Settings that must be there from the start, such as a finished tutorial, have to be written
    // to the prefs before this call.
    BuildLevelScene(engine(), ls, LevelSceneOptions{.level = level});
    return *world().activeScene();
  }
  // A trigger volume of 2×2×2 on the floor at x = 0.
  template <class T>
  T* AddVolume(Scene& s, const std::string& name) {
    GameObject* go = s.CreateObject(name);
    auto* box = go->AddComponent<BoxCollider>();
    box->isTrigger = true;
    // With the centre at height 1 the box reaches from the floor to y = 2, and from -1 to 1 in x
    // and z.
    box->size = {2.f, 2.f, 2.f};
    box->center = {0.f, 1.f, 0.f};
    return go->AddComponent<T>();
  }
  // Something with a body that the test moves by hand, outside the volumes at first.
  GameObject* AddWalker(Scene& s, const std::string& name, const std::string& tag) {
    // The capsule spans y = 0.3 to 1.4, within the height of the box. At x = -5 with radius 0.25
    // it is well clear of the box's edge at x = -1.
    GameObject* go = s.CreateObject(name);
    go->tag = tag;
    go->transform().localPosition = {-5.f, 0.f, 0.f};
    // Kinematic, so neither gravity nor a collision moves it and it stays where the test puts it.
    go->AddComponent<Rigidbody>()->isKinematic = true;
    auto* capsule = go->AddComponent<CapsuleCollider>();
    capsule->center = {0.f, 0.85f, 0.f};
    capsule->radius = 0.25f;
    capsule->height = 1.1f;
    return go;
  }
  // Places the walker in the middle of the volume and runs two frames, so that callers can check
  // the callbacks straight after the call.
  void StepIn(GameObject* walker) {
    walker->transform().localPosition = {0.f, 0.f, 0.f};
    engine().Frame(2);
  }
  // An entry is reported on the way from outside to inside, so a walker has to be taken out before
  // it can enter again.
  void StepOut(GameObject* walker) {
    walker->transform().localPosition = {-5.f, 0.f, 0.f};
    engine().Frame(2);
  }

  LevelScene ls;
};

TEST_F(CharactersTriggerVolumes, WalkingIntoTheGoalPlaysTheKissAndCompletesTheLevelTenSecondsLater) {
  LoadLevel(4);
  ASSERT_TRUE(RunUntilLanded());
  engine().Frame();
  auto* goal = Find("/Level 4/Goal")->GetComponent<TriggerGenericScript>();
  Animator* heroAnim = hero->GetComponent<Animator>();
  Animator* partner = Find("/Level 4/Goal/Partner")->GetComponent<Animator>();
  ASSERT_EQ(goal->girl.get(), partner);
  ASSERT_EQ(goal->player.get(), heroAnim);
  // A negative time stands for "not entered yet"; the wait below ends as soon as the listener has
  // put a real time here.
  float entered = -1.f;
  goal->onCharacterEnter.AddListener([&] { entered = Time::time(); });

  // A quarter turn of the turntable lays its bridge along the way.
  input().Key("Right", true);
  engine().Frame();
  input().Key("Right", false);
  engine().Seconds(1.5f);
  TapObject("/Level 4/Tiles/Tile T");
  ASSERT_TRUE(RunUntil([&] { return entered >= 0.f; }, 8.f)) << "he never reached the goal";
  EXPECT_TRUE(Find("/Level 4/Cameras/Goal Camera")->activeSelf()) << "passed the camera switch on the way";
  // Waits up to a moment counted from the entry, not from now, so the checks between do not shift
  // the later ones. The limit of t + 1 seconds is always longer than what is left.
  auto until = [&](float t) { RunUntil([&] { return Time::time() >= entered + t; }, t + 1.f); };
  // 4.9 and 5.1 enclose the kiss at five seconds, and 9.9 and 10.1 enclose the completion at ten.
  until(4.9f);
  EXPECT_EQ(heroAnim->TriggerCount("Kiss"), 0);
  until(5.1f);
  EXPECT_EQ(heroAnim->TriggerCount("Kiss"), 1);
  EXPECT_EQ(partner->TriggerCount("Kiss"), 1);
  until(9.9f);
  EXPECT_FALSE(engine().prefs().HasKey(keys::LevelKey(4)));
  until(10.1f);
  EXPECT_EQ(engine().prefs().GetString(keys::LevelKey(4)), keys::kUnlocked);
  EXPECT_EQ(engine().prefs().GetInt(keys::kCoins), 10);
}

// Every entry starts an ending, whatever its tag; the callbacks only for the allowed tags.
struct GoalCase {
  std::string tag;
  bool playerAllowed, enemyAllowed;
  bool callbacks;
};

// The parameter interface is mixed in beside the common fixture, which is a plain one and is used
// by unparameterised tests as well.
class CharactersGoal : public CharactersTriggerVolumes, public ::testing::WithParamInterface<GoalCase> {};

// The tag decides about the callbacks alone. The kisses and the coins are expected in every row,
// including those where nothing is announced.
TEST_P(CharactersGoal, AnyEntryStartsTheEndingTheCallbacksFollowTheTags) {
  const GoalCase& c = GetParam();
  Scene& s = Controllers();
  auto* goal = AddVolume<TriggerGenericScript>(s, "Goal");
  goal->playerAllowed = c.playerAllowed;
  goal->enemyAllowed = c.enemyAllowed;
  goal->player = s.CreateObject("Hero Model")->AddComponent<Animator>();
  goal->girl = s.CreateObject("Partner")->AddComponent<Animator>();
  int fired = 0;
  goal->onCharacterEnter.AddListener([&] { ++fired; });
  GameObject* walker = AddWalker(s, "Walker", c.tag);
  engine().Frame();
  // The test never sets gamePlay, so this shows that the frame above has linked it. Without that
  // link the ending would have nothing to complete.
  ASSERT_EQ(goal->gamePlay.get(), ls.outcome) << "found by the start hook";

  StepIn(walker);
  EXPECT_EQ(fired, c.callbacks ? 1 : 0);
  // Just past the ten seconds an ending takes from entry to completion.
  engine().Seconds(10.2f);
  EXPECT_EQ(goal->player->TriggerCount("Kiss"), 1);
  EXPECT_EQ(goal->girl->TriggerCount("Kiss"), 1);
  EXPECT_EQ(engine().prefs().GetInt(keys::kCoins), 10) << "completed";
}

// A tag paired with the other tag's permission gives no callback, and an untagged body gets none
// even with both permissions on.
INSTANTIATE_TEST_SUITE_P(Tags, CharactersGoal,
                         ::testing::Values(GoalCase{"Player", true, false, true},
                                           GoalCase{"Player", false, true, false}, GoalCase{"Enemy", false, true, true},
                                           GoalCase{"Enemy", true, false, false},
                                           GoalCase{"Untagged", true, true, false}));

// Walking out of the goal and back in, during the ending or after the completion, must not pay
// again or count a repeat: two completions a second apart skipped the picture piece for a
// repeat's panel and its interstitial.
TEST_F(CharactersTriggerVolumes, ALevelCompletesOncePerPlayHoweverOftenTheGoalIsEntered) {
  // The entries fall at about 0 s, 1 s and 11.5 s: the second lands inside the first ending, the
  // third after the level is complete.
  Scene& s = Controllers();
  auto* goal = AddVolume<TriggerGenericScript>(s, "Goal");
  goal->playerAllowed = true;
  goal->player = s.CreateObject("Hero Model")->AddComponent<Animator>();
  goal->girl = s.CreateObject("Partner")->AddComponent<Animator>();
  int entered = 0;
  goal->onCharacterEnter.AddListener([&] { ++entered; });
  GameObject* walker = AddWalker(s, "Walker", "Player");
  engine().Frame();
  StepIn(walker);
  StepOut(walker);
  engine().Seconds(1.f);
  StepIn(walker);
  // Together with the second before it, this is ten seconds from the first entry but nine from the
  // second, so the coins seen here come from the first ending.
  engine().Seconds(9.f);
  EXPECT_EQ(engine().prefs().GetInt(keys::kCoins), 10) << "the first ending";
  // By now the second entry is more than ten seconds old, so an ending of its own would have paid
  // already.
  engine().Seconds(1.5f);
  StepOut(walker);
  StepIn(walker);
  // Longer than a whole ending, to give the third entry time to pay as well if it started one.
  engine().Seconds(12.f);
  EXPECT_EQ(engine().prefs().GetInt(keys::kCoins), 10) << "no second completion";
  EXPECT_EQ(goal->girl->TriggerCount("Kiss"), 1);
  EXPECT_EQ(entered, 3) << "each entry is still announced";
  int completions = 0;
  // The comparison counts as 0 or 1, so the sum is the number of completion events. It would catch
  // a second completion that paid no coins.
  for (auto& e : engine().analyticsLog->events()) completions += e.name == "LevelComplete";
  EXPECT_EQ(completions, 1);
}

// The partner's animator is left unset. The hero's half is still played, but after 11 s, past the
// usual ten, there are no coins and a warning stands in the log.
TEST_F(CharactersTriggerVolumes, AGoalWithoutThePartnersAnimationNeverCompletes) {
  Scene& s = Controllers();
  auto* goal = AddVolume<TriggerGenericScript>(s, "Goal");
  goal->playerAllowed = true;
  goal->player = s.CreateObject("Hero Model")->AddComponent<Animator>();
  GameObject* walker = AddWalker(s, "Walker", "Player");
  engine().Frame();
  // Opened before the entry, so the warning is caught whether it comes at once or at the end of
  // the ending.
  LogCapture log;
  StepIn(walker);
  engine().Seconds(11.f);
  EXPECT_EQ(goal->player->TriggerCount("Kiss"), 1) << "the hero's half is played";
  EXPECT_EQ(engine().prefs().GetInt(keys::kCoins), 0);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "not completed"));
}

// One row says which level is played, whether the final tutorial is marked done beforehand, and
// whether the switch is expected to be active after its first frame.
struct SwitchCase {
  int level;
  bool tutorialDone;
  bool staysOn;
};

class CharactersCameraSwitch : public CharactersTriggerVolumes, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(CharactersCameraSwitch, TakesNoPartInTheTutorialRunAndFiresForTheHeroOnly) {
  // Written before the scene is built, since the switch has made its choice by the end of the
  // first frame.
  if (GetParam().tutorialDone) engine().prefs().SetString(keys::kTapFinalTutorial, keys::kDone);
  Scene& s = Controllers(GetParam().level);
  auto* sw = AddVolume<CameraSwitchScript>(s, "Switch");
  sw->enterEventTurnedOn = sw->exitEventTurnedOn = true;
  int enters = 0, exits = 0;
  sw->onPlayerEnter.AddListener([&] { ++enters; });
  sw->onPlayerExit.AddListener([&] { ++exits; });
  GameObject* other = AddWalker(s, "Beetle", "Enemy");
  GameObject* walker = AddWalker(s, "Walker", "Player");
  engine().Frame();
  EXPECT_EQ(sw->gameObject().activeSelf(), GetParam().staysOn);
  // A switch that has turned its object off has no volume left to enter, so the rest applies to
  // the other rows.
  if (!GetParam().staysOn) return;
  StepIn(other);
  StepOut(other);
  EXPECT_EQ(enters + exits, 0);
  StepIn(walker);
  EXPECT_EQ(enters, 1);
  StepOut(walker);
  EXPECT_EQ(exits, 1);
  // With both flags off the listeners stay attached but are not called. The total of 2 is the one
  // entry and one exit from before.
  sw->enterEventTurnedOn = sw->exitEventTurnedOn = false;
  StepIn(walker);
  StepOut(walker);
  EXPECT_EQ(enters + exits, 2);
}

// The switch goes off in one combination, level 1 with the tutorial still to do. Changing either
// half of that keeps it on.
INSTANTIATE_TEST_SUITE_P(Levels, CharactersCameraSwitch,
                         ::testing::Values(SwitchCase{1, false, false}, SwitchCase{1, true, true},
                                           SwitchCase{2, false, true}));

TEST_F(CharactersTriggerVolumes, ACrateOpensOnceAndClearsItsAwardsTwoSecondsAfterTheAwardStarts) {
  Scene& s = Controllers();
  auto* crate = AddVolume<CrateScript>(s, "Crate");
  GameObject* coin = s.CreateObject("Coin", &crate->gameObject());
  // The empty entry is there on purpose: clearing the awards has to pass over it and still reach
  // the coin.
  crate->items = {coin, nullptr};
  int opened = 0;
  crate->onPlayerEnter.AddListener([&] { ++opened; });
  GameObject* beetle = AddWalker(s, "Beetle", "Enemy");
  GameObject* walker = AddWalker(s, "Walker", "Player");
  engine().Frame();
  StepIn(beetle);
  EXPECT_EQ(opened, 0);
  StepOut(beetle);
  StepIn(walker);
  EXPECT_EQ(opened, 1);
  // Opening switches the crate's own collider off, and that is why the second visit below goes
  // unnoticed.
  EXPECT_FALSE(crate->gameObject().GetComponent<BoxCollider>()->enabled());
  StepOut(walker);
  StepIn(walker);
  EXPECT_EQ(opened, 1) << "one-shot";

  // The test starts the award routine itself, so the two seconds are counted from here and not
  // from the opening. 1.9 s and 2.1 s lie on either side of them.
  crate->StartRoutine(crate->waitAward());
  engine().Seconds(1.9f);
  EXPECT_TRUE(coin->activeSelf());
  engine().Seconds(0.2f);
  EXPECT_FALSE(coin->activeSelf());
}

// Which tutorial step a tutorial volume takes, by the flags already set.
struct StepCase {
  // Flags for the steps already shown, in the order the tutorial takes them; the first false one
  // is the step the volume is expected to start.
  bool vDrag, hTap, hDrag, finalTap;
  const char* hidden;  // the hint set hidden, "" for none
  const char* shown;   // the hint set shown after its wait, "" for none
};

class CharactersTutorialTrigger : public CharactersTriggerVolumes, public ::testing::WithParamInterface<StepCase> {};

TEST_P(CharactersTutorialTrigger, TakesTheFirstStepStillToComeThenDisarms) {
  const StepCase& c = GetParam();
  Scene& s = Controllers(1);
  TutorialScript* t = ls.tutorial;
  std::map<std::string, GameObject*> hints;
  for (const char* name : {"tap", "vDrag", "hTap", "hDrag", "final"}) hints[name] = s.CreateObject(name);
  t->tapTutorialObjects = {hints["tap"]};
  t->verticleDragTutorialObjects = {hints["vDrag"]};
  t->horizontalTapTutorialObjects = {hints["hTap"]};
  t->horizontalDragTutorialObjects = {hints["hDrag"]};
  t->finalTapTutorialObjects = {hints["final"]};
  auto* volume = AddVolume<TutorialTriggerScript>(s, "Tutorial Volume");
  volume->enterEventTurnedOn = true;
  int entered = 0;
  volume->onPlayerEnter.AddListener([&] { ++entered; });
  GameObject* walker = AddWalker(s, "Walker", "Player");
  // The frame comes before the flags are set, so start hooks cannot replace the values of the row.
  engine().Frame();
  t->verticlePillarDragTutorialShown = c.vDrag;
  t->horizontalTapTutorialShown = c.hTap;
  t->horizontalPillarDragTutorialShown = c.hDrag;
  t->finalTapTutorialShown = c.finalTap;
  // One common wait of half a second, so the checks at 0.3 s and 0.6 s suit every row whichever
  // step it starts.
  t->verticlePillarDragTutorialWait = t->horizontalTapTutorialWait = t->horizontalPillarDragTutorialWait =
      t->finalTapTutorialWait = 0.5f;
  // Leaves just the previous step's hint on screen, the one the entry has to remove. In the last
  // row no name matches and all of them are off.
  for (auto& [name, go] : hints) go->SetActive(name == std::string(c.hidden));

  StepIn(walker);
  EXPECT_EQ(entered, 1);
  EXPECT_FALSE(volume->enterEventTurnedOn);
  // An empty name must not reach the map: looking it up would insert a null object, which is
  // dereferenced here and again in the loops below.
  if (*c.hidden) {
    EXPECT_FALSE(hints[c.hidden]->activeSelf());
  }
  engine().Seconds(0.3f);
  // Between the steps nothing is shown: the old hint is gone and the new one is still waiting.
  for (auto& [name, go] : hints) EXPECT_FALSE(go->activeSelf()) << name;
  engine().Seconds(0.3f);
  for (auto& [name, go] : hints) EXPECT_EQ(go->activeSelf(), name == std::string(c.shown)) << name;

  StepOut(walker);
  // Disarming clears enterEventTurnedOn, so a second entry into the same volume is not announced.
  StepIn(walker);
  EXPECT_EQ(entered, 1) << "disarmed";
}

// Each row sets one flag more than the row before, and the hint one row shows is the one the next
// row hides. With all the flags set, the entry is still announced and disarms the volume, but no
// hint changes.
INSTANTIATE_TEST_SUITE_P(Steps, CharactersTutorialTrigger,
                         ::testing::Values(StepCase{false, false, false, false, "tap", "vDrag"},
                                           StepCase{true, false, false, false, "vDrag", "hTap"},
                                           StepCase{true, true, false, false, "hTap", "hDrag"},
                                           StepCase{true, true, true, false, "hDrag", "final"},
                                           StepCase{true, true, true, true, "", ""}));

// The hero outruns the waits: each volume still moves the tutorial on by one step, so the four
// one-shot volumes end it rather than taking a waiting step's branch again.
TEST_F(CharactersTriggerVolumes, VolumesEnteredDuringAStepsWaitMoveOnAndTheFourEndTheTutorial) {
  Scene& s = Controllers(1);
  TutorialScript* t = ls.tutorial;
  std::map<std::string, GameObject*> hints;
  for (const char* name : {"vDrag", "hTap", "hDrag", "final"}) hints[name] = s.CreateObject(name);
  for (auto& [name, go] : hints) go->SetActive(false);
  t->verticleDragTutorialObjects = {hints["vDrag"]};
  t->horizontalTapTutorialObjects = {hints["hTap"]};
  t->horizontalDragTutorialObjects = {hints["hDrag"]};
  t->finalTapTutorialObjects = {hints["final"]};
  // The waits are made equal, so whether a hint appears depends on which step was started last and
  // not on differing delays.
  t->verticlePillarDragTutorialWait = t->horizontalTapTutorialWait = t->horizontalPillarDragTutorialWait =
      t->finalTapTutorialWait = 0.5f;
  std::vector<TutorialTriggerScript*> volumes;
  for (int i = 0; i < 4; ++i) {
    auto* v = AddVolume<TutorialTriggerScript>(s, "Tutorial Volume " + std::to_string(i + 1));
    v->enterEventTurnedOn = true;
    volumes.push_back(v);
  }
  GameObject* walker = AddWalker(s, "Walker", "Player");
  engine().Frame();
  // All four stand on one spot here: each entry meets the next armed one.
  for (int i = 0; i < 4; ++i) {
    // Leaves a single volume switched on for each round, otherwise one entry would meet several at
    // the same spot and move several steps at once.
    for (int j = 0; j < 4; ++j) volumes[j]->gameObject().SetActive(j == i);
    StepIn(walker);
    engine().Seconds(0.1f);  // well inside the step's wait
    StepOut(walker);
  }
  EXPECT_EQ(t->currentStep(), TutorialScript::kFinalTapStep);
  // 0.6 s is longer than any wait still running, so a hint from an earlier step would be visible
  // by now had its wait not been dropped.
  engine().Seconds(0.6f);
  for (auto& [name, go] : hints) EXPECT_EQ(go->activeSelf(), name == std::string("final")) << name;
}

// Both objects get the same call and both have an Animator; the NavMeshAgent is the one difference
// between them, and it decides whether "Stop Talk" is triggered.
TEST_F(CharactersTriggerVolumes, TheCharacterWithAnAgentStopsTalkingWhenGivenHisItem) {
  Scene& s = NewScene();
  GameObject* talker = s.CreateObject("Talker");
  auto* talk = talker->AddComponent<Animator>();
  talker->AddComponent<NavMeshAgent>();
  auto* withAgent = talker->AddComponent<NPCScript>();
  GameObject* statue = s.CreateObject("Statue");
  auto* still = statue->AddComponent<Animator>();
  auto* without = statue->AddComponent<NPCScript>();
  engine().Frame();
  withAgent->MoveToEndPoint();
  without->MoveToEndPoint();
  EXPECT_EQ(talk->TriggerCount("Stop Talk"), 1);
  EXPECT_EQ(still->TriggerCount("Stop Talk"), 0);
}

}  // namespace
}  // namespace hp::test
