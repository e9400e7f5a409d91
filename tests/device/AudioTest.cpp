// Audio sources keep the same bookkeeping on every device (null, and SDL's dummy driver
// under ctest), and the mixer reads clips at their rate, pitch and volume.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Engine.h"
#include "engine/resources/ComponentRegistry.h"
#ifdef SKYPERCH_HAVE_WINDOW
#include "engine/device/SdlAudioDevice.h"
#include "engine/device/SdlSession.h"
#include <SDL2/SDL.h>
#endif

#include <nlohmann/json.hpp>

namespace {

using namespace engine;

// Checks two layers of audio apart from each other: the playback clock of AudioSource and the
// sample arithmetic of MixVoices. One script of frames, RunBookkeeping, runs on the engine's
// default device and on SDL's, so both must report the same states and times. Clips are built in
// memory with one constant sample value, which makes the mixed output easy to predict: 1000
// becomes 1000 / 32768. Their length is seconds times rate, so 0.5 s at 1000 Hz is 500 samples.
std::shared_ptr<const AudioClip> Clip(float seconds, int rate = 1000, std::int16_t value = 1000) {
  auto c = std::make_shared<AudioClip>();
  c->sampleRate = rate;
  c->samples.assign(static_cast<std::size_t>(seconds * static_cast<float>(rate)), value);
  return c;
}

// Plays through a script of frames on whichever device the engine has.
void RunBookkeeping(Engine& engine) {
  AudioSource& once = engine.scene().CreateObject("Once").AddComponent<AudioSource>();
  once.clip = Clip(0.5f);
  AudioSource& looped = engine.scene().CreateObject("Loop").AddComponent<AudioSource>();
  looped.clip = Clip(0.5f);
  looped.loop = true;
  AudioSource& fast = engine.scene().CreateObject("Fast").AddComponent<AudioSource>();
  fast.clip = Clip(0.5f);
  // Pitch scales the speed of the clock, so this 0.5 s clip lasts 0.25 s.
  fast.pitch = 2;
  AudioSource& none = engine.scene().CreateObject("None").AddComponent<AudioSource>();

  once.Play();
  looped.Play();
  fast.Play();
  none.Play();
  EXPECT_FALSE(none.isPlaying()) << "no clip, nothing plays";
  for (int i = 0; i < 18; ++i) engine.StepFrame(1.0 / 60.0);  // 0.3 s
  EXPECT_TRUE(once.isPlaying());
  EXPECT_NEAR(once.time(), 0.3f, 1e-3);
  EXPECT_FALSE(fast.isPlaying()) << "twice as fast, done after 0.25 s";
  // At 0.6 s the plain source has passed its 0.5 s end and its time returns to 0, while the looped
  // one has wrapped round to 0.6 - 0.5 = 0.1 s.
  for (int i = 0; i < 18; ++i) engine.StepFrame(1.0 / 60.0);  // 0.6 s
  EXPECT_FALSE(once.isPlaying());
  EXPECT_EQ(once.time(), 0);
  EXPECT_TRUE(looped.isPlaying());
  EXPECT_NEAR(looped.time(), 0.1f, 1e-3);
  // A paused source reports that it is not playing but keeps its position: the 0.2 s frame leaves
  // it at 0.1 s.
  looped.Pause();
  engine.StepFrame(0.2);
  EXPECT_FALSE(looped.isPlaying());
  EXPECT_NEAR(looped.time(), 0.1f, 1e-3);
  // Playback resumes from the kept position, so 0.1 s more gives 0.2 s.
  looped.UnPause();
  looped.mute = true;  // muted sources still count time
  engine.StepFrame(0.1);
  EXPECT_NEAR(looped.time(), 0.2f, 1e-3);
  looped.gameObject().SetActive(false);
  EXPECT_FALSE(looped.isPlaying()) << "disabling stops";
}

TEST(AudioSourceTest, NullDeviceKeepsTheBooks) {
  Engine engine;
  RunBookkeeping(engine);
}

#ifdef SKYPERCH_HAVE_WINDOW
TEST(AudioSourceTest, SdlDeviceKeepsTheSameBooks) {
  // SDL_Init(0) starts no subsystem; it only shows that SDL itself can run. A machine without SDL
  // or an audio driver skips the test and does not fail it.
  if (SDL_Init(0) != 0) GTEST_SKIP() << SDL_GetError();
  auto session = std::make_shared<device::SdlSession>();
  auto audio = device::SdlAudioDevice::Open(session);
  if (!audio) GTEST_SKIP() << "no SDL audio driver here";
  Engine engine;
  engine.SetAudioDevice(std::move(audio));
  RunBookkeeping(engine);
  // Takes the SDL device off while the engine and the sources in its scene still exist, so the
  // device is not left to the engine's destruction.
  engine.SetAudioDevice(nullptr);
}
#endif

TEST(AudioSourceTest, PlayOnAwakeAndTemplates) {
  Engine engine;
  // The JSON names no clip, so one is assigned by hand below. Until the component belongs to an
  // object, playOnAwake has no effect, even with a clip present.
  auto c = ComponentRegistry::Instance().Create(
      "AudioSource", nlohmann::json::parse(R"({"volume":0.5,"pitch":1.5,"loop":true,"mute":false,"playOnAwake":true})"),
      engine.resources());
  ASSERT_TRUE(c);
  auto& proto = static_cast<AudioSource&>(*c);
  EXPECT_FLOAT_EQ(proto.volume, 0.5f);
  EXPECT_FLOAT_EQ(proto.pitch, 1.5f);
  EXPECT_TRUE(proto.loop);
  proto.clip = Clip(1);
  EXPECT_FALSE(proto.isPlaying()) << "a detached prototype does not play";
  GameObject& g = engine.scene().CreateObject("Music");
  // Ownership moves to the object here, and attaching is what triggers playOnAwake. From this
  // point the component is reached through the returned reference, as c is empty.
  auto& src = static_cast<AudioSource&>(g.AddComponent(std::move(c)));
  EXPECT_TRUE(src.isPlaying());
  const auto first = src.playSerial();
  // Play on a source that is already playing starts it anew, and the changed serial is what makes
  // that restart visible when isPlaying stays true.
  src.Play();
  EXPECT_NE(src.playSerial(), first);
}

TEST(MixerTest, MixesAtRatePitchAndVolume) {
  struct Case {
    const char* name;
    int clipRate;
    float pitch, volume;
    bool loop;
    int frames;             // output frames at 1000 Hz
    float expectLeft;       // of frame 0
    bool stillActive;
  };
  // Each clip holds 100 samples (0.1 s at 1000 Hz) and the output is also 1000 Hz, so a voice uses
  // up frames times pitch samples. 50 frames leave half the clip; 200 run past the end; 60 at
  // pitch 2 need 120 and run out too. The looping voice goes round two and a half times in 250
  // frames and stays active.
  const Case cases[] = {
      {"same rate", 1000, 1, 1, false, 50, 1000 / 32768.0f, true},
      {"half volume", 1000, 1, 0.5f, false, 50, 500 / 32768.0f, true},
      {"runs out", 1000, 1, 1, false, 200, 1000 / 32768.0f, false},
      {"loops on", 1000, 1, 1, true, 250, 1000 / 32768.0f, true},
      {"double pitch runs out sooner", 1000, 2, 1, false, 60, 1000 / 32768.0f, false},
  };
  for (const Case& c : cases) {
    std::vector<Voice> voices(1);
    voices[0].clip = Clip(0.1f, c.clipRate);
    voices[0].pitch = c.pitch;
    voices[0].volume = c.volume;
    voices[0].loop = c.loop;
    // Output is interleaved stereo, two floats a frame: out[0] is the left and out[1] the right of
    // frame 0.
    std::vector<float> out(static_cast<std::size_t>(c.frames) * 2, 0.0f);
    MixVoices(voices, out.data(), c.frames, 1000);
    EXPECT_NEAR(out[0], c.expectLeft, 1e-6) << c.name;
    EXPECT_FLOAT_EQ(out[0], out[1]) << c.name << ": mono goes to both sides";
    // The mixer itself clears active once a voice without loop has run out of samples.
    EXPECT_EQ(voices[0].active, c.stillActive) << c.name;
  }
}

TEST(MixerTest, SumsVoices) {
  std::vector<Voice> voices(2);
  voices[0].clip = Clip(1, 1000, 1000);
  voices[1].clip = Clip(1, 1000, 3000);
  float out[8] = {};
  MixVoices(voices, out, 4, 1000);
  // Index 6 is the left side of the fourth and last frame. Voices are added, not averaged: 1000 +
  // 3000 gives 4000.
  EXPECT_NEAR(out[6], 4000 / 32768.0f, 1e-6);
}

}  // namespace
