#include "engine/screen.h"

#include <mutex>
#include <stdexcept>

namespace engine {

namespace {

struct ScreenState {
  Resolution resolution{1080, 1920, 60};
  float dpi = 420;
  ScreenRect safeArea{0, 0, 1080, 1920};
};

std::mutex g_screenMutex;
ScreenState g_screen;  // guarded by g_screenMutex

ScreenState Snapshot() {
  std::lock_guard lock(g_screenMutex);
  return g_screen;
}

}  // namespace

int Screen::width() {
  return Snapshot().resolution.width;
}

int Screen::height() {
  return Snapshot().resolution.height;
}

Resolution Screen::currentResolution() {
  return Snapshot().resolution;
}

float Screen::dpi() {
  return Snapshot().dpi;
}

ScreenRect Screen::safeArea() {
  return Snapshot().safeArea;
}

void Screen::SetResolution(int width, int height, int refreshRate) {
  if (width < 1 || height < 1) throw std::invalid_argument("screen size must be at least 1 x 1");
  std::lock_guard lock(g_screenMutex);
  g_screen.resolution = {width, height, refreshRate};
  g_screen.safeArea = {0, 0, static_cast<float>(width), static_cast<float>(height)};
}

void Screen::SetSafeArea(ScreenRect area) {
  std::lock_guard lock(g_screenMutex);
  g_screen.safeArea = area;
}

void Screen::SetDpi(float dpi) {
  std::lock_guard lock(g_screenMutex);
  g_screen.dpi = dpi;
}

void Screen::ResetForTests() {
  std::lock_guard lock(g_screenMutex);
  g_screen = ScreenState{};
}

}  // namespace engine
