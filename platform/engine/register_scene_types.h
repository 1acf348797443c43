// The component types of physics, cameras, sprites and the animation player
// for the type registry (templates make them by name). Internal: called by
// engine::RegisterTypes.
//
//   detail::RegisterSceneComponentTypes(registry.Module(kModuleName));
#pragma once

namespace di {
class ModuleInfo;
}

namespace engine::detail {

void RegisterSceneComponentTypes(di::ModuleInfo& module);

}  // namespace engine::detail
