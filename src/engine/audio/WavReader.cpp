/*
 * Walks the chunks of a WAV file held in memory, takes the channel count and rate from the format
 * chunk, and returns the clip at the first data chunk. Chunks with other ids are skipped. Every
 * refusal goes through Fail, which sets the error text and gives the null result.
 */
#include "engine/audio/WavReader.h"

#include <cstdint>

namespace engine::wav {
namespace {

constexpr int kMaxChannels = 8;
constexpr std::uint32_t kMinRate = 1'000;
constexpr std::uint32_t kMaxRate = 384'000;
constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// Low byte first: 0x34 0x12 reads as 0x1234. The unsigned casts keep a byte above 0x7F from
// spreading its sign into the high bits. The caller makes sure that both bytes exist.
std::uint16_t Read16(const std::string& b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) | (static_cast<std::uint8_t>(b[at + 1]) << 8));
}
std::uint32_t Read32(const std::string& b, std::size_t at) {
  return static_cast<std::uint32_t>(Read16(b, at)) | (static_cast<std::uint32_t>(Read16(b, at + 2)) << 16);
}

std::shared_ptr<const AudioClip> Fail(std::string& error, const char* why) {
  error = why;
  return nullptr;
}

}  // namespace

std::shared_ptr<const AudioClip> Decode(const std::string& bytes, const std::string& name, std::string& error) {
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
    return Fail(error, "not a RIFF/WAVE file");
  auto clip = std::make_shared<AudioClip>();
  clip->name = name;
  bool haveFormat = false;
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const std::string id = bytes.substr(at, 4);
    const std::uint64_t size = Read32(bytes, at + 4);
    const std::size_t body = at + 8;
    // The loop condition keeps body within the file, so this subtraction cannot wrap below zero.
    if (size > bytes.size() - body) return Fail(error, "a chunk runs past the end of the file");
    if (id == "fmt ") {
      if (size < 16) return Fail(error, "the format chunk is too short");
      const std::uint16_t format = Read16(bytes, body);
      const std::uint16_t channels = Read16(bytes, body + 2);
      const std::uint32_t rate = Read32(bytes, body + 4);
      const std::uint16_t blockAlign = Read16(bytes, body + 12);
      const std::uint16_t bits = Read16(bytes, body + 14);
      if (format != kFormatPcm && format != kFormatExtensible) return Fail(error, "not PCM");
      if (channels < 1 || channels > kMaxChannels) return Fail(error, "the channel count is not 1 to 8");
      if (rate < kMinRate || rate > kMaxRate) return Fail(error, "the sample rate is out of range");
      if (bits != 16) return Fail(error, "not 16 bits per sample");
      if (blockAlign != channels * 2) return Fail(error, "the block size does not match the channels");
      clip->channels = channels;
      clip->sampleRate = static_cast<int>(rate);
      haveFormat = true;
    } else if (id == "data") {
      if (!haveFormat) return Fail(error, "the data chunk comes before the format chunk");
      // A stray byte or a partial last frame is left out.
      const std::uint64_t frameBytes = 2u * static_cast<unsigned>(clip->channels);
      // For stereo a frame is 4 bytes: 11 bytes of data hold 2 whole frames, 8 bytes, so 4
      // samples.
      clip->samples.resize(static_cast<std::size_t>(size / frameBytes * frameBytes / 2));
      for (std::size_t i = 0; i < clip->samples.size(); ++i)
        clip->samples[i] = static_cast<std::int16_t>(Read16(bytes, body + 2 * i));
      return clip;
    }
    // An odd-sized chunk is followed by a pad byte: size 5 moves on by 6. This may land one past
    // the end, which the loop condition catches.
    at = body + static_cast<std::size_t>(size) + (size & 1);
  }
  return Fail(error, haveFormat ? "there is no data chunk" : "there is no format chunk");
}

}  // namespace engine::wav
