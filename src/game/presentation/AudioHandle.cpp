/*
 * Plays background music, one looping effect and overlapping one-shot effects on audio sources
 * taken from the frame driver's objects. SetCom must come before Init, which collects the sources
 * and resets the one-shot and background records. A play request checks its stored switch, picks a
 * source, loads the clip by number and notes that number, which later stops and repeat checks rely
 * on. Sources are looked up through references at each use, and missing ones are passed over.
 */
#include "game/presentation/AudioHandle.h"

#include <algorithm>
#include <array>
#include <string>

#include "engine/core/Engine.h"
#include "game/core/MainManager.h"
#include "game/core/MainMono.h"

namespace game {
namespace {

// Index 12 is our own addition: the fanfare of a finished floor.
constexpr std::array<const char*, 13> kEffects = {
    "Audio/Sound/button",     "Audio/Sound/put",     "Audio/Sound/carry",       "Audio/Sound/climb1",
    "Audio/Sound/climb2",     "Audio/Sound/earthquake", "Audio/Sound/thunder",  "Audio/Sound/hurricane",
    "Audio/Sound/meteorites", "Audio/Sound/upgrade", "Audio/Sound/environment1", "Audio/Sound/getcoin",
    "Audio/Sound/floor"};

engine::AudioSource* SourceOf(const engine::GameObjectRef& ref) {
  engine::GameObject* g = ref.Get();
  return g ? g->GetComponent<engine::AudioSource>() : nullptr;
}

int Stored(const char* key) { return engine::Engine::Get().store().GetInt(key); }

}  // namespace

void AudioHandle::Init() {
  m_listAudioNew.clear();
  if (Com) {
    audioBg = SourceOf(Com->m_auBG);
    audioFrLoop = SourceOf(Com->m_auFrontLoop);
    for (const auto& ref : Com->m_listAudio) {
      // Objects without a source are left out, so a slot here can be lower than its place in the
      // driver's list.
      if (engine::AudioSource* s = SourceOf(ref)) m_listAudioNew.emplace_back(s);
    }
  }
  // Slot i names the effect last started on one-shot source i; both lists must keep the same
  // length.
  m_listCurIndex.assign(m_listAudioNew.size(), -1);
  CurBgIndex = -1;
  ApplyVolumes();
}

void AudioHandle::ApplyVolumes() {
  // Stored percent to 0..1: 35 gives 0.35, 150 is held to 1.
  const auto volume = [](const char* key) {
    return static_cast<float>(std::clamp(engine::Engine::Get().store().GetInt(key, 100), 0, 100)) / 100.0f;
  };
  const float music = volume("MusicVolume"), sound = volume("SoundVolume");
  if (engine::AudioSource* s = audioBg.Get()) s->volume = music;
  if (engine::AudioSource* s = audioFrLoop.Get()) s->volume = sound;
  for (const auto& ref : m_listAudioNew) {
    if (engine::AudioSource* s = ref.Get()) s->volume = sound;
  }
}

std::shared_ptr<const engine::AudioClip> AudioHandle::GetAudio(int index) const {
  if (index < 0 || index >= static_cast<int>(kEffects.size())) return nullptr;
  return engine::Engine::Get().resources().LoadAudioClip(kEffects[static_cast<std::size_t>(index)]);
}

std::shared_ptr<const engine::AudioClip> AudioHandle::GetBgAudio(int index) {
  // Track 1 has never had a clip of its own.
  if (index != 0) return nullptr;
  return engine::Engine::Get().resources().LoadAudioClip("Audio/BGM/BGM");
}

void AudioHandle::PlayIndex(int index, bool loop, float pitch) {
  if (Stored("Voice") == 0) return;
  if (loop) {
    engine::AudioSource* s = audioFrLoop.Get();
    // Repeating the running loop leaves it untouched, its pitch included, so repeated calls do not
    // restart the sound.
    if (index == CurIndexLoop && s && s->isPlaying()) return;
    CurIndexLoop = index;
    if (!s) return;
    s->Stop();
    s->loop = true;
    s->clip = GetAudio(index);
    s->pitch = pitch;
    s->Play();
    return;
  }
  for (std::size_t i = 0; i < m_listAudioNew.size(); ++i) {
    engine::AudioSource* s = m_listAudioNew[i].Get();
    if (!s || s->isPlaying()) continue;
    m_listCurIndex[i] = index;
    s->Stop();
    s->loop = false;
    s->clip = GetAudio(index);
    s->pitch = pitch;
    s->Play();
    return;
  }
  // Every one-shot source is busy: the effect is dropped.
}

void AudioHandle::StopIndex(int index) {
  // The loop takes precedence: a one-shot of the same number plays on until a further call.
  if (index == CurIndexLoop) {
    if (engine::AudioSource* s = audioFrLoop.Get()) s->Stop();
    CurIndexLoop = -1;
    return;
  }
  for (std::size_t i = 0; i < m_listCurIndex.size(); ++i) {
    // One source is released per call: with effect 3 noted in slots 0 and 2, the first call stops
    // slot 0, the next slot 2.
    if (m_listCurIndex[i] != index) continue;
    if (engine::AudioSource* s = m_listAudioNew[i].Get()) s->Stop();
    m_listCurIndex[i] = -1;
    return;
  }
}

void AudioHandle::PlayBGIndex(int index) {
  // A request refused while music is off is not noted, so the same track can be asked for again
  // later.
  if (index == CurBgIndex || Stored("BgMusic") == 0) return;
  CurBgIndex = index;
  engine::AudioSource* s = audioBg.Get();
  if (!s) return;
  s->Stop();
  s->loop = true;
  s->clip = GetBgAudio(index);
  s->Play();
}

void AudioHandle::SwitchBgAudio(bool on) {
  engine::AudioSource* s = audioBg.Get();
  if (on) {
    // A source that never got a clip (music off since launch) starts track 0 only before
    // the game has started; during play it stays silent until the next launch.
    if (s && !s->clip && MainManager::HasInstance() && MainManager::Instance().GetGameStep() == GameStep::Ready) {
      // PlayBGIndex reads the stored music switch itself, so that must already be on.
      PlayBGIndex(0);
      return;
    }
    if (s) s->Play();
    return;
  }
  if (s) s->Stop();
  // Forgetting the track keeps the next PlayBGIndex of the same number from being dropped as a
  // repeat.
  CurBgIndex = -1;
}

void AudioHandle::SwitchAudioAtAll(bool on) {
  // Switching on needs no work, since PlayIndex reads the stored switch; switching off silences
  // effects but leaves the music alone.
  if (on) return;
  StopAtAll();
  if (engine::AudioSource* s = audioFrLoop.Get()) s->Stop();
  CurIndexLoop = -1;
}

void AudioHandle::StopAtAll() {
  for (std::size_t i = 0; i < m_listAudioNew.size(); ++i) {
    if (engine::AudioSource* s = m_listAudioNew[i].Get()) s->Stop();
    m_listCurIndex[i] = -1;
  }
}

}  // namespace game
