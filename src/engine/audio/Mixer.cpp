/*
 * Adds each active voice to the stereo output, blending neighbouring clip frames, and leaves its
 * position in the voice so the next call goes on from there.
 */
#include "engine/audio/Mixer.h"

#include <cmath>

namespace engine {

void MixVoices(std::vector<Voice>& voices, float* out, int frames, int outputRate) {
  for (Voice& v : voices) {
    // A clip without frames, channels or rate (one made in code past the file checks)
    // ends its voice instead of dividing by zero on the audio thread.
    const bool playable = v.clip && !v.clip->samples.empty() && v.clip->channels > 0 && v.clip->sampleRate > 0 &&
                          v.clip->samples.size() >= static_cast<std::size_t>(v.clip->channels);
    if (!v.active || !playable || outputRate <= 0) {
      // A bad output rate only skips the voice; an unplayable clip ends it.
      v.active = v.active && playable;
      continue;
    }
    const AudioClip& c = *v.clip;
    // Mono goes to both sides; channels past the second are not heard.
    const int ch = c.channels > 1 ? 2 : 1;
    const auto clipFrames = static_cast<double>(c.samples.size() / static_cast<std::size_t>(c.channels));
    // Clip frames per output frame: a 22050 Hz clip on a 44100 Hz output at pitch 1 steps by 0.5.
    const double step = static_cast<double>(c.sampleRate) / outputRate * std::fabs(v.pitch);
    constexpr float kScale = 1.0f / 32768.0f;
    auto sample = [&](std::size_t frame, int channel) {
      return static_cast<float>(c.samples[frame * static_cast<std::size_t>(c.channels) + static_cast<std::size_t>(channel)]) * kScale;
    };
    for (int i = 0; i < frames; ++i) {
      if (v.position >= clipFrames) {
        if (!v.loop) {
          v.active = false;
          break;
        }
        v.position = std::fmod(v.position, clipFrames);
      }
      const auto f0 = static_cast<std::size_t>(v.position);
      // The last frame blends into frame 0 when looping, otherwise into itself, so no read passes
      // the end.
      const std::size_t f1 = f0 + 1 < static_cast<std::size_t>(clipFrames) ? f0 + 1 : (v.loop ? 0 : f0);
      const float t = static_cast<float>(v.position - static_cast<double>(f0));
      const float l = sample(f0, 0) + (sample(f1, 0) - sample(f0, 0)) * t;
      const float r = ch == 2 ? sample(f0, 1) + (sample(f1, 1) - sample(f0, 1)) * t : l;
      out[2 * i] += l * v.volume;
      out[2 * i + 1] += r * v.volume;
      v.position += step;
    }
  }
}

}  // namespace engine
