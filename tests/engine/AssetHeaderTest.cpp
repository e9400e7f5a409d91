// Damaged or hostile sound and picture files: every header field is checked against the data
// before use, the mixer survives a clip without channels, and Resources logs a bad asset and
// hands out silence or a placeholder picture instead.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/audio/Mixer.h"
#include "engine/audio/WavReader.h"
#include "engine/core/Log.h"
#include "engine/resources/Png.h"
#include "engine/resources/Resources.h"

namespace {

namespace fs = std::filesystem;

// Stores v low byte first, the order WAV files use: 22050 is 0x5622 and goes in as 0x22, 0x56. It
// overwrites in place and never grows the string, so s must already reach at + 2.
void Put16(std::string& s, std::size_t at, std::uint16_t v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>(v >> 8);
}
void Put32(std::string& s, std::size_t at, std::uint32_t v) {
  Put16(s, at, static_cast<std::uint16_t>(v & 0xFFFF));
  Put16(s, at + 2, static_cast<std::uint16_t>(v >> 16));
}

// A valid 16-bit PCM file: the fmt fields sit at 20 (format), 22 (channels), 24 (rate),
// 32 (block size), 34 (bits); the data chunk's size at 40, its samples from 44.
std::string Wav(std::uint16_t channels, std::uint32_t rate, std::size_t frames) {
  // 44 header bytes plus two per sample: 8 stereo frames take 32 bytes of samples, 76 in all.
  std::string s(44 + frames * channels * 2, '\0');
  s.replace(0, 4, "RIFF");
  // The RIFF size leaves out its own tag and size field: 68 for a file of 76 bytes.
  Put32(s, 4, static_cast<std::uint32_t>(s.size() - 8));
  s.replace(8, 8, "WAVEfmt ");
  // The fmt body is 16 bytes long, so from 20 it ends at 36, where the data chunk begins.
  Put32(s, 16, 16);
  Put16(s, 20, 1);
  Put16(s, 22, channels);
  Put32(s, 24, rate);
  Put32(s, 28, rate * channels * 2);
  Put16(s, 32, static_cast<std::uint16_t>(channels * 2));
  Put16(s, 34, 16);
  s.replace(36, 4, "data");
  Put32(s, 40, static_cast<std::uint32_t>(frames * channels * 2));
  // Sample i holds i * 100, so a decoded value tells which position it was read from.
  for (std::size_t i = 0; i < frames * channels; ++i) Put16(s, 44 + 2 * i, static_cast<std::uint16_t>(i * 100));
  return s;
}

TEST(WavReader, ChecksEveryHeaderFieldAgainstTheData) {
  struct Case {
    const char* what;
    std::string bytes;
    bool ok;
  };
  // Each damaged case but the last is this same valid stereo file with one thing changed, so a
  // refusal can only come from that change.
  auto with = [](auto change) {
    std::string s = Wav(2, 22050, 8);
    change(s);
    return s;
  };
  // The block size of 2 contradicts two 16-bit channels, which need 4. The size 0xFFFFFFF8 is
  // there for its overflow: added to the data offset 44 in 32 bits it wraps to 36, which would
  // look as if it fitted. Renaming the fmt chunk to junk makes the reader meet the data with no
  // format known.
  const Case cases[] = {
      {"valid stereo", Wav(2, 22050, 8), true},
      {"valid mono", Wav(1, 44100, 3), true},
      {"zero channels", with([](std::string& s) { Put16(s, 22, 0); }), false},
      {"nine channels", with([](std::string& s) { Put16(s, 22, 9); }), false},
      {"zero rate", with([](std::string& s) { Put32(s, 24, 0); }), false},
      {"absurd rate", with([](std::string& s) { Put32(s, 24, 0xFFFFFFFF); }), false},
      {"8 bits", with([](std::string& s) { Put16(s, 34, 8); }), false},
      {"float format", with([](std::string& s) { Put16(s, 20, 3); }), false},
      {"block size of mono", with([](std::string& s) { Put16(s, 32, 2); }), false},
      {"data longer than the file", with([](std::string& s) { Put32(s, 40, 1000); }), false},
      {"data size near 4 GiB", with([](std::string& s) { Put32(s, 40, 0xFFFFFFF8); }), false},
      {"short fmt chunk", with([](std::string& s) { Put32(s, 16, 8); }), false},
      {"data before fmt", with([](std::string& s) { s.replace(12, 4, "junk"); }), false},
      {"not RIFF", with([](std::string& s) { s[0] = 'X'; }), false},
      {"only the RIFF header", Wav(1, 8000, 0).substr(0, 12), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    const auto clip = engine::wav::Decode(c.bytes, "t", error);
    // Result and error text must agree: a clip comes with an empty error, a refusal with null and
    // a reason.
    EXPECT_EQ(clip != nullptr, c.ok) << error;
    EXPECT_EQ(error.empty(), c.ok);
  }
  std::string error;
  const auto stereo = engine::wav::Decode(Wav(2, 22050, 8), "t", error);
  ASSERT_NE(stereo, nullptr);
  EXPECT_EQ(stereo->channels, 2);
  EXPECT_EQ(stereo->sampleRate, 22050);
  // The size counts samples across both channels, 8 frames * 2. Index 3 is the second channel of
  // the second frame, hence 300.
  EXPECT_EQ(stereo->samples.size(), 16u);
  EXPECT_EQ(stereo->samples[3], 300);
}

TEST(WavReader, APartialLastFrameIsLeftOut) {
  std::string s = Wav(2, 22050, 4);
  s += std::string(3, '\x7f');  // one frame and a half more
  // The chunk now declares 19 bytes. At 4 bytes a frame that is 4 whole frames, so 8 samples are
  // kept and the 3 bytes over are dropped.
  Put32(s, 40, 4 * 4 + 3);
  // RIFF chunks start on even offsets; the padding byte after an odd-sized chunk is not counted in
  // its size.
  s += '\0';  // chunk padding
  std::string error;
  const auto clip = engine::wav::Decode(s, "t", error);
  ASSERT_NE(clip, nullptr) << error;
  EXPECT_EQ(clip->samples.size(), 8u);
}

TEST(Mixer, AClipWithoutChannelsOrRateEndsItsVoice) {
  for (const auto& [channels, rate] : {std::pair{0, 44100}, std::pair{2, 0}, std::pair{-1, 44100}}) {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->channels = channels;
    clip->sampleRate = rate;
    // Loud samples, so that anything mixed from this clip would show in the silent output buffer.
    clip->samples.assign(16, 1000);
    std::vector<engine::Voice> voices(1);
    voices[0].clip = clip;
    std::vector<float> out(64, 0.0f);
    // 32 output frames with two floats each fill the 64 floats of the buffer.
    engine::MixVoices(voices, out.data(), 32, 44100);
    EXPECT_FALSE(voices[0].active);
    EXPECT_EQ(out[0], 0.0f);
  }
}

// A valid 1x1 picture whose header then claims width x height pixels (CRC fixed up).
std::string PngClaiming(std::uint32_t width, std::uint32_t height) {
  auto t = engine::Texture::Create(1, 1);
  std::string big = engine::png::Encode(*t);
  // The width sits at 16 and the height at 20, after the 8-byte signature and the header chunk's
  // length and type. PNG numbers are stored high byte first: 8193 becomes 00 00 20 01.
  for (int i = 0; i < 4; ++i) {
    big[16 + i] = static_cast<char>((width >> (24 - 8 * i)) & 0xFF);
    big[20 + i] = static_cast<char>((height >> (24 - 8 * i)) & 0xFF);
  }
  // The checksum covers the chunk type and its 13 data bytes, offsets 12 to 28, and is stored at
  // 29. If it were left stale, a decoder could refuse the picture for its checksum and the size
  // check would go untested.
  std::uint32_t crc = 0xFFFFFFFF;
  for (std::size_t i = 12; i < 29; ++i) {
    crc ^= static_cast<std::uint8_t>(big[i]);
    // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // applied only for a set bit.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  crc ^= 0xFFFFFFFF;
  for (int i = 0; i < 4; ++i) big[29 + i] = static_cast<char>((crc >> (24 - 8 * i)) & 0xFF);
  return big;
}

TEST(Png, RefusesSizesPastTheLimitBeforeAllocating) {
  auto t = engine::Texture::Create(1, 1);
  const std::string bytes = engine::png::Encode(*t);
  // Signature (8) and header chunk (25) end at 33, the last offset PngClaiming writes being 32.
  ASSERT_GT(bytes.size(), 33u);
  std::string error;
  EXPECT_NE(engine::png::Decode(bytes, "ok", &error), nullptr) << error;
  // Past a limit it is our check that refuses ("out of range"), before any pixel buffer
  // exists; at a limit the header passes and the missing pixels are what fails.
  struct Claim {
    std::uint32_t width, height;
    bool pastALimit;
  };
  for (const Claim c : {Claim{8193, 1, true}, Claim{100000, 100000, true},
                        Claim{8192, 8192, true},   // each side within, 64 M pixels in all
                        Claim{8192, 2049, true},   // just past 16 M pixels
                        Claim{8192, 2048, false},  // exactly 16 M pixels
                        Claim{1, 8192, false}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    // Cleared for each claim, or an "out of range" left from an earlier one could satisfy the
    // search below.
    error.clear();
    // Every claim is refused, so only the error text tells which check did it.
    EXPECT_EQ(engine::png::Decode(PngClaiming(c.width, c.height), "big", &error), nullptr);
    EXPECT_EQ(error.find("out of range") != std::string::npos, c.pastALimit) << error;
  }
  // Cutting 20 bytes removes the 12-byte end chunk and reaches into the chunk before it.
  EXPECT_EQ(engine::png::Decode(bytes.substr(0, bytes.size() - 20), "cut", &error), nullptr);
  EXPECT_EQ(engine::png::Decode("", "empty", &error), nullptr);
}

TEST(Resources, ABadAssetIsLoggedAndReplaced) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("skyperch_badassets_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string mute = Wav(2, 22050, 8);
  Put16(mute, 22, 0);
  // These unnamed streams close at the end of their statement, so the files are complete before
  // Resources reads them.
  std::ofstream(dir / "Mute.wav", std::ios::binary) << mute;
  std::ofstream(dir / "Good.wav", std::ios::binary) << Wav(1, 22050, 8);
  // The signature is right and the chunks after it are not, so checking the signature alone would
  // let this through.
  std::ofstream(dir / "Broken.png", std::ios::binary) << "\x89PNG\r\n\x1a\n garbage";
  engine::LogCapture log;
  engine::Resources res({dir});
  const auto silent = res.LoadAudioClip("Mute");
  ASSERT_NE(silent, nullptr);
  EXPECT_TRUE(silent->samples.empty());
  EXPECT_TRUE(log.Contains("sound Mute.wav is damaged"));
  EXPECT_EQ(res.LoadAudioClip("Good")->samples.size(), 8u);
  const auto placeholder = res.LoadTexture("Broken");
  ASSERT_NE(placeholder, nullptr);
  EXPECT_EQ(placeholder->width, 1);
  EXPECT_TRUE(log.Contains("texture Broken.png is damaged"));
  // A missing texture gives null, unlike a damaged one, which gives the placeholder.
  EXPECT_EQ(res.LoadTexture("Missing"), nullptr);
  fs::remove_all(dir);
}

}  // namespace
