// The base addresses of the online services and the bonus signing phrase. By default every
// address points at skyperch-server on loopback; `SetAll` points them all at one server
// (the game's --server option). The phrase has no value in the repository: without one
// payouts are refused.
#pragma once

#include <string>

namespace game {

struct NetworkConfig {
  // The port skyperch-server listens on by default.
  static constexpr int kDefaultPort = 18080;

  std::string gatewayBase = Loopback();     // mini-game gateway
  std::string accountBase = Loopback();     // account and ranking server
  std::string bonusBase = Loopback();       // bonus service (on the account server)
  std::string fileServerBase = Loopback();  // hot-update files and the bad-word list
  std::string bonusKey;                     // signing phrase of payouts; empty: payouts off

  static std::string Loopback() { return "http://127.0.0.1:" + std::to_string(kDefaultPort); }

  // Every base address becomes `url` (a trailing "/" is dropped).
  void SetAll(const std::string& url);

  // The configuration the clients read when they are created.
  static NetworkConfig& Current();
};

}  // namespace game
