// SceneCommand: a story-scene behaviour naming a scene, a task and its
// command arguments. Set on object templates; the Lua-bound behaviours hand
// it to their Lua instance unchanged.
//
//   auto* command = go->AddComponent<SceneCommand>();
//   command->sceneName = "Harbour"; command->taskID = 12;
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"

namespace ZuFramework {

// One argument of a story command, as the story tool wrote it.
struct SceneCommandArg {
  std::string value;
};

class SceneCommand : public engine::Component {
 public:
  std::string sceneName;
  std::int32_t taskID = 0;
  std::vector<SceneCommandArg> SceneCommandList;

  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }
};

}  // namespace ZuFramework
