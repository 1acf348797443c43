// The members of Utility that work on the UI stand-in.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/utility.h"
#include "core/zu_file_utils.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/image_encoding.h"
#include "engine/material.h"
#include "engine/physics.h"
#include "engine/skeletal/skeletal_graphic.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_rebuilder.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "engine/ui/texture2d.h"
#include "engine/write_whole_file.h"

namespace ZuFramework {

engine::Vector2 Utility::ScreenPointToLocalPoint(const ui::RectTransform* rect, engine::Vector2 screenPoint,
                                                 const engine::Camera* camera) {
  engine::Vector2 local{};
  if (rect == nullptr) return local;
  if (camera == nullptr) {
    // Overlay canvases: the stand-in's own conversion.
    ui::RectTransformUtility::ScreenPointToLocalPointInRectangle(*rect, screenPoint, &local);
    return local;
  }
  // Seen through a camera: where the camera's ray meets the rectangle's plane.
  const engine::Transform* t = rect->transform();
  const engine::Ray ray = camera->ScreenPointToRay({screenPoint.x, screenPoint.y, 0});
  const engine::Vector3 normal = t->forward();
  const float facing = engine::Vector3::Dot(ray.direction, normal);
  if (std::abs(facing) < 1e-6f) return local;  // edge-on
  const float distance = engine::Vector3::Dot(t->position() - ray.origin, normal) / facing;
  const engine::Vector3 hit = t->InverseTransformPoint(ray.origin + ray.direction * distance);
  return {hit.x, hit.y};
}

std::vector<engine::Vector2> Utility::ScreenPointToLocalPoints(engine::Vector2 screenPoint,
                                                               const engine::Camera* camera,
                                                               const std::vector<ui::RectTransform*>& rects) {
  std::vector<engine::Vector2> points;
  points.reserve(rects.size());
  for (const ui::RectTransform* rect : rects)
    points.push_back(ScreenPointToLocalPoint(rect, screenPoint, camera));
  return points;
}

std::optional<std::array<engine::Vector3, 4>> Utility::GetWorldCorners(engine::GameObject* gameObject) {
  if (gameObject == nullptr) return std::nullopt;
  const auto* rect = gameObject->GetComponent<ui::RectTransform>();
  if (rect == nullptr) return std::nullopt;
  return rect->GetWorldCorners();
}

void Utility::ForceRebuildLayoutImmediate(ui::RectTransform* rect) {
  if (rect != nullptr) ui::LayoutRebuilder::ForceRebuildLayoutImmediate(*rect);
}

void Utility::SaveTexture2D(const std::string& path, const ui::Texture2D& texture,
                            const std::string& extension) {
  const std::filesystem::path file = ResolvePersistentPath(path);
  // Exactly ".jpg": ".JPG" and ".jpeg" are written as PNG.
  const std::string chosen = extension.empty() ? file.extension().string() : extension;
  const std::string bytes = chosen == ".jpg"
                                ? engine::EncodeJpeg(texture.width(), texture.height(), texture.rgba())
                                : engine::EncodePng(texture.width(), texture.height(), texture.rgba());
  ZuFileUtils::CreateParentDirectoriesIfNotExists(file.string());
  engine::WriteWholeFile(file, bytes);  // replaces any file; a failure throws
}

void Utility::SetOverrideSorting(engine::GameObject* gameObject, bool blockRaycast, int sortingOrder) {
  if (gameObject == nullptr) return;
  auto* canvas = gameObject->GetComponent<ui::Canvas>();
  if (canvas == nullptr) canvas = gameObject->AddComponent<ui::Canvas>();
  if (blockRaycast && gameObject->GetComponent<ui::GraphicRaycaster>() == nullptr)
    gameObject->AddComponent<ui::GraphicRaycaster>();
  canvas->SetOverrideSorting(true);
  canvas->SetSortingOrder(sortingOrder);
}

void Utility::ResetOverrideSorting(engine::GameObject* gameObject) {
  if (gameObject == nullptr) return;
  if (auto* raycaster = gameObject->GetComponent<ui::GraphicRaycaster>()) engine::Destroy(raycaster);
  if (auto* canvas = gameObject->GetComponent<ui::Canvas>()) engine::Destroy(canvas);
}

ui::CanvasGroup* Utility::GetOrAddCanvasGroup(engine::GameObject* gameObject) {
  return gameObject != nullptr ? ui::CanvasGroup::GetOrAdd(gameObject) : nullptr;
}

void Utility::SetMaterial(engine::GameObject* gameObject, std::shared_ptr<engine::Material> material) {
  if (gameObject == nullptr) return;
  if (auto* image = gameObject->GetComponent<ui::Image>()) image->SetMaterial(std::move(material));
}

float Utility::GetTextPreferredWidth(engine::GameObject* gameObject, std::string_view text) {
  if (gameObject == nullptr) return 0;
  const auto* label = gameObject->GetComponent<ui::Text>();
  if (label == nullptr) return 0;
  return label->GetPreferredWidth(text) / label->pixelsPerUnit();
}

void Utility::SetTextAlignment(engine::GameObject* gameObject, int alignment) {
  if (gameObject == nullptr) return;
  if (alignment < 0 || alignment > 8) throw std::out_of_range("SetTextAlignment: a text anchor is 0 to 8");
  if (auto* label = gameObject->GetComponent<ui::Text>())
    label->SetAlignment(static_cast<ui::TextAnchor>(alignment));
}

void Utility::SetSkeletonGraphicAlpha(engine::GameObject* gameObject, float alpha) {
  if (gameObject == nullptr) return;
  if (auto* graphic = gameObject->GetComponent<skeletal::SkeletalGraphic>()) {
    engine::Color c = graphic->color();
    c.a = alpha;
    graphic->SetColor(c);
  }
}

std::string Utility::AtlasSpriteKey(std::string name) {
  static constexpr std::string_view kClone = "(Clone)";
  for (std::size_t at; (at = name.find(kClone)) != std::string::npos;) name.erase(at, kClone.size());
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

std::vector<std::pair<std::string, std::shared_ptr<ui::Sprite>>> Utility::GetAtlasSprites(
    const ui::SpriteAtlas* atlas) {
  std::vector<std::pair<std::string, std::shared_ptr<ui::Sprite>>> out;
  if (atlas == nullptr) return out;
  for (auto& sprite : atlas->GetSprites())
    if (sprite) out.emplace_back(AtlasSpriteKey(sprite->name()), std::move(sprite));
  return out;
}

}  // namespace ZuFramework
