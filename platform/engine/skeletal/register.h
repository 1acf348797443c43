// The skeletal-animation stand-in's registration: its two components as
// component types (module "engine", namespace "Engine.Skeletal"; templates make
// them and look-ups find them by name), and its classes for the scripts under
// "Engine.Skeletal": SkeletalAnimation, SkeletalGraphic, AnimationState and
// TrackEntry. docs/content.md lists every member.
//
//   skeletal::RegisterTypes(registry);   // after ui::RegisterTypes
//   skeletal::RegisterLuaApi(state);     // after ui::RegisterLuaApi
#pragma once

#include "di/type_registry.h"
#include "lua/lua_fwd.h"

namespace skeletal {

void RegisterTypes(di::TypeRegistry& registry);
void RegisterLuaApi(lua::LuaState& state);

}  // namespace skeletal
