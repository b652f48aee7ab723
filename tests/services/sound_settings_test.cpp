// The sound settings: remembered, obeyed at once by every source (music by the looping ones,
// the rest by the sounds switch), and button clicks fall silent with the sounds.
#include "game/services/sound_settings.h"

#include <gtest/gtest.h>

#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/button_click_sound.h"
#include "platform/ui/widgets.h"
#include "tests/support/test_engine.h"

namespace hp::test {
namespace {

TEST(SoundSettingsSwitches, MuteMusicAndSoundsApartAtOnceAndAreRemembered) {
  TestEngine engine;
  AudioSource *music = nullptr, *tap = nullptr;
  Button* button = nullptr;
  engine.BuildScene("MainMenu", [&](Scene& s) {
    GameObject* holder = s.CreateObject("Sounds");
    holder->AddComponent<SoundSettings>();
    music = s.CreateObject("Music", holder)->AddComponent<AudioSource>();
    music->clip = "menu-music";
    music->loop = true;
    tap = s.CreateObject("Tap", holder)->AddComponent<AudioSource>();
    tap->clip = "tap";
    button = s.CreateObject("Play")->AddComponent<Button>();
    s.CreateObject("Clicks")->AddComponent<ClickSounds>();
  });
  engine.Frame();
  struct Case {
    bool music, sounds;
  };
  for (Case c : {Case{false, true}, {true, false}, {false, false}, {true, true}}) {
    SoundSettings::SetMusicOn(c.music);
    SoundSettings::SetSoundsOn(c.sounds);
    EXPECT_EQ(music->mute, !c.music) << "at once, before the next frame";
    EXPECT_EQ(tap->mute, !c.sounds);
    EXPECT_EQ(engine.prefs().GetInt("Music Off"), c.music ? 0 : 1);
    EXPECT_EQ(engine.prefs().GetInt("Sounds Off"), c.sounds ? 0 : 1);
    auto* click = button->gameObject().GetComponent<ButtonClickSound>();
    ASSERT_NE(click, nullptr) << "every button gets a click";
    const int before = button->gameObject().GetComponent<AudioSource>()
                           ? button->gameObject().GetComponent<AudioSource>()->playCount()
                           : 0;
    button->Click();
    engine.Frame();
    auto* own = button->gameObject().GetComponent<AudioSource>();
    const int after = own ? own->playCount() : 0;
    EXPECT_EQ(after > before, c.sounds) << "music " << c.music << " sounds " << c.sounds;
  }
  // A fresh install has both on.
  TestEngine fresh;
  EXPECT_TRUE(SoundSettings::MusicOn());
  EXPECT_TRUE(SoundSettings::SoundsOn());
}

// A Close button hides its own panel before the click listener runs; the click still sounds, and
// is not cut off as the panel's objects go inactive. A hidden toggle set from code stays quiet.
TEST(SoundSettingsSwitches, AButtonThatHidesItsOwnPanelStillClicks) {
  TestEngine engine;
  GameObject *panel = nullptr, *clicks = nullptr;
  Button* close = nullptr;
  Toggle* toggle = nullptr;
  engine.BuildScene("MainMenu", [&](Scene& s) {
    panel = s.CreateObject("Settings Panel");
    GameObject* closeObj = s.CreateObject("Close", panel);
    close = closeObj->AddComponent<Button>();
    close->onClick.AddListener([panel] { panel->SetActive(false); });
    toggle = s.CreateObject("Music", panel)->AddComponent<Toggle>();
    clicks = s.CreateObject("Clicks");
    clicks->AddComponent<ClickSounds>();
  });
  engine.Frame();
  SoundSettings::SetSoundsOn(true);
  AudioSource* source = clicks->GetComponent<AudioSource>();
  ASSERT_NE(source, nullptr);
  const int before = source->playCount();
  close->Click();
  EXPECT_FALSE(panel->activeInHierarchy());
  EXPECT_EQ(source->playCount(), before + 1) << "the Close click sounds";
  engine.Frame();
  EXPECT_GT((*engine).Module<AudioSystem>().busyVoices(), 0) << "and rings on after the panel is gone";
  toggle->SetIsOn(!toggle->isOn);
  EXPECT_EQ(source->playCount(), before + 1) << "a hidden toggle set from code is quiet";
}

}  // namespace
}  // namespace hp::test
