// The canvas step: at the frame step after LateUpdate (hooked on the current
// engine when the first graphic or layout is queued) the marked layouts are
// rebuilt first (layout_rebuilder.h), then each graphic whose mesh is out of
// date, once.
//
//   text->SetText("Roll");        // queues the text
//   engine.Tick();                // its mesh is rebuilt in this frame's canvas step
//   ui::CanvasUpdateRegistry::PerformUpdate();   // or at once
//
// Main thread only.
#pragma once

namespace ui {

class Graphic;

class CanvasUpdateRegistry {
 public:
  // Queues the graphic; a queued one is not queued twice.
  static void Queue(Graphic* graphic);
  // Makes sure the current engine runs the canvas step each frame.
  static void Hook();
  // Drops the graphic from the queue (its destructor calls this).
  static void Forget(const Graphic* graphic);
  // Rebuilds the marked layouts, then every queued graphic that is still dirty and is active and
  // enabled, in the order they were queued; the others leave the queue and
  // rebuild when they are enabled again. Graphics queued during the rebuild
  // wait for the next step.
  static void PerformUpdate();
};

}  // namespace ui
