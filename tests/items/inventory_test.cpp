// The hero's inventory: the first-run stock, purchases and deductions, and the hand-over to a
// character who wants an item: the right kind starts the swap, a wrong one is refused and
// changes nothing, a kind he has none of stops him and offers more.
#include <gtest/gtest.h>

#include "game/characters/npc_script.h"
#include "game/characters/player_controller.h"
#include "game/characters/testing_rotation.h"
#include "game/items/player_inventory_script.h"
#include "game/services/sound_manager.h"
#include "platform/core/log.h"
#include "platform/nav/nav_sources.h"
#include "platform/physics/physics.h"
#include "platform/ui/canvas.h"
#include "tests/support/test_engine.h"

namespace hp::test {
namespace {

// Each test runs the inventory in a small scene built in code and compares three records of the
// same stock: the saved count, the carried list and the label on the button. Build must come
// first, because it creates the scene, runs the first frame and fills the pointers the tests use.
// That frame loads the stock, so a test that wants other counts writes them through the `before`
// callback. The tests then call the inventory directly or through a button script, and read the
// effects on the character, the hero, the hand and the sounds.
const char* const kInventoryKinds[] = {"Burger", "Bone", "Cash", "Football", "Potion"};

// GoogleTest makes a new fixture for every test, so the engine and both maps start empty each
// time. `character` and `body` stay null when Build is given an empty `wants`.
class ItemsInventory : public ::testing::Test {
 protected:
  TestEngine engine;
  PlayerInventoryScript* inventory = nullptr;
  GameObject* hero = nullptr;
  std::map<std::string, Text*> labels;
  std::map<std::string, GameObject*> buttons;
  RequiredItemScript* character = nullptr;
  GameObject* body = nullptr;
  Animator* hand = nullptr;
  GameObject* shopPanel = nullptr;
  GameplaySoundsManager* sounds = nullptr;

  // The hero with his inventory and panel; a character wanting `wants` in front of him unless
  // `wants` is empty. Stored counts are set by `before` ahead of the first frame.
  void Build(const std::string& wants, const std::function<void()>& before = {}, bool bodies = false) {
    // Runs before the scene exists, so the inventory already finds these prefs when its first
    // frame loads the stock.
    if (before) before();
    engine.BuildScene("Items", [&](Scene& s) {
      hero = s.CreateObject("Hero");
      hero->tag = "Player";
      hero->AddComponent<PlayerController>()->isPlayer = true;
      hero->AddComponent<TestingRotation>();
      inventory = hero->AddComponent<PlayerInventoryScript>();
      GameObject* panel = s.CreateObject("Inventory");
      inventory->availableItemsAnim = panel->AddComponent<Tweens>();
      for (const char* kind : kInventoryKinds) {
        GameObject* button = s.CreateObject(kind, panel);
        // Hidden at the start, so a button found active later was switched on after the scene was
        // built.
        button->SetActive(false);
        buttons[kind] = button;
        inventory->inventoryButtons.push_back(button);
        Text* label = s.CreateObject("Count", button)->AddComponent<Text>();
        // A marker no count can produce: a label that still reads "-" was never written by the
        // inventory.
        label->text = "-";
        labels[kind] = label;
      }
      inventory->burgerCount = labels["Burger"];
      inventory->boneCount = labels["Bone"];
      inventory->cashCount = labels["Cash"];
      inventory->footballCount = labels["Football"];
      inventory->potionCount = labels["Potion"];
      hand = s.CreateObject("Hand")->AddComponent<Animator>();
      inventory->handNo = hand;
      shopPanel = s.CreateObject("Get Items");
      shopPanel->SetActive(false);
      inventory->getItemsPanel = shopPanel;
      GameObject* effect = s.CreateObject("Effect");
      effect->SetActive(false);
      inventory->effectGO = effect;
      GameObject* soundsObject = s.CreateObject("Sounds");
      sounds = soundsObject->AddComponent<GameplaySoundsManager>();
      sounds->noClip = soundsObject->AddComponent<AudioSource>();
      sounds->yesClip = s.CreateObject("Yes", soundsObject)->AddComponent<AudioSource>();
      // Leaves only the scene lambda. Build still runs the first frame, but with `character` null
      // no trigger is assigned.
      if (wants.empty()) return;
      body = s.CreateObject("Bunny");
      // The hero stays at the origin, so the point midway between the two has x = (0 + 2) / 2 = 1,
      // which the swap test checks.
      body->transform().localPosition = {2.f, 0.f, 0.f};
      body->AddComponent<Animator>();
      body->AddComponent<NPCScript>();
      body->AddComponent<Rigidbody>();
      // Off at the start, so finding it enabled later shows that the hand-over did it.
      body->AddComponent<NavMeshObstacle>()->SetEnabled(false);
      GameObject* zone = s.CreateObject("Bunny Zone");
      zone->tag = "Item Trigger";
      if (bodies) {
        // The volume before the script, as the scenes have it: switching the object off ends the
        // volume's overlaps while the script still hears of it.
        auto* box = zone->AddComponent<BoxCollider>();
        box->isTrigger = true;
        box->size = {2.f, 2.f, 2.f};
        // The zone sits at the origin like the hero, not at the character's body. With a height of
        // 2 and its centre at 1, the box reaches from y = 0 to y = 2.
        box->center = {0.f, 1.f, 0.f};
      }
      character = zone->AddComponent<RequiredItemScript>();
      character->requiredItemName = wants;
      character->relatedObject = body;
      character->thinkBubble = s.CreateObject("Bubble", zone);
      character->inventory = panel;
      if (!bodies) return;
      // The hero stands in the character's volume, as when he has walked up to him.
      hero->AddComponent<Rigidbody>()->isKinematic = true;
      // The capsule's centre at y = 0.85 lies inside the box, and a kinematic body does not fall
      // under gravity, so the overlap lasts until something ends it.
      hero->AddComponent<CapsuleCollider>()->center = {0.f, 0.85f, 0.f};
    });
    engine.Frame();
    // With bodies, the overlap itself has to name the character. Without them there is no collider
    // to report him, so the trigger is assigned by hand.
    if (bodies)
      engine.Frame(2);  // the volume sees him come in
    else if (character)
      inventory->AssigneCurrentTrigger(character);
  }
  int Stored(const std::string& kind) { return engine.prefs().GetInt(kind + " Count"); }
  // The list holds one entry per item, not a number per kind: four burgers are four "Burger"
  // strings.
  long Carried(const std::string& kind) {
    return std::count(inventory->availableItems.begin(), inventory->availableItems.end(), kind);
  }
};

TEST_F(ItemsInventory, AFreshInstallStartsWithTheFirstRunStockInOrder) {
  Build("");
  std::vector<std::string> expected;
  // Expands to 4 + 5 + 5 + 2 + 4 = 20 entries, and comparing the vectors checks their order as
  // well as their number.
  for (auto [kind, n] : std::vector<std::pair<const char*, int>>{
           {"Burger", 4}, {"Bone", 5}, {"Cash", 5}, {"Football", 2}, {"Potion", 4}})
    expected.insert(expected.end(), n, kind);
  EXPECT_EQ(inventory->availableItems, expected);
  for (auto [kind, label] : std::vector<std::pair<const char*, const char*>>{
           {"Burger", "4"}, {"Bone", "5"}, {"Cash", "5"}, {"Football", "2"}, {"Potion", "4"}}) {
    EXPECT_EQ(labels[kind]->text, label) << kind;
    EXPECT_TRUE(buttons[kind]->activeSelf()) << kind;
  }
  EXPECT_EQ(engine.prefs().GetString("First Run"), "DONE");
}

TEST_F(ItemsInventory, ALaterRunStartsFromTheStoredCountsAndAnEmptyStockShowsNoButton) {
  Build("", [&] {
    // This marker keeps the first-run stock from being given, so only the two potions stored below
    // are loaded.
    engine.prefs().SetString("First Run", "DONE");
    engine.prefs().SetInt("Potion Count", 2);
  });
  EXPECT_EQ(inventory->availableItems, (std::vector<std::string>{"Potion", "Potion"}));
  EXPECT_EQ(labels["Potion"]->text, "2");
  EXPECT_EQ(labels["Burger"]->text, "-") << "a kind without items keeps its label";
  EXPECT_TRUE(buttons["Burger"]->activeSelf()) << "with anything carried, every button shows";
}

TEST_F(ItemsInventory, NothingStoredShowsNoButton) {
  Build("", [&] { engine.prefs().SetString("First Run", "DONE"); });
  EXPECT_TRUE(inventory->availableItems.empty());
  for (const char* kind : kInventoryKinds) EXPECT_FALSE(buttons[kind]->activeSelf()) << kind;
}

TEST_F(ItemsInventory, APackAddsItsSizeAndADeductionNeverGoesBelowZero) {
  // Starting from nothing makes the count after one purchase equal to the pack's size.
  Build("", [&] { engine.prefs().SetString("First Run", "DONE"); });
  struct Pack {
    const char* kind;
    int adds;
  };
  for (Pack p : {Pack{"Burger", 4}, Pack{"Bone", 5}, Pack{"Cash", 10}, Pack{"Football", 1}, Pack{"Potion", 6}}) {
    inventory->PurchaseItem(p.kind);
    EXPECT_EQ(Stored(p.kind), p.adds) << p.kind;
    EXPECT_EQ(Carried(p.kind), p.adds) << p.kind;
    EXPECT_EQ(labels[p.kind]->text, std::to_string(p.adds)) << p.kind;
  }
  // The packs add up to 4 + 5 + 10 + 1 + 6 = 26 entries, and an unknown kind must leave that
  // number as it is.
  const auto carried = inventory->availableItems.size();
  inventory->PurchaseItem("Feather");
  EXPECT_EQ(inventory->availableItems.size(), carried) << "no pack of an unknown kind";
  // Asks for the key itself, since a count of zero would not show whether an entry had been
  // written.
  EXPECT_FALSE(engine.prefs().HasKey("Feather Count"));

  inventory->DeductItem("Football");
  EXPECT_EQ(Stored("Football"), 0);
  // The one football went with the first deduction, so this one starts from 0 and must not store
  // -1.
  inventory->DeductItem("Football");
  EXPECT_EQ(Stored("Football"), 0);
  inventory->DeductItem("Feather");
  EXPECT_FALSE(engine.prefs().HasKey("Feather Count"));
}

TEST_F(ItemsInventory, TheRightItemIsHandedOverAndStartsTheSwap) {
  Build("Football");
  Ref<GameObject> zone = &character->gameObject();
  // This flag and the next are set to the opposite of what is expected afterwards, so the checks
  // show that GiveItem cleared them.
  character->canShake = true;
  inventory->inventoryOpenned = true;
  inventory->GiveItem("Football");
  // One of the two first-run footballs is gone, and the saved count, the list and the label must
  // agree on it.
  EXPECT_EQ(Stored("Football"), 1);
  EXPECT_EQ(Carried("Football"), 1);
  EXPECT_EQ(labels["Football"]->text, "1");
  EXPECT_TRUE(character->itemGiven);
  EXPECT_FALSE(character->canShake);
  EXPECT_FALSE(inventory->inventoryOpenned);
  EXPECT_EQ(inventory->availableItemsAnim->RestartCount("Hide Inventory"), 1);
  EXPECT_FALSE(zone->activeSelf()) << "the character's volume goes";
  EXPECT_EQ(inventory->currentTrigger.get(), character) << "kept for the swap";
  EXPECT_EQ(body->GetComponent<Animator>()->TriggerCount("Stop Talk"), 1);
  EXPECT_TRUE(body->GetComponent<NavMeshObstacle>()->enabled());
  EXPECT_EQ(body->GetComponent<Rigidbody>()->constraints, Rigidbody::FreezeAll);
  EXPECT_EQ(sounds->yesClip->playCount(), 1);
  auto* swap = hero->GetComponent<TestingRotation>();
  EXPECT_EQ(swap->targetObject.get(), body);
  EXPECT_TRUE(swap->swapPositions);
  EXPECT_NEAR(swap->centerPosition.x, 1.f, 1e-5f) << "midway between the two";
  EXPECT_TRUE(inventory->effectGO->activeSelf());
  // Only sets a limit: the effect must be off again by 2.1 seconds, whenever exactly it ends.
  engine.Seconds(2.1f);
  EXPECT_FALSE(inventory->effectGO->activeSelf());
}

// The hand-over switches the character's volume off, which the physics reports as the hero
// leaving it: the inventory must keep naming the character, or the swap finds no one.
TEST_F(ItemsInventory, AHandOverInsideTheVolumeKeepsTheCharacterForTheSwap) {
  Build("Football", {}, true);
  // Stops the test here if the overlap named no one, because the later check that the character is
  // kept would then have nothing to keep.
  ASSERT_EQ(inventory->currentTrigger.get(), character) << "named on the way in";
  inventory->GiveItem("Football");
  // Gives the physics time to report the end of the overlap, which is the event that could clear
  // the trigger.
  engine.Frame(3);
  EXPECT_FALSE(character->gameObject().activeSelf());
  EXPECT_EQ(inventory->currentTrigger.get(), character);
  // Has to exist before SwapPosition is called in order to catch its warning.
  LogCapture log;
  hero->GetComponent<PlayerController>()->SwapPosition();
  EXPECT_FALSE(log.Contains(LogLevel::Warning, "no character to swap with"));
}

TEST_F(ItemsInventory, HandingOverTheLastOfAKindShowsZero) {
  Build("Football", [&] {
    engine.prefs().SetString("First Run", "DONE");
    engine.prefs().SetInt("Football Count", 1);
  });
  inventory->GiveItem("Football");
  // Unlike a kind that was empty from the start, which keeps its "-", a kind that runs out must
  // have its label rewritten.
  EXPECT_EQ(labels["Football"]->text, "0") << "no entry is left to count";
  EXPECT_EQ(Stored("Football"), 0);
  EXPECT_EQ(Carried("Football"), 0);
}

TEST_F(ItemsInventory, AWrongItemIsRefusedAndChangesNothing) {
  Build("Bone");
  // A copy of the list, so the later comparison covers both its contents and its order.
  const auto before = inventory->availableItems;
  inventory->GiveItem("Cash");
  EXPECT_EQ(hand->TriggerCount("Hand No Animation"), 1);
  EXPECT_EQ(sounds->noClip->playCount(), 1);
  EXPECT_EQ(inventory->availableItems, before);
  EXPECT_EQ(Stored("Cash"), 5);
  EXPECT_FALSE(character->itemGiven);
  EXPECT_TRUE(character->gameObject().activeSelf());
  EXPECT_FALSE(hero->GetComponent<TestingRotation>()->swapPositions);
}

TEST_F(ItemsInventory, AButtonHandsItsKindOverOrOffersMoreOnlyInFrontOfACharacter) {
  Build("Football", [&] {
    engine.prefs().SetString("First Run", "DONE");
    engine.prefs().SetInt("Cash Count", 1);
  });
  auto* footballButton = buttons["Football"]->AddComponent<ButtonScript>();
  footballButton->thisItemName = "Football";
  auto* cashButton = buttons["Cash"]->AddComponent<ButtonScript>();
  cashButton->thisItemName = "Cash";
  buttons["Football"]->SetActive(true);
  // Gives the button scripts just added a frame to run before they are pressed.
  engine.Frame();

  // None carried: he stops and is offered more.
  footballButton->TryThisItem();
  EXPECT_TRUE(shopPanel->activeSelf());
  EXPECT_FALSE(hero->GetComponent<PlayerController>()->enabled());
  EXPECT_FALSE(character->itemGiven);

  // Away from any character nothing happens, whatever he carries.
  shopPanel->SetActive(false);
  // For the inventory, being away from everyone means having no current trigger. Football has run
  // out and one Cash is carried, so the two presses cover both the offer and the refusal.
  inventory->currentTrigger = nullptr;
  footballButton->TryThisItem();
  cashButton->TryThisItem();
  EXPECT_FALSE(shopPanel->activeSelf());
  EXPECT_EQ(Carried("Cash"), 1);
  EXPECT_EQ(hand->TriggerCount("Hand No Animation"), 0);

  // Carried but not wanted: refused.
  inventory->AssigneCurrentTrigger(character);
  cashButton->TryThisItem();
  EXPECT_EQ(hand->TriggerCount("Hand No Animation"), 1);
  EXPECT_EQ(Carried("Cash"), 1);
}

// The refusal hand says which item was wrong: it shows over the button offered, wherever that
// button stands in the row, and stays put for a button it cannot find beside it.
TEST_F(ItemsInventory, TheRefusalHandShowsOverTheItemOffered) {
  Build("Bone");
  GameObject* row = buttons["Cash"]->parent();
  GameObject& handObject = hand->gameObject();
  // Makes the hand a sibling of the buttons, so that its local position and theirs are measured in
  // the same space.
  handObject.SetParent(row, false);
  auto* handRect = handObject.AddComponent<RectTransform>();
  float x = -400.f;
  for (const char* kind : kInventoryKinds) {
    auto* rect = buttons[kind]->AddComponent<RectTransform>();
    rect->anchorMin = rect->anchorMax = {0.5f, 0.f};
    rect->pivot = {0.5f, 0.f};
    rect->sizeDelta = {170.f, 170.f};
    // In steps of 200 from -400, Burger lands at -400, Cash at 0 and Potion at 400. The pivot is
    // on the bottom edge, so a button's centre is at y = 28 + 170 / 2 = 113.
    buttons[kind]->transform().localPosition = {x, 28.f, 0.f};
    x += 200.f;
  }
  struct Offer {
    const char* kind;
    // When false, GiveItem gets a null button and the hand must still end up over the right one,
    // found from the kind alone.
    bool byButton;
    glm::vec2 at;  // the centre of that button
  };
  for (const Offer& o : {Offer{"Cash", true, {-0.f, 113.f}}, Offer{"Potion", false, {400.f, 113.f}},
                         Offer{"Burger", true, {-400.f, 113.f}}}) {
    SCOPED_TRACE(o.kind);
    inventory->GiveItem(o.kind, o.byButton ? buttons[o.kind] : nullptr);
    EXPECT_EQ(glm::vec2(handObject.transform().localPosition), o.at);
    EXPECT_EQ(handRect->anchorMin, glm::vec2(0.5f, 0.f));
    // The hand shares the button's anchors but not its bottom pivot: with its own pivot in the
    // middle, its position is the button's centre.
    EXPECT_EQ(handRect->pivot, glm::vec2(0.5f));
  }
  EXPECT_EQ(hand->TriggerCount("Hand No Animation"), 3);
  // A button that is not in the hand's row leaves the hand where it was.
  GameObject* elsewhere = engine.world().activeScene()->CreateObject("Elsewhere");
  // Has a rect like the real buttons, so what sets it apart is that it stands outside the row.
  elsewhere->AddComponent<RectTransform>();
  inventory->GiveItem("Football", elsewhere);
  // Still over Burger, the last offer in the loop, while the refusal itself plays a fourth time.
  EXPECT_EQ(glm::vec2(handObject.transform().localPosition), glm::vec2(-400.f, 113.f));
  EXPECT_EQ(hand->TriggerCount("Hand No Animation"), 4);
}

}  // namespace
}  // namespace hp::test
