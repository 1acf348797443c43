#include "editor/ui_message.h"

#include "editor/level_manager.h"

namespace ZuFramework::Editor {

void UIMessage::Show(const std::string& text) {
  showText = text;
  leftTime = kShowSeconds;
}

void UIMessage::Update(float deltaTime) {
  leftTime -= deltaTime;
  if (leftTime < 0) manager_.HideMessage();  // the last statement: this object is gone after it
}

}  // namespace ZuFramework::Editor
