// Sounds of the game: the background track, twelve effects by number played on a fixed set
// of one-shot sources, one looping effect, and the stored music ("BgMusic") and sound
// ("Voice") switches, read at every play.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/resources/Assets.h"
#include "engine/scene/Ref.h"

namespace game {

class MainMono;

class AudioHandle {
 public:
  void SetCom(MainMono* com) { Com = com; }
  void Init();

  void PlayIndex(int index, bool loop = false, float pitch = 1.0f);
  void StopIndex(int index);
  void PlayBGIndex(int index);
  void SwitchBgAudio(bool on);
  void SwitchAudioAtAll(bool on);
  void StopAtAll();
  // The stored music and sound volumes on the sources (full when never set).
  void ApplyVolumes();
  void RemoveAtAll() { SwitchAudioAtAll(false); }
  std::shared_ptr<const engine::AudioClip> GetAudio(int index) const;
  static std::shared_ptr<const engine::AudioClip> GetBgAudio(int index);

  int CurBgIndex = -1;
  int CurIndexLoop = -1;
  std::vector<int> m_listCurIndex;

  engine::AudioSource* background() const { return audioBg.Get(); }
  engine::AudioSource* loopSource() const { return audioFrLoop.Get(); }
  engine::AudioSource* oneShot(std::size_t i) const { return i < m_listAudioNew.size() ? m_listAudioNew[i].Get() : nullptr; }

 private:
  MainMono* Com = nullptr;
  engine::Ref<engine::AudioSource> audioBg;
  engine::Ref<engine::AudioSource> audioFrLoop;
  std::vector<engine::Ref<engine::AudioSource>> m_listAudioNew;
};

}  // namespace game
