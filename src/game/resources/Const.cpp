/*
 * Defines the tip texts and formats a duration from its whole minutes and the seconds left over.
 */
#include "game/resources/Const.h"

namespace game {

const std::array<std::string, 13> Const::tipList = {
    "工人等级越高，搬砖越快",
    "升级楼梯可以让上楼更快",
    "防御等级越高，灾害破坏越少",
    "收益等级提高每次的收入",
    "每建好一层，繁荣度就会增长",
    "第5、10、19层有特别的奖励",
    "飓风会从低层开始破坏",
    "雷雨天气要注意修复楼层",
    "地震会破坏好几层楼",
    "陨石来临前记得升级防御",
    "好的生意会提升繁荣度",
    "及时修复破损的楼层",
    "看视频可以一次建十层",
};

// 65 gives "01:05" and 600 gives "10:00"; from 6000 on the minutes take three digits, "100:00".
std::string Const::StringForTime(int seconds) {
  const int minutes = seconds / 60;
  const int rest = seconds % 60;
  std::string text;
  if (seconds < 600) text.push_back('0');
  text.append(std::to_string(minutes));
  text.push_back(':');
  if (rest < 10) text.push_back('0');
  text.append(std::to_string(rest));
  return text;
}

}  // namespace game
