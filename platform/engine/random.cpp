#include "engine/random.h"
#include "tasks/main_thread_check.h"

#include <random>
#include <utility>

namespace engine {

namespace {

std::uint64_t SplitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

std::uint32_t Rotl(std::uint32_t x, int k) {
  return (x << k) | (x >> (32 - k));
}

}  // namespace

RandomSource::RandomSource(std::uint64_t seed) {
  Seed(seed);
}

void RandomSource::Seed(std::uint64_t seed) {
  std::uint64_t x = seed;
  std::uint64_t a = SplitMix(x), b = SplitMix(x);
  s_ = {static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(a >> 32), static_cast<std::uint32_t>(b),
        static_cast<std::uint32_t>(b >> 32)};
  if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;  // the one state the generator must avoid
}

std::uint32_t RandomSource::NextUInt() {
  std::uint32_t result = Rotl(s_[1] * 5, 7) * 9;
  std::uint32_t t = s_[1] << 9;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 11);
  return result;
}

float RandomSource::NextFloat() {
  // 24 random bits over 2^24 - 1 steps: 0 and 1 are both reachable.
  return static_cast<float>(NextUInt() >> 8) / 16777215.0f;
}

float RandomSource::Range(float min, float max) {
  if (min > max) std::swap(min, max);
  float v = min + (max - min) * NextFloat();
  return v > max ? max : v;
}

int RandomSource::RangeInt(int min, int max) {
  if (min > max) std::swap(min, max);
  std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min) + 1;
  // Rejection keeps every value equally likely.
  std::uint64_t limit = (std::uint64_t{1} << 32) - ((std::uint64_t{1} << 32) % span);
  std::uint64_t draw;
  do {
    draw = NextUInt();
  } while (draw >= limit);
  return static_cast<int>(min + static_cast<std::int64_t>(draw % span));
}

RandomSource& Random::Shared() {
  ZU_DCHECK_MAIN_THREAD();
  static RandomSource shared(std::random_device{}());
  return shared;
}

void Random::InitState(std::uint64_t seed) {
  Shared().Seed(seed);
}

float Random::value() {
  return Shared().NextFloat();
}

float Random::Range(float min, float max) {
  return Shared().Range(min, max);
}

int Random::RangeInt(int min, int max) {
  return Shared().RangeInt(min, max);
}

}  // namespace engine
