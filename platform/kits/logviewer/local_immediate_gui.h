// The GUI stand-in: records every window, button and label of the current
// drawing pass in order, and answers a button press the driver queued.
//
//   kits::logviewer::Gui().BeginPass();       // what the viewer does each pass
//   kits::logviewer::ImmediateGuiDriver gui;  gui.Press("Clear");  // in a test
#pragma once

#include <string>
#include <vector>

#include "kits/logviewer/immediate_gui.h"

namespace kits::logviewer {

enum class GuiDrawKind { Window, Button, Label };

// One thing drawn. `window` is the id of the window it was drawn in, -1 outside any.
struct GuiDraw {
  GuiDrawKind kind = GuiDrawKind::Label;
  int id = -1;  // a window's own id
  int window = -1;
  engine::Rect rect;
  std::string text;  // a window's title, a button's or label's text
  std::string tooltip;
  const ui::Texture2D* image = nullptr;
  GuiStyle style;
};

class LocalImmediateGui final : public IImmediateGui {
 public:
  static LocalImmediateGui& Instance();

  void BeginPass() override;

  engine::Rect Window(int id, engine::Rect rect, const WindowFunction& content,
                      const std::string& title) override;
  bool Button(engine::Rect rect, const GuiContent& content, const GuiStyle& style) override;
  void Label(engine::Rect rect, const std::string& text, const GuiStyle& style) override;

  void ResetForTests();

 private:
  friend class ImmediateGuiDriver;
  std::vector<GuiDraw> draws_;           // this pass, in order
  std::vector<std::string> pressQueue_;  // texts or tooltips of the buttons to press, oldest first
  int passes_ = 0;
  int window_ = -1;
};

}  // namespace kits::logviewer
