// Audio sources in a running scene: play on start, silence when switched off, clips that end
// on time headless, volume, mute and fades heard in the mix, and the click sound of buttons.
#include "platform/audio/audio_source.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "platform/audio/audio_system.h"
#include "platform/audio/button_click_sound.h"
#include "platform/scene/callback_list.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_engine.h"

namespace hp {
namespace {
namespace fs = std::filesystem;

// Stands in for a UI button: a click list, as scene data fills it.
class AudioClickCaller : public Behaviour {
 public:
  // Each entry in scene data names a target, a component and an operation; Click runs them without
  // any pointer input.
  CallbackList onClick;
  void Click() { onClick.Invoke(); }
  static void Describe(ClassInfo<AudioClickCaller>& c) { c.Field("onClick", &AudioClickCaller::onClick); }
};
HP_COMPONENT(AudioClickCaller);

// Runs a real engine on a temporary folder of sound recipes. Usually a test loads its objects,
// gets hold of a source, steps frames and then checks either the list of plays, the number of busy
// voices or the recorded mix.
struct AudioScene : ::testing::Test {
  AudioScene() {
    // The engine member already exists when this body runs, so the recipes appear after the engine
    // was made and have to be looked up later, at load or at play.
    for (const char* sub : {"scenes", "prefabs", "levels", "sounds"}) fs::create_directories(temp / sub);
    // 480 Hz fits a 1 s loop and a 1/60 s frame a whole number of times: steady levels per frame.
    Write("sounds/hum.json", R"({"peak": 0.5, "loop": true, "length": 1,
        "layers": [{"wave": "sine", "frequency": 480, "envelope": {"attack": 0, "release": 0}}]})");
    Write("sounds/beep.json", R"({"layers": [{"wave": "sine", "frequency": 880, "length": 0.1}]})");
    Write("sounds/click.json", R"({"layers": [{"wave": "triangle", "frequency": 1500, "length": 0.02}]})");
  }
  void Write(const std::string& rel, const std::string& text) { std::ofstream(temp / rel) << text; }
  // Takes the inside of the objects list, without its brackets. Load issues count as failures
  // here, so a test that wants them calls LoadNow itself.
  void Load(const std::string& objects) {
    Write("scenes/Test.json", "{\"objects\": [" + objects + "]}");
    auto issues = engine->scenes().LoadNow("Test");
    for (auto& i : issues) ADD_FAILURE() << i.ToString();
  }
  // The path must lead to an object with an AudioSource; inactive objects are found as well.
  AudioSource& Source(const std::string& path) {
    GameObject* go = engine.world().FindPath(path);
    EXPECT_TRUE(go) << path;
    return *go->GetComponent<AudioSource>();
  }
  AudioSystem& audio() { return engine->Module<AudioSystem>(); }
  // Listens to the mix from now on.
  HeadlessAudioDevice& Listen() {
    auto device = std::make_unique<HeadlessAudioDevice>(audio(), true);
    // Taken before the move, because the audio system owns the device from then on and the local
    // pointer is empty.
    HeadlessAudioDevice& raw = *device;
    audio().AttachDevice(std::move(device));
    return raw;
  }
  // The level of the last frame's mix.
  static double LastFrameRms(const HeadlessAudioDevice& d) {
    // 800 stereo pairs are one frame of 1/60 s, so 1600 values at most; a shorter recording is
    // used whole.
    const std::size_t n = std::min<std::size_t>(d.recorded.size(), 800 * 2);
    double sum = 0;
    for (std::size_t i = d.recorded.size() - n; i < d.recorded.size(); ++i) sum += d.recorded[i] * d.recorded[i];
    // Without any recording the level is 0, which also avoids dividing by zero.
    return n ? std::sqrt(sum / static_cast<double>(n)) : 0.0;
  }

  // Declared before the engine, so the folder is there when the engine starts and is still there
  // while the engine is destroyed.
  test::TempDir temp;
  test::TestEngine engine{temp.path()};
};

TEST_F(AudioScene, PlayOnStartPlaysWhenTheSourceComesToLifeAndSwitchingOffSilencesIt) {
  Load(R"({"name": "Music", "components": [{"type": "AudioSource", "clip": "hum", "loop": true, "playOnStart": true}]},
          {"name": "Held", "components": [{"type": "AudioSource", "clip": "beep", "playOnStart": true, "enabled": false}]},
          {"name": "Later", "active": false, "components": [{"type": "AudioSource", "clip": "beep", "playOnStart": true}]},
          {"name": "Plain", "components": [{"type": "AudioSource", "clip": "beep"}]})");
  // Of the four only Music starts: Held is disabled, Later is inactive and Plain does not ask for
  // it.
  ASSERT_EQ(audio().plays().size(), 1u);
  EXPECT_EQ(audio().plays()[0].clip, "hum");
  EXPECT_EQ(audio().plays()[0].object, "/Music");
  EXPECT_TRUE(audio().plays()[0].loop);
  // 90 frames are 1.5 s, half as long again as the clip of 1 s.
  engine.Frame(90);
  EXPECT_TRUE(Source("/Music").isPlaying()) << "a loop goes on past its length";

  engine.world().FindPath("/Later")->SetActive(true);
  EXPECT_EQ(audio().plays().back().object, "/Later");

  engine.world().FindPath("/Music")->SetActive(false);
  EXPECT_FALSE(Source("/Music").isPlaying());
  // Two frames are short enough that the beep of /Later, about 0.11 s long, is still sounding when
  // the voices are counted.
  engine.Frame(2);
  EXPECT_EQ(audio().busyVoices(), 1);  // the beep of /Later; the loop is gone
  engine.world().FindPath("/Music")->SetActive(true);
  EXPECT_TRUE(Source("/Music").isPlaying());
  // Once at load and once on being switched back on: playOnStart applies again each time the
  // source comes to life here.
  EXPECT_EQ(Source("/Music").playCount(), 2);
  EXPECT_EQ(Source("/Held").playCount(), 0);
  EXPECT_EQ(Source("/Plain").playCount(), 0);
}

TEST_F(AudioScene, ASwitchedOffSourceDoesNotPlay) {
  Load(R"({"name": "Off", "active": false, "components": [{"type": "AudioSource", "clip": "beep"}]},
          {"name": "Disabled", "components": [{"type": "AudioSource", "clip": "beep", "enabled": false}]})");
  // Has to exist before the calls to Play, whose warning it records.
  LogCapture log;
  Source("/Off").Play();
  Source("/Disabled").Play();
  EXPECT_TRUE(audio().plays().empty());
  EXPECT_EQ(Source("/Off").playCount(), 0);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "/Disabled: Play: the audio source is switched off"));
}

TEST_F(AudioScene, AClipEndsOnTimeHeadlessAndPlayStartsItOver) {
  Load(R"({"name": "Beep", "components": [{"type": "AudioSource", "clip": "beep"}]})");
  AudioSource& beep = Source("/Beep");
  beep.Play();
  engine.Frame(5);  // 0.083 s of a 0.11 s clip
  EXPECT_TRUE(beep.isPlaying());
  beep.Play();  // from the start again: one voice, not two
  // Ten frames, 0.167 s, since the first Play: without the restart the clip would be over by now.
  engine.Frame(5);
  EXPECT_TRUE(beep.isPlaying());
  EXPECT_EQ(audio().busyVoices(), 1);
  // Seven frames since the restart make 0.117 s, just past the end of the clip.
  engine.Frame(2);
  EXPECT_FALSE(beep.isPlaying());
  EXPECT_EQ(audio().busyVoices(), 0);
  EXPECT_EQ(beep.playCount(), 2);
}

TEST_F(AudioScene, VolumeMuteAndPitchAreHeardWhilePlaying) {
  Load(R"({"name": "Music", "components": [{"type": "AudioSource", "clip": "hum", "loop": true}]})");
  // Attached before Play, so the recording holds the sound from its beginning.
  HeadlessAudioDevice& ears = Listen();
  AudioSource& music = Source("/Music");
  music.Play();
  engine.Frame(2);
  const double full = LastFrameRms(ears);
  // The RMS of a sine is its peak divided by the square root of 2, here 0.5 / 1.414 = 0.354.
  EXPECT_NEAR(full, 0.5 / std::sqrt(2.0), 0.01);
  music.volume = 0.5f;
  // Two frames after each change, of which LastFrameRms measures only the second, leave a frame
  // for the change to take hold.
  engine.Frame(2);
  EXPECT_NEAR(LastFrameRms(ears), full * 0.5, 0.01);
  music.mute = true;
  engine.Frame(2);
  EXPECT_LT(LastFrameRms(ears), 1e-4);
  EXPECT_TRUE(music.isPlaying()) << "a muted source keeps its place";
  music.mute = false;
  music.pitch = 2.f;
  engine.Frame(2);
  // At double pitch the 480 Hz tone becomes 960 Hz, 16 whole waves a frame, so the level does not
  // move. The volume is still 0.5, hence half of full.
  EXPECT_NEAR(LastFrameRms(ears), full * 0.5, 0.01);
}

TEST_F(AudioScene, AFadeOutEndsStoppedWithTheVolumePutBack) {
  Load(R"({"name": "Music", "components": [{"type": "AudioSource", "clip": "hum", "loop": true, "volume": 0.8}]})");
  HeadlessAudioDevice& ears = Listen();
  AudioSource& music = Source("/Music");
  // Called by name, the way scene data reaches an operation.
  CallOperation(*engine.world().FindPath("/Music"), "AudioSource", "FadeIn", 0.5f);
  // 15 of the 30 frames of the fade, so half of 0.8. The tolerance of 0.03 is about one frame's
  // step, 0.8 / 30 = 0.027.
  engine.Frame(15);
  EXPECT_NEAR(music.volume, 0.4f, 0.03f);
  engine.Frame(20);
  EXPECT_FLOAT_EQ(music.volume, 0.8f);
  const double full = LastFrameRms(ears);
  // Guards the comparison below: with silence as the reference, half of it would match silence
  // too.
  EXPECT_GT(full, 0.2);

  CallOperation(*engine.world().FindPath("/Music"), "AudioSource", "FadeOut", 1.f);
  engine.Frame(30);
  EXPECT_NEAR(music.volume, 0.4f, 0.03f);
  EXPECT_NEAR(LastFrameRms(ears), full * 0.5, 0.03);
  // 61 frames in all, one more than the 60 of the fade.
  engine.Frame(31);
  EXPECT_FALSE(music.isPlaying());
  EXPECT_FLOAT_EQ(music.volume, 0.8f);
  // One more frame, so the measured stretch lies wholly after the stop.
  engine.Frame(1);
  EXPECT_LT(LastFrameRms(ears), 1e-6);

  // Changing one's mind halfway: the fade-in goes back up to the full volume.
  music.Play();
  music.FadeOut(1.f);
  engine.Frame(30);
  music.FadeIn(0.25f);
  // Twice the 15 frames the fade-in needs. The target is 0.8, the volume before the fade-out, not
  // the 0.4 or so at which it was interrupted.
  engine.Frame(30);
  EXPECT_TRUE(music.isPlaying());
  EXPECT_FLOAT_EQ(music.volume, 0.8f);
}

TEST_F(AudioScene, AButtonClickPlaysItsClipOnceBesideWhatItsSourcePlays) {
  // Three cases: a button whose own source is busy with a loop, one without any AudioSource or
  // clip, and one that is disabled although it points at a working source.
  Load(R"({"name": "Play Button", "components": [
              {"type": "AudioSource", "clip": "hum", "loop": true, "playOnStart": true},
              {"type": "ButtonClickSound", "clip": "click", "volume": 0.5},
              {"type": "AudioClickCaller", "onClick": [{"target": "/Play Button", "component": "ButtonClickSound", "operation": "OnClick"}]}]},
          {"name": "Bare Button", "components": [
              {"type": "ButtonClickSound"},
              {"type": "AudioClickCaller", "onClick": [{"target": "/Bare Button", "component": "ButtonClickSound", "operation": "OnClick"}]}]},
          {"name": "Quiet Button", "components": [
              {"type": "ButtonClickSound", "enabled": false, "audioSource": "/Play Button"},
              {"type": "AudioClickCaller", "onClick": [{"target": "/Quiet Button", "component": "ButtonClickSound", "operation": "OnClick"}]}]})");
  // The shipped tap is the default click; this scene's assets have none, so give it one.
  Write("sounds/tap.json", R"({"layers": [{"wave": "sine", "frequency": 1000, "length": 0.02}]})");
  auto click = [this](const std::string& path) {
    engine.world().FindPath(path)->GetComponent<AudioClickCaller>()->Click();
  };
  // The loop started at load is already in the list, so the clicks are counted from here.
  const std::size_t before = audio().plays().size();
  click("/Play Button");
  click("/Play Button");
  ASSERT_EQ(audio().plays().size(), before + 2);
  const SoundPlay& p = audio().plays().back();
  EXPECT_EQ(p.clip, "click");
  EXPECT_EQ(p.object, "/Play Button");
  EXPECT_TRUE(p.oneShot);
  EXPECT_FALSE(p.loop);
  EXPECT_FLOAT_EQ(p.volume, 0.5f);
  AudioSource& own = Source("/Play Button");
  EXPECT_EQ(own.lastPlayedClip(), "click");
  // The loop and two clicks, with no frame between them to let the first one end.
  EXPECT_EQ(audio().busyVoices(), 3) << "quick clicks overlap, the loop goes on";
  // Four frames, 0.067 s, outlast the 0.02 s clicks but not the loop.
  engine.Frame(4);
  EXPECT_TRUE(own.isPlaying());
  EXPECT_EQ(audio().busyVoices(), 1);

  click("/Bare Button");
  EXPECT_EQ(audio().plays().back().clip, "tap");
  // The scene gave this button no AudioSource, so the one found here was added for the click.
  EXPECT_TRUE(engine.world().FindPath("/Bare Button")->GetComponent<AudioSource>());

  const std::size_t count = audio().plays().size();
  click("/Quiet Button");
  EXPECT_EQ(audio().plays().size(), count);
}

// Stands in for a sound card: someone is listening as the game runs.
class AudioListeningDevice : public AudioDevice {
 public:
  // Only the name is overridden; the rest is what AudioDevice does by itself. Nothing is recorded,
  // as the test looks at which clips are made and not at the mix.
  const char* name() const override { return "listening"; }
};

TEST_F(AudioScene, WithSomeoneListeningClipsAreMadeAsTheSceneLoadsNotAtTheirFirstPlay) {
  // Both engines load this same text, so the attached device is what sets the two results apart.
  const char* scene = R"({"name": "Music", "components": [{"type": "AudioSource", "clip": "hum", "loop": true}]},
      {"name": "Button", "components": [{"type": "ButtonClickSound", "clip": "click"}]})";
  Load(scene);
  EXPECT_FALSE(audio().clips().IsMade("hum")) << "headless, nothing is made before it is played";
  Source("/Music").Play();
  EXPECT_TRUE(audio().clips().IsMade("hum"));

  test::TestEngine listened{temp.path()};
  // Must come before LoadNow, as the load is the moment at which clips are made for a listener.
  listened->Module<AudioSystem>().AttachDevice(std::make_unique<AudioListeningDevice>());
  Write("scenes/Test.json", std::string("{\"objects\": [") + scene + "]}");
  ASSERT_TRUE(listened->scenes().LoadNow("Test").empty());
  EXPECT_TRUE(listened->Module<AudioSystem>().clips().IsMade("hum"));
  EXPECT_TRUE(listened->Module<AudioSystem>().clips().IsMade("click"));
  // beep has a recipe but the scene does not name it, so making clips early is limited to what the
  // scene uses.
  EXPECT_FALSE(listened->Module<AudioSystem>().clips().IsMade("beep"));
}

TEST_F(AudioScene, ASoundWithoutARecipeIsAnErrorWhereItIsNamed) {
  Write("scenes/Typo.json", R"({"objects": [
      {"name": "A", "components": [{"type": "AudioSource", "clip": "beeep"}]},
      {"name": "B", "components": [{"type": "ButtonClickSound", "clip": "../sounds/beep"}]}]})");
  // Both objects are reported from one load. The first clip is a proper name without a recipe; the
  // second is a path, refused as a name even though it would lead to the existing beep recipe.
  std::vector<LoadIssue> issues = engine->scenes().LoadNow("Typo");
  ASSERT_EQ(issues.size(), 2u);
  EXPECT_EQ(issues[0].ToString(),
            "scenes/Typo.json: /A: AudioSource.clip: no sound \"beeep\": there is no recipe sounds/beeep.json");
  EXPECT_EQ(issues[1].field, "ButtonClickSound.clip");
  EXPECT_NE(issues[1].message.find("not a clip name"), std::string::npos);
}

}  // namespace
}  // namespace hp
