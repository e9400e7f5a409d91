/*
 * Finds and opens the native library once, on the first call that needs it, and binds its entry
 * points by name. Every accessor goes through Instance(), whose static result is shared by the
 * whole process. A path set through SetPath therefore has to be there before that first call.
 */
#include "game/platform/QusdkLibrary.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

#include "engine/core/Log.h"
#include "engine/resources/AssetLocator.h"
#include "game/platform/SdkTypes.h"

namespace game {
namespace {

// Guards g_path, which one thread may set while another starts the first load.
std::mutex g_pathMutex;
std::string g_path;

struct Loaded {
  void* handle = nullptr;
  QusdkApi api;
};

std::vector<std::filesystem::path> Candidates() {
  const std::string file = "lib" + std::string(SdkConstance::QUSDK_LIB) + ".so";
  std::vector<std::filesystem::path> out;
  {
    std::lock_guard lock(g_pathMutex);
    if (!g_path.empty()) out.emplace_back(g_path);
  }
  // A variable that is set but empty counts as unset.
  if (const char* env = std::getenv("SKYPERCH_QUSDK"); env && *env) out.emplace_back(env);
  for (const std::filesystem::path& p : engine::AssetLocator::LibraryCandidates(file)) out.push_back(p);
  return out;
}

// The library stays loaded for the life of the process: its own threads may still call
// back into the game until the very end, so unloading it would pull code from under them.
Loaded Load() {
  Loaded loaded;
  for (const std::filesystem::path& candidate : Candidates()) {
    std::error_code ec;
    // The error_code form does not throw, and a candidate that is not there is passed over without
    // a warning.
    if (!std::filesystem::exists(candidate, ec)) continue;
    // RTLD_NOW makes unresolved symbols fail here, where the next candidate can still be tried,
    // not at a later call. RTLD_LOCAL keeps the library's symbols out of the global scope.
    loaded.handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (loaded.handle) break;
    engine::Log::Warning("qusdk: cannot load " + candidate.string() + ": " + dlerror());
  }
  if (!loaded.handle) {
    engine::Log::Info("qusdk: native library not found, its services answer with neutral values");
    return loaded;
  }
// The pointer type comes from the declaration in qusdk.h. A missing symbol costs a warning and
// stays null, while the others are still bound.
#define SKYPERCH_QUSDK_BIND(name)                                                        \
  loaded.api.name = reinterpret_cast<decltype(&::name)>(dlsym(loaded.handle, #name));   \
  if (!loaded.api.name) engine::Log::Warning("qusdk: entry point " #name " is missing");
  SKYPERCH_QUSDK_ENTRY_POINTS(SKYPERCH_QUSDK_BIND)
#undef SKYPERCH_QUSDK_BIND
  return loaded;
}

const Loaded& Instance() {
  static const Loaded loaded = Load();
  return loaded;
}

}  // namespace

void QusdkLibrary::SetPath(std::string path) {
  std::lock_guard lock(g_pathMutex);
  g_path = std::move(path);
}

const QusdkApi& QusdkLibrary::Api() { return Instance().api; }

bool QusdkLibrary::Loaded() { return Instance().handle != nullptr; }

void* QusdkLibrary::Symbol(const char* name) {
  void* handle = Instance().handle;
  // The test matters because dlsym may take a null handle as a search of the whole program.
  return handle ? dlsym(handle, name) : nullptr;
}

}  // namespace game
