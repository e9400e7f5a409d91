/*
 * Opens packs and caches them by bare name, so that synchronous and background opens share the
 * result. OpenSync reads the file at once; OpenAsync lists the path, hands it to StartPackRequest
 * and stores the pack on arrival. RequestPack is the download behind such a request, and
 * MakeObject turns an opened pack's template into a scene object.
 */
#include "game/resources/ABHandleBase.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/http/HttpClient.h"

namespace game {
namespace {

std::string AsUrl(const std::string& path) {
  return path.find("://") == std::string::npos ? "file://" + path : path;
}

}  // namespace

// The life token stays valid, but a request under way is no longer listed, so a wanted test built
// on CheckIsLoad drops it.
void ABHandleBase::Init() {
  m_ABDic.clear();
  m_isLoadBundle.clear();
}

bool ABHandleBase::CheckIsLoad(const std::string& path) const {
  return std::find(m_isLoadBundle.begin(), m_isLoadBundle.end(), path) != m_isLoadBundle.end();
}

std::string ABHandleBase::FromPathGetName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::shared_ptr<engine::Pack> ABHandleBase::BuildPack(std::string bytes) {
  engine::Engine* e = engine::Engine::TryGet();
  std::vector<std::filesystem::path> roots;
  if (e) roots = e->resources().roots();
  return engine::Pack::FromBytes(std::move(bytes), std::move(roots));
}

void ABHandleBase::RequestPack(const std::string& path, std::function<bool(const std::string&)> isWanted,
                               PackCallback callback) {
  engine::HttpRequest request;
  request.url = AsUrl(path);
  engine::Engine::Get().http().Send(std::move(request), [path, isWanted = std::move(isWanted),
                                                         callback = std::move(callback)](const engine::HttpResponse& r) {
    if (!callback) return;
    // Asked before building, so unwanted bytes are not parsed. The callback is then skipped
    // altogether, whereas a failed download delivers null.
    if (isWanted && !isWanted(path)) return;
    std::shared_ptr<engine::Pack> pack = r.ok() && r.status < 400 ? BuildPack(r.body) : nullptr;
    if (!pack) engine::Log::Info("加载资源出错:" + path);
    callback(std::move(pack));
  });
}

std::shared_ptr<engine::Pack> ABHandleBase::OpenSync(const std::string& nameOrPath, std::string* openedPath) {
  const std::string name = FromPathGetName(nameOrPath);
  // A stored null is no hit, so a pack that was missing earlier is tried again. The key is the
  // last path part: "a/Shop" and "b/Shop" share one entry.
  if (const auto it = m_ABDic.find(name); it != m_ABDic.end() && it->second) return it->second;
  const auto folder = WritePath();
  std::shared_ptr<engine::Pack> pack;
  if (folder) {
    // No separator is added, so the folder text must already end with one.
    const std::string file = *folder + name + engine::Pack::kExtension;
    if (openedPath) *openedPath = file;
    std::vector<std::filesystem::path> roots;
    if (engine::Engine* e = engine::Engine::TryGet()) roots = e->resources().roots();
    pack = engine::Pack::FromFile(file, std::move(roots));
  }
  m_ABDic[name] = pack;
  return pack;
}

void ABHandleBase::OpenAsync(const std::string& nameOrPath,
                             std::function<void(const std::shared_ptr<engine::Pack>&)> ready,
                             std::function<void(const std::string& name, const std::string& path)> missing) {
  const std::string name = FromPathGetName(nameOrPath);
  if (const auto it = m_ABDic.find(name); it != m_ABDic.end() && it->second) {
    if (ready) ready(it->second);
    return;
  }
  const auto folder = ReadPath();
  // Neither callback runs and nothing is listed, so a later call can try again.
  if (!folder) return;
  const std::string path = *folder + name + engine::Pack::kExtension;
  // Started once per path; a failed open stays listed, so later background opens of the
  // same pack do nothing.
  if (CheckIsLoad(path)) return;
  // Listed before the request starts, because the wanted test looks here when the bytes arrive.
  m_isLoadBundle.push_back(path);
  StartPackRequest(path, [this, alive = life_.watch(), name, path, ready = std::move(ready),
                          missing = std::move(missing)](std::shared_ptr<engine::Pack> pack) {
    if (!alive) return;
    if (!pack || pack->mainAsset().empty() || !pack->FindAsset(pack->mainAsset())) {
      if (missing) missing(name, path);
      return;
    }
    // Stored before ready runs, so a load of the same pack from inside ready finds it cached.
    m_ABDic[name] = pack;
    if (ready) ready(pack);
  });
}

void ABHandleBase::ABLoadObjAsync(const std::string& nameOrPath, engine::Vector3 pos, engine::Quaternion rot,
                                  engine::Transform* parent, ObjCallback callback) {
  // The parent may be gone by the time the pack arrives.
  const engine::GameObjectRef parentRef = parent ? &parent->gameObject() : nullptr;
  // Tells a parent that has since gone from none asked for: the first drops the object, the second
  // creates it without a parent.
  const bool hadParent = parent != nullptr;
  OpenAsync(nameOrPath, [=](const std::shared_ptr<engine::Pack>& pack) {
    engine::GameObject* p = parentRef.Get();
    if (hadParent && !p) return;
    engine::GameObject* obj = MakeObject(*pack, pack->mainAsset(), pos, rot, p ? &p->transform() : nullptr);
    if (obj && callback) callback(obj);
  });
}

engine::GameObject* ABHandleBase::MakeObject(engine::Pack& pack, const std::string& assetPath, engine::Vector3 pos,
                                             engine::Quaternion rot, engine::Transform* parent) {
  const auto t = pack.resources().LoadTemplate(assetPath);
  if (!t) return nullptr;
  engine::GameObject& obj = engine::Engine::Get().Instantiate(*t, parent);
  // Placed in world space after parenting: under a parent at x = 10, a pos.x of 3 still puts the
  // object at world x = 3.
  obj.transform().SetPositionAndRotation(pos, rot);
  return &obj;
}

}  // namespace game
