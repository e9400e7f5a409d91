// The libFuzzer entry of one target, chosen at build time (SKYPERCH_FUZZ_ENTRY).
#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz::SKYPERCH_FUZZ_ENTRY(data, size);
}
