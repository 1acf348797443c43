#include "core/skeletal_extensions.h"

#include <string>

#include "engine/console.h"
#include "lua/class_builder.h"
#include "tasks/main_thread_check.h"

namespace ZuFramework {

namespace {

constexpr std::string_view kAttachmentShader = "Sprites/Default";

bool Missing(const engine::Object* object) {
  return object == nullptr || object->IsDestroyed();
}

}  // namespace

skeletal::TrackEntryPtr SkeletalAnimationExtensions::PlayAnimation(skeletal::SkeletalAnimation* animation,
                                                                   std::string_view name, bool loop) {
  ZU_DCHECK_MAIN_THREAD();
  if (Missing(animation)) return nullptr;
  const auto& state = animation->AnimationState();
  if (!state) throw std::invalid_argument("PlayAnimation: the skeletal animation has no skeleton data");
  return state->SetAnimation(0, name, loop);
}

void SkeletalAnimationExtensions::Attach(skeletal::SkeletalAnimation* animation, std::string_view slotName,
                                         std::shared_ptr<ui::Sprite> sprite) {
  ZU_DCHECK_MAIN_THREAD();
  skeletal::Slot* slot = Missing(animation) || animation->skeleton() == nullptr
                             ? nullptr
                             : animation->skeleton()->FindSlot(slotName);
  if (slot == nullptr) {
    engine::Console::Error("未找到Slot");
    return;
  }
  slot->SetAttachment(skeletal::RegionAttachment::FromSprite(std::move(sprite), kAttachmentShader));
}

bool SkeletalGraphicExtensions::HasAnimation(const skeletal::SkeletalGraphic* graphic,
                                             std::string_view name) {
  return !Missing(graphic) && graphic->skeletonData() != nullptr &&
         graphic->skeletonData()->FindAnimation(name) != nullptr;
}

skeletal::TrackEntryPtr SkeletalGraphicExtensions::PlayAnimation(skeletal::SkeletalGraphic* graphic,
                                                                 std::string_view name, bool loop) {
  ZU_DCHECK_MAIN_THREAD();
  if (!HasAnimation(graphic, name)) return nullptr;
  graphic->SetStartingAnimation(std::string(name));
  return graphic->AnimationState()->SetAnimation(0, name, loop);
}

float SkeletalGraphicExtensions::GetAnimationDuration(const skeletal::SkeletalGraphic* graphic,
                                                      std::string_view name) {
  return HasAnimation(graphic, name) ? graphic->skeletonData()->FindAnimation(name)->duration : 0.0f;
}

void RegisterSkeletalExtensionsLuaApi(lua::LuaState& state) {
  using A = SkeletalAnimationExtensions;
  using G = SkeletalGraphicExtensions;
  lua::ClassBuilder<skeletal::SkeletalAnimation>(state, {})
      .GuardedMethod("PlayAnimation", [](skeletal::SkeletalAnimation* a, std::string name,
                                         bool loop) { return A::PlayAnimation(a, name, loop); })
      .Method("Attach", [](skeletal::SkeletalAnimation* a, std::string slot,
                           std::shared_ptr<ui::Sprite> sprite) { A::Attach(a, slot, std::move(sprite)); });
  lua::ClassBuilder<skeletal::SkeletalGraphic>(state, {})
      .GuardedMethod("HasAnimation", [](const skeletal::SkeletalGraphic* g,
                                        std::string name) { return G::HasAnimation(g, name); })
      .GuardedMethod("PlayAnimation", [](skeletal::SkeletalGraphic* g, std::string name,
                                         bool loop) { return G::PlayAnimation(g, name, loop); })
      .GuardedMethod("GetAnimationDuration", [](const skeletal::SkeletalGraphic* g, std::string name) {
        return G::GetAnimationDuration(g, name);
      });
}

}  // namespace ZuFramework
