/*
 * Limits console logging to errors, once per process however many inputs run.
 */
#include "engine/core/Log.h"
#include "FuzzTargets.h"

namespace fuzz {

void Quiet() {
  static const bool once = [] {
    engine::Log::SetConsoleLevel(engine::LogLevel::Error, false);
    return true;
  }();
  (void)once;
}

}  // namespace fuzz
