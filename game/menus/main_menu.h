// The main menu ("MainMenu") and the small general behaviours of the menus: the menu itself
// (play, privacy, rate, the exit panel on the back key), a key that presses a button, the share
// control, paging through a row of objects, a toggle between two panels, and the sound settings.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/input/cursor.h"
#include "platform/scene/object.h"
#include "platform/ui/item_carousel.h"
#include "platform/ui/text.h"
#include "platform/ui/widgets.h"

namespace hp {

// The back key: "Escape" on the desktop; the window reports a phone's back key by that name too.
inline constexpr const char* kBackKey = "Escape";

// Closes the last active panel of `panels` (the one drawn on top) and says whether there was
// one: the back key closes what is open before it leaves the screen.
bool CloseTopmostPanel(const std::vector<Ref<GameObject>>& panels);

class MainMenuManager : public Behaviour {
 public:
  Ref<GameObject> exitPanel;
  std::shared_ptr<ItemCarouselData> dataaa;
  // Panels the back key closes before it opens the exit panel (the shop, the settings), in the
  // order they are drawn.
  std::vector<Ref<GameObject>> closeFirst;

  void Start() override;
  void Update() override;
  // What the back key does: the topmost open panel closes, else the exit panel opens or closes.
  void Back();
  void OnPlayGame();
  void OnYesExit();
  void OnNoExit();
  void OnPrivacy();
  void OnRate();
  bool exitPanelOpen() const { return exitPanelOpenned; }

  static void Describe(ClassInfo<MainMenuManager>& c) {
    c.Field("exitPanel", &MainMenuManager::exitPanel);
    c.Field("dataaa", &MainMenuManager::dataaa);
    c.Field("closeFirst", &MainMenuManager::closeFirst);
    c.Operation("Back", &MainMenuManager::Back);
    c.Operation("OnPlayGame", &MainMenuManager::OnPlayGame);
    c.Operation("OnYesExit", &MainMenuManager::OnYesExit);
    c.Operation("OnNoExit", &MainMenuManager::OnNoExit);
    c.Operation("OnPrivacy", &MainMenuManager::OnPrivacy);
    c.Operation("OnRate", &MainMenuManager::OnRate);
  }

 private:
  bool exitPanelOpenned = false;
};

// A key that presses the button on its own object, as a click would: only while the button is
// active and can be pressed. Also sets the cursor's lock for the screen.
class NextScene : public Behaviour {
 public:
  InputRow Input;
  bool LockCursor = false;
  void Start() override;
  void Update() override;
  static void Describe(ClassInfo<NextScene>& c) {
    c.Field("Input", &NextScene::Input);
    c.Field("LockCursor", &NextScene::LockCursor);
  }
};

// Shares the game's store link. On a phone the share sheet; on the desktop the link goes to the
// clipboard and `copiedNote` shows for a moment.
class ShareNetwork : public Behaviour {
 public:
  std::string link;  // empty: the configured share text
  Ref<GameObject> copiedNote;
  float noteSeconds = 2.f;
  void shareText();
  static void Describe(ClassInfo<ShareNetwork>& c) {
    c.Field("link", &ShareNetwork::link);
    c.Field("copiedNote", &ShareNetwork::copiedNote);
    c.Field("noteSeconds", &ShareNetwork::noteSeconds);
    c.Operation("shareText", &ShareNetwork::shareText);
  }
};

// Pages through `Items` with a next and a previous button; exactly one item is shown.
class Customizable : public Behaviour {
 public:
  Ref<Button> Next;
  Ref<Button> Previous;
  std::vector<Ref<GameObject>> Items;
  Ref<Text> ItemName;
  int currentItem = 0;
  void Start() override;
  void NextItem(bool clicked);
  void PreviousItem(bool clicked);
  void InitializedItems();
  static void Describe(ClassInfo<Customizable>& c) {
    c.Field("Next", &Customizable::Next);
    c.Field("Previous", &Customizable::Previous);
    c.Field("Items", &Customizable::Items);
    c.Field("ItemName", &Customizable::ItemName);
    c.Field("currentItem", &Customizable::currentItem);
    c.Operation("NextItem", &Customizable::NextItem);
    c.Operation("PreviousItem", &Customizable::PreviousItem);
    c.Operation("InitializedItems", &Customizable::InitializedItems);
  }
};

// A toggle on the same object shows `Menu` when on and `Panel` when off.
class SwitchPanels : public Behaviour {
 public:
  Ref<GameObject> Menu;
  Ref<GameObject> Panel;
  void OnCreate() override;
  void OnToggleClick(bool isActive);
  static void Describe(ClassInfo<SwitchPanels>& c) {
    c.Field("Menu", &SwitchPanels::Menu);
    c.Field("Panel", &SwitchPanels::Panel);
    c.Operation("OnToggleClick", &SwitchPanels::OnToggleClick);
  }
};

// The settings panel's two switches, shown as the stored settings and written when flipped.
class SoundSettingsPanel : public Behaviour {
 public:
  Ref<Toggle> musicToggle;
  Ref<Toggle> soundsToggle;
  void OnCreate() override;
  void OnEnable() override;
  static void Describe(ClassInfo<SoundSettingsPanel>& c) {
    c.Field("musicToggle", &SoundSettingsPanel::musicToggle);
    c.Field("soundsToggle", &SoundSettingsPanel::soundsToggle);
  }
};

}  // namespace hp
