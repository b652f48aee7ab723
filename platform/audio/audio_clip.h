// Audio clips: the mono PCM that the mixer plays, made from the recipes in assets/sounds/.
#pragma once
#include <string>
#include <vector>

namespace hp {

// Every clip is made and mixed at this rate; the device converts if it must.
inline constexpr int kAudioSampleRate = 48000;

struct AudioClip {
  std::string name;
  int sampleRate = kAudioSampleRate;
  bool loop = false;           // made to repeat: its end runs into its start without a seam
  std::vector<float> samples;  // mono, within [-1, 1]

  double seconds() const { return static_cast<double>(samples.size()) / sampleRate; }
};

}  // namespace hp
