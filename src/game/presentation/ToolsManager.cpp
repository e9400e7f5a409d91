/*
 * Builds the handlers that do the work and passes calls on to them, so game code needs only this
 * one service. Init creates them in a fixed order and gives most of them Com, which therefore has
 * to be set before. A forwarding call made before Init does nothing, or returns null, zero or
 * another default. Calls to static MathHandle functions and the resource loaders use no handler
 * and do not depend on Init. RemoveAtAll clears four of the handlers but keeps them all alive.
 */
#include "game/presentation/ToolsManager.h"

#include <fstream>
#include <iterator>
#include <type_traits>

#include "engine/core/Engine.h"
#include "engine/store/AtomicFile.h"
#include "game/core/GameSeams.h"
#include "game/core/CommonHandle.h"
#include "game/core/MainMono.h"
#include "game/core/LStr.h"
#include "game/core/LogMag.h"
#include "game/presentation/MathHandle.h"
#include "game/network/NetMono.h"
#include "game/network/SensitiveWordHandle.h"
#include "game/presentation/AudioHandle.h"
#include "game/presentation/CameraHandle.h"
#include "game/presentation/EffectHandle.h"
#include "game/presentation/PictureHandle.h"
#include "game/presentation/PoolHandle.h"

namespace game {

// Constructor and destructor are defined here, where the handler types are complete: the header
// only declares those types, and unique_ptr needs the full type to delete its object.
ToolsManager::ToolsManager() = default;
ToolsManager::~ToolsManager() = default;

// Com is handed over as it is now; a later SetComponent does not reach handlers already made.
// Running Init again replaces the handlers, so pointers from the getters become invalid.
void ToolsManager::Init() {
  // The order fixes where the scheduler and the camera sit in the hub's dispatch order.
  PH = std::make_unique<PictureHandle>();
  PH->SetCom(Com);
  DH = std::make_unique<DelayHandle>();
  // Only a plain pointer is handed over; DH stays the owner.
  DelayHandle::SetMain(DH.get());
  AH = std::make_unique<AudioHandle>();
  AH->SetCom(Com);
  AH->Init();
  EH = std::make_unique<EffectHandle>();
  EH->SetCom(Com);
  EH->Init();
  CaH = std::make_unique<CameraHandle>();
  CaH->SetCom(Com);
  CaH->Init();
  MH = std::make_unique<MathHandle>();
  MH->SetCom(Com);
  MH->Init();
  Str = std::make_unique<LStr>();
  Str->Init();
  SWH = std::make_unique<SensitiveWordHandle>();
  SWH->SetCom(Com);
  // The runner is looked up once here, so one given to SensitiveWordSetMono has to be set before
  // Init to reach this handler.
  SWH->SetMono(GetMono());
  SWH->Init();
  PoolH = std::make_unique<PoolHandle>();
  // Com goes in before Init, because PoolHandle::Init copies the parking object from it.
  PoolH->SetCom(Com);
  PoolH->Init();
}

NetMono* ToolsManager::GetMono() const { return mono ? mono : NetMono::Attached(); }

// Clears delays, audio, effects and camera. The pools are not touched: pooled objects stay until
// PoolHandle::RemoveAtAll is called on the pool handler itself.
void ToolsManager::RemoveAtAll() {
  if (DH) DH->RemoveAtAll();
  if (AH) AH->RemoveAtAll();
  if (EH) EH->RemoveAtAll();
  if (CaH) CaH->RemoveAtAll();
}

void ToolsManager::RemoveAtAllEffect() {
  if (EH) EH->RemoveAtAll();
}

engine::GameObject* ToolsManager::ResourcesLoad(const std::string& str) {
  return ResourcesLoad(str, {}, engine::Quaternion::Identity(), nullptr);
}

// Returns null when str has no template. The caller has to check, as GetObjPool does.
engine::GameObject* ToolsManager::ResourcesLoad(const std::string& str, engine::Vector3 pos, engine::Quaternion rota,
                                                engine::Transform* parent) {
  engine::Engine& e = engine::Engine::Get();
  const auto t = e.resources().LoadTemplate(str);
  if (!t) {
    // Logged only when nothing at all exists under the path. A resource of another kind there
    // gives null without a log line.
    if (e.resources().Find(str) == engine::ResourceKind::None) {
      LogMag::Log("MainManager __ResourcesLoad Resources load " + str + " is null");
    }
    return nullptr;
  }
  engine::GameObject& obj = e.Instantiate(*t, parent);
  // The pose is set after the object has its parent.
  obj.transform().SetPositionAndRotation(pos, rota);
  return &obj;
}

// A failed load is not logged here, unlike in ResourcesLoad.
std::shared_ptr<engine::Texture> ToolsManager::ResourcesLoadTexture(const std::string& str) {
  return engine::Engine::Get().resources().LoadTexture(str);
}

// The kind is chosen at compile time, so only the matching loader is compiled for a given T and
// the return types of the others do not matter.
template <typename T>
std::shared_ptr<const T> ToolsManager::ResourcesLoadOther(const std::string& str) {
  engine::Resources& r = engine::Engine::Get().resources();
  if constexpr (std::is_same_v<T, engine::Template>) {
    return r.LoadTemplate(str);
  } else if constexpr (std::is_same_v<T, engine::Texture>) {
    return r.LoadTexture(str);
  } else if constexpr (std::is_same_v<T, engine::Material>) {
    return r.LoadMaterial(str);
  } else if constexpr (std::is_same_v<T, engine::AudioClip>) {
    return r.LoadAudioClip(str);
  } else {
    // The last branch is meant for TextAsset alone; any other T stops the build here instead of
    // reaching LoadText.
    static_assert(std::is_same_v<T, engine::TextAsset>, "not a resource kind");
    return r.LoadText(str);
  }
}
// The template's body is visible only in this source file, so each kind used elsewhere has to be
// instantiated here. A new kind needs a branch above and a line here, or callers fail to link.
template std::shared_ptr<const engine::Template> ToolsManager::ResourcesLoadOther(const std::string&);
template std::shared_ptr<const engine::Texture> ToolsManager::ResourcesLoadOther(const std::string&);
template std::shared_ptr<const engine::Material> ToolsManager::ResourcesLoadOther(const std::string&);
template std::shared_ptr<const engine::AudioClip> ToolsManager::ResourcesLoadOther(const std::string&);
template std::shared_ptr<const engine::TextAsset> ToolsManager::ResourcesLoadOther(const std::string&);

std::shared_ptr<engine::Material> ToolsManager::ResourcesLoadMaterial(const std::string& str) {
  engine::Resources& r = engine::Engine::Get().resources();
  const auto m = r.LoadMaterial(str);
  if (!m) {
    if (r.Find(str) == engine::ResourceKind::None) {
      LogMag::Log("MainManager __ResourcesLoad Resources load " + str + " is null");
    }
    return nullptr;
  }
  // The caller gets its own copy, so setting a float or texture on it does not alter the loaded
  // resource that others share.
  return std::make_shared<engine::Material>(*m);
}

void ToolsManager::SwitchObj(engine::GameObject* obj, bool bo) {
  // Nothing is called when the object is already in the wanted state, so callers may repeat this
  // every frame.
  if (obj && obj->activeSelf() != bo) obj->SetActive(bo);
}

void ToolsManager::DestroyObj(engine::GameObject* obj) {
  // After this call obj must not be used through a plain pointer; a GameObjectRef can be tested,
  // as PoolHandle does with its parked objects.
  if (obj) engine::Engine::Get().scene().Destroy(*obj);
}

int ToolsManager::Str2Int(const std::string& str) { return MathHandle::Str2Int(str); }
float ToolsManager::Str2Float(const std::string& str) { return MathHandle::Str2Float(str); }

engine::Tween ToolsManager::NumChange(float statr, float end, float time, std::function<void(float)> action) {
  // Each call makes a float of its own, which the tween's callback keeps alive. A second NumChange
  // therefore does not disturb the value of one still running.
  auto holder = std::make_shared<float>(statr);
  numHolder_ = holder;
  return engine::Engine::Get().tweens().Number(statr, end, time, [holder, action = std::move(action)](float v) {
    *holder = v;
    // An empty action is allowed; the number then runs without telling anyone.
    if (action) action(v);
  });
}

// Rewrites the file in place with the output of Decode. As Decode is its own inverse, a second
// call with the same key restores the file. Failure to open or to write throws std::runtime_error.
void ToolsManager::EncryptFile(const std::filesystem::path& resFile) {
  // Binary mode keeps the bytes exact; text mode would translate line ends on Windows.
  std::ifstream in(resFile, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + resFile.string());
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Closed before the write, since the same path is about to be replaced and Windows can refuse
  // that while the file is open.
  in.close();
  Decode(bytes);
  std::string error;
  // The view carries its length, so zero bytes in the scrambled data do not cut the file short.
  if (!engine::AtomicFile::Write(resFile, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &error))
    throw std::runtime_error(error);
}

// Changes the caller's vector and returns that same vector. XOR undoes itself, so this both
// scrambles and restores: a byte 0x41 with key byte 0x0F becomes 0x4E, and 0x4E with 0x0F is 0x41
// again.
std::vector<std::uint8_t>& ToolsManager::Decode(std::vector<std::uint8_t>& data_bytes) {
  const std::string& key = GameSeams::Current().scrambleKey;
  // Without a key the data stays as it is; going on would compute i % 0, which is undefined.
  if (key.empty()) return data_bytes;
  for (std::size_t i = 0; i < data_bytes.size(); ++i) {
    // The key repeats over the data: with four key characters, byte 5 uses key character 1.
    data_bytes[i] ^= static_cast<std::uint8_t>(key[i % key.size()]);
  }
  return data_bytes;
}

// Goes to Com, not to the picture handler, and does nothing when no Com is set.
void ToolsManager::GetPictrue(int index, engine::GameObject* raw) {
  if (Com) Com->ReadPictrue(index, raw);
}

// Before Init there is no scheduler: the result is null and the callback is dropped without
// running. A callback that captures an object has to check that it still lives, as SkyHandle does
// with its life token.
DelayRef ToolsManager::DelayCall(float time, std::function<void()> callback) {
  return DH ? DH->DelayCall(time, std::move(callback)) : nullptr;
}
DelayRef ToolsManager::DelayCallUnScale(float time, std::function<void()> callback) {
  return DH ? DH->DelayCallUnScale(time, std::move(callback)) : nullptr;
}
void ToolsManager::RemoveDelay(const DelayRef& data) {
  if (DH) DH->RemoveDelay(data);
}
std::string ToolsManager::ShowDelayLog() { return DH ? DH->ShowDelayLog() : std::string(); }
// Clears every handler's delays at once, since they share this scheduler when they go through this
// service; audio, effects and camera keep running, unlike in RemoveAtAll.
void ToolsManager::RemoveAllDelay() {
  if (DH) DH->RemoveAtAll();
}

void ToolsManager::PlayBgAudio(int index, bool) {
  if (AH) AH->PlayBGIndex(index);
}
void ToolsManager::PlayAudio(int index, bool loop, float pitch) {
  if (AH) AH->PlayIndex(index, loop, pitch);
}
void ToolsManager::StopAudio(int index) {
  if (AH) AH->StopIndex(index);
}
void ToolsManager::StopAudtioAtAll() {
  if (AH) AH->StopAtAll();
}
void ToolsManager::SwitchBgAudio(bool bo) {
  if (AH) AH->SwitchBgAudio(bo);
}
void ToolsManager::SwitchAudioAtAll(bool bo) {
  if (AH) AH->SwitchAudioAtAll(bo);
}
std::shared_ptr<const engine::AudioClip> ToolsManager::GetAudio(int index) { return AH ? AH->GetAudio(index) : nullptr; }

// Null before Init, and cb is then not called; the same holds for the two calls below.
engine::GameObject* ToolsManager::ShowEffect(const std::string& name, engine::Vector3 pos, engine::Vector3 rota,
                                             float life, engine::Transform* parent, const ObjCallback& cb) {
  return EH ? EH->ShowEffect(name, pos, rota, life, parent, cb) : nullptr;
}
engine::GameObject* ToolsManager::ShowEffectPool(const std::string& name, engine::Vector3 pos, engine::Vector3 rota,
                                                 float life, engine::Transform* parent, const ObjCallback& cb) {
  return EH ? EH->ShowEffectPool(name, pos, rota, life, parent, cb) : nullptr;
}
engine::GameObject* ToolsManager::ShowTextEffect(const std::string& name, engine::Vector3 pos, engine::Vector3 rota,
                                                 float life, engine::Transform* parent, const std::string& text,
                                                 const ObjCallback& cb) {
  return EH ? EH->ShowTextEffect(name, pos, rota, life, parent, text, cb) : nullptr;
}
void ToolsManager::HideEffect(engine::GameObject* obj) {
  if (EH) EH->HideEffect(obj);
}
void ToolsManager::HidePoolEffect(const std::string& str) {
  if (EH) EH->HidePoolEffect(str);
}

// The object may be a re-used one, so cb or the caller has to set anything an earlier user may
// have changed; the pool itself only resets parent, active state and pose.
engine::GameObject* ToolsManager::GetObjPool(PoolType name, engine::Vector3 pos, engine::Vector3 rota,
                                             engine::Transform* parent,
                                             const std::function<void(engine::GameObject&)>& cb) {
  return PoolH ? PoolH->GetObjPool(name, pos, rota, parent, cb) : nullptr;
}
// The kind has to be the one the object was taken with. The lists are kept by kind, so a wrong one
// would offer the object to users of another kind and leave it in its own scene list.
void ToolsManager::In2Pool(PoolType name, engine::GameObject* gaObj) {
  if (PoolH) PoolH->In2Pool(name, gaObj);
}
void ToolsManager::HideAllPool(PoolType name) {
  if (PoolH) PoolH->HideAllPool(name);
}

void ToolsManager::SetCamera(engine::Vector3 pos) {
  if (CaH) CaH->SetCameraPos(pos);
}
void ToolsManager::SetCameraLocalPos(engine::Vector3 pos) {
  if (CaH) CaH->SetCameraLocalPos(pos);
}
void ToolsManager::CameraMandatoryStop() {
  if (CaH) CaH->SetMandatoryStop();
}
void ToolsManager::FixedUpdata() {
  if (CaH) CaH->FixedUpdata();
}
void ToolsManager::SetMandatoryCamera(engine::Vector3 pos) {
  if (CaH) CaH->SetMandatoryCamera(pos);
}
void ToolsManager::SetMandatoryCameraRota(engine::Vector3 rota) {
  if (CaH) CaH->SetMandatoryCameraRota(rota);
}
void ToolsManager::SetMandatoryCameraLocalPos(engine::Vector3 pos) {
  if (CaH) CaH->SetMandatoryCameraLocalPos(pos);
}
// Without a camera handler cb is dropped, so a sequence that waits for it does not go on. The
// other animated camera calls that take a cb act the same.
void ToolsManager::SetAnimCameraPos(engine::Vector3 pos, float time, std::function<void()> cb) {
  if (CaH) CaH->AnimSetToPos(pos, time, std::move(cb));
}
void ToolsManager::SetAnimCameraPosRota(engine::Vector3 pos, float time, engine::Vector3 rota, std::function<void()> cb) {
  if (CaH) CaH->AnimSetToPosRota(pos, time, rota, std::move(cb));
}
// Makes the same handler call as SetAnimCameraPosRota, so a change in AnimSetToPosRota reaches
// both.
void ToolsManager::SetAnimCameraPosRota2(engine::Vector3 pos, float time, engine::Vector3 rota,
                                         std::function<void()> cb) {
  if (CaH) CaH->AnimSetToPosRota(pos, time, rota, std::move(cb));
}
void ToolsManager::SetAnimCamera2(engine::Vector3 pos) {
  if (CaH) CaH->AnimSetToPos2(pos);
}
void ToolsManager::SetFieldOfView(float view, float time) {
  if (CaH) CaH->SetFieldOfView(view, time);
}
void ToolsManager::SetMandatoryFieldOfView(float view) {
  if (CaH) CaH->SetMandatoryFieldOfView(view);
}
// A default vector before Init cannot be told from a camera at that place; test GetCameraHandle
// when the difference matters.
engine::Vector3 ToolsManager::GetCameraPos() { return CaH ? CaH->GetCameraPos() : engine::Vector3{}; }
void ToolsManager::SetCameraDepth(float depth) {
  if (CaH) CaH->SetCameraDepth(depth);
}
void ToolsManager::SetCameraParent(engine::Transform* tran) {
  if (CaH) CaH->SetCameraParent(tran);
}
void ToolsManager::AnimSetToLocalPosRota(engine::Vector3 pos, float time, engine::Vector3 rota,
                                         std::function<void()> cb) {
  if (CaH) CaH->AnimSetToLocalPosRota(pos, time, rota, std::move(cb));
}
void ToolsManager::AnimSetToRota(engine::Vector3 rota, float time, std::function<void()> cb) {
  if (CaH) CaH->AnimSetToRota(rota, time, std::move(cb));
}
// Zero stands for no camera handler; do not divide by the result before Init.
float ToolsManager::GetFieldOfView() { return CaH ? CaH->GetFieldOfView() : 0.0f; }
void ToolsManager::ThirdPersonCameraRota(float fl) {
  // The single number becomes the x part of the turn; y and z are passed as 0.
  if (CaH) CaH->ThirdPersonCameraRota({fl, 0, 0});
}
void ToolsManager::SwitchCameraEnable(bool bo) {
  if (CaH) CaH->SwitchCameraEnable(bo);
}
void ToolsManager::SetCamProjection(bool bo) {
  if (CaH) CaH->SetCamProjection(bo);
}
void ToolsManager::SetClearFlags(engine::CameraClearFlags type) {
  if (CaH) CaH->SetClearFlags(type);
}
void ToolsManager::CameraShake(float range, float time) {
  if (CaH) CaH->CameraShake(range, time);
}
void ToolsManager::SetCamOrthographicSize(float fl) {
  if (CaH) CaH->SetCamOrthographicSize(fl);
}
void ToolsManager::AnimSetCamOrthographicSize(float fl, float time) {
  if (CaH) CaH->AnimSetCamOrthographicSize(fl, time);
}

void ToolsManager::SavePictrue(const engine::Texture& picture, const std::string& pathOrName) {
  if (PH) PH->SavePictrue(picture, pathOrName);
}
// Null before Init, so check the result before using the texture.
std::shared_ptr<engine::Texture> ToolsManager::ReadPictrue(const std::string& path, engine::Vector2 size) {
  return PH ? PH->ReadPictrue(path, size) : nullptr;
}

// Static in MathHandle, like the other geometry calls that do not test MH, so it works before
// Init.
engine::Vector3 ToolsManager::GetIntersectionXZ(engine::Vector3 a1, engine::Vector3 a2, engine::Vector3 b1,
                                                engine::Vector3 b2) {
  return MathHandle::GetIntersectionXZ(a1, a2, b1, b2);
}
engine::Vector3 ToolsManager::GetIntersectionXY(engine::Vector3 a1, engine::Vector3 a2, engine::Vector3 b1,
                                                engine::Vector3 b2) {
  return MathHandle::GetIntersectionXY(a1, a2, b1, b2);
}
engine::Vector3 ToolsManager::RotaFormCenterXY(float angle, engine::Vector3 v) { return MathHandle::RotaFormCenterXY(angle, v); }
engine::Vector2 ToolsManager::RotaFormCenterXY(float angle, engine::Vector2 v) { return MathHandle::RotaFormCenterXY(angle, v); }
engine::Vector3 ToolsManager::RotaFormCenterXZ(float angle, engine::Vector3 v) { return MathHandle::RotaFormCenterXZ(angle, v); }
// The panel conversions need the MathHandle object and give a default vector until Init has made
// it.
engine::Vector3 ToolsManager::Pos3D2Panel(engine::Vector3 w) { return MH ? MH->Pos3D2Panel(w) : engine::Vector3{}; }
engine::Vector3 ToolsManager::Pos3D2PanelLandscape(engine::Vector3 w) {
  return MH ? MH->Pos3D2PanelLandscape(w) : engine::Vector3{};
}
engine::Vector3 ToolsManager::Pos3D2PanelLandscapeWidth2248(engine::Vector3 w) {
  return MH ? MH->Pos3D2PanelLandscapeWidth2248(w) : engine::Vector3{};
}
bool ToolsManager::IsInSidePloy(const std::vector<engine::Vector2>& polygon, engine::Vector2 p) {
  return MathHandle::IsInSidePloy(polygon, p);
}
engine::Vector3 ToolsManager::rtRoundLine(engine::Vector3 axis, engine::Vector3 p, float angle) {
  return MathHandle::rtRoundLine(axis, p, angle);
}
std::string ToolsManager::DateTime2String(const DateTime& d) { return MathHandle::DateTime2String(d); }
DateTime ToolsManager::String2DateTime(const std::string& text) { return MathHandle::String2DateTime(text); }
// The answer comes only through action. Before Init it is not called at all, so a caller must not
// take silence for a clean text.
void ToolsManager::HasSensitiveWord(const std::string& str, std::function<void(bool)> action) {
  if (SWH) SWH->HasSensitiveWord(str, std::move(action));
}

engine::Vector2 ToolsManager::GetPanelReferenceResolution() {
  // Before Init the shared default from CommonHandle is used, so callers get a usable size at any
  // time.
  return MH ? MH->PanelReferenceResolution : CommonHandle::ReferenceResolution;
}

}  // namespace game
