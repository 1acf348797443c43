// LogViewer: the in-game log viewer, a component (on the launch object's
// "Reporter" child outside release builds). It keeps every console line in
// the order logged and, while shown, draws a toolbar and the entries with the
// immediate-mode GUI in its drawing pass, once a frame after LateUpdate's work.
//
//   auto* viewer = reporter->AddComponent<kits::logviewer::LogViewer>();
//   viewer->toolbarSlot().Add([](kits::logviewer::LogViewer& v) { ... Gui().Button(...) ... });
//   viewer->Show();
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/console.h"
#include "engine/event.h"
#include "kits/logviewer/immediate_gui.h"

namespace kits::logviewer {

// A captured console line: type (Error, Assert, Warning, Log or Exception), message, stack trace.
using LogEntry = engine::ConsoleMessage;

// The viewer's icons (none in a headless build unless the game sets them).
struct LogViewerImages {
  const ui::Texture2D* clearImage = nullptr;
  const ui::Texture2D* infoImage = nullptr;
  const ui::Texture2D* closeImage = nullptr;
  const ui::Texture2D* uploadLogImage = nullptr;  // the upload button's icon
};

class LogViewer : public engine::Component {
 public:
  // The toolbar buttons' size unit in points, and the toolbar's height (two units).
  static constexpr float kSize = 32;

  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;

  const std::vector<LogEntry>& entries() const { return entries_; }
  void Clear() { entries_.clear(); }

  bool isShown() const { return shown_; }
  void Show() { shown_ = true; }
  void Hide() { shown_ = false; }

  LogViewerImages& images() { return images_; }
  // The toolbar's bar style, which the toolbar's buttons use.
  const GuiStyle& barStyle() const { return barStyle_; }
  float size() const { return kSize; }
  // Where the next toolbar button goes; a slot handler that draws one moves it on with AdvanceToolbar.
  float toolbarX() const { return toolbarX_; }
  void AdvanceToolbar(float width) { toolbarX_ += width; }

  // Raised in every toolbar pass right after the info button.
  engine::Event<LogViewer&>& toolbarSlot() { return toolbarSlot_; }
  // Raised first thing in the drawing pass while the viewer is shown.
  engine::Event<LogViewer&>& drawingPass() { return drawingPass_; }

  // One drawing pass (the frame's own pass calls it; tests may too).
  void OnGUI();

 private:
  void DrawToolbar();
  void DrawEntries();

  std::vector<LogEntry> entries_;
  bool shown_ = false;
  bool showInfo_ = false;
  float toolbarX_ = 0;
  LogViewerImages images_;
  GuiStyle barStyle_;
  engine::Event<LogViewer&> toolbarSlot_;
  engine::Event<LogViewer&> drawingPass_;
  engine::EventToken consoleToken_ = 0;
};

}  // namespace kits::logviewer
