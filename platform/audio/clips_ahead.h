// Clips made ahead of their first use, on a worker thread: the game's window opens and the first
// scene is read while a long clip (the menu music) is synthesised, rather than one after the
// other on the main thread. Every ClipLibrary of the same assets and rate takes a clip made
// ahead instead of making it again; one that is still being made is waited for.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace hp {

// Starts making those of `clips` that have a recipe under `assetsDir` and are not made or being
// made yet; returns at once. The work ends before the program does (waited for at exit).
void MakeClipsAhead(const std::filesystem::path& assetsDir, const std::vector<std::string>& clips,
                    int sampleRate = kAudioSampleRate);

// How many audio systems have a real-time device (someone listening as the game runs). Only
// then are the clips a background scene load names made ahead: without one (tests, the sim)
// clips are made at their first play, as before.
void CountRealTimeAudio(int change);

}  // namespace hp
