// The engine's random numbers: a seedable source (xoshiro128** over a
// splitmix64 seed expansion, so a seed gives the same numbers on every
// machine and compiler) and the shared one that scene code draws from.
//
//   engine::Random::InitState(42);                    // repeatable from here on
//   float f = engine::Random::Range(-5.0f, 5.0f);     // both ends included
//   int face = engine::Random::RangeInt(1, 6);        // 1 .. 6, both ends included
//   engine::RandomSource own(7); float g = own.Range(0.0f, 1.0f);
//
// Main thread only (the shared source is not locked). Without InitState the
// shared source starts from a seed taken from the system once per process.
#pragma once

#include <array>
#include <cstdint>

namespace engine {

class RandomSource {
 public:
  explicit RandomSource(std::uint64_t seed);

  void Seed(std::uint64_t seed);
  std::uint32_t NextUInt();
  // Uniform in [0, 1], both ends included.
  float NextFloat();
  // Uniform in [min, max], both ends included (min and max may come in either order).
  float Range(float min, float max);
  // Uniform whole number in [min, max], both ends included (either order).
  int RangeInt(int min, int max);

 private:
  std::array<std::uint32_t, 4> s_{};
};

struct Random {
  static void InitState(std::uint64_t seed);
  static float value();  // [0, 1], both ends included
  static float Range(float min, float max);
  static int RangeInt(int min, int max);
  static RandomSource& Shared();
};

}  // namespace engine
