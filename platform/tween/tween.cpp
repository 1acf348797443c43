#include "tween/tween.h"

namespace tween {

namespace {
bool g_initialized = false;
bool g_recycleAllByDefault = false;
bool g_useSafeMode = true;
int g_logBehaviour = 0;
}  // namespace

void Tween::Init(std::optional<bool> recycleAllByDefault, std::optional<bool> useSafeMode,
                 std::optional<int> logBehaviour) {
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

void Tween::ResetForTests() {
  g_initialized = false;
  g_recycleAllByDefault = false;
  g_useSafeMode = true;
  g_logBehaviour = 0;
}

}  // namespace tween
