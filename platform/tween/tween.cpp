/*
 * Holds the process-wide start settings and hands all tween tracking to the shared registry. The
 * settings stay at their defaults until the first Init fixes them. Sequences are registered here
 * as they are made, so they run on their own until placed in another.
 */
#include "tween/tween.h"

#include <algorithm>

#include "tween/registry.h"

namespace tween {

namespace {
bool g_initialized = false;
bool g_recycleAllByDefault = false;
bool g_useSafeMode = true;
int g_logBehaviour = 0;
}  // namespace

void Tween::Init(std::optional<bool> recycleAllByDefault, std::optional<bool> useSafeMode,
                 std::optional<int> logBehaviour) {
  // Runs on every call, ahead of the early return; values passed to a later Init are ignored.
  detail::Registry::Get().EnsureHooked();
  if (g_initialized) return;
  g_initialized = true;
  if (recycleAllByDefault) g_recycleAllByDefault = *recycleAllByDefault;
  if (useSafeMode) g_useSafeMode = *useSafeMode;
  if (logBehaviour) g_logBehaviour = *logBehaviour;
}

bool Tween::initialized() {
  return g_initialized;
}
bool Tween::recycleAllByDefault() {
  return g_recycleAllByDefault;
}
bool Tween::useSafeMode() {
  return g_useSafeMode;
}
int Tween::logBehaviour() {
  return g_logBehaviour;
}

std::shared_ptr<TweenSequence> Tween::Sequence() {
  auto s = std::make_shared<TweenSequence>(TweenSequence::Key{});
  Adopt(s);
  return s;
}

float Tween::EasedValue(float from, float to, float normalizedTime, Ease ease) {
  // Times outside the range hold at the ends: 1.5 is eased as 1, -0.2 as 0. The sum below stays in
  // double until the final cast.
  const double t = std::clamp(static_cast<double>(normalizedTime), 0.0, 1.0);
  return static_cast<float>(from + (static_cast<double>(to) - from) * EaseValue(ease, t));
}

int Tween::ActiveCount() {
  return detail::Registry::Get().ActiveCount();
}

bool Tween::hooked() {
  return detail::Registry::Get().hooked();
}

void Tween::Adopt(const TweenPtr& tween) {
  detail::Registry::Get().Adopt(tween);
}

void Tween::ResetForTests() {
  g_initialized = false;
  g_recycleAllByDefault = false;
  g_useSafeMode = true;
  g_logBehaviour = 0;
  detail::Registry::Get().Reset();
}

}  // namespace tween
