// Sound settings and the menus' music.
#include "game/services/sound_settings.h"

#include "game/flow/pref_keys.h"
#include "game/services/sound_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/button_click_sound.h"
#include "platform/engine/engine.h"
#include "platform/ui/widgets.h"

namespace hp {

bool SoundSettings::MusicOn() { return Prefs().GetInt(keys::kMusicOff) != 1; }
bool SoundSettings::SoundsOn() { return Prefs().GetInt(keys::kSoundsOff) != 1; }

void SoundSettings::SetMusicOn(bool on) {
  Prefs().SetInt(keys::kMusicOff, on ? 0 : 1);
  Apply();
}

void SoundSettings::SetSoundsOn(bool on) {
  Prefs().SetInt(keys::kSoundsOff, on ? 0 : 1);
  Apply();
}

void SoundSettings::Apply() {
  const bool music = MusicOn(), sounds = SoundsOn();
  for (Component* c : Engine::Current().world().FindComponents(TypeRegistry::Get<AudioSource>(), true)) {
    auto* source = static_cast<AudioSource*>(c);
    source->mute = source->loop ? !music : !sounds;
  }
}

void MenuMusic::Start() {
  SoundManager* sm = SoundManager::instance.get();
  AudioSource* music = sm ? sm->menuBG.get() : nullptr;
  if (!music) return;
  if (playMusic) {
    if (!music->isPlaying()) music->Play();
  } else if (music->isPlaying()) {
    music->FadeOut(fadeOutSeconds);
  }
}

void ClickSounds::OnCreate() {
  Scene* scene = gameObject().scene();
  // A button that hides its own panel (a Close) would silence its click as it goes: this
  // object's own source rings those.
  AudioSource* shared = gameObject().GetComponent<AudioSource>();
  if (!shared) shared = gameObject().AddComponent<AudioSource>();
  for (Component* c : gameObject().world().FindComponents(TypeRegistry::Get<Selectable>(), true)) {
    GameObject& go = c->gameObject();
    if (go.scene() != scene) continue;
    auto* click = go.GetComponent<ButtonClickSound>();
    if (!click) {
      click = go.AddComponent<ButtonClickSound>();
      click->clip = clip;
    }
    if (!click->fallbackSource) click->fallbackSource = shared;
    Ref<ButtonClickSound> ref = click;
    // A button's listeners run only for a press of a live button, which may have hidden it
    // by now; a toggle's value can also be set from code while its panel is hidden, quietly.
    if (auto* button = dynamic_cast<Button*>(c))
      button->onClick.AddListener([ref] {
        if (ref && SoundSettings::SoundsOn()) ref->PlayClick();
      });
    else if (auto* toggle = dynamic_cast<Toggle*>(c))
      toggle->AddValueListener([ref](bool) {
        if (ref && SoundSettings::SoundsOn()) ref->OnClick();
      });
  }
}

HP_COMPONENT(SoundSettings);
HP_COMPONENT(ClickSounds);
HP_COMPONENT(MenuMusic);

}  // namespace hp
