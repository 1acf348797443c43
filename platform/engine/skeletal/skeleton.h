// A skeleton made from skeleton data: one slot per slot of the data, each
// showing an attachment or nothing. A region attachment shows a sprite with a
// material of a named shader, as the runtime's sprite attachment loader makes
// it.
//
//   skeletal::Slot* slot = skeleton.FindSlot("weapon");          // null when missing
//   slot->SetAttachment(skeletal::RegionAttachment::FromSprite(sword, "Sprites/Default"));
//   slot->attachment()->name();                                  // the sprite's name
//
// Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/material.h"
#include "engine/skeletal/skeleton_data.h"
#include "engine/ui/sprite.h"

namespace skeletal {

class Attachment {
 public:
  virtual ~Attachment() = default;
  const std::string& name() const { return name_; }

 protected:
  explicit Attachment(std::string name) : name_(std::move(name)) {}

 private:
  std::string name_;
};

// A sprite shown in a slot. Its size is the sprite's size in world units.
class RegionAttachment final : public Attachment {
 public:
  // Named after the sprite; its material is a new one of the shader's name.
  // A null sprite or an empty shader name is std::invalid_argument.
  static std::shared_ptr<RegionAttachment> FromSprite(std::shared_ptr<ui::Sprite> sprite,
                                                      std::string_view shaderName);

  const std::shared_ptr<ui::Sprite>& sprite() const { return sprite_; }
  const engine::MaterialPtr& material() const { return material_; }
  const std::string& shaderName() const { return material_->name(); }
  float width() const { return width_; }
  float height() const { return height_; }

 private:
  RegionAttachment(std::string name, std::shared_ptr<ui::Sprite> sprite, engine::MaterialPtr material);

  std::shared_ptr<ui::Sprite> sprite_;
  engine::MaterialPtr material_;
  float width_ = 0, height_ = 0;
};

class Slot {
 public:
  explicit Slot(const SlotData& data) : data_(&data) {}
  const std::string& name() const { return data_->name; }
  const std::shared_ptr<Attachment>& attachment() const { return attachment_; }
  // Null shows nothing.
  void SetAttachment(std::shared_ptr<Attachment> attachment) { attachment_ = std::move(attachment); }

 private:
  const SlotData* data_;
  std::shared_ptr<Attachment> attachment_;
};

class Skeleton {
 public:
  // Null data is std::invalid_argument.
  explicit Skeleton(SkeletonDataPtr data);

  const SkeletonDataPtr& data() const { return data_; }
  Slot* FindSlot(std::string_view name);
  std::vector<Slot>& slots() { return slots_; }

 private:
  SkeletonDataPtr data_;
  std::vector<Slot> slots_;
};

}  // namespace skeletal
