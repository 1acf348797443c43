#include "core/transform_extensions.h"

#include <string>
#include <vector>

#include "core/zu_argument_error.h"
#include "lua/class_builder.h"

namespace ZuFramework {

namespace {

using engine::Vector2;
using engine::Vector3;

bool Missing(const engine::Object* object) {
  return object == nullptr || object->IsDestroyed();
}

const ui::RectTransform& Require(const ui::RectTransform* rect, const char* member) {
  if (Missing(rect)) {
    throw ZuArgumentError(
        std::string("RectTransformExtensions.") + member + ": the rect transform is missing or destroyed",
        "rectTransform");
  }
  return *rect;
}

ui::RectTransform& Require(ui::RectTransform* rect, const char* member) {
  return const_cast<ui::RectTransform&>(Require(static_cast<const ui::RectTransform*>(rect), member));
}

}  // namespace

// ---- RectTransformExtensions

void RectTransformExtensions::SetAnchoredPosX(Rect* rect, float x) {
  if (Missing(rect)) return;
  Vector2 p = rect->anchoredPosition();
  rect->SetAnchoredPosition({x, p.y});
}

void RectTransformExtensions::SetAnchoredPosY(Rect* rect, float y) {
  if (Missing(rect)) return;
  Vector2 p = rect->anchoredPosition();
  rect->SetAnchoredPosition({p.x, y});
}

void RectTransformExtensions::SetAnchoredPos(Rect* rect, float x, float y) {
  if (!Missing(rect)) rect->SetAnchoredPosition({x, y});
}

void RectTransformExtensions::SetWidth(Rect* rect, float width) {
  if (Missing(rect)) return;
  rect->SetSizeDelta({width, rect->sizeDelta().y});
}

void RectTransformExtensions::SetHeight(Rect* rect, float height) {
  if (Missing(rect)) return;
  rect->SetSizeDelta({rect->sizeDelta().x, height});
}

void RectTransformExtensions::SetSize(Rect* rect, float width, float height) {
  if (!Missing(rect)) rect->SetSizeDelta({width, height});
}

void RectTransformExtensions::SetAnchorMin(Rect* rect, float x, float y) {
  if (!Missing(rect)) rect->SetAnchorMin({x, y});
}

void RectTransformExtensions::SetAnchorMax(Rect* rect, float x, float y) {
  if (!Missing(rect)) rect->SetAnchorMax({x, y});
}

void RectTransformExtensions::SetLocalEulerAngles(Rect* rect, float x, float y, float z) {
  if (!Missing(rect)) rect->transform()->SetLocalEulerAngles({x, y, z});
}

std::array<Vector3, 4> RectTransformExtensions::GetLocalCorners(const Rect* rect) {
  return Require(rect, "GetLocalCorners").GetLocalCorners();
}

std::array<Vector3, 4> RectTransformExtensions::GetWorldCorners(const Rect* rect) {
  return Require(rect, "GetWorldCorners").GetWorldCorners();
}

float RectTransformExtensions::GetOffsetMinX(const Rect* rect) {
  return Require(rect, "GetOffsetMinX").offsetMin().x;
}

float RectTransformExtensions::GetOffsetMinY(const Rect* rect) {
  return Require(rect, "GetOffsetMinY").offsetMin().y;
}

float RectTransformExtensions::GetOffsetMaxX(const Rect* rect) {
  return Require(rect, "GetOffsetMaxX").offsetMax().x;
}

float RectTransformExtensions::GetOffsetMaxY(const Rect* rect) {
  return Require(rect, "GetOffsetMaxY").offsetMax().y;
}

void RectTransformExtensions::SetOffsetMinX(Rect* rect, float x) {
  Rect& r = Require(rect, "SetOffsetMinX");
  r.SetOffsetMin({x, r.offsetMin().y});
}

void RectTransformExtensions::SetOffsetMinY(Rect* rect, float y) {
  Rect& r = Require(rect, "SetOffsetMinY");
  r.SetOffsetMin({r.offsetMin().x, y});
}

void RectTransformExtensions::SetOffsetMaxX(Rect* rect, float x) {
  Rect& r = Require(rect, "SetOffsetMaxX");
  r.SetOffsetMax({x, r.offsetMax().y});
}

void RectTransformExtensions::SetOffsetMaxY(Rect* rect, float y) {
  Rect& r = Require(rect, "SetOffsetMaxY");
  r.SetOffsetMax({r.offsetMax().x, y});
}

void RectTransformExtensions::SetOffsetMin(Rect* rect, float x, float y) {
  Require(rect, "SetOffsetMin").SetOffsetMin({x, y});
}

void RectTransformExtensions::SetOffsetMax(Rect* rect, float x, float y) {
  Require(rect, "SetOffsetMax").SetOffsetMax({x, y});
}

// ---- TransformExtensions

void TransformExtensions::SetScaleX(Transform* t, float x) {
  if (Missing(t)) return;
  Vector3 s = t->localScale();
  t->SetLocalScale({x, s.y, s.z});
}

void TransformExtensions::SetScaleY(Transform* t, float y) {
  if (Missing(t)) return;
  Vector3 s = t->localScale();
  t->SetLocalScale({s.x, y, s.z});
}

void TransformExtensions::SetScaleZ(Transform* t, float z) {
  if (Missing(t)) return;
  Vector3 s = t->localScale();
  t->SetLocalScale({s.x, s.y, z});
}

void TransformExtensions::SetScale(Transform* t, float x, float y) {
  if (!Missing(t)) t->SetLocalScale({x, y, t->localScale().z});
}

void TransformExtensions::SetScale(Transform* t, float x, float y, float z) {
  if (!Missing(t)) t->SetLocalScale({x, y, z});
}

void TransformExtensions::SetLocalPosX(Transform* t, float x) {
  if (Missing(t)) return;
  Vector3 p = t->localPosition();
  t->SetLocalPosition({x, p.y, p.z});
}

void TransformExtensions::SetLocalPosY(Transform* t, float y) {
  if (Missing(t)) return;
  Vector3 p = t->localPosition();
  t->SetLocalPosition({p.x, y, p.z});
}

void TransformExtensions::SetLocalPosZ(Transform* t, float z) {
  if (Missing(t)) return;
  Vector3 p = t->localPosition();
  t->SetLocalPosition({p.x, p.y, z});
}

void TransformExtensions::SetLocalPos(Transform* t, float x, float y, float z) {
  if (!Missing(t)) t->SetLocalPosition({x, y, z});
}

void TransformExtensions::SetPositionX(Transform* t, float x) {
  if (Missing(t)) return;
  Vector3 p = t->position();
  t->SetPosition({x, p.y, p.z});
}

void TransformExtensions::SetPositionY(Transform* t, float y) {
  if (Missing(t)) return;
  Vector3 p = t->position();
  t->SetPosition({p.x, y, p.z});
}

void TransformExtensions::SetPositionZ(Transform* t, float z) {
  if (Missing(t)) return;
  Vector3 p = t->position();
  t->SetPosition({p.x, p.y, z});
}

void TransformExtensions::SetPosition(Transform* t, float x, float y, float z) {
  if (!Missing(t)) t->SetPosition({x, y, z});
}

// ---- Registration

void RegisterTransformExtensionsLuaApi(lua::LuaState& state) {
  using R = RectTransformExtensions;
  using Rect = ui::RectTransform;
  lua::ClassBuilder<Rect>(state, {})
      .GuardedMethod("SetAnchoredPosX", &R::SetAnchoredPosX)
      .GuardedMethod("SetAnchoredPosY", &R::SetAnchoredPosY)
      .GuardedMethod("SetAnchoredPos", &R::SetAnchoredPos)
      .GuardedMethod("SetWidth", &R::SetWidth)
      .GuardedMethod("SetHeight", &R::SetHeight)
      .GuardedMethod("SetSize", &R::SetSize)
      .GuardedMethod("SetAnchorMin", &R::SetAnchorMin)
      .GuardedMethod("SetAnchorMax", &R::SetAnchorMax)
      .GuardedMethod("SetLocalEulerAngles", &R::SetLocalEulerAngles)
      // GetLocalCorners and GetWorldCorners are the rect transform's own
      // members (Engine.UI.RectTransform): the same arrays, and the same error
      // on a destroyed rectangle.
      .Method("GetOffsetMinX", &R::GetOffsetMinX)
      .Method("GetOffsetMinY", &R::GetOffsetMinY)
      .Method("GetOffsetMaxX", &R::GetOffsetMaxX)
      .Method("GetOffsetMaxY", &R::GetOffsetMaxY)
      .Method("SetOffsetMinX", &R::SetOffsetMinX)
      .Method("SetOffsetMinY", &R::SetOffsetMinY)
      .Method("SetOffsetMaxX", &R::SetOffsetMaxX)
      .Method("SetOffsetMaxY", &R::SetOffsetMaxY)
      .Method("SetOffsetMin", &R::SetOffsetMin)
      .Method("SetOffsetMax", &R::SetOffsetMax);

  using T = TransformExtensions;
  using Tf = engine::Transform;
  lua::ClassBuilder<Tf>(state, {})
      .GuardedMethod("SetScaleX", &T::SetScaleX)
      .GuardedMethod("SetScaleY", &T::SetScaleY)
      .GuardedMethod("SetScaleZ", &T::SetScaleZ)
      .GuardedMethod("SetScale", static_cast<void (*)(Tf*, float, float)>(&T::SetScale))
      .GuardedMethod("SetScale", static_cast<void (*)(Tf*, float, float, float)>(&T::SetScale))
      .GuardedMethod("SetLocalPosX", &T::SetLocalPosX)
      .GuardedMethod("SetLocalPosY", &T::SetLocalPosY)
      .GuardedMethod("SetLocalPosZ", &T::SetLocalPosZ)
      .GuardedMethod("SetLocalPos", &T::SetLocalPos)
      .GuardedMethod("SetPositionX", &T::SetPositionX)
      .GuardedMethod("SetPositionY", &T::SetPositionY)
      .GuardedMethod("SetPositionZ", &T::SetPositionZ)
      .GuardedMethod("SetPosition", &T::SetPosition);
}

}  // namespace ZuFramework
