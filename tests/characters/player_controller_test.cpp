// The hero's controller on the shipped level scene: spawn and landing, taps that send him along
// the navmesh, what is not a tap, and inputs that must leave his walk alone.
#include <cmath>

#include "game/flow/effects_spawning_script.h"
#include "game/flow/level_manager.h"
#include "platform/nav/nav_sources.h"
#include "tests/characters/character_fixture.h"

namespace hp::test {
namespace {

class CharactersPlayerController : public CharacterTest {
 protected:
  // The shipped level, the hero down on his start tile and the level's cameras up.
  void Ready(int level) {
    LoadLevel(level);
    ASSERT_TRUE(RunUntilLanded());
    engine().Frame();
  }
  GameObject* Marker() { return Find("/Target Marker"); }
  glm::vec3 TileCentre(const std::string& path) { return Find(path)->GetComponent<Collider>()->bounds().center; }
};

TEST_F(CharactersPlayerController, TheSpawnDropsHimOnTheStartAndOnlyThenHeWalks) {
  LoadLevel(2);
  GameObject* start = Find("/Level 2/Start");
  const glm::vec3 startAt = start->transform().position();
  ASSERT_TRUE(RunUntil([&] { return hero->activeSelf(); }, 4.f));
  EXPECT_EQ(PlayerController::instance.get(), controller());
  EXPECT_FALSE(motor()->isOnGround);
  EXPECT_GT(HeroAt().y, startAt.y + 1.f) << "switched on above the start";
  // A tap while he is in the air is lost with the landing.
  TapObject("/Level 2/Tiles/Tile G");
  ASSERT_TRUE(RunUntilLanded(2.f));
  EXPECT_NEAR(glm::distance(HeroAt(), startAt), 0.f, 1e-3f);
  engine().Seconds(1.f);
  EXPECT_NEAR(glm::distance(HeroAt(), startAt), 0.f, 1e-3f);
  EXPECT_FALSE(Marker()->activeSelf());

  TapObject("/Level 2/Tiles/Tile E");
  EXPECT_TRUE(agent()->hasPath());
  engine().Seconds(2.f);
  EXPECT_LT(Flat(HeroAt(), TileCentre("/Level 2/Tiles/Tile E")), 0.15f);
}

// Each level has a hole in the floor between the tapped tile and the hero: he goes round it.
struct AroundCase {
  int level;
  std::string from;  // tile he is sent to first ("" to start where he lands)
  std::string to;
  glm::vec4 hole;  // level-local x0, z0, x1, z1 that he must never stand over
};

class CharactersWalkAround : public CharactersPlayerController, public ::testing::WithParamInterface<AroundCase> {};

TEST_P(CharactersWalkAround, ATapSendsHimRoundTheGapAndTheMarkerShowsWhileHeWalks) {
  const AroundCase& c = GetParam();
  Ready(c.level);
  const std::string root = "/Level " + std::to_string(c.level);
  const glm::vec3 offset = Find(root)->transform().position();
  if (!c.from.empty()) {
    TapObject(root + "/Tiles/" + c.from);
    ASSERT_TRUE(RunUntil([&] { return !Marker()->activeSelf(); }, 6.f));
  }
  AudioSource* click = SoundManager::instance->spotClick.get();
  const int clicks = click->playCount();
  const std::string tile = root + "/Tiles/" + c.to;
  TapObject(tile);
  EXPECT_EQ(click->playCount(), clicks + 1);
  const glm::vec3 centre = TileCentre(tile);
  const glm::vec3 top = Find(tile)->transform().position();
  // On the tile's x and z, at the tapped height (its top) plus the offset.
  EXPECT_NEAR(Marker()->transform().position().x, top.x, 1e-4f);
  EXPECT_NEAR(Marker()->transform().position().z, top.z, 1e-4f);
  // Ray casts against boxes are exact to about a centimetre, depending on the view's angle.
  EXPECT_NEAR(Marker()->transform().position().y, 0.2f + controller()->targetYOffset, 0.02f);

  float walked = 0.f;
  glm::vec3 last = HeroAt();
  const float straight = Flat(last, centre);
  bool arrived = RunUntil(
      [&] {
        const glm::vec3 at = HeroAt() - offset;
        EXPECT_FALSE(at.x > c.hole.x && at.x < c.hole.z && at.z > c.hole.y && at.z < c.hole.w)
            << "over the gap at " << at.x << ", " << at.z;
        EXPECT_NEAR(HeroAt().y, 0.2f, 1e-3f);
        walked += Flat(HeroAt(), last);
        last = HeroAt();
        if (agent()->remainingDistance() > agent()->stoppingDistance) {
          EXPECT_TRUE(Marker()->activeSelf());
        }
        return !Marker()->activeSelf();
      },
      8.f);
  ASSERT_TRUE(arrived);
  EXPECT_LT(Flat(HeroAt(), centre), agent()->stoppingDistance + 0.05f);
  EXPECT_GT(walked, straight + 0.3f) << "the straight way leads over the gap";
  engine().Seconds(0.5f);
  EXPECT_FALSE(Marker()->activeSelf()) << "hidden on arrival";
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, CharactersWalkAround,
                         ::testing::Values(AroundCase{2, "", "Tile B", {-2.9f, -0.9f, -1.1f, 0.9f}}),  // the boulder
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

TEST_F(CharactersPlayerController, ATileAcrossTheBrokenWayTakesHimToTheEdgeAndNoFurther) {
  Ready(2);
  // Tile C lies beyond the gap; the ferry platform waits at the near side (x 1 to 3).
  TapObject("/Level 2/Tiles/Tile C");
  ASSERT_TRUE(RunUntil([&] { return !Marker()->activeSelf() && agent()->hasPath(); }, 8.f));
  const glm::vec3 at = HeroAt() - Find("/Level 2")->transform().position();
  EXPECT_GT(at.x, 2.f) << "he went as close as he could, onto the platform";
  EXPECT_LT(at.x, 3.f) << "and not over the gap";
  EXPECT_NEAR(HeroAt().y, 0.2f, 1e-3f);
}

// A press during which the camera moves is a swipe, not a tap; the limit is 0.1 units.
struct SwipeCase {
  float cameraShift;
  bool walks;
};

class CharactersSwipe : public CharactersPlayerController, public ::testing::WithParamInterface<SwipeCase> {};

TEST_P(CharactersSwipe, APressThatMovesTheCameraIsNotATap) {
  Ready(2);
  GameObject* cam = &Camera::main()->gameObject();
  const glm::vec3 tile = TileCentre("/Level 2/Tiles/Tile G");
  const glm::vec2 at = ScreenOf({tile.x, 0.2f, tile.z});
  input().PointerDown(at);
  engine().Frame();
  // The camera brain puts the camera back at the rig's pose after the frame: what counts is how
  // far it went during the press.
  cam->transform().localPosition += glm::vec3(GetParam().cameraShift, 0.f, 0.f);
  engine().Frame();
  input().PointerUp(at);
  engine().Frame();
  EXPECT_EQ(agent()->hasPath(), GetParam().walks);
  EXPECT_FALSE(controller()->cannotMove) << "cleared with the release";
  // The next press starts afresh.
  TapScreen(at);
  EXPECT_TRUE(agent()->hasPath());
}

INSTANTIATE_TEST_SUITE_P(Shifts, CharactersSwipe,
                         ::testing::Values(SwipeCase{0.05f, true}, SwipeCase{0.5f, false}, SwipeCase{6.f, false}));

// Which tags take a tap, by the tutorial's progress and by whether a piece was just dragged.
struct AcceptCase {
  bool camShown, finalShown;
  std::string tag;
  float clickTime;
  bool accepted;
};

class CharactersTapRules : public CharactersPlayerController, public ::testing::WithParamInterface<AcceptCase> {};

TEST_P(CharactersTapRules, TheTappedObjectsTagDecides) {
  const AcceptCase& c = GetParam();
  Ready(2);
  TutorialScript* t = TutorialScript::instance.get();
  ASSERT_NE(t, nullptr);
  t->camTutorialShown = c.camShown;
  t->finalTapTutorialShown = c.finalShown;
  controller()->clickTime = c.clickTime;
  Find("/Level 2/Tiles/Tile E")->tag = c.tag;
  TapObject("/Level 2/Tiles/Tile E");
  EXPECT_EQ(agent()->hasPath(), c.accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, CharactersTapRules,
    ::testing::Values(
        // After the tutorial anything but a "Nonwalkable" object, unless a piece was dragged.
        AcceptCase{true, true, "Walkable", 0.f, true}, AcceptCase{true, true, "Untagged", 0.f, true},
        AcceptCase{true, true, "Pillar", 0.02f, true}, AcceptCase{true, true, "Nonwalkable", 0.f, false},
        AcceptCase{true, true, "Walkable", 0.03f, false},
        // During the tutorial only taught tiles, only once the camera step is over, and not at
        // the release of a drag: letting go of a piece over a tile would walk him on by himself.
        AcceptCase{true, false, "Walkable", 0.f, true}, AcceptCase{true, false, "Walkable", 0.5f, false},
        AcceptCase{true, false, "Walkable", 0.03f, false}, AcceptCase{true, false, "Untagged", 0.f, false},
        AcceptCase{false, false, "Walkable", 0.f, false},
        // An obstacle's hit box takes a tap whenever no piece was just dragged.
        AcceptCase{false, false, "ObstacleHit", 0.02f, true}, AcceptCase{false, false, "ObstacleHit", 0.03f, false}));

TEST_F(CharactersPlayerController, InputsThatAreNoTapLeaveHisWalkAlone) {
  Ready(2);
  TapObject("/Level 2/Tiles/Tile B");
  const glm::vec3 going = agent()->destination();
  const glm::vec3 marker = Marker()->transform().position();
  ASSERT_TRUE(agent()->hasPath());
  struct Ignored {
    std::string what;
    std::function<void()> tap;
  };
  const glm::vec3 rock = TileCentre("/Level 2/Tiles/Rock");
  const std::vector<Ignored> ignored = {
      {"a Nonwalkable boulder", [&] { TapObject("/Level 2/Tiles/Rock"); }},
      {"the Nonwalkable ground",
       [&] { TapScreen(ScreenOf(Find("/Level 2/Ground")->transform().position() + glm::vec3(5.5f, 0.25f, -3.5f))); }},
      {"the sky, off every collider",
       [&] {
         TapScreen({540.f, 5.f});
       }},
      {"outside the screen", [&] { TapScreen(ScreenOf(rock) + glm::vec2(-2000.f, 0.f)); }},
      {"outside the screen, below",
       [&] {
         TapScreen({540.f, 2500.f});
       }},
      {"a press over the interface",
       [&] {
         input().overUi = [](glm::vec2) { return true; };
         TapObject("/Level 2/Tiles/Tile G");
         input().overUi = nullptr;
       }},
  };
  for (const Ignored& i : ignored) {
    SCOPED_TRACE(i.what);
    i.tap();
    EXPECT_TRUE(agent()->hasPath());
    EXPECT_NEAR(glm::distance(agent()->destination(), going), 0.f, 1e-4f);
    EXPECT_NEAR(glm::distance(Marker()->transform().position(), marker), 0.f, 1e-4f);
  }
  ASSERT_TRUE(RunUntil([&] { return !Marker()->activeSelf(); }, 6.f));
  EXPECT_LT(Flat(HeroAt(), TileCentre("/Level 2/Tiles/Tile B")), 0.15f);
}

TEST_F(CharactersPlayerController, ALongSwipeInTheTutorialEndsTheSwipeStepAndStartsTheTapStep) {
  LoadLevel(1, /*tutorialDone=*/false);
  ASSERT_TRUE(RunUntilLanded());
  TutorialScript* t = TutorialScript::instance.get();
  ASSERT_NE(t, nullptr);
  // The swipe hint, and a moment later the camera let go.
  ASSERT_TRUE(RunUntil([&] { return t->swipeAllowed; }, 6.f));
  GameObject* swipeHint = Find("/UI/Tutorial/Swipe Hint");
  GameObject* tapHint = Find("/UI/Tutorial/Tap Hint");
  ASSERT_TRUE(swipeHint->activeSelf());
  ASSERT_TRUE(t->swipeAllowed);
  // Before the swipe step is over no tile takes a tap.
  TapObject("/Level 1/Tiles/Tile B");
  EXPECT_FALSE(agent()->hasPath());

  GameObject* cam = &Camera::main()->gameObject();
  input().PointerDown({540.f, 900.f});
  engine().Frame();
  cam->transform().localPosition += glm::vec3(6.f, 0.f, 0.f);  // the brain puts it back after the frame
  engine().Frame();
  EXPECT_FALSE(swipeHint->activeSelf());
  EXPECT_TRUE(t->camTutorialShown);
  input().PointerUp({540.f, 900.f});
  engine().Frame();
  EXPECT_FALSE(agent()->hasPath()) << "a swipe";
  EXPECT_FALSE(tapHint->activeSelf());
  engine().Seconds(t->tapTutorialWait + 0.1f);
  EXPECT_TRUE(tapHint->activeSelf());
  EXPECT_TRUE(t->tapTutorialShown);
  // Now the taught tiles take taps.
  TapObject("/Level 1/Tiles/Tile B");
  EXPECT_TRUE(agent()->hasPath());
}

// A swipe goes on for many frames after it is long enough: the tap step starts on the first of
// them, once, and shows its hint while the finger is still down.
TEST_F(CharactersPlayerController, AHeldSwipeStartsTheTapStepOnce) {
  LoadLevel(1, /*tutorialDone=*/false);
  ASSERT_TRUE(RunUntilLanded());
  TutorialScript* t = TutorialScript::instance.get();
  ASSERT_TRUE(RunUntil([&] { return t->swipeAllowed; }, 6.f));
  GameObject* tapHint = Find("/UI/Tutorial/Tap Hint");
  GameObject* cam = &Camera::main()->gameObject();
  input().PointerDown({540.f, 900.f});
  engine().Frame();
  const int frames = static_cast<int>((t->tapTutorialWait + 0.2f) * 60.f);
  for (int i = 0; i < frames; ++i) {
    cam->transform().localPosition += glm::vec3(6.f, 0.f, 0.f);
    engine().Frame();
    EXPECT_TRUE(t->StepStarted(TutorialScript::kTapStep));
  }
  EXPECT_TRUE(tapHint->activeSelf()) << "shown a wait after the swipe was first long enough";
  input().PointerUp({540.f, 900.f});
  engine().Frame();
  EXPECT_TRUE(tapHint->activeSelf());
}

TEST_F(CharactersPlayerController, APickupCountsItsKindAndShowsItsBadge) {
  Ready(3);
  GameObject* pickup = Find("/Level 3/Burger Pickup/Burger");
  GameObject* sparkle = Find("/Level 3/Burger Pickup/Sparkle");
  ASSERT_TRUE(pickup->activeInHierarchy()) << "switched on with the hero";
  PlayerInventoryScript* inventory = PlayerInventoryScript::instance.get();
  ASSERT_NE(inventory, nullptr);
  Tweens* panel = inventory->availableItemsAnim.get();
  Animator* badges = controller()->pickedItems.get();
  // A fresh install starts with the first-run stock: four burgers among twenty items.
  EXPECT_EQ(engine().prefs().GetInt("Burger Count"), 4);
  EXPECT_EQ(inventory->availableItems.size(), 20u);

  TapObject("/Level 3/Tiles/Tile M");
  ASSERT_TRUE(RunUntil([&] { return !pickup->activeSelf(); }, 6.f));
  EXPECT_EQ(engine().prefs().GetInt("Burger Count"), 5);
  EXPECT_TRUE(controller()->burgerPickedGO->activeSelf());
  EXPECT_EQ(controller()->burgerPickedText->text, "+1");
  EXPECT_FALSE(controller()->cashPickedGO->activeSelf());
  EXPECT_FALSE(sparkle->activeSelf()) << "the holder's last child goes with it";
  EXPECT_EQ(badges->TriggerCount("Popup"), 1);
  EXPECT_EQ(panel->RestartCount("Show Inventory Pickup"), 1);
  ASSERT_EQ(inventory->availableItems.size(), 21u);
  EXPECT_EQ(inventory->availableItems.back(), "Burger");
  EXPECT_TRUE(Find("/UI/Inventory/Burger")->activeSelf());
  EXPECT_EQ(inventory->burgerCount->text, "5");
}

TEST_F(CharactersPlayerController, AStoryCharactersControllerOnlyWalksHisAgentsWay) {
  LoadLevel(1);
  GameObject* bunny = Find("/Level 1/Bunny");
  auto* bunnyMotor = bunny->GetComponent<ThirdPersonCharacter>();
  auto* bunnyAgent = bunny->GetComponent<NavMeshAgent>();
  ASSERT_TRUE(RunUntilLanded());
  engine().Frame();
  EXPECT_TRUE(bunnyMotor->isOnGround);
  EXPECT_EQ(PlayerController::instance.get(), controller()) << "the hero's, though the bunny's was made first";
  // Taps are the hero's alone.
  TapObject("/Level 1/Tiles/Tile C");
  EXPECT_FALSE(bunnyAgent->hasPath());
  // His obstacle fills the width of his tile, to block the way until he has his burger; it
  // would fence him in too.
  bunny->GetComponent<NavMeshObstacle>()->SetEnabled(false);
  ASSERT_TRUE(bunnyAgent->SetDestination(TileCentre("/Level 1/Tiles/Tile E")));
  engine().Seconds(3.f);
  EXPECT_LT(Flat(bunny->transform().position(), TileCentre("/Level 1/Tiles/Tile E")), 0.15f);
}

TEST_F(CharactersPlayerController, EnableDisableFogFlipsTheFogAndRestartLevelLoadsTheSceneAgain) {
  Ready(2);
  FogEffect* fog = Find("/Main Camera")->GetComponent<FogEffect>();
  const bool was = fog->enabled();
  controller()->EnableDisableFog();
  EXPECT_NE(fog->enabled(), was);
  controller()->EnableDisableFog();
  EXPECT_EQ(fog->enabled(), was);

  Ref<PlayerController> before = controller();
  Ref<SoundManager> sounds = SoundManager::instance;
  ASSERT_TRUE(sounds);
  controller()->RestartLevel();
  engine().Frame(2);
  EXPECT_FALSE(before);
  EXPECT_EQ(engine()->scenes().activeName(), "Level Game");
  // The sound holder outlives the scene; the reloaded scene's copy removed itself.
  EXPECT_EQ(SoundManager::instance, sounds);
  EXPECT_EQ(world().FindComponents(TypeRegistry::Get<SoundManager>(), true).size(), 1u);
  EXPECT_TRUE(SoundManager::instance->spotClick);
}

}  // namespace
}  // namespace hp::test

namespace hp::test {
namespace {

// The hero in a small scene: on a floor, with his inventory, bubble and badges, and whatever the
// test walks him into.
class CharactersHero : public CharacterTest {
 protected:
  void HeroOnAFloor(bool isPlayer = true) {
    // Not a first run: the inventory starts from the stored counts, all 0 here.
    engine().prefs().SetString("First Run", "DONE");
    Build([&](Scene& s) {
      AddFloor(s, "Floor", {0.f, 0.f}, {8.f, 8.f});
      hero = AddCharacter(s, "Hero", {0.f, 0.f, 0.f}, isPlayer);
      inventory = hero->AddComponent<PlayerInventoryScript>();
      PlayerController* pc = hero->GetComponent<PlayerController>();
      pc->timeToDeactivateAfter = 1.f;
      pc->thinkBubble = s.CreateObject("Bubble", hero);
      pc->thinkBubble->SetActive(false);
      pc->pickedItems = s.CreateObject("Badges", hero)->AddComponent<Animator>();
      for (const char* kind : {"Burger", "Cash", "Football", "Potion"}) {
        GameObject* badge = s.CreateObject(std::string(kind) + " Badge", &pc->pickedItems->gameObject());
        badge->SetActive(false);
        Text* label = s.CreateObject("Label", badge)->AddComponent<Text>();
        badges[kind] = badge;
        labels[kind] = label;
      }
      pc->burgerPickedGO = badges["Burger"];
      pc->cashPickedGO = badges["Cash"];
      pc->footballPickedGO = badges["Football"];
      pc->potionPickedGO = badges["Potion"];
      pc->burgerPickedText = labels["Burger"];
      pc->cashPickedText = labels["Cash"];
      pc->footballPickedText = labels["Football"];
      pc->potionPickedText = labels["Potion"];
      GameObject* panel = s.CreateObject("Inventory");
      inventory->availableItemsAnim = panel->AddComponent<Tweens>();
      for (const char* kind : {"Burger", "Bone", "Cash", "Football", "Potion"}) {
        GameObject* button = s.CreateObject(kind, panel);
        button->SetActive(false);
        inventory->inventoryButtons.push_back(button);
        counts[kind] = s.CreateObject("Count", button)->AddComponent<Text>();
      }
      inventory->burgerCount = counts["Burger"];
      inventory->boneCount = counts["Bone"];
      inventory->cashCount = counts["Cash"];
      inventory->footballCount = counts["Football"];
      inventory->potionCount = counts["Potion"];
      zone = s.CreateObject("Zone");
      zone->tag = "Item Trigger";
      auto* box = zone->AddComponent<BoxCollider>();
      box->isTrigger = true;
      box->size = {1.f, 2.f, 1.f};
      zone->transform().localPosition = {3.f, 1.f, 3.f};
    });
    pc = controller();
    bubble = pc->thinkBubble.get();
    engine().Frame();
  }
  // A pickup lying in its holder (the pickup, then the holder's sparkle) right where he stands.
  GameObject* DropPickup(const std::string& name) {
    Scene& s = *world().activeScene();
    GameObject* holder = s.CreateObject(name + " Holder");
    GameObject* item = s.CreateObject(name, holder);
    item->tag = "Item Pickup";
    item->transform().localPosition = hero->transform().position() + glm::vec3(0.f, 0.5f, 0.f);
    auto* sphere = item->AddComponent<SphereCollider>();
    sphere->isTrigger = true;
    sphere->radius = 0.4f;
    s.CreateObject("Sparkle", holder);
    return item;
  }
  void WalkInto(GameObject* go) {
    ASSERT_TRUE(agent()->SetDestination(go->transform().position()));
    engine().Seconds(2.5f);
  }

  PlayerController* pc = nullptr;
  PlayerInventoryScript* inventory = nullptr;
  GameObject* bubble = nullptr;
  GameObject* zone = nullptr;
  std::map<std::string, GameObject*> badges;
  std::map<std::string, Text*> labels;
  std::map<std::string, Text*> counts;
};

TEST_F(CharactersHero, PickupsCountTheirKindsAndEveryOneGoesToTheList) {
  HeroOnAFloor();
  engine().prefs().SetInt("Burger Count", 3);
  struct Pick {
    std::string name;
    std::string badgeLabel;  // "" when the kind has no badge
    std::string countKey;
    int stored;  // the key's value after
  };
  const std::vector<Pick> picks = {
      {"Burger", "+1", "Burger Count", 4},
      {"Burger", "+2", "Burger Count", 5},
      {"Cash", "+1", "Cash Count", 1},
      {"Potion", "+1", "Potion Count", 1},
      {"Football", "+1", "Football Count", 1},
      // Bone is a kind, but no pickup of it is counted; a name of no kind is only listed.
      {"Bone", "", "Bone Count", 0},
      {"Feather", "", "Feather Count", 0},
  };
  int popups = 0;
  for (const Pick& p : picks) {
    SCOPED_TRACE(p.name);
    GameObject* item = DropPickup(p.name);
    engine().Frame(2);
    EXPECT_FALSE(item->activeSelf());
    EXPECT_FALSE(item->parent()->children().back()->activeSelf()) << "the sparkle";
    EXPECT_EQ(pc->pickedItems->TriggerCount("Popup"), ++popups);
    EXPECT_EQ(inventory->availableItems.back(), p.name);
    EXPECT_EQ(engine().prefs().GetInt(p.countKey), p.stored);
    if (!p.badgeLabel.empty()) {
      EXPECT_TRUE(badges[p.name]->activeSelf());
      EXPECT_EQ(labels[p.name]->text, p.badgeLabel);
    }
  }
  EXPECT_EQ(inventory->availableItems.size(), picks.size());
  EXPECT_EQ(pc->burgerPicked, 2);
  EXPECT_EQ(counts["Burger"]->text, "2");
  EXPECT_EQ(counts["Bone"]->text, "1");
  EXPECT_EQ(inventory->availableItemsAnim->RestartCount("Show Inventory Pickup"), static_cast<int>(picks.size()));
  for (const char* kind : {"Burger", "Bone", "Cash", "Football", "Potion"})
    EXPECT_TRUE(Find(std::string("/Inventory/") + kind)->activeSelf()) << kind;
}

TEST_F(CharactersHero, TheBubbleShowsEveryThirdCycleAndAnItemZoneSuspendsIt) {
  HeroOnAFloor();
  // Cycles of 1 s back to back from the first frame: shown during the third, the sixth, ...
  auto shownAt = [&](float t) {
    RunUntil([&] { return Time::time() >= t; }, t + 1.f);
    return bubble->activeSelf();
  };
  EXPECT_FALSE(shownAt(0.5f));
  EXPECT_FALSE(shownAt(1.5f));
  EXPECT_TRUE(shownAt(2.5f));
  EXPECT_FALSE(shownAt(3.5f));
  EXPECT_FALSE(shownAt(4.5f));
  EXPECT_TRUE(shownAt(5.4f));

  // Into the zone while it shows: hidden, and no cycle while he stands there.
  inventory->inventoryOpenned = true;
  WalkInto(zone);
  EXPECT_FALSE(bubble->activeSelf());
  for (int i = 0; i < 4; ++i) {
    engine().Seconds(1.f);
    EXPECT_FALSE(bubble->activeSelf());
  }
  // Out again: the inventory closes and the cycles start over.
  ASSERT_TRUE(agent()->SetDestination({-3.f, 0.f, -3.f}));
  ASSERT_TRUE(RunUntil([&] { return inventory->availableItemsAnim->RestartCount("Hide Inventory") == 1; }, 3.f));
  EXPECT_FALSE(inventory->inventoryOpenned);
  bool sawBubble = false;
  RunUntil([&] { return sawBubble = sawBubble || bubble->activeSelf(); }, 4.f);
  EXPECT_TRUE(sawBubble);
}

TEST_F(CharactersHero, ACharacterThatIsNotTheHeroIgnoresPickupsZonesAndBubbles) {
  HeroOnAFloor(/*isPlayer=*/false);
  EXPECT_FALSE(PlayerController::instance) << "only the hero's controller is the instance";
  bubble->SetActive(true);
  GameObject* item = DropPickup("Burger");
  engine().Seconds(4.f);
  EXPECT_TRUE(item->activeSelf());
  EXPECT_TRUE(inventory->availableItems.empty());
  EXPECT_TRUE(bubble->activeSelf()) << "no cycle touches it";
  inventory->inventoryOpenned = true;
  WalkInto(zone);
  ASSERT_TRUE(agent()->SetDestination({-3.f, 0.f, -3.f}));
  engine().Seconds(3.f);
  EXPECT_TRUE(inventory->inventoryOpenned);
  EXPECT_EQ(inventory->availableItemsAnim->RestartCount("Hide Inventory"), 0);
  EXPECT_LT(Flat(hero->transform().position(), {-3.f, 0.f, -3.f}), 0.15f) << "he does walk where his agent leads";
}

// A level whose floor gives no navmesh: nothing walks, nothing breaks, and it is said.
TEST_F(CharactersHero, ALevelWithoutAUsableFloorIgnoresTapsAndSaysWhy) {
  struct Case {
    std::string what;
    glm::vec2 floor;  // size of the one floor tile; 0 for none at all
    bool lands;
  };
  for (const Case& c : {Case{"a floor tile too small to stand a navmesh on", {0.3f, 0.3f}, true},
                        Case{"no floor at all", {0.f, 0.f}, false}}) {
    SCOPED_TRACE(c.what);
    LogCapture log;
    Build([&](Scene& s) {
      GameObject* cam = s.CreateObject("Camera");
      cam->tag = "MainCamera";
      cam->transform().localPosition = {0.f, 6.f, -6.f};
      cam->transform().SetEulerAngles({45.f, 0.f, 0.f});
      cam->AddComponent<Camera>();
      if (c.floor.x > 0.f) AddFloor(s, "Floor", {0.f, 0.f}, c.floor);
      hero = AddCharacter(s, "Hero", {0.f, 0.5f, 0.f}, true);
    });
    engine().Seconds(1.f);
    EXPECT_EQ(motor()->isOnGround, c.lands);
    if (c.lands) TapObject("/Floor");
    TapScreen({540.f, 960.f});
    engine().Seconds(0.5f);
    EXPECT_FALSE(agent()->hasPath());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no navmesh")) << "the agent says so";
    if (c.lands) {
      EXPECT_TRUE(log.Contains(LogLevel::Info, "stands on no navmesh"));
      EXPECT_NEAR(hero->transform().position().y, 0.f, 1e-4f);
    }
  }
}

}  // namespace
}  // namespace hp::test
