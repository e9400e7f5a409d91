// The hot update's state machine: reads the version numbers of the persistent copy, the
// package and the file server, copies the package's packs when the package is newer,
// compares the server's resource list with the persistent one, downloads what differs on
// the player's word, stores the server's lists and loads "MainScene". Requests and waits
// run through the start-up controller (HotFixMono). It also owns the start-up pack loader.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/scene/Ref.h"
#include "game/core/PlatformPaths.h"
#include "game/resources/hotfix/ABHandle.h"
#include "game/resources/hotfix/HotfixResData.h"
#include "game/resources/hotfix/HotfixSingleton.h"

namespace game::hotfix {

class HotFixMono;

class HotFixManager : public HotfixSingleton<HotFixManager> {
 public:
  void Init() override;
  void UnInit() override {}

  void HotFixStart();
  void StartGame();
  void DownloadRes();

  // Places of the lists and packs on this platform; none on an unknown one.
  std::optional<std::string> GetReadStreamingBasePath() const;
  std::optional<std::string> GetReadStreamingABPath() const;
  std::optional<std::string> GetReadPersistentABPath() const;
  std::optional<std::string> GetWritePersistentABPath() const;
  std::optional<std::string> GetABReadPersistentPath() const { return GetWritePersistentABPath(); }
  // The server's pack folder ("Linux/" here).
  std::optional<std::string> FromPlatformGetPath() const;

  void ABLoadObjAsync(const std::string& nameOrPath, engine::Vector3 pos, engine::Quaternion rot,
                      engine::Transform* parent, ABHandleBase::ObjCallback callback);
  bool CheckIsLoad(const std::string& path) const;
  void SetCom2ABHandle(HotFixMono* com);
  HotFixMono& CreateMono(engine::GameObject& obj);

  ABHandle* GetABHandle() const { return ABH.get(); }
  HotFixMono* GetCom() const;

  // State, readable by the controller and by tests.
  std::string strUrlPath;
  std::string strVersionTxt;
  std::string strResInfoTxt;
  std::int32_t intStreamingVersion = 0;
  std::int32_t intPersistentVersion = 0;
  std::int32_t intServerVersion = 0;
  std::vector<HotfixResData> listServerResInfo;
  std::vector<HotfixResData> listPersistentResInfo;
  std::vector<HotfixResData> listHotFixResInfo;
  std::int64_t intHotFixSize = 0;  // bytes
  std::int32_t intHotFixComplete = 0;
  std::int32_t intGetServerResInfoError = 0;
  bool needHotFix = false;

  // The most bytes one pack may have, whatever its list says.
  static constexpr std::uint64_t kMaxPackBytes = 1ull << 30;
  // Downloads are given up (the stop panel) when, after the first seconds, the rate so far
  // says the rest would take longer than this.
  static constexpr double kPaceWarmUpSeconds = 10;
  static constexpr double kLongestDownloadSeconds = 20 * 60;

  // Share of the listed download size fetched so far (what the progress bar shows).
  float downloadedFraction() const;

  // Whether the download step is under way (a second press is ignored).
  bool downloading() const { return downloading_; }

  // Where the start-up stands, for the controller's panels. Local: reading and copying the
  // package; Network: waiting on the file server; Offered: the update panel shows the size;
  // Stopped: a step failed for good; Done: the main scene is on its way.
  enum class Phase { Idle, Local, Network, Offered, Stopped, Done };
  Phase phase() const { return phase_; }

 private:
  using Done = std::function<void(bool)>;

  void RunSequence();
  bool WorkOutPaths();
  // Step 1 and 2: the persistent and package version files.
  void ReadPersistentVersion(Done done);
  void ReadStreamingVersion(Done done);
  // Reads the version table at path into version; unreadable and unparsed (when given) are
  // the log lines of its two failures.
  void ReadVersionAt(const std::string& path, const char* unreadable, const char* unparsed,
                     std::int32_t HotFixManager::*version, Done done);
  void AfterVersions();
  // Step 3: the package's packs and lists into the persistent folder.
  void CopyStreaming2Persistent();
  void CopyStreamingLists();
  // Step 4 and 5: the server's version and list, compared with the persistent list.
  void ReadServerVersion();
  void ReadServerResInfo();
  void ReadPersistentResInfo();
  void CompareResInfo();
  // Step 6, 7 and 8.
  void DownloadPacks();
  void StoreServerLists();
  void Complete();
  // A step that cannot go on: the controller offers a retry and the way in with what is
  // installed.
  void Stop();

  // Streams a pack from a path or address into "<name>.respack.download" beside its place,
  // checks it against the listed digest and renames it into place; attempts > 1 tries again
  // (resuming a part cut off by the network) when that fails.
  void FetchPack(const std::string& from, const HotfixResData& entry, const std::string& step, int attempts,
                 std::function<void(bool)> done);
  bool StorePackFile(const HotfixResData& entry, const std::filesystem::path& temp, const std::string& step);
  static std::uint64_t PackLimit(const HotfixResData& entry);
  void ShowProgress();
  // Ends the downloads under way: their answers no longer count.
  void EndDownloads();
  // Stops the downloads when the rate so far cannot finish them in reasonable time.
  void CheckPace();
  // Drops entries with names that must not become file names, with a log line each.
  static std::vector<HotfixResData> RefuseUnsafeNames(std::vector<HotfixResData> list);

  engine::Ref<HotFixMono> Com;
  std::unique_ptr<ABHandle> ABH;
  bool downloading_ = false;
  Phase phase_ = Phase::Idle;
  std::optional<PlatformPaths> paths_;  // this run's places, set before any step reads them
  std::set<std::string> failedPacks_;   // packs of this run not stored as listed
  std::map<std::string, std::uint64_t> packBytes_;  // bytes fetched per pack, for the progress bar
  std::uint64_t progressTotal_ = 0;
  std::map<std::string, std::uint64_t> packResumedAt_;  // bytes already there when a fetch began
  std::chrono::steady_clock::time_point downloadsBegan_{};
  int downloadRun_ = 0;                 // answers of an earlier, ended run are dropped
  bool serverListTrimmed_ = false;      // the server list had refused names
  bool packageListTrimmed_ = false;     // so had the package list
  // The server's version and list texts (after the mark) as read and checked this run;
  // they, not a second download, are what gets stored.
  std::optional<std::string> serverVersionText_;
  std::optional<std::string> serverListText_;
};

}  // namespace game::hotfix
