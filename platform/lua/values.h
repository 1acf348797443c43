// Value types that cross into Lua as tables: the engine's vectors,
// rotations, colours and rectangles.
//
//   lua::Vector3 v{1, 2, 3};
//   lua::Push(L, v);               // {x=1, y=2, z=3} with the base script's Vector3 metatable
//   auto q = lua::Get<lua::Quaternion>(L, 1);   // {x=, y=, z=, w=}
//
// The tables carry the metatable of the base script's global of the same name
// ("Vector2", "Vector3", "Quaternion", "Color", "Rect") when it exists, so
// scripts get the arithmetic the base script defines; without the base script
// they are plain. The C++ types are the engine's (engine/vector.h, ...).
#pragma once

#include "engine/color.h"
#include "engine/quaternion.h"
#include "engine/rect.h"
#include "engine/vector.h"

namespace lua {

using Vector2 = engine::Vector2;
using Vector3 = engine::Vector3;
using Quaternion = engine::Quaternion;
using Color = engine::Color;
using Color32 = engine::Color32;
using Rect = engine::Rect;

}  // namespace lua
