// Axis-aligned rectangles: position (the minimum corner) and size.
//
//   engine::Rect r{0, 72, 1125, 2262};                 // x, y, width, height
//   bool in = r.Contains({10, 100});                    // min edges inside, max edges outside
//   engine::Rect b = engine::Rect::MinMaxRect(0, 0, 10, 20);
#pragma once

#include "engine/vector.h"

namespace engine {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;

  static Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
    return {xmin, ymin, xmax - xmin, ymax - ymin};
  }

  float xMin() const { return x; }
  float yMin() const { return y; }
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  Vector2 position() const { return {x, y}; }
  Vector2 size() const { return {width, height}; }
  Vector2 center() const { return {x + width / 2, y + height / 2}; }

  // The minimum edges count as inside, the maximum edges as outside.
  bool Contains(Vector2 p) const { return p.x >= xMin() && p.x < xMax() && p.y >= yMin() && p.y < yMax(); }
  // The two share some area (touching edges do not count).
  bool Overlaps(const Rect& o) const {
    return o.xMax() > xMin() && o.xMin() < xMax() && o.yMax() > yMin() && o.yMin() < yMax();
  }

  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace engine
