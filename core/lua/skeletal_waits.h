// Waits on a skeletal-animation UI graphic that call a Lua function, on the
// shared routine host (CoroutineProxy) through LuaFunctionHelper (an error in
// the function is caught and logged). Registered for the scripts as members
// of Engine.Skeletal.SkeletalGraphic: "graphic:WaitForSkeletalEvent('hit', fn)".
//
//   SkeletalGraphicWaits::WaitForSkeletalAnimationComplete(graphic, onDone);
//   SkeletalGraphicWaits::WaitForSkeletalEvent(graphic, "hit", onHit);
//
// Main thread only.
#pragma once

#include <string>

#include "engine/skeletal/skeletal_graphic.h"
#include "lua/lua_fwd.h"
#include "lua/lua_ref.h"

namespace ZuFramework {

class SkeletalGraphicWaits {
 public:
  // Calls the function once the entry now on track 0 completes or ends; at
  // once when the track is empty (or the graphic has no state). A graphic
  // destroyed before then drops the wait. A missing or destroyed graphic is
  // ZuArgumentError.
  static void WaitForSkeletalAnimationComplete(skeletal::SkeletalGraphic* graphic,
                                               lua::LuaFunctionPtr function);
  // Calls the function once the graphic's animation state fires an event of
  // that name (the wait stops listening at the first one). A missing or
  // destroyed graphic, or one without an animation state, is ZuArgumentError.
  // A graphic destroyed before the event drops the wait.
  static void WaitForSkeletalEvent(skeletal::SkeletalGraphic* graphic, std::string eventName,
                                   lua::LuaFunctionPtr function);
};

}  // namespace ZuFramework
