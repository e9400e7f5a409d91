// The one table of tuning values: speeds, carry limits, floor height, staircase timing,
// milestones, message and earnings timers, the disaster schedule, the earnings curve and
// the upgrade factors. Read by name. The fixed values are constants; the map and the floor
// write the six values marked as changing at run time.
#pragma once

#include <array>
#include <cstdint>

#include "engine/math/Vector.h"

namespace game {

struct CommonHandle {
  using Vector2 = engine::Vector2;
  using Vector3 = engine::Vector3;

  static constexpr float CharacterDefaultSpeed = 10.0f;
  static constexpr float GetBoxTimeDle = 0.1f;
  static constexpr std::int32_t MaxBoxCount = 13;
  static constexpr float SingleFloorHeight = 4.3f;
  static constexpr float StairsOriginTime = 0.5f;
  // Changed when upgrade levels are applied.
  static inline float StairsTime = 0.5f;
  static inline float DefenseScale = 1.0f;
  static inline float EarningsScale = 1.0f;

  static constexpr std::int32_t RarningsInterval = 5;
  static constexpr std::int32_t GoodDelayTime = 30;
  static constexpr std::int32_t GoodMoney = 10;
  static constexpr std::int32_t BegativeDelayTime = 10;
  static constexpr float ADRevenuePerTier = 1000.0f;
  static constexpr std::int32_t DisIntervalTime = 300;

  // Disaster schedule, one row per kind A to D.
  static constexpr std::int32_t DisWeightA = 2, DisWeightB = 2, DisWeightC = 2, DisWeightD = 1;
  static constexpr std::int32_t DisBeginA = 5, DisBeginB = 10, DisBeginC = 20, DisBeginD = 1000;
  static constexpr std::int32_t DisMinBrokenA = 1, DisMinBrokenB = 5, DisMinBrokenC = 10, DisMinBrokenD = 100;
  static constexpr std::int32_t DisMaxBrokenA = 5, DisMaxBrokenB = 10, DisMaxBrokenC = 20, DisMaxBrokenD = 500;

  // Earnings curve: per-floor amount of each band and the total below it.
  static constexpr std::int32_t Group1Money = 50, Group2Money = 60, Group3Money = 80, Group4Money = 100,
                             Group5Money = 150;
  static constexpr std::int32_t Group1MoneyTotle = 500, Group2MoneyTotle = 2900, Group3MoneyTotle = 6900,
                             Group4MoneyTotle = 46900;

  // Milestone floors and their rewards, paired by index.
  static constexpr std::array<std::int32_t, 6> FloorPanelTexure{5, 10, 19, 29, 44, 70};
  static constexpr std::array<std::int32_t, 6> FloorPanelMoney{1000, 2000, 5000, 10000, 20000, 50000};

  static constexpr Vector3 CameraOffsetHandle{5.5f, 22.0f, -16.0f};
  static constexpr Vector3 CameraOffsetLock{17.5f, 77.0f, -51.0f};
  static constexpr Vector3 v3Stairs{1.2f, 0.0f, -1.5f};
  static constexpr Vector2 v3rootStairs{3.5f, 0.0f};
  static constexpr Vector3 LabelPos{-4.0f, 0.0f, 0.0f};
  static constexpr Vector3 GetStorePoint{-10.0f, 1.0f, 13.33f};
  // Filled in when the map is built and when the floor has risen.
  static inline Vector3 GetBrickPointPos{};
  static inline Vector3 GetFloorStairsPos{};
  static inline Vector3 GetFloorRoofPos{};

  // Puts every value back to its start value (a new game in the same process: tests).
  static void ResetRuntimeValues();
};

}  // namespace game
