// A text label placed in the 3D scene (a cell's number, a region's index):
// its text, shown or hidden with its scene object. Headless: the text is
// what code reads. Labels drawn with a material of their own (an outlined
// label) derive from it and find their MeshRenderer beside it.
//
//   auto* label = go->AddComponent<engine::TextLabel>();
//   label->SetText("12");
//   label->gameObject()->SetActive(false);   // hides the label
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "engine/component.h"

namespace engine {

class TextLabel : public Component {
 public:
  const std::string& text() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }
  std::unique_ptr<Component> Clone() const override { return CloneOf(*this); }

 private:
  std::string text_;
};

}  // namespace engine
