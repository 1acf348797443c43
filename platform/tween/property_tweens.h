// Tweens of engine object properties: positions, scale, rotation, the UI's
// anchored position, size, colours and alphas, material colours, text typing,
// a path through points, preferred size, scroll position and fill amount.
// Each is a library value tween; a null object is std::invalid_argument
// "<operation>: no <component>" and no tween starts. A tween whose object was
// destroyed is killed at its next update and writes nothing.
//
//   auto t = tween::props::LocalMove(go->transform(), {0, 2, 0}, 0.5f);
//   tween::props::Rotate(go->transform(), {0, 0, 10}, 1.0f, tween::RotateMode::Fast);
//   tween::props::TypeText(label, "<b>안녕</b>하세요", 2.0f, "DOText");
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/color.h"
#include "engine/material.h"
#include "engine/vector.h"
#include "tween/motion_modes.h"
#include "tween/value_tween.h"

namespace engine {
class Transform;
}  // namespace engine
namespace ui {
class RectTransform;
class Graphic;
class Image;
class CanvasGroup;
class Text;
class LayoutElement;
class ScrollRect;
}  // namespace ui

namespace tween::props {

using ValueTweenPtr = std::shared_ptr<ValueTween>;

// The error for an operation given no object: "<operation>: no <component>".
[[noreturn]] void ThrowNoTarget(const char* operation, const char* component);

// ---- Transforms
ValueTweenPtr Move(engine::Transform* target, engine::Vector3 end, float duration, bool snapping = false,
                   const char* operation = "Move");
ValueTweenPtr LocalMove(engine::Transform* target, engine::Vector3 end, float duration, bool snapping = false,
                        const char* operation = "LocalMove");
ValueTweenPtr Scale(engine::Transform* target, engine::Vector3 end, float duration,
                    const char* operation = "Scale");
// axis 0: x, 1: y, 2: z.
ValueTweenPtr ScaleAxis(engine::Transform* target, int axis, float end, float duration,
                        const char* operation = "ScaleAxis");
// Local rotation towards the Euler angles `end` (degrees) in the given mode.
ValueTweenPtr Rotate(engine::Transform* target, engine::Vector3 end, float duration, RotateMode mode,
                     const char* operation = "Rotate");
// World position along a Catmull-Rom curve through the position at the start
// and the nodes, sampled `resolution` times per segment, at constant speed.
ValueTweenPtr Path(engine::Transform* target, std::vector<engine::Vector3> nodes, float duration,
                   PathType type = PathType::CatmullRom, PathMode mode = PathMode::Full3D,
                   int resolution = 10, const char* operation = "Path");

// ---- Rectangle transforms
ValueTweenPtr AnchorPos(ui::RectTransform* target, engine::Vector2 end, float duration, bool snapping = false,
                        const char* operation = "AnchorPos");
ValueTweenPtr AnchorPos3D(ui::RectTransform* target, engine::Vector3 end, float duration,
                          bool snapping = false, const char* operation = "AnchorPos3D");
// axis 0: x, 1: y.
ValueTweenPtr AnchorPosAxis(ui::RectTransform* target, int axis, float end, float duration,
                            bool snapping = false, const char* operation = "AnchorPosAxis");
ValueTweenPtr SizeDelta(ui::RectTransform* target, engine::Vector2 end, float duration, bool snapping = false,
                        const char* operation = "SizeDelta");

// ---- Graphics and groups
ValueTweenPtr Color(ui::Graphic* target, engine::Color end, float duration, const char* operation = "Color");
ValueTweenPtr Fade(ui::Graphic* target, float alpha, float duration, const char* operation = "Fade");
ValueTweenPtr Fade(ui::CanvasGroup* target, float alpha, float duration,
                   const char* operation = "CanvasGroupFade");
ValueTweenPtr FillAmount(ui::Image* target, float end, float duration, const char* operation = "FillAmount");
// The colour property `property` of a material (shared: every user sees it).
ValueTweenPtr MaterialColor(const engine::MaterialPtr& target, const std::string& property, engine::Color end,
                            float duration, const char* operation = "MaterialColor");
ValueTweenPtr MaterialFade(const engine::MaterialPtr& target, const std::string& property, float alpha,
                           float duration, const char* operation = "MaterialFade");

// Types `end` into the text over the duration, one code point after the
// other; with richText a tag (<...>) is written whole at once.
ValueTweenPtr TypeText(ui::Text* target, std::string end, float duration, bool richText = true,
                       const char* operation = "Text");
// The first `count` code points of `text`, tags kept whole (with richText).
std::string TextPrefix(const std::string& text, std::size_t count, bool richText);
// The code points of `text` that count for typing (tags not counted).
std::size_t TextLength(const std::string& text, bool richText);

// ---- Layout and scrolling
ValueTweenPtr PreferredSize(ui::LayoutElement* target, engine::Vector2 end, float duration,
                            bool snapping = false, const char* operation = "PreferredSize");
ValueTweenPtr NormalizedPos(ui::ScrollRect* target, engine::Vector2 end, float duration,
                            bool snapping = false, const char* operation = "NormalizedPos");
// axis 0: horizontal, 1: vertical.
ValueTweenPtr NormalizedPosAxis(ui::ScrollRect* target, int axis, float end, float duration,
                                bool snapping = false, const char* operation = "NormalizedPosAxis");

}  // namespace tween::props
