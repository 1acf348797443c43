#include <string>

#include "engine/skeletal/register.h"
#include "engine/skeletal/skeletal_animation.h"
#include "engine/skeletal/skeletal_graphic.h"
#include "lua/class_builder.h"

namespace skeletal {

void RegisterLuaApi(lua::LuaState& state) {
  lua::ClassBuilder<TrackEntry>(state, "Engine.Skeletal.TrackEntry")
      .Property("trackIndex", &TrackEntry::trackIndex)
      .Property("animationName", [](const TrackEntry& e) { return e.animationName(); })
      .Property("loop", &TrackEntry::loop)
      .Property("trackTime", &TrackEntry::trackTime)
      .Property("duration", &TrackEntry::duration)
      .Property("isComplete", &TrackEntry::IsComplete);
  lua::ClassBuilder<AnimationState>(state, "Engine.Skeletal.AnimationState")
      .Property("timeScale", &AnimationState::timeScale, &AnimationState::SetTimeScale)
      .Method("GetCurrent", &AnimationState::GetCurrent)
      .Method("SetAnimation", [](AnimationState& s, int track, std::string name,
                                 bool loop) { return s.SetAnimation(track, name, loop); })
      .Method("ClearTrack", &AnimationState::ClearTrack);
  lua::ClassBuilder<SkeletalAnimation>(state, "Engine.Skeletal.SkeletalAnimation")
      .Base<engine::Component>()
      .Property("AnimationState", [](const SkeletalAnimation& a) { return a.AnimationState(); });
  lua::ClassBuilder<SkeletalGraphic>(state, "Engine.Skeletal.SkeletalGraphic")
      .Base<ui::MaskableGraphic>()
      .Property("AnimationState", [](const SkeletalGraphic& g) { return g.AnimationState(); })
      .Property("startingAnimation", &SkeletalGraphic::startingAnimation,
                &SkeletalGraphic::SetStartingAnimation)
      .Property("startingLoop", &SkeletalGraphic::startingLoop, &SkeletalGraphic::SetStartingLoop);
}

}  // namespace skeletal
