// The sound settings: remembered, obeyed at once by every source (music by the looping ones,
// the rest by the sounds switch), and button clicks fall silent with the sounds.
#include "game/services/sound_settings.h"

#include <gtest/gtest.h>

#include "platform/audio/audio_source.h"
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

}  // namespace
}  // namespace hp::test
