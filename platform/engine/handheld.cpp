#include "engine/handheld.h"

#include <atomic>

namespace engine {

namespace {

std::atomic<int> g_vibrations{0};

}  // namespace

void Handheld::Vibrate() {
  g_vibrations.fetch_add(1, std::memory_order_relaxed);
}

int Handheld::vibrationCount() {
  return g_vibrations.load(std::memory_order_relaxed);
}

void Handheld::ResetForTests() {
  g_vibrations.store(0, std::memory_order_relaxed);
}

}  // namespace engine
