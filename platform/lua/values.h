// Value types that cross into Lua as tables: 2D and 3D vectors and colours.
//
//   lua::Vector3 v{1, 2, 3};
//   lua::Push(L, v);               // {x=1, y=2, z=3} with the base script's Vector3 metatable
//
// The tables carry the metatable of the base script's global of the same name
// ("Vector2", "Vector3", "Color") when it exists, so scripts get the
// arithmetic the base script defines; without the base script they are plain.
#pragma once

namespace lua {

struct Vector2 {
  float x = 0, y = 0;
  friend bool operator==(const Vector2&, const Vector2&) = default;
};
struct Vector3 {
  float x = 0, y = 0, z = 0;
  friend bool operator==(const Vector3&, const Vector3&) = default;
};
struct Color {
  float r = 0, g = 0, b = 0, a = 1;
  friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace lua
