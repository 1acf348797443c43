// The layout pass: layout groups place (and may size) the active children of
// their objects, content-size fitters size their own rectangles to their
// preferred sizes. Changes mark the layout around them; the marked layouts
// are rebuilt at the start of the canvas step, or at once on request.
//
//   ui::LayoutRebuilder::MarkLayoutForRebuild(rt);                // laid out in this frame's canvas step
//   ui::LayoutRebuilder::ForceRebuildLayoutImmediate(*content);   // laid out now
//   float h = ui::LayoutRebuilder::GetPreferredSize(*row, 1);     // the height a group gives the row
//
// docs/ui-engine.md, "Layout", gives the rules. Main thread only.
#pragma once

#include <functional>

namespace ui {

class RectTransform;

class LayoutRebuilder {
 public:
  using Rebuild = std::function<void(RectTransform&)>;
  // Replaces the pass with another (tests count calls through it); an empty
  // function brings the built-in pass back.
  static void SetRebuild(Rebuild rebuild);
  // Lays out the rectangle and everything under it now.
  static void ForceRebuildLayoutImmediate(RectTransform& root);

  // Queues the layout that the rectangle belongs to (its own group or fitter,
  // and the groups above it that place it) for the next canvas step. Marks
  // made while a pass runs are dropped: the pass itself made them.
  static void MarkLayoutForRebuild(RectTransform* rect);
  // Rebuilds what was marked, in the order it was marked (the canvas step
  // calls it first).
  static void PerformPending();
  // Forgets what was marked (the engine's end).
  static void ForgetPending();

  // The preferred size on an axis (0 width, 1 height): the enabled layout
  // element's when set (0 or more), else what its layout group sums up, else
  // the enabled text's preferred size, else the rectangle's size.
  static float GetPreferredSize(const RectTransform& rect, int axis);
};

}  // namespace ui
