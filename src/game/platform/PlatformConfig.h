// The desktop host's settings: how long a rewarded video's placeholder stays, the remote
// advertisement plans by occasion name, the channel name, the login answers and the page
// addresses. The configuration file fills it; every field has a usable default.
#pragma once

#include <map>
#include <string>

namespace game {

// One answer of the host's user centre.
struct HostLoginAnswer {
  bool success = true;
  int action = 0;
  std::string json = "{}";
  int code = 0;
};

struct PlatformConfig {
  double videoSeconds = 2.0;                   // 0: the video reports at once (tests)
  std::map<std::string, std::string> adPlans;  // occasion name -> "kind+percent"; missing: the caller's default
  std::string channel;                         // empty: no channel
  bool adReady = true;
  int bangHeight = 0;

  HostLoginAnswer login;
  HostLoginAnswer tokenAndSsoid;
  HostLoginAnswer userInfo;
  HostLoginAnswer exit;

  // Pages; an empty address opens nothing.
  std::string privacyPolicyUrl;
  std::string userAgreementUrl;
  std::string feedbackUrl;
  std::string leisureSubjectUrl;
  std::string storeReviewUrl;

  // The native library's file; empty: next to the executable, then the program's library folder.
  std::string qusdkPath;
};

}  // namespace game
