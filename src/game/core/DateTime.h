// A calendar date and time of day, as the game stores and parses them.
#pragma once

namespace game {

struct DateTime {
  int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  bool operator==(const DateTime&) const = default;
  // Whether the fields form a real date and time.
  bool IsValid() const;
};

}  // namespace game
