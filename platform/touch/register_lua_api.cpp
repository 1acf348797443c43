#include <string>

#include "lua/class_builder.h"
#include "lua/lua_state.h"
#include "touch/finger.h"
#include "touch/register.h"

namespace touch {

void RegisterLuaApi(lua::LuaState& state) {
  // Read only: a finger is the library's record of what happened.
  lua::ClassBuilder<Finger>(state, "Touch.Finger")
      .Property("Index", [](const Finger& f) { return f.index; })
      .Property("ScreenPosition", [](const Finger& f) { return f.screenPosition; })
      .Property("StartScreenPosition", [](const Finger& f) { return f.startScreenPosition; })
      .Property("LastScreenPosition", [](const Finger& f) { return f.lastScreenPosition; })
      .Property("ScreenDelta", [](const Finger& f) { return f.screenDelta(); })
      .Property("SwipeScreenDelta", [](const Finger& f) { return f.swipeScreenDelta(); })
      .Property("Age", [](const Finger& f) { return f.age; })
      .Property("Set", [](const Finger& f) { return f.set; })
      .Property("Down", [](const Finger& f) { return f.down; })
      .Property("Up", [](const Finger& f) { return f.up; })
      .Property("Tap", [](const Finger& f) { return f.tap; })
      .Property("Swipe", [](const Finger& f) { return f.swipe; })
      .Property("IsOverGui", [](const Finger& f) { return f.isOverGui; })
      .Property("StartedOverGui", [](const Finger& f) { return f.startedOverGui; })
      .ToString([](const Finger& f) { return "Finger " + std::to_string(f.index); });
}

}  // namespace touch
