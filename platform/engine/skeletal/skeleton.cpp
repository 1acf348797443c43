#include "engine/skeletal/skeleton.h"

#include <stdexcept>

namespace skeletal {

std::shared_ptr<RegionAttachment> RegionAttachment::FromSprite(std::shared_ptr<ui::Sprite> sprite,
                                                               std::string_view shaderName) {
  if (!sprite) throw std::invalid_argument("a region attachment needs a sprite");
  if (shaderName.empty()) throw std::invalid_argument("a region attachment needs a shader name");
  std::string name = sprite->name();
  auto material = engine::Material::Create(std::string(shaderName));
  return std::shared_ptr<RegionAttachment>(
      new RegionAttachment(std::move(name), std::move(sprite), std::move(material)));
}

RegionAttachment::RegionAttachment(std::string name, std::shared_ptr<ui::Sprite> sprite,
                                   engine::MaterialPtr material)
    : Attachment(std::move(name)), sprite_(std::move(sprite)), material_(std::move(material)) {
  engine::Vector2 size = sprite_->size();
  width_ = size.x;
  height_ = size.y;
}

Skeleton::Skeleton(SkeletonDataPtr data) : data_(std::move(data)) {
  if (!data_) throw std::invalid_argument("a skeleton needs skeleton data");
  slots_.reserve(data_->slots().size());
  for (const SlotData& s : data_->slots()) slots_.emplace_back(s);
}

Slot* Skeleton::FindSlot(std::string_view name) {
  for (Slot& s : slots_) {
    if (s.name() == name) return &s;
  }
  return nullptr;
}

}  // namespace skeletal
