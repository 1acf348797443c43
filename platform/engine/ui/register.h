// Adds the UI stand-in's component types to a type registry (module
// "engine.ui", namespace "Engine.UI"), so that templates make them and
// scripts and look-ups find them by name ("Image", "Engine.UI.Button").
//
//   engine::RegisterTypes(registry);
//   ui::RegisterTypes(registry);
//   auto* image = object->GetComponent("Image");
#pragma once

#include "di/type_registry.h"

namespace ui {

inline constexpr const char* kModuleName = "engine.ui";

void RegisterTypes(di::TypeRegistry& registry);

}  // namespace ui
