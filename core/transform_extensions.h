// One-line helpers on transforms and UI rectangles, registered for the
// scripts as members of the types they extend ("rt:SetWidth(200)",
// "tf:SetScaleX(2)"). A setter of one component reads the current value and
// replaces only that component. Guarded helpers do nothing for a missing or
// destroyed object; the offset helpers and the readers raise
// ZuArgumentError for one.
//
//   RectTransformExtensions::SetAnchoredPosX(rect, 40);    // y kept
//   TransformExtensions::SetScale(transform, 2, 2);        // z kept
//
// Main thread only.
#pragma once

#include <array>

#include "engine/transform.h"
#include "engine/ui/rect_transform.h"
#include "lua/lua_fwd.h"

namespace ZuFramework {

class RectTransformExtensions {
 public:
  using Rect = ui::RectTransform;

  // Guarded.
  static void SetAnchoredPosX(Rect* rect, float x);
  static void SetAnchoredPosY(Rect* rect, float y);
  static void SetAnchoredPos(Rect* rect, float x, float y);
  static void SetWidth(Rect* rect, float width);
  static void SetHeight(Rect* rect, float height);
  static void SetSize(Rect* rect, float width, float height);
  static void SetAnchorMin(Rect* rect, float x, float y);
  static void SetAnchorMax(Rect* rect, float x, float y);
  static void SetLocalEulerAngles(Rect* rect, float x, float y, float z);

  // Unguarded: bottom left, top left, top right, bottom right.
  static std::array<engine::Vector3, 4> GetLocalCorners(const Rect* rect);
  static std::array<engine::Vector3, 4> GetWorldCorners(const Rect* rect);
  static float GetOffsetMinX(const Rect* rect);
  static float GetOffsetMinY(const Rect* rect);
  static float GetOffsetMaxX(const Rect* rect);
  static float GetOffsetMaxY(const Rect* rect);
  static void SetOffsetMinX(Rect* rect, float x);
  static void SetOffsetMinY(Rect* rect, float y);
  static void SetOffsetMaxX(Rect* rect, float x);
  static void SetOffsetMaxY(Rect* rect, float y);
  static void SetOffsetMin(Rect* rect, float x, float y);
  static void SetOffsetMax(Rect* rect, float x, float y);
};

class TransformExtensions {
 public:
  using Transform = engine::Transform;

  // All guarded.
  static void SetScaleX(Transform* transform, float x);
  static void SetScaleY(Transform* transform, float y);
  static void SetScaleZ(Transform* transform, float z);
  static void SetScale(Transform* transform, float x, float y);  // z kept
  static void SetScale(Transform* transform, float x, float y, float z);
  static void SetLocalPosX(Transform* transform, float x);
  static void SetLocalPosY(Transform* transform, float y);
  static void SetLocalPosZ(Transform* transform, float z);
  static void SetLocalPos(Transform* transform, float x, float y, float z);
  static void SetPositionX(Transform* transform, float x);
  static void SetPositionY(Transform* transform, float y);
  static void SetPositionZ(Transform* transform, float z);
  static void SetPosition(Transform* transform, float x, float y, float z);
};

// Adds both classes' members to Engine.UI.RectTransform and Engine.Transform.
void RegisterTransformExtensionsLuaApi(lua::LuaState& state);

}  // namespace ZuFramework
