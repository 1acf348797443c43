// Helpers on the skeletal-animation components, registered for the scripts
// as members of the types they extend ("anim:PlayAnimation('run', true)",
// "graphic:HasAnimation('idle')"). The waits that call Lua functions are
// zu_core_lua's (core/lua/skeletal_waits.h).
//
//   SkeletalAnimationExtensions::Attach(anim, "weapon", swordSprite);
//   auto entry = SkeletalGraphicExtensions::PlayAnimation(graphic, "win", false);   // null for an unknown
//   name
//
// Main thread only.
#pragma once

#include <memory>
#include <string_view>

#include "engine/skeletal/skeletal_animation.h"
#include "engine/skeletal/skeletal_graphic.h"
#include "engine/ui/sprite.h"
#include "lua/lua_fwd.h"

namespace ZuFramework {

class SkeletalAnimationExtensions {
 public:
  // Sets the animation on track 0 and returns the new entry; null when the
  // component is missing. The name goes to the runtime unchecked (an unknown
  // one is its error).
  static skeletal::TrackEntryPtr PlayAnimation(skeletal::SkeletalAnimation* animation, std::string_view name,
                                               bool loop);
  // Shows the sprite in the named slot as a region attachment of the shader
  // "Sprites/Default", named after the sprite. A slot the skeleton lacks is
  // the error line "未找到Slot" on the engine's console.
  static void Attach(skeletal::SkeletalAnimation* animation, std::string_view slotName,
                     std::shared_ptr<ui::Sprite> sprite);
};

class SkeletalGraphicExtensions {
 public:
  // The graphic is present, has skeleton data and the data holds the animation.
  static bool HasAnimation(const skeletal::SkeletalGraphic* graphic, std::string_view name);
  // When HasAnimation: makes the name the starting animation, sets it on
  // track 0 and returns the entry; otherwise null and nothing changes.
  static skeletal::TrackEntryPtr PlayAnimation(skeletal::SkeletalGraphic* graphic, std::string_view name,
                                               bool loop);
  // The animation's seconds when HasAnimation, else 0.
  static float GetAnimationDuration(const skeletal::SkeletalGraphic* graphic, std::string_view name);
};

// Adds the members to Engine.Skeletal.SkeletalAnimation and SkeletalGraphic.
void RegisterSkeletalExtensionsLuaApi(lua::LuaState& state);

}  // namespace ZuFramework
