// Sounds of the game: the background track, twelve effects by number on one-shot sources,
// one looping effect, and the stored music and sound switches.
#pragma once

#include <memory>
#include <vector>

#include "engine/resources/Assets.h"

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
  void RemoveAtAll() { SwitchAudioAtAll(false); }
  std::shared_ptr<const engine::AudioClip> GetAudio(int index) const;

  int CurBgIndex = -1;
  int CurIndexLoop = -1;
  std::vector<int> m_listCurIndex;

 private:
  MainMono* Com = nullptr;
};

}  // namespace game
