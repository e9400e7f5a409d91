// The world around the construction floor: the ground with the pick-up point and the foot
// of the staircase, the finished-floor copies of the tower, the milestone and height labels,
// the advertising board, the repair button's canvas and the group for disaster debris.
// It also keeps the three upgrade factors and the pick-up and stairs points.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/resources/Assets.h"
#include "engine/scene/Ref.h"
#include "game/core/CommonHandle.h"
#include "game/world/FloorRuns.h"
#include "game/core/InMapParent.h"

namespace game {

// The factors the upgrade levels set: climbing time per floor, the share of floors a
// disaster breaks, the factor on floor earnings.
struct UpgradeScales {
  float StairsTime = CommonHandle::StairsOriginTime;
  float DefenseScale = CommonHandle::DefenseOriginScale;
  float EarningsScale = CommonHandle::EarningsOriginScale;
};

class SingleMap {
 public:
  SingleMap() = default;
  SingleMap(const SingleMap&) = delete;
  SingleMap& operator=(const SingleMap&) = delete;

  void Create();
  void CreateFloorComplete(int curLevel);
  // Builds the finished-floor copies and hundred labels within the camera's reach of a
  // height that are not built yet. A tall tower is built only where it can be seen, so a
  // start at level 10,000,000 is as quick as one at level 10.
  void ShowAround(float height);
  // Whether ShowAround would build nothing for any height between lo and hi: every floor
  // and label of the bands they give is built (they are never taken down).
  bool BuildsNothingWithin(float lo, float hi) const;
  // How many floors above and below a height the camera can show (its far plane).
  static constexpr int kReachFloors = 480;
  // Finished-floor copies built so far.
  int builtLowFloors() const { return builtCount_; }
  const FloorRuns& floorRuns() const { return runs_; }
  void RefreshAdvertising(int floor);
  // Applies an upgrade level to the factors; other keys are ignored.
  void CountScience(const std::string& keyName, int level);
  const UpgradeScales& Scales() const { return scales_; }
  // The pick-up point and the foot of the staircase, (0, 0, 0) until the map is built.
  engine::Vector3 GetBrickPointPos() const { return brickPointPos_; }
  engine::Vector3 GetFloorStairsPos() const { return floorStairsPos_; }
  void SetParent(InMapParent type, engine::Transform* tran);
  void SwitchFixed(bool bo);
  // What the repair button does when clicked: the message panel on the normal layer.
  void OnFixedClick();

  // For the tests and the benchmarks.
  engine::GameObject* mapObject() const { return m_objMap.Get(); }
  engine::GameObject* floorGroup() const { return m_tranFloor.Get(); }
  engine::GameObject* topFloor() const { return m_tranSecondFloor.Get(); }
  engine::GameObject* labelGroup() const { return m_tranLabelGroup.Get(); }
  engine::GameObject* movingLabel() const { return m_tranDefault.Get(); }
  engine::GameObject* fixedPanel() const { return m_fixedPanel.Get(); }
  engine::GameObject* brokenGroup() const { return m_tranBroken.Get(); }
  int milestoneIndex() const { return m_intCurPanelFloor; }
  std::shared_ptr<engine::Material> boardMaterial() const { return m_matAdvertising; }
  const std::vector<engine::GameObjectRef>& hundredLabels() const { return hundred_; }
  std::string BoardText(const char* child) const;

 private:
  void InitFloorLabel(int F);
  void InitFloor(int F);
  void CreateSecondFloor(int L);
  void CreateLowFloorComplete(int L);
  void RefreshLabelFloor1(int L);
  void CreateLabel(int L);
  void CreateLabel100(int L);
  void RefreshLabelMilestone(int L);
  void RefreshFloorLabel(int L);
  engine::GameObject* PlaceFloor(const char* path, int index);
  void ShowColLater(engine::GameObject* floor);

  engine::GameObjectRef m_objMap;
  engine::GameObjectRef m_tranFloor;
  engine::GameObjectRef m_tranSecondFloor, m_objSecondFloor;
  engine::GameObjectRef m_tranGetPoint;
  engine::GameObjectRef m_tranStairsPoint;
  engine::GameObjectRef m_tranAdvertising;
  engine::GameObjectRef m_tranBroken;
  engine::GameObjectRef m_textFloor, m_textMoney, m_textMoney2;
  std::shared_ptr<engine::Material> m_matAdvertising;
  int m_intCurPanelFloor = 0;
  engine::GameObjectRef m_tranLabelGroup;
  engine::GameObjectRef m_tranDefault, m_txtDefaultCurFloor;
  engine::GameObjectRef m_fixedPanel, m_btnFixed;
  std::vector<engine::GameObjectRef> hundred_;
  UpgradeScales scales_;
  engine::Vector3 brickPointPos_{}, floorStairsPos_{};
  // Which finished floors (below the top copy) and hundred labels have been built.
  int level_ = 0;
  std::vector<bool> builtLow_;
  std::vector<bool> builtHundred_;
  int builtCount_ = 0;
  FloorRuns runs_;                                      // how the finished floors are drawn
  int shownLo_ = 0, shownHi_ = -1, shownLabelHi_ = -1;  // the last band filled
  // The floors and the top label ShowAround fills for a height.
  struct Band {
    int lo, hi, labelHi;
  };
  Band BandAt(float height) const;
  void BuildLow(int index, bool showCol);
};

}  // namespace game
