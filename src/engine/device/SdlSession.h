// Keeps SDL initialised while any device needs it; the last one to go shuts SDL down.
#pragma once

#include <memory>

namespace engine::device {

class SdlSession {
 public:
  SdlSession() = default;
  ~SdlSession();
  SdlSession(const SdlSession&) = delete;
  SdlSession& operator=(const SdlSession&) = delete;
};

}  // namespace engine::device
