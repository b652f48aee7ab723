// The character screen: turning the turntable (swipes, arrows, keys), the look in front for any
// number of looks, the three states of a look, buying and selecting, bad data, and the panel that
// puts the menu away while it is open.
#include "game/menus/character_select.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <glm/gtc/quaternion.hpp>
#include <sstream>

#include "app/validate.h"
#include "game/characters/hero_looks.h"
#include "platform/input/input.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_engine.h"

namespace hp::test {
namespace {

struct Look {
  std::string name;
  int price;
};

const std::vector<Look> kShopLooks = {{"Robin", 0}, {"Fern", 0}, {"Blaze", 300}, {"Sol", 600}};

class CharacterScreen : public ::testing::Test {
 protected:
  // A turntable of `looks`, laid out as the menu lays them out: look k at 360/n × k round the
  // turntable, so that a turn of that much brings it to the front (toward the camera at -z).
  void Build(const std::vector<Look>& looks, std::size_t details = SIZE_MAX) {
    engine.BuildScene("MainMenu", [&](Scene& s) {
      GameObject* table = s.CreateObject("Turntable");
      select = table->AddComponent<CharacterSelect>();
      const float n = static_cast<float>(looks.size());
      for (std::size_t k = 0; k < looks.size(); ++k) {
        GameObject* g = s.CreateObject(looks[k].name, table);
        const float phi = glm::radians(360.f / n * static_cast<float>(k));
        g->transform().localPosition = {2.f * std::sin(phi), 0.f, -2.f * std::cos(phi)};
        select->characters.emplace_back(g);
        if (k < details) select->Details_.push_back(Details{looks[k].price, looks[k].name});
      }
      auto* ui = s.CreateObject("UI");
      lock = s.CreateObject("Lock", ui);
      priceTag = s.CreateObject("Price Tag", ui);
      note = s.CreateObject("Not Enough Coins", ui);
      note->SetActive(false);
      button = s.CreateObject("Select", ui)->AddComponent<Button>();
      label = s.CreateObject("Label", ui)->AddComponent<Text>();
      name = s.CreateObject("Name", ui)->AddComponent<Text>();
      price = s.CreateObject("Price", ui)->AddComponent<Text>();
      select->lockIcon = lock;
      select->priceTag = priceTag;
      select->notEnoughCoins = note;
      select->selectButton = button;
      select->selectLabel = label;
      select->nametxt = name;
      select->pricetxt = price;
    });
    engine.Frame();
  }
  Input& In() { return engine->Module<Input>(); }
  void Drag(glm::vec2 from, glm::vec2 by) {
    In().PointerDown(from);
    engine.Frame();
    for (int i = 1; i <= 4; ++i) {
      In().PointerMove(from + by * (static_cast<float>(i) / 4.f));
      engine.Frame();
    }
    In().PointerUp(from + by);
    engine.Frame();
  }
  void Key(const std::string& k) {
    In().Key(k, true);
    engine.Frame();
    In().Key(k, false);
    engine.Frame();
  }
  // The look nearest the camera once the turn has eased out.
  std::string InFront() {
    engine.Seconds(2.f);
    GameObject* front = nullptr;
    for (const Ref<GameObject>& c : select->characters)
      if (!front || c->transform().position().z < front->transform().position().z) front = c.get();
    return front ? front->name : "";
  }

  TestEngine engine;
  CharacterSelect* select = nullptr;
  GameObject* lock = nullptr;
  GameObject* priceTag = nullptr;
  GameObject* note = nullptr;
  Button* button = nullptr;
  Text* label = nullptr;
  Text* name = nullptr;
  Text* price = nullptr;
};

TEST_F(CharacterScreen, SwipesStepOncePerPressAndWrapBothWays) {
  Build(kShopLooks);
  struct Case {
    const char* what;
    glm::vec2 by;
    int expected;  // characterIndex after the swipe, from where the last one left it
  };
  const std::vector<Case> cases = {
      {"left from the first shows the last", {-200.f, 0.f}, 3},
      {"right from the last shows the first", {200.f, 0.f}, 0},
      {"a long swipe is still one step", {900.f, 0.f}, 1},
      {"mostly vertical goes by the sign of its horizontal part", {-3.f, 300.f}, 0},
      {"straight down steps forward", {0.f, 300.f}, 1},
      {"10 pixels is not a swipe", {10.f, 0.f}, 1},
  };
  for (const Case& c : cases) {
    Drag({540.f, 900.f}, c.by);
    EXPECT_EQ(select->characterIndex, c.expected) << c.what;
    EXPECT_EQ(name->text, kShopLooks[static_cast<std::size_t>(select->characterIndex)].name) << c.what;
  }
}

TEST_F(CharacterScreen, ArrowsKeysAndTheButtonsTurnItButAPressOverTheUiDoesNot) {
  Build(kShopLooks);
  Key("Right");
  EXPECT_EQ(select->characterIndex, 1);
  Key("Left");
  Key("Left");
  EXPECT_EQ(select->characterIndex, 3);
  select->StepNext();
  EXPECT_EQ(select->characterIndex, 0);
  // The lower part of the screen is the panel: a swipe that starts there is the panel's.
  In().overUi = [](glm::vec2 p) { return p.y > 1500.f; };
  Drag({540.f, 1600.f}, {-400.f, -900.f});
  EXPECT_EQ(select->characterIndex, 0);
  Drag({540.f, 900.f}, {400.f, 900.f});  // begun over the view, ending over the panel
  EXPECT_EQ(select->characterIndex, 1);
}

TEST_F(CharacterScreen, TheLookNamedIsTheOneInFrontWhateverTheirNumber) {
  for (int n : {1, 2, 3, 4, 5, 7}) {
    std::vector<Look> looks;
    for (int k = 0; k < n; ++k) looks.push_back({"Look " + std::to_string(k), 0});
    Build(looks);
    EXPECT_EQ(InFront(), "Look 0") << n;
    // Forward, back past the start, and a full turn and more forward.
    for (int step : {1, 1, -1, -1, -1, 1, 1, 1, 1, 1, 1, 1, 1}) {
      select->Rotate(static_cast<float>(step));
      EXPECT_EQ(InFront(), "Look " + std::to_string(select->characterIndex)) << n << " looks";
    }
  }
}

TEST_F(CharacterScreen, HalfATurnEasesTheShortWayItWasAskedToGo) {
  Build({{"A", 0}, {"B", 0}});
  select->Rotate(1.f);  // 180 degrees
  float last = select->yaw();
  for (int i = 0; i < 120; ++i) {
    engine.Frame();
    EXPECT_GE(select->yaw(), last) << "frame " << i;
    last = select->yaw();
  }
  EXPECT_NEAR(last, 180.f, 0.1f);
  // The target keeps adding up instead of wrapping, as the turn goes on.
  select->Rotate(1.f);
  EXPECT_FLOAT_EQ(select->target_eulerangle.y, 360.f);
}

TEST_F(CharacterScreen, EachLookShowsItsOwnStateFromTheStart) {
  struct Case {
    const char* what;
    std::vector<Look> looks;
    std::function<void(PreferenceStore&)> stored;
    bool lockShown;
    std::string buttonLabel;
    bool interactable;
  };
  const std::vector<Case> cases = {
      {"free and worn (nothing stored)", kShopLooks, [](PreferenceStore&) {}, false, "Selected", false},
      {"free, another worn", kShopLooks, [](PreferenceStore& p) { p.SetInt("Selected Character", 1); }, false, "Select",
       true},
      {"priced and locked first", {{"Blaze", 300}, {"Robin", 0}}, [](PreferenceStore&) {}, true, "Buy", true},
      {"priced and bought",
       {{"Blaze", 300}, {"Robin", 0}},
       [](PreferenceStore& p) {
         p.SetString("Character Blaze", "Unlocked");
         p.SetInt("Selected Character", 1);
       },
       false,
       "Select",
       true},
  };
  for (const Case& c : cases) {
    engine.prefs() = MemoryPreferenceStore();
    c.stored(engine.prefs());
    Build(c.looks);
    EXPECT_EQ(lock->activeSelf(), c.lockShown) << c.what;
    EXPECT_EQ(priceTag->activeSelf(), c.lockShown) << c.what;
    EXPECT_EQ(label->text, c.buttonLabel) << c.what;
    EXPECT_EQ(button->interactable, c.interactable) << c.what;
    EXPECT_EQ(price->text, std::to_string(c.looks[0].price)) << c.what;
  }
}

TEST_F(CharacterScreen, SelectBuysWithCoinsOrRefusesAndChangesNothing) {
  struct Case {
    const char* what;
    int look;
    int coins;
    bool alreadyBought;
    int coinsAfter;
    bool unlocked;
    int selected;
    bool noteShown;
  };
  const std::vector<Case> cases = {
      {"a free look, with no coins", 1, 0, false, 0, false, 1, false},
      {"the price exactly", 2, 300, false, 0, true, 2, false},
      {"one coin short", 2, 299, false, 299, false, 0, true},
      {"plenty", 3, 1000, false, 400, true, 3, false},
      {"bought before: no second charge", 3, 50, true, 50, true, 3, false},
  };
  for (const Case& c : cases) {
    engine.prefs() = MemoryPreferenceStore();
    engine.prefs().SetInt("Coins", c.coins);
    if (c.alreadyBought)
      engine.prefs().SetString("Character " + kShopLooks[static_cast<std::size_t>(c.look)].name, "Unlocked");
    Build(kShopLooks);
    for (int i = 0; i < c.look; ++i) select->Rotate(1.f);
    const int commits = engine.prefsStore->commits;
    select->Selectcharacter();
    PreferenceStore& p = engine.prefs();
    EXPECT_EQ(p.GetInt("Coins"), c.coinsAfter) << c.what;
    EXPECT_EQ(p.GetString("Character " + kShopLooks[static_cast<std::size_t>(c.look)].name) == "Unlocked", c.unlocked)
        << c.what;
    EXPECT_EQ(p.GetInt("Selected Character"), c.selected) << c.what;
    EXPECT_EQ(note->activeSelf(), c.noteShown) << c.what;
    if (c.unlocked && !c.alreadyBought) {
      // Paid, owned and worn in one commit, made at once.
      EXPECT_EQ(engine.prefsStore->commits, commits + 1) << c.what;
      EXPECT_FALSE(p.HasPendingWrites()) << c.what;
      EXPECT_EQ(label->text, "Selected") << c.what;
      EXPECT_FALSE(lock->activeSelf()) << c.what;
    }
    if (c.noteShown) {
      EXPECT_FALSE(p.HasKey("Selected Character")) << c.what;
      // Turning on puts the note away.
      select->Rotate(1.f);
      EXPECT_FALSE(note->activeSelf()) << c.what;
    }
  }
}

TEST_F(CharacterScreen, BrokenDataIsReportedAndSellsNothing) {
  struct Case {
    const char* what;
    std::vector<Look> looks;
    std::size_t details;
    const char* problem;
  };
  const std::vector<Case> cases = {
      {"no characters", {}, 0, "characters: the turntable has no characters"},
      {"fewer records than characters", kShopLooks, 2, "Details_: 2 record(s) for 4 characters"},
      {"a name twice", {{"Robin", 0}, {"Robin", 300}}, SIZE_MAX, "is used twice"},
      {"a negative price", {{"Robin", -5}}, SIZE_MAX, "Details_[0].price: negative"},
  };
  for (const Case& c : cases) {
    engine.prefs() = MemoryPreferenceStore();
    engine.prefs().SetInt("Coins", 1000);
    Build(c.looks, c.details);
    const std::vector<std::string> problems = select->Problems();
    ASSERT_FALSE(problems.empty()) << c.what;
    EXPECT_NE(problems[0].find(c.problem), std::string::npos) << c.what << ": " << problems[0];
    for (int i = 0; i < 4; ++i) {
      select->Rotate(1.f);
      select->Selectcharacter();
    }
    EXPECT_EQ(engine.prefs().GetInt("Coins"), 1000) << c.what;
    EXPECT_FALSE(engine.prefs().HasKey("Selected Character")) << c.what;
    EXPECT_FALSE(button->interactable) << c.what;
  }
  Build(kShopLooks);
  EXPECT_TRUE(select->Problems().empty());
  // The figures wear the hero's looks: each must stand where selecting it dresses the hero so.
  for (int k = 0; k < 4; ++k) select->characters[static_cast<std::size_t>(k)]->AddComponent<HeroLook>()->look = k;
  EXPECT_TRUE(select->Problems().empty());
  select->characters[1]->GetComponent<HeroLook>()->look = 2;
  ASSERT_EQ(select->Problems().size(), 1u);
  EXPECT_EQ(select->Problems()[0], "characters[1]: shows Blaze as \"Fern\", but selecting it dresses the hero as Fern");
}

TEST(CharacterScreenValidate, ReportsATurntableItCouldNotShow) {
  TempDir assets;
  for (const char* d : {"scenes", "prefabs", "levels", "sounds"}) std::filesystem::create_directories(assets / d);
  std::ofstream(assets / "scenes/Chars.json") << R"({"objects": [{"name": "Turntable",
      "components": [{"type": "CharacterSelect", "characters": ["./A", "./B"], "Details_": [{"price": 0, "name": "A"}]}],
      "children": [{"name": "A"}, {"name": "B"}]}]})";
  std::ostringstream out;
  EXPECT_EQ(RunValidate(assets.path(), out), 1);
  EXPECT_NE(out.str().find("scenes/Chars.json: /Turntable: CharacterSelect.Details_: 1 record(s) for 2 characters"),
            std::string::npos)
      << out.str();
}

TEST(CharacterPanelTest, OpeningPutsTheMenuAwayAndClosingBringsBackOnlyWhatItHid) {
  TestEngine engine;
  GameObject *panel = nullptr, *stage = nullptr, *menu = nullptr, *shop = nullptr;
  engine.BuildScene("MainMenu", [&](Scene& s) {
    stage = s.CreateObject("Stage");
    stage->SetActive(false);
    menu = s.CreateObject("UI");
    shop = s.CreateObject("Shop Panel");
    shop->SetActive(false);
    panel = s.CreateObject("Characters");
    panel->SetActive(false);
    auto* p = panel->AddComponent<CharacterPanel>();
    p->stage = stage;
    p->hideWhileOpen = {menu, shop};
  });
  engine.Frame();
  panel->SetActive(true);
  EXPECT_TRUE(stage->activeSelf());
  // The menu goes at the end of the frame's updates, after the click that opened the panel.
  EXPECT_TRUE(menu->activeSelf());
  engine.Frame();
  EXPECT_FALSE(menu->activeSelf());
  // The back key closes it at once.
  panel->SetActive(false);
  EXPECT_FALSE(stage->activeSelf());
  EXPECT_TRUE(menu->activeSelf());
  EXPECT_FALSE(shop->activeSelf());  // it was closed before, and stays so
  // Its own close button: at the end of the frame, and opened and closed in one frame, nothing
  // stays hidden.
  panel->SetActive(true);
  engine.Frame();
  panel->GetComponent<CharacterPanel>()->Close();
  EXPECT_TRUE(panel->activeSelf());
  engine.Frame();
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_TRUE(menu->activeSelf());
  EXPECT_FALSE(stage->activeSelf());
  panel->SetActive(true);
  panel->SetActive(false);
  engine.Frame();
  EXPECT_TRUE(menu->activeSelf());
}

}  // namespace
}  // namespace hp::test
