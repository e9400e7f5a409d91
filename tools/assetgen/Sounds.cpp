/*
 * Builds each sound as float samples in memory, then stores it as a PCM file. WriteSounds pairs a
 * builder with each file name. A builder takes a silent buffer from Make, adds Tone and Knock
 * layers or fills it with noise, and finishes with Normalize, so layer amplitudes only matter
 * relative to each other. One-shot effects then get Fade, while the loops leave it out because it
 * would put a dip at the seam. Noise seeds are fixed, so a builder gives the same noise on each
 * run.
 */
#include "Sounds.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Noise.h"

namespace assetgen {
namespace {

// Used both to generate samples and in the WAV header, so pitch and length stay right if it
// changes.
constexpr int kRate = 22050;
constexpr float kTau = 6.2831853f;

using Buffer = std::vector<float>;

// The length rounds down: 0.09 s gives 1984 samples, not 1984.5. The zero fill matters because the
// layers are added with +=.
Buffer Make(float seconds) { return Buffer(static_cast<std::size_t>(seconds * kRate), 0.0f); }
float T(std::size_t i) { return static_cast<float>(i) / kRate; }

// Deterministic white noise.
struct Rng {
  std::uint32_t s;
  float Next() {
    // Unsigned arithmetic wraps at 32 bits, which this generator relies on.
    s = s * 1664525u + 1013904223u;
    // Only the top 24 bits are used, which a float holds exactly. The result runs from -1 up to
    // just below 1, and a shifted value of 2^23 gives 0.
    return static_cast<float>(s >> 8) / static_cast<float>(1u << 24) * 2 - 1;
  }
};

// One-pole low-pass; `cutoff` in Hz.
void LowPass(Buffer& b, float cutoff) {
  // The share of the distance to the input covered per sample: about 0.03 at 120 Hz and 0.63 at
  // 3500 Hz.
  const float a = 1 - std::exp(-kTau * cutoff / kRate);
  float y = 0;
  // y carries the filter state and is written back in place, so a second call filters the already
  // filtered signal and cuts more steeply.
  for (float& v : b) v = y += a * (v - y);
}

// Scales the largest absolute sample to peak. A silent buffer is left alone, which avoids dividing
// by zero.
void Normalize(Buffer& b, float peak) {
  float m = 0;
  for (float v : b) m = std::fmax(m, std::fabs(v));
  if (m > 0) {
    for (float& v : b) v *= peak / m;
  }
}

// Short fades at both ends so nothing clicks.
void Fade(Buffer& b, float in = 0.003f, float out = 0.01f) {
  // The default 0.003 s becomes 66 samples. A zero-length fade skips its loop, so the division by
  // ni or no never sees zero.
  const auto ni = static_cast<std::size_t>(in * kRate), no = static_cast<std::size_t>(out * kRate);
  for (std::size_t i = 0; i < ni && i < b.size(); ++i) b[i] *= static_cast<float>(i) / static_cast<float>(ni);
  for (std::size_t i = 0; i < no && i < b.size(); ++i) b[b.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(no);
}

// A decaying sine partial with a pitch glide, added at `start` seconds.
void Tone(Buffer& b, float start, float length, float f0, float f1, float amp, float decay) {
  // Phase is summed sample by sample because the frequency moves. Using sin(kTau * f * t) would
  // glide twice as far: 1500 to 300 Hz would pass zero and end at -900.
  float phase = 0;
  const auto s0 = static_cast<std::size_t>(start * kRate);
  const auto n = static_cast<std::size_t>(length * kRate);
  // Whatever would run past the end of b is dropped.
  for (std::size_t i = 0; i < n && s0 + i < b.size(); ++i) {
    const float t = T(i);
    const float f = f0 + (f1 - f0) * (t / length);
    phase += kTau * f / kRate;
    // A 4 ms linear rise, about 88 samples, so a partial that starts mid-buffer doesn't click.
    const float attack = std::fmin(1.0f, t / 0.004f);
    b[s0 + i] += std::sin(phase) * amp * attack * std::exp(-t * decay);
  }
}

// A soft thud or knock: filtered noise with a fast decay.
void Knock(Buffer& b, float start, float length, float cutoff, float amp, float decay, std::uint32_t seed) {
  // The noise gets its own buffer so the filters below don't touch layers already in b.
  Buffer n = Make(length);
  Rng r{seed};
  for (std::size_t i = 0; i < n.size(); ++i) n[i] = r.Next() * std::exp(-T(i) * decay);
  LowPass(n, cutoff);
  LowPass(n, cutoff);
  const auto s0 = static_cast<std::size_t>(start * kRate);
  // amp is applied after filtering, which has already lowered the level, so it is not the
  // resulting peak.
  for (std::size_t i = 0; i < n.size() && s0 + i < b.size(); ++i) b[s0 + i] += n[i] * amp;
}

bool WriteWav(const std::filesystem::path& file, const Buffer& b) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  // Both helpers write the value's bytes in host order. WAV fields are little-endian, so this
  // relies on a little-endian machine.
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  const auto bytes = static_cast<std::uint32_t>(b.size() * 2);
  out.write("RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for the
  // data header make 36.
  u32(36 + bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  // Format 1 is PCM, and the next field is one channel. Byte rate and block size below follow from
  // 2 bytes per sample.
  u16(1);
  u16(1);
  u32(kRate);
  u32(kRate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(bytes);
  for (float v : b) {
    // Clamping comes before scaling, so the result stays within -32767 to 32767 and fits 16 bits.
    const auto s = static_cast<std::int16_t>(std::lround(std::fmax(-1.0f, std::fmin(1.0f, v)) * 32767));
    u16(static_cast<std::uint16_t>(s));
  }
  return static_cast<bool>(out);
}

Buffer Button() {
  Buffer b = Make(0.09f);
  Tone(b, 0, 0.09f, 1050, 760, 0.8f, 55);
  Tone(b, 0, 0.05f, 2100, 1500, 0.2f, 90);
  Normalize(b, 0.6f);
  Fade(b);
  return b;
}

Buffer Put() {
  Buffer b = Make(0.22f);
  Tone(b, 0, 0.22f, 190, 120, 0.9f, 22);
  Knock(b, 0, 0.12f, 1400, 0.7f, 40, 3);
  Normalize(b, 0.7f);
  Fade(b);
  return b;
}

Buffer Carry() {
  Buffer b = Make(0.12f);
  Tone(b, 0, 0.12f, 880, 820, 0.6f, 45);
  Tone(b, 0, 0.08f, 2350, 2200, 0.25f, 70);
  Knock(b, 0, 0.05f, 3000, 0.3f, 80, 5);
  Normalize(b, 0.55f);
  Fade(b);
  return b;
}

// Footsteps on stairs as a seamless loop: `steps` soft knocks evenly spaced.
Buffer Climb(float loopLength, int steps, float pitch, std::uint32_t seed) {
  Buffer b = Make(loopLength);
  for (int i = 0; i < steps; ++i) {
    // With a 0.6 s loop and two steps, the knocks start at 0 and 0.3 s. The last ends at 0.39 s,
    // leaving quiet before the loop point.
    const float at = loopLength * static_cast<float>(i) / static_cast<float>(steps);
    // Odd steps are softer, and each step has its own seed so the two feet don't sound identical.
    Knock(b, at, 0.09f, 900 * pitch, i % 2 ? 0.8f : 1.0f, 45, seed + static_cast<std::uint32_t>(i));
    Tone(b, at, 0.08f, 150 * pitch, 110 * pitch, 0.5f, 45);
  }
  Normalize(b, 0.5f);
  return b;
}

Buffer Earthquake() {
  Buffer b = Make(2.6f);
  Rng r{7};
  for (std::size_t i = 0; i < b.size(); ++i) {
    const float t = T(i);
    const float swell = Smooth(0, 0.4f, t) * (1 - Smooth(1.8f, 2.6f, t));
    // Stays between 0.2 and 1, so the rumble wavers but doesn't cut out.
    const float wobble = 0.6f + 0.4f * std::sin(kTau * 3.1f * t) * std::sin(kTau * 0.7f * t);
    b[i] = r.Next() * swell * wobble;
  }
  LowPass(b, 120);
  LowPass(b, 160);
  Tone(b, 0, 2.6f, 42, 36, 0.08f, 0.9f);
  Normalize(b, 0.85f);
  Fade(b, 0.01f, 0.05f);
  return b;
}

Buffer Thunder() {
  Buffer b = Make(2.8f);
  Buffer crack = Make(2.8f);
  Rng r{11};
  for (std::size_t i = 0; i < b.size(); ++i) {
    const float t = T(i);
    // Crack and rumble draw in turn from one generator, so changing the order or number of draws
    // alters both.
    crack[i] = r.Next() * std::exp(-t * 9) * 0.9f;
    const float roll = std::exp(-t * 1.3f) * (0.7f + 0.3f * std::sin(kTau * 1.7f * t + 1));
    b[i] = r.Next() * roll * Smooth(0, 0.08f, t);
  }
  LowPass(crack, 2500);
  LowPass(b, 220);
  LowPass(b, 300);
  // The rumble is lifted because two low filters have taken away much of its level.
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = b[i] * 2.2f + crack[i];
  Normalize(b, 0.85f);
  Fade(b, 0.002f, 0.08f);
  return b;
}

Buffer Hurricane() {
  Buffer b = Make(3.2f);
  Rng r{13};
  float band = 0, low = 0;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const float t = T(i);
    // A moving band of noise: the howl rises and falls.
    const float centre = 500 + 350 * std::sin(kTau * 0.45f * t) + 150 * std::sin(kTau * 1.3f * t);
    // Worked out again for each sample because the centre moves between 0 and 1000 Hz, which
    // LowPass with its single cutoff can't follow.
    const float a = 1 - std::exp(-kTau * centre / kRate);
    low += a * (r.Next() - low);
    // band is low filtered once more, so low - band removes the slow part and leaves a band around
    // the centre.
    band += a * (low - band);
    const float swell = Smooth(0, 0.6f, t) * (1 - Smooth(2.4f, 3.2f, t));
    b[i] = (low - band) * swell * (0.6f + 0.4f * std::sin(kTau * 0.8f * t));
  }
  Normalize(b, 0.8f);
  Fade(b, 0.01f, 0.05f);
  return b;
}

Buffer Meteorites() {
  Buffer b = Make(2.2f);
  Tone(b, 0, 1.2f, 1500, 300, 0.35f, 0.6f);  // the falling whistle
  // Starts 0.05 s before the whistle ends, so the impact covers its cutoff.
  Knock(b, 1.15f, 1.0f, 400, 1.6f, 4, 17);   // the impact
  Tone(b, 1.15f, 1.0f, 70, 40, 0.9f, 3.5f);
  Normalize(b, 0.85f);
  Fade(b, 0.01f, 0.05f);
  return b;
}

// A bright rising arpeggio, C E G C.
Buffer Upgrade() {
  Buffer b = Make(0.75f);
  const float notes[4] = {523.25f, 659.25f, 783.99f, 1046.5f};
  for (int i = 0; i < 4; ++i) {
    const float at = 0.08f * static_cast<float>(i);
    // Each note lasts until the end of the buffer, so the four build into a chord.
    Tone(b, at, 0.75f - at, notes[i], notes[i], 0.5f, 6);
    Tone(b, at, 0.4f, notes[i] * 2, notes[i] * 2, 0.12f, 12);
  }
  Normalize(b, 0.6f);
  Fade(b, 0.003f, 0.05f);
  return b;
}

Buffer GetCoin() {
  Buffer b = Make(0.4f);
  Tone(b, 0, 0.08f, 1318.5f, 1318.5f, 0.5f, 20);
  Tone(b, 0.06f, 0.34f, 1975.5f, 1975.5f, 0.6f, 9);
  Tone(b, 0.06f, 0.34f, 3951, 3951, 0.1f, 14);
  Normalize(b, 0.55f);
  Fade(b, 0.002f, 0.04f);
  return b;
}

// A floor finished: a short fanfare, G C E then a held high C over a warm fifth.
Buffer FloorDone() {
  Buffer b = Make(1.1f);
  const float notes[4] = {392.0f, 523.25f, 659.25f, 1046.5f};
  const float at[4] = {0.0f, 0.11f, 0.22f, 0.33f};
  for (int i = 0; i < 4; ++i) {
    const float len = i == 3 ? 0.75f : 0.14f;
    Tone(b, at[i], len, notes[i], notes[i], 0.5f, i == 3 ? 4 : 14);
    Tone(b, at[i], len, notes[i] * 2, notes[i] * 2, 0.1f, 16);
  }
  Tone(b, 0.33f, 0.75f, 523.25f, 523.25f, 0.22f, 4);
  Tone(b, 0.33f, 0.75f, 783.99f, 783.99f, 0.18f, 4);
  Normalize(b, 0.6f);
  Fade(b, 0.003f, 0.12f);
  return b;
}

// A breeze with a few distant chirps, as a seamless loop.
Buffer Environment() {
  const float len = 4.0f;
  Buffer b = Make(len);
  Rng r{19};
  for (std::size_t i = 0; i < b.size(); ++i) {
    const float t = T(i);
    // The two sines make one and two whole cycles in len, so the noise level at the end meets the
    // level at the start.
    b[i] = r.Next() * (0.5f + 0.3f * std::sin(kTau * t / len) + 0.2f * std::sin(kTau * 2 * t / len + 1));
  }
  LowPass(b, 500);
  LowPass(b, 700);
  for (float at : {0.6f, 0.75f, 2.3f, 2.42f, 3.3f}) Tone(b, at, 0.12f, 3200, 4200, 0.04f, 20);
  Normalize(b, 0.35f);
  return b;
}

// The background track: a slow pad under a soft pentatonic melody, four chords of four
// seconds, looping without a seam (note tails wrap round to the start).
Buffer Music() {
  const float beat = 0.5f;
  const float len = 32 * beat * 2;  // 32 s
  Buffer b = Make(len);
  const auto n = b.size();
  auto add = [&](float start, float length, float freq, float amp, float attack, float release, float bright) {
    const auto s0 = static_cast<std::size_t>(start * kRate);
    // The release comes on top of length, so a note sounds for longer than its nominal duration.
    const auto total = static_cast<std::size_t>((length + release) * kRate);
    for (std::size_t i = 0; i < total; ++i) {
      const float t = T(i);
      float env = std::fmin(1.0f, t / attack);
      // Falls to exp(-4), about 2%, by the end of the release.
      if (t > length) env *= std::exp(-(t - length) * 4.0f / release);
      const float ph = kTau * freq * t;
      const float v = std::sin(ph) + bright * 0.35f * std::sin(2 * ph) + bright * 0.12f * std::sin(3 * ph);
      // The last chord starts at 28 s and sounds for 5.5 s, so its final 1.5 s lands at the start
      // of the buffer.
      b[(s0 + i) % n] += v * amp * env;
    }
  };
  // C major, A minor, F major, G major: root, third and fifth in a low-mid voicing.
  const float chords[4][3] = {{261.63f, 329.63f, 392.00f}, {220.00f, 261.63f, 329.63f},
                              {174.61f, 220.00f, 261.63f}, {196.00f, 246.94f, 293.66f}};
  const float chordLen = len / 8;
  for (int c = 0; c < 8; ++c) {
    // The 1.5 s release overlaps the next chord's 1.2 s attack, giving a crossfade.
    for (int k = 0; k < 3; ++k) add(static_cast<float>(c) * chordLen, chordLen, chords[c % 4][k] * 0.5f, 0.10f, 1.2f, 1.5f, 0.2f);
    add(static_cast<float>(c) * chordLen, chordLen, chords[c % 4][0] * 0.25f, 0.12f, 0.6f, 1.0f, 0.0f);
  }
  // Melody: pentatonic notes chosen by a fixed pattern, plucked softly.
  const float scale[7] = {523.25f, 587.33f, 659.25f, 783.99f, 880.00f, 1046.5f, 1174.7f};
  // Indexes into scale, one entry per beat; -1 is a rest.
  const int pattern[32] = {2, -1, 3, 4, -1, 3, 2, -1, 0, -1, 2, 1, -1, -1, 0, -1,
                           4, -1, 5, 4, -1, 3, 2, -1, 3, -1, 1, 2, -1, -1, -1, -1};
  for (int rep = 0; rep < 2; ++rep) {
    for (int i = 0; i < 32; ++i) {
      if (pattern[i] < 0) continue;
      const float at = (static_cast<float>(rep * 32 + i)) * beat;
      // The second pass raises every eighth step by one scale note: entries 2, 0, 4, 3 become 3,
      // 1, 5, 4. A 6 at such a step would read past scale.
      add(at, 0.05f, scale[pattern[i] + (rep == 1 && i % 8 == 0 ? 1 : 0)] * 0.5f, 0.09f, 0.01f, 1.6f, 0.5f);
    }
  }
  LowPass(b, 3500);
  Normalize(b, 0.45f);
  return b;
}

}  // namespace

bool WriteSounds(const std::filesystem::path& root) {
  const auto sound = root / "Audio" / "Sound";
  bool ok = true;
  // &= still evaluates its right side after a failure, so one bad file doesn't stop the rest from
  // being written.
  ok &= WriteWav(sound / "button.wav", Button());
  ok &= WriteWav(sound / "put.wav", Put());
  ok &= WriteWav(sound / "carry.wav", Carry());
  ok &= WriteWav(sound / "climb1.wav", Climb(0.6f, 2, 1.0f, 23));
  ok &= WriteWav(sound / "climb2.wav", Climb(0.4f, 2, 1.2f, 29));
  ok &= WriteWav(sound / "earthquake.wav", Earthquake());
  ok &= WriteWav(sound / "thunder.wav", Thunder());
  ok &= WriteWav(sound / "hurricane.wav", Hurricane());
  ok &= WriteWav(sound / "meteorites.wav", Meteorites());
  ok &= WriteWav(sound / "upgrade.wav", Upgrade());
  ok &= WriteWav(sound / "environment1.wav", Environment());
  ok &= WriteWav(sound / "getcoin.wav", GetCoin());
  ok &= WriteWav(sound / "floor.wav", FloorDone());
  ok &= WriteWav(root / "Audio" / "BGM" / "BGM.wav", Music());
  return ok;
}

}  // namespace assetgen
