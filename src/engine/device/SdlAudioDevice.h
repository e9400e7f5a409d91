// Plays the scene's audio sources through an SDL audio device. Each frame, on the main
// thread, it advances the sources' bookkeeping exactly as the null device does, then
// hands the audio thread a copy of what plays (voices); the audio thread only mixes those.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/Mixer.h"

namespace engine::device {

class SdlSession;

class SdlAudioDevice final : public AudioDevice {
 public:
  // Nullptr (with one log line) when no audio output can be opened.
  static std::unique_ptr<SdlAudioDevice> Open(std::shared_ptr<SdlSession> session);
  ~SdlAudioDevice() override;

  void Update(Scene& scene, float unscaledDeltaTime) override;

 private:
  SdlAudioDevice() = default;
  static void Callback(void* self, std::uint8_t* stream, int bytes);

  std::shared_ptr<SdlSession> session_;
  std::uint32_t device_ = 0;
  int rate_ = 44100;
  std::vector<Voice> voices_;  // guarded by the SDL audio lock
  std::vector<float> mix_;     // the audio thread's own buffer
};

}  // namespace engine::device
