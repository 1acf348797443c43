/*
 * Collects console messages and draws them as a toolbar above the latest entries. Awake subscribes
 * and OnDestroy unsubscribes, which must happen before the viewer goes, as the handler holds a
 * pointer to it. LateUpdate opens a pass and then draws: the drawingPass_ handlers first, then the
 * toolbar, then the entries.
 */
#include "kits/logviewer/log_viewer.h"

#include <algorithm>
#include <string>

#include "engine/screen.h"

namespace kits::logviewer {

namespace {
// Entries drawn below the toolbar, the newest last.
constexpr std::size_t kShownEntries = 20;
}  // namespace

void LogViewer::Awake() {
  // The main-thread event: lines of other threads arrive in the next frame, still in order per thread.
  consoleToken_ = engine::Console::messageReceived().Add(
      [this](const engine::ConsoleMessage& message) { entries_.push_back(message); });
}

void LogViewer::OnDestroy() {
  // Zero stands for no subscription, so a second call removes nothing.
  if (consoleToken_ != 0) engine::Console::messageReceived().Remove(consoleToken_);
  consoleToken_ = 0;
}

void LogViewer::LateUpdate() {
  // Begun even while the viewer is hidden, so that the draws of the last visible pass do not
  // linger.
  Gui().BeginPass();
  OnGUI();
}

void LogViewer::OnGUI() {
  if (!shown_) return;
  drawingPass_.Invoke(*this);
  DrawToolbar();
  DrawEntries();
}

void LogViewer::DrawToolbar() {
  IImmediateGui& gui = Gui();
  toolbarX_ = 0;
  const float height = 2 * kSize;
  auto button = [&](const char* text, const ui::Texture2D* image) {
    const bool pressed =
        gui.Button({toolbarX_, 0, 3 * kSize, height}, GuiContent{text, image, ""}, barStyle_);
    // Each button starts where the one before ended: Clear at 0, Info at 3 * kSize, and the slot
    // finds toolbarX_ at 6 * kSize.
    toolbarX_ += 3 * kSize;
    return pressed;
  };
  // The toolbar is drawn before the entries, so Clear and Info already show their effect in the
  // same pass.
  if (button("Clear", images_.clearImage)) entries_.clear();
  if (button("Info", images_.infoImage)) showInfo_ = !showInfo_;
  toolbarSlot_.Invoke(*this);
  // Close takes effect in the next pass; the entries are still drawn in this one.
  if (button("Close", images_.closeImage)) shown_ = false;
}

void LogViewer::DrawEntries() {
  IImmediateGui& gui = Gui();
  const float width = static_cast<float>(engine::Screen::width());
  float y = 2 * kSize;
  if (showInfo_) {
    gui.Label({0, y, width, kSize},
              std::to_string(engine::Screen::width()) + " x " + std::to_string(engine::Screen::height()),
              barStyle_);
    y += kSize;
  }
  // The comparison keeps the unsigned subtraction from wrapping: 5 entries start at 0, 25 start at
  // 5 and show the last 20.
  const std::size_t first = entries_.size() > kShownEntries ? entries_.size() - kShownEntries : 0;
  for (std::size_t i = first; i < entries_.size(); ++i) {
    const LogEntry& entry = entries_[i];
    gui.Label({0, y, width, kSize}, "[" + std::string(engine::ToString(entry.type)) + "] " + entry.message,
              {});
    y += kSize;
  }
}

}  // namespace kits::logviewer
