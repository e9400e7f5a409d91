// Every fuzz target of the game's and the server's parsers of outside or stored data. Each
// is a libFuzzer entry (built one binary per target with clang, SKYPERCH_FUZZ=ON) and is
// replayed over its seed corpus, corpus/<name>/, by the test suite.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz {

using Target = int (*)(const std::uint8_t* data, std::size_t size);

int NetGateway(const std::uint8_t* data, std::size_t size);
int NetAccount(const std::uint8_t* data, std::size_t size);
int NetBonus(const std::uint8_t* data, std::size_t size);
int HotfixList(const std::uint8_t* data, std::size_t size);
int HotfixVersion(const std::uint8_t* data, std::size_t size);
int MsgData(const std::uint8_t* data, std::size_t size);
int Config(const std::uint8_t* data, std::size_t size);
int PackManifest(const std::uint8_t* data, std::size_t size);
int ZipArchive(const std::uint8_t* data, std::size_t size);
int Wav(const std::uint8_t* data, std::size_t size);
int Png(const std::uint8_t* data, std::size_t size);
int CrashReport(const std::uint8_t* data, std::size_t size);
int ServerBodies(const std::uint8_t* data, std::size_t size);
int WordList(const std::uint8_t* data, std::size_t size);

struct Entry {
  const char* name;  // the corpus folder and the binary's suffix: fuzz_<name>
  Target run;
};

inline constexpr Entry kTargets[] = {
    {"net_gateway", NetGateway},   {"net_account", NetAccount}, {"net_bonus", NetBonus},
    {"hotfix_list", HotfixList},   {"hotfix_version", HotfixVersion}, {"msgdata", MsgData},
    {"config", Config},            {"pack", PackManifest},      {"zip", ZipArchive},
    {"wav", Wav},                  {"png", Png},                {"crash_report", CrashReport},
    {"server_bodies", ServerBodies}, {"word_list", WordList},
};

// Log output off (a fuzz run writes millions of warnings otherwise).
void Quiet();

}  // namespace fuzz
