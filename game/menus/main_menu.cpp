// The main menu and the menus' small general behaviours.
#include "game/menus/main_menu.h"

#include "game/flow/app_settings.h"
#include "game/flow/pref_keys.h"
#include "game/services/sound_settings.h"
#include "platform/core/log.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/services/web_links.h"

namespace hp {

// Turns keys, clicks and toggle changes into panel switches, scene loads, opened links and stored
// sound settings. The back key polled in MainMenuManager::Update runs Back, which lets
// CloseTopmostPanel hide one open panel and touches the exit panel only when that found none. The
// behaviours do not call one another: each works on the objects the scene wires to it and skips
// those left empty. Listeners are attached in Start or OnCreate, and SoundSettingsPanel rereads
// the stored values whenever it is enabled.
bool CloseTopmostPanel(const std::vector<Ref<GameObject>>& panels) {
  for (auto it = panels.rbegin(); it != panels.rend(); ++it)
    if (GameObject* p = it->get(); p && p->activeInHierarchy()) {
      p->SetActive(false);
      return true;
    }
  return false;
}

// ---- MainMenuManager -------------------------------------------------------------------------

void MainMenuManager::Start() {
  // A level left from its pause panel has the game stopped.
  Time::SetTimeScale(1.f);
  PreferenceStore& prefs = Prefs();
  // Without the key, story 0 is stored, not merely assumed, before the next line reads it back.
  if (!prefs.HasKey(keys::kCurrentSelectedStory)) prefs.SetInt(keys::kCurrentSelectedStory, 0);
  if (dataaa) dataaa->savedFocusIndex = prefs.GetInt(keys::kCurrentSelectedStory);
}

void MainMenuManager::Update() {
  if (Input::GetKeyDown(kBackKey)) Back();
}

void MainMenuManager::Back() {
  // One press does one thing: with a listed panel open and the exit panel shut, the first press
  // closes the former and the second opens the latter.
  if (CloseTopmostPanel(closeFirst)) return;
  if (!exitPanel) return;
  // From the panel's own state: the no button, or anything else that closed it, keeps the key
  // in step.
  const bool open = exitPanel->activeSelf();
  exitPanel->SetActive(!open);
  // exitPanelOpen() reports this flag, not the panel, so code that switches the panel must set it
  // too.
  exitPanelOpenned = !open;
}

void MainMenuManager::OnPlayGame() { SceneManager::LoadScene("StorySelection"); }
void MainMenuManager::OnYesExit() { Engine::Current().Quit(); }

void MainMenuManager::OnNoExit() {
  if (exitPanel) exitPanel->SetActive(false);
  exitPanelOpenned = false;
}

void MainMenuManager::OnPrivacy() { (void)Links().OpenURL(App().privacyPolicyUrl); }
void MainMenuManager::OnRate() { (void)Links().OpenURL(App().storeUrl); }

// ---- NextScene --------------------------------------------------------------------------------

void NextScene::Start() {
  Cursor& cursor = CursorState();
  // Lock and visibility are set as a pair, and LockCursor false also undoes a lock left by an
  // earlier screen.
  cursor.SetLockState(LockCursor ? CursorLockMode::Locked : CursorLockMode::None);
  cursor.SetVisible(!LockCursor);
}

void NextScene::Update() {
  // Input is this behaviour's own InputRow field, which hides the Input class polled by
  // MainMenuManager.
  if (!Input.Pressed()) return;
  Button* button = gameObject().GetComponent<Button>();
  // A hidden or greyed-out button is not there to be pressed, by a finger or by a key.
  if (!button || !button->enabled() || !gameObject().activeInHierarchy() || !button->interactable) return;
  button->Click();
}

// ---- ShareNetwork -----------------------------------------------------------------------------

void ShareNetwork::shareText() {
  const std::string& text = link.empty() ? App().shareText : link;
  WebLinks& links = Links();
  if (!links.Share(text)) return;
  if (links.shareCopiesToClipboard && copiedNote) {
    copiedNote->SetActive(true);
    // A second share restarts the countdown: with 2 seconds, shares at 0 and 1.5 hide the note at
    // 3.5, where the first timer would hide it at 2.
    CancelInvoke("HideNote");
    Invoke("HideNote", noteSeconds, [this] {
      if (copiedNote) copiedNote->SetActive(false);
    });
  }
}

// ---- Customizable -----------------------------------------------------------------------------

void Customizable::Start() {
  if (Next) Next->onClick.AddListener([this] { NextItem(true); });
  if (Previous) Previous->onClick.AddListener([this] { PreviousItem(true); });
  InitializedItems();
}

void Customizable::NextItem(bool) {
  if (Items.empty()) return;
  currentItem += 1;
  if (currentItem >= static_cast<int>(Items.size())) currentItem = 0;
  InitializedItems();
}

void Customizable::PreviousItem(bool) {
  if (Items.empty()) return;
  // From the first item the index becomes the item count and then steps down: with 4 items, 0 goes
  // to 4, then 3.
  if (currentItem < 1) currentItem = static_cast<int>(Items.size());
  currentItem -= 1;
  InitializedItems();
}

void Customizable::InitializedItems() {
  const int n = static_cast<int>(Items.size());
  if (n == 0) return;
  if (currentItem < 0 || currentItem >= n) {
    Log::Warning("Customizable on " + gameObject().Path() + ": currentItem " + std::to_string(currentItem) +
                 " is outside its " + std::to_string(n) + " items; clamped");
    // With 3 items, -1 becomes 0 and 7 becomes 2.
    currentItem = currentItem < 0 ? 0 : n - 1;
  }
  for (int i = 0; i < n; ++i) {
    GameObject* item = Items[static_cast<std::size_t>(i)].get();
    // An empty entry still holds its place in the paging, so landing on it shows no item and
    // leaves the old name.
    if (!item) continue;
    item->SetActive(i == currentItem);
    if (i == currentItem && ItemName) ItemName->SetText(item->name);
  }
}

// ---- SwitchPanels -----------------------------------------------------------------------------

void SwitchPanels::OnCreate() {
  if (Toggle* t = gameObject().GetComponent<Toggle>()) t->AddValueListener([this](bool on) { OnToggleClick(on); });
}

void SwitchPanels::OnToggleClick(bool isActive) {
  if (Menu) Menu->SetActive(isActive);
  if (Panel) Panel->SetActive(!isActive);
}

// ---- SoundSettingsPanel -------------------------------------------------------------------------

void SoundSettingsPanel::OnCreate() {
  if (musicToggle) musicToggle->AddValueListener([](bool on) { SoundSettings::SetMusicOn(on); });
  if (soundsToggle) soundsToggle->AddValueListener([](bool on) { SoundSettings::SetSoundsOn(on); });
}

void SoundSettingsPanel::OnEnable() {
  // Set without notifying, so that showing a stored value does not run the listeners from OnCreate
  // and write it back.
  if (musicToggle) musicToggle->SetIsOnWithoutNotify(SoundSettings::MusicOn());
  if (soundsToggle) soundsToggle->SetIsOnWithoutNotify(SoundSettings::SoundsOn());
}

HP_COMPONENT(MainMenuManager);
HP_COMPONENT(NextScene);
HP_COMPONENT(ShareNetwork);
HP_COMPONENT(Customizable);
HP_COMPONENT(SwitchPanels);
HP_COMPONENT(SoundSettingsPanel);

}  // namespace hp
