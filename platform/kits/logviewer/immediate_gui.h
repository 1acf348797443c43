// The immediate-mode GUI the in-game log viewer draws with: windows, buttons
// and labels placed by screen rectangles (origin top left, y down, points),
// drawn anew in every pass. Headless: the process-wide GUI is a stand-in that
// records what each pass drew, and a driver presses its buttons.
//
//   kits::logviewer::IImmediateGui& gui = kits::logviewer::Gui();
//   if (gui.Button({0, 0, 96, 64}, kits::logviewer::GuiContent::Text("Clear"), style)) entries.clear();
//   engine::Rect drawn = gui.Window(0, {100, 210, 880, 300}, [&](int id) { gui.Label(...); }, "Title");
#pragma once

#include <functional>
#include <string>

#include "engine/color.h"
#include "engine/rect.h"

namespace ui {
class Texture2D;
}

namespace kits::logviewer {

// A fresh style draws with the GUI's defaults: font size 0 (the default size), white text.
struct GuiStyle {
  int fontSize = 0;
  engine::Color textColor = engine::Color::white();
};

// What a button shows: a text, an icon, a tooltip (any may be empty).
struct GuiContent {
  std::string text;
  const ui::Texture2D* image = nullptr;
  std::string tooltip;

  static GuiContent Text(std::string text) { return {std::move(text), nullptr, ""}; }
};

// The window's content, drawn inside the window's call with the window's id.
using WindowFunction = std::function<void(int windowId)>;

// Main thread only, inside a drawing pass.
class IImmediateGui {
 public:
  virtual ~IImmediateGui() = default;
  // Starts a drawing pass: what the previous pass drew is gone.
  virtual void BeginPass() = 0;
  // Draws a window and its content; returns the rectangle drawn (where the
  // user left the window; the stand-in draws it where it was asked).
  virtual engine::Rect Window(int id, engine::Rect rect, const WindowFunction& content,
                              const std::string& title) = 0;
  // True in the pass in which the user pressed the button.
  virtual bool Button(engine::Rect rect, const GuiContent& content, const GuiStyle& style) = 0;
  virtual void Label(engine::Rect rect, const std::string& text, const GuiStyle& style) = 0;
};

// The process-wide GUI.
IImmediateGui& Gui();

}  // namespace kits::logviewer
