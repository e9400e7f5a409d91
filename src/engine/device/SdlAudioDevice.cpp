#include "engine/device/SdlAudioDevice.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

namespace engine::device {

namespace {

// Whether any sound output could exist: a sound server's socket or an ALSA playback
// device. Without one, SDL's ALSA probe only fills the terminal with its own errors.
bool SoundOutputLikely() {
#ifdef __EMSCRIPTEN__
  return true;  // a browser always has Web Audio (it starts on the first touch)
#endif
  if (std::getenv("SDL_AUDIODRIVER") || std::getenv("PULSE_SERVER")) return true;
  if (const char* run = std::getenv("XDG_RUNTIME_DIR")) {
    const std::filesystem::path dir = run;
    std::error_code ec;
    if (std::filesystem::exists(dir / "pulse" / "native", ec) || std::filesystem::exists(dir / "pipewire-0", ec)) return true;
  }
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("pcmC", 0) == 0 && name.back() == 'p') return true;
  }
  return false;
}

}  // namespace

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::Open(std::shared_ptr<SdlSession> session) {
  if (!SoundOutputLikely()) {
    Log::Warning("no audio device found, running silent");
    return nullptr;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warning(std::string("no audio device (") + SDL_GetError() + "), running silent");
    return nullptr;
  }
  std::unique_ptr<SdlAudioDevice> d(new SdlAudioDevice());
  d->session_ = std::move(session);
  SDL_AudioSpec want{};
  want.freq = 44100;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &SdlAudioDevice::Callback;
  // The raw pointer stays valid when the unique_ptr is returned, since a move leaves the heap
  // object where it is.
  want.userdata = d.get();
  SDL_AudioSpec have{};
  d->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (d->device_ == 0) {
    Log::Warning(std::string("no audio device (") + SDL_GetError() + "), running silent");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  d->rate_ = have.freq;
  d->mix_.resize(static_cast<std::size_t>(have.samples) * 2);
  // SDL opens devices paused, so the callback first runs after this call; the rate and the mix
  // buffer must be set before it.
  SDL_PauseAudioDevice(d->device_, 0);
  return d;
}

SdlAudioDevice::~SdlAudioDevice() {
  // Closing the device ends the callback before the voices and buffer it reads are destroyed.
  if (device_) SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::Callback(void* self, std::uint8_t* stream, int bytes) {
  auto* d = static_cast<SdlAudioDevice*>(self);
  // A stereo float frame takes 8 bytes, so 8192 bytes make 1024 frames.
  const int frames = bytes / static_cast<int>(2 * sizeof(float));
  if (d->mix_.size() < static_cast<std::size_t>(frames) * 2) d->mix_.resize(static_cast<std::size_t>(frames) * 2);
  std::fill(d->mix_.begin(), d->mix_.begin() + frames * 2, 0.0f);
  MixVoices(d->voices_, d->mix_.data(), frames, d->rate_);
  auto* out = reinterpret_cast<float*>(stream);
  for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(d->mix_[static_cast<std::size_t>(i)], -1.0f, 1.0f);
}

void SdlAudioDevice::Update(Scene& scene, float dt) {
  AudioSource::AdvanceAll(scene, dt);
  SDL_LockAudioDevice(device_);
  // Keep voices whose source still plays the same start; drop the rest.
  std::vector<Voice> next;
  for (AudioSource* s : ActiveList<AudioSource>::All()) {
    if (s->gameObject().scene() != &scene || !s->isPlaying() || !s->clip) continue;
    // The address serves only as an identity; the play serial tells a restart of the same source
    // from the start already being mixed.
    const auto owner = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(s));
    auto it = std::find_if(voices_.begin(), voices_.end(),
                           [&](const Voice& v) { return v.owner == owner && v.serial == s->playSerial(); });
    Voice v;
    if (it != voices_.end() && it->clip == s->clip) {
      // Copying the old voice keeps the mixer's own position, so playback runs on without jumping
      // to the source's clock.
      v = *it;
    } else {
      v.clip = s->clip;
      v.owner = owner;
      v.serial = s->playSerial();
      // Seconds become clip samples: 0.5 s into a 44100 Hz clip starts at 22050.
      v.position = static_cast<double>(s->time()) * s->clip->sampleRate;
    }
    v.loop = s->loop;
    v.pitch = s->pitch;
    v.volume = s->mute ? 0.0f : std::clamp(s->volume, 0.0f, 1.0f);
    // A voice that ran out while the source still counts plays again only if it loops.
    if (!v.active && !v.loop) continue;
    v.active = true;
    next.push_back(std::move(v));
  }
  voices_.swap(next);
  SDL_UnlockAudioDevice(device_);
  // Clips released here, on the main thread, not in the callback.
  next.clear();
}

}  // namespace engine::device
