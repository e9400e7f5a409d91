// Sounds and pictures: any bytes as a WAV file (a clip that passes is mixed, as the audio
// thread would) and as a PNG file.
#include <string>
#include <vector>

#include "FuzzTargets.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/WavReader.h"
#include "engine/resources/Png.h"

namespace fuzz {

int Wav(const std::uint8_t* data, std::size_t size) {
  Quiet();
  std::string error;
  auto clip = engine::wav::Decode(std::string(reinterpret_cast<const char*>(data), size), "fuzz", error);
  if (!clip) return 0;
  std::vector<engine::Voice> voices(2);
  voices[0].clip = clip;
  voices[1].clip = clip;
  voices[1].loop = true;
  voices[1].pitch = 3.5f;
  std::vector<float> out(2 * 256);
  for (int i = 0; i < 4; ++i) engine::MixVoices(voices, out.data(), 256, 44100);
  return 0;
}

int Png(const std::uint8_t* data, std::size_t size) {
  Quiet();
  std::string error;
  auto t = engine::png::Decode(std::string(reinterpret_cast<const char*>(data), size), "fuzz", &error);
  if (t && t->rgba.size() != static_cast<std::size_t>(t->width) * static_cast<std::size_t>(t->height) * 4) __builtin_trap();
  return 0;
}

}  // namespace fuzz
