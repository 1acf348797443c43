// The modes of the library's rotation and path tweens, with the numbers the
// scripts pass: how a rotation turns towards its end, and how a path is
// drawn through its points and followed.
//
//   auto mode = tween::RotateMode::FastBeyond360;
//   int number = static_cast<int>(tween::PathType::CatmullRom);  // 1
#pragma once

#include <cstdint>

namespace tween {

enum class RotateMode : std::uint32_t {
  Fast = 0,           // the shortest turn to the end angles
  FastBeyond360 = 1,  // the whole turn the angles say, past 360 degrees
  WorldAxisAdd = 2,   // the angles added about the world axes
  LocalAxisAdd = 3,   // the angles added about the object's own axes
};

enum class PathType : std::uint32_t {
  CatmullRom = 1,  // a smooth curve through every point
};

enum class PathMode : std::uint32_t {
  Full3D = 1,  // the path is followed in all three axes
};

}  // namespace tween
