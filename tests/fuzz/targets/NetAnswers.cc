// The answers of the three online clients: any text as each answer record of the gateway,
// the account server and the bonus service.
#include <string>

#include "FuzzTargets.h"
#include "game/network/NetRecords.h"

namespace fuzz {
namespace {
std::string Text(const std::uint8_t* data, std::size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }
}  // namespace

int NetGateway(const std::uint8_t* data, std::size_t size) {
  Quiet();
  const std::string text = Text(data, size);
  game::ParseMiniStruct(text);
  if (auto a = game::ParseMiniRankBackData(text)) (void)a->data.all_rank.size();
  game::ParseMiniUploadRank(text);
  game::ParseMiniChangeInfo(text);
  game::ParseMiniGetRandomName(text);
  return 0;
}

int NetAccount(const std::uint8_t* data, std::size_t size) {
  Quiet();
  const std::string text = Text(data, size);
  game::ParseUserInfo(text);
  if (auto a = game::ParseRankBackData(text)) (void)a->data.all_rank.size();
  game::ParseSubmitRankScoreResule(text);
  game::ParseSubmitBaseInfoResule(text);
  game::ParseSensitiveWordCheckResule(text);
  return 0;
}

int NetBonus(const std::uint8_t* data, std::size_t size) {
  Quiet();
  game::ParseWeChatStruct(Text(data, size));
  return 0;
}

}  // namespace fuzz
