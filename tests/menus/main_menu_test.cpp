// The main menu: its start, the back key and its panels, the key that presses a button, web
// links and sharing, paging through items and the two-panel toggle.
#include "game/menus/main_menu.h"

#include <gtest/gtest.h>

#include "game/flow/app_settings.h"
#include "platform/input/input.h"
#include "platform/services/web_links.h"
#include "tests/support/test_engine.h"

namespace hp::test {
namespace {

// Drives the main menu's scripts in small scenes built in code and judges them by what they leave
// behind: stored preferences, active flags, recorded link requests and click counts. Build makes
// the scene and runs one frame, so whatever the start should read has to be set before it. Key
// then plays a whole key press through the engine's input. Tests that need no menu manager make an
// engine and a scene of their own. Table-driven ones use either a fresh engine for each row, or
// one scene whose state carries over from step to step.
class MainMenuTest : public ::testing::Test {
 protected:
  // Can run more than once in a test: the scene pointers are set anew, while the engine with its
  // preferences and the carousel data stay. That is how a second visit to the menu is played.
  void Build() {
    engine.BuildScene("MainMenu", [&](Scene& s) {
      exitPanel = s.CreateObject("Exit Panel");
      exitPanel->SetActive(false);
      settings = s.CreateObject("Settings Panel");
      settings->SetActive(false);
      menu = s.CreateObject("Menu")->AddComponent<MainMenuManager>();
      menu->exitPanel = exitPanel;
      // Panels listed here are closed by the back key before the exit panel is considered.
      menu->closeFirst = {settings};
      menu->dataaa = data;
    });
    engine.Frame();
  }
  // Press and release each get a frame of their own, so two calls in a row count as two separate
  // presses.
  void Key(const std::string& name) {
    Input& in = engine->Module<Input>();
    in.Key(name, true);
    engine.Frame();
    in.Key(name, false);
    engine.Frame();
  }
  TestEngine engine;
  // Held by the fixture and not by the scene, so the focus index written in one visit can be read
  // after the next Build.
  std::shared_ptr<ItemCarouselData> data = std::make_shared<ItemCarouselData>();
  GameObject* exitPanel = nullptr;
  GameObject* settings = nullptr;
  MainMenuManager* menu = nullptr;
};

TEST_F(MainMenuTest, StartRestoresSpeedAndFocusesTheStoredStory) {
  // First start: the key is created as 0, the carousel focuses story index 0.
  Time::SetTimeScale(0.f);
  // A stale index, different from the expected 0, so the check below proves that the start wrote
  // it.
  data->savedFocusIndex = 4;
  Build();
  EXPECT_EQ(Time::timeScale(), 1.f);
  EXPECT_TRUE(engine.prefs().HasKey("Current Selected Story"));
  EXPECT_EQ(engine.prefs().GetInt("Current Selected Story"), 0);
  EXPECT_EQ(data->savedFocusIndex, 0);
  // After a level opened story 3 (index 2), the next visit focuses it.
  engine.prefs().SetInt("Current Selected Story", 2);
  // The same engine still holds the stored 2, and the data still holds 0 from the first visit, so
  // a 2 afterwards can only come from the preference.
  Build();
  EXPECT_EQ(data->savedFocusIndex, 2);
}

// The steps run in order on one scene, each starting from the state the one before left. The two
// flags of a step are the state expected after its action.
TEST_F(MainMenuTest, TheBackKeyClosesTheTopPanelFirstThenTogglesTheExitPanelFromItsRealState) {
  Build();
  struct Step {
    const char* what;
    std::function<void()> act;
    bool exitOpen;
    bool settingsOpen;
  };
  // The exit panel is also closed behind the manager's back here. If the manager kept its own open
  // flag, the next back press would only clear that flag and the panel would stay shut.
  const std::vector<Step> steps = {
      {"back opens", [&] { Key(kBackKey); }, true, false},
      {"back closes", [&] { Key(kBackKey); }, false, false},
      {"back opens again", [&] { Key(kBackKey); }, true, false},
      {"no closes", [&] { menu->OnNoExit(); }, false, false},
      {"back after no opens", [&] { Key(kBackKey); }, true, false},
      {"panel closed by its own button", [&] { exitPanel->SetActive(false); }, false, false},
      {"back opens a panel closed elsewhere", [&] { Key(kBackKey); }, true, false},
      {"back closes it", [&] { Key(kBackKey); }, false, false},
      {"settings opened", [&] { settings->SetActive(true); }, false, true},
      {"back closes the settings, not opens the exit panel", [&] { Key(kBackKey); }, false, false},
  };
  for (const Step& s : steps) {
    s.act();
    EXPECT_EQ(exitPanel->activeSelf(), s.exitOpen) << s.what;
    EXPECT_EQ(settings->activeSelf(), s.settingsOpen) << s.what;
  }
}

// The menu's two requests are made before the second scene replaces the first. The request list
// lives on across that change, so the share arrives as the third entry.
TEST_F(MainMenuTest, PrivacyAndRateOpenTheConfiguredAddressesAndShareSendsTheLink) {
  Build();
  menu->OnPrivacy();
  menu->OnRate();
  ShareNetwork* share = nullptr;
  GameObject* note = nullptr;
  engine.BuildScene("MainMenu", [&](Scene& s) {
    note = s.CreateObject("Link Copied");
    // Starts hidden, so seeing it later proves that sharing switched it on.
    note->SetActive(false);
    share = s.CreateObject("Share")->AddComponent<ShareNetwork>();
    share->copiedNote = note;
  });
  engine.Frame();
  share->shareText();
  const auto& r = Links().requests();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].kind, LinkRequest::Kind::Url);
  EXPECT_EQ(r[0].text, App().privacyPolicyUrl);
  EXPECT_EQ(r[1].text, App().storeUrl);
  EXPECT_EQ(r[2].kind, LinkRequest::Kind::Share);
  EXPECT_EQ(r[2].text, App().shareText);
  EXPECT_TRUE(note->activeSelf()) << "the desktop copies the link and says so";
  // Steps just past the note's own display time, after which it has to hide itself.
  engine.Seconds(share->noteSeconds + 0.1f);
  EXPECT_FALSE(note->activeSelf());
}

// An accepted address leaves one request and a refused one leaves none, so a refusal has to happen
// before anything is recorded.
TEST(WebLinks, OnlyWebAddressesAreOpened) {
  struct Case {
    const char* url;
    bool ok;
  };
  // Besides other schemes, the refused rows cover a missing host (nothing or a slash right after
  // the scheme), a space and a line break.
  for (Case c : {Case{"https://heartpath.example/privacy", true},
                 {"http://example.org", true},
                 {"file:///etc/passwd", false},
                 {"javascript:alert(1)", false},
                 {"https://", false},
                 {"https:///path", false},
                 {"https://a b", false},
                 {"", false},
                 {"ftp://example.org", false},
                 {"https://example.org/\n--flag", false}}) {
    // A new engine for each row starts the request count at zero.
    TestEngine engine;
    LogCapture log;
    EXPECT_EQ(Links().OpenURL(c.url), c.ok) << c.url;
    EXPECT_EQ(Links().requests().size(), c.ok ? 1u : 0u) << c.url;
  }
}

TEST(NextSceneKey, PressesOnlyAnActiveInteractableButton) {
  struct Case {
    bool active, interactable, enabled;
    int clicks;
  };
  // The first row has all three conditions met; each other row switches off exactly one, so each
  // is shown to block the click alone.
  for (Case c : {Case{true, true, true, 1}, {false, true, true, 0}, {true, false, true, 0}, {true, true, false, 0}}) {
    TestEngine engine;
    int clicks = 0;
    GameObject* go = nullptr;
    engine.BuildScene("MainMenu", [&](Scene& s) {
      go = s.CreateObject("Play");
      auto* b = go->AddComponent<Button>();
      b->onClick.AddListener([&] { ++clicks; });
      b->interactable = c.interactable;
      b->SetEnabled(c.enabled);
      go->AddComponent<NextScene>();
    });
    engine.Frame();
    // The object is switched off only after the first frame, so the script was active before the
    // key comes.
    go->SetActive(c.active);
    Input& in = engine->Module<Input>();
    in.Key("N", true);
    engine.Frame();
    in.Key("N", false);
    engine.Frame();
    EXPECT_EQ(clicks, c.clicks) << "active " << c.active << " interactable " << c.interactable << " enabled "
                                << c.enabled;
    // Checked for every row: the cursor is free and visible even when the press is ignored.
    EXPECT_EQ(CursorState().lockState(), CursorLockMode::None);
    EXPECT_TRUE(CursorState().visible());
  }
}

TEST(CustomizablePaging, WrapsBothWaysAndShowsExactlyOne) {
  TestEngine engine;
  Customizable* c = nullptr;
  std::vector<GameObject*> items;
  Text* name = nullptr;
  Button *next = nullptr, *prev = nullptr;
  engine.BuildScene("MainMenu", [&](Scene& s) {
    for (const char* n : {"Hero", "Bunny", "Fox"}) items.push_back(s.CreateObject(n));
    name = s.CreateObject("Name")->AddComponent<Text>();
    next = s.CreateObject("Next")->AddComponent<Button>();
    prev = s.CreateObject("Previous")->AddComponent<Button>();
    c = s.CreateObject("Pager")->AddComponent<Customizable>();
    for (GameObject* g : items) c->Items.emplace_back(g);
    c->ItemName = name;
    c->Next = next;
    c->Previous = prev;
    // Starts on the last of three items, so the very first Next has to wrap. The clicks then lead
    // 2, 0, 2, 1.
    c->currentItem = 2;
  });
  engine.Frame();
  // Checks on every call that one item is active and that the label carries its name, then returns
  // the index for the caller to compare.
  auto shown = [&] {
    int active = 0;
    for (GameObject* g : items) active += g->activeSelf();
    EXPECT_EQ(active, 1);
    EXPECT_EQ(name->text, items[static_cast<std::size_t>(c->currentItem)]->name);
    return c->currentItem;
  };
  EXPECT_EQ(shown(), 2);
  next->Click();
  EXPECT_EQ(shown(), 0) << "next from the last shows the first";
  prev->Click();
  EXPECT_EQ(shown(), 2) << "previous from the first shows the last";
  prev->Click();
  EXPECT_EQ(shown(), 1);
  LogCapture log;
  // Out of range for three items. The pager stood on 1 before, so ending on 2 shows a clamp to the
  // last index and not a leftover.
  c->currentItem = 7;
  c->InitializedItems();
  EXPECT_EQ(shown(), 2);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "clamped"));
}

TEST(SwitchPanelsToggle, OnShowsTheMenuOffShowsThePanel) {
  TestEngine engine;
  GameObject *menu = nullptr, *panel = nullptr;
  Toggle* toggle = nullptr;
  engine.BuildScene("MainMenu", [&](Scene& s) {
    menu = s.CreateObject("Menu");
    panel = s.CreateObject("Panel");
    GameObject* go = s.CreateObject("Switch");
    toggle = go->AddComponent<Toggle>();
    auto* sp = go->AddComponent<SwitchPanels>();
    sp->Menu = menu;
    sp->Panel = panel;
  });
  engine.Frame();
  // Both objects are checked after each flip, so hiding one without showing the other fails in
  // either direction.
  toggle->SetIsOn(false);
  EXPECT_FALSE(menu->activeSelf());
  EXPECT_TRUE(panel->activeSelf());
  toggle->SetIsOn(true);
  EXPECT_TRUE(menu->activeSelf());
  EXPECT_FALSE(panel->activeSelf());
}

}  // namespace
}  // namespace hp::test
