// ImmediateGuiDriver: a test's hold on the GUI stand-in: what the last pass
// drew, and the user's button presses.
//
//   kits::logviewer::ImmediateGuiDriver gui;   // resets the stand-in
//   gui.Press("Upload logs");                  // the next pass's button with that text or tooltip
//   engine.Tick();
//   const kits::logviewer::GuiDraw* w = gui.FindWindow(0);
#pragma once

#include <string>
#include <vector>

#include "kits/logviewer/local_immediate_gui.h"

namespace kits::logviewer {

// One driver at a time (a second is std::logic_error); made and ended, it resets the stand-in.
class ImmediateGuiDriver {
 public:
  ImmediateGuiDriver();
  ~ImmediateGuiDriver();
  ImmediateGuiDriver(const ImmediateGuiDriver&) = delete;
  ImmediateGuiDriver& operator=(const ImmediateGuiDriver&) = delete;

  // What the current (or last) pass drew, in order.
  const std::vector<GuiDraw>& draws() const { return gui().draws_; }
  int passes() const { return gui().passes_; }
  // The first button or label of the pass with that text or tooltip, the
  // window with that id; null when none was drawn.
  const GuiDraw* Find(const std::string& label) const;
  const GuiDraw* FindWindow(int id) const;
  // Queues a press: the first button drawn later with that text or tooltip
  // reports it pressed, once.
  void Press(std::string label) { gui().pressQueue_.push_back(std::move(label)); }
  std::size_t pendingPresses() const { return gui().pressQueue_.size(); }

 private:
  static LocalImmediateGui& gui() { return LocalImmediateGui::Instance(); }
  static inline bool s_live = false;
};

}  // namespace kits::logviewer
