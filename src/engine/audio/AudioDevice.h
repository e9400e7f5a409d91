// The seam for sound output: called once per frame to mix what the audio sources play.
// Every device advances the sources' bookkeeping the same way; the null device outputs
// nothing.
#pragma once

namespace engine {

class Scene;

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual void Update(Scene& scene, float unscaledDeltaTime) = 0;
};

class NullAudioDevice final : public AudioDevice {
 public:
  void Update(Scene& scene, float unscaledDeltaTime) override;
};

}  // namespace engine
