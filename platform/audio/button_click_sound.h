// ButtonClickSound: the click of a button. Placed on a button (or any control), it plays its
// clip once on its audio source each time the control is clicked. The control's click list
// calls it, in scene data (on the button "/Menu/Play", or "." in the button's own prefab):
//   "onClick": [{"target": "/Menu/Play", "component": "ButtonClickSound", "operation": "OnClick"}]
// (a pointer-click entry of an event trigger lists it the same way).
#pragma once
#include <string>

#include "platform/audio/audio_source.h"
#include "platform/scene/object.h"

namespace hp {

class ButtonClickSound : public Behaviour {
 public:
  std::string clip = "tap";
  float volume = 1.f;            // × the source's volume
  Ref<AudioSource> audioSource;  // default: the control's own, added at the first click
  // Rings the click when the press has switched the control (and its own source) off.
  Ref<AudioSource> fallbackSource;

  // Plays `clip` once beside whatever the source is playing, so that quick clicks overlap
  // rather than cut each other off.
  void OnClick();
  // The click of a press that has already happened: it sounds even if the press switched the
  // control off (a Close button that hides its own panel). A disabled clicker stays quiet.
  void PlayClick();
  void OnCreate() override;

  static void Describe(ClassInfo<ButtonClickSound>& c) {
    DescribeClipField(c, "clip", &ButtonClickSound::clip);
    c.Field("volume", &ButtonClickSound::volume);
    c.Field("audioSource", &ButtonClickSound::audioSource);
    c.Field("fallbackSource", &ButtonClickSound::fallbackSource);
    c.Operation("OnClick", &ButtonClickSound::OnClick);
  }
};

}  // namespace hp
