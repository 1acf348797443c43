// The screen the application draws on: resolution, safe area and dots per
// inch. Headless, so the host (or a test) sets them.
//
//   engine::Screen::SetResolution(1080, 2400);                 // safe area becomes the whole screen
//   engine::Screen::SetSafeArea({0, 0, 1080, 2320});           // origin bottom-left, y up, pixels
//   engine::ScreenRect area = engine::Screen::safeArea();
//
// Process-wide values; defaults 1080 x 1920 at 60 Hz, 420 dpi, safe area the
// whole screen. Any thread may read; set on the main thread.
#pragma once

#include "engine/rect.h"

namespace engine {

// Screen areas are plain rectangles: x, y, width, height in pixels.
using ScreenRect = Rect;

struct Resolution {
  int width = 0, height = 0;
  int refreshRate = 60;
  bool operator==(const Resolution&) const = default;
};

class Screen {
 public:
  static int width();
  static int height();
  static Resolution currentResolution();
  static float dpi();
  static ScreenRect safeArea();

  // Also resets the safe area to the whole screen. Sizes below 1 are refused
  // with std::invalid_argument.
  static void SetResolution(int width, int height, int refreshRate = 60);
  static void SetSafeArea(ScreenRect area);
  static void SetDpi(float dpi);

  static void ResetForTests();
};

}  // namespace engine
