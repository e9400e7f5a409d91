// A sound source: plays one clip at a time, once or looping, with volume, pitch and mute.
// Its bookkeeping (whether it plays, the play position) advances with real time on every
// audio device, the null one included, so headless runs see the same isPlaying and time
// as windowed ones. Disabling the source stops it; playOnAwake starts it when enabled.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/render/ActiveList.h"
#include "engine/resources/Assets.h"
#include "engine/scene/Component.h"

namespace engine {

class Scene;

class AudioSource final : public ComponentOf<AudioSource> {
 public:
  AudioSource() = default;
  ~AudioSource() override { ActiveList<AudioSource>::Remove(this); }

  std::shared_ptr<const AudioClip> clip;
  float volume = 1;
  float pitch = 1;
  bool loop = false;
  bool mute = false;  // keeps playing, silently
  bool playOnAwake = false;

  // From the start of the clip. Without a clip nothing plays.
  void Play();
  void Stop();
  void Pause();
  void UnPause();
  bool isPlaying() const { return playing_; }
  // Seconds into the clip.
  float time() const { return time_; }
  void SetTime(float seconds);
  // Grows with every Play, so a device can tell a restart from a running sound.
  std::uint64_t playSerial() const { return serial_; }

  // Moves the play position on by real seconds (times the pitch); a clip that ran out
  // stops, a looping one wraps.
  void Advance(float seconds);
  // Every enabled source of the scene; the audio devices call it once per frame.
  static void AdvanceAll(const Scene& scene, float seconds);

  void CopySettingsFrom(const AudioSource& o);
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class ActiveList<AudioSource>;
  std::size_t activeIndex_ = ActiveList<AudioSource>::kNone;
  bool playing_ = false;
  bool paused_ = false;
  float time_ = 0;
  std::uint64_t serial_ = 0;
};

}  // namespace engine
