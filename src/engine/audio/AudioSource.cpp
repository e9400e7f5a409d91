/*
 * Keeps each source's play state: enabling puts a source in the list that AdvanceAll walks, and
 * Advance moves its time on and stops or wraps it at the clip's end. Playing and paused are never
 * both set.
 */
#include "engine/audio/AudioSource.h"

#include <cmath>

#include "engine/scene/GameObject.h"

namespace engine {
namespace {
std::uint64_t g_nextSerial = 1;
}

void AudioSource::CopySettingsFrom(const AudioSource& o) {
  clip = o.clip;
  volume = o.volume;
  pitch = o.pitch;
  loop = o.loop;
  mute = o.mute;
  playOnAwake = o.playOnAwake;
}

void AudioSource::OnEnable() {
  ActiveList<AudioSource>::Add(this);
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
  Stop();
  ActiveList<AudioSource>::Remove(this);
}

void AudioSource::Play() {
  time_ = 0;
  paused_ = false;
  playing_ = clip && !clip->samples.empty();
  // Taken even when the clip is empty; serials start at 1, so 0 means Play was never called.
  serial_ = g_nextSerial++;
}

void AudioSource::Stop() {
  playing_ = false;
  paused_ = false;
  time_ = 0;
}

void AudioSource::Pause() {
  if (!playing_) return;
  playing_ = false;
  paused_ = true;
}

void AudioSource::UnPause() {
  if (!paused_) return;
  paused_ = false;
  playing_ = true;
}

void AudioSource::SetTime(float seconds) {
  const float len = clip ? clip->length() : 0;
  time_ = seconds < 0 ? 0 : (len > 0 && seconds > len ? len : seconds);
}

void AudioSource::Advance(float seconds) {
  if (!playing_) return;
  const float len = clip ? clip->length() : 0;
  if (len <= 0) {
    Stop();
    return;
  }
  // A negative pitch also runs forwards: -2 over 0.5 s adds 1 s.
  time_ += seconds * std::fabs(pitch);
  if (time_ < len) return;
  if (loop) {
    // Keeps the overshoot: 2.5 s in a 2 s clip goes on at 0.5 s.
    time_ = std::fmod(time_, len);
  } else {
    Stop();
  }
}

void AudioSource::AdvanceAll(const Scene& scene, float seconds) {
  for (AudioSource* s : ActiveList<AudioSource>::All()) {
    if (s->gameObject().scene() == &scene) s->Advance(seconds);
  }
}

}  // namespace engine
