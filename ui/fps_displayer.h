// Shows a smoothed frame rate and frame time in a text, as "60 fps (16 ms)".
// One per process: its object survives scene loads, and a displayer that
// wakes while an earlier one's object lives destroys that object.
//
//   auto* fps = overlay->AddComponent<ZuFramework::UIKit::FPSDisplayer>();
//   fps->text = label;                     // normally set in the scene
//
// Main thread only.
#pragma once

#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/ui/text.h"

namespace ZuFramework::UIKit {

class FPSDisplayer : public engine::Component {
 public:
  // The line for a smoothed frame time in seconds: both numbers cut toward
  // zero; 0 fps (0 ms) for a frame time of 0 or less.
  static std::string Line(float deltaTime);

  void Awake() override;
  // Smooths the frame time: a tenth of the way to this frame's.
  void Update() override;
  // Writes the line after the frame's updates.
  void LateUpdate() override;
  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }

  // The object of the current displayer.
  static engine::Handle<engine::GameObject> s_instance;
  engine::Handle<ui::Text> text;
  float _deltaTime = 0;
};

}  // namespace ZuFramework::UIKit
