// Adds the UI stand-in's component types to a type registry (the engine's
// module "engine", namespace "Engine.UI"), so that templates make them and
// scripts and look-ups find them by name ("Image", "Engine.UI.Button").
//
//   engine::RegisterTypes(registry);
//   ui::RegisterTypes(registry);
//   auto* image = object->GetComponent("Image");
#pragma once

#include "di/type_registry.h"

namespace ui {

void RegisterTypes(di::TypeRegistry& registry);

}  // namespace ui
