// ClickAudio: plays a click sound through the AudioPlayer when its object is
// pressed, unless the button on the object is not interactable or disabled.
// The clip path comes from the scene (one of the three click sounds below);
// one added at run time (DealClickAudio) has none and plays nothing.
//
//   auto* click = button->gameObject()->AddComponent<ClickAudio>();
//   click->audioName = ClickAudio::kClickBtn;    // one play at volume 1 on each press
//   DealClickAudio(go, false);                   // removes it again
//
// Main thread only.
#pragma once

#include <optional>
#include <string>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/ui/controls.h"
#include "engine/ui/event_handlers.h"

namespace ZuFramework {

class ClickAudio : public engine::Component, public ui::IPointerDownHandler {
 public:
  // The choices the scene editor offers for audioName.
  static constexpr const char* kClickBtn = "Assets/Common/Audios/ClickBtn";
  static constexpr const char* kCloseBtn = "Assets/Common/Audios/CloseBtn";
  static constexpr const char* kClickBubble = "Assets/Common/Audios/ClickBubble";

  std::optional<std::string> audioName;

  // Remembers the button on its own object, if there is one.
  void Awake() override;
  void OnPointerDown(ui::PointerEventData& data) override;

  std::unique_ptr<engine::Component> Clone() const override;

 private:
  engine::Handle<ui::Button> button_;
};

// add: a ClickAudio on the object unless one is there; else the one there is
// destroyed. Nothing for a missing object.
void DealClickAudio(engine::GameObject* object, bool add);

}  // namespace ZuFramework
