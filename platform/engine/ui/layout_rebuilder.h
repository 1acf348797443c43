// The layout rebuild: layout code (groups, fitters) registers how it lays
// out the elements under a rectangle, and callers ask for that at once.
//
//   ui::LayoutRebuilder::SetRebuild([](ui::RectTransform& root) { MyLayout(root); });
//   ui::LayoutRebuilder::ForceRebuildLayoutImmediate(*panel);   // MyLayout(panel) now
//
// Without a registered rebuild nothing is laid out (the stand-in has no
// layout groups of its own). Main thread only.
#pragma once

#include <functional>

namespace ui {

class RectTransform;

class LayoutRebuilder {
 public:
  using Rebuild = std::function<void(RectTransform&)>;
  // Replaces the rebuild; an empty function removes it.
  static void SetRebuild(Rebuild rebuild);
  static void ForceRebuildLayoutImmediate(RectTransform& root);
};

}  // namespace ui
