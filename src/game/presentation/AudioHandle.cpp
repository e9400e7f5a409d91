#include "game/presentation/AudioHandle.h"

#include <array>
#include <string>

#include "engine/core/Engine.h"
#include "game/core/MainMono.h"

namespace game {
namespace {

constexpr std::array<const char*, 12> kEffects = {
    "Audio/Sound/button",     "Audio/Sound/put",     "Audio/Sound/carry",    "Audio/Sound/climb1",
    "Audio/Sound/climb2",     "Audio/Sound/earthquake", "Audio/Sound/thunder", "Audio/Sound/hurricane",
    "Audio/Sound/meteorites", "Audio/Sound/upgrade", "Audio/Sound/environment1", "Audio/Sound/getcoin"};

}  // namespace

void AudioHandle::Init() {
  m_listCurIndex.assign(Com ? Com->m_listAudio.size() : 0, -1);
  CurBgIndex = -1;
}

std::shared_ptr<const engine::AudioClip> AudioHandle::GetAudio(int index) const {
  if (index < 0 || index >= static_cast<int>(kEffects.size())) return nullptr;
  return engine::Engine::Get().resources().LoadAudioClip(kEffects[static_cast<std::size_t>(index)]);
}

void AudioHandle::PlayIndex(int index, bool loop, float) {
  if (engine::Engine::Get().store().GetInt("Voice") == 0) return;
  if (loop) {
    CurIndexLoop = index;
    return;
  }
  for (std::size_t i = 0; i < m_listCurIndex.size(); ++i) {
    if (m_listCurIndex[i] == -1) {
      m_listCurIndex[i] = index;
      return;
    }
  }
  if (!m_listCurIndex.empty()) m_listCurIndex[0] = index;
}

void AudioHandle::StopIndex(int index) {
  if (CurIndexLoop == index) CurIndexLoop = -1;
  for (int& i : m_listCurIndex) {
    if (i == index) i = -1;
  }
}

void AudioHandle::PlayBGIndex(int index) {
  if (engine::Engine::Get().store().GetInt("BgMusic") == 0) return;
  CurBgIndex = index;
}

void AudioHandle::SwitchBgAudio(bool on) {
  if (!on) CurBgIndex = -1;
}

void AudioHandle::SwitchAudioAtAll(bool on) {
  if (!on) StopAtAll();
}

void AudioHandle::StopAtAll() {
  CurIndexLoop = -1;
  for (int& i : m_listCurIndex) i = -1;
}

}  // namespace game
