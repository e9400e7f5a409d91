#include "game/resources/hotfix/HotFixManager.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/resources/Pack.h"
#include "game/core/GameSeams.h"
#include "game/network/NetworkConfig.h"
#include "engine/store/AtomicFile.h"
#include "game/resources/MD5Manager.h"
#include "game/core/PlatformPaths.h"
#include "game/resources/hotfix/HotFixMono.h"

namespace game::hotfix {
namespace {

void Info(const std::string& text) { engine::Log::Info(text); }
void Error(const std::string& text) { engine::Log::Error(text); }
const char* TrueFalse(bool b) { return b ? "True" : "False"; }

// Ignores letter case, so "AB12" matches "ab12". The cast to unsigned char is needed because
// tolower is undefined for negative char values.
bool SameDigest(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

void HotFixManager::Init() {
  // The seams' file server, else the network configuration's; a missing trailing "/" is added.
  const std::string& serverUrl = GameSeams::Current().hotFixServerUrl;
  strUrlPath = serverUrl.empty() ? NetworkConfig::Current().fileServerBase : serverUrl;
  if (strUrlPath.empty() || strUrlPath.back() != '/') strUrlPath += '/';
  strVersionTxt = "Version.txt";
  strResInfoTxt = "ResInfoJson.txt";
  ABH = std::make_unique<ABHandle>();
  ABH->Init();
}

HotFixMono* HotFixManager::GetCom() const { return Com.Get(); }

void HotFixManager::SetCom2ABHandle(HotFixMono* com) {
  Com = com;
  ABH->SetCom(com);
}

HotFixMono& HotFixManager::CreateMono(engine::GameObject& obj) { return obj.AddComponent<HotFixMono>(); }

void HotFixManager::ABLoadObjAsync(const std::string& nameOrPath, engine::Vector3 pos, engine::Quaternion rot,
                                   engine::Transform* parent, ABHandleBase::ObjCallback callback) {
  ABH->ABLoadObjAsync(nameOrPath, pos, rot, parent, std::move(callback));
}

bool HotFixManager::CheckIsLoad(const std::string& path) const { return ABH->CheckIsLoad(path); }

// ---- Places ----

namespace {
// Takes a pointer to a member, so one function serves all the getters below. On a platform without
// paths they return nothing instead of an empty string. The paths are looked up afresh here, apart
// from the paths_ copy the update run uses.
std::optional<std::string> Field(std::string PlatformPaths::*field) {
  const auto p = CurrentPlatformPaths();
  return p ? std::optional((*p).*field) : std::nullopt;
}
}  // namespace

std::optional<std::string> HotFixManager::GetReadStreamingBasePath() const { return Field(&PlatformPaths::readStreamingBase); }
std::optional<std::string> HotFixManager::GetReadStreamingABPath() const { return Field(&PlatformPaths::readStreamingAB); }
std::optional<std::string> HotFixManager::GetReadPersistentABPath() const { return Field(&PlatformPaths::readPersistentAB); }
std::optional<std::string> HotFixManager::GetWritePersistentABPath() const { return Field(&PlatformPaths::writePersistentAB); }
std::optional<std::string> HotFixManager::FromPlatformGetPath() const { return Field(&PlatformPaths::folder); }

// The places are worked out once per run; an unknown platform ends the update here.
bool HotFixManager::WorkOutPaths() {
  paths_ = CurrentPlatformPaths();
  if (paths_) return true;
  Error("HotFixManager: 当前平台没有资源路径");
  Stop();
  return false;
}

// ---- Entry points ----

// While downloads run, the buttons wait for them: a new run now would load the main scene
// twice and race the list writes. A check already under way is not started twice.
void HotFixManager::HotFixStart() {
  // Idle, Offered and Stopped remain, so the same call also serves as a retry after a stop.
  if (downloading_ || phase_ == Phase::Local || phase_ == Phase::Network || phase_ == Phase::Done) return;
  needHotFix = true;
  RunSequence();
}

// Skipping never waits on the file server: the server's answer could only end in the same
// start of the game. A run still reading the package goes in once its local steps are done;
// one waiting on the server, or stopped, goes in now with the packs already installed.
void HotFixManager::StartGame() {
  needHotFix = false;
  if (downloading_) {
    // The player need never wait for a download: in with the packs installed. The lists
    // stay as they were, so the next start offers the update again (and resumes the parts).
    Info("*************主动跳过更新*************");
    EndDownloads();
    Complete();
    return;
  }
  switch (phase_) {
    case Phase::Local:
    case Phase::Done: return;
    case Phase::Network:
    case Phase::Stopped:
      Info("*************主动跳过更新*************");
      Complete();
      return;
    case Phase::Idle:
    case Phase::Offered: RunSequence(); return;
  }
}

void HotFixManager::DownloadRes() {
  // Downloads already running: a second set would never be counted to the end.
  if (downloading_) return;
  // The download targets are built from paths_, so they must be known even when no run has worked
  // them out yet.
  if (!paths_ && !WorkOutPaths()) return;
  DownloadPacks();
}

// ---- Steps ----

void HotFixManager::RunSequence() {
  if (!Com) {
    Error("HotFixManager: 没有启动场景控制器");
    return;
  }
  Info("当前平台是:" + engine::Engine::Get().app().platform);
  if (!WorkOutPaths()) return;
  phase_ = Phase::Local;
  // A failed read is only logged, because a first start has no persistent version file yet.
  // intPersistentVersion then keeps its earlier value, and the comparison in AfterVersions
  // decides. The packaged version is different: without it the run stops.
  ReadPersistentVersion([this](bool ok) {
    Info(std::string("第一步,结果为") + TrueFalse(ok) + "  本地persistent版本号:" + std::to_string(intPersistentVersion));
    ReadStreamingVersion([this](bool ok2) {
      Info(std::string("第二步,结果为") + TrueFalse(ok2) + "  本地Streaming版本号:" +
           std::to_string(intStreamingVersion));
      if (!ok2) {
        Error("二、本地Streaming读取“版本表”错误");
        Stop();
        return;
      }
      AfterVersions();
    });
  });
}

void HotFixManager::ReadPersistentVersion(Done done) {
  const std::string path = paths_->readPersistentAB + strVersionTxt;
  Info("取本地Persistent版本表信息" + path);
  ReadVersionAt(path, "Persistent 版本表 解析错误", "一、A2", &HotFixManager::intPersistentVersion, std::move(done));
}

void HotFixManager::ReadStreamingVersion(Done done) {
  const std::string path = paths_->readStreamingBase + strVersionTxt;
  Info("第二步实际读取地址:" + path);
  ReadVersionAt(path, "解析 Streaming 版本表 出错", nullptr, &HotFixManager::intStreamingVersion, std::move(done));
}

void HotFixManager::ReadVersionAt(const std::string& path, const char* unreadable, const char* unparsed,
                                  std::int32_t HotFixManager::*version, Done done) {
  Com->GetText(path, [this, unreadable, unparsed, version, done](const std::optional<std::string>& text) {
    if (!text) {
      Info(unreadable);
      done(false);
      return;
    }
    const auto info = ParseProInfo(Trim(*text));
    if (!info) {
      if (unparsed) Info(unparsed);
      done(false);
      return;
    }
    this->*version = info->Version;
    done(true);
  });
}

void HotFixManager::AfterVersions() {
  // Only a strictly newer package is copied: local 3 and package 5 copies, while 5 and 5 goes
  // straight to the server check. Packs updated from the server to a higher version are thus not
  // overwritten by an older package.
  if (intPersistentVersion < intStreamingVersion) {
    Info("****************************拷贝****************************");
    CopyStreaming2Persistent();
  } else {
    Info("****************************不拷贝****************************");
    ReadServerVersion();
  }
}

// Returns the entries whose names may be used as file names, in their old order. Callers note the
// list size before the call, since a shorter result means the raw list text can no longer be
// stored as it came.
std::vector<HotfixResData> HotFixManager::RefuseUnsafeNames(std::vector<HotfixResData> list) {
  std::vector<HotfixResData> kept;
  for (HotfixResData& d : list) {
    if (IsSafePackName(d.Name)) {
      kept.push_back(std::move(d));
    } else {
      // The name would leave the pack folder (or name no file): never written.
      std::string shown;
      // A NUL character is written out as a visible \0 so that it shows up in the log.
      for (char c : d.Name) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
      Error("资源名不合法,已拒绝:" + shown);
    }
  }
  return kept;
}

std::uint64_t HotFixManager::PackLimit(const HotfixResData& entry) {
  // The listed size bounds the download; a list without one still gets a sane ceiling.
  if (entry.Size <= 0) return kMaxPackBytes;
  return std::min<std::uint64_t>(static_cast<std::uint64_t>(entry.Size), kMaxPackBytes);
}

// Turns a finished temporary file into an installed pack. The digest is checked before the commit,
// so a wrong download never replaces a pack that is already installed.
bool HotFixManager::StorePackFile(const HotfixResData& entry, const std::filesystem::path& temp, const std::string& step) {
  std::error_code ec;
  if (!IsSafePackName(entry.Name)) {
    std::filesystem::remove(temp, ec);
    return false;
  }
  const std::string file = paths_->writePersistentAB + entry.Name + engine::Pack::kExtension;
  // A file that cannot be hashed yields an empty digest, which fails the comparison with a listed
  // one.
  const std::string digest = MD5Manager::BuildFileMd5(temp).value_or(std::string());
  if (!SameDigest(digest, entry.Md5)) {
    Error(step + "资源校验失败 资源:" + entry.Name + " 期望MD5:" + entry.Md5 + " 实际MD5:" + digest);
    // The temporary file is removed so that another attempt starts from nothing instead of
    // resuming wrong bytes.
    std::filesystem::remove(temp, ec);
    return false;
  }
  std::string error;
  if (!engine::AtomicFile::Commit(temp, file, &error)) {
    Error(step + "写入失败 资源:" + entry.Name + " " + error);
    return false;
  }
  return true;
}

void HotFixManager::FetchPack(const std::string& from, const HotfixResData& entry, const std::string& step,
                              int attempts, std::function<void(bool)> done) {
  if (!Com || !IsSafePackName(entry.Name)) {
    done(false);
    return;
  }
  const std::filesystem::path temp = paths_->writePersistentAB + entry.Name + engine::Pack::kExtension + ".download";
  std::error_code ec;
  const auto already = std::filesystem::file_size(temp, ec);
  packResumedAt_[entry.Name] = ec ? 0 : already;
  const int run = downloadRun_;
  Com->DownloadToFile(
      from, temp, PackLimit(entry),
      [this, run, name = entry.Name](std::uint64_t bytes) {
        if (run != downloadRun_) return;
        packBytes_[name] = bytes;
        ShowProgress();
        CheckPace();
      },
      [this, run, from, entry, step, attempts, temp, done](const std::string& error) {
        if (run != downloadRun_) return;
        bool ok = false;
        if (error.empty()) {
          if (step == "六、") Info("热更写入:" + paths_->writePersistentAB + entry.Name + engine::Pack::kExtension);
          ok = StorePackFile(entry, temp, step);
        }
        if (!ok && attempts > 1) {
          // Once more: a part cut off by the network is resumed, a wrong one is gone.
          Info(step + "重新下载 资源:" + entry.Name + (error.empty() ? std::string() : " " + error));
          packBytes_[entry.Name] = 0;
          FetchPack(from, entry, step, attempts - 1, done);
          return;
        }
        if (ok) packBytes_[entry.Name] = static_cast<std::uint64_t>(std::max(entry.Size, 0));
        ShowProgress();
        done(ok);
      });
}

// With packs of 300 and 100 bytes, the first done and 50 bytes of the second received, this gives
// 350 / 400 = 0.875. The cap at 1 covers packs that deliver more than their listed size, and a
// zero total gives 0 instead of a division by zero.
float HotFixManager::downloadedFraction() const {
  if (progressTotal_ == 0) return 0;
  std::uint64_t sum = 0;
  for (const auto& [name, bytes] : packBytes_) sum += bytes;
  return static_cast<float>(std::min(1.0, static_cast<double>(sum) / static_cast<double>(progressTotal_)));
}

void HotFixManager::ShowProgress() {
  if (Com && progressTotal_ > 0) Com->SetProgress(downloadedFraction());
}

void HotFixManager::EndDownloads() {
  ++downloadRun_;
  if (Com) Com->CancelDownloads();
  downloading_ = false;
}

void HotFixManager::CheckPace() {
  if (!downloading_ || progressTotal_ == 0) return;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - downloadsBegan_).count();
  if (seconds < kPaceWarmUpSeconds) return;
  std::uint64_t done = 0, fresh = 0;
  for (const auto& [name, bytes] : packBytes_) {
    done += bytes;
    const auto it = packResumedAt_.find(name);
    fresh += bytes - std::min(bytes, it == packResumedAt_.end() ? 0 : it->second);
  }
  if (done >= progressTotal_) return;
  const double rate = static_cast<double>(fresh) / seconds;  // bytes per second this run
  const double rest = static_cast<double>(progressTotal_ - done);
  if (rate > 0 && rest / rate <= kLongestDownloadSeconds) return;
  Error("六、下载过慢,已停止:" + std::to_string(static_cast<long long>(rate)) + " 字节/秒,剩余 " +
        std::to_string(static_cast<long long>(rest)) + " 字节");
  EndDownloads();
  Stop();
}

void HotFixManager::CopyStreaming2Persistent() {
  const std::string path = paths_->readStreamingBase + strResInfoTxt;
  Info("第三步、实际读取地址:" + path);
  Com->GetText(path, [this](const std::optional<std::string>& text) {
    auto failed = [this] {
      Error("三、本地Streaming读取“资源表”错误");
      Stop();
    };
    if (!text) {
      Info("解析Streaming 资源表 错误");
      failed();
      return;
    }
    auto parsed = ParseResList(*text);
    if (!parsed || parsed->empty()) {
      failed();
      return;
    }
    std::set<std::string> names;
    for (const HotfixResData& d : *parsed) {
      if (!names.insert(d.Name).second) {
        Info("已有资料列表,出现重名资料:" + d.Name);
        Stop();
        return;
      }
    }
    const std::size_t listed = parsed->size();
    auto list = std::make_shared<std::vector<HotfixResData>>(RefuseUnsafeNames(std::move(*parsed)));
    packageListTrimmed_ = list->size() != listed;
    const std::string from = paths_->readStreamingAB;
    Info("第三步、从连名全地址:" + from);
    Info("第三步、拷贝到:" + paths_->writePersistentAB);
    failedPacks_.clear();
    auto state = std::make_shared<std::pair<std::size_t, int>>(0, 0);  // deliveries, errors
    auto finish = [this, list, state] {
      // Reported as done also when some copies failed; they are left out of the stored list.
      const int errors = state->second;
      CopyStreamingLists();
      if (errors > 0) Info("三、****拷贝资源错误:" + std::to_string(errors));
    };
    if (list->empty()) {
      finish();
      return;
    }
    for (const HotfixResData& d : *list) {
      // Streamed like a download: a pack of any size is copied without passing through memory.
      FetchPack(from + d.Name + engine::Pack::kExtension, d, "三、", 1, [this, d, list, state, finish](bool ok) {
        if (!ok) {
          ++state->second;
          failedPacks_.insert(d.Name);
          Info("__CopyStreamming2PersistentDates 资源:" + d.Name + ".respack" + "加载错误");
        }
        if (++state->first == list->size()) finish();
      });
    }
  });
}

void HotFixManager::CopyStreamingLists() {
  // Set in memory before anything is on disk, so the server comparison in this run uses the
  // package's version even if the stored version file stays old.
  intPersistentVersion = intStreamingVersion;
  const std::string from = paths_->readStreamingBase;
  const std::string to = paths_->writePersistentAB;
  struct Pending {
    std::optional<std::string> list, version;
    int arrived = 0;
  };
  auto pending = std::make_shared<Pending>();
  // Both copies are awaited and written list first: a kill in between leaves the old
  // version, so the next start copies again.
  auto both = [this, pending, to] {
    // The two reads may answer in either order; the first only leaves its bytes in pending, and
    // the second does the work for both.
    if (++pending->arrived < 2) return;
    bool listOk = false;
    if (!pending->list) {
      Info("__CopyStreamming2PersistentDate 资源:" + strResInfoTxt + "加载错误");
    } else {
      // Without failed or refused packs these bytes are stored exactly as the package holds them;
      // only otherwise is the list parsed and built again.
      std::string bytes = *pending->list;
      if (!failedPacks_.empty() || packageListTrimmed_) {
        // Packs that did not arrive (or were refused) are not claimed by the stored list.
        if (const auto parsed = ParseResList(DecodeListText(bytes))) {
          std::vector<HotfixResData> kept;
          for (const HotfixResData& d : *parsed) {
            if (IsSafePackName(d.Name) && !failedPacks_.count(d.Name)) kept.push_back(d);
          }
          bytes = ResListFile(kept);
        }
      }
      std::string error;
      listOk = engine::AtomicFile::Write(to + strResInfoTxt, bytes, &error);
      if (!listOk) Info("__CopyStreamming2PersistentDate 资源:" + strResInfoTxt + "加载错误 " + error);
    }
    if (!pending->version) {
      Info("__CopyStreamming2PersistentDate 资源:" + strVersionTxt + "加载错误");
      Error("三、本地Persistent写入“版本表”错误");
    } else if (!failedPacks_.empty() || !listOk) {
      // The old version stays, so the next start copies the package again.
      Error("三、部分资源未拷贝,保留本地版本表");
    } else {
      std::string error;
      if (!engine::AtomicFile::Write(to + strVersionTxt, *pending->version, &error)) {
        Info("__CopyStreamming2PersistentDate 资源:" + strVersionTxt + "加载错误 " + error);
        Error("三、本地Persistent写入“版本表”错误");
      }
    }
    // A missing list ends the run, because the later comparison needs it. A version file that was
    // not written does not: the chain goes on, and the old version makes the next start copy
    // again.
    if (!listOk) {
      Error("三、本地Persistent写入“资源表”错误");
      Stop();
      return;
    }
    ReadServerVersion();
  };
  Com->GetPathByte(from + strVersionTxt, strVersionTxt,
                   [pending, both](const std::optional<std::string>& bytes, const std::string&) {
                     pending->version = bytes;
                     both();
                   });
  Com->GetPathByte(from + strResInfoTxt, strResInfoTxt,
                   [pending, both](const std::optional<std::string>& bytes, const std::string&) {
                     pending->list = bytes;
                     both();
                   });
}

void HotFixManager::ReadServerVersion() {
  if (!needHotFix) {
    Info("*************主动跳过更新*************");
    Complete();
    return;
  }
  phase_ = Phase::Network;
  serverVersionText_.reset();
  serverListText_.reset();
  Com->GetText(strUrlPath + strVersionTxt, [this](const std::optional<std::string>& text) {
    // Skipped while the server took its time: the game is already on its way.
    if (phase_ != Phase::Network) return;
    bool ok = false;
    if (!text) {
      Info("获取网络 版本表 有问题");
    } else if (const auto info = ParseProInfo(Trim(*text))) {
      intServerVersion = info->Version;
      serverVersionText_ = *text;
      ok = true;
    }
    Info(std::string("第四步,结果为") + TrueFalse(ok) + "  服务器版本号:" + std::to_string(intServerVersion) +
         "  persistent版本:" + std::to_string(intPersistentVersion));
    if (!ok) {
      Info("四、读取服务器“版本表”错误");
      Complete();
    } else if (intPersistentVersion >= intServerVersion) {
      Info("*************已是最新资源*************");
      Complete();
    } else if (needHotFix) {
      Info("*************服务器为最新版本,开始检查资源列表*************");
      ReadServerResInfo();
    } else {
      Info("*************主动跳过更新*************");
      Complete();
    }
  });
}

void HotFixManager::ReadServerResInfo() {
  Com->GetText(strUrlPath + strResInfoTxt, [this](const std::optional<std::string>& text) {
    if (phase_ != Phase::Network) return;
    std::optional<std::vector<HotfixResData>> parsed;
    if (!text) {
      Info("获取网络 资源表 错误");
    } else {
      Info("读到服务器 资源表:" + *text);
      parsed = ParseResList(Trim(*text));
    }
    if (!parsed) {
      Info("五、服务器读取“资源表”错误");
      ++intGetServerResInfoError;
      if (intGetServerResInfoError > 2) {
        Error("五、无法读取服务器资源表");
        Stop();
        return;
      }
      Com->WaitCall(
          [this] {
            if (phase_ == Phase::Network) ReadServerResInfo();
          },
          1);
      return;
    }
    const std::size_t before = parsed->size();
    serverListText_ = *text;
    listServerResInfo = RefuseUnsafeNames(std::move(*parsed));
    serverListTrimmed_ = listServerResInfo.size() != before;
    Info("服务器资源长度:" + std::to_string(listServerResInfo.size()));
    ReadPersistentResInfo();
  });
}

void HotFixManager::ReadPersistentResInfo() {
  Com->GetText(paths_->readPersistentAB + strResInfoTxt, [this](const std::optional<std::string>& text) {
    if (phase_ != Phase::Network) return;
    std::optional<std::vector<HotfixResData>> parsed;
    if (!text) {
      Info("获取Persistent 资源表 错误");
    } else {
      Info("读到Persistent资源表:" + *text);
      parsed = ParseResList(Trim(*text));
    }
    if (!parsed) {
      Info("五、Persistent读取“资源表”错误");
      const std::string from = paths_->readStreamingBase + strResInfoTxt;
      Com->GetPathByte(from, strResInfoTxt, [this](const std::optional<std::string>& bytes, const std::string&) {
        if (phase_ != Phase::Network) return;
        if (!bytes) Info("__CopyStreamming2PersistentDate 资源:" + strResInfoTxt + "加载错误");
        // A package list that does not read either would send this step round forever.
        const bool readable = bytes && ParseResList(Trim(DecodeListText(*bytes)));
        std::string error;
        if (!readable || !engine::AtomicFile::Write(paths_->writePersistentAB + strResInfoTxt, *bytes, &error)) {
          Error("五、本地Persistent写入“资源表”错误");
          Stop();
          return;
        }
        ReadServerResInfo();
      });
      return;
    }
    listPersistentResInfo = std::move(*parsed);
    Info("Persistent资源长度:" + std::to_string(listPersistentResInfo.size()));
    CompareResInfo();
  });
}

void HotFixManager::CompareResInfo() {
  listHotFixResInfo.clear();
  intHotFixSize = 0;
  std::map<std::string, const HotfixResData*> persistent;
  // The map points into listPersistentResInfo, so that list must not change while the comparison
  // runs. If a name occurs twice, the later entry counts.
  for (const HotfixResData& d : listPersistentResInfo) persistent[d.Name] = &d;
  for (const HotfixResData& d : listServerResInfo) {
    const auto it = persistent.find(d.Name);
    // The digests are compared as texts, letter case included.
    if (it == persistent.end() || !it->second || it->second->Md5 != d.Md5) {
      listHotFixResInfo.push_back(d);
      intHotFixSize += d.Size;
    }
  }
  Info("需要更新的长度:" + std::to_string(listHotFixResInfo.size()) + "   删除列表:" + ResListJson(listHotFixResInfo));
  Info("计算完毕：需要下载的总大小为:" + std::to_string(intHotFixSize) + "字节");
  // The chain pauses here, even when nothing differs. DownloadRes carries on from the panel,
  // StartGame skips the download and HotFixStart checks again.
  phase_ = Phase::Offered;
  Com->ShowPanelHotFix(intHotFixSize);
}

void HotFixManager::DownloadPacks() {
  if (!Com) return;
  downloading_ = true;
  failedPacks_.clear();
  if (listHotFixResInfo.empty()) {
    Info("热更列表为空，没有需要更新的内容");
    StoreServerLists();
    return;
  }
  const auto list = std::make_shared<std::vector<HotfixResData>>(listHotFixResInfo);
  auto state = std::make_shared<std::pair<std::size_t, int>>(0, 0);  // deliveries, errors
  const std::string folder = paths_->folder;
  packBytes_.clear();
  packResumedAt_.clear();
  downloadsBegan_ = std::chrono::steady_clock::now();
  progressTotal_ = 0;
  for (const HotfixResData& d : *list) progressTotal_ += static_cast<std::uint64_t>(std::max(d.Size, 0));
  Com->SetProgress(0);
  for (const HotfixResData& d : *list) {
    const std::string url = strUrlPath + folder + d.Name + engine::Pack::kExtension;
    Info("热更下载:" + url);
    FetchPack(url, d, "六、", 2, [this, d, list, state](bool ok) {
      if (!ok) {
        ++state->second;
        failedPacks_.insert(d.Name);
        Info("六、下载服务资源 资源:" + d.Name + "加载错误");
      }
      ++intHotFixComplete;
      if (++state->first == list->size()) {
        StoreServerLists();
        if (state->second > 0) Info("六、服务器下载完成，错误：" + std::to_string(state->second));
      }
    });
  }
}

void HotFixManager::StoreServerLists() {
  Info("**************下载服务器双表**************");
  const std::string to = paths_->writePersistentAB;
  // The lists stored are the very texts read before the downloads, whose digests the packs
  // were checked against: a list the server changed since is never recorded as up to date.
  bool listOk = false;
  if (!serverListText_) {
    Info("__CopyServer2PersistentDate 资源:" + strResInfoTxt + "加载错误");
    Info("七.下载服务器资源表错误");
  } else {
    std::string bytes = std::string(kByteOrderMark) + *serverListText_;
    if (!failedPacks_.empty() || serverListTrimmed_) {
      // Packs that were not stored keep their old entry (or none), so the next start
      // tries them again instead of trusting a file the folder does not hold.
      std::map<std::string, HotfixResData> old;
      for (const HotfixResData& d : listPersistentResInfo) old[d.Name] = d;
      std::vector<HotfixResData> stored;
      for (const HotfixResData& d : listServerResInfo) {
        // Example: the old list has A:1 and B:1, the server A:2 and B:2, and B fails. Stored are
        // A:2 and B:1, so the next comparison selects B alone. A failed pack without an old entry
        // is left out and counts as new next time.
        if (!failedPacks_.count(d.Name)) {
          stored.push_back(d);
        } else if (const auto it = old.find(d.Name); it != old.end()) {
          stored.push_back(it->second);
        }
      }
      bytes = ResListFile(stored);
    }
    Info("写入地址:" + to + strResInfoTxt);
    std::string error;
    listOk = engine::AtomicFile::Write(to + strResInfoTxt, bytes, &error);
    if (!listOk) Error("七.写入资源表错误 " + error);
  }
  // The list is written before the version: a kill in between leaves the old version, and
  // the next start compares the lists again.
  if (!serverVersionText_) {
    Info("__CopyServer2PersistentDate 资源:" + strVersionTxt + "加载错误");
    Info("七.下载服务器版本表错误");
  } else if (!listOk || !failedPacks_.empty()) {
    Error("七.部分资源未更新,保留本地版本表");
  } else {
    Info("写入地址:" + to + strVersionTxt);
    std::string error;
    if (!engine::AtomicFile::Write(to + strVersionTxt, std::string(kByteOrderMark) + *serverVersionText_, &error))
      Error("七.写入版本表错误 " + error);
  }
  // Failed packs or lists do not block the game; it starts with what is installed.
  Complete();
}

void HotFixManager::Complete() {
  // Once: a late answer of a skipped check must not load the scene again.
  if (phase_ == Phase::Done) return;
  phase_ = Phase::Done;
  Info("热更新完成:跳转场景...");
  engine::Engine::Get().LoadScene("MainScene");
}

void HotFixManager::Stop() {
  // Not final: from Stopped, HotFixStart runs the chain again and StartGame enters the game with
  // the installed packs. The controller may already be gone with its scene, hence the test below.
  phase_ = Phase::Stopped;
  if (HotFixMono* com = Com.Get()) com->ShowStopped();
}

}  // namespace game::hotfix
