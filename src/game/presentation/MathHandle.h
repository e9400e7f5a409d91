// Geometry, parsing and date helpers, and the interface's reference size for the current
// screen shape. The tools service creates it and forwards each helper under its name.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/math/Vector.h"
#include "game/core/CommonHandle.h"
#include "game/core/DateTime.h"

namespace game {

class MainMono;

class MathHandle {
 public:
  using Vector2 = engine::Vector2;
  using Vector3 = engine::Vector3;

  void SetCom(MainMono* com) { Com = com; }
  void Init();
  void RemoveAtAll() {}

  Vector2 PanelReferenceResolution = CommonHandle::ReferenceResolution;

  static Vector3 GetIntersectionXY(Vector3 a1, Vector3 a2, Vector3 b1, Vector3 b2);
  static Vector3 GetIntersectionXZ(Vector3 a1, Vector3 a2, Vector3 b1, Vector3 b2);
  static Vector2 RotaFormCenterXY(float angle, Vector2 v);
  static Vector3 RotaFormCenterXY(float angle, Vector3 v);
  static Vector3 RotaFormCenterXZ(float angle, Vector3 v);
  Vector3 Pos3D2Panel(Vector3 world) const;
  Vector3 Pos3D2PanelLandscape(Vector3 world) const;
  Vector3 Pos3D2PanelLandscapeWidth2248(Vector3 world) const;
  static int Str2Int(const std::string& text);
  static float Str2Float(const std::string& text);
  static bool IsInSidePloy(const std::vector<Vector2>& polygon, Vector2 p);
  static Vector3 rtRoundLine(Vector3 axis, Vector3 p, float angle);
  static std::string DateTime2String(const DateTime& d);
  static DateTime String2DateTime(const std::string& text);

  // The main camera's viewport point of a world point; the camera fills this in.
  std::function<Vector3(Vector3)> worldToViewport;

 private:
  MainMono* Com = nullptr;
  float ScreenWidth() const;
  float ScreenHeight() const;
};

}  // namespace game
