// The tools service: the one place game code reaches delayed calls, sounds, effects,
// pools, the camera, screenshots, the geometry and date helpers and the bad-word check.
// It owns one handler of each kind and forwards to it; itself it loads resources by path,
// switches and destroys objects, parses numbers, animates a number and scrambles files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/core/Services.h"
#include "engine/math/Vector.h"
#include "engine/render/Camera.h"
#include "engine/resources/Assets.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/Tween.h"
#include "game/core/DelayHandle.h"
#include "game/core/DateTime.h"
#include "game/presentation/PoolType.h"

namespace game {

// Declarations are enough here because only pointers to these types are used. Code that calls a
// handler through a getter below has to include that handler's own header.
class MainMono;
class NetMono;
class PictureHandle;
class AudioHandle;
class EffectHandle;
class CameraHandle;
class MathHandle;
class LStr;
class PoolHandle;
class SensitiveWordHandle;

// Reached through Instance(), which comes from the Service base. The order of use is SetComponent,
// SensitiveWordSetMono if a certain runner is wanted, then Init, and only then the forwarding
// calls. Pointers returned by these calls can be null, both before Init and when a resource is
// missing.
class ToolsManager : public Service<ToolsManager> {
 public:

  ToolsManager();
  ~ToolsManager();

  // Com is not owned and has to outlive the calls that use it, such as GetPictrue.
  void SetComponent(MainMono* com) { Com = com; }
  void Init();
  // Passing null makes GetMono fall back to the attached runner again.
  void SensitiveWordSetMono(NetMono* m) { mono = m; }
  // The runner handed in, else the one attached last.
  NetMono* GetMono() const;
  // The handlers stay usable afterwards; no new Init is needed.
  void RemoveAtAll();
  void RemoveAtAllEffect();

  // Resources.
  engine::GameObject* ResourcesLoad(const std::string& str);
  // The object enters the scene under parent, or without a parent when that is null. DestroyObj
  // ends it.
  engine::GameObject* ResourcesLoad(const std::string& str, engine::Vector3 pos, engine::Quaternion rota,
                                    engine::Transform* parent);
  // This is the shared texture, not a copy: a change to it shows wherever it is used.
  std::shared_ptr<engine::Texture> ResourcesLoadTexture(const std::string& str);
  // Each successful call makes a new material, so keep the result instead of loading it again
  // every frame.
  std::shared_ptr<engine::Material> ResourcesLoadMaterial(const std::string& str);
  // Any other resource kind (Template, Texture, Material, AudioClip, TextAsset): the shared
  // resource at str when it is a T, nothing (and no log) otherwise.
  template <typename T>
  std::shared_ptr<const T> ResourcesLoadOther(const std::string& str);
  // Looks before it adds, so repeated calls return the component already there instead of stacking
  // a second one. Being a template used by other files, its body has to stay in the header.
  template <typename T>
  T& GetOrAddComponent(engine::GameObject& go) {
    if (T* t = go.GetComponent<T>()) return *t;
    return go.AddComponent<T>();
  }
  // Null is accepted here and in DestroyObj, so callers can pass the result of a failed load.
  void SwitchObj(engine::GameObject* obj, bool bo);
  void DestroyObj(engine::GameObject* obj);
  // Static, so text can be parsed without the service having been created.
  static int Str2Int(const std::string& str);
  static float Str2Float(const std::string& str);
  // action hears each value as the tween moves from statr to end.
  engine::Tween NumChange(float statr, float end, float time, std::function<void(float)> action);

  // Scrambling with the configured 4-character key (the seams' scrambleKey).
  void EncryptFile(const std::filesystem::path& resFile);
  // Returns its own argument by reference, so the result is valid only as long as the vector
  // passed in.
  std::vector<std::uint8_t>& Decode(std::vector<std::uint8_t>& data_bytes);
  void GetPictrue(int index, engine::GameObject* raw);

  // Delays.
  DelayRef DelayCall(float time, std::function<void()> callback);
  DelayRef DelayCallUnScale(float time, std::function<void()> callback);
  // Takes the reference that DelayCall or DelayCallUnScale returned.
  void RemoveDelay(const DelayRef& data);
  std::string ShowDelayLog();
  void RemoveAllDelay();

  // Audio.
  void PlayBgAudio(int index, bool loop = true);
  void PlayAudio(int index, bool loop = false, float pitch = 1.0f);
  void StopAudio(int index);
  void StopAudtioAtAll();
  void SwitchBgAudio(bool bo);
  void SwitchAudioAtAll(bool bo);
  std::shared_ptr<const engine::AudioClip> GetAudio(int index);

  // Effects.
  using ObjCallback = std::function<void(engine::GameObject*)>;
  engine::GameObject* ShowEffect(const std::string& name, engine::Vector3 pos, engine::Vector3 rota, float life,
                                 engine::Transform* parent = nullptr, const ObjCallback& cb = nullptr);
  // HidePoolEffect takes the effect's name, while HideEffect takes the object that was returned.
  engine::GameObject* ShowEffectPool(const std::string& name, engine::Vector3 pos, engine::Vector3 rota, float life,
                                     engine::Transform* parent = nullptr, const ObjCallback& cb = nullptr);
  engine::GameObject* ShowTextEffect(const std::string& name, engine::Vector3 pos, engine::Vector3 rota, float life,
                                     engine::Transform* parent, const std::string& text, const ObjCallback& cb = nullptr);
  void HideEffect(engine::GameObject* obj);
  void HidePoolEffect(const std::string& str);

  // Pools.
  engine::GameObject* GetObjPool(PoolType name, engine::Vector3 pos, engine::Vector3 rota,
                                 engine::Transform* parent = nullptr,
                                 const std::function<void(engine::GameObject&)>& cb = nullptr);
  // Ends the loan: the object is switched off and may go to another caller at once, so drop any
  // pointer to it.
  void In2Pool(PoolType name, engine::GameObject* gaObj);
  void HideAllPool(PoolType name);

  // Camera.
  void SetCamera(engine::Vector3 pos);
  void SetCameraLocalPos(engine::Vector3 pos);
  void CameraMandatoryStop();
  void FixedUpdata();
  void SetMandatoryCamera(engine::Vector3 pos);
  void SetMandatoryCameraRota(engine::Vector3 rota);
  void SetMandatoryCameraLocalPos(engine::Vector3 pos);
  void SetAnimCameraPos(engine::Vector3 pos, float time, std::function<void()> cb = nullptr);
  void SetAnimCameraPosRota(engine::Vector3 pos, float time, engine::Vector3 rota, std::function<void()> cb = nullptr);
  void SetAnimCameraPosRota2(engine::Vector3 pos, float time, engine::Vector3 rota, std::function<void()> cb = nullptr);
  void SetAnimCamera2(engine::Vector3 pos);
  void SetFieldOfView(float view, float time);
  void SetMandatoryFieldOfView(float view);
  engine::Vector3 GetCameraPos();
  void SetCameraDepth(float depth);
  void SetCameraParent(engine::Transform* tran);
  void AnimSetToLocalPosRota(engine::Vector3 pos, float time, engine::Vector3 rota, std::function<void()> cb = nullptr);
  void AnimSetToRota(engine::Vector3 rota, float time, std::function<void()> cb = nullptr);
  float GetFieldOfView();
  void ThirdPersonCameraRota(float fl);  // the pitch change in degrees
  void SwitchCameraEnable(bool bo);
  void SetCamProjection(bool bo);  // true: orthographic
  void SetClearFlags(engine::CameraClearFlags type);
  void CameraShake(float range, float time);
  void SetCamOrthographicSize(float fl);
  void AnimSetCamOrthographicSize(float fl, float time);

  // Screenshots.
  void SavePictrue(const engine::Texture& picture, const std::string& pathOrName);
  // size is passed on to the picture handler together with the path.
  std::shared_ptr<engine::Texture> ReadPictrue(const std::string& path, engine::Vector2 size);

  // Geometry and dates.
  engine::Vector3 GetIntersectionXZ(engine::Vector3 a1, engine::Vector3 a2, engine::Vector3 b1, engine::Vector3 b2);
  engine::Vector3 GetIntersectionXY(engine::Vector3 a1, engine::Vector3 a2, engine::Vector3 b1, engine::Vector3 b2);
  engine::Vector3 RotaFormCenterXY(float angle, engine::Vector3 v);
  engine::Vector2 RotaFormCenterXY(float angle, engine::Vector2 v);
  engine::Vector3 RotaFormCenterXZ(float angle, engine::Vector3 v);
  // Unlike the rotations above, this and the two below depend on the handler made in Init.
  engine::Vector3 Pos3D2Panel(engine::Vector3 world);
  engine::Vector3 Pos3D2PanelLandscape(engine::Vector3 world);
  engine::Vector3 Pos3D2PanelLandscapeWidth2248(engine::Vector3 world);
  bool IsInSidePloy(const std::vector<engine::Vector2>& polygon, engine::Vector2 p);
  engine::Vector3 rtRoundLine(engine::Vector3 axis, engine::Vector3 p, float angle);
  std::string DateTime2String(const DateTime& d);
  DateTime String2DateTime(const std::string& text);
  engine::Vector2 GetPanelReferenceResolution();

  // Bad words: the callback hears true when the text holds one.
  void HasSensitiveWord(const std::string& str, std::function<void(bool)> action);

  // The handlers.
  DelayHandle* GetDelayHandle() const { return DH.get(); }
  // The getters lend pointers: the service keeps ownership, and they are null until Init has run.
  AudioHandle* GetAudioHandle() const { return AH.get(); }
  EffectHandle* GetEffectHandle() const { return EH.get(); }
  CameraHandle* GetCameraHandle() const { return CaH.get(); }
  MathHandle* GetMathHandle() const { return MH.get(); }
  PoolHandle* GetPoolHandle() const { return PoolH.get(); }
  PictureHandle* GetPictureHandle() const { return PH.get(); }
  LStr* GetStr() const { return Str.get(); }
  SensitiveWordHandle* GetSensitiveWordHandle() const { return SWH.get(); }

 private:
  // Com and mono are borrowed and not deleted here; the handlers below are owned.
  MainMono* Com = nullptr;
  NetMono* mono = nullptr;
  // Declared in the order Init makes them. Members are destroyed in reverse, so PoolH goes first,
  // and DH is still there while the handlers declared after it are torn down. Keep this order when
  // adding a handler that uses the scheduler.
  std::unique_ptr<PictureHandle> PH;
  std::unique_ptr<DelayHandle> DH;
  std::unique_ptr<AudioHandle> AH;
  std::unique_ptr<EffectHandle> EH;
  std::unique_ptr<CameraHandle> CaH;
  std::unique_ptr<MathHandle> MH;
  std::unique_ptr<LStr> Str;
  std::unique_ptr<SensitiveWordHandle> SWH;
  std::unique_ptr<PoolHandle> PoolH;
  std::shared_ptr<float> numHolder_;
};

}  // namespace game
