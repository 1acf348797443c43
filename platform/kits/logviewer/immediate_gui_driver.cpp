#include "kits/logviewer/immediate_gui_driver.h"

#include <stdexcept>

namespace kits::logviewer {

ImmediateGuiDriver::ImmediateGuiDriver() {
  if (s_live) throw std::logic_error("an ImmediateGuiDriver is already live");
  s_live = true;
  gui().ResetForTests();
}

ImmediateGuiDriver::~ImmediateGuiDriver() {
  gui().ResetForTests();
  s_live = false;
}

const GuiDraw* ImmediateGuiDriver::Find(const std::string& label) const {
  for (const GuiDraw& draw : draws()) {
    // A window keeps its title in text as well, so without this a title could be taken for a
    // button or label.
    if (draw.kind == GuiDrawKind::Window) continue;
    if (draw.text == label || (!draw.tooltip.empty() && draw.tooltip == label)) return &draw;
  }
  return nullptr;
}

const GuiDraw* ImmediateGuiDriver::FindWindow(int id) const {
  for (const GuiDraw& draw : draws()) {
    if (draw.kind == GuiDrawKind::Window && draw.id == id) return &draw;
  }
  return nullptr;
}

}  // namespace kits::logviewer
