// The SDL device opens on SDL's dummy driver (no sound card needed) and its callback pulls the
// mix: a clip played on a source ends by the device's clock, not the frames'.
#include "platform/audio/sdl/sdl_audio_device.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_engine.h"

namespace hp {
namespace {
namespace fs = std::filesystem;

TEST(SdlAudioDevice, OpensOnTheDummyDriverAndPullsFromTheMixer) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  test::TempDir temp;
  fs::create_directories(temp / "sounds");
  std::ofstream(temp / "sounds" / "beep.json") << R"({"layers": [{"wave": "sine", "frequency": 880, "length": 0.05}]})";
  test::TestEngine engine(temp.path());
  LogCapture log;
  if (!audio::OpenSdlDevice(*engine)) {
    GTEST_SKIP() << "SDL could not open its dummy audio driver: "
                 << (log.lines.empty() ? std::string("no reason given") : log.lines.back().text);
  }
  AudioSystem& audio = engine->Module<AudioSystem>();
  EXPECT_STREQ(audio.device().name(), "sdl");
  engine.NewScene();
  GameObject* go = engine.world().activeScene()->CreateObject("Beep");
  AudioSource* beep = go->AddComponent<AudioSource>();
  beep->clip = "beep";
  beep->Play();
  ASSERT_TRUE(beep->isPlaying());
  // No engine frames: only the device's callback can move the clip on to its end.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (beep->isPlaying() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_FALSE(beep->isPlaying()) << "the callback did not pull";
  EXPECT_GE(audio.pulledFrames(), static_cast<std::uint64_t>(0.06 * audio.sampleRate()));
}

}  // namespace
}  // namespace hp
