// Reads a 16-bit PCM WAV file into a clip, checking its header against its data first: a
// file from a pack or the file server may be damaged or hostile, and the mixer divides by
// the channel count and steps by the sample rate on the audio thread.
#pragma once

#include <memory>
#include <string>

#include "engine/resources/Assets.h"

namespace engine::wav {

// Nullptr, with what is wrong in `error`, for anything but a sound PCM file: RIFF/WAVE
// chunks that fit the file, a "fmt " chunk before "data", PCM format, 1 to 8 channels,
// 1 000 to 384 000 frames a second, 16 bits, a block size that matches. A partial last
// frame is dropped.
std::shared_ptr<const AudioClip> Decode(const std::string& bytes, const std::string& name, std::string& error);

}  // namespace engine::wav
