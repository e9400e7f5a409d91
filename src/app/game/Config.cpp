/*
 * Loads the game's JSON configuration and spreads it over the places that use it. The user's file
 * is merged over a document of built-in defaults, and the result is read key by key: network
 * addresses and the scramble key go into shared objects, while the font path and host settings are
 * returned. A missing or unparsable file does not stop the start, since the defaults then serve.
 * FillDefaultPages is a separate step that completes page addresses still empty in a
 * PlatformConfig.
 */
#include "Config.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/store/AtomicFile.h"
#include "engine/store/DamagedFile.h"
#include "game/network/NetworkConfig.h"
#include "game/presentation/ToolsManager.h"
#include "game/core/GameSeams.h"

namespace app {
namespace {

// Serves both as the base that the user's file is merged over and as the text of a newly written
// file. Most values come from default-constructed structs, so changing a default there changes it
// here too.
nlohmann::json Defaults() {
  const game::NetworkConfig net;
  const game::PlatformConfig host;
  return {
      {"gatewayBase", net.gatewayBase},
      {"accountBase", net.accountBase},
      {"bonusBase", net.bonusBase},
      {"fileServerBase", net.fileServerBase},
      {"bonusSigningPhrase", ""},
      {"scrambleKey", game::GameSeams::Current().scrambleKey},
      {"fontPath", ""},
      {"desktopHost",
       {{"videoSeconds", host.videoSeconds},
        {"adPlans", nlohmann::json::object()},
        {"channel", host.channel},
        {"privacyPolicyUrl", host.privacyPolicyUrl},
        {"userAgreementUrl", host.userAgreementUrl},
        {"feedbackUrl", host.feedbackUrl},
        {"leisureSubjectUrl", host.leisureSubjectUrl},
        {"storeReviewUrl", host.storeReviewUrl},
        {"qusdkPath", host.qusdkPath}}},
  };
}

// Overwrites the target only when the key exists and converts. get throws before the assignment
// takes place, so a value of the wrong type leaves the target as it was and costs one warning.
template <typename T>
void Read(const nlohmann::json& j, const char* key, T& into) {
  const auto it = j.find(key);
  if (it == j.end()) return;
  try {
    into = it->get<T>();
  } catch (const nlohmann::json::exception&) {
    engine::Log::Warning(std::string("configuration: ") + key + " has the wrong type; using its default");
  }
}

}  // namespace

// Tries XDG_CONFIG_HOME, then .config under HOME, then a file in the working directory. A variable
// set to an empty text counts as unset.
std::filesystem::path DefaultConfigPath() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
    return std::filesystem::path(xdg) / "skyperch" / "config.json";
  }
  if (const char* home = std::getenv("HOME"); home && *home) {
    return std::filesystem::path(home) / ".config" / "skyperch" / "config.json";
  }
  return "skyperch-config.json";
}

namespace {

// Written through a temporary and a rename, so a kill never leaves half a file behind.
void WriteDefaults(const std::filesystem::path& file) {
  std::string error;
  // A failed write is only logged: the defaults are already in memory, so the game can go on
  // without the file.
  if (!engine::AtomicFile::Write(file, Defaults().dump(2) + "\n", &error)) {
    engine::Log::Warning("configuration " + file.string() + " cannot be written: " + error);
  }
}

}  // namespace

GameConfig LoadConfig(const std::filesystem::path& file) {
  nlohmann::json doc = Defaults();
  std::ifstream in(file, std::ios::binary);
  if (in) {
    std::stringstream ss;
    ss << in.rdbuf();
    in.close();
    // With the last argument false, bad JSON gives a discarded value instead of an exception. That
    // is not an object, so it takes the same path as valid JSON of another kind, such as [1].
    const nlohmann::json user = nlohmann::json::parse(ss.str(), nullptr, false);
    if (user.is_object()) {
      // Merges nested objects key by key: a file holding only {"desktopHost": {"channel": "x"}}
      // changes the channel and keeps every other default. A null removes its key, and Read then
      // leaves the target alone.
      doc.merge_patch(user);
    } else {
      // Kept for the player to look at (it may hold their edits); a fresh one takes its place.
      const std::filesystem::path aside = engine::DamagedAsideName(file);
      std::error_code ec;
      std::filesystem::rename(file, aside, ec);
      // When the file cannot be moved aside no defaults are written, since that would replace the
      // player's text.
      if (ec) {
        engine::Log::Warning("configuration " + file.string() + " does not parse; using the defaults");
      } else {
        engine::Log::Warning("configuration " + file.string() + " does not parse; kept as " + aside.string() +
                             ", using the defaults");
        WriteDefaults(file);
      }
    }
  } else {
    WriteDefaults(file);
  }

  game::NetworkConfig& net = game::NetworkConfig::Current();
  Read(doc, "gatewayBase", net.gatewayBase);
  Read(doc, "accountBase", net.accountBase);
  Read(doc, "bonusBase", net.bonusBase);
  Read(doc, "fileServerBase", net.fileServerBase);
  Read(doc, "bonusSigningPhrase", net.bonusKey);
  // The phrase may also come from the environment, so it never has to sit in a file.
  if (const char* env = std::getenv("SKYPERCH_BONUS_KEY"); env && *env) net.bonusKey = env;
  // Read into a copy, so a key of the wrong length never reaches the shared object. The length is
  // counted in bytes, so a non-ASCII character takes up more than one of the four.
  std::string key = game::GameSeams::Current().scrambleKey;
  Read(doc, "scrambleKey", key);
  if (key.size() == 4) {
    game::GameSeams::Current().scrambleKey = key;
  } else {
    engine::Log::Warning("configuration: scrambleKey must be 4 characters; using the default");
  }

  GameConfig out;
  Read(doc, "fontPath", out.fontPath);
  // The user's file may have replaced this object with another type or removed it. The platform
  // settings then keep the struct's own defaults.
  if (const auto host = doc.find("desktopHost"); host != doc.end() && host->is_object()) {
    Read(*host, "videoSeconds", out.platform.videoSeconds);
    Read(*host, "adPlans", out.platform.adPlans);
    Read(*host, "channel", out.platform.channel);
    Read(*host, "privacyPolicyUrl", out.platform.privacyPolicyUrl);
    Read(*host, "userAgreementUrl", out.platform.userAgreementUrl);
    Read(*host, "feedbackUrl", out.platform.feedbackUrl);
    Read(*host, "leisureSubjectUrl", out.platform.leisureSubjectUrl);
    Read(*host, "storeReviewUrl", out.platform.storeReviewUrl);
    Read(*host, "qusdkPath", out.platform.qusdkPath);
  }
  return out;
}

void FillDefaultPages(game::PlatformConfig& platform, const std::string& fileServerBase) {
  // Each entry points into the caller's struct, so the loop below writes there directly. An
  // address that is already set is kept; an empty feedbackUrl becomes the base followed by
  // "/pages/feedback.html".
  const struct {
    std::string* address;
    const char* page;
  } pages[] = {
      {&platform.userAgreementUrl, "user-agreement.html"}, {&platform.privacyPolicyUrl, "privacy-policy.html"},
      {&platform.feedbackUrl, "feedback.html"},            {&platform.leisureSubjectUrl, "leisure.html"},
      {&platform.storeReviewUrl, "review.html"},
  };
  for (const auto& p : pages) {
    if (p.address->empty()) *p.address = fileServerBase + "/pages/" + p.page;
  }
}

}  // namespace app
