// Mixes playing voices into a stereo float buffer: each voice reads its clip at its own
// rate times its pitch (linear interpolation), scaled by its volume. Device-free; the SDL
// audio device runs it on its callback thread over voices copied from the sources.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/resources/Assets.h"

namespace engine {

struct Voice {
  std::shared_ptr<const AudioClip> clip;
  double position = 0;  // in clip frames
  float volume = 1;
  float pitch = 1;
  bool loop = false;
  bool active = true;
  std::uint64_t owner = 0;   // which source it plays for
  std::uint64_t serial = 0;  // the source's play serial it started from
};

// Adds into out (frames x 2 floats, interleaved left/right); finished voices turn
// inactive.
void MixVoices(std::vector<Voice>& voices, float* out, int frames, int outputRate);

}  // namespace engine
