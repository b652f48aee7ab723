// The player's sound settings (music on/off, other sounds on/off), remembered in the preference
// store and obeyed at once: looping sources (the menus' music, a level's ambience) follow the
// music switch, every other source (clicks, taps, answers) the sounds switch. `SoundSettings`
// sits on the persistent sound holder and keeps every source of the loaded scenes in step;
// `MenuMusic` in a scene says whether the menus' music plays there.
#pragma once

#include <string>

#include "platform/audio/audio_source.h"
#include "platform/scene/object.h"

namespace hp {

class SoundSettings : public Behaviour {
 public:
  static bool MusicOn();
  static bool SoundsOn();
  // Written at once and applied to every source in the world.
  static void SetMusicOn(bool on);
  static void SetSoundsOn(bool on);
  // Mutes or unmutes every audio source of the world by the two switches.
  static void Apply();

  void LateUpdate() override { Apply(); }
  static void Describe(ClassInfo<SoundSettings>&) {}
};

// Starts the menus' music (SoundManager.menuBG) when its scene starts, or fades it out when
// `playMusic` is false (the level has its own ambience). A playing music goes on unbroken from
// one menu to the next.
class MenuMusic : public Behaviour {
 public:
  bool playMusic = true;
  float fadeOutSeconds = 0.8f;
  void Start() override;
  static void Describe(ClassInfo<MenuMusic>& c) {
    c.Field("playMusic", &MenuMusic::playMusic);
    c.Field("fadeOutSeconds", &MenuMusic::fadeOutSeconds);
  }
};

// Gives every button and toggle of its scene a click: a ButtonClickSound (with `clip`) where the
// control has none, played on each click while the sounds are on.
class ClickSounds : public Behaviour {
 public:
  std::string clip = "tap";
  void OnCreate() override;
  static void Describe(ClassInfo<ClickSounds>& c) { DescribeClipField(c, "clip", &ClickSounds::clip); }
};

}  // namespace hp
