/*
 * Outputs no sound; it only moves the scene's audio sources on.
 */
#include "engine/audio/AudioDevice.h"

#include "engine/audio/AudioSource.h"

namespace engine {

void NullAudioDevice::Update(Scene& scene, float unscaledDeltaTime) {
  AudioSource::AdvanceAll(scene, unscaledDeltaTime);
}

}  // namespace engine
