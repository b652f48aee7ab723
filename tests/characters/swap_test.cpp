// The place swap after a hand-over, the model changer, and the direct mover.
#include <cmath>

#include "game/characters/player_move.h"
#include "game/characters/temp_character_changer.h"
#include "platform/render/material_library.h"
#include "platform/render/render_frame.h"
#include "tests/characters/character_fixture.h"

namespace hp::test {
namespace {

// Drives the characters' components through the engine frame by frame and reads the outcome from
// transforms, parents, enabled flags and the log. The swap tests put a hero and a second character
// on a floor, write the swap's fields by hand and let frames run until the component clears its
// own flag. TwoOnAFloor has to run before StartSwap, since it fills the pointers and waits until
// both have landed. The later tests use scenes of their own: one cycles two lists of models and
// checks what is switched on and drawn, the other holds keys down and measures how far an object
// has moved.
class CharactersSwap : public CharacterTest {
 protected:
  // The hero and a story character three units apart on one floor, facing each other, both
  // landed; the pivot at the scene's root.
  void TwoOnAFloor() {
    // The pointers to the new objects are kept in the fixture, so a test that skips this helper
    // and uses them finds null.
    Build([&](Scene& s) {
      AddFloor(s, "Floor", {0.f, 0.f}, {8.f, 4.f});
      hero = AddCharacter(s, "Hero", {-1.5f, 0.f, 0.f}, true);
      hero->AddComponent<TestingRotation>();
      other = AddCharacter(s, "Fox", {1.5f, 0.f, 0.f}, false);
      other->transform().SetRotation(glm::angleAxis(glm::radians(-90.f), glm::vec3(0.f, 1.f, 0.f)));  // faces -x
      pivot = s.CreateObject("Pivot");
      level = s.CreateObject("Level");
    });
    // The character gets a parent of its own so that a test can tell "put back where it was" from
    // "left at the root", which is where the hero starts and ends.
    other->SetParent(level, true);
    swap = hero->GetComponent<TestingRotation>();
    swap->emptyGo = pivot;
    // 0.6 is chosen to differ from the 0.35 the component holds after a swap, so the tests can
    // tell the scene's setting from the one left behind.
    swap->incrementsPlayer = swap->incrementsEnemy = {0.6f, 0.f, 0.f};
    // A fatal assertion in a helper returns from the helper only, so after a failed landing the
    // calling test still goes on.
    ASSERT_TRUE(RunUntil(
        [&] {
          return hero->GetComponent<ThirdPersonCharacter>()->isOnGround &&
                 other->GetComponent<ThirdPersonCharacter>()->isOnGround;
        },
        2.f));
    engine().Frame();
  }
  // As the hand-over starts it: the pivot between the two, then the character, then the flag.
  void StartSwap(float speed) {
    swap->speedToSwap = speed;
    // Taken from where the two stand now, so it must be worked out anew for each swap. With the
    // hero at x = -1.5 and the other at x = 1.5, the centre is x = 0.
    swap->centerPosition = (hero->transform().position() + other->transform().position()) * 0.5f;
    swap->targetObject = other;
    // Set last, because the next frame acts on this flag and needs the centre and the target in
    // place by then.
    swap->swapPositions = true;
  }

  GameObject* other = nullptr;
  GameObject* pivot = nullptr;
  GameObject* level = nullptr;
  TestingRotation* swap = nullptr;
};

TEST_F(CharactersSwap, AFastSwapPutsEachOnTheOthersSpot) {
  TwoOnAFloor();
  // Copied before the start, since the swap moves both and each is later compared with the other's
  // old spot.
  const glm::vec3 heroWas = hero->transform().position(), otherWas = other->transform().position();
  StartSwap(1000.f);
  // One frame is enough for the swap to take hold: both are moved under the pivot, and their
  // controllers and agents are off so that nothing else steers them meanwhile.
  engine().Frame();
  EXPECT_TRUE(swap->posGot);
  EXPECT_EQ(hero->parent(), pivot);
  EXPECT_EQ(other->parent(), pivot);
  for (GameObject* g : {hero, other}) {
    EXPECT_FALSE(g->GetComponent<PlayerController>()->enabled()) << g->name;
    EXPECT_FALSE(g->GetComponent<NavMeshAgent>()->enabled()) << g->name;
  }
  // 0.3 s is inside the half second and 0.6 s is past it, so the two waits look at the swap just
  // before and just after it ends.
  engine().Seconds(0.3f);
  EXPECT_LT(Flat(hero->transform().position(), otherWas), 0.01f) << "there already, waiting for the half second";
  engine().Seconds(0.3f);
  // The end of a swap wipes its inputs, flag, target and centre alike, which is why StartSwap has
  // to fill them again each time.
  EXPECT_FALSE(swap->swapPositions);
  EXPECT_FALSE(swap->posGot);
  EXPECT_FALSE(swap->targetObject);
  EXPECT_EQ(swap->centerPosition, glm::vec3(0.f));
  EXPECT_EQ(hero->parent(), nullptr);
  EXPECT_EQ(other->parent(), level) << "back in its level";
  // The character's end angle lies 0.1 beyond the hero's: about 0.1 × 0.6 across, 0.5 % short.
  EXPECT_LT(Flat(hero->transform().position(), otherWas), 0.01f);
  EXPECT_LT(Flat(other->transform().position(), heroWas), 0.1f);
  EXPECT_NEAR(other->transform().position().y, otherWas.y, 1e-4f);
  EXPECT_TRUE(hero->GetComponent<PlayerController>()->enabled());
  EXPECT_TRUE(hero->GetComponent<NavMeshAgent>()->enabled());
  EXPECT_FALSE(other->GetComponent<PlayerController>()->enabled()) << "the character stays where the swap left it";
  EXPECT_FALSE(other->GetComponent<NavMeshAgent>()->enabled());
  // The 0.6 from the fixture is gone: finishing a swap overwrites both offsets, and a later swap
  // therefore runs on the narrower path.
  EXPECT_EQ(swap->incrementsPlayer, glm::vec3(0.35f, 0.f, 0.f));
  EXPECT_EQ(swap->incrementsEnemy, glm::vec3(0.35f, 0.f, 0.f));

  // He is his own master again: a way given to his agent is walked.
  const glm::vec3 stand = hero->transform().position();
  // An agent switched on again with an old destination would walk off during this pause, so
  // standing still is checked before a new way is given.
  engine().Seconds(0.5f);
  EXPECT_LT(Flat(hero->transform().position(), stand), 0.02f) << "and stands still until told";
  ASSERT_TRUE(agent()->SetDestination({-2.f, 0.f, 1.f}));
  // From about x = 1.5 to (-2, 0, 1) is some 3.6 units, so three seconds are enough at any pace
  // above roughly 1.2 units a second.
  engine().Seconds(3.f);
  EXPECT_LT(Flat(hero->transform().position(), {-2.f, 0.f, 1.f}), 0.15f);
}

TEST_F(CharactersSwap, TheyPassOnOppositeSidesOfThePivot) {
  TwoOnAFloor();
  StartSwap(4.f);
  // Starting from zero keeps the places before the swap out of the result: unparented, the hero's
  // local x is -1.5, which cannot raise a maximum of 0, and the other's 1.5 cannot lower a minimum
  // of 0.
  float heroSide = 0.f, otherSide = 0.f;
  // The frames have to stay inside the swap's half second. Once the hero is back at the root his
  // local x is his world x, near 1.5 after a full swap, and that would pass the check without any
  // arc.
  for (int i = 0; i < 25; ++i) {
    engine().Frame();
    heroSide = std::max(heroSide, hero->transform().localPosition.x);
    otherSide = std::min(otherSide, other->transform().localPosition.x);
  }
  EXPECT_GT(heroSide, 0.3f);
  EXPECT_LT(otherSide, -0.3f);
}

// Time, not arrival, ends the swap: at speed 0.5 the hero has left his spot after 0.7 s but is
// still more than one unit from the other's, out of the three that lay between them.
TEST_F(CharactersSwap, ASlowSwapEndsPartWayAfterHalfASecond) {
  TwoOnAFloor();
  const glm::vec3 heroWas = hero->transform().position(), otherWas = other->transform().position();
  StartSwap(0.5f);
  engine().Seconds(0.7f);
  EXPECT_FALSE(swap->swapPositions);
  const float gone = Flat(hero->transform().position(), heroWas);
  EXPECT_GT(gone, 0.05f);
  EXPECT_GT(Flat(hero->transform().position(), otherWas), 1.f) << "far from the other's spot";
}

TEST_F(CharactersSwap, TheSecondSwapUsesTheNarrowPathWhateverTheSceneSet) {
  TwoOnAFloor();
  StartSwap(6.f);
  float widest = 0.f;
  for (int i = 0; i < 40; ++i) {
    engine().Frame();
    // Local x is the sideways distance from the pivot only while the hero hangs under it. Outside
    // the swap it would read about 1.5 and drown the width of the path, so posGot guards the
    // sample.
    if (swap->posGot) widest = std::max(widest, std::abs(hero->transform().localPosition.x));
  }
  EXPECT_GT(widest, 0.45f) << "the scene's 0.6";
  // Extra time beyond the 40 frames, so that the first swap is over and has reset its fields
  // before the second is set up.
  engine().Seconds(0.3f);
  // The first swap leaves the character's agent and controller off. Both are switched on again so
  // that the second starts from the same state as the first and differs in the path alone.
  other->GetComponent<NavMeshAgent>()->SetEnabled(true);
  other->GetComponent<PlayerController>()->SetEnabled(true);
  StartSwap(6.f);
  widest = 0.f;
  for (int i = 0; i < 40; ++i) {
    engine().Frame();
    if (swap->posGot) widest = std::max(widest, std::abs(hero->transform().localPosition.x));
  }
  EXPECT_GT(widest, 0.25f);
  // The upper bound is the offset the first swap left behind, with a little room for rounding. A
  // run still using 0.6 would pass 0.45, as the first did, and fail here.
  EXPECT_LE(widest, 0.35f + 1e-4f);
}

TEST_F(CharactersSwap, ASwapWithoutACharacterOrPivotIsNotStarted) {
  TwoOnAFloor();
  struct Case {
    std::string what;
    std::function<void()> spoil;
  };
  // Each entry breaks one precondition after StartSwap has filled everything in, so the refusal
  // can be put down to that one thing.
  const std::vector<Case> cases = {
      {"no character", [&] { swap->targetObject = nullptr; }},
      {"no pivot", [&] { swap->emptyGo = nullptr; }},
      {"a pivot that is switched off", [&] { pivot->SetActive(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // This also repairs the first case, since it sets targetObject again. The pivot is not touched
    // by it and is restored at the end of the loop.
    StartSwap(1000.f);
    c.spoil();
    // A new capture for each case, so a warning from the case before cannot satisfy this one.
    LogCapture log;
    engine().Frame();
    // A refused swap must drop its flag, and it must do so before taking control away, or the hero
    // would be left with his controller off and nothing to switch it on.
    EXPECT_FALSE(swap->swapPositions);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "not done"));
    EXPECT_TRUE(hero->GetComponent<PlayerController>()->enabled());
    EXPECT_TRUE(hero->activeInHierarchy());
    swap->emptyGo = pivot;
    pivot->SetActive(true);
  }
}

TEST_F(CharactersSwap, SwapPositionMarksBothSpotsAndTogglesBothAgents) {
  Build([&](Scene& s) {
    AddFloor(s, "Floor", {0.f, 0.f}, {8.f, 4.f});
    hero = AddCharacter(s, "Hero", {-1.5f, 0.f, 0.f}, true);
    hero->AddComponent<PlayerInventoryScript>();
    other = AddCharacter(s, "Fox", {1.5f, 0.f, 0.f}, false);
    // SwapPosition is given no partner directly. It is reached through the inventory's current
    // trigger and that trigger's relatedObject, so this link is what makes the Fox the one to swap
    // with.
    s.CreateObject("Fox Zone")->AddComponent<RequiredItemScript>()->relatedObject = other;
    s.CreateObject("First");
    s.CreateObject("Second");
  });
  engine().Frame();
  PlayerController* pc = controller();
  pc->firstPosition = Find("/First");
  pc->secondPosition = Find("/Second");
  PlayerInventoryScript::instance->currentTrigger = Find("/Fox Zone")->GetComponent<RequiredItemScript>();
  // The first call marks both spots and switches both agents off, the second switches them on
  // again, and swapPosition follows along as the toggle's state.
  pc->SwapPosition();
  EXPECT_EQ(Find("/First")->transform().position(), hero->transform().position());
  EXPECT_EQ(Find("/Second")->transform().position(), other->transform().position());
  EXPECT_FALSE(agent()->enabled());
  EXPECT_FALSE(other->GetComponent<NavMeshAgent>()->enabled());
  EXPECT_TRUE(pc->swapPosition);
  pc->SwapPosition();
  EXPECT_TRUE(agent()->enabled());
  EXPECT_TRUE(other->GetComponent<NavMeshAgent>()->enabled());
  EXPECT_FALSE(pc->swapPosition);

  // With nobody to swap with, only the hero's side happens.
  PlayerInventoryScript::instance->currentTrigger = nullptr;
  LogCapture log;
  // The third call is an "off" turn again. The hero's agent goes off while the Fox's stays on from
  // the second call, which shows that the partner's half was skipped and not merely undone.
  pc->SwapPosition();
  EXPECT_FALSE(agent()->enabled());
  EXPECT_TRUE(other->GetComponent<NavMeshAgent>()->enabled());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "no character"));
}

TEST_F(CharactersSwap, KeyUReplaysTheHerosPathTween) {
  TwoOnAFloor();
  auto* tweens = hero->AddComponent<Tweens>();
  // The press needs a frame of its own; with press and release in the same frame the test could
  // not show which of the two restarts the tween.
  input().Key("U", true);
  engine().Frame();
  EXPECT_EQ(tweens->RestartCount("Path"), 0) << "on the release";
  input().Key("U", false);
  engine().Frame();
  EXPECT_EQ(tweens->RestartCount("Path"), 1);
}

TEST_F(CharactersSwap, OnTheFirstLevelTheHeroAndTheBunnyChangePlaces) {
  LoadLevel(1);
  ASSERT_TRUE(RunUntilLanded());
  engine().Frame();
  GameObject* bunny = Find("/Level 1/Bunny");
  TapObject("/Level 1/Tiles/Tile C");
  // The marker going inactive is taken as the sign that the walk has ended. The positions read
  // below would be stale if he were still moving.
  ASSERT_TRUE(RunUntil([&] { return !Find("/Target Marker")->activeSelf(); }, 4.f));
  engine().Seconds(0.2f);
  const glm::vec3 heroWas = HeroAt(), bunnyWas = bunny->transform().position();
  ASSERT_LT(Flat(heroWas, bunnyWas), 2.2f) << "he stands before the bunny";
  TestingRotation* s = TestingRotation::instance.get();
  ASSERT_EQ(s, hero->GetComponent<TestingRotation>());
  s->speedToSwap = 1000.f;
  s->centerPosition = (heroWas + bunnyWas) * 0.5f;
  s->targetObject = bunny;
  s->swapPositions = true;
  // Off the bunny's line of sight by as much as he stopped short of the tile's middle.
  const glm::vec3 across = glm::inverse(bunny->transform().rotation()) * (heroWas - bunnyWas);
  engine().Seconds(0.7f);
  EXPECT_LT(Flat(HeroAt(), bunnyWas), 2.f * std::abs(across.x) + 0.01f);
  // The bunny ends on the line the pivot faced along, 0.1 rad past the end.
  EXPECT_LT(Flat(bunny->transform().position(), heroWas), 2.f * std::abs(across.x) + 0.1f);
  EXPECT_EQ(bunny->parent(), Find("/Level 1"));
  EXPECT_NEAR(HeroAt().y, 0.2f, 1e-3f);
  TapObject("/Level 1/Tiles/Tile E");
  engine().Seconds(2.f);
  EXPECT_LT(Flat(HeroAt(), Find("/Level 1/Tiles/Tile E")->transform().position()), 0.15f) << "on his way again";
}

// ---- TempCharacterChanger -------------------------------------------------------------------

class CharactersModelChanger : public CharacterTest {
 protected:
  // Builds two parallel lists of three entries with entry 0 showing. The accessories are uneven on
  // purpose: the hero list has one in entry 2 alone, the girl list in entries 0 and 2, so a change
  // also meets entries whose accessory is null.
  void ThreeEach() {
    Scene& s = NewScene();
    GameObject* heroRoot = s.CreateObject("Hero");
    heroAnim = heroRoot->AddComponent<Animator>();
    GameObject* girlRoot = s.CreateObject("Girl");
    // The height is the one expected for entries 0 and 2, while x and z are odd values that a
    // change has to leave alone.
    girlRoot->transform().localPosition = {4.f, 3.523f, 2.f};
    girlAnim = girlRoot->AddComponent<Animator>();
    GameObject* girlModels = s.CreateObject("Models", girlRoot);
    changer = s.CreateObject("Changer")->AddComponent<TempCharacterChanger>();
    for (int i = 0; i < 3; ++i) {
      const std::string n = std::to_string(i);
      GameObject* h = s.CreateObject("Hero " + n, heroRoot);
      GameObject* hx = s.CreateObject("Hat " + n, heroRoot);
      GameObject* g = s.CreateObject("Girl " + n, girlModels);
      GameObject* gx = s.CreateObject("Bow " + n, girlModels);
      h->SetActive(i == 0);
      g->SetActive(i == 0);
      changer->playerCharacter.push_back({h, "hero-" + n, i == 2 ? Ref<GameObject>(hx) : Ref<GameObject>()});
      changer->girlCharacter.push_back({g, "girl-" + n, i != 1 ? Ref<GameObject>(gx) : Ref<GameObject>()});
      heroModels.push_back(h);
      girls.push_back(g);
      bows.push_back(gx);
      hats.push_back(hx);
    }
    root = girlRoot;
  }
  // Turns the switches into a list of indices, so one comparison proves both that the right model
  // is on and that the others are off.
  std::vector<int> Shown(const std::vector<GameObject*>& models) {
    std::vector<int> on;
    for (std::size_t i = 0; i < models.size(); ++i)
      if (models[i]->activeSelf()) on.push_back(static_cast<int>(i));
    return on;
  }

  TempCharacterChanger* changer = nullptr;
  Animator* heroAnim = nullptr;
  Animator* girlAnim = nullptr;
  GameObject* root = nullptr;
  std::vector<GameObject*> heroModels, girls, bows, hats;
};

TEST_F(CharactersModelChanger, ChangePlayerCyclesThroughTheListAndBackToTheFirst) {
  ThreeEach();
  const std::vector<std::pair<std::vector<int>, std::string>> after = {
      {{1}, "hero-1"}, {{2}, "hero-2"}, {{0}, "hero-0"}};
  // Starting from entry 0 the three changes go 1, 2, 0, so the last one covers the wrap at the end
  // of the list.
  for (const auto& [shown, avatar] : after) {
    changer->ChangePlayer();
    EXPECT_EQ(Shown(heroModels), shown);
    EXPECT_EQ(heroAnim->avatar, avatar);
  }
  EXPECT_FALSE(hats[2]->activeSelf()) << "the new entry's accessory is put away";
}

TEST_F(CharactersModelChanger, ChangeGirlSetsTheModelsHeightByItsIndex) {
  ThreeEach();
  struct After {
    int shown;
    float height;
  };
  // Entry 1 has its own height and the other two share one. The fourth change shows entry 1 again
  // after the wrap, which would give a different height if the amount were added rather than set.
  for (const After& a : {After{1, 3.645f}, After{2, 3.523f}, After{0, 3.523f}, After{1, 3.645f}}) {
    changer->ChangeGirl();
    EXPECT_EQ(Shown(girls), std::vector<int>{a.shown});
    EXPECT_EQ(girlAnim->avatar, "girl-" + std::to_string(a.shown));
    EXPECT_FLOAT_EQ(root->transform().position().y, a.height);
    EXPECT_FLOAT_EQ(root->transform().position().x, 4.f);
    EXPECT_FLOAT_EQ(root->transform().position().z, 2.f);
  }
  EXPECT_FALSE(bows[0]->activeSelf()) << "the old entry's accessory goes with it";
}

// Each model is a figure in its own colours: what is drawn after a change is the model switched
// in, and nothing of the one switched off.
TEST_F(CharactersModelChanger, TheModelSwitchedInIsTheFigureDrawnInItsOwnColours) {
  ThreeEach();
  // The colour is worked out from the name, so it can be recomputed for whatever object is drawn:
  // "Hero 1" gives red 0.2 + 0.3 = 0.5 and blue 0.9, "Girl 2" gives red 0.8 and blue 0.4. The name
  // must end in a digit.
  auto colourOf = [](GameObject* model) {
    const float k = static_cast<float>(model->name.back() - '0');
    return glm::vec4(0.2f + 0.3f * k, 0.3f, model->name[0] == 'H' ? 0.9f : 0.4f, 1.f);
  };
  for (GameObject* model : heroModels) model->AddComponent<SkinnedMeshRenderer>()->materials[0].color = colourOf(model);
  for (GameObject* model : girls) model->AddComponent<SkinnedMeshRenderer>()->materials[0].color = colourOf(model);
  MaterialLibrary lib;
  // The models whose bodies are drawn, each checked for its colour.
  auto drawn = [&] {
    std::vector<std::string> bodies;
    // A model is listed once, at its first capsule, and its colour is checked there. The names are
    // then sorted so that the draw order does not matter.
    for (const RenderItem& item : CollectRenderFrame(engine().world(), lib, 100, 100).items)
      if (item.mesh == "capsule" && std::find(bodies.begin(), bodies.end(), item.object->name) == bodies.end()) {
        bodies.push_back(item.object->name);
        EXPECT_EQ(item.material.color, colourOf(const_cast<GameObject*>(item.object))) << item.object->name;
      }
    std::sort(bodies.begin(), bodies.end());
    return bodies;
  };
  engine().Frame();
  EXPECT_EQ(drawn(), (std::vector<std::string>{"Girl 0", "Hero 0"}));
  changer->ChangePlayer();
  // No engine frame runs between the change and this collection, so the switch has to show in the
  // very next frame drawn.
  EXPECT_EQ(drawn(), (std::vector<std::string>{"Girl 0", "Hero 1"}));
  // Two changes in a row go from 0 past 1 to 2. Neither the first model nor the one passed over
  // may still be drawn.
  changer->ChangeGirl();
  changer->ChangeGirl();
  EXPECT_EQ(drawn(), (std::vector<std::string>{"Girl 2", "Hero 1"}));
}

TEST_F(CharactersModelChanger, KeysPAndGChangeOnRelease) {
  ThreeEach();
  engine().Frame();
  for (const char* key : {"P", "G"}) {
    input().Key(key, true);
    engine().Frame();
    input().Key(key, false);
    engine().Frame();
  }
  // Each key was down for one frame and up for the next. Index 1 means one change per tap; acting
  // on both edges would have given 2.
  EXPECT_EQ(Shown(heroModels), std::vector<int>{1});
  EXPECT_EQ(Shown(girls), std::vector<int>{1});
}

TEST_F(CharactersModelChanger, EmptyListsChangeNothing) {
  Scene& s = NewScene();
  auto* empty = s.CreateObject("Changer")->AddComponent<TempCharacterChanger>();
  // With empty lists there is no entry to index and no avatar to set, so it is enough that both
  // calls return.
  empty->ChangePlayer();
  empty->ChangeGirl();
  SUCCEED();
}

// ---- PlayerMove ------------------------------------------------------------------------------

class CharactersPlayerMove : public CharacterTest {};

TEST_F(CharactersPlayerMove, TheAxesMoveItRelativeToTheCameraOrTheWorld) {
  Scene& s = NewScene();
  GameObject* cam = s.CreateObject("Camera");
  cam->tag = "MainCamera";
  // No rotation is set here, so the expected direction comes from where the mover lies as seen
  // from the camera: (10, -5, 0), which is +x once the height is dropped.
  cam->transform().localPosition = {-10.f, 5.f, 0.f};  // looking at the mover along +x
  cam->AddComponent<Camera>();
  GameObject* mover = s.CreateObject("Mover");
  auto* move = mover->AddComponent<PlayerMove>();
  int spaces = 0, enters = 0;
  move->spaceAction.AddListener([&] { ++spaces; });
  move->enterAction.AddListener([&] { ++enters; });
  engine().Frame();

  input().Key("Up", true);
  engine().Seconds(1.f);
  input().Key("Up", false);
  engine().Frame();
  // One second of a held key covers about 5 units. The 0.2 leaves room for the frames at either
  // end of the press.
  EXPECT_NEAR(mover->transform().position().x, 5.f, 0.2f) << "forward is away from the camera";
  EXPECT_NEAR(mover->transform().position().z, 0.f, 1e-4f);
  const glm::vec3 f = mover->transform().forward();
  EXPECT_NEAR(f.x, 1.f, 1e-4f) << "turned to face its way";

  move->worldDirection = true;
  move->rotatePlayer = false;
  // The first walk has already moved it, so the second is measured as a difference from here.
  const glm::vec3 at = mover->transform().position();
  input().Key("Up", true);
  engine().Seconds(1.f);
  input().Key("Up", false);
  engine().Frame();
  EXPECT_NEAR(mover->transform().position().z - at.z, 5.f, 0.2f) << "the world's forward";
  // Still facing +x from the first walk although it has now moved along +z, so the direction of
  // travel and the facing are independent when rotatePlayer is off.
  EXPECT_NEAR(mover->transform().forward().x, 1.f, 1e-4f) << "not turned";

  for (const char* key : {"Space", "Return", "Space"}) {
    input().Key(key, true);
    engine().Frame();
    input().Key(key, false);
    engine().Frame();
  }
  EXPECT_EQ(spaces, 2);
  EXPECT_EQ(enters, 1);
}

}  // namespace
}  // namespace hp::test
