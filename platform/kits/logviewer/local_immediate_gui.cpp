/*
 * Turns each GUI call into a record on the pass's list. window_ carries the id of the enclosing
 * window to what is drawn inside it. Queued presses outlive BeginPass, so a press waits through
 * passes until a matching button is drawn.
 */
#include "kits/logviewer/local_immediate_gui.h"

#include <algorithm>

namespace kits::logviewer {

IImmediateGui& Gui() {
  return LocalImmediateGui::Instance();
}

LocalImmediateGui& LocalImmediateGui::Instance() {
  static LocalImmediateGui gui;
  return gui;
}

void LocalImmediateGui::BeginPass() {
  draws_.clear();
  window_ = -1;
  ++passes_;
}

engine::Rect LocalImmediateGui::Window(int id, engine::Rect rect, const WindowFunction& content,
                                       const std::string& title) {
  draws_.push_back({GuiDrawKind::Window, id, window_, rect, title, "", nullptr, {}});
  // The outer id is put back after the content: with window 2 drawn inside window 1, what follows
  // the inner call is marked 1 again.
  const int outer = window_;
  window_ = id;
  if (content) content(id);
  window_ = outer;
  return rect;
}

bool LocalImmediateGui::Button(engine::Rect rect, const GuiContent& content, const GuiStyle& style) {
  draws_.push_back(
      {GuiDrawKind::Button, -1, window_, rect, content.text, content.tooltip, content.image, style});
  // A press is taken by the first button of the pass that shows its text or tooltip.
  const auto pressed = std::find_if(pressQueue_.begin(), pressQueue_.end(), [&](const std::string& label) {
    // Empty fields are not compared, so an icon button without text or tooltip takes no press.
    return (!content.text.empty() && label == content.text) ||
           (!content.tooltip.empty() && label == content.tooltip);
  });
  if (pressed == pressQueue_.end()) return false;
  // Removes one entry, so two queued "Clear" presses need two matching button draws, in one pass
  // or in several.
  pressQueue_.erase(pressed);
  return true;
}

void LocalImmediateGui::Label(engine::Rect rect, const std::string& text, const GuiStyle& style) {
  draws_.push_back({GuiDrawKind::Label, -1, window_, rect, text, "", nullptr, style});
}

void LocalImmediateGui::ResetForTests() {
  draws_.clear();
  pressQueue_.clear();
  passes_ = 0;
  window_ = -1;
}

}  // namespace kits::logviewer
